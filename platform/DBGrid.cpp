/*
 * Shows a query's records in a tree view through three stacked models. QueryTableModel exposes the
 * query's rows in the configured columns, GridSortProxy reorders those rows by one column, and
 * GridGroupModel can nest them under one group row per distinct value of a column. The view is
 * attached to the sort proxy, or to the group model while grouped. DBGrid keeps the view's current
 * row and the query's current record in step in both directions, using m_syncing to stop each
 * direction echoing back. Any structural change in a lower layer reaches the layer above as a
 * reset, after which the grid refocuses the query's record.
 */
#include "platform/DBGrid.h"

#include "platform/DataSource.h"
#include "platform/Dataset.h"
#include "platform/DatasetRows.h"
#include "platform/Errors.h"

#include <QContextMenuEvent>
#include <QHash>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// Byte arrays are decoded as UTF-8, and every other value uses QVariant's own string conversion.
// Display text and group names both come from here, so they always agree.
QString displayText(const QVariant& v) {
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

// Paints the selected row's background in the grid's own colour and its text as on any other
// row; styles tint or shade the palette's highlight on their own.
class SelectionDelegate : public QStyledItemDelegate {
public:
    explicit SelectionDelegate(DBGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem plain(option);
        // The coloured row is the focus mark; a style's focus frame would tint it.
        plain.state &= ~QStyle::State_HasFocus;
        const QColor color = m_grid->selectionColor();
        // The background is filled here, and the selected state removed, only when the grid has a
        // valid selection colour; the style then draws the text as on an unselected row. Without
        // such a colour the style paints the selection itself.
        if ((option.state & QStyle::State_Selected) && color.isValid()) {
            painter->fillRect(option.rect, color);
            plain.state &= ~QStyle::State_Selected;
        }
        QStyledItemDelegate::paint(painter, plain, index);
        // While the keyboard is in the grid its row wears a frame, so that Tab visibly lands
        // here.
        if ((option.state & QStyle::State_Selected) && m_grid->hasFocus()) {
            const QRect r = option.rect;
            painter->save();
            painter->setPen(
                (color.isValid() ? color : option.palette.color(QPalette::Highlight)).darker(170));
            painter->drawLine(r.topLeft(), r.topRight());
            painter->drawLine(r.bottomLeft(), r.bottomRight());
            // Vertical edges are drawn only on the first and last visual columns, or on both sides
            // of a spanned group row. This makes the frame enclose the whole row rather than each
            // cell.
            const QHeaderView* header = m_grid->header();
            if (header->visualIndex(index.column()) == 0 ||
                m_grid->isFirstColumnSpanned(index.row(), index.parent()))
                painter->drawLine(r.topLeft(), r.bottomLeft());
            if (header->visualIndex(index.column()) == header->count() - 1 ||
                m_grid->isFirstColumnSpanned(index.row(), index.parent()))
                painter->drawLine(r.topRight(), r.bottomRight());
            painter->restore();
        }
    }

private:
    DBGrid* m_grid;
};

} // namespace

// ---------------------------------------------------------------------------------------
// QueryTableModel

QueryTableModel::QueryTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void QueryTableModel::setQuery(Query* query) {
    // Setting the same query again returns early and avoids a needless reset. Every connection
    // from the old query to this model is dropped before the new one is hooked up.
    if (m_query == query)
        return;
    if (m_query)
        disconnect(m_query, nullptr, this, nullptr);
    m_query = query;
    if (query) {
        connect(query, &Query::dataReset, this, &QueryTableModel::reload);
        connect(query, &Query::rowChanged, this, &QueryTableModel::onRowChanged);
        // When the query object is destroyed, the model resets to zero rows and marks every column
        // unresolved.
        connect(query, &QObject::destroyed, this, [this] {
            beginResetModel();
            m_rows = 0;
            m_fieldIndex.assign(m_columns.size(), -1);
            endResetModel();
        });
    }
    reload();
}

void QueryTableModel::setColumns(const QList<GridColumn>& columns) {
    beginResetModel();
    m_columns = columns;
    resolveFields();
    // While the query reports its controls disabled, the row count and generation keep their old
    // values; only the columns and their field lookup change.
    if (!m_query) {
        m_rows = 0;
    } else if (!m_query->ControlsDisabled()) {
        m_rows = m_query->RecordCount();
        m_generation = m_query->resultGeneration();
    }
    endResetModel();
}

