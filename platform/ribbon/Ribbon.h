#pragma once

// The one include of the ribbon: whoever holds a Ribbon goes on to its tabs, their groups and
// their buttons, so all of them come with it.
#include "platform/ribbon/RibbonButton.h"
#include "platform/ribbon/RibbonGlyphButton.h"
#include "platform/ribbon/RibbonGroup.h"
#include "platform/ribbon/RibbonLayout.h"
#include "platform/ribbon/RibbonTab.h"
#include "platform/ribbon/RibbonTabBar.h"

#include <QList>
#include <QString>
#include <QWidget>

class QActionGroup;
class QStackedWidget;
class QToolButton;

namespace platform {

// The program's command surface: a row of tab headers over the active tab's groups, with a
// display-options button at the right of the tab row that switches between three layouts.
class Ribbon : public QWidget {
    Q_OBJECT
public:
    explicit Ribbon(QWidget* parent = nullptr);

    RibbonTab* addTab(const QString& caption);
    int tabCount() const;
    RibbonTab* tab(int index) const;
    RibbonTabBar* tabBar() const { return m_tabBar; }

    int activeTab() const;
    // An index outside the tabs is ignored.
    void setActiveTab(int index);

    // One of RibbonLayout. layout() and setLayout(int) hide QWidget's layout accessors on
    // purpose; the ribbon's own box layout is reached through QWidget::layout().
    int layout() const { return m_layout; }
    // A value other than 0, 1 or 2 is ignored: the current layout stays and nothing is emitted.
    void setLayout(int layout);
    static bool isValidLayout(int layout) { return layout >= 0 && layout <= 2; }

    // Height of the whole ribbon, in logical pixels, for a layout.
    static int heightFor(int layout);

signals:
    void activeTabChanged(int index);
    void layoutChanged(int layout);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QActionGroup* m_layoutActions;
    RibbonTabBar* m_tabBar;
    QWidget* m_tabRow;
    QToolButton* m_displayOptions;
    QStackedWidget* m_pages;
    QList<RibbonTab*> m_tabs;
    int m_layout = RibbonLayoutDefault;
};

} // namespace platform
