#include "platform/Ribbon.h"

#include <QAction>
#include <QActionGroup>
#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace platform {

namespace {

constexpr int kTabRowHeight = 26;
constexpr int kLargeIcon = 32;
constexpr int kSmallIcon = 16;
// A caption wider than this is broken into two lines under a large icon.
constexpr int kOneLineCaptionWidth = 56;
constexpr int kArrowSize = 7;

void styleButton(RibbonButton* button, int layout) {
    switch (layout) {
    case RibbonLayoutSimplified:
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIconSize(QSize(kSmallIcon, kSmallIcon));
        button->setAutoRaise(true);
        break;
    case RibbonLayoutClassic:
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIconSize(QSize(kLargeIcon, kLargeIcon));
        button->setAutoRaise(false);
        break;
    default:
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIconSize(QSize(kLargeIcon, kLargeIcon));
        button->setAutoRaise(true);
        break;
    }
    button->updateGeometry();
    button->update();
}

bool isLargeStyle(const QToolButton* button) {
    return button->toolButtonStyle() == Qt::ToolButtonTextUnderIcon;
}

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
    styleButton(this, ribbon ? ribbon->layout() : int(RibbonLayoutDefault));
}

void RibbonButton::setShortcut(const QKeySequence& key) {
    if (key.isEmpty()) {
        delete m_shortcutAction;
        m_shortcutAction = nullptr;
        return;
    }
    if (!m_shortcutAction) {
        m_shortcutAction = new QAction(text(), this);
        m_shortcutAction->setObjectName(objectName() + QStringLiteral("Shortcut"));
        m_shortcutAction->setShortcutContext(Qt::WindowShortcut);
        connect(m_shortcutAction, &QAction::triggered, this, [this] {
            // The action follows the item, but a key can be queued while the item changes.
            if (!m_itemVisible || !isEnabled())
                return;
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
    syncShortcutAction();
}

QKeySequence RibbonButton::shortcut() const {
    return m_shortcutAction ? m_shortcutAction->shortcut() : QKeySequence();
}

void RibbonButton::setVisible(bool visible) {
    m_itemVisible = visible;
    QToolButton::setVisible(visible);
    syncShortcutAction();
}

void RibbonButton::syncShortcutAction() {
    if (!m_shortcutAction)
        return;
    m_shortcutAction->setVisible(m_itemVisible);
    m_shortcutAction->setEnabled(isEnabled());
}

void RibbonButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange)
        syncShortcutAction();
    QToolButton::changeEvent(event);
}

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
    return {caption.left(bestAt), caption.mid(bestAt + 1)};
}

QSize RibbonButton::sizeHint() const {
    if (!isLargeStyle(this))
        return QToolButton::sizeHint();
    const QFontMetrics fm = fontMetrics();
    const QStringList lines = captionLines();
    int textWidth = 0;
    for (int i = 0; i < lines.size(); ++i) {
        int width = fm.horizontalAdvance(lines.at(i));
        if (menu() && i == lines.size() - 1)
            width += 3 + kArrowSize;
        textWidth = qMax(textWidth, width);
    }
    const QSize icon = iconSize();
    const int width = qMax(icon.width() + 16, textWidth + 10);
    // Every large button reserves two caption lines so that a row of them lines up.
    const int height = 4 + icon.height() + 3 + 2 * fm.lineSpacing() + 4;
    return {width, height};
}