void QueryTableModel::resolveFields() {
    // Each column's position is resolved to the query's field index. Without a query, every column
    // stays at -1.
    m_fieldIndex.assign(m_columns.size(), -1);
    if (!m_query)
        return;
    for (int c = 0; c < m_columns.size(); ++c)
        m_fieldIndex[static_cast<size_t>(c)] = m_query->fieldIndex(m_columns.at(c).fieldName);
}

// Runs on the query's dataReset. Fields are resolved again because a new result may carry
// different fields. The generation recorded here is what data() and showsCurrentResult compare
// against later.
void QueryTableModel::reload() {
    beginResetModel();
    resolveFields();
    m_rows = m_query ? m_query->RecordCount() : 0;
    m_generation = m_query ? m_query->resultGeneration() : 0;
    endResetModel();
}

void QueryTableModel::onRowChanged(int row) {
    // Rows outside the shown range, or a model with no columns, produce no signal. Otherwise the
    // whole row is reported as changed.
    if (row < 0 || row >= m_rows || m_columns.isEmpty())
        return;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int QueryTableModel::columnOfField(const QString& fieldName) const {
    // The comparison ignores case, and the first matching column wins. -1 means the field is not
    // shown.
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns.at(c).fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

bool QueryTableModel::showsCurrentResult() const {
    // True only when the model was last loaded from the query's current result, the query is not
    // busy and the row counts agree. Only then is the query's precomputed row order usable.
    return m_query && m_query->resultGeneration() == m_generation && !m_query->isBusy() &&
           m_query->RecordCount() == m_rows;
}

const std::vector<int>& QueryTableModel::rowOrder(int column, bool descending) const {
    static const std::vector<int> none;
    // When the order cannot be used, a static empty vector is returned. Callers detect this by
    // comparing its size with the row count.
    if (!showsCurrentResult() || column < 0 || column >= columnCount())
        return none;
    return m_query->rowOrder(m_fieldIndex.at(static_cast<size_t>(column)), descending);
}

int QueryTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int QueryTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant QueryTableModel::data(const QModelIndex& index, int role) const {
    // If the query's generation differs from the one loaded, the query has moved on without a
    // reset reaching this model. Cells then read empty until the next reload.
    if (!m_query || !index.isValid() || index.row() >= m_rows ||
        m_query->resultGeneration() != m_generation)
        return QVariant();
    const int field = m_fieldIndex.at(static_cast<size_t>(index.column()));
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        // The display and tooltip roles both get decoded text, while RawValueRole passes the
        // stored value on untouched for sorting and grouping.
        return displayText(m_query->value(index.row(), field));
    case RawValueRole:
        return m_query->value(index.row(), field);
    default:
        return QVariant();
    }
}

QVariant QueryTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_columns.at(section).caption;
    return QVariant();
}

Qt::ItemFlags QueryTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return cellFlags();
}

// ---------------------------------------------------------------------------------------
// GridSortProxy

GridSortProxy::GridSortProxy(QObject* parent) : QAbstractProxyModel(parent) {}

