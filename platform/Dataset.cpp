/*
 * Wraps an SQLite database file in a Connection, which opens it with fixed settings and keeps
 * track of the queries that use it, and a Query, which holds statement text with named parameters,
 * reads a result into an in-memory RowStore and walks it as a current record. A read goes through
 * install, a navigation through moveTo or its siblings, and edits collect in an edit buffer that
 * Post writes back with an UPDATE keyed on the ID column inside a savepoint. Nearly every public
 * accessor calls settle first, so a query that has borrowed the connection finishes before the
 * caller touches shared state. Change notifications to bound views go out only while no
 * DisableControls call is outstanding.
 */
#include "platform/Dataset.h"

#include "platform/Errors.h"
#include "platform/SqlLike.h"

#include <QFile>
#include <QIODevice>

#include <sqlite3.h>

namespace platform {

namespace {

// Finalizes a prepared statement however the scope is left, so no error path leaks one.
class Statement {
public:
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(m_stmt); }
    // Finalizes whatever was held before handing out the slot, so one Statement reused for a
    // second prepare does not leak the first; finalizing a null pointer is a no-op in SQLite.
    sqlite3_stmt** out() {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        return &m_stmt;
    }
    sqlite3_stmt* get() const { return m_stmt; }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

// With a handle, the connection's own last message is the more precise text; without one, only the
// generic text for the result code is available.
QString engineText(sqlite3* db, int rc) {
    if (db)
        return QString::fromUtf8(sqlite3_errmsg(db));
    return QString::fromUtf8(sqlite3_errstr(rc));
}

// Doubles each embedded double quote and wraps the result in double quotes, e.g. my"col becomes
// "my""col", so any name can be placed in generated SQL.
QString quoteIdentifier(const QString& name) {
    QString inner = name;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// Letters, digits, '_' and '$' are the characters that make up parameter names and bare table
// names here.
bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Index just past the quoted text, bracketed name or comment that starts at i, or i itself
// when none starts there.
int skipNonCode(const QString& sql, int i) {
    const int n = static_cast<int>(sql.size());
    const QChar c = sql.at(i);
    // For the three quote characters a doubled delimiter is an escape, not the end: in 'it''s' the
    // scan jumps over the pair and stops only after the final quote.
    if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
        int j = i + 1;
        while (j < n) {
            if (sql.at(j) == c) {
                if (j + 1 < n && sql.at(j + 1) == c) {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        // Unterminated quoted text runs to the end of the string, so nothing after it is taken for
        // code.
        return n;
    }
    // Bracketed names have no escape form; the first ']' closes them.
    if (c == QLatin1Char('[')) {
        const int end = static_cast<int>(sql.indexOf(QLatin1Char(']'), i + 1));
        return end < 0 ? n : end + 1;
    }
    // A line comment ends just after its newline; one on the last line runs to the end of the
    // text.
    if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
        const int end = static_cast<int>(sql.indexOf(QLatin1Char('\n'), i + 2));
        return end < 0 ? n : end + 1;
    }
    if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
        const int end = static_cast<int>(sql.indexOf(QLatin1String("*/"), i + 2));
        return end < 0 ? n : end + 2;
    }
    return i;
}

bool isIntegral(const QVariant& v) {
    return holdsInteger(v);
}

// Doubles and floats also count as numbers, so they compare with integers by value in sameValue.
bool isNumeric(const QVariant& v) {
    return isIntegral(v) || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

// Two nulls are equal and a null never equals a value. Two integers compare exactly as 64-bit
// numbers; an integer and a double compare as doubles, so 3 equals 3.0. If either side is bytes
// they compare as bytes; otherwise both become text, so the string "3" equals the integer 3.
bool sameValue(const QVariant& cell, const QVariant& wanted) {
    if (!cell.isValid() || !wanted.isValid())
        return !cell.isValid() && !wanted.isValid();
    if (isIntegral(cell) && isIntegral(wanted))
        return cell.toLongLong() == wanted.toLongLong();
    if (isNumeric(cell) && isNumeric(wanted))
        return cell.toDouble() == wanted.toDouble();
    if (cell.typeId() == QMetaType::QByteArray || wanted.typeId() == QMetaType::QByteArray)
        return cell.toByteArray() == wanted.toByteArray();
    return cell.toString() == wanted.toString();
}

// Dates travel as text: the table stores them as YYYY-MM-DD.
QVariant storedForm(const QVariant& v) {
    // Integers of any width are widened to qint64, so bindValue's switch needs only one integer
    // case.
    if (!v.isValid())
        return v;
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (isIntegral(v))
        return QVariant(v.toLongLong());
    return v;
}

// Values are first put in stored form; anything that is not null, an integer, a floating number or
// bytes is bound as its string form in UTF-8.
int bindValue(sqlite3_stmt* stmt, int index, const QVariant& raw) {
    const QVariant v = storedForm(raw);
    if (!v.isValid())
        return sqlite3_bind_null(stmt, index);
    switch (v.typeId()) {
    case QMetaType::LongLong:
        return sqlite3_bind_int64(stmt, index, v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(stmt, index, v.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = v.toByteArray();
        // An empty blob is a value, not NULL; a null data pointer would bind NULL.
        if (bytes.isEmpty())
            return sqlite3_bind_zeroblob(stmt, index, 0);
        // SQLITE_TRANSIENT makes the engine copy the bytes, which is needed because the local
        // QByteArray dies when this function returns.
        return sqlite3_bind_blob64(stmt, index, bytes.constData(),
                                   static_cast<sqlite3_uint64>(bytes.size()), SQLITE_TRANSIENT);
    }
    default: {
        const QByteArray text = v.toString().toUtf8();
        // An empty text is passed as a non-null pointer, so it binds as '' and not as NULL.
        return sqlite3_bind_text64(stmt, index, text.isNull() ? "" : text.constData(),
                                   static_cast<sqlite3_uint64>(text.size()), SQLITE_TRANSIENT,
                                   SQLITE_UTF8);
    }
    }
}

// How long a statement waits for a database that another process has locked before it fails
// with the engine's "database is locked": long enough to ride out another program's short
// write, short enough that the window does not seem to hang.
constexpr int kLockWaitMs = 2000;

// Settings every connection gets before anything reads the file. Users open database files
// they received from elsewhere, so the file's schema is not trusted to run functions or
// virtual tables with side effects, and no statement may alter the schema's storage directly
// (defensive mode); the program needs neither.
void hardenConnection(sqlite3* db) {
    sqlite3_busy_timeout(db, kLockWaitMs);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
}

// A change of one record that must touch exactly one row: everything it does is undone unless
// it is committed. A savepoint works inside a transaction as well as on its own.
class RecordChange {
public:
    // If the savepoint cannot be opened the constructor throws with m_open still false, so the
    // destructor has nothing to undo.
    explicit RecordChange(sqlite3* db) : m_db(db) {
        if (sqlite3_exec(m_db, "SAVEPOINT quillmark_record", nullptr, nullptr, nullptr) !=
            SQLITE_OK)
            throw Error(QString::fromUtf8(sqlite3_errmsg(m_db)));
        m_open = true;
    }
    RecordChange(const RecordChange&) = delete;
    RecordChange& operator=(const RecordChange&) = delete;
    // Any exit before commit, including a throw, undoes the change.
    ~RecordChange() { rollback(); }

    void commit() {
        if (sqlite3_exec(m_db, "RELEASE quillmark_record", nullptr, nullptr, nullptr) !=
            SQLITE_OK) {
            // The message is taken before rollback, because rollback's own statements replace the
            // connection's last error text.
            const QString text = QString::fromUtf8(sqlite3_errmsg(m_db));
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
        // Cleared first, so a later call (the destructor after a failed commit) does nothing.
        m_open = false;
        // Autocommit mode means no transaction is open any more, so the savepoint no longer
        // exists.
        if (sqlite3_get_autocommit(m_db))
            return;
        // ROLLBACK TO undoes the work but leaves the savepoint open; the RELEASE that follows
        // removes it.
        sqlite3_exec(m_db, "ROLLBACK TO quillmark_record", nullptr, nullptr, nullptr);
        sqlite3_exec(m_db, "RELEASE quillmark_record", nullptr, nullptr, nullptr);
    }

private:
    sqlite3* m_db;
    bool m_open = false;
};

// Why a change of one record was refused when it touched another number of rows.
QString notExactlyOneRow(qint64 rows, const QString& id, const QString& table, bool deleting) {
    // With 0 rows the text says the ID was not found; with 2 it reads "2 records in T have the ID
    // 5; none was changed."
    if (rows == 0)
        return QStringLiteral("The record with ID %1 was not found in %2; nothing was %3.")
            .arg(id, table, deleting ? QStringLiteral("deleted") : QStringLiteral("changed"));
    // The count goes in its own arg call because the multi-argument arg takes only strings; the
    // next call then fills %2, %3 and %4.
    return QStringLiteral("%1 records in %2 have the ID %3; none was %4.")
        .arg(rows)
        .arg(table, id, deleting ? QStringLiteral("deleted") : QStringLiteral("changed"));
}

} // namespace

// ---------------------------------------------------------------------------------------
// Connection

Connection::Connection(QObject* parent) : QObject(parent) {}

// Queries give up their background work before Close, then Close clears their results while the
// handle is still valid; finally each surviving query loses its pointer so it never reaches the
// destroyed connection.
Connection::~Connection() {
    for (const QPointer<Query>& q : m_queries)
        if (q)
            q->abandonBackground();
    Close();
    for (const QPointer<Query>& q : m_queries)
        if (q)
            q->m_connection = nullptr;
}

// Lines have the form Name=Value; the name is trimmed and matched without regard to case, lines
// without '=' are skipped, and the first match wins. The value is returned untrimmed: " database =
// x.db" yields " x.db" for "Database".
QString Connection::paramValue(const QString& name) const {
    for (const QString& line : m_params) {
        const int eq = static_cast<int>(line.indexOf(QLatin1Char('=')));
        if (eq < 0)
            continue;
        if (line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return QString();
}

// An existing line for the name is rewritten whole in the new spelling; otherwise a new line is
// appended.
void Connection::setParam(const QString& name, const QString& value) {
    for (QString& line : m_params) {
        const int eq = static_cast<int>(line.indexOf(QLatin1Char('=')));
        if (eq >= 0 && line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
            line = name + QLatin1Char('=') + value;
            return;
        }
    }
    m_params.append(name + QLatin1Char('=') + value);
}

// The open database is closed only when the driver text actually changes.
void Connection::setDriverID(const QString& driver) {
    if (driver == driverID())
        return;
    Close();
    setParam(QStringLiteral("DriverID"), driver);
}

// Settling first keeps the handle from being handed out while another query has it lent.
sqlite3* Connection::handle() const {
    settle();
    return m_db;
}

// When a query has borrowed the connection, calls that query's finishBackground before returning;
// with no borrower it does nothing.
void Connection::settle() const {
    if (m_lentTo)
        m_lentTo->finishBackground();
}

// The new path takes effect at the next Open; the connection is left closed.
void Connection::setDatabase(const QString& path) {
    Close();
    setParam(QStringLiteral("Database"), path);
}

void Connection::setConnected(bool connected) {
    if (connected)
        Open();
    else
        Close();
}

// Opening an open connection does nothing; an empty path throws before anything touches the file
// system.
void Connection::Open() {
    if (m_db)
        return;
    const QString path = database();
    if (path.isEmpty())
        throw Error(QStringLiteral("No database file is set for the connection"));

    // One thread at a time uses a connection: a worker only while it has borrowed it (see
    // OpenInBackground), so the engine need not lock the connection at every call.
    sqlite3* db = nullptr;
    // SQLITE_OPEN_CREATE makes a missing file be created empty.
    int rc =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // A failed open can still return a handle, which carries the message and must be closed.
    if (rc != SQLITE_OK) {
        const QString text = engineText(db, rc);
        sqlite3_close_v2(db);
        throw Error(text);
    }
    // The settings are applied before any statement reads the file.
    hardenConnection(db);
    sqllike::registerLike(db);

    const QString locking = paramValue(QStringLiteral("LockingMode")).trimmed().toUpper();
    const QByteArray lockingMode = locking == QLatin1String("EXCLUSIVE") ? "EXCLUSIVE" : "NORMAL";
    // Synchronous is always FULL: OFF risks a corrupt file on power loss, whatever the lines say.
    // The schema read at the end makes the engine look at the file's header, so a file that is
    // not a database fails here and not at the first statement.
    const QByteArray setup[] = {
        "PRAGMA locking_mode = " + lockingMode,
        "PRAGMA synchronous = FULL",
        "PRAGMA cache_size = 10000",
        "PRAGMA journal_mode = DELETE",
        "PRAGMA foreign_keys = ON",
        "SELECT count(*) FROM sqlite_master",
    };
    // Any failing setup statement closes the handle and throws, so m_db stays null and the
    // connection stays closed.
    for (const QByteArray& sql : setup) {
        rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            const QString text = engineText(db, rc);
            sqlite3_close_v2(db);
            throw Error(text);
        }
    }
    // The handle is stored only after every setting succeeded, so Connected() never reports a
    // half-configured connection.
    m_db = db;
    emit AfterConnect();
}

// Settles first, so no borrower still uses the handle while it is closed.
void Connection::Close() {
    settle();
    if (!m_db)
        return;
    // The loop runs over a copy, so changes to the list made while the queries close do not
    // disturb it.
    const auto queries = m_queries;
    for (const QPointer<Query>& q : queries)
        if (q)
            q->Close();
    // The queries are closed before the handle, so their results are cleared while it is still
    // valid.
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    emit AfterDisconnect();
}

void Connection::attach(Query* query) {
    // A query is listed once however often it attaches.
    if (!m_queries.contains(query))
        m_queries.append(query);
}

void Connection::detach(Query* query) {
    m_queries.removeAll(query);
    // Also drops entries whose query has been destroyed.
    m_queries.removeAll(QPointer<Query>());
}

// ---------------------------------------------------------------------------------------
// Param

void Param::setAsString(const QString& text) {
    m_type = ParamType::String;
    // A null string is stored as an empty one, so the parameter always holds text.
    m_value = text.isNull() ? QString(QLatin1String("")) : text;
}

void Param::setAsInteger(int value) {
    m_type = ParamType::Integer;
    m_value = value;
}

void Param::setAsLargeInt(qint64 value) {
    m_type = ParamType::LargeInt;
    m_value = value;
}

void Param::setAsDate(const QDate& date) {
    m_type = ParamType::Date;
    // A valid date is stored as yyyy-MM-dd text, the same form storedForm gives dates; an invalid
    // one binds as NULL.
    m_value = date.isValid() ? QVariant(date.toString(QStringLiteral("yyyy-MM-dd"))) : QVariant();
}

void Param::setAsBlob(const QByteArray& bytes) {
    m_type = ParamType::Blob;
    m_value = bytes;
}

void Param::loadFromStream(QIODevice& device) {
    // Random-access devices are read from the start; sequential ones from wherever they are now.
    if (!device.isSequential())
        device.seek(0);
    setAsBlob(device.readAll());
}

void Param::clear() {
    m_type = ParamType::Unknown;
    m_value = QVariant();
}

// ---------------------------------------------------------------------------------------
// Field

QString Field::fieldName() const {
    // A column index out of range yields an empty name.
    return m_query->m_columnNames.value(m_column);
}

QVariant Field::value() const {
    // Goes through currentValue, so during an edit it shows the edit buffer, not the stored row.
    return m_query->currentValue(m_column);
}

QString Field::asString() const {
    const QVariant v = value();
    // Bytes are decoded as UTF-8 rather than converted by QVariant.
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

int Field::asInteger() const {
    return value().toInt();
}

qint64 Field::asLargeInt() const {
    return value().toLongLong();
}

QByteArray Field::asBytes() const {
    // Null gives an empty array; text is returned as its UTF-8 bytes.
    const QVariant v = value();
    if (!v.isValid())
        return QByteArray();
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    return v.toString().toUtf8();
}

void Field::setValue(const QVariant& value) {
    m_query->setFieldValue(m_column, value);
}

// ---------------------------------------------------------------------------------------
// Query: statement and parameters

Query::Query(QObject* parent) : QObject(parent) {}

Query::Query(Connection* connection, QObject* parent) : QObject(parent) {
    setConnection(connection);
}

// Background work stops before the query leaves the connection's list.
Query::~Query() {
    abandonBackground();
    if (m_connection)
        m_connection->detach(this);
}

void Query::setConnection(Connection* connection) {
    // Settles before comparing, so a pending background read finishes first. A different
    // connection closes the current result and moves the registration.
    settle();
    if (m_connection == connection)
        return;
    Close();
    if (m_connection)
        m_connection->detach(this);
    m_connection = connection;
    if (connection)
        connection->attach(this);
}

// Example: "WHERE a = :Id AND b = ':x' AND c = :id" gives only ["Id"]: ':x' lies inside quotes and
// :id repeats Id without regard to case. A ':' not followed by a name character is ignored.
QStringList Query::parseParamNames(const QString& sql) {
    QStringList names;
    const int n = static_cast<int>(sql.size());
    int i = 0;
    while (i < n) {
        const int skipped = skipNonCode(sql, i);
        if (skipped != i) {
            i = skipped;
            continue;
        }
        if (sql.at(i) != QLatin1Char(':')) {
            ++i;
            continue;
        }
        if (i + 1 < n && sql.at(i + 1) == QLatin1Char(':')) { // a "::" cast, not a parameter
            i += 2;
            continue;
        }
        int j = i + 1;
        while (j < n && isNameChar(sql.at(j)))
            ++j;
        if (j > i + 1) {
            const QString name = sql.mid(i + 1, j - i - 1);
            if (!names.contains(name, Qt::CaseInsensitive))
                names.append(name);
        }
        i = j;
    }
    return names;
}

// Finds the first FROM word outside quotes and comments and returns the token after the whitespace
// that follows it; empty when there is no FROM.
QString Query::tableNameOf(const QString& sql) {
    const int n = static_cast<int>(sql.size());
    int i = 0;
    bool afterFrom = false;
    while (i < n) {
        const QChar c = sql.at(i);
        if (afterFrom && c.isSpace()) {
            ++i;
            continue;
        }
        if (afterFrom) {
            // A quoted or bracketed table name, or a bare word.
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
                const int end = skipNonCode(sql, i);
                // Drops the opening and closing delimiter: for "[Orders]" end is i+8, so six
                // characters, Orders, are taken. In "a""b" the doubled quote then becomes one,
                // giving a"b.
                QString name = sql.mid(i + 1, end - i - 2);
                if (c != QLatin1Char('['))
                    name.replace(QString(2, c), QString(c));
                return name;
            }
            int j = i;
            while (j < n && isNameChar(sql.at(j)))
                ++j;
            return sql.mid(i, j - i);
        }
        const int skipped = skipNonCode(sql, i);
        if (skipped != i) {
            i = skipped;
            continue;
        }
        if (isNameChar(c)) {
            int j = i;
            while (j < n && isNameChar(sql.at(j)))
                ++j;
            if (sql.mid(i, j - i).compare(QLatin1String("FROM"), Qt::CaseInsensitive) == 0)
                afterFrom = true;
            i = j;
            continue;
        }
        ++i;
    }
    return QString();
}

QString Query::SQL() const {
    settle();
    return m_sql;
}

// Close comes first, so setting the same text still closes the result but keeps the parameters and
// their values; new text rebuilds the parameters from its names, with no values.
void Query::setSQL(const QString& sql) {
    Close();
    if (sql == m_sql)
        return;
    m_sql = sql;
    m_params.clear();
    const QStringList names = parseParamNames(sql);
    m_params.reserve(names.size());
    for (const QString& name : names)
        m_params.emplace_back(name);
}

// Matched without regard to case; an unknown name throws rather than creating a parameter.
Param& Query::ParamByName(const QString& name) {
    settle();
    for (Param& p : m_params)
        if (p.name().compare(name, Qt::CaseInsensitive) == 0)
            return p;
    throw Error(QStringLiteral("Parameter '%1' not found").arg(name));
}

QStringList Query::paramNames() const {
    settle();
    QStringList names;
    for (const Param& p : m_params)
        names.append(p.name());
    return names;
}

// Always throws; the fallback text is used when there is no handle or the engine gives no message.
void Query::raiseEngineError(sqlite3* db, const QString& fallback) {
    const QString text = db ? QString::fromUtf8(sqlite3_errmsg(db)) : fallback;
    throw Error(text.isEmpty() ? fallback : text);
}

// Walks the statement's own parameter slots, 1 to count. Only ':name' slots are matched against
// the list; any other slot, and any name not in the list, binds NULL, and so does a parameter
// never given a value.
void Query::bindParams(sqlite3_stmt* stmt, const std::vector<Param>& params) {
    const int count = sqlite3_bind_parameter_count(stmt);
    for (int i = 1; i <= count; ++i) {
        const char* raw = sqlite3_bind_parameter_name(stmt, i);
        const Param* found = nullptr;
        if (raw && raw[0] == ':') {
            const QString name = QString::fromUtf8(raw + 1);
            for (const Param& p : params)
                if (p.name().compare(name, Qt::CaseInsensitive) == 0) {
                    found = &p;
                    break;
                }
        }
        const int rc = found ? bindValue(stmt, i, found->value()) : sqlite3_bind_null(stmt, i);
        if (rc != SQLITE_OK)
            raiseEngineError(sqlite3_db_handle(stmt), QStringLiteral("Cannot bind a parameter"));
    }
}

// Runs every statement of the text; none of them may be empty of statements altogether.
void Query::run() {
    // The connection is opened on demand.
    if (!m_connection)
        throw Error(QStringLiteral("The query has no connection"));
    if (!m_connection->Connected())
        m_connection->Open();
    sqlite3* db = m_connection->handle();

    // The UTF-8 buffer must outlive the loop, because tail and next point into it.
    const QByteArray utf8 = m_sql.toUtf8();
    const char* tail = utf8.constData();
    const char* const end = tail + utf8.size();
    bool ranOne = false;
    while (tail < end) {
        Statement stmt;
        const char* next = nullptr;
        // next is set just past the statement that was prepared, so the loop walks the text one
        // statement at a time.
        const int rc =
            sqlite3_prepare_v2(db, tail, static_cast<int>(end - tail), stmt.out(), &next);
        if (rc != SQLITE_OK)
            raiseEngineError(db, QStringLiteral("Cannot prepare the statement"));
        tail = next;
        if (!stmt.get()) // only blanks or a comment remained
            continue;
        bindParams(stmt.get(), m_params);
        // Result rows are stepped through and discarded. A failure throws at once; statements that
        // already ran stay applied, since no transaction is opened here.
        for (;;) {
            const int step = sqlite3_step(stmt.get());
            if (step == SQLITE_DONE)
                break;
            if (step != SQLITE_ROW)
                raiseEngineError(db, QStringLiteral("Cannot run the statement"));
        }
        ranOne = true;
    }
    if (!ranOne)
        throw Error(QStringLiteral("The statement text is empty"));
}

// ---------------------------------------------------------------------------------------
// Query: open, close, run

void Query::clearResult() {
    // The generation goes up so views and the order cache treat whatever comes next as a different
    // result.
    m_rows = RowStore();
    ++m_generation;
    m_columnNames.clear();
    m_columnCount = 0;
    m_current = -1;
    m_eof = true;
    m_bof = true;
    m_editBuffer.clear();
    m_editChanged.clear();
    m_onDemand.clear();
    m_order = Order();
    m_readStamp = FileStamp();
    forgetFetchedCells();
}

void Query::ExecSQL() {
    // Any open result is closed before the text runs.
    Close();
    run();
}

// Everything the read needs is taken as values: the SQL as UTF-8 bytes and the parameters copied.
Query::ReadRequest Query::readRequest() const {
    ReadRequest request;
    request.sql = m_sql.toUtf8();
    request.params = m_params;
    request.heldFields = m_heldFields;
    request.presortField = m_presortField;
    request.presortDescending = m_presortDescending;
    return request;
}

// Returns false both when no shortcut is set and when the shortcut declines; the result is touched
// only on success, so the caller can fall back to the engine read.
bool Query::tryShortcut(ReadResult& result) {
    if (!m_shortcut)
        return false;
    QStringList names;
    RowStore rows;
    if (!m_shortcut(names, rows))
        return false;
    result.names = names;
    result.rows = std::move(rows);
    return true;
}

// Makes a read's rows the result; the state, current record and notifications are the
// caller's.
void Query::install(ReadResult&& result) {
    // The fetched-cell cache gets one entry per column. A sort order worked out during the read
    // (orderColumn >= 0) is stamped with the current generation and values version, so rowOrder
    // serves it without sorting again.
    m_columnNames = std::move(result.names);
    m_columnCount = static_cast<int>(m_columnNames.size());
    m_rows = std::move(result.rows);
    ++m_generation;
    m_onDemand = std::move(result.onDemand);
    m_readStamp = result.stamp;
    m_fetched.assign(static_cast<size_t>(m_columnCount), FetchedColumn());
    m_order = Order();
    if (result.orderColumn >= 0) {
        m_order.generation = m_generation;
        m_order.version = m_valuesVersion;
        m_order.column = result.orderColumn;
        m_order.descending = result.orderDescending;
        m_order.rows = std::move(result.order);
    }
}

// An open query is left alone. The shortcut is tried before the connection is checked, so it works
// with no connection. On any failure the result is cleared again and the error rethrown; the state
// stays Inactive because showOpened is never reached.
void Query::Open() {
    settle();
    if (Active())
        return;
    clearResult();
    try {
        ReadResult result;
        if (!tryShortcut(result)) {
            if (!m_connection)
                throw Error(QStringLiteral("The query has no connection"));
            if (!m_connection->Connected())
                m_connection->Open();
            result = readRows(m_connection->handle(), readRequest());
        }
        install(std::move(result));
    } catch (...) {
        clearResult();
        throw;
    }
    showOpened();
}

// The installed rows become the open result, its first row current.
void Query::showOpened() {
    // Bof is always set on open; Eof only when the result is empty.
    m_state = State::Browse;
    m_current = m_rows.rowCount() > 0 ? 0 : -1;
    m_bof = true;
    m_eof = m_rows.rowCount() == 0;
    notifyReset();
    notifyCurrent();
    emit AfterOpen(this);
}

void Query::Close() {
    settle();
    if (!Active())
        return;
    m_state = State::Inactive;
    clearResult();
    notifyReset();
    notifyCurrent();
    emit AfterClose(this);
}

bool Query::Active() const {
    settle();
    return m_state != State::Inactive;
}

Query::State Query::state() const {
    settle();
    return m_state;
}

void Query::setActive(bool active) {
    if (active)
        Open();
    else
        Close();
}

// A closed query is simply opened. An edit in progress is posted first. The current record's ID is
// remembered, and after the re-read the first row with that ID becomes current; without one the
// old position is clamped, so row 7 of a result that now has 5 rows becomes row 4.
void Query::Refresh() {
    if (!Active()) {
        Open();
        return;
    }
    checkBrowseMode();
    const int idCol = idColumn();
    const QVariant id = idCol >= 0 && m_current >= 0 ? value(m_current, idCol) : QVariant();
    const int oldRow = m_current;
    try {
        ReadResult result;
        if (!tryShortcut(result))
            result = readRows(m_connection->handle(), readRequest());
        install(std::move(result));
    } catch (...) {
        // A failed re-read leaves the query closed, with no AfterClose signal, and rethrows.
        m_state = State::Inactive;
        clearResult();
        notifyReset();
        notifyCurrent();
        throw;
    }
    const int rows = m_rows.rowCount();
    m_current = rows > 0 ? qBound(0, oldRow, rows - 1) : -1;
    if (id.isValid()) {
        const int col = idColumn();
        for (int r = 0; col >= 0 && r < rows; ++r)
            if (sameValue(value(r, col), id)) {
                m_current = r;
                break;
            }
    }
    // Bof holds only at the first row, or with no row; Eof only for an empty result.
    m_bof = m_current <= 0;
    m_eof = rows == 0;
    notifyReset();
    notifyCurrent();
}

// ---------------------------------------------------------------------------------------
// Query: navigation and fields

void Query::requireActive() const {
    settle();
    if (m_state == State::Inactive)
        throw Error(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void Query::requireRecord() const {
    requireActive();
    if (m_current < 0 || m_current >= m_rows.rowCount())
        throw Error(QStringLiteral("The dataset has no current record"));
}

// Navigation first posts a pending edit; if posting fails, Post cancels the edit and throws, so
// the move does not happen.
void Query::checkBrowseMode() {
    requireActive();
    if (m_state == State::Edit)
        Post();
}

// Clears both Bof and Eof and forgets cached cells for the row landed on; views are told only when
// the row really changed.
void Query::moveTo(int row) {
    const bool moved = row != m_current;
    m_current = row;
    forgetFetchedRow(row);
    m_bof = false;
    m_eof = false;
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

// An index out of range, or the current one, is ignored without error.
void Query::setRecNo(int row) {
    checkBrowseMode();
    if (row < 0 || row >= m_rows.rowCount() || row == m_current)
        return;
    moveTo(row);
}

// Example on an empty result: row becomes -1 and both Bof and Eof are true.
void Query::First() {
    checkBrowseMode();
    const int rows = m_rows.rowCount();
    const int row = rows > 0 ? 0 : -1;
    const bool moved = row != m_current;
    m_current = row;
    forgetFetchedRow(row);
    m_bof = true;
    m_eof = rows == 0;
    if (moved)
        notifyCurrent();
}

// Eof is always set; Bof only when the result is empty, where row becomes -1.
void Query::Last() {
    checkBrowseMode();
    const int rows = m_rows.rowCount();
    const int row = rows - 1;
    const bool moved = row != m_current;
    m_current = row;
    forgetFetchedRow(row);
    m_eof = true;
    m_bof = rows == 0;
    if (moved)
        notifyCurrent();
}

// At the last row the record stays where it is and only Eof is set, which ends a "while not Eof,
// Next" loop.
void Query::Next() {
    checkBrowseMode();
    m_bof = false;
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

// Posts a pending edit first and throws for an unknown field. The first match in row order becomes
// current; with none the current record stays put and false is returned.
bool Query::Locate(const QString& fieldName, const QVariant& wanted) {
    checkBrowseMode();
    const int col = fieldIndex(fieldName);
    if (col < 0)
        throw Error(QStringLiteral("Field '%1' not found").arg(fieldName));
    const int rows = m_rows.rowCount();
    // A key looked for among held numbers: compared where it lies, without making values.
    if (isIntegral(wanted) && m_rows.isHeld(col)) {
        const qint64 key = wanted.toLongLong();
        for (int r = 0; r < rows; ++r) {
            // Integer cells compare as raw integers; other cells in a held column fall back to
            // sameValue.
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
    for (int r = 0; r < rows; ++r) {
        if (sameValue(value(r, col), wanted)) {
            moveTo(r);
            return true;
        }
    }
    return false;
}

// Case-insensitive; with a column present twice, the first index is returned.
int Query::fieldIndex(const QString& name) const {
    settle();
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

// A row or column out of range gives null, and so does a failing on-demand fetch, so views never
// see an exception.
QVariant Query::value(int row, int column) const {
    settle();
    if (row < 0 || row >= m_rows.rowCount() || column < 0 || column >= m_columnCount)
        return QVariant();
    if (isFetchedOnDemand(column)) {
        try {
            return fetchValue(row, column);
        } catch (const std::exception&) {
            return QVariant();
        }
    }
    return m_rows.value(row, column);
}

// The cached order is reused while the generation, values version, column, direction and row count
// all match; a Post bumps the values version and forces a new sort. A column out of range gives
// the rows in read order. The returned reference stays valid until the next call that recomputes.
const std::vector<int>& Query::rowOrder(int column, bool descending) const {
    settle();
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
            // On-demand columns are not in the row store, so their values are fetched one by one
            // and sorted as values.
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

// Only the next read (Open or Refresh) uses it; the current rows are not re-sorted.
void Query::setPresortedField(const QString& name, bool descending) {
    m_presortField = name;
    m_presortDescending = descending;
}

Query::FileStamp Query::stampOf(sqlite3* db) {
    FileStamp stamp;
    const auto pragma = [db](const char* sql) -> qint64 {
        Statement stmt;
        if (sqlite3_prepare_v2(db, sql, -1, stmt.out(), nullptr) != SQLITE_OK ||
            sqlite3_step(stmt.get()) != SQLITE_ROW)
            return -1;
        return sqlite3_column_int64(stmt.get(), 0);
    };
    stamp.dataVersion = pragma("PRAGMA data_version");
    stamp.schemaVersion = pragma("PRAGMA schema_version");
    stamp.totalChanges = sqlite3_total_changes64(db);
    return stamp;
}

// False whenever it cannot tell: closed query or connection, or a read whose stamp could not be
// taken.
bool Query::unchangedSinceRead() const {
    settle();
    if (m_state == State::Inactive || !m_connection || !m_connection->Connected() ||
        m_readStamp.dataVersion < 0 || m_readStamp.schemaVersion < 0)
        return false;
    return stampOf(m_connection->handle()) == m_readStamp;
}

// During an edit the buffer answers, except for on-demand columns not changed in this edit, whose
// buffered copy came from the row store; these, and every value outside an edit, are fetched for
// the current row. Unlike value(), a failed fetch here can throw.
QVariant Query::currentValue(int column) const {
    settle();
    if (m_state == State::Edit && column >= 0 && column < m_columnCount &&
        (!isFetchedOnDemand(column) || m_editChanged[static_cast<size_t>(column)]))
        return m_editBuffer[static_cast<size_t>(column)];
    return fetchValue(m_current, column);
}

// The key used to write records back is the column named ID, matched without regard to case.
int Query::idColumn() const {
    return fieldIndex(QStringLiteral("ID"));
}

// ---------------------------------------------------------------------------------------
// Query: editing

void Query::Edit() {
    // Throws without a current record; a second Edit keeps the buffer and its changes.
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

// Drops the buffer; the shown row was never altered, so no notification is needed.
void Query::Cancel() {
    settle();
    if (m_state != State::Edit)
        return;
    m_state = State::Browse;
    m_editBuffer.clear();
    m_editChanged.clear();
}

// Without an edit in progress there is nothing to write.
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

    // Only changed cells are copied into the rows, and only after the file accepted them.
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

// Each changed name appears once in the SET list, even when the result holds it twice; with no
// change no statement runs. Changing Name and Price gives UPDATE "T" SET "Name" = ?, "Price" = ?
// WHERE "ID" = ?, the ID bound last.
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

// A pending edit is discarded, not posted.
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

    // Only after the file confirmed the delete does the row leave the result; the generation goes
    // up so views treat the rows as a new result.
    m_rows.removeRow(m_current);
    ++m_generation;
    // Rows after it have moved up: what was read for them is kept by their old places.
    forgetFetchedCells();
    // The following row moves into the current index; deleting the last of 5 rows at index 4 makes
    // index 3 current, and the only row leaves -1.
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
    // The ID comes from value(), i.e. the rows as read, not the edit buffer, so a record whose ID
    // was edited is still found by its old ID.
    if (!m_connection || !m_connection->Connected())
        throw Error(QStringLiteral("The connection is closed"));
    sqlite3* db = m_connection->handle();
    const QVariant id = value(m_current, idColumn());
    RecordChange change(db);
    {
        Statement stmt;
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(db, utf8.constData(), static_cast<int>(utf8.size()), stmt.out(),
                               nullptr) != SQLITE_OK)
            raiseEngineError(db, deleting ? QStringLiteral("Cannot prepare the delete")
                                          : QStringLiteral("Cannot prepare the update"));
        int index = 1;
        for (const QVariant& v : values)
            if (bindValue(stmt.get(), index++, v) != SQLITE_OK)
                raiseEngineError(db, QStringLiteral("Cannot bind a value"));
        if (bindValue(stmt.get(), index, id) != SQLITE_OK)
            raiseEngineError(db, QStringLiteral("Cannot bind a value"));
        // Any step result other than SQLITE_DONE throws, and the savepoint's destructor undoes the
        // change.
        if (sqlite3_step(stmt.get()) != SQLITE_DONE)
            raiseEngineError(db, deleting ? QStringLiteral("Cannot delete the record")
                                          : QStringLiteral("Cannot write the record"));
    }
    // sqlite3_changes counts the rows touched by this statement; any count but 1 throws before
    // commit, so the change is rolled back.
    const int rows = sqlite3_changes(db);
    if (rows != 1)
        throw Error(notExactlyOneRow(rows, id.toString(), table, deleting));
    change.commit();
}

// ---------------------------------------------------------------------------------------
// Query: bound controls

void Query::DisableControls() {
    // Calls nest: each DisableControls needs its own EnableControls.
    settle();
    ++m_disableCount;
}

void Query::EnableControls() {
    settle();
    // An EnableControls without a matching disable is ignored.
    if (m_disableCount == 0)
        return;
    // Nothing was announced while disabled, so reaching zero always sends a full reset and the
    // current row, whether or not anything changed.
    if (--m_disableCount == 0) {
        emit dataReset();
        emit currentChanged(m_current);
    }
}

// While controls are disabled, resets, current-row moves and row changes below are all withheld.
void Query::notifyReset() {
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
