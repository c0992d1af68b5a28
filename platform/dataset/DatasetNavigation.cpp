// A query's current record: moving through the result, finding a record, reading its fields
// and cells, the rows' order for a grid, and what bound controls are told.
#include "platform/dataset/DatasetQuery.h"

#include "platform/core/Error.h"
#include "platform/dataset/DatasetEngine.h"

namespace platform {

// Besides settling, this throws when the query is closed, so callers never work against the empty
// result that clearResult leaves.
void Query::requireActive() const {
    settle();
    if (m_state == State::Inactive)
        throw Error(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

// An empty or closed result has current record -1, which throws here.
void Query::requireRecord() const {
    requireActive();
    if (m_current < 0 || m_current >= m_rows.rowCount())
        throw Error(QStringLiteral("The dataset has no current record"));
}

// Before another record becomes current, a pending edit is posted.
void Query::checkBrowseMode() {
    requireActive();
    if (m_state == State::Edit)
        Post();
}

// Drops the cached on-demand values of the row being moved to, so they are read again from the
// database. bof and eof are always set, but listeners are told only when the row really changes.
void Query::moveTo(int row, bool bof, bool eof) {
    const bool moved = row != m_current;
    m_current = row;
    forgetFetchedRow(row);
    m_bof = bof;
    m_eof = eof;
    if (moved)
        notifyCurrent();
}

int Query::RecordCount() const {
    settle();
    return m_rows.rowCount();
}

int Query::RecNo() const {
    settle();
    return m_current;
}

bool Query::Eof() const {
    settle();
    return m_eof;
}

bool Query::Bof() const {
    settle();
    return m_bof;
}

void Query::setRecNo(int row) {
    checkBrowseMode();
    if (row < 0 || row >= m_rows.rowCount() || row == m_current)
        return;
    moveTo(row);
}

void Query::First() {
    checkBrowseMode();
    const int rows = m_rows.rowCount();
    // With 4 rows this moves to row 0 with bof set and eof clear. With none, it moves to -1 with
    // both set.
    moveTo(rows > 0 ? 0 : -1, true, rows == 0);
}

void Query::Last() {
    checkBrowseMode();
    const int rows = m_rows.rowCount();
    // With 4 rows the current row becomes 3 and eof is set. With none, rows - 1 gives -1 and bof
    // is set too.
    moveTo(rows - 1, rows == 0, true);
}

void Query::Next() {
    checkBrowseMode();
    m_bof = false;
    // At the last row the position stays and only eof is raised. A later Prior clears it.
    if (m_current + 1 < m_rows.rowCount()) {
        moveTo(m_current + 1);
    } else {
        m_eof = true;
    }
}

void Query::Prior() {
    checkBrowseMode();
    m_eof = false;
    if (m_current > 0) {
        moveTo(m_current - 1);
    } else {
        m_bof = true;
    }
}

bool Query::Locate(const QString& fieldName, const QVariant& wanted) {
    checkBrowseMode();
    const int col = fieldIndex(fieldName);
    if (col < 0)
        throw Error(QStringLiteral("Field '%1' not found").arg(fieldName));
    const int rows = m_rows.rowCount();
    // A key looked for among held numbers: compared where it lies, without making values.
    if (holdsInteger(wanted) && m_rows.isHeld(col)) {
        const qint64 key = wanted.toLongLong();
        for (int r = 0; r < rows; ++r) {
            // A cell not stored as an integer falls back to sameValue on its QVariant.
            const bool same = m_rows.type(r, col) == RowStore::Type::Integer
                                  ? m_rows.integer(r, col) == key
                                  : sameValue(m_rows.value(r, col), wanted);
            if (same) {
                moveTo(r);
                return true;
            }
        }
        return false;
    }
    // This goes through value(), so on-demand columns are fetched one row at a time, and a failed
    // fetch is compared as an invalid value.
    for (int r = 0; r < rows; ++r) {
        if (sameValue(value(r, col), wanted)) {
            moveTo(r);
            return true;
        }
    }
    return false;
}

int Query::fieldIndex(const QString& name) const {
    settle();
    // The match ignores case, and when two columns share a name the one with the lower index wins.
    for (int c = 0; c < m_columnCount; ++c)
        if (m_columnNames.at(c).compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

Field Query::FieldByName(const QString& name) {
    requireActive();
    const int col = fieldIndex(name);
    if (col < 0)
        throw Error(QStringLiteral("Field '%1' not found").arg(name));
    return Field(this, col);
}

int Query::fieldCount() const {
    settle();
    return m_columnCount;
}

QStringList Query::fieldNames() const {
    settle();
    return m_columnNames;
}

const RowStore& Query::rows() const {
    settle();
    return m_rows;
}

QVariant Query::value(int row, int column) const {
    settle();
    if (row < 0 || row >= m_rows.rowCount() || column < 0 || column >= m_columnCount)
        return QVariant();
    // Unlike fetchValue, a read error or a closed connection yields an invalid QVariant rather
    // than an exception, so callers such as rowOrder and Locate keep going.
    if (isFetchedOnDemand(column)) {
        try {
            return fetchValue(row, column);
        } catch (const std::exception&) {
            return QVariant();
        }
    }
    return m_rows.value(row, column);
}

const std::vector<int>& Query::rowOrder(int column, bool descending) const {
    settle();
    // The cached order is kept only while the generation, the values version, the column, the
    // direction and the row count all match. Any difference rebuilds it.
    const bool known = m_order.generation == m_generation && m_order.version == m_valuesVersion &&
                       m_order.column == column && m_order.descending == descending &&
                       m_order.rows.size() == static_cast<size_t>(m_rows.rowCount());
    if (!known) {
        m_order.generation = m_generation;
        m_order.version = m_valuesVersion;
        m_order.column = column;
        m_order.descending = descending;
        if (column < 0 || column >= m_columnCount) {
            m_order.rows.resize(static_cast<size_t>(m_rows.rowCount()));
            for (size_t r = 0; r < m_order.rows.size(); ++r)
                m_order.rows[r] = static_cast<int>(r);
        } else if (isFetchedOnDemand(column)) {
            // Every row's value is fetched before sorting, which takes one query per row not
            // already held in a fetch cache.
            std::vector<QVariant> values(static_cast<size_t>(m_rows.rowCount()));
            for (int r = 0; r < m_rows.rowCount(); ++r)
                values[static_cast<size_t>(r)] = value(r, column);
            m_order.rows = orderValues(values, descending);
        } else {
            m_order.rows = orderRows(m_rows, column, descending);
        }
    }
    return m_order.rows;
}

void Query::setPresortedField(const QString& name, bool descending) {
    m_presortField = name;
    m_presortDescending = descending;
}

QVariant Query::currentValue(int column) const {
    settle();
    // In edit state the buffer answers for held columns. For on-demand columns it answers only
    // after they are set during the edit; otherwise the value is fetched.
    if (m_state == State::Edit && column >= 0 && column < m_columnCount &&
        (!isFetchedOnDemand(column) || m_editChanged[static_cast<size_t>(column)]))
        return m_editBuffer[static_cast<size_t>(column)];
    return fetchValue(m_current, column);
}

int Query::idColumn() const {
    // Refresh uses this column, looked up by the name ID in any letter case, to find the current
    // record again.
    return fieldIndex(QStringLiteral("ID"));
}

// ---------------------------------------------------------------------------------------
// Query: bound controls

void Query::DisableControls() {
    settle();
    // Calls nest: each Disable needs its own Enable before signals flow again.
    ++m_disableCount;
}

void Query::EnableControls() {
    settle();
    if (m_disableCount == 0)
        return;
    // Only the last Enable emits, with one reset and the current row, standing for every change
    // made while signals were off.
    if (--m_disableCount == 0) {
        emit dataReset();
        emit currentChanged(m_current);
    }
}

void Query::notifyReset() {
    // While controls are disabled the signal is dropped, not queued.
    if (m_disableCount == 0)
        emit dataReset();
}

void Query::notifyCurrent() {
    if (m_disableCount == 0)
        emit currentChanged(m_current);
}

void Query::notifyRow(int row) {
    if (m_disableCount == 0)
        emit rowChanged(row);
}

} // namespace platform
