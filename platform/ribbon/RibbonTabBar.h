#pragma once

#include <QColor>
#include <QTabBar>

namespace platform {

// The tab row. A double-click on a tab only selects it, like a single click: the ribbon is
// never minimised or collapsed.
class RibbonTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit RibbonTabBar(QWidget* parent);

    // The colour of the ribbon's body, which the active tab takes to join it.
    void setBodyColor(const QColor& color);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    QSize tabSizeHint(int index) const override;
    bool event(QEvent* event) override;

private:
    QColor m_body;
    int m_hovered = -1;
};

} // namespace platform
