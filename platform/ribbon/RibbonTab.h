#pragma once

#include "platform/ribbon/RibbonGlyphButton.h"

#include <QList>
#include <QString>
#include <QWidget>

class QHBoxLayout;
class QToolButton;

namespace platform {

class Ribbon;
class RibbonGroup;

// One tab page of the ribbon: groups side by side.
class RibbonTab : public QWidget {
    Q_OBJECT
public:
    RibbonTab(Ribbon* ribbon, const QString& caption, QWidget* parent);

    QString caption() const { return m_caption; }
    RibbonGroup* addGroup(const QString& caption, const QString& toolbarName);
    QList<RibbonGroup*> groups() const { return m_groups; }

    void applyLayout(int layout);

    // The simplified row's overflow button (shown only when items did not fit) and the menu
    // it opens, listing those items in order.
    QToolButton* overflowButton() const { return m_overflow; }
    // Moves the items that do not fit into the row to the overflow menu (simplified layout
    // only); every other layout shows all of them.
    void updateOverflow();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    int rowWidthNeeded();
    void fillOverflowMenu();

    Ribbon* m_ribbon;
    QString m_caption;
    QHBoxLayout* m_row;
    QList<RibbonGroup*> m_groups;
    RibbonGlyphButton* m_overflow;
    bool m_updatingOverflow = false;
};

} // namespace platform
