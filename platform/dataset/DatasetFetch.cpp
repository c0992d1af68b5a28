// How a query fetches the rows of its result. A listing of the keyword table carries every
// record's summary, a blob of kilobytes to megabytes; holding them all would cost hundreds of
// megabytes and most of the time of an open for values nobody looks at. So the rows are read
// without such values, and each one is read by the record's key when it is asked for. The
// statement text stays the user's: the leaner statement wraps it unchanged. What is held goes
// into a RowStore as bytes, not as one object per cell.
#include "platform/dataset/DatasetQuery.h"

#include "platform/core/Error.h"
#include "platform/dataset/DatasetEngine.h"

#include <QHash>

#include <sqlite3.h>

namespace platform {

namespace {

QByteArray quoted(const char* name) {
    QByteArray inner(name);
    inner.replace('"', "\"\"");
    return '"' + inner + '"';
}

QByteArray text(const char* s) {
    return s ? QByteArray(s) : QByteArray();
}

QVariant columnValue(sqlite3_stmt* stmt, int c) {
    switch (sqlite3_column_type(stmt, c)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qint64>(sqlite3_column_int64(stmt, c)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, c));
    case SQLITE_TEXT: {
        const auto* chars = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
        return QVariant(QString::fromUtf8(chars, sqlite3_column_bytes(stmt, c)));
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, c));
        const int size = sqlite3_column_bytes(stmt, c);
        return QVariant(size > 0 ? QByteArray(data, size) : QByteArray(""));
    }
    default:
        return QVariant();
    }
}

// The column of the result that holds the rowid key of the table a value comes from: an
// INTEGER PRIMARY KEY that is the table's only key column. -1 when the result has none.
int keyColumnFor(sqlite3* db, sqlite3_stmt* stmt, const QByteArray& database,
                 const QByteArray& table) {
    Statement keys;
    if (!keys.prepare(db, "SELECT count(*) FROM pragma_table_info(?1, ?2) WHERE pk > 0"))
        return -1;
    sqlite3_bind_text(keys.get(), 1, table.constData(), static_cast<int>(table.size()),
                      SQLITE_TRANSIENT);
    sqlite3_bind_text(keys.get(), 2, database.constData(), static_cast<int>(database.size()),
                      SQLITE_TRANSIENT);
    if (sqlite3_step(keys.get()) != SQLITE_ROW || sqlite3_column_int(keys.get(), 0) != 1)
        return -1;

    const int columns = sqlite3_column_count(stmt);
    for (int c = 0; c < columns; ++c) {
        if (text(sqlite3_column_database_name(stmt, c)) != database ||
            text(sqlite3_column_table_name(stmt, c)) != table)
            continue;
        const QByteArray origin = text(sqlite3_column_origin_name(stmt, c));
        const char* type = nullptr;
        int primaryKey = 0;
        if (sqlite3_table_column_metadata(db, database.constData(), table.constData(),
                                          origin.constData(), &type, nullptr, nullptr, &primaryKey,
                                          nullptr) != SQLITE_OK)
            continue;
        if (primaryKey && qstricmp(type, "INTEGER") == 0)
            return c;
    }
    return -1;
}

// Which columns of a prepared statement can stay in the database, and how to read one of
// their values back.
struct Plan {
    std::vector<QByteArray> select; // per column; empty = held
    std::vector<int> keyColumn;
    bool any = false;
};

Plan planOnDemand(sqlite3* db, sqlite3_stmt* stmt, const QStringList& held) {
    Plan plan;
    const int columns = sqlite3_column_count(stmt);
    plan.select.resize(static_cast<size_t>(columns));
    plan.keyColumn.assign(static_cast<size_t>(columns), -1);
    QHash<QByteArray, int> keys; // key column per table
    for (int c = 0; c < columns; ++c) {
        const QByteArray declared = text(sqlite3_column_decltype(stmt, c)).toUpper();
        const QByteArray table = text(sqlite3_column_table_name(stmt, c));
        const QByteArray origin = text(sqlite3_column_origin_name(stmt, c));
        const QByteArray database = text(sqlite3_column_database_name(stmt, c));
        if (table.isEmpty() || origin.isEmpty())
            continue;
        const bool isHeld = held.isEmpty()
                                ? !declared.contains("BLOB")
                                : held.contains(QString::fromUtf8(sqlite3_column_name(stmt, c)),
                                                Qt::CaseInsensitive);
        if (isHeld)
            continue;
        const QByteArray tableKey = database + '.' + table;
        if (!keys.contains(tableKey))
            keys.insert(tableKey, keyColumnFor(db, stmt, database, table));
        const int key = keys.value(tableKey);
        if (key < 0 || key == c)
            continue;
        const QByteArray keyName = text(sqlite3_column_origin_name(stmt, key));
        plan.select[static_cast<size_t>(c)] = "SELECT " + quoted(origin) + " FROM " +
                                              quoted(database) + '.' + quoted(table) + " WHERE " +
                                              quoted(keyName) + " = ?1";
        plan.keyColumn[static_cast<size_t>(c)] = key;
        plan.any = true;
    }
    return plan;
}

