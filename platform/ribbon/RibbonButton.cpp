/*
 * Draws and sizes one ribbon command in two styles: a large icon over a caption of one or two
 * lines, or a small icon beside the caption for the simplified layout. Its visibility has two
 * parts. m_itemVisible is the item's own state, and m_overflowed is set by the tab when the
 * simplified row runs out of room; the widget shows only when the first is true and the second
 * false. setShortcut, setVisible and enabled changes all end in syncShortcutAction, so the key
 * follows the item rather than the widget. setVisible also asks the enclosing RibbonTab to work
 * out its overflow again.
 */
#include "platform/ribbon/RibbonButton.h"

#include "platform/ribbon/Ribbon.h"
#include "platform/ribbon/RibbonLook.h"
#include "platform/ribbon/RibbonTab.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QStyleOptionToolButton>
#include <QStylePainter>

#include <algorithm>

namespace platform {

using ribbon::paintChevron;
using ribbon::paintTint;

namespace {

// Icon edge for the default and classic layouts; the simplified layout uses kSmallIcon.
constexpr int kLargeIcon = 32;
constexpr int kSmallIcon = 16;
// A caption wider than this is broken into two lines under a large icon.
constexpr int kOneLineCaptionWidth = 56;
// Side of the drop-down chevron's square, added to the caption width whenever the button has a
// menu.
constexpr int kArrowSize = 7;
// Room around a small button's icon and caption in the simplified row: tight enough that
// the whole row of the first tab fits into the window's default width.
constexpr int kSmallPadding = 4;
constexpr int kSmallGap = 4;

// applyLayout sets text-under-icon for every layout except the simplified one, so this style check
// stands for the layout.
bool isLargeStyle(const QToolButton* button) {
    return button->toolButtonStyle() == Qt::ToolButtonTextUnderIcon;
}

// Starts at the widget itself and walks up the parents to the first RibbonTab; returns nullptr
// when there is none.
RibbonTab* tabOf(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* tab = qobject_cast<RibbonTab*>(w))
            return tab;
    return nullptr;
}

} // namespace

RibbonButton::RibbonButton(Ribbon* ribbon, const QString& objectName, const QString& caption,
                           const QIcon& icon, QWidget* parent)
    : QToolButton(parent), m_ribbon(ribbon) {
    setObjectName(objectName);
    setText(caption);
    setToolTip(caption);
    setIcon(icon);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Without a ribbon the button starts in the default layout; later layout changes reach it
    // through its group's applyLayout.
    applyLayout(ribbon ? ribbon->layout() : int(RibbonLayoutDefault));
}

void RibbonButton::applyLayout(int layout) {
    if (layout == RibbonLayoutSimplified) {
        setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        setIconSize(QSize(kSmallIcon, kSmallIcon));
    } else {
        setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        setIconSize(QSize(kLargeIcon, kLargeIcon));
    }
    // Flat in every layout: a tint shows under the mouse, never a raised box.
    setAutoRaise(true);
    // Style and icon size both change sizeHint, so the layouts holding the button must ask for it
    // again.
    updateGeometry();
    update();
}

void RibbonButton::setShortcut(const QKeySequence& key) {
    // An empty key deletes the action, which also takes it out of the widget it was added to.
    if (key.isEmpty()) {
        delete m_shortcutAction;
        m_shortcutAction = nullptr;
        return;
    }
    if (!m_shortcutAction) {
        m_shortcutAction = new QAction(text(), this);
        m_shortcutAction->setObjectName(objectName() + QStringLiteral("Shortcut"));
        // Fires while any widget of the window has focus, not only the button.
        m_shortcutAction->setShortcutContext(Qt::WindowShortcut);
        connect(m_shortcutAction, &QAction::triggered, this, [this] {
            // The action follows the item, but a key can be queued while the item changes.
            if (!m_itemVisible || !isEnabled())
                return;
            // A drop-down opens its menu instead of clicking, as a press on an InstantPopup button
            // would.
            if (menu())
                showMenu();
            else
                click();
        });
        // The ribbon is shown whenever its window is, so its actions stay live while the
        // button's own tab page is hidden.
        QWidget* holder = m_ribbon ? static_cast<QWidget*>(m_ribbon) : this;
        // With no ribbon the action sits on the button itself, so the key then works only while
        // the button is shown.
        holder->addAction(m_shortcutAction);
    }
    m_shortcutAction->setShortcut(key);
    // Copies the item's state now, because the item may have been hidden or disabled before it got
    // a key.
    syncShortcutAction();
}

