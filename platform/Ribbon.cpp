/*
 * Builds a flat ribbon toolbar with three layouts: default, classic and simplified. Ribbon stacks
 * a tab row over a QStackedWidget of RibbonTab pages; the row holds a RibbonTabBar and a
 * display-options glyph button. Each tab lays RibbonGroups in a row, and each group holds
 * RibbonButtons and separator lines. Ribbon::setLayout fixes the ribbon's height and passes the
 * layout down through every tab and group to each button. Each button then switches between a
 * large icon with its caption underneath and a small icon with its caption beside it. In the
 * simplified layout, each tab moves trailing buttons that do not fit into an overflow menu, and
 * all painting uses colours blended from the palette.
 */
#include "platform/Ribbon.h"

#include <QAction>
#include <QActionGroup>
#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QStyleOptionToolButton>
#include <QStylePainter>

#include <algorithm>

namespace platform {

namespace {

// Used for the tab row, for each tab's height and for the simplified ribbon's total height.
constexpr int kTabRowHeight = 26;
constexpr int kLargeIcon = 32;
constexpr int kSmallIcon = 16;
// A caption wider than this is broken into two lines under a large icon.
constexpr int kOneLineCaptionWidth = 56;
constexpr int kArrowSize = 7;
// Room around a small button's icon and caption in the simplified row: tight enough that
// the whole row of the first tab fits into the window's default width.
constexpr int kSmallPadding = 4;
constexpr int kSmallGap = 4;

// Interpolates each channel in a straight line: t=0 gives a and t=1 gives b. Alpha is not blended,
// so the result is always opaque.
QColor blend(const QColor& a, const QColor& b, qreal t) {
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t,
                            a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t);
}

// The ribbon's thin lines: tab outline, body edges, group separators and frames.
QColor lineColor(const QPalette& pal) {
    // A colour 22% of the way from the window colour towards the text colour.
    return blend(pal.color(QPalette::Window), pal.color(QPalette::WindowText), 0.22);
}

// The flat tint of a button or tab under the mouse, and a stronger one while it is pressed.
QColor hoverFill(const QPalette& pal) {
    QColor c = pal.color(QPalette::Highlight);
    // Hover, pressed and border tints are the palette highlight at alpha 40, 85 and 110 out of
    // 255.
    c.setAlpha(40);
    return c;
}
QColor pressedFill(const QPalette& pal) {
    QColor c = pal.color(QPalette::Highlight);
    c.setAlpha(85);
    return c;
}
QColor tintBorder(const QPalette& pal) {
    QColor c = pal.color(QPalette::Highlight);
    c.setAlpha(110);
    return c;
}

void paintTint(QPainter& p, const QRect& r, const QPalette& pal, bool pressed) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(tintBorder(pal));
    p.setBrush(pressed ? pressedFill(pal) : hoverFill(pal));
    // The half-pixel inset puts the one-pixel border on whole pixels inside the rect.
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 2.5, 2.5);
    p.restore();
}

// A small downward chevron centred in `r`.
void paintChevron(QPainter& p, const QRectF& r, const QColor& color) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF c = r.center();
    // The chevron spans 2w across and w in height. Example: a 7x7 rect gives w=3.5, so a chevron 7
    // wide and 3.5 tall.
    const qreal w = std::min(r.width(), r.height() * 1.6) / 2;
    p.drawPolyline(QPolygonF({QPointF(c.x() - w, c.y() - w / 2), QPointF(c.x(), c.y() + w / 2),
                              QPointF(c.x() + w, c.y() - w / 2)}));
    p.restore();
}

// Every layout other than simplified, classic included, gets large icons with captions under them.
// updateGeometry is needed because sizeHint depends on the style chosen here.
void styleButton(RibbonButton* button, int layout) {
    if (layout == RibbonLayoutSimplified) {
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIconSize(QSize(kSmallIcon, kSmallIcon));
    } else {
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIconSize(QSize(kLargeIcon, kLargeIcon));
    }
    // Flat in every layout: a tint shows under the mouse, never a raised box.
    button->setAutoRaise(true);
    button->updateGeometry();
    button->update();
}

// sizeHint and both paint paths branch on this test, which matches what styleButton sets.
bool isLargeStyle(const QToolButton* button) {
    return button->toolButtonStyle() == Qt::ToolButtonTextUnderIcon;
}