// The statement as a subquery, with NULL in place of the columns left in the database.
// The subquery keeps the user's text as it is; its columns are named the way the engine names
// them, which also tells apart a column that the result carries twice. Empty when the text
// cannot be wrapped.
QByteArray leanStatement(sqlite3* db, const QByteArray& statement, const Plan& plan) {
    QByteArray inner = statement.trimmed();
    while (inner.endsWith(';'))
        inner = inner.chopped(1).trimmed();
    if (inner.isEmpty())
        return {};
    const QByteArray from = " FROM (\n" + inner + "\n)";
    Statement probe;
    if (!probe.prepare(db, "SELECT *" + from) ||
        sqlite3_column_count(probe.get()) != static_cast<int>(plan.select.size()))
        return {};
    QByteArray list;
    for (size_t c = 0; c < plan.select.size(); ++c) {
        if (c > 0)
            list += ", ";
        list += plan.select[c].isEmpty() ? quoted(sqlite3_column_name(probe.get(), int(c)))
                                         : QByteArray("NULL");
    }
    return "SELECT " + list + from;
}

bool isUtf8(sqlite3* db) {
    Statement encoding;
    return encoding.prepare(db, "PRAGMA encoding") && sqlite3_step(encoding.get()) == SQLITE_ROW &&
           qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(encoding.get(), 0)),
                   "UTF-8") == 0;
}

// A result is read once from its first row to its last; keeping every page it passed would
// hold tens of megabytes that nothing reads again. While the rows are read the page cache is
// kept small, and the connection's own cache size is back in force afterwards.
class ScanCache {
public:
    explicit ScanCache(sqlite3* db) : m_db(db) {
        Statement size;
        if (size.prepare(db, "PRAGMA cache_size") && sqlite3_step(size.get()) == SQLITE_ROW)
            m_size = sqlite3_column_int64(size.get(), 0);
        if (m_size > kScanPages || m_size < -kScanPages * 4)
            sqlite3_exec(db, "PRAGMA cache_size = 64", nullptr, nullptr, nullptr);
        else
            m_size = 0;
    }
    ScanCache(const ScanCache&) = delete;
    ScanCache& operator=(const ScanCache&) = delete;
    ~ScanCache() {
        if (m_size == 0)
            return;
        const QByteArray restore = "PRAGMA cache_size = " + QByteArray::number(m_size);
        sqlite3_exec(m_db, restore.constData(), nullptr, nullptr, nullptr);
    }

private:
    static constexpr qint64 kScanPages = 64;
    sqlite3* m_db;
    qint64 m_size = 0;
};

} // namespace

Query::ReadResult Query::readRows(sqlite3* db, const ReadRequest& request) {
    // The first statement of the text; blanks and comments before it are passed over.
    Statement first;
    const char* tail = request.sql.constData();
    const char* const end = tail + request.sql.size();
    QByteArray text;
    while (tail < end && !first.get()) {
        const char* next = nullptr;
        if (!first.prepare(db, tail, end, &next))
            raiseEngineError(db, QStringLiteral("Cannot prepare the statement"));
        text = QByteArray(tail, static_cast<int>(next - tail));
        tail = next;
    }
    if (!first.get())
        throw Error(QStringLiteral("The statement text is empty"));

    ReadResult result;
    sqlite3_stmt* stmt = first.get();
    const int columns = sqlite3_column_count(stmt);
    result.names.reserve(columns);
    for (int c = 0; c < columns; ++c)
        result.names.append(QString::fromUtf8(sqlite3_column_name(stmt, c)));

    Plan plan = planOnDemand(db, stmt, request.heldFields);
    Statement lean;
    sqlite3_stmt* source = stmt;
    if (plan.any) {
        const QByteArray sql = leanStatement(db, text, plan);
        if (!sql.isEmpty() && lean.prepare(db, sql))
            source = lean.get();
        else
            plan = Plan();
    }
    bindParams(source, request.params);

    // Taken before the first row is read, so that a change that lands while the rows are read
    // makes the stamp out of date rather than the rows.
    result.stamp = stampOf(db);
    const ScanCache scanCache(db);
    std::vector<bool> held(static_cast<size_t>(columns), true);
    if (plan.any)
        for (int c = 0; c < columns; ++c)
            held[static_cast<size_t>(c)] = plan.select[static_cast<size_t>(c)].isEmpty();
    RowStore rows(held);
    const bool utf8 = isUtf8(db);
    for (;;) {
        const int rc = sqlite3_step(source);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            raiseEngineError(db, QStringLiteral("Cannot read the result"));
        rows.appendRow(source, utf8);
    }
    result.rows = std::move(rows);

    if (plan.any) {
        result.onDemand.resize(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c)
            result.onDemand[static_cast<size_t>(c)] = {plan.select[static_cast<size_t>(c)],
                                                       plan.keyColumn[static_cast<size_t>(c)]};
    }
    if (!request.orderLater)
        presort(result, request);
    return result;
}

