/*
 * A flat proxy that reorders a source's rows by one column, using a pair of permutation vectors.
 * rebuild recomputes both vectors: over a QueryTableModel it takes the table's rowOrder, and over
 * any other model it reads every raw value and lets orderValues work out the order. resort wraps
 * rebuild in a layout change and remaps persistent indexes, so the current and selected rows
 * follow their records. Structural changes in the source arrive through SourceResetRelay as full
 * resets.
 */
#include "platform/grid/GridSortProxy.h"

#include "platform/dataset/DatasetRows.h"
#include "platform/grid/QueryTableModel.h"

namespace platform {

GridSortProxy::GridSortProxy(QObject* parent) : QAbstractProxyModel(parent) {}

void GridSortProxy::setSourceModel(QAbstractItemModel* source) {
    beginResetModel();
    m_sourceResets.stop();
    // Only the connections this layer made itself are removed, tracked in m_connections.
    for (const QMetaObject::Connection& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    QAbstractProxyModel::setSourceModel(source);
    // Worked out once here so that flags() can skip calling into the source.
    m_overQueryTable = qobject_cast<QueryTableModel*>(source) != nullptr;
    if (source) {
        // The table model replaces its rows wholesale; anything that moves rows is a reset.
        m_sourceResets.follow(
            source, this,
            {[this] { beginResetModel(); }, [this] { rebuild(); }, [this] { endResetModel(); }});
        // Header changes pass straight through, since columns are never reordered.
        m_connections << connect(source, &QAbstractItemModel::dataChanged, this,
                                 &GridSortProxy::onSourceDataChanged)
                      << connect(source, &QAbstractItemModel::headerDataChanged, this,
                                 &QAbstractItemModel::headerDataChanged);
    }
    rebuild();
    endResetModel();
}

void GridSortProxy::rebuild() {
    QAbstractItemModel* source = sourceModel();
    const int rows = source ? source->rowCount() : 0;
    const size_t n = static_cast<size_t>(rows);
    // The identity order is the default. With no sort column, or a column out of range, each proxy
    // row equals its source row.
    m_toSource.resize(n);
    for (size_t i = 0; i < n; ++i)
        m_toSource[i] = static_cast<int>(i);

    if (source && m_column >= 0 && m_column < source->columnCount()) {
        const bool descending = m_order == Qt::DescendingOrder;
        auto* table = qobject_cast<QueryTableModel*>(source);
        if (table) {
            // The query's rows know their order; a result the table has not shown yet reads
            // as empty cells, which keep their order.
            if (table->showsCurrentResult()) {
                const std::vector<int>& order = table->rowOrder(m_column, descending);
                // An order whose size differs from the row count is ignored and the identity order
                // is kept, because the inversion below needs every row to appear exactly once.
                if (order.size() == n)
                    m_toSource = order;
            }
        } else {
            std::vector<QVariant> values(n);
            for (size_t r = 0; r < n; ++r)
                values[r] = source->index(static_cast<int>(r), m_column)
                                .data(QueryTableModel::RawValueRole);
            m_toSource = orderValues(values, descending);
        }
    }

    // Inverts the permutation. For example, m_toSource {2,0,1} gives m_fromSource {1,2,0}.
    m_fromSource.assign(n, -1);
    for (size_t p = 0; p < n; ++p)
        m_fromSource[static_cast<size_t>(m_toSource[p])] = static_cast<int>(p);
}

// A new order for the same rows: views keep their current and selected rows.
void GridSortProxy::resort() {
    // layoutAboutToBeChanged must come before the persistent list is read, and
    // changePersistentIndexList must come before layoutChanged, or views would keep indexes
    // pointing at the old order.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QList<QPair<int, int>> sourceCells;
    sourceCells.reserve(before.size());
    for (const QModelIndex& index : before) {
        const QModelIndex source = mapToSource(index);
        // Each persistent index is remembered by its source row, which stays the same across a
        // reorder.
        sourceCells.append({source.row(), index.column()});
    }
    rebuild();
    QModelIndexList after;
    after.reserve(before.size());
    for (const auto& [row, column] : sourceCells) {
        // An index that no longer mapped gives row -1 and becomes invalid. For example, an index
        // at proxy row 0 over source row 2 moves to row 1 when the new m_fromSource[2] is 1.
        const bool known = row >= 0 && static_cast<size_t>(row) < m_fromSource.size();
        after.append(known ? createIndex(m_fromSource[static_cast<size_t>(row)], column)
                           : QModelIndex());
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void GridSortProxy::sort(int column, Qt::SortOrder order) {
    // An unchanged request returns early, so repeated calls raise no layout changes. Column -1
    // falls through to the identity order in rebuild.
    if (column == m_column && order == m_order)
        return;
    m_column = column;
    m_order = order;
    resort();
}

void GridSortProxy::onSourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                        const QList<int>& roles) {
    // Skipped while the relay's reset is running, because the rebuild that ends it remaps
    // everything.
    if (m_sourceResets.resetting() || !topLeft.isValid() || !bottomRight.isValid())
        return;
    // A change in the sort column can move rows, so the order is worked out again instead of
    // forwarding the change.
    if (m_column >= topLeft.column() && m_column <= bottomRight.column()) {
        resort();
        return;
    }
    // Neighbouring source rows can lie far apart in this order, so each row is forwarded on its
    // own.
    for (int r = topLeft.row(); r <= bottomRight.row(); ++r) {
        const QModelIndex first = mapFromSource(sourceModel()->index(r, topLeft.column()));
        const QModelIndex last = mapFromSource(sourceModel()->index(r, bottomRight.column()));
        if (first.isValid() && last.isValid())
            emit dataChanged(first, last, roles);
    }
}

QModelIndex GridSortProxy::mapToSource(const QModelIndex& proxyIndex) const {
    // Indexes that belong to another model are rejected rather than mapped.
    if (!sourceModel() || !proxyIndex.isValid() || proxyIndex.model() != this)
        return QModelIndex();
    const auto row = static_cast<size_t>(proxyIndex.row());
    if (row >= m_toSource.size())
        return QModelIndex();
    return sourceModel()->index(m_toSource[row], proxyIndex.column());
}

QModelIndex GridSortProxy::mapFromSource(const QModelIndex& sourceIndex) const {
    if (!sourceModel() || !sourceIndex.isValid() || sourceIndex.model() != sourceModel())
        return QModelIndex();
    const auto row = static_cast<size_t>(sourceIndex.row());
    if (row >= m_fromSource.size())
        return QModelIndex();
    return createIndex(m_fromSource[row], sourceIndex.column());
}

QModelIndex GridSortProxy::index(int row, int column, const QModelIndex& parent) const {
    // Flat model: only top-level indexes exist.
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex GridSortProxy::parent(const QModelIndex&) const {
    return QModelIndex();
}

// A view asks every row for its flags when it lays the rows out; over the query's table they
// are the same for every cell and need no trip to the source.
Qt::ItemFlags GridSortProxy::flags(const QModelIndex& index) const {
    if (m_overQueryTable && index.isValid() && index.model() == this)
        return QueryTableModel::cellFlags();
    return QAbstractProxyModel::flags(index);
}

int GridSortProxy::rowCount(const QModelIndex& parent) const {
    // The count comes from the mapping, not the source, so it matches what the views were last
    // told until the next rebuild.
    return parent.isValid() ? 0 : static_cast<int>(m_toSource.size());
}

int GridSortProxy::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !sourceModel() ? 0 : sourceModel()->columnCount();
}

} // namespace platform
