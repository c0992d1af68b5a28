/*
 * Shows a query's rows in a tree view through a chain of models: the query's table model feeds a
 * sort proxy, and the view shows either that proxy or a group model layered on it, depending on
 * whether grouping is on. The query's current record and the view's current row follow each other
 * both ways, and the m_syncing flag stops each side from echoing the other's change back. Column
 * widths start from the column definitions, and any spare viewport width is shared out until the
 * user drags a section. A header context menu turns grouping on and off, but only for the one
 * field marked as groupable.
 */
#include "platform/grid/DBGrid.h"

#include "platform/core/HandlerGuard.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/Dataset.h"
#include "platform/grid/GridSelectionDelegate.h"
#include "platform/widgets/LookAndFeel.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QScopedValueRollback>

#include <algorithm>

namespace platform {

// The model chain is wired once here, and the view starts on the sort proxy, which means
// ungrouped.
DBGrid::DBGrid(QWidget* parent)
    : QTreeView(parent), m_model(new QueryTableModel(this)), m_sort(new GridSortProxy(this)),
      m_group(new GridGroupModel(this)) {
    m_sort->setSourceModel(m_model);
    m_group->setSourceModel(m_sort);

    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(false);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setSortingEnabled(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    header()->setStretchLastSection(true);
    header()->setSectionsMovable(false);
    header()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header(), &QWidget::customContextMenuRequested, this, &DBGrid::showHeaderMenu);
    // A resize counts as the user's only when the grid is not sizing columns itself and a mouse
    // button is held. From then on, shareSpareWidth leaves the widths alone until
    // applyColumnWidths clears the flag.
    connect(header(), &QHeaderView::sectionResized, this, [this] {
        if (!m_sizing && header()->isVisible() && QApplication::mouseButtons() != Qt::NoButton)
            m_sizedByUser = true;
    });
    setItemDelegate(new GridSelectionDelegate(this));

    attachViewModel(m_sort);
}

void DBGrid::attachViewModel(QAbstractItemModel* model) {
    // Dropping every connection from the old model to this grid keeps the refocus handlers from
    // piling up when grouping is switched back and forth.
    if (this->model())
        disconnect(this->model(), nullptr, this, nullptr);
    QTreeView::setModel(model);
    applyColumnWidths();
    // A reset of the shown rows loses the focused row; the query's current record is focused
    // again. Resets that reach here while the query is quiet come from the grid's own layers.
    auto refocus = [this] {
        if (isGrouped()) {
            spanGroupRows();
            expandAll();
        }
        if (query() && !query()->ControlsDisabled())
            followQuery(query()->RecNo());
    };
    connect(model, &QAbstractItemModel::modelReset, this, refocus);
    connect(model, &QAbstractItemModel::layoutChanged, this, refocus);
    // The spans and expansion are set here as well, because attaching a model is not guaranteed to
    // emit a reset.
    if (isGrouped()) {
        spanGroupRows();
        expandAll();
    }
}

void DBGrid::setDataSource(DataSource* source) {
    if (m_dataSource)
        disconnect(m_dataSource, nullptr, this, nullptr);
    m_dataSource = source;
    if (source) {
        connect(source, &DataSource::dataSetChanged, this, &DBGrid::setQuery);
        setQuery(source->DataSet());
    } else {
        setQuery(nullptr);
    }
}

// The previous query's signals are cut first, so its record moves no longer steer this grid.
void DBGrid::setQuery(Query* query) {
    if (m_model->query())
        disconnect(m_model->query(), nullptr, this, nullptr);
    m_model->setQuery(query);
    if (query) {
        // The order the grid shows is worked out while the rows are read.
        query->setPresortedField(m_sortField, m_sortOrder == Qt::DescendingOrder);
        connect(query, &Query::currentChanged, this, &DBGrid::followQuery);
        followQuery(query->RecNo());
    }
}

void DBGrid::setColumns(const QList<GridColumn>& columns) {
    m_model->setColumns(columns);
    // The sort is reapplied because the sort field's column index may differ in the new column
    // list.
    if (!m_sortField.isEmpty())
        m_sort->sort(m_model->columnOfField(m_sortField), m_sortOrder);
    // Grouping cannot outlive its column, so it ends when the grouped field is gone.
    if (isGrouped() && m_model->columnOfField(m_groupedField) < 0)
        removeGrouping();
    applyColumnWidths();
}

void DBGrid::applyColumnWidths() {
    const auto& columns = m_model->columns();
    // m_sizing keeps these resizes from being taken as the user's. Clearing m_sizedByUser lets the
    // spare width be shared again for the new widths.
    m_sizing = true;
    for (int c = 0; c < columns.size(); ++c)
        header()->resizeSection(c, columns.at(c).width);
    m_sizing = false;
    m_sizedByUser = false;
    shareSpareWidth();
}

// This runs when the viewport changes size, so the spare width is recomputed each time.
void DBGrid::updateGeometries() {
    QTreeView::updateGeometries();
    shareSpareWidth();
}

// For example, designed widths 100, 150 and 50, with column 0 the groupable one and a 400-pixel
// viewport, give spare 100 and sharing {1, 2}. Column 1 becomes 150 + 100/2 = 200, column 2 is
// last and only stretches, and column 0 keeps 100.
void DBGrid::shareSpareWidth() {
    if (m_sizing || m_sizedByUser)
        return;
    const auto& columns = m_model->columns();
    // While the header and the columns disagree in count, section indexes would not match, so
    // nothing is resized.
    if (header()->count() != columns.size())
        return;
    QList<int> sharing;
    int designed = 0;
    for (int c = 0; c < columns.size(); ++c) {
        designed += columns.at(c).width;
        if (columns.at(c).fieldName != m_groupableField)
            sharing << c;
    }
    if (sharing.isEmpty())
        return;
    // A viewport narrower than the designed total yields 0, so columns never shrink below their
    // widths.
    const int spare = std::max(0, viewport()->width() - designed);
    m_sizing = true;
    // The last column stretches to the edge on its own; the others get their share.
    for (int i = 0; i < sharing.size(); ++i) {
        const int c = sharing.at(i);
        if (c != columns.size() - 1)
            header()->resizeSection(c, columns.at(c).width + spare / int(sharing.size()));
    }
    m_sizing = false;
}

void DBGrid::setSortField(const QString& fieldName, Qt::SortOrder order) {
    m_sortField = fieldName;
    m_sortOrder = order;
    if (query())
        query()->setPresortedField(fieldName, order == Qt::DescendingOrder);
    // An empty field gives -1, which hides the sort indicator.
    const int column = fieldName.isEmpty() ? -1 : m_model->columnOfField(fieldName);
    m_sort->sort(column, order);
    header()->setSortIndicatorShown(column >= 0);
    if (column >= 0)
        header()->setSortIndicator(column, order);
}

void DBGrid::setGroupableField(const QString& fieldName) {
    m_groupableField = fieldName;
    // Only the groupable field may stay grouped, compared without regard to case, so naming a
    // different field ends grouping.
    if (isGrouped() && m_groupedField.compare(fieldName, Qt::CaseInsensitive) != 0)
        removeGrouping();
}

// Returns false when the field is not the groupable one or has no column. Returns true when
// grouping is on, including when it already was. The group column is set before the model is
// attached, so the view sees grouped rows at once.
bool DBGrid::groupBy(const QString& fieldName) {
    if (m_groupableField.isEmpty() || fieldName.compare(m_groupableField, Qt::CaseInsensitive) != 0)
        return false;
    const int column = m_model->columnOfField(fieldName);
    if (column < 0)
        return false;
    if (isGrouped())
        return true;
    m_groupedField = m_groupableField;
    m_group->setGroupColumn(column);
    setRootIsDecorated(true);
    setItemsExpandable(true);
    attachViewModel(m_group);
    if (query())
        followQuery(query()->RecNo());
    return true;
}

void DBGrid::removeGrouping() {
    if (!isGrouped())
        return;
    m_groupedField.clear();
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // The view moves back to the sort proxy before the group model's column is cleared.
    attachViewModel(m_sort);
    m_group->setGroupColumn(-1);
    if (query())
        followQuery(query()->RecNo());
}

void DBGrid::spanGroupRows() {
    // Group header rows are the top-level rows 0 to groupCount-1, and each spans every column.
    for (int g = 0; g < m_group->groupCount(); ++g)
        setFirstColumnSpanned(g, QModelIndex(), true);
}

void DBGrid::setSelectionColor(const QColor& color) {
    m_selectionColor = color;
    setRowSelectionColor(this, color);
    viewport()->update();
}

void DBGrid::focusInEvent(QFocusEvent* event) {
    QTreeView::focusInEvent(event);
    viewport()->update();
}

void DBGrid::focusOutEvent(QFocusEvent* event) {
    QTreeView::focusOutEvent(event);
    viewport()->update();
}

QMenu* DBGrid::createHeaderMenu(int column, QWidget* parent) {
    const int groupable =
        m_groupableField.isEmpty() ? -1 : m_model->columnOfField(m_groupableField);
    const bool onGroupable = column >= 0 && column == groupable;
    // With nothing to offer, no menu is built and the caller shows none.
    if (!onGroupable && !isGrouped())
        return nullptr;
    auto* menu = new QMenu(parent);
    if (onGroupable) {
        QAction* group = menu->addAction(QStringLiteral("Group by this column"));
        group->setEnabled(!isGrouped());
        connect(group, &QAction::triggered, this, [this] { groupBy(m_groupableField); });
    }
    QAction* ungroup = menu->addAction(QStringLiteral("Remove grouping"));
    ungroup->setEnabled(isGrouped());
    connect(ungroup, &QAction::triggered, this, &DBGrid::removeGrouping);
    return menu;
}

void DBGrid::showHeaderMenu(const QPoint& pos) {
    QMenu* menu = createHeaderMenu(header()->logicalIndexAt(pos), this);
    if (!menu)
        return;
    // The menu deletes itself once closed, so each right-click leaves nothing behind.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(header()->mapToGlobal(pos));
}

// A group header row has no source row and yields -1, as does an index from any other model.
int DBGrid::queryRowOf(const QModelIndex& viewIndex) const {
    if (!viewIndex.isValid())
        return -1;
    QModelIndex sortIndex = viewIndex;
    if (viewIndex.model() == m_group)
        sortIndex = m_group->mapToSource(viewIndex);
    if (!sortIndex.isValid() || sortIndex.model() != m_sort)
        return -1;
    const QModelIndex source = m_sort->mapToSource(sortIndex);
    return source.isValid() ? source.row() : -1;
}

QModelIndex DBGrid::viewIndexOf(int queryRow) const {
    if (queryRow < 0 || queryRow >= m_model->rowCount() || m_model->columnCount() == 0)
        return QModelIndex();
    const QModelIndex sorted = m_sort->mapFromSource(m_model->index(queryRow, 0));
    if (isGrouped())
        return m_group->mapFromSource(sorted);
    return sorted;
}

// Moving the current index below would call currentChanged. m_syncing makes that call return
// without writing the row back to the query.
void DBGrid::followQuery(int row) {
    if (m_syncing || !selectionModel())
        return;
    QScopedValueRollback<bool> guard(m_syncing, true);
    const QModelIndex target = viewIndexOf(row);
    // A row the view cannot show, such as -1 or one past the end, leaves no row selected.
    if (!target.isValid()) {
        selectionModel()->clear();
        return;
    }
    // The row's group is expanded so the row can be scrolled into view.
    if (target.parent().isValid())
        expand(target.parent());
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect |
                                                  QItemSelectionModel::Rows);
    scrollTo(target);
}

// A row the user picks becomes the query's record, unless the change came from followQuery, the
// query is inactive or its controls are disabled. The guard keeps the query's own currentChanged
// from moving the view again.
void DBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTreeView::currentChanged(current, previous);
    Query* q = query();
    if (m_syncing || !q || !q->Active() || q->ControlsDisabled())
        return;
    const int row = queryRowOf(current);
    // Group header rows and the record that is already current change nothing.
    if (row < 0 || row == q->RecNo())
        return;
    QScopedValueRollback<bool> guard(m_syncing, true);
    runGuarded([q, row] { q->setRecNo(row); });
}

void DBGrid::contextMenuEvent(QContextMenuEvent* event) {
    // Without a popup menu set, the event gets the tree view's default handling.
    if (!m_popup) {
        QTreeView::contextMenuEvent(event);
        return;
    }
    event->accept();
    m_popup->popup(event->globalPos());
}

} // namespace platform
