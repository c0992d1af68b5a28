#pragma once

#include "ScriptedDialogs.h"
#include "TestFolder.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

// One record as the fixtures write it.
struct FixtureRecord {
    QString group;
    QString title;
    QString keys;
    QByteArray allKeys;
};

// A whole program in a fresh program folder: scripted dialogs, every window created in
// order, and helpers to lay down databases and settings files before the first showing.
class ProgramFixture {
public:
    ProgramFixture();
    ~ProgramFixture();

    TestFolder folder;
    ScriptedDialogs dialogs;

    // Creates the windows (not shown yet).
    void create();
    // Creates the windows if needed and shows the main window, which runs its first showing.
    void start();
    // Lets the event loop run until the record query's statements in the background (the
    // listing of the start, a command's write and its listing) have ended and been shown.
    static void waitForRecords();
    // Closes the main window through its close handlers; returns whether it closed.
    bool close();
    // Ends this run as the program ends (every window destroyed) and starts the program
    // again in the same folder.
    void restart();
    // Hides every other window that a test showed, leaving the main window as it is.
    static void hideAllButMain();

    // A keyword database with the program's table at a path relative to the folder.
    static void makeDatabase(const QString& path, const QList<FixtureRecord>& records);
    void makeDatabaseAt(const QString& relative, const QList<FixtureRecord>& records) const;
    void writeSettings(const QByteArray& text) const {
        folder.write(QStringLiteral("SpellIni.ini"), text);
    }
    QByteArray settings() const { return folder.read(QStringLiteral("SpellIni.ini")); }

    // Runs one statement on a database file outside the program and returns the first
    // column of every row as text.
    static QStringList queryColumn(const QString& path, const QString& sql);

private:
    bool m_created = false;
};

#include <functional>

// Runs an action that may open a modal dialog, closes whatever modal dialog appears, and
// returns the object names of the modal dialogs that were shown.
QStringList closeModalsDuring(const std::function<void()>& action);