// Starts with the widget itself and walks up through its parents; returns null when no RibbonTab
// encloses it.
RibbonTab* tabOf(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* tab = qobject_cast<RibbonTab*>(w))
            return tab;
    return nullptr;
}

// The tab row: the colour of the window, and the body's top edge along its foot, which the
// active tab breaks to join the body.
class RibbonTabRow : public QWidget {
public:
    explicit RibbonTabRow(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Window));
        p.setPen(lineColor(palette()));
        // The line sits on the last pixel row. The active tab's fill, drawn by the tab bar above
        // it, covers this line.
        p.drawLine(0, height() - 1, width(), height() - 1);
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// RibbonButton

RibbonButton::RibbonButton(Ribbon* ribbon, const QString& objectName, const QString& caption,
                           const QIcon& icon, QWidget* parent)
    : QToolButton(parent), m_ribbon(ribbon) {
    setObjectName(objectName);
    setText(caption);
    setToolTip(caption);
    setIcon(icon);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A button made without a ribbon is styled for the default layout.
    styleButton(this, ribbon ? ribbon->layout() : int(RibbonLayoutDefault));
}

// An empty key deletes the action outright. Otherwise one QAction per button is created on first
// use and then reused, with only its key replaced.
void RibbonButton::setShortcut(const QKeySequence& key) {
    if (key.isEmpty()) {
        delete m_shortcutAction;
        m_shortcutAction = nullptr;
        return;
    }
    if (!m_shortcutAction) {
        // The button owns the action, so it is deleted with the button even though it is added to
        // the ribbon's action list.
        m_shortcutAction = new QAction(text(), this);
        m_shortcutAction->setObjectName(objectName() + QStringLiteral("Shortcut"));
        m_shortcutAction->setShortcutContext(Qt::WindowShortcut);
        connect(m_shortcutAction, &QAction::triggered, this, [this] {
            // The action follows the item, but a key can be queued while the item changes.
            if (!m_itemVisible || !isEnabled())
                return;
            // A button with a menu opens it on the key, as a click would with InstantPopup.
            if (menu())
                showMenu();
            else
                click();
        });
        // The ribbon is shown whenever its window is, so its actions stay live while the
        // button's own tab page is hidden.
        QWidget* holder = m_ribbon ? static_cast<QWidget*>(m_ribbon) : this;
        holder->addAction(m_shortcutAction);
    }
    m_shortcutAction->setShortcut(key);
    // Brings a new action into line with the button's current visibility and enabled state.
    syncShortcutAction();
}

QKeySequence RibbonButton::shortcut() const {
    return m_shortcutAction ? m_shortcutAction->shortcut() : QKeySequence();
}

// m_itemVisible keeps what the caller asked for. The widget is only really shown when it is also
// not overflowed, so overflow can hide a button without losing that choice.
void RibbonButton::setVisible(bool visible) {
    m_itemVisible = visible;
    QToolButton::setVisible(visible && !m_overflowed);
    syncShortcutAction();
    // An item shown or hidden changes what fits into the simplified row.
    if (RibbonTab* tab = tabOf(parentWidget()))
        tab->updateOverflow();
}

// Touches only the widget's visibility, not m_itemVisible. syncShortcutAction therefore keeps the
// shortcut of an overflowed button live. The early return spares the repeated calls from
// updateOverflow.
void RibbonButton::setOverflowed(bool overflowed) {
    if (m_overflowed == overflowed)
        return;
    m_overflowed = overflowed;
    QToolButton::setVisible(m_itemVisible && !m_overflowed);
}

void RibbonButton::syncShortcutAction() {
    if (!m_shortcutAction)
        return;
    m_shortcutAction->setVisible(m_itemVisible);
    m_shortcutAction->setEnabled(isEnabled());
}

// Keeps the shortcut action's enabled state in step with the button.
void RibbonButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange)
        syncShortcutAction();
    QToolButton::changeEvent(event);
}

// The first item creates the menu and switches the button to InstantPopup, so pressing it opens
// the menu instead of clicking. updateGeometry is needed because sizeHint adds room for an arrow
// once a menu exists.
QAction* RibbonButton::addMenuItem(const QString& objectName, const QString& caption,
                                   const QIcon& icon) {
    QMenu* popup = menu();
    if (!popup) {
        popup = new QMenu(this);
        popup->setObjectName(this->objectName() + QStringLiteral("Menu"));
        setMenu(popup);
        setPopupMode(QToolButton::InstantPopup);
    }
    QAction* action = popup->addAction(icon, caption);
    action->setObjectName(objectName);
    updateGeometry();
    return action;
}