void GridSortProxy::setSourceModel(QAbstractItemModel* source) {
    beginResetModel();
    // Each earlier connection was stored and is now disconnected one by one. This removes only
    // this proxy's links to the old source.
    for (const QMetaObject::Connection& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    QAbstractProxyModel::setSourceModel(source);
    m_overQueryTable = qobject_cast<QueryTableModel*>(source) != nullptr;
    if (source) {
        // The table model replaces its rows wholesale; anything that moves rows is a reset.
        auto begin = [this] {
            // The flag keeps a single reset open even when the source sends several about-to
            // signals before finishing. Each end call rebuilds the mapping before the reset
            // closes.
            if (!m_resetting) {
                m_resetting = true;
                beginResetModel();
            }
        };
        auto end = [this] {
            rebuild();
            if (m_resetting) {
                m_resetting = false;
                endResetModel();
            }
        };
        // Header changes are forwarded as they are, because columns are never remapped.
        m_connections << connect(source, &QAbstractItemModel::modelAboutToBeReset, this, begin)
                      << connect(source, &QAbstractItemModel::modelReset, this, end)
                      << connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this, begin)
                      << connect(source, &QAbstractItemModel::layoutChanged, this, end)
                      << connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this, begin)
                      << connect(source, &QAbstractItemModel::rowsInserted, this, end)
                      << connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this, begin)
                      << connect(source, &QAbstractItemModel::rowsRemoved, this, end)
                      << connect(source, &QAbstractItemModel::columnsAboutToBeInserted, this, begin)
                      << connect(source, &QAbstractItemModel::columnsInserted, this, end)
                      << connect(source, &QAbstractItemModel::columnsAboutToBeRemoved, this, begin)
                      << connect(source, &QAbstractItemModel::columnsRemoved, this, end)
                      << connect(source, &QAbstractItemModel::dataChanged, this,
                                 &GridSortProxy::onSourceDataChanged)
                      << connect(source, &QAbstractItemModel::headerDataChanged, this,
                                 &QAbstractItemModel::headerDataChanged);
    }
    rebuild();
    endResetModel();
}

// Starts from the identity order, so with no sort column, or an out-of-range one, proxy row i is
// source row i. Over the query's table the order comes from the query. Over any other model, raw
// values are read and ordered by orderValues.
void GridSortProxy::rebuild() {
    QAbstractItemModel* source = sourceModel();
    const int rows = source ? source->rowCount() : 0;
    const size_t n = static_cast<size_t>(rows);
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
                // An order whose length differs from the row count is ignored, and the identity
                // order stays.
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

    // m_fromSource inverts m_toSource. For example, toSource [2,0,1] gives fromSource [1,2,0].
    m_fromSource.assign(n, -1);
    for (size_t p = 0; p < n; ++p)
        m_fromSource[static_cast<size_t>(m_toSource[p])] = static_cast<int>(p);
}

// A new order for the same rows: views keep their current and selected rows.
void GridSortProxy::resort() {
    // Persistent indexes are first turned into source rows, then given their new proxy rows from
    // the rebuilt mapping. This way selections follow records rather than positions. A source row
    // missing from the new mapping becomes an invalid index.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QList<QPair<int, int>> sourceCells;
    sourceCells.reserve(before.size());
    for (const QModelIndex& index : before) {
        const QModelIndex source = mapToSource(index);
        sourceCells.append({source.row(), index.column()});
    }
    rebuild();
    QModelIndexList after;
    after.reserve(before.size());
    for (const auto& [row, column] : sourceCells) {
        const bool known = row >= 0 && static_cast<size_t>(row) < m_fromSource.size();
        after.append(known ? createIndex(m_fromSource[static_cast<size_t>(row)], column)
                           : QModelIndex());
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void GridSortProxy::sort(int column, Qt::SortOrder order) {
    // Asking again for the current column and order does nothing.
    if (column == m_column && order == m_order)
        return;
    m_column = column;
    m_order = order;
    resort();
}

void GridSortProxy::onSourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                        const QList<int>& roles) {
    // Changes that arrive while a reset is open are covered by that reset.
    if (m_resetting || !topLeft.isValid() || !bottomRight.isValid())
        return;
    // A change that touches the sort column may move rows, so the whole order is rebuilt. Any
    // other change is reported row by row, because neighbouring source rows need not be neighbours
    // here.
    if (m_column >= topLeft.column() && m_column <= bottomRight.column()) {
        resort();
        return;
    }
    for (int r = topLeft.row(); r <= bottomRight.row(); ++r) {
        const QModelIndex first = mapFromSource(sourceModel()->index(r, topLeft.column()));
        const QModelIndex last = mapFromSource(sourceModel()->index(r, bottomRight.column()));
        if (first.isValid() && last.isValid())
            emit dataChanged(first, last, roles);
    }
}

QModelIndex GridSortProxy::mapToSource(const QModelIndex& proxyIndex) const {
    // Indexes from other models, and rows beyond the mapping, give an invalid index.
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
    // The model is flat: a valid parent never has children.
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
    return parent.isValid() ? 0 : static_cast<int>(m_toSource.size());
}

int GridSortProxy::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !sourceModel() ? 0 : sourceModel()->columnCount();
}