QKeySequence RibbonButton::shortcut() const {
    return m_shortcutAction ? m_shortcutAction->shortcut() : QKeySequence();
}

void RibbonButton::setVisible(bool visible) {
    m_itemVisible = visible;
    // While overflowed the widget stays hidden even when the item is made visible.
    QToolButton::setVisible(visible && !m_overflowed);
    syncShortcutAction();
    // An item shown or hidden changes what fits into the simplified row.
    if (RibbonTab* tab = tabOf(parentWidget()))
        tab->updateOverflow();
}

// Unlike setVisible this does not call updateOverflow, so the tab can call it from inside its own
// overflow pass.
void RibbonButton::setOverflowed(bool overflowed) {
    if (m_overflowed == overflowed)
        return;
    m_overflowed = overflowed;
    QToolButton::setVisible(m_itemVisible && !m_overflowed);
}

void RibbonButton::syncShortcutAction() {
    if (!m_shortcutAction)
        return;
    // In Qt an invisible action's shortcut does not fire, so hiding the item silences its key, but
    // overflowing does not.
    m_shortcutAction->setVisible(m_itemVisible);
    m_shortcutAction->setEnabled(isEnabled());
}

void RibbonButton::changeEvent(QEvent* event) {
    // EnabledChange also arrives when a parent is enabled or disabled, so the key follows that
    // too.
    if (event->type() == QEvent::EnabledChange)
        syncShortcutAction();
    QToolButton::changeEvent(event);
}

QAction* RibbonButton::addMenuItem(const QString& objectName, const QString& caption,
                                   const QIcon& icon) {
    // The first call creates the menu and sets InstantPopup, so the whole button opens it; later
    // calls only append entries.
    QMenu* popup = menu();
    if (!popup) {
        popup = new QMenu(this);
        popup->setObjectName(this->objectName() + QStringLiteral("Menu"));
        setMenu(popup);
        setPopupMode(QToolButton::InstantPopup);
    }
    QAction* action = popup->addAction(icon, caption);
    action->setObjectName(objectName);
    // A first menu adds the chevron's room to sizeHint.
    updateGeometry();
    return action;
}

QStringList RibbonButton::captionLines() const {
    const QString caption = text();
    const QFontMetrics fm = fontMetrics();
    // One line when the caption fits in 56 px or has no blank to break at; a single long word
    // stays on one line however wide.
    if (fm.horizontalAdvance(caption) <= kOneLineCaptionWidth ||
        !caption.contains(QLatin1Char(' ')))
        return {caption};
    // Break at the blank that keeps the longer of the two lines shortest.
    int bestAt = -1;
    int bestWidth = 0;
    // Tries every blank; "Insert Page Break" tries "Insert | Page Break" and "Insert Page |
    // Break". Strict < keeps the earliest of equal widths.
    for (int at = caption.indexOf(QLatin1Char(' ')); at >= 0;
         at = caption.indexOf(QLatin1Char(' '), at + 1)) {
        const int width =
            qMax(fm.horizontalAdvance(caption.left(at)), fm.horizontalAdvance(caption.mid(at + 1)));
        if (bestAt < 0 || width < bestWidth) {
            bestAt = at;
            bestWidth = width;
        }
    }
    return {caption.left(bestAt), caption.mid(bestAt + 1)};
}

QSize RibbonButton::sizeHint() const {
    const QFontMetrics fm = fontMetrics();
    const QSize icon = iconSize();
    if (!isLargeStyle(this)) {
        // Icon and caption side by side, the whole caption always: the simplified row moves
        // what does not fit to its overflow menu rather than cutting captions short.
        int width =
            kSmallPadding + icon.width() + kSmallGap + fm.horizontalAdvance(text()) + kSmallPadding;
        // Exactly the chevron paintSmall draws: it starts 2 px past the text's end and is
        // kArrowSize wide, followed by the right padding.
        if (menu())
            width += 2 + kArrowSize;
        // 5 px above and below the taller of icon and text; a 16-px icon with a 14-px font gives
        // 26.
        return {width, std::max(icon.height(), fm.height()) + 10};
    }
    const QStringList lines = captionLines();
    int textWidth = 0;
    for (int i = 0; i < lines.size(); ++i) {
        int width = fm.horizontalAdvance(lines.at(i));
        // Only the last line carries the chevron, 3 px past the text, as paintEvent draws it.
        if (menu() && i == lines.size() - 1)
            width += 3 + kArrowSize;
        textWidth = qMax(textWidth, width);
    }
    // At least 8 px on each side of the icon or 5 px on each side of the widest line; a 32-px icon
    // alone gives 48.
    const int width = qMax(icon.width() + 16, textWidth + 10);
    // Every large button reserves two caption lines so that a row of them lines up.
    const int height = 4 + icon.height() + 3 + 2 * fm.lineSpacing() + 4;
    return {width, height};
}