QStringList RibbonButton::captionLines() const {
    const QString caption = text();
    const QFontMetrics fm = fontMetrics();
    if (fm.horizontalAdvance(caption) <= kOneLineCaptionWidth ||
        !caption.contains(QLatin1Char(' ')))
        return {caption};
    // Break at the blank that keeps the longer of the two lines shortest.
    int bestAt = -1;
    int bestWidth = 0;
    for (int at = caption.indexOf(QLatin1Char(' ')); at >= 0;
         at = caption.indexOf(QLatin1Char(' '), at + 1)) {
        const int width =
            qMax(fm.horizontalAdvance(caption.left(at)), fm.horizontalAdvance(caption.mid(at + 1)));
        if (bestAt < 0 || width < bestWidth) {
            bestAt = at;
            bestWidth = width;
        }
    }
    // bestAt is set by this point, because a caption with no blank returned earlier.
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
        if (menu())
            width += 2 + kArrowSize;
        return {width, std::max(icon.height(), fm.height()) + 10};
    }
    const QStringList lines = captionLines();
    int textWidth = 0;
    for (int i = 0; i < lines.size(); ++i) {
        int width = fm.horizontalAdvance(lines.at(i));
        if (menu() && i == lines.size() - 1)
            width += 3 + kArrowSize;
        textWidth = qMax(textWidth, width);
    }
    // With a 32px icon the width is at least 48, or the widest line plus 10 if wider. With a line
    // spacing of 15 the height is 4+32+3+30+4=73, the same for one line or two.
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
    // A checked (State_On) button counts as pressed, so it keeps the stronger tint.
    const bool pressed = opt.state & (QStyle::State_Sunken | QStyle::State_On);
    const bool hovered = opt.state & QStyle::State_MouseOver;
    if (enabled && (hovered || pressed))
        paintTint(p, rect(), palette(), pressed);

    if (!isLargeStyle(this)) {
        paintSmall(p, opt);
        return;
    }

    const QSize iconSz = iconSize();
    const QIcon::Mode mode = !enabled ? QIcon::Disabled : (hovered ? QIcon::Active : QIcon::Normal);
    const QPixmap pixmap = icon().pixmap(iconSz, devicePixelRatio(), mode);
    // The 4px top offset matches the top padding sizeHint reserves.
    const QPoint iconAt((width() - iconSz.width()) / 2, 4);
    p.drawPixmap(QRect(iconAt, iconSz), pixmap);

    const QFontMetrics fm = fontMetrics();
    const QStringList lines = captionLines();
    int y = iconAt.y() + iconSz.height() + 3;
    for (int i = 0; i < lines.size(); ++i) {
        const bool last = i == lines.size() - 1;
        // Each line is centred on its own width. The last line's width includes 3+kArrowSize for
        // the chevron, so text and arrow are centred together.
        const int lineWidth =
            fm.horizontalAdvance(lines.at(i)) + (menu() && last ? 3 + kArrowSize : 0);
        const int x = (width() - lineWidth) / 2;
        // The rect is exactly as wide as the text, so the chevron can be placed 4px past its right
        // edge.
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

// Lays out exactly what the small sizeHint measured, from left to right: padding, icon, gap,
// caption, then the arrow 3px after the caption.
void RibbonButton::paintSmall(QPainter& p, const QStyleOptionToolButton& opt) {
    const bool enabled = opt.state & QStyle::State_Enabled;
    const QSize iconSz = iconSize();
    const QIcon::Mode mode =
        !enabled ? QIcon::Disabled
                 : (opt.state & QStyle::State_MouseOver ? QIcon::Active : QIcon::Normal);
    const QRect iconRect(kSmallPadding, (height() - iconSz.height()) / 2, iconSz.width(),
                         iconSz.height());
    p.drawPixmap(iconRect, icon().pixmap(iconSz, devicePixelRatio(), mode));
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

// ---------------------------------------------------------------------------------------------
// RibbonGlyphButton

RibbonGlyphButton::RibbonGlyphButton(Glyph glyph, QWidget* parent)
    : QToolButton(parent), m_glyph(glyph) {
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(true);
    setPopupMode(QToolButton::InstantPopup);
}

QSize RibbonGlyphButton::sizeHint() const {
    // The overflow button is a little larger than the display-options button.
    return m_glyph == Overflow ? QSize(28, 26) : QSize(24, 22);
}

void RibbonGlyphButton::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    QStyleOptionToolButton opt;
    initStyleOption(&opt);
    const bool pressed = opt.state & (QStyle::State_Sunken | QStyle::State_On);
    if ((opt.state & QStyle::State_Enabled) && (pressed || (opt.state & QStyle::State_MouseOver)))
        paintTint(p, rect(), palette(), pressed);
    const QColor ink = palette().color(QPalette::ButtonText);
    const QPointF c = QRectF(rect()).center();
    if (m_glyph == Overflow) {
        // Three dots: more commands.
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        for (int i = -1; i <= 1; ++i)
            p.drawEllipse(QPointF(c.x() + i * 5, c.y()), 1.6, 1.6);
        return;
    }
    // A bar over a chevron: how the ribbon is laid out.
    p.setPen(QPen(ink, 1.3));
    p.drawLine(QPointF(c.x() - 5, c.y() - 4), QPointF(c.x() + 5, c.y() - 4));
    paintChevron(p, QRectF(c.x() - 4, c.y() - 1, 8, 6), ink);
}

// ---------------------------------------------------------------------------------------------
// RibbonGroup

RibbonGroup::RibbonGroup(Ribbon* ribbon, const QString& caption, const QString& toolbarName,
                         QWidget* parent)
    : QFrame(parent), m_ribbon(ribbon), m_caption(caption) {
    setObjectName(toolbarName);
    // Maximum lets a group shrink but never grow past its hint, so the stretch at the tab row's
    // end takes the spare width.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);

    // The buttons stand in the middle of the height above the caption.
    auto* column = new QVBoxLayout(this);
    column->setSpacing(1);
    // The stretches above and below the item row centre the buttons vertically in the space over
    // the caption.
    column->addStretch(1);
    m_items = new QHBoxLayout;
    m_items->setSpacing(2);
    column->addLayout(m_items);
    column->addStretch(1);

    m_captionLabel = new QLabel(caption, this);
    m_captionLabel->setObjectName(QStringLiteral("RibbonGroupCaption"));
    m_captionLabel->setAlignment(Qt::AlignCenter);
    m_captionLabel->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(m_captionLabel);

    applyLayout(ribbon ? ribbon->layout() : int(RibbonLayoutDefault));
}

RibbonButton* RibbonGroup::addLargeButton(const QString& objectName, const QString& caption,
                                          const QIcon& icon) {
    auto* button = new RibbonButton(m_ribbon, objectName, caption, icon, this);
    // addLargeButton creates the button with large or small styling, whichever the ribbon's
    // current layout calls for.
    m_items->addWidget(button, 0, Qt::AlignVCenter);
    return button;
}

RibbonButton* RibbonGroup::addDropDown(const QString& objectName, const QString& caption,
                                       const QIcon& icon) {
    RibbonButton* button = addLargeButton(objectName, caption, icon);
    // The menu exists from the start so that the button shows its arrow even while empty.
    auto* popup = new QMenu(button);
    popup->setObjectName(objectName + QStringLiteral("Menu"));
    button->setMenu(popup);
    button->setPopupMode(QToolButton::InstantPopup);
    return button;
}

// Separators share the item row with buttons. buttons() skips them through qobject_cast, and
// applyLayout leaves them untouched.
void RibbonGroup::addSeparator() {
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    m_separators.append(line);
    m_items->addWidget(line);
}

// Returns buttons in row order, hidden ones included. updateOverflow removes buttons from the end
// of this order, and fillOverflowMenu lists them in it.
QList<RibbonButton*> RibbonGroup::buttons() const {
    QList<RibbonButton*> list;
    for (int i = 0; i < m_items->count(); ++i)
        if (auto* button = qobject_cast<RibbonButton*>(m_items->itemAt(i)->widget()))
            list << button;
    return list;
}

void RibbonGroup::applyLayout(int layout) {
    m_layout = layout;
    for (RibbonButton* button : findChildren<RibbonButton*>(QString(), Qt::FindDirectChildrenOnly))
        styleButton(button, layout);

    // Relies on the QVBoxLayout that the constructor installs as the group's layout.
    auto* column = static_cast<QVBoxLayout*>(QFrame::layout());
    switch (layout) {
    case RibbonLayoutClassic:
        // A light frame drawn by the group itself; QFrame only lends it the frame's width.
        setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
        column->setContentsMargins(3, 2, 3, 1);
        break;
    case RibbonLayoutSimplified:
        setFrameStyle(QFrame::NoFrame);
        column->setContentsMargins(1, 0, 5, 0);
        break;
    default:
        setFrameStyle(QFrame::NoFrame);
        column->setContentsMargins(4, 2, 7, 2);
        break;
    }
    // The simplified row has no room for captions; a group designed without one never shows it
    // but keeps its place, so that its buttons line up with those of the captioned groups.
    QSizePolicy policy = m_captionLabel->sizePolicy();
    // In simplified the hidden caption gives up its space. In the other layouts it keeps its space
    // even while hidden for being empty.
    policy.setRetainSizeWhenHidden(layout != RibbonLayoutSimplified);
    m_captionLabel->setSizePolicy(policy);
    m_captionLabel->setVisible(layout != RibbonLayoutSimplified && !m_caption.isEmpty());
    update();
}

void RibbonGroup::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor line = lineColor(palette());
    if (m_layout == RibbonLayoutClassic) {
        // A framed group with its caption on a band along the foot.
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (m_captionLabel->isVisible()) {
            QPainterPath clip;
            clip.addRoundedRect(box, 3, 3);
            // The band starts one pixel above the caption label and runs to the bottom. It is
            // clipped to the rounded box so the lower corners stay round, and it is tinted 25%
            // towards the line colour.
            const QRect band(0, m_captionLabel->y() - 1, width(),
                             height() - m_captionLabel->y() + 1);
            p.fillPath(clip.intersected([&] {
                QPainterPath b;
                b.addRect(band);
                return b;
            }()),
                       blend(palette().color(QPalette::Window), line, 0.25));
        }
        p.setPen(line);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box, 3, 3);
        return;
    }
    // Groups of the flat layouts are told apart by a thin line at their right edge.
    p.setPen(line);
    const int x = width() - 1;
    // The line runs down the last pixel column, inset 6px (simplified) or 5px from the top and
    // bottom.
    const int inset = m_layout == RibbonLayoutSimplified ? 6 : 5;
    p.drawLine(x, inset, x, height() - inset - 1);
}

