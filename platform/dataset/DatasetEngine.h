#pragma once

// What the dataset's own files share about the engine: a prepared statement that is finalized
// however its scope is left, the engine's error raised as platform::Error, and values in the
// form the engine stores, binds and compares them. Callers of the dataset include Dataset.h.

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <sqlite3.h>

#include <vector>

namespace platform {

class Param;

// Finalizes a prepared statement however the scope is left, so no error path leaks one.
class Statement {
public:
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(m_stmt); }

    // Where the engine puts a new statement; the one held before is finalized.
    sqlite3_stmt** out() {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        return &m_stmt;
    }
    // The whole text as one statement; false when it fails or holds none.
    bool prepare(sqlite3* db, const QByteArray& sql) {
        return sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), out(),
                                  nullptr) == SQLITE_OK &&
               m_stmt;
    }
    // The first statement between from and end (none when only blanks or comments are
    // there); next is where the text after it starts. False when the engine fails.
    bool prepare(sqlite3* db, const char* from, const char* end, const char** next) {
        return sqlite3_prepare_v2(db, from, static_cast<int>(end - from), out(), next) == SQLITE_OK;
    }
    sqlite3_stmt* get() const { return m_stmt; }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

// The authorizer of every connection. A file's trigger needs no view to run without end: a
// recursive query, a cross join of a small table or a function that makes a huge value will
// do, at every write of the program. The program's tables have no triggers of their own, so a
// file's trigger may only check a change (a condition on tblTags and RAISE); a statement that
// would run any other trigger is refused while it is prepared, before it has changed anything.
// fileTriggers is the QList<QByteArray> of the names of the file's triggers.
int refuseTriggerWork(void* fileTriggers, int action, const char* detail1, const char* detail2,
                      const char* database, const char* trigger);

// The engine's last error on db as the user reads it; a refused trigger is named.
QString engineErrorText(sqlite3* db);

// Raises the engine's last error on db as platform::Error, or the fallback text when the
// engine has none to tell.
[[noreturn]] void raiseEngineError(sqlite3* db, const QString& fallback);

// A value in the form the table keeps it: dates as the text YYYY-MM-DD, whole numbers of any
// type as qint64.
QVariant storedForm(const QVariant& value);
// Binds one value, in its stored form, to a placeholder; returns the engine's result code.
int bindValue(sqlite3_stmt* stmt, int index, const QVariant& value);
// Binds every ":name" placeholder of the statement to the parameter of that name (names
// compare without letter case), NULL where none is; raises the engine's error.
void bindParams(sqlite3_stmt* stmt, const std::vector<Param>& params);
// Whether a stored value is the one looked for: numbers compare as numbers, bytes as bytes,
// the rest as text.
bool sameValue(const QVariant& cell, const QVariant& wanted);

} // namespace platform