void RibbonButton::paintEvent(QPaintEvent* event) {
    if (!isLargeStyle(this)) {
        QToolButton::paintEvent(event);
        return;
    }
    QStylePainter p(this);
    QStyleOptionToolButton opt;
    initStyleOption(&opt);

    const bool enabled = opt.state & QStyle::State_Enabled;
    const bool lit =
        opt.state & (QStyle::State_MouseOver | QStyle::State_Sunken | QStyle::State_On);
    if (!autoRaise() || (enabled && lit)) {
        QStyleOption panel = opt;
        if (!autoRaise())
            panel.state |= QStyle::State_Raised;
        p.drawPrimitive(QStyle::PE_PanelButtonTool, panel);
    }

    const QSize iconSz = iconSize();
    const QIcon::Mode mode =
        !enabled ? QIcon::Disabled
                 : (opt.state & QStyle::State_MouseOver ? QIcon::Active : QIcon::Normal);
    const QPixmap pixmap = icon().pixmap(iconSz, devicePixelRatio(), mode);
    const QPoint iconAt((width() - iconSz.width()) / 2, 4);
    p.drawPixmap(QRect(iconAt, iconSz), pixmap);

    const QFontMetrics fm = fontMetrics();
    const QStringList lines = captionLines();
    int y = iconAt.y() + iconSz.height() + 3;
    for (int i = 0; i < lines.size(); ++i) {
        const bool last = i == lines.size() - 1;
        const int lineWidth =
            fm.horizontalAdvance(lines.at(i)) + (menu() && last ? 3 + kArrowSize : 0);
        const int x = (width() - lineWidth) / 2;
        const QRect textRect(x, y, fm.horizontalAdvance(lines.at(i)), fm.lineSpacing());
        style()->drawItemText(&p, textRect, Qt::AlignLeft | Qt::AlignVCenter, palette(), enabled,
                              lines.at(i), QPalette::ButtonText);
        if (menu() && last) {
            QStyleOption arrow = opt;
            arrow.rect = QRect(textRect.right() + 4, y + (fm.lineSpacing() - kArrowSize) / 2,
                               kArrowSize, kArrowSize);
            p.drawPrimitive(QStyle::PE_IndicatorArrowDown, arrow);
        }
        y += fm.lineSpacing();
    }
}

// ---------------------------------------------------------------------------------------------
// RibbonGroup

RibbonGroup::RibbonGroup(Ribbon* ribbon, const QString& caption, const QString& toolbarName,
                         QWidget* parent)
    : QFrame(parent), m_ribbon(ribbon), m_caption(caption) {
    setObjectName(toolbarName);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);

    auto* column = new QVBoxLayout(this);
    column->setSpacing(1);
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
    m_items->addWidget(button, 0, Qt::AlignTop);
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

void RibbonGroup::addSeparator() {
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    m_separators.append(line);
    m_items->addWidget(line);
}

void RibbonGroup::applyLayout(int layout) {
    m_layout = layout;
    for (RibbonButton* button : findChildren<RibbonButton*>(QString(), Qt::FindDirectChildrenOnly))
        styleButton(button, layout);

    auto* column = static_cast<QVBoxLayout*>(QFrame::layout());
    switch (layout) {
    case RibbonLayoutClassic:
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        column->setContentsMargins(3, 2, 3, 1);
        break;
    case RibbonLayoutSimplified:
        setFrameStyle(QFrame::NoFrame);
        column->setContentsMargins(2, 0, 6, 0);
        break;
    default:
        setFrameStyle(QFrame::NoFrame);
        column->setContentsMargins(4, 2, 7, 2);
        break;
    }
    // The simplified row has no room for captions; a group designed without one never shows it.
    m_captionLabel->setVisible(layout != RibbonLayoutSimplified && !m_caption.isEmpty());
    update();
}

void RibbonGroup::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (m_layout == RibbonLayoutClassic)
        return;
    // Groups of the flat layouts are told apart by a thin line at their right edge.
    QPainter p(this);
    p.setPen(palette().color(QPalette::Mid));
    const int x = width() - 1;
    p.drawLine(x, 4, x, height() - 5);
}

// ---------------------------------------------------------------------------------------------
// RibbonTab

RibbonTab::RibbonTab(Ribbon* ribbon, const QString& caption, QWidget* parent)
    : QWidget(parent), m_ribbon(ribbon), m_caption(caption) {
    m_row = new QHBoxLayout(this);
    m_row->setSpacing(2);
    m_row->addStretch(1);
    applyLayout(ribbon ? ribbon->layout() : int(RibbonLayoutDefault));
}

RibbonGroup* RibbonTab::addGroup(const QString& caption, const QString& toolbarName) {
    auto* group = new RibbonGroup(m_ribbon, caption, toolbarName, this);
    m_row->insertWidget(m_row->count() - 1, group);
    m_groups.append(group);
    return group;
}