// ---------------------------------------------------------------------------------------------
// RibbonTab

RibbonTab::RibbonTab(Ribbon* ribbon, const QString& caption, QWidget* parent)
    : QWidget(parent), m_ribbon(ribbon), m_caption(caption) {
    // The row holds the groups, then the overflow button, then a stretch. addGroup relies on those
    // last two items staying at the end.
    m_row = new QHBoxLayout(this);
    m_row->setSpacing(2);
    m_overflow = new RibbonGlyphButton(RibbonGlyphButton::Overflow, this);
    m_overflow->setObjectName(QStringLiteral("RibbonOverflowButton"));
    m_overflow->setToolTip(tr("More commands"));
    auto* menu = new QMenu(m_overflow);
    menu->setObjectName(QStringLiteral("RibbonOverflowMenu"));
    m_overflow->setMenu(menu);
    // The menu is rebuilt each time it is about to open, so it reflects the current overflow and
    // enabled states.
    connect(menu, &QMenu::aboutToShow, this, &RibbonTab::fillOverflowMenu);
    m_overflow->hide();
    m_row->addWidget(m_overflow, 0, Qt::AlignVCenter);
    m_row->addStretch(1);
    applyLayout(ribbon ? ribbon->layout() : int(RibbonLayoutDefault));
}