// ---------------------------------------------------------------------------------------
// GridGroupModel
//
// Group rows carry internal id 0; a record row carries its group's number + 1.

GridGroupModel::GridGroupModel(QObject* parent) : QAbstractItemModel(parent) {}

void GridGroupModel::setSourceModel(QAbstractItemModel* source) {
    beginResetModel();
    // Unlike the sort proxy, old connections are dropped by sender, which removes every link from
    // the previous source to this model.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        auto begin = [this] {
            if (!m_resetting) {
                m_resetting = true;
                beginResetModel();
            }
        };
        auto end = [this] {
            rebuild();
            if (m_resetting) {
                m_resetting = false;
                endResetModel();
            }
        };
        connect(source, &QAbstractItemModel::modelAboutToBeReset, this, begin);
        connect(source, &QAbstractItemModel::modelReset, this, end);
        connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this, begin);
        connect(source, &QAbstractItemModel::layoutChanged, this, end);
        connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this, begin);
        connect(source, &QAbstractItemModel::rowsInserted, this, end);
        connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this, begin);
        connect(source, &QAbstractItemModel::rowsRemoved, this, end);
        connect(source, &QAbstractItemModel::columnsAboutToBeInserted, this, begin);
        connect(source, &QAbstractItemModel::columnsInserted, this, end);
        connect(source, &QAbstractItemModel::columnsAboutToBeRemoved, this, begin);
        connect(source, &QAbstractItemModel::columnsRemoved, this, end);
        connect(source, &QAbstractItemModel::dataChanged, this,
                &GridGroupModel::onSourceDataChanged);
    }
    rebuild();
    endResetModel();
}

void GridGroupModel::setGroupColumn(int column) {
    beginResetModel();
    m_groupColumn = column;
    rebuild();
    endResetModel();
}

void GridGroupModel::rebuild() {
    m_groups.clear();
    m_groupOfRow.clear();
    m_posOfRow.clear();
    // A missing source or an out-of-range group column leaves every map empty, so there are no
    // groups.
    if (!m_source || m_groupColumn < 0 || m_groupColumn >= m_source->columnCount())
        return;
    const int rows = m_source->rowCount();
    QHash<QString, int> byText;
    std::vector<QVariant> groupKeys;
    // Rows are bucketed by display text, so values that show the same text share a group. Each
    // group keeps the raw value of its first row as its sort key. Rows within a group stay in the
    // sort proxy's order.
    for (int r = 0; r < rows; ++r) {
        const QVariant key = m_source->index(r, m_groupColumn).data(QueryTableModel::RawValueRole);
        const QString text = displayText(key);
        auto it = byText.constFind(text);
        if (it == byText.constEnd()) {
            it = byText.insert(text, static_cast<int>(m_groups.size()));
            m_groups.push_back(Group{text, {}});
            groupKeys.push_back(key);
        }
        m_groups[static_cast<size_t>(it.value())].rows.push_back(r);
    }
    // Groups in ascending order of their value; names differing only in letter case stay
    // separate groups, capitals first.
    std::vector<int> order(m_groups.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = compareShownValues(groupKeys[static_cast<size_t>(a)],
                                         groupKeys[static_cast<size_t>(b)]);
        if (c != 0)
            return c < 0;
        // When compareShownValues calls two keys equal, QString comparison of the group texts
        // decides.
        return m_groups[static_cast<size_t>(a)].text < m_groups[static_cast<size_t>(b)].text;
    });
    std::vector<Group> sorted;
    sorted.reserve(m_groups.size());
    for (int i : order)
        sorted.push_back(std::move(m_groups[static_cast<size_t>(i)]));
    m_groups.swap(sorted);

    // These two vectors invert the groups. For each source row they hold its group number and its
    // position within the group, or -1, and mapFromSource uses them.
    m_groupOfRow.assign(static_cast<size_t>(rows), -1);
    m_posOfRow.assign(static_cast<size_t>(rows), -1);
    for (size_t g = 0; g < m_groups.size(); ++g) {
        const auto& members = m_groups[g].rows;
        for (size_t p = 0; p < members.size(); ++p) {
            m_groupOfRow[static_cast<size_t>(members[p])] = static_cast<int>(g);
            m_posOfRow[static_cast<size_t>(members[p])] = static_cast<int>(p);
        }
    }
}

