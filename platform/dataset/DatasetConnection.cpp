#include "platform/dataset/DatasetConnection.h"

#include "platform/core/Error.h"
#include "platform/dataset/DatasetEngine.h"
#include "platform/dataset/DatasetQuery.h"
#include "platform/dataset/SqlLike.h"
#include "platform/richtext/RtfText.h"

#include <QFile>

#include <sqlite3.h>

namespace platform {

namespace {

QString engineText(sqlite3* db, int rc) {
    if (db)
        return engineErrorText(db);
    return QString::fromUtf8(sqlite3_errstr(rc));
}

// How long a statement waits for a database that another process has locked before it fails
// with the engine's "database is locked": long enough to ride out another program's short
// write, short enough that the window does not seem to hang.
constexpr int kLockWaitMs = 2000;

// The most memory the engine may hold, for all connections together. A file's schema can make
// one write hold gigabytes (a constraint or an index that formats a huge text for every row);
// the program's own work needs the page cache and one record at a time. Before the soft limit
// the page cache gives pages back; past the hard one a statement fails with "out of memory".
constexpr sqlite3_int64 kSoftHeapLimit = 128ll << 20;
constexpr sqlite3_int64 kHardHeapLimit = 256ll << 20;

// Settings every connection gets before anything reads the file. Users open database files
// they received from elsewhere, so the file's schema is not trusted to run functions or
// virtual tables with side effects, and no statement may alter the schema's storage directly
// (defensive mode); the program needs neither. Nor does it use views: a file's view can be an
// endless query, and one that a trigger of the file reads would run at the program's own
// writes, so views of the file cannot be read at all.
void hardenConnection(sqlite3* db) {
    // The limits are the process's, not the connection's: set once.
    static const bool limited = [] {
        sqlite3_soft_heap_limit64(kSoftHeapLimit);
        sqlite3_hard_heap_limit64(kHardHeapLimit);
        return true;
    }();
    (void)limited;
    sqlite3_busy_timeout(db, kLockWaitMs);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
}

// The names of the file's triggers. The engine names a common table expression of a statement
// the way it names a trigger, so the authorizer needs to know which names are triggers.
QList<QByteArray> triggerNames(sqlite3* db) {
    QList<QByteArray> names;
    sqlite3_stmt* query = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name FROM main.sqlite_master WHERE type = 'trigger'", -1,
                           &query, nullptr) == SQLITE_OK)
        while (sqlite3_step(query) == SQLITE_ROW)
            names << QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)));
    sqlite3_finalize(query);
    return names;
}

} // namespace

Connection::Connection(QObject* parent) : QObject(parent) {}

Connection::~Connection() {
    for (const QPointer<Query>& q : m_queries)
        if (q)
            q->abandonBackground();
    Close();
    for (const QPointer<Query>& q : m_queries)
        if (q)
            q->m_connection = nullptr;
}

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

void Connection::setDriverID(const QString& driver) {
    if (driver == driverID())
        return;
    Close();
    setParam(QStringLiteral("DriverID"), driver);
}

sqlite3* Connection::handle() const {
    settle();
    return m_db;
}

void Connection::settle() const {
    // What a finished statement's command starts next is waited for too.
    while (Query* borrower = m_lentTo) {
        borrower->finishBackground();
        if (m_lentTo == borrower && !borrower->isBusy())
            break;
    }
}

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

void Connection::Open() {
    if (m_db)
        return;
    const QString path = database();
    if (path.isEmpty())
        throw Error(QStringLiteral("No database file is set for the connection"));

    // One thread at a time uses a connection: a worker only while it has borrowed it (see
    // openInBackground), so the engine need not lock the connection at every call.
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString text = engineText(db, rc);
        sqlite3_close_v2(db);
        throw Error(text);
    }
    hardenConnection(db);
    sqllike::registerLike(db);
    rtf::registerShownTextLike(db);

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
    for (const QByteArray& sql : setup) {
        rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            const QString text = engineText(db, rc);
            sqlite3_close_v2(db);
            throw Error(text);
        }
    }
    m_fileTriggers = triggerNames(db);
    sqlite3_set_authorizer(db, refuseTriggerWork, &m_fileTriggers);
    if (m_openCheck) {
        try {
            m_openCheck(db);
        } catch (...) {
            sqlite3_close_v2(db);
            throw;
        }
    }
    m_db = db;
    emit AfterConnect();
}

void Connection::Close() {
    settle();
    if (!m_db)
        return;
    const auto queries = m_queries;
    for (const QPointer<Query>& q : queries)
        if (q)
            q->Close();
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    emit AfterDisconnect();
}

void Connection::attach(Query* query) {
    if (!m_queries.contains(query))
        m_queries.append(query);
}

void Connection::detach(Query* query) {
    m_queries.removeAll(query);
    m_queries.removeAll(QPointer<Query>());
}

} // namespace platform