RibbonGroup* RibbonTab::addGroup(const QString& caption, const QString& toolbarName) {
    auto* group = new RibbonGroup(m_ribbon, caption, toolbarName, this);
    // Groups go before the overflow button and the stretch.
    m_row->insertWidget(m_row->count() - 2, group);
    m_groups.append(group);
    return group;
}

void RibbonTab::applyLayout(int layout) {
    switch (layout) {
    case RibbonLayoutClassic:
        m_row->setContentsMargins(3, 3, 3, 3);
        m_row->setSpacing(4);
        break;
    case RibbonLayoutSimplified:
        m_row->setContentsMargins(3, 3, 3, 3);
        m_row->setSpacing(2);
        break;
    default:
        m_row->setContentsMargins(4, 3, 4, 3);
        m_row->setSpacing(2);
        break;
    }
    for (RibbonGroup* group : std::as_const(m_groups))
        group->applyLayout(layout);
    // Button sizes have just changed, so what fits has to be measured again.
    updateOverflow();
}

void RibbonTab::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateOverflow();
}

void RibbonTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateOverflow();
}

// The width the row asks for with the buttons now shown.
int RibbonTab::rowWidthNeeded() {
    for (RibbonGroup* group : std::as_const(m_groups)) {
        for (QLayout* l : group->findChildren<QLayout*>())
            l->invalidate();
        group->layout()->invalidate();
    }
    m_row->invalidate();
    return m_row->sizeHint().width();
}