void GridGroupModel::onSourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                         const QList<int>& roles) {
    if (m_resetting)
        return;
    if (topLeft.column() <= m_groupColumn && m_groupColumn <= bottomRight.column()) {
        // A record may have changed its group.
        beginResetModel();
        rebuild();
        endResetModel();
        return;
    }
    // Changes outside the group column are forwarded row by row to each record's place under its
    // group.
    for (int r = topLeft.row(); r <= bottomRight.row(); ++r) {
        const QModelIndex first = mapFromSource(m_source->index(r, topLeft.column()));
        const QModelIndex last = mapFromSource(m_source->index(r, bottomRight.column()));
        if (first.isValid() && last.isValid())
            emit dataChanged(first, last, roles);
    }
}

bool GridGroupModel::isGroupRow(const QModelIndex& index) const {
    return index.isValid() && index.model() == this && index.internalId() == 0;
}

QModelIndex GridGroupModel::mapToSource(const QModelIndex& index) const {
    // A record index's internal id minus one gives its group, and its row is the position within
    // that group. For example, id 3 and row 1 mean the member at position 1 of group index 2.
    // Group rows have no source index.
    if (!m_source || !index.isValid() || index.internalId() == 0)
        return QModelIndex();
    const auto g = static_cast<size_t>(index.internalId() - 1);
    if (g >= m_groups.size() || index.row() >= static_cast<int>(m_groups[g].rows.size()))
        return QModelIndex();
    return m_source->index(m_groups[g].rows[static_cast<size_t>(index.row())], index.column());
}

QModelIndex GridGroupModel::mapFromSource(const QModelIndex& sourceIndex) const {
    if (!sourceIndex.isValid())
        return QModelIndex();
    const auto r = static_cast<size_t>(sourceIndex.row());
    if (r >= m_groupOfRow.size() || m_groupOfRow[r] < 0)
        return QModelIndex();
    return createIndex(m_posOfRow[r], sourceIndex.column(),
                       static_cast<quintptr>(m_groupOfRow[r] + 1));
}

QModelIndex GridGroupModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column < 0 || column >= columnCount())
        return QModelIndex();
    // Top-level rows are groups and carry id 0. A group row's children carry the group's number
    // plus one, in any column.
    if (!parent.isValid()) {
        if (row >= groupCount())
            return QModelIndex();
        return createIndex(row, column, quintptr(0));
    }
    if (parent.internalId() != 0 || parent.row() >= groupCount())
        return QModelIndex();
    if (row >= static_cast<int>(m_groups[static_cast<size_t>(parent.row())].rows.size()))
        return QModelIndex();
    return createIndex(row, column, static_cast<quintptr>(parent.row() + 1));
}

QModelIndex GridGroupModel::parent(const QModelIndex& child) const {
    // A record's parent is its group row in column 0, recovered from the internal id. Group rows
    // have no parent.
    if (!child.isValid() || child.internalId() == 0)
        return QModelIndex();
    return createIndex(static_cast<int>(child.internalId() - 1), 0, quintptr(0));
}

int GridGroupModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return groupCount();
    // Only column 0 of a group row has children.
    if (parent.internalId() != 0 || parent.column() != 0 || parent.row() >= groupCount())
        return 0;
    return static_cast<int>(m_groups[static_cast<size_t>(parent.row())].rows.size());
}

int GridGroupModel::columnCount(const QModelIndex&) const {
    return m_source ? m_source->columnCount() : 0;
}

QVariant GridGroupModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return QVariant();
    if (index.internalId() != 0)
        return mapToSource(index).data(role);
    // A group row has data only in column 0 and only for display. For example, caption "City" and
    // text "Oslo" give "City : Oslo".
    if (index.row() >= groupCount() || index.column() != 0 || role != Qt::DisplayRole)
        return QVariant();
    const Group& g = m_groups[static_cast<size_t>(index.row())];
    const QString caption = m_source->headerData(m_groupColumn, Qt::Horizontal).toString();
    return QStringLiteral("%1 : %2").arg(caption, g.text);
}

QVariant GridGroupModel::headerData(int section, Qt::Orientation orientation, int role) const {
    return m_source ? m_source->headerData(section, orientation, role) : QVariant();
}