void RibbonTab::applyLayout(int layout) {
    switch (layout) {
    case RibbonLayoutClassic:
        m_row->setContentsMargins(2, 2, 2, 2);
        m_row->setSpacing(3);
        break;
    case RibbonLayoutSimplified:
        m_row->setContentsMargins(4, 2, 4, 2);
        m_row->setSpacing(2);
        break;
    default:
        m_row->setContentsMargins(4, 3, 4, 3);
        m_row->setSpacing(2);
        break;
    }
    for (RibbonGroup* group : std::as_const(m_groups))
        group->applyLayout(layout);
}

// ---------------------------------------------------------------------------------------------
// RibbonTabBar

RibbonTabBar::RibbonTabBar(QWidget* parent) : QTabBar(parent) {
    setObjectName(QStringLiteral("RibbonTabBar"));
    setFocusPolicy(Qt::NoFocus);
    setExpanding(false);
    setDrawBase(false);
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

// ---------------------------------------------------------------------------------------------
// Ribbon

Ribbon::Ribbon(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Ribbon"));
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* tabRow = new QWidget(this);
    tabRow->setObjectName(QStringLiteral("RibbonTabRow"));
    tabRow->setFixedHeight(kTabRowHeight);
    auto* rowLayout = new QHBoxLayout(tabRow);
    rowLayout->setContentsMargins(4, 0, 4, 0);
    rowLayout->setSpacing(0);

    m_tabBar = new RibbonTabBar(tabRow);
    m_tabBar->setFixedHeight(kTabRowHeight);
    rowLayout->addWidget(m_tabBar, 0, Qt::AlignBottom);
    rowLayout->addStretch(1);

    m_displayOptions = new QToolButton(tabRow);
    m_displayOptions->setObjectName(QStringLiteral("RibbonDisplayOptions"));
    m_displayOptions->setToolTip(tr("Ribbon Display Options"));
    m_displayOptions->setFocusPolicy(Qt::NoFocus);
    m_displayOptions->setAutoRaise(true);
    m_displayOptions->setArrowType(Qt::DownArrow);
    m_displayOptions->setPopupMode(QToolButton::InstantPopup);
    auto* optionsMenu = new QMenu(m_displayOptions);
    optionsMenu->setObjectName(QStringLiteral("RibbonDisplayOptionsMenu"));
    m_layoutActions = new QActionGroup(this);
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
        action->setData(choice.layout);
        m_layoutActions->addAction(action);
    }
    connect(m_layoutActions, &QActionGroup::triggered, this,
            [this](QAction* action) { setLayout(action->data().toInt()); });
    m_displayOptions->setMenu(optionsMenu);
    rowLayout->addWidget(m_displayOptions, 0, Qt::AlignVCenter);
    column->addWidget(tabRow);

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("RibbonPages"));
    m_pages->setAutoFillBackground(true);
    m_pages->setBackgroundRole(QPalette::Base);
    column->addWidget(m_pages, 1);

    connect(m_tabBar, &QTabBar::currentChanged, this, [this](int index) {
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
    return index >= 0 && index < m_tabs.size() ? m_tabs.at(index) : nullptr;
}

int Ribbon::activeTab() const {
    return m_tabBar->currentIndex();
}

void Ribbon::setActiveTab(int index) {
    if (index < 0 || index >= m_tabs.size())
        return;
    m_tabBar->setCurrentIndex(index);
}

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
    if (!isValidLayout(layout) || layout == m_layout)
        return;
    const bool announce = m_layout >= 0;
    m_layout = layout;

    setFixedHeight(heightFor(layout));
    // The classic look keeps the framed tabs with their base line; the others are flat.
    const bool classic = layout == RibbonLayoutClassic;
    m_tabBar->setDocumentMode(!classic);
    m_tabBar->setDrawBase(classic);
    m_pages->setBackgroundRole(classic ? QPalette::Window : QPalette::Base);
    for (RibbonTab* page : std::as_const(m_tabs))
        page->applyLayout(layout);
    for (QAction* action : m_layoutActions->actions())
        action->setChecked(action->data().toInt() == layout);

    if (announce)
        emit layoutChanged(layout);
}

} // namespace platform