// The simplified row shows its items from the start for as long as they fit; the rest move,
// in order, to the overflow menu at the row's end. A caption is never cut short.
void RibbonTab::updateOverflow() {
    // Any call that arrives while a pass is running returns at once.
    if (m_updatingOverflow)
        return;
    m_updatingOverflow = true;
    const bool simplified = m_ribbon && m_ribbon->layout() == RibbonLayoutSimplified;
    // Every pass starts from all items shown, so a wider tab can bring overflowed buttons back.
    for (RibbonGroup* group : std::as_const(m_groups)) {
        for (RibbonButton* button : group->buttons())
            button->setOverflowed(false);
        group->setVisible(true);
    }
    m_overflow->setVisible(false);
    // width() > 0 skips tabs that have not yet been laid out. The overflow button is shown before
    // measuring, so its own width is counted.
    if (simplified && width() > 0 && rowWidthNeeded() > width()) {
        m_overflow->setVisible(true);
        QList<RibbonButton*> shown;
        for (RibbonGroup* group : std::as_const(m_groups))
            for (RibbonButton* button : group->buttons())
                if (button->itemVisible())
                    shown << button;
        // Buttons the caller hid are not in the list. The rest are removed from the end one at a
        // time, with the row measured again after each. This goes on until the row fits or no
        // button is left. A group left with no shown button is hidden too, so its margins and
        // separator line stop taking room.
        while (!shown.isEmpty() && rowWidthNeeded() > width()) {
            RibbonButton* last = shown.takeLast();
            last->setOverflowed(true);
            auto* group = qobject_cast<RibbonGroup*>(last->parentWidget());
            const QList<RibbonButton*> inGroup = group ? group->buttons() : QList<RibbonButton*>();
            const bool anyLeft = std::any_of(inGroup.begin(), inGroup.end(), [](RibbonButton* b) {
                return b->itemVisible() && !b->isOverflowed();
            });
            if (group && !anyLeft)
                group->setVisible(false);
        }
    }
    m_updatingOverflow = false;
}