Qt::ItemFlags GridGroupModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Group rows leave out ItemNeverHasChildren, so the tree can draw them as expandable.
    if (index.internalId() == 0)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

// ---------------------------------------------------------------------------------------
// DBGrid

DBGrid::DBGrid(QWidget* parent)
    : QTreeView(parent), m_model(new QueryTableModel(this)), m_sort(new GridSortProxy(this)),
      m_group(new GridGroupModel(this)) {
    // The layers chain from query model to sort proxy to group model. The view is attached to one
    // of the upper two.
    m_sort->setSourceModel(m_model);
    m_group->setSourceModel(m_sort);

    // The grid is read-only with single whole-row selection. Sorting is driven by setSortField
    // rather than header clicks, and the header's context menu offers grouping.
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
    setItemDelegate(new SelectionDelegate(this));

    attachViewModel(m_sort);
}

void DBGrid::attachViewModel(QAbstractItemModel* model) {
    // Connections from the previously attached model are dropped so that refocus runs only for the
    // shown model. Column widths are applied again after the model changes.
    if (this->model())
        disconnect(this->model(), nullptr, this, nullptr);
    QTreeView::setModel(model);
    applyColumnWidths();
    // A reset of the shown rows loses the focused row; the query's current record is focused
    // again. Resets that reach here while the query is quiet come from the grid's own layers.
    auto refocus = [this] {
        // After each reset or layout change, group rows are spanned and expanded again.
        if (isGrouped()) {
            spanGroupRows();
            expandAll();
        }
        // Refocus is skipped while the query reports its controls disabled.
        if (query() && !query()->ControlsDisabled())
            followQuery(query()->RecNo());
    };
    connect(model, &QAbstractItemModel::modelReset, this, refocus);
    connect(model, &QAbstractItemModel::layoutChanged, this, refocus);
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
        // Later dataset switches on the data source reach setQuery through dataSetChanged.
        connect(source, &DataSource::dataSetChanged, this, &DBGrid::setQuery);
        setQuery(source->DataSet());
    } else {
        setQuery(nullptr);
    }
}

void DBGrid::setQuery(Query* query) {
    // Only the grid's own connections to the old query are removed here; the model handles its
    // own. Through currentChanged, the view follows the query's current record.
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
    // The sort column is looked up again by field name because its position may differ among the
    // new columns. Grouping is dropped if its field is no longer shown.
    if (!m_sortField.isEmpty())
        m_sort->sort(m_model->columnOfField(m_sortField), m_sortOrder);
    if (isGrouped() && m_model->columnOfField(m_groupedField) < 0)
        removeGrouping();
    applyColumnWidths();
}

void DBGrid::applyColumnWidths() {
    const auto& columns = m_model->columns();
    for (int c = 0; c < columns.size(); ++c)
        header()->resizeSection(c, columns.at(c).width);
}

void DBGrid::setSortField(const QString& fieldName, Qt::SortOrder order) {
    m_sortField = fieldName;
    m_sortOrder = order;
    // The query is told the field even when it is not a shown column. An empty or unshown field
    // gives column -1, which clears the proxy's sort and hides the indicator.
    if (query())
        query()->setPresortedField(fieldName, order == Qt::DescendingOrder);
    const int column = fieldName.isEmpty() ? -1 : m_model->columnOfField(fieldName);
    m_sort->sort(column, order);
    header()->setSortIndicatorShown(column >= 0);
    if (column >= 0)
        header()->setSortIndicator(column, order);
}

void DBGrid::setGroupableField(const QString& fieldName) {
    m_groupableField = fieldName;
    // Changing the groupable field to a different one removes any grouping that is active.
    if (isGrouped() && m_groupedField.compare(fieldName, Qt::CaseInsensitive) != 0)
        removeGrouping();
}

bool DBGrid::groupBy(const QString& fieldName) {
    // Grouping is allowed only on the groupable field, compared ignoring case, and only while it
    // is a shown column. A call made while already grouped returns true and changes nothing.
    if (m_groupableField.isEmpty() || fieldName.compare(m_groupableField, Qt::CaseInsensitive) != 0)
        return false;
    const int column = m_model->columnOfField(fieldName);
    if (column < 0)
        return false;
    if (isGrouped())
        return true;
    m_groupedField = m_groupableField;
    // The group column is set before the model is attached, so the view first sees groups that are
    // already built.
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
    // The view goes back to the sort proxy before the group model is cleared, so the clearing
    // reset no longer reaches the view.
    attachViewModel(m_sort);
    m_group->setGroupColumn(-1);
    if (query())
        followQuery(query()->RecNo());
}

