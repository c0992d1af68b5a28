/*
 * Exposes a Query's in-memory rows as a table whose columns are picked by field name, with
 * m_fieldIndex mapping each column to a query field. The views see the row count and result
 * generation captured at the last reset. data returns nothing once the query's generation moves
 * on, until dataReset triggers reload. rowChanged is forwarded as a dataChanged across the whole
 * row.
 */
#include "platform/grid/QueryTableModel.h"

#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetRows.h"

namespace platform {

QueryTableModel::QueryTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void QueryTableModel::setQuery(Query* query) {
    if (m_query == query)
        return;
    if (m_query)
        disconnect(m_query, nullptr, this, nullptr);
    m_query = query;
    if (query) {
        connect(query, &Query::dataReset, this, &QueryTableModel::reload);
        connect(query, &Query::rowChanged, this, &QueryTableModel::onRowChanged);
        // The reset tells the views about zero rows; after this the QPointer reads null.
        connect(query, &QObject::destroyed, this, [this] {
            beginResetModel();
            m_rows = 0;
            m_fieldIndex.assign(m_columns.size(), -1);
            endResetModel();
        });
    }
    reload();
}

Query* QueryTableModel::query() const {
    return m_query;
}

// While the query's controls are disabled, the row count and generation stay those the views last
// saw, and the reset only changes the columns.
void QueryTableModel::setColumns(const QList<GridColumn>& columns) {
    beginResetModel();
    m_columns = columns;
    resolveFields();
    if (!m_query) {
        m_rows = 0;
    } else if (!m_query->ControlsDisabled()) {
        m_rows = m_query->RecordCount();
        m_generation = m_query->resultGeneration();
    }
    endResetModel();
}

// Every column starts at -1 and stays there when there is no query.
void QueryTableModel::resolveFields() {
    m_fieldIndex.assign(m_columns.size(), -1);
    if (!m_query)
        return;
    for (int c = 0; c < m_columns.size(); ++c)
        m_fieldIndex[static_cast<size_t>(c)] = m_query->fieldIndex(m_columns.at(c).fieldName);
}

// Unlike setColumns, this takes the query's current count and generation whether or not its
// controls are disabled.
void QueryTableModel::reload() {
    beginResetModel();
    resolveFields();
    m_rows = m_query ? m_query->RecordCount() : 0;
    m_generation = m_query ? m_query->resultGeneration() : 0;
    endResetModel();
}

void QueryTableModel::onRowChanged(int row) {
    // Rows past m_rows, which the query may hold before the views are told, are ignored. With no
    // columns there is no range to emit.
    if (row < 0 || row >= m_rows || m_columns.isEmpty())
        return;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int QueryTableModel::columnOfField(const QString& fieldName) const {
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns.at(c).fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

bool QueryTableModel::showsCurrentResult() const {
    // All four conditions must hold; a busy query or a count differing from m_rows means the shown
    // rows are not the current result.
    return m_query && m_query->resultGeneration() == m_generation && !m_query->isBusy() &&
           m_query->RecordCount() == m_rows;
}

const std::vector<int>& QueryTableModel::rowOrder(int column, bool descending) const {
    // A static empty vector lets callers always receive a valid reference. GridSortProxy sees the
    // size mismatch and keeps the identity order.
    static const std::vector<int> none;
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
    if (!m_query || !index.isValid() || index.row() >= m_rows ||
        m_query->resultGeneration() != m_generation)
        return QVariant();
    const int field = m_fieldIndex.at(static_cast<size_t>(index.column()));
    switch (role) {
    case Qt::DisplayRole:
    // The tooltip shows the same text as the cell.
    case Qt::ToolTipRole:
        return shownText(m_query->value(index.row(), field));
    case RawValueRole:
        return m_query->value(index.row(), field);
    default:
        return QVariant();
    }
}

QVariant QueryTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only horizontal captions are provided, and only for DisplayRole.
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

} // namespace platform
