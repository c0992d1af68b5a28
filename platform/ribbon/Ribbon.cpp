#include "platform/ribbon/Ribbon.h"

#include "platform/ribbon/RibbonLook.h"

#include <QAction>
#include <QActionGroup>
#include <QBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QStackedWidget>

namespace platform {

using ribbon::kTabRowHeight;
using ribbon::lineColor;

namespace {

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
        p.drawLine(0, height() - 1, width(), height() - 1);
    }
};

} // namespace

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
    rowLayout->addWidget(m_tabBar, 0, Qt::AlignBottom);
    rowLayout->addStretch(1);

    // One glyph of its own; the menu it opens needs no second arrow.
    m_displayOptions = new RibbonGlyphButton(RibbonGlyphButton::DisplayOptions, tabRow);
    m_displayOptions->setObjectName(QStringLiteral("RibbonDisplayOptions"));
    m_displayOptions->setToolTip(tr("Ribbon Display Options"));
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

void Ribbon::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    QPainter p(this);
    p.setPen(lineColor(palette()));
    p.drawLine(0, height() - 1, width(), height() - 1);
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
    // The classic body takes the window's colour, the others the lighter base; the active tab
    // follows the body.
    const bool classic = layout == RibbonLayoutClassic;
    m_pages->setBackgroundRole(classic ? QPalette::Window : QPalette::Base);
    m_tabBar->setBodyColor(palette().color(m_pages->backgroundRole()));
    for (RibbonTab* page : std::as_const(m_tabs))
        page->applyLayout(layout);
    for (QAction* action : m_layoutActions->actions())
        action->setChecked(action->data().toInt() == layout);

    if (announce)
        emit layoutChanged(layout);
}

} // namespace platform