void RibbonTab::fillOverflowMenu() {
    QMenu* menu = m_overflow->menu();
    // Submenus from the previous fill are children of the menu, and clear() does not delete them,
    // so they are scheduled for deletion here.
    for (QMenu* sub : menu->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
        sub->deleteLater();
    menu->clear();
    for (RibbonGroup* group : std::as_const(m_groups)) {
        bool first = true;
        for (RibbonButton* button : group->buttons()) {
            if (!button->itemVisible() || !button->isOverflowed())
                continue;
            // A separator goes between groups, never before the first entry.
            if (first && !menu->isEmpty())
                menu->addSeparator();
            first = false;
            if (QMenu* items = button->menu()) {
                QMenu* sub = menu->addMenu(button->icon(), button->text());
                // The submenu holds the button's own menu actions, so choosing one triggers that
                // action itself.
                sub->addActions(items->actions());
            } else {
                QAction* action = menu->addAction(button->icon(), button->text());
                // The enabled state is copied when the menu opens, since the menu is rebuilt on
                // every opening.
                action->setEnabled(button->isEnabled());
                // The entry clicks the hidden button, so the button's own clicked handling runs.
                connect(action, &QAction::triggered, button, &QAbstractButton::click);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// RibbonTabBar

RibbonTabBar::RibbonTabBar(QWidget* parent) : QTabBar(parent) {
    setObjectName(QStringLiteral("RibbonTabBar"));
    setFocusPolicy(Qt::NoFocus);
    // Tabs keep their natural widths. The tab bar draws no base line, because the tab row draws
    // its own.
    setExpanding(false);
    setDrawBase(false);
    // Both are needed for the hover events that track m_hovered.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
}

void RibbonTabBar::setBodyColor(const QColor& color) {
    m_body = color;
    update();
}

void RibbonTabBar::mouseDoubleClickEvent(QMouseEvent* event) {
    // Treated as a plain click: the tab under the cursor is selected and nothing else happens.
    if (event->button() == Qt::LeftButton) {
        const int index = tabAt(event->position().toPoint());
        if (index >= 0 && isTabEnabled(index))
            setCurrentIndex(index);
    }
    event->accept();
}

bool RibbonTabBar::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::HoverMove:
    case QEvent::HoverEnter: {
        // tabAt gives -1 off any tab, which clears the hover highlight.
        const int hovered = tabAt(static_cast<QHoverEvent*>(event)->position().toPoint());
        if (hovered != m_hovered) {
            m_hovered = hovered;
            update();
        }
        break;
    }
    case QEvent::HoverLeave:
    case QEvent::Leave:
        if (m_hovered != -1) {
            m_hovered = -1;
            update();
        }
        break;
    default:
        break;
    }
    return QTabBar::event(event);
}

QSize RibbonTabBar::tabSizeHint(int index) const {
    // Every tab is its text width plus 26 wide and exactly as tall as the tab row.
    return {fontMetrics().horizontalAdvance(tabText(index)) + 26, kTabRowHeight};
}

// Flat text tabs: the active one is a box open at its foot, in the body's colour, so it and
// the body read as one; the others are bare text with a tint under the mouse.
void RibbonTabBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette pal = palette();
    // Falls back to Base while setBodyColor has not been given a valid colour.
    const QColor body = m_body.isValid() ? m_body : pal.color(QPalette::Base);
    for (int i = 0; i < count(); ++i) {
        const QRect r = tabRect(i);
        QColor ink = pal.color(QPalette::WindowText);
        if (i == currentIndex()) {
            // The box starts 2px below the top and is 1px narrower. Its left, top and right sides
            // are drawn; the open foot, filled in the body's colour, covers the row's bottom line.
            const QRect box = r.adjusted(0, 2, -1, 0);
            p.fillRect(box, body);
            p.setPen(lineColor(pal));
            p.drawLine(box.topLeft(), box.bottomLeft());
            p.drawLine(box.topLeft(), box.topRight());
            p.drawLine(box.topRight(), box.bottomRight());
            // The active caption is 35% of the way from the highlight colour towards the text
            // colour.
            ink = blend(pal.color(QPalette::Highlight), pal.color(QPalette::WindowText), 0.35);
        } else if (i == m_hovered && isTabEnabled(i)) {
            // A disabled tab gets no hover tint.
            p.fillRect(r.adjusted(1, 4, -2, -3), hoverFill(pal));
        }
        p.setPen(ink);
        p.drawText(r.adjusted(0, 2, 0, 0), Qt::AlignCenter, tabText(i));
    }
}

// ---------------------------------------------------------------------------------------------
// Ribbon

Ribbon::Ribbon(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Ribbon"));
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);

    auto* column = new QVBoxLayout(this);
    // The bottom pixel row is the body's lower edge, drawn by the ribbon.
    column->setContentsMargins(0, 0, 0, 1);
    column->setSpacing(0);

    auto* tabRow = new RibbonTabRow(this);
    m_tabRow = tabRow;
    tabRow->setObjectName(QStringLiteral("RibbonTabRow"));
    tabRow->setFixedHeight(kTabRowHeight);
    auto* rowLayout = new QHBoxLayout(tabRow);
    rowLayout->setContentsMargins(4, 0, 4, 0);
    rowLayout->setSpacing(0);

    m_tabBar = new RibbonTabBar(tabRow);
    m_tabBar->setFixedHeight(kTabRowHeight);
    // Aligned to the bottom so the active tab's box meets the row's foot.
    rowLayout->addWidget(m_tabBar, 0, Qt::AlignBottom);
    rowLayout->addStretch(1);

    // One glyph of its own; the menu it opens needs no second arrow.
    m_displayOptions = new RibbonGlyphButton(RibbonGlyphButton::DisplayOptions, tabRow);
    m_displayOptions->setObjectName(QStringLiteral("RibbonDisplayOptions"));
    m_displayOptions->setToolTip(tr("Ribbon Display Options"));
    auto* optionsMenu = new QMenu(m_displayOptions);
    optionsMenu->setObjectName(QStringLiteral("RibbonDisplayOptionsMenu"));
    m_layoutActions = new QActionGroup(this);
    // Exclusive, so only one layout action is checked at a time.
    m_layoutActions->setExclusive(true);
    const struct {
        int layout;
        const char* name;
        const char* text;
    } choices[] = {
        {RibbonLayoutDefault, "RibbonLayoutDefault", "Default layout"},
        {RibbonLayoutClassic, "RibbonLayoutClassic", "Classic layout"},
        {RibbonLayoutSimplified, "RibbonLayoutSimplified", "Simplified layout"},
    };
    for (const auto& choice : choices) {
        QAction* action = optionsMenu->addAction(QString::fromLatin1(choice.text));
        action->setObjectName(QString::fromLatin1(choice.name));
        action->setCheckable(true);
        // The layout number is stored in the action, and the triggered handler reads it back.
        action->setData(choice.layout);
        m_layoutActions->addAction(action);
    }
    connect(m_layoutActions, &QActionGroup::triggered, this,
            [this](QAction* action) { setLayout(action->data().toInt()); });
    m_displayOptions->setMenu(optionsMenu);
    // At the right end of the row the menu opens leftwards, under the ribbon.
    m_displayOptions->setLayoutDirection(Qt::RightToLeft);
    optionsMenu->setLayoutDirection(Qt::LeftToRight);
    rowLayout->addWidget(m_displayOptions, 0, Qt::AlignVCenter);
    column->addWidget(tabRow);

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("RibbonPages"));
    m_pages->setAutoFillBackground(true);
    m_pages->setBackgroundRole(QPalette::Base);
    column->addWidget(m_pages, 1);

    connect(m_tabBar, &QTabBar::currentChanged, this, [this](int index) {
        // Ignores -1 (no current tab) and any index without a page.
        if (index < 0 || index >= m_pages->count())
            return;
        m_pages->setCurrentIndex(index);
        emit activeTabChanged(index);
    });

    // Start from the default layout without announcing it.
    m_layout = -1;
    setLayout(RibbonLayoutDefault);
}

