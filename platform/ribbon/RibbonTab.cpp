/*
 * One tab page: a row of groups, then a hidden overflow button and a stretch. applyLayout sets the
 * row's margins, passes the layout to each group and then runs updateOverflow. Resize, show and
 * any button's setVisible also run updateOverflow. In the simplified layout it first shows
 * everything, then hides buttons from the end until the row's size hint fits, hiding groups left
 * empty. The overflow menu is rebuilt from the overflowed buttons each time it is about to open.
 */
#include "platform/ribbon/RibbonTab.h"

#include "platform/ribbon/Ribbon.h"
#include "platform/ribbon/RibbonButton.h"
#include "platform/ribbon/RibbonGroup.h"

#include <QAction>
#include <QBoxLayout>
#include <QMenu>

#include <algorithm>

namespace platform {

RibbonTab::RibbonTab(Ribbon* ribbon, const QString& caption, QWidget* parent)
    : QWidget(parent), m_ribbon(ribbon), m_caption(caption) {
    m_row = new QHBoxLayout(this);
    m_row->setSpacing(2);
    // Created before any group so that the overflow button and the stretch are always the row's
    // last two items, which addGroup counts on.
    m_overflow = new RibbonGlyphButton(RibbonGlyphButton::Overflow, this);
    m_overflow->setObjectName(QStringLiteral("RibbonOverflowButton"));
    m_overflow->setToolTip(tr("More commands"));
    auto* menu = new QMenu(m_overflow);
    menu->setObjectName(QStringLiteral("RibbonOverflowMenu"));
    m_overflow->setMenu(menu);
    // Rebuilt on every opening, so it reflects the overflow and enabled state of that moment.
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
    // Dropping every cached size hint is needed because buttons have just been shown or hidden;
    // otherwise sizeHint would report the old width.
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
    // Keeps a call made while a pass is running from starting a second pass.
    if (m_updatingOverflow)
        return;
    m_updatingOverflow = true;
    const bool simplified = m_ribbon && m_ribbon->layout() == RibbonLayoutSimplified;
    // Each pass starts from a fully shown row, so widening the window brings items back.
    for (RibbonGroup* group : std::as_const(m_groups)) {
        for (RibbonButton* button : group->buttons())
            button->setOverflowed(false);
        group->setVisible(true);
    }
    m_overflow->setVisible(false);
    // A zero width means the tab has no size yet, so nothing is hidden. The overflow button is
    // shown before measuring, so its own width counts.
    if (simplified && width() > 0 && rowWidthNeeded() > width()) {
        m_overflow->setVisible(true);
        QList<RibbonButton*> shown;
        // Only items that are visible as items can overflow; hidden ones already take no room.
        for (RibbonGroup* group : std::as_const(m_groups))
            for (RibbonButton* button : group->buttons())
                if (button->itemVisible())
                    shown << button;
        // Removes one button at a time from the end and measures again, until the row fits or no
        // shown button is left.
        while (!shown.isEmpty() && rowWidthNeeded() > width()) {
            RibbonButton* last = shown.takeLast();
            last->setOverflowed(true);
            auto* group = qobject_cast<RibbonGroup*>(last->parentWidget());
            const QList<RibbonButton*> inGroup = group ? group->buttons() : QList<RibbonButton*>();
            const bool anyLeft = std::any_of(inGroup.begin(), inGroup.end(), [](RibbonButton* b) {
                return b->itemVisible() && !b->isOverflowed();
            });
            // A group with nothing left shown is hidden too, so its margins and edge line stop
            // taking room.
            if (group && !anyLeft)
                group->setVisible(false);
        }
    }
    m_updatingOverflow = false;
}

void RibbonTab::fillOverflowMenu() {
    QMenu* menu = m_overflow->menu();
    // Submenus added last time are children of the menu; deleteLater removes them once the current
    // event is over.
    for (QMenu* sub : menu->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
        sub->deleteLater();
    menu->clear();
    for (RibbonGroup* group : std::as_const(m_groups)) {
        bool first = true;
        for (RibbonButton* button : group->buttons()) {
            if (!button->itemVisible() || !button->isOverflowed())
                continue;
            // A separator between the entries of different groups, never before the first entry.
            if (first && !menu->isEmpty())
                menu->addSeparator();
            first = false;
            if (QMenu* items = button->menu()) {
                QMenu* sub = menu->addMenu(button->icon(), button->text());
                // The submenu shares the button's own actions, so choosing an entry triggers the
                // same action as the drop-down.
                sub->addActions(items->actions());
            } else {
                QAction* action = menu->addAction(button->icon(), button->text());
                // The enabled state is copied when the menu opens.
                action->setEnabled(button->isEnabled());
                // Clicks the hidden button, so its clicked handlers run as they would from the
                // row.
                connect(action, &QAction::triggered, button, &QAbstractButton::click);
            }
        }
    }
}

} // namespace platform
