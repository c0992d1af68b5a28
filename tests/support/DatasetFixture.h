#pragma once

// A keyword database for tests of the dataset layer and the controls bound to it: a fresh
// folder, a database file in it with the program's table, and a connection to that file.

#include "TestFolder.h"
#include "platform/dataset/Dataset.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVariant>

#include <functional>

struct sqlite3;

// The statement the program stores a new record with.
inline constexpr const char* kInsertRecord =
    "INSERT INTO tblTags (\"Group\", \"Title\", \"Keys\", \"Datum\", \"AllKeys\") VALUES "
    "(:grupa, :title, :keys, :datum, :allkeys)";

class DatasetFixture {
public:
    // Nothing is connected or created yet; the file is `fileName` in the folder.
    explicit DatasetFixture(const QString& fileName = QStringLiteral("Keywords.db"));
    DatasetFixture(const DatasetFixture&) = delete;
    DatasetFixture& operator=(const DatasetFixture&) = delete;

    TestFolder folder;
    // Declared after the folder, so it lets go of the file before the folder goes.
    platform::Connection conn;

    QString path() const { return folder.file(m_fileName); }

    // Points the connection at the file and connects.
    void open();
    // Connects as the program's New command does (with the parameter lines it writes) and
    // creates the program's table.
    void openAsNew();
    void createTable();
    // Runs statements that return no rows on a query of their own.
    void exec(const QString& sql);
    // The first value of a statement's first row (null when it has none), read on a query of
    // its own so that the query under test is left alone.
    QVariant scalar(const QString& sql);
    // Stores one record with the program's insert statement and returns its ID. Keys left
    // out are the title with "-keys".
    qint64 insert(const QString& group, const QString& title, const QString& keys = QString(),
                  const QByteArray& allKeys = QByteArray("{\\rtf1 x}"),
                  const QDate& date = QDate(2024, 5, 6));

private:
    QString m_fileName;
};

// A second, independent handle on a database file, as another program (the user's other
// tools) holds it. The file is created when it is missing.
class OtherProgram {
public:
    explicit OtherProgram(const QString& path);
    ~OtherProgram();
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    // Runs statements; false, with a warning, when one fails.
    bool exec(const QByteArray& sql);
    void setSummary(qint64 id, const QByteArray& bytes);
    // The stored summary of a record; empty when there is none.
    QByteArray summary(qint64 id);

private:
    sqlite3* m_db = nullptr;
};

// The message of the platform::Error an action raises, or "<no error>".
QString errorOf(const std::function<void()>& action);