void DBGrid::spanGroupRows() {
    // Each group row spans every column, so its caption is not cut off at the first column's
    // width.
    for (int g = 0; g < m_group->groupCount(); ++g)
        setFirstColumnSpanned(g, QModelIndex(), true);
}

void DBGrid::setSelectionColor(const QColor& color) {
    m_selectionColor = color;
    QPalette pal = palette();
    // Highlighted text takes the normal text colour in both the active and inactive groups, so
    // selection changes only the background.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Highlight, color);
        // The text stays as it is on an unselected row.
        pal.setColor(group, QPalette::HighlightedText, pal.color(group, QPalette::Text));
    }
    setPalette(pal);
    viewport()->update();
}

void DBGrid::focusInEvent(QFocusEvent* event) {
    // The repaint lets the delegate add or remove the row frame, which depends on hasFocus.
    QTreeView::focusInEvent(event);
    viewport()->update();
}

// Likewise on losing focus, the repaint removes the frame.
void DBGrid::focusOutEvent(QFocusEvent* event) {
    QTreeView::focusOutEvent(event);
    viewport()->update();
}

QMenu* DBGrid::createHeaderMenu(int column, QWidget* parent) {
    const int groupable =
        m_groupableField.isEmpty() ? -1 : m_model->columnOfField(m_groupableField);
    const bool onGroupable = column >= 0 && column == groupable;
    // When the column is not the groupable one and nothing is grouped, no menu is made. Otherwise
    // each applicable action is shown, disabled when it would do nothing. The caller receives the
    // new menu.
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
    // popup returns at once, and WA_DeleteOnClose frees the menu when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(header()->mapToGlobal(pos));
}

int DBGrid::queryRowOf(const QModelIndex& viewIndex) const {
    // Walks down the layers from group index to sort index to query row. Group rows and indexes of
    // other models give -1.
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
    // Column 0 of the query row is mapped up through the sort layer, and through the group layer
    // only while grouped.
    if (queryRow < 0 || queryRow >= m_model->rowCount() || m_model->columnCount() == 0)
        return QModelIndex();
    const QModelIndex sorted = m_sort->mapFromSource(m_model->index(queryRow, 0));
    if (isGrouped())
        return m_group->mapFromSource(sorted);
    return sorted;
}

void DBGrid::followQuery(int row) {
    // m_syncing stops the selection change below from echoing back through currentChanged into the
    // query. A row that is not shown clears the selection.
    if (m_syncing || !selectionModel())
        return;
    QScopedValueRollback<bool> guard(m_syncing, true);
    const QModelIndex target = viewIndexOf(row);
    if (!target.isValid()) {
        selectionModel()->clear();
        return;
    }
    // The record's group is expanded first, so that a collapsed group does not hide it.
    if (target.parent().isValid())
        expand(target.parent());
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect |
                                                  QItemSelectionModel::Rows);
    scrollTo(target);
}

void DBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTreeView::currentChanged(current, previous);
    Query* q = query();
    // Only moves made in the view, on an active query whose controls are enabled, change the
    // record. setRecNo runs through runGuarded, and m_syncing keeps the query's resulting
    // currentChanged from moving the view again.
    if (m_syncing || !q || !q->Active() || q->ControlsDisabled())
        return;
    const int row = queryRowOf(current);
    if (row < 0 || row == q->RecNo())
        return;
    QScopedValueRollback<bool> guard(m_syncing, true);
    runGuarded([q, row] { q->setRecNo(row); });
}

void DBGrid::contextMenuEvent(QContextMenuEvent* event) {
    // Without a popup menu set, the tree view's default handling applies. With one, the menu is
    // shown at the click point and the event is accepted.
    if (!m_popup) {
        QTreeView::contextMenuEvent(event);
        return;
    }
    event->accept();
    m_popup->popup(event->globalPos());
}

} // namespace platform
