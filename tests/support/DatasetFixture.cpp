/*
 * Gives tests a keyword database through the program's own connection class, plus a direct SQLite
 * handle that stands for another program using the same file. DatasetFixture either opens an
 * existing file or creates one and adds the program's table; exec, scalar and insert each run one
 * statement through a platform::Query. OtherProgram bypasses that layer with the sqlite3 API,
 * reading and writing the AllKeys blob of tblTags by ID.
 */
#include "DatasetFixture.h"

#include "keyword_db/DMUnit.h"
#include "platform/core/Error.h"

#include <QFile>

#include <sqlite3.h>

DatasetFixture::DatasetFixture(const QString& fileName) : m_fileName(fileName) {}

void DatasetFixture::open() {
    conn.setDatabase(path());
    conn.Open();
}

void DatasetFixture::openAsNew() {
    conn.setDriverID(QStringLiteral("SQLite"));
    conn.setDatabase(path());
    // Normal locking and full synchronous writes are set before connecting; the table is created
    // only after the connection is up.
    conn.Params() << QStringLiteral("LockingMode=Normal") << QStringLiteral("Synchronous=Full");
    conn.setLoginPrompt(false);
    conn.setConnected(true);
    createTable();
}

void DatasetFixture::createTable() {
    exec(QString::fromLatin1(keyword_db::sql::CreateTable));
}

void DatasetFixture::exec(const QString& sql) {
    platform::Query q(&conn);
    q.setSQL(sql);
    q.ExecSQL();
}

QVariant DatasetFixture::scalar(const QString& sql) {
    platform::Query q(&conn);
    q.setSQL(sql);
    q.Open();
    // A query with no rows gives an invalid QVariant rather than a default value.
    return q.IsEmpty() ? QVariant() : q.value(0, 0);
}

qint64 DatasetFixture::insert(const QString& group, const QString& title, const QString& keys,
                              const QByteArray& allKeys, const QDate& date) {
    platform::Query q(&conn);
    q.setSQL(QString::fromLatin1(kInsertRecord));
    q.ParamByName(QStringLiteral("grupa")).setAsString(group);
    q.ParamByName(QStringLiteral("title")).setAsString(title);
    // A null keys argument becomes title + "-keys", so the title Beach gives Beach-keys. An empty
    // but non-null string is stored as empty.
    q.ParamByName(QStringLiteral("keys")).setAsString(keys.isNull() ? title + "-keys" : keys);
    q.ParamByName(QStringLiteral("datum")).setAsDate(date);
    q.ParamByName(QStringLiteral("allkeys")).setAsBlob(allKeys);
    q.ExecSQL();
    // last_insert_rowid is kept per connection, so it reports this insert as long as nothing else
    // inserts on conn in between.
    return scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
}

OtherProgram::OtherProgram(const QString& path) {
    sqlite3_open(QFile::encodeName(path).constData(), &m_db);
}

OtherProgram::~OtherProgram() {
    sqlite3_close(m_db);
}

bool OtherProgram::exec(const QByteArray& sql) {
    char* error = nullptr;
    const bool ok = sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, &error) == SQLITE_OK;
    // Logs the SQLite error text with the first 60 bytes of the statement; sqlite3_free accepts a
    // null pointer.
    if (!ok)
        qWarning("statement of another program failed: %s (%s)", error ? error : "?",
                 sql.left(60).constData());
    sqlite3_free(error);
    return ok;
}

void OtherProgram::setSummary(qint64 id, const QByteArray& bytes) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(m_db, "UPDATE tblTags SET AllKeys = ?1 WHERE ID = ?2", -1, &stmt, nullptr);
    // SQLITE_TRANSIENT makes SQLite copy the blob when it is bound, so bytes need not outlive the
    // statement.
    sqlite3_bind_blob(stmt, 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(stmt, 2, id);
    sqlite3_step(stmt);
    sqlite3_finalize(stmt);
}

QByteArray OtherProgram::summary(qint64 id) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(m_db, "SELECT AllKeys FROM tblTags WHERE ID = ?1", -1, &stmt, nullptr);
    sqlite3_bind_int64(stmt, 1, id);
    QByteArray bytes;
    // A missing row gives an empty array, and so does a NULL or empty blob.
    if (sqlite3_step(stmt) == SQLITE_ROW)
        bytes = QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, 0)),
                           sqlite3_column_bytes(stmt, 0));
    sqlite3_finalize(stmt);
    return bytes;
}

// Unlike the ZIP tests' helper of the same name, finishing without an error returns the text <no
// error>, so a missing error shows up as text in a comparison.
QString errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const platform::Error& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}