RibbonTab* Ribbon::addTab(const QString& caption) {
    auto* page = new RibbonTab(this, caption, m_pages);
    m_tabs.append(page);
    m_pages->addWidget(page);
    // The first tab added becomes current through the tab bar's own signal.
    m_tabBar->addTab(caption);
    return page;
}

int Ribbon::tabCount() const {
    return m_tabs.size();
}

RibbonTab* Ribbon::tab(int index) const {
    // Out-of-range indexes give null.
    return index >= 0 && index < m_tabs.size() ? m_tabs.at(index) : nullptr;
}

int Ribbon::activeTab() const {
    return m_tabBar->currentIndex();
}

// Out-of-range indexes are ignored.
void Ribbon::setActiveTab(int index) {
    if (index < 0 || index >= m_tabs.size())
        return;
    m_tabBar->setCurrentIndex(index);
}

void Ribbon::paintEvent(QPaintEvent* event) {
    // The base paint fills the background, then the bottom line is drawn into the margin the
    // layout leaves free.
    QWidget::paintEvent(event);
    QPainter p(this);
    p.setPen(lineColor(palette()));
    p.drawLine(0, height() - 1, width(), height() - 1);
}

// Fixed heights: default 154, classic 140, simplified 26+36=62.
int Ribbon::heightFor(int layout) {
    switch (layout) {
    case RibbonLayoutClassic:
        return 140;
    case RibbonLayoutSimplified:
        return kTabRowHeight + 36;
    default:
        return 154;
    }
}

void Ribbon::setLayout(int layout) {
    // An invalid layout or the current one changes nothing.
    if (!isValidLayout(layout) || layout == m_layout)
        return;
    const bool announce = m_layout >= 0;
    // m_layout must change before the tabs are updated: RibbonTab::updateOverflow reads
    // m_ribbon->layout() to decide whether overflow applies.
    m_layout = layout;

    setFixedHeight(heightFor(layout));
    // The classic body takes the window's colour, the others the lighter base; the active tab
    // follows the body.
    const bool classic = layout == RibbonLayoutClassic;
    m_pages->setBackgroundRole(classic ? QPalette::Window : QPalette::Base);
    // The active tab takes the pages' new background colour, so the tab and the body still read as
    // one.
    m_tabBar->setBodyColor(palette().color(m_pages->backgroundRole()));
    for (RibbonTab* page : std::as_const(m_tabs))
        page->applyLayout(layout);
    // The checks are kept in step, so a layout set from code also shows in the menu.
    for (QAction* action : m_layoutActions->actions())
        action->setChecked(action->data().toInt() == layout);

    if (announce)
        emit layoutChanged(layout);
}

} // namespace platform