void Query::presort(ReadResult& result, const ReadRequest& request) {
    if (request.presortField.isEmpty())
        return;
    for (int c = 0; c < int(result.names.size()); ++c)
        if (result.rows.isHeld(c) &&
            result.names.at(c).compare(request.presortField, Qt::CaseInsensitive) == 0) {
            result.orderColumn = c;
            result.orderDescending = request.presortDescending;
            result.order = orderRows(result.rows, c, request.presortDescending);
            return;
        }
}

// What the file looks like now; rows read with the same stamp are still what it holds.
Query::FileStamp Query::stampOf(sqlite3* db) {
    FileStamp stamp;
    const auto pragma = [db](const char* sql) -> qint64 {
        Statement stmt;
        if (!stmt.prepare(db, sql) || sqlite3_step(stmt.get()) != SQLITE_ROW)
            return -1;
        return sqlite3_column_int64(stmt.get(), 0);
    };
    stamp.dataVersion = pragma("PRAGMA data_version");
    stamp.schemaVersion = pragma("PRAGMA schema_version");
    stamp.totalChanges = sqlite3_total_changes64(db);
    return stamp;
}

bool Query::unchangedSinceRead() const {
    settle();
    if (m_state == State::Inactive || !m_connection || !m_connection->Connected() ||
        m_readStamp.dataVersion < 0 || m_readStamp.schemaVersion < 0)
        return false;
    return stampOf(m_connection->handle()) == m_readStamp;
}

void Query::forgetFetchedCells() {
    for (FetchedColumn& column : m_fetched)
        column = FetchedColumn();
}

void Query::forgetFetchedRow(int row) {
    for (FetchedColumn& column : m_fetched) {
        column.small.erase(row);
        if (column.largeRow == row) {
            column.largeRow = -1;
            column.large = QVariant();
        }
    }
}

bool Query::isFetchedOnDemand(int column) const {
    settle();
    return column >= 0 && static_cast<size_t>(column) < m_onDemand.size() &&
           !m_onDemand[static_cast<size_t>(column)].select.isEmpty();
}

QVariant Query::fetchValue(int row, int column) const {
    settle();
    if (row < 0 || row >= m_rows.rowCount() || column < 0 || column >= m_columnCount)
        return QVariant();
    if (!isFetchedOnDemand(column))
        return m_rows.value(row, column);
    // A value posted since the read.
    const QVariant posted = m_rows.value(row, column);
    if (posted.isValid())
        return posted;

    FetchedColumn& cached = m_fetched[static_cast<size_t>(column)];
    if (cached.largeRow == row)
        return cached.large;
    const auto known = cached.small.find(row);
    if (known != cached.small.end())
        return known->second;

    if (!m_connection || !m_connection->Connected())
        throw Error(QStringLiteral("The connection is closed"));
    sqlite3* db = m_connection->handle();
    const OnDemandColumn& how = m_onDemand[static_cast<size_t>(column)];
    Statement one;
    if (!one.prepare(db, how.select))
        raiseEngineError(db, QStringLiteral("Cannot prepare the statement"));
    sqlite3_bind_int64(one.get(), 1, m_rows.integer(row, how.keyColumn));
    QVariant value;
    const int rc = sqlite3_step(one.get());
    if (rc == SQLITE_ROW)
        value = columnValue(one.get(), 0);
    else if (rc != SQLITE_DONE) // SQLITE_DONE: the record is gone since the listing
        raiseEngineError(db, QStringLiteral("Cannot read the value"));
    constexpr qsizetype kSmall = 4096;
    constexpr size_t kSmallRows = 512;
    const qsizetype size = value.typeId() == QMetaType::QByteArray ? value.toByteArray().size()
                           : value.typeId() == QMetaType::QString  ? value.toString().size() * 2
                                                                   : 0;
    if (size > kSmall) {
        cached.largeRow = row;
        cached.large = value;
    } else {
        if (cached.small.size() >= kSmallRows)
            cached.small.clear();
        cached.small.emplace(row, value);
    }
    return value;
}

} // namespace platform
