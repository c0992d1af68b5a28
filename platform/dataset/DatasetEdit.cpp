// Changing a query's records: an edit of the current record written back by its ID, and the
// deletion of it. Each change must touch exactly the current record's row in the file.
#include "platform/dataset/DatasetQuery.h"

#include "platform/core/Error.h"
#include "platform/dataset/DatasetEngine.h"

namespace platform {

namespace {

QString quoteIdentifier(const QString& name) {
    QString inner = name;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// A change of one record that must touch exactly one row: everything it does is undone unless
// it is committed. A savepoint works inside a transaction as well as on its own.
class RecordChange {
public:
    explicit RecordChange(sqlite3* db) : m_db(db) {
        if (sqlite3_exec(m_db, "SAVEPOINT quillmark_record", nullptr, nullptr, nullptr) !=
            SQLITE_OK)
            throw Error(engineErrorText(m_db));
        m_open = true;
    }
    RecordChange(const RecordChange&) = delete;
    RecordChange& operator=(const RecordChange&) = delete;
    ~RecordChange() { rollback(); }

    void commit() {
        if (sqlite3_exec(m_db, "RELEASE quillmark_record", nullptr, nullptr, nullptr) !=
            SQLITE_OK) {
            const QString text = engineErrorText(m_db);
            rollback();
            throw Error(text);
        }
        m_open = false;
    }

    // Undoes the change. The engine may have rolled back the whole transaction already (after
    // some I/O errors), in which case there is nothing left to undo.
    void rollback() {
        if (!m_open)
            return;
        m_open = false;
        if (sqlite3_get_autocommit(m_db))
            return;
        sqlite3_exec(m_db, "ROLLBACK TO quillmark_record", nullptr, nullptr, nullptr);
        sqlite3_exec(m_db, "RELEASE quillmark_record", nullptr, nullptr, nullptr);
    }

private:
    sqlite3* m_db;
    bool m_open = false;
};

// Why a change of one record was refused when it touched another number of rows.
QString notExactlyOneRow(qint64 rows, const QString& id, const QString& table, bool deleting) {
    if (rows == 0)
        return QStringLiteral("The record with ID %1 was not found in %2; nothing was %3.")
            .arg(id, table, deleting ? QStringLiteral("deleted") : QStringLiteral("changed"));
    return QStringLiteral("%1 records in %2 have the ID %3; none was %4.")
        .arg(rows)
        .arg(table, id, deleting ? QStringLiteral("deleted") : QStringLiteral("changed"));
}

} // namespace

void Query::Edit() {
    requireRecord();
    if (m_state == State::Edit)
        return;
    m_editBuffer.resize(static_cast<size_t>(m_columnCount));
    for (int c = 0; c < m_columnCount; ++c)
        m_editBuffer[static_cast<size_t>(c)] = m_rows.value(m_current, c);
    m_editChanged.assign(static_cast<size_t>(m_columnCount), false);
    m_state = State::Edit;
}

void Query::setFieldValue(const QString& name, const QVariant& value) {
    requireActive();
    const int col = fieldIndex(name);
    if (col < 0)
        throw Error(QStringLiteral("Field '%1' not found").arg(name));
    setFieldValue(col, value);
}

void Query::setFieldValue(int column, const QVariant& value) {
    if (m_state != State::Edit)
        throw Error(QStringLiteral("The dataset is not in edit mode"));
    if (column < 0 || column >= m_columnCount)
        throw Error(QStringLiteral("Field index %1 out of range").arg(column));
    const QVariant stored = storedForm(value);
    // A result may carry a column twice (SELECT ID, * ...): every copy shows the new value.
    const QString& name = m_columnNames.at(column);
    for (int c = 0; c < m_columnCount; ++c)
        if (m_columnNames.at(c).compare(name, Qt::CaseInsensitive) == 0) {
            m_editBuffer[static_cast<size_t>(c)] = stored;
            m_editChanged[static_cast<size_t>(c)] = true;
        }
}

void Query::Cancel() {
    settle();
    if (m_state != State::Edit)
        return;
    m_state = State::Browse;
    m_editBuffer.clear();
    m_editChanged.clear();
}

void Query::Post() {
    requireActive();
    if (m_state != State::Edit)
        return;
    try {
        writeEditedRecord();
    } catch (...) {
        // Nothing reached the file, so the row shown keeps what the file holds; the edit is
        // given up rather than left to be posted again by the next move.
        Cancel();
        throw;
    }

    for (int c = 0; c < m_columnCount; ++c)
        if (m_editChanged[static_cast<size_t>(c)])
            m_rows.setValue(m_current, c, m_editBuffer[static_cast<size_t>(c)]);
    ++m_valuesVersion;
    // The file now holds what was posted; what was read of the record before may be old.
    forgetFetchedCells();
    m_state = State::Browse;
    m_editBuffer.clear();
    m_editChanged.clear();
    notifyRow(m_current);
    emit AfterPost(this);
}

void Query::writeEditedRecord() {
    QStringList columns;
    QList<QVariant> values;
    for (int c = 0; c < m_columnCount; ++c) {
        if (!m_editChanged[static_cast<size_t>(c)] ||
            columns.contains(m_columnNames.at(c), Qt::CaseInsensitive))
            continue;
        columns.append(m_columnNames.at(c));
        values.append(m_editBuffer[static_cast<size_t>(c)]);
    }
    if (columns.isEmpty())
        return;
    const QString table = tableNameOf(m_sql);
    if (table.isEmpty())
        throw Error(QStringLiteral("Cannot tell which table the record belongs to"));
    if (idColumn() < 0)
        throw Error(QStringLiteral("The record has no ID field to write it back by"));
    QStringList sets;
    for (const QString& col : columns)
        sets.append(quoteIdentifier(col) + QStringLiteral(" = ?"));
    changeCurrentRow(QStringLiteral("UPDATE ") + quoteIdentifier(table) + QStringLiteral(" SET ") +
                         sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE \"ID\" = ?"),
                     values, table, false);
}

void Query::Delete() {
    requireRecord();
    Cancel();
    const QString table = tableNameOf(m_sql);
    if (table.isEmpty())
        throw Error(QStringLiteral("Cannot tell which table the record belongs to"));
    if (idColumn() < 0)
        throw Error(QStringLiteral("The record has no ID field to delete it by"));
    changeCurrentRow(QStringLiteral("DELETE FROM ") + quoteIdentifier(table) +
                         QStringLiteral(" WHERE \"ID\" = ?"),
                     {}, table, true);

    m_rows.removeRow(m_current);
    ++m_generation;
    // Rows after it have moved up: what was read for them is kept by their old places.
    forgetFetchedCells();
    const int rows = m_rows.rowCount();
    if (m_current >= rows)
        m_current = rows - 1;
    m_eof = rows == 0;
    m_bof = m_current <= 0;
    notifyReset();
    notifyCurrent();
    emit AfterDelete(this);
}

// A table without a key of its own (an older or hand-made file) may hold several rows with one
// ID, or none any more: the change is kept only when it touched exactly the current record's
// row, so that the file and the rows shown never part.
void Query::changeCurrentRow(const QString& sql, const QList<QVariant>& values,
                             const QString& table, bool deleting) {
    if (!m_connection || !m_connection->Connected())
        throw Error(QStringLiteral("The connection is closed"));
    sqlite3* db = m_connection->handle();
    const QVariant id = value(m_current, idColumn());
    RecordChange change(db);
    {
        Statement stmt;
        if (!stmt.prepare(db, sql.toUtf8()))
            raiseEngineError(db, deleting ? QStringLiteral("Cannot prepare the delete")
                                          : QStringLiteral("Cannot prepare the update"));
        int index = 1;
        for (const QVariant& v : values)
            if (bindValue(stmt.get(), index++, v) != SQLITE_OK)
                raiseEngineError(db, QStringLiteral("Cannot bind a value"));
        if (bindValue(stmt.get(), index, id) != SQLITE_OK)
            raiseEngineError(db, QStringLiteral("Cannot bind a value"));
        if (sqlite3_step(stmt.get()) != SQLITE_DONE)
            raiseEngineError(db, deleting ? QStringLiteral("Cannot delete the record")
                                          : QStringLiteral("Cannot write the record"));
    }
    const int rows = sqlite3_changes(db);
    if (rows != 1)
        throw Error(notExactlyOneRow(rows, id.toString(), table, deleting));
    change.commit();
}

} // namespace platform