void RibbonButton::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    QStyleOptionToolButton opt;
    initStyleOption(&opt);
    const bool enabled = opt.state & QStyle::State_Enabled;
    // State_On counts a checked button as pressed, so it keeps the stronger tint.
    const bool pressed = opt.state & (QStyle::State_Sunken | QStyle::State_On);
    const bool hovered = opt.state & QStyle::State_MouseOver;
    // A disabled button stays flat under the mouse.
    if (enabled && (hovered || pressed))
        paintTint(p, rect(), palette(), pressed);

    if (!isLargeStyle(this)) {
        paintSmall(p, opt);
        return;
    }

    const QSize iconSz = iconSize();
    // Disabled wins over hover; the hovered icon uses Active mode.
    const QIcon::Mode mode = !enabled ? QIcon::Disabled : (hovered ? QIcon::Active : QIcon::Normal);
    const QPixmap pixmap = icon().pixmap(iconSz, devicePixelRatio(), mode);
    // Centred across the width, 4 px from the top, as sizeHint reserves.
    const QPoint iconAt((width() - iconSz.width()) / 2, 4);
    p.drawPixmap(QRect(iconAt, iconSz), pixmap);

    const QFontMetrics fm = fontMetrics();
    const QStringList lines = captionLines();
    int y = iconAt.y() + iconSz.height() + 3;
    for (int i = 0; i < lines.size(); ++i) {
        const bool last = i == lines.size() - 1;
        // Each line is centred together with its chevron, so a line with a chevron sits left of
        // centre by half the chevron's room.
        const int lineWidth =
            fm.horizontalAdvance(lines.at(i)) + (menu() && last ? 3 + kArrowSize : 0);
        const int x = (width() - lineWidth) / 2;
        // The rect is exactly as wide as the text, so its right edge places the chevron 3 px after
        // the text's last pixel.
        const QRect textRect(x, y, fm.horizontalAdvance(lines.at(i)), fm.lineSpacing());
        style()->drawItemText(&p, textRect, Qt::AlignLeft | Qt::AlignVCenter, palette(), enabled,
                              lines.at(i), QPalette::ButtonText);
        if (menu() && last)
            paintChevron(p,
                         QRectF(textRect.right() + 4, y + (fm.lineSpacing() - kArrowSize) / 2.0,
                                kArrowSize, kArrowSize),
                         palette().color(enabled ? QPalette::Active : QPalette::Disabled,
                                         QPalette::ButtonText));
        y += fm.lineSpacing();
    }
}

// Left to right with the same padding and gap sizeHint counts; paintEvent has already painted any
// tint.
void RibbonButton::paintSmall(QPainter& p, const QStyleOptionToolButton& opt) {
    const bool enabled = opt.state & QStyle::State_Enabled;
    const QSize iconSz = iconSize();
    const QIcon::Mode mode =
        !enabled ? QIcon::Disabled
                 : (opt.state & QStyle::State_MouseOver ? QIcon::Active : QIcon::Normal);
    const QRect iconRect(kSmallPadding, (height() - iconSz.height()) / 2, iconSz.width(),
                         iconSz.height());
    p.drawPixmap(iconRect, icon().pixmap(iconSz, devicePixelRatio(), mode));
    // QRect::right() is left + width - 1, hence the + 1.
    const int textLeft = iconRect.right() + 1 + kSmallGap;
    const int textWidth = fontMetrics().horizontalAdvance(text());
    const QRect textRect(textLeft, 0, textWidth, height());
    style()->drawItemText(&p, textRect, Qt::AlignLeft | Qt::AlignVCenter, palette(), enabled,
                          text(), QPalette::ButtonText);
    if (menu())
        paintChevron(
            p, QRectF(textRect.right() + 3, (height() - kArrowSize) / 2.0, kArrowSize, kArrowSize),
            palette().color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
}

} // namespace platform
