// The database file commands: Open, Save As and Database Maintenance, and the restore that
// ends with Open.
#include "RecordDriver.h"

#include "keyword_db/BackupUnit.h"
#include "platform/grid/DBGrid.h"
#include "platform/ribbon/Ribbon.h"
#include "platform/richtext/RichEdit.h"
#include "platform/widgets/CardPanel.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>

using driver::column;
using driver::panel;
using driver::record;
using platform::BoxKind;

namespace {
// Expected whole text of the plain box that Save As shows when the chosen file already exists; it
// is compared exactly, so any change in the program's wording fails saveAsNeverReplacesAFile.
const QString kExists = QStringLiteral("Error copying file: The specified file already exists");
// Box text after maintenance succeeds; maintenanceOnALockedDatabase checks that it is absent when
// the statements fail.
const QString kDone = QStringLiteral("Database maintenance completed successfully.");
// Shown instead of running any maintenance statement when the current listing has no rows.
const QString kEmpty = QStringLiteral("Database is empty. Maintenance is not required.");
// The \r inside is part of the expected text, so the box must carry a carriage return between the
// two sentences.
const QString kExtracted = QStringLiteral(
    "Extraction completed successfully!\rPlease choose database you want to open...");

// Two records in group Mine and one in Yours, so the group combo reads Mine, Yours; the tests rely
// on Bravo having ID 2 and Charlie ID 3.
const QList<FixtureRecord> kMine{record("Mine", "Alpha", "a"), record("Mine", "Bravo", "b"),
                                 record("Yours", "Charlie", "c")};

// Triggers the Open command and then blocks until the listing is loaded, so the assertions that
// follow see the finished reload rather than a busy query.
void open() {
    Form1->dxBarButton2->trigger();
    ProgramFixture::waitForRecords();
}
// Unlike open and maintain it does not wait, which lets saveAsReadsTheListingOnAWorker see the
// query still busy right after it returns.
void saveAs() {
    Form1->dxBarButton3->trigger();
}
// Waits for the listing like open, because maintenance ends by reading the listing again.
void maintain() {
    Form1->dxBarLargeButton10->click();
    ProgramFixture::waitForRecords();
}

// The leftover file the Open command is expected to delete; after a cancelled restore it is
// instead the open database.
QString placeholder(const ProgramFixture& program) {
    return program.folder.file(QStringLiteral("TempReopenDB.db"));
}

// Creates an empty database at the placeholder path, so a test can tell afterwards whether a
// command removed it.
void leavePlaceholder(const ProgramFixture& program) {
    ProgramFixture::makeDatabase(placeholder(program), {});
}

// True when the grid itself or any widget inside it, such as an in-place editor, has focus; no
// focus widget gives false.
bool gridHoldsTheFocus() {
    QWidget* focus = Form1->focusWidget();
    return focus && (focus == Form1->cxGrid1 || Form1->cxGrid1->isAncestorOf(focus));
}

// Holds a write lock on a database file from another connection while it lives.
class WriteLock {
public:
    // A second connection's BEGIN IMMEDIATE takes a reserved lock, so the program's own connection
    // cannot write until the destructor runs.
    explicit WriteLock(const QString& path) {
        sqlite3_open(QFile::encodeName(path).constData(), &m_db);
        sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    }
    // Rolls back the empty transaction and closes the connection, releasing the lock when the
    // object leaves its scope.
    ~WriteLock() {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(m_db);
    }
    // Copying is deleted so two objects can never close the same handle.
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

private:
    // Null until sqlite3_open in the constructor fills it in.
    sqlite3* m_db = nullptr;
};
} // namespace

// Each private slot is a QtTest case and each _data slot feeds rows to its namesake; every case
// builds its own ProgramFixture, so no state carries from one to the next.
class TestDatabaseFiles : public QObject {
    Q_OBJECT
private slots:
    // The integer picks an entry of the commands array below: 0 Open, 1 Save As, 2 Database
    // Maintenance.
    void refusedWhileEditing_data() {
        QTest::addColumn<int>("command");
        QTest::newRow("open") << 0;
        QTest::newRow("save as") << 1;
        QTest::newRow("maintenance") << 2;
    }
    // Each of the three commands must be refused while a record is being edited, before it asks
    // for a file or touches anything.
    void refusedWhileEditing() {
        QFETCH(int, command);
        ProgramFixture program;
        driver::startWith(program, kMine);
        leavePlaceholder(program);
        // Puts the form into edit mode; the panel check confirms it took effect before the command
        // runs.
        Form1->EditRecord->trigger();
        QCOMPARE(panel(TForm1::ModePanel), QStringLiteral("EDIT"));
        const std::function<void()> commands[] = {open, saveAs, maintain};
        commands[command]();
        // Exactly one box with the edit-mode message and no file dialog at all, so the refusal
        // comes before any file is asked for.
        QCOMPARE(program.dialogs.boxTexts(), QStringList{TForm1::editModeMessage()});
        QVERIFY(program.dialogs.fileDialogs.isEmpty());
        // The statement is still the one startWith left, not the "Select" form that Open writes,
        // so no reload took place.
        QCOMPARE(DM->FDQuery1->SQL(), QStringLiteral("SELECT * FROM tblTags"));
        // The placeholder survives, showing that Open's cleanup also comes after the edit-mode
        // check.
        QVERIFY(QFileInfo::exists(placeholder(program)));
        // Note the trailing dots; the empty-result refusal leaves "Ready" without them.
        QCOMPARE(panel(TForm1::ActivityPanel), QStringLiteral("Ready ..."));
    }

    void openMakesAnotherFileTheDatabase() {
        ProgramFixture program;
        driver::startWith(program, kMine);
        // Placed in DB, the folder the Open dialog starts in.
        const QString other = program.folder.file(QStringLiteral("DB/Other.db"));
        ProgramFixture::makeDatabase(other, {record("X", "x1", "k"), record("Y", "y1", "k")});
        leavePlaceholder(program);
        // Connection parameters without the Database= line, used to show that Open replaces only
        // the database path and keeps every other parameter.
        const auto otherLines = [] {
            QStringList lines = DM->FDConnection1->Params();
            lines.removeIf(
                [](const QString& l) { return l.startsWith(QStringLiteral("Database=")); });
            return lines;
        };
        const QStringList params = otherLines();
        // A title search in force before the Open; the listing after it is the other file's full
        // content, so the search does not carry over.
        driver::enterIn(Form1->cxTextEdit4, QStringLiteral("Alpha"));

        // Queues the answer the next file dialog returns.
        program.dialogs.chooseNextFile(other);
        open();
        QVERIFY(program.dialogs.boxes.isEmpty());
        // The fixture records each file dialog request; the first one here is the Open dialog.
        const platform::FileDialogRequest& asked = program.dialogs.fileDialogs.first();
        QCOMPARE(asked.mode, platform::FileDialogRequest::Mode::Open);
        QCOMPARE(asked.title, QStringLiteral("Open database"));
        // The initial directory is the DB folder with its trailing slash.
        QCOMPARE(asked.initialDir, program.folder.file(QStringLiteral("DB/")));
        QCOMPARE(asked.filter, QStringLiteral("Database (*.db)"));
        QCOMPARE(asked.defaultExt, QStringLiteral("db"));
        QVERIFY(asked.mustExist);

        QCOMPARE(DM->FDConnection1->database(), other);
        QCOMPARE(otherLines(), params);
        // The mixed-case "Select" form with no WHERE clause is the unfiltered statement Open
        // writes.
        QCOMPARE(DM->FDQuery1->SQL(), QStringLiteral("Select * FROM tblTags"));
        QCOMPARE(driver::sortedResultColumn("Title"), QStringList({"x1", "y1"}));
        // The status bar shows only the file name, not the path.
        QCOMPARE(panel(TForm1::DatabasePanel), QStringLiteral("Other.db"));
        QCOMPARE(panel(TForm1::RecordCountPanel), QStringLiteral("2"));
        // The group combo is rebuilt from the new file: X and Y.
        QCOMPARE(driver::comboItems(), QStringList({"X", "Y"}));
        // A successful Open deletes the leftover placeholder.
        QVERIFY(!QFileInfo::exists(placeholder(program)));
        // The data controls are enabled again once the listing is read.
        QVERIFY(!DM->FDQuery1->ControlsDisabled());
    }

    // Cancelled: only a leftover placeholder goes; the search result stays and no database
    // folder is made.
    void cancelledOpen() {
        ProgramFixture program;
        // The database sits in the folder root and the settings name it without the DB folder.
        program.makeDatabaseAt(QStringLiteral("Loose.db"), kMine);
        // Settings text with CRLF line ends, as the program's own file holds.
        program.writeSettings("[Database]\r\nFileName=Loose.db\r\n");
        program.start();
        leavePlaceholder(program);
        driver::enterIn(Form1->cxTextEdit4, QStringLiteral("Bravo"));
        // The next file dialog returns as if the user pressed Cancel.
        program.dialogs.cancelNextFileDialog();
        open();
        // The placeholder is removed even though no file was chosen.
        QVERIFY(!QFileInfo::exists(placeholder(program)));
        // The dialog's starting folder DB is not created by the cancelled Open.
        QVERIFY(!QFileInfo::exists(program.folder.file(QStringLiteral("DB"))));
        // The title search with its :titleword parameter is still the active statement.
        QCOMPARE(DM->FDQuery1->SQL(),
                 QStringLiteral("Select * FROM tblTags WHERE \"Title\" LIKE :titleword"));
        QCOMPARE(driver::resultColumn("Title"), QStringList{"Bravo"});
        QCOMPARE(panel(TForm1::DatabasePanel), QStringLiteral("Loose.db"));
        QVERIFY(program.dialogs.boxes.isEmpty());
    }

    // A file that is no keyword database: the error, and the database that was open before
    // comes back with the listing the user had, its current record, its name in the status bar
    // and its group list.
    void openOfAFileThatIsNoKeywordDatabase_data() {
        // The content bytes decide how the chosen file is made; the error column is a fragment the
        // error box must contain.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("error");
        // 16 bytes repeated 200 times, 3200 bytes of text that the engine rejects as not a
        // database.
        QTest::newRow("not a database")
            << QByteArray("just some notes\n").repeated(200) << "file is not a database";
        // Empty content selects the branch below that makes a real database without the keyword
        // table.
        QTest::newRow("no keyword table") << QByteArray() << "no such table";
    }
    void openOfAFileThatIsNoKeywordDatabase() {
        QFETCH(QByteArray, content);
        QFETCH(QString, error);
        ProgramFixture program;
        driver::startWith(program, kMine);
        leavePlaceholder(program);
        const QString chosen = program.folder.file(QStringLiteral("DB/Foreign.db"));
        // A valid database holding only a table named other, so reading tblTags fails with "no
        // such table".
        if (content.isEmpty()) {
            sqlite3* db = nullptr;
            sqlite3_open(QFile::encodeName(chosen).constData(), &db);
            sqlite3_exec(db, "CREATE TABLE other (x)", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        } else {
            program.folder.write(QStringLiteral("DB/Foreign.db"), content);
        }
        // Kept to prove the failed Open leaves the chosen file byte for byte unchanged.
        const QByteArray before = program.folder.read(QStringLiteral("DB/Foreign.db"));
        // Leaves a one-row listing, Bravo, so the test can tell the user's listing came back
        // rather than a full reload.
        driver::enterIn(Form1->cxTextEdit5, QStringLiteral("b"));
        QVERIFY(DM->FDQuery1->Locate(QStringLiteral("ID"), 2));
        // Saved to compare with the statement after the fallback.
        const QString statement = DM->FDQuery1->SQL();

        program.dialogs.chooseNextFile(chosen);
        open();
        // Exactly one error box whose text contains the engine's message, and no other box of any
        // kind.
        const QStringList errors = program.dialogs.boxTexts(BoxKind::Error);
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains(error), qPrintable(errors.first()));
        QCOMPARE(program.dialogs.boxes.size(), 1);
        QCOMPARE(program.folder.read(QStringLiteral("DB/Foreign.db")), before);

        // The connection is back on the previous file and connected.
        QCOMPARE(DM->FDConnection1->database(), driver::databasePath(program));
        QVERIFY(DM->FDConnection1->Connected());
        QCOMPARE(DM->FDQuery1->SQL(), statement);
        QCOMPARE(driver::resultColumn("Title"), QStringList{"Bravo"});
        QCOMPARE(driver::currentId(), 2);
        QCOMPARE(Form1->cxDBLabel1->text(), QStringLiteral("Bravo"));
        // The status bar shows the previous database again, not the foreign file.
        QCOMPARE(panel(TForm1::DatabasePanel), QStringLiteral("KeywordsDB.db"));
        QCOMPARE(panel(TForm1::RecordCountPanel), QStringLiteral("1"));
        QVERIFY(!DM->FDQuery1->ControlsDisabled());
        QVERIFY(DM->FDQueryGroups->Active());
        QCOMPARE(driver::comboItems(), QStringList({"Mine", "Yours"}));
        // The failed run removes nothing.
        QVERIFY(QFileInfo::exists(placeholder(program)));

        // Still usable: another database opens and the placeholder goes.
        const QString other = program.folder.file(QStringLiteral("DB/Other.db"));
        // The second Open succeeds without adding a box, so the box count stays at the single
        // error.
        ProgramFixture::makeDatabase(other, {record("X", "x1", "k")});
        program.dialogs.chooseNextFile(other);
        open();
        QCOMPARE(program.dialogs.boxes.size(), 1);
        QCOMPARE(driver::sortedResultColumn("Title"), QStringList({"x1"}));
        QCOMPARE(panel(TForm1::DatabasePanel), QStringLiteral("Other.db"));
        QVERIFY(!QFileInfo::exists(placeholder(program)));
    }

    // The previous database comes back the way Open reads one: its listing on a worker while
    // the window goes on, the error told once it is shown again with its current record.
    void fallBackReadsTheListingOnAWorker() {
        ProgramFixture program;
        // 200 records alternating Group 1 and Group 0 by i % 2, titled Batch 1 to Batch 200,
        // enough for the paced worker to stay busy for a while.
        QList<FixtureRecord> records;
        for (int i = 1; i <= 200; ++i)
            records << record(QStringLiteral("Group %1").arg(i % 2),
                              QStringLiteral("Batch %1").arg(i), QStringLiteral("k"));
        driver::startWith(program, records);
        // Record 150 is current so the fallback can be checked to restore it.
        QVERIFY(DM->FDQuery1->Locate(QStringLiteral("ID"), 150));
        program.folder.write(QStringLiteral("DB/Notes.db"),
                             QByteArray("just some notes\n").repeated(200));
        program.dialogs.chooseNextFile(program.folder.file(QStringLiteral("DB/Notes.db")));
        // The worker cannot end a statement unless the window's thread turns.
        DM->FDQuery1->setBackgroundPace(20);
        // Triggered directly rather than through open(), which would wait and hide the busy state
        // this test needs to see.
        Form1->dxBarButton2->trigger();
        const QString previous = driver::databasePath(program);
        // Turns the event loop until the connection is back on the previous file while the query
        // is busy; the 100000-turn cap ends the loop on failure and the checks below then say
        // which condition was not met.
        for (int turns = 0;
             !(DM->FDConnection1->database() == previous && DM->FDQuery1->isBusy()) &&
             turns < 100000;
             ++turns)
            QCoreApplication::processEvents();
        QVERIFY(DM->FDQuery1->isBusy());
        QCOMPARE(DM->FDConnection1->database(), previous);
        // Controls stay disabled while the worker reads.
        QVERIFY(DM->FDQuery1->ControlsDisabled());
        // No error yet: the error box comes only after the listing is back.
        QVERIFY(program.dialogs.boxes.isEmpty());

        ProgramFixture::waitForRecords();
        const QStringList errors = program.dialogs.boxTexts(BoxKind::Error);
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains(QStringLiteral("file is not a database")),
                 qPrintable(errors.first()));
        QCOMPARE(program.dialogs.boxes.size(), 1);
        // All 200 records are listed again, with record 150 current.
        QCOMPARE(panel(TForm1::RecordCountPanel), QStringLiteral("200"));
        QCOMPARE(driver::currentId(), 150);
        QCOMPARE(Form1->cxDBLabel1->text(), QStringLiteral("Batch 150"));
        QCOMPARE(panel(TForm1::DatabasePanel), QStringLiteral("KeywordsDB.db"));
        QVERIFY(!DM->FDQuery1->ControlsDisabled());
        // Both groups come back, sorted: Group 0, Group 1.
        QCOMPARE(driver::comboItems(), QStringList({"Group 0", "Group 1"}));
    }

    // The file that failed to open is never the one the next start opens.
    void failedOpenIsNotCarriedIntoTheNextStart() {
        ProgramFixture program;
        program.makeDatabaseAt(QStringLiteral("DB/Photos.db"), kMine);
        // Settings naming the database with a backslash path under DB.
        program.writeSettings("[Database]\r\nFileName=DB\\Photos.db\r\n");
        program.start();
        QCOMPARE(panel(TForm1::DatabasePanel), QStringLiteral("Photos.db"));
        // A short text file that the Open cannot read as a database.
        program.folder.write(QStringLiteral("DB/Notes.db"), QByteArray("plain notes\n"));
        program.dialogs.chooseNextFile(program.folder.file(QStringLiteral("DB/Notes.db")));
        open();
        QCOMPARE(program.dialogs.boxTexts(BoxKind::Error).size(), 1);
        // Closing writes the settings; they must still name Photos.db, not Notes.db.
        QVERIFY(program.close());
        QVERIFY(program.settings().contains("FileName=DB\\Photos.db\r\n"));

        // Clears the recorded dialogs so the next check sees only what the restart shows.
        program.dialogs.clear();
        // The restart must open Photos.db without an error.
        program.restart();
        QVERIFY(program.dialogs.boxes.isEmpty());
        QCOMPARE(DM->FDConnection1->database(),
                 program.folder.file(QStringLiteral("DB/Photos.db")));
        QCOMPARE(panel(TForm1::DatabasePanel), QStringLiteral("Photos.db"));
        QCOMPARE(driver::sortedResultColumn("Title"), QStringList({"Alpha", "Bravo", "Charlie"}));
    }

    // The copy is made while disconnected; the source stays open with its search result.
    void saveAsCopiesTheOpenDatabase() {
        ProgramFixture program;
        driver::startWith(program, kMine);
        // A keyword search followed by the title search "a"; every title contains an "a", so all
        // three rows match.
        driver::enterIn(Form1->cxTextEdit5, QStringLiteral("b c"));
        driver::enterIn(Form1->cxTextEdit4, QStringLiteral("a"));
        QCOMPARE(driver::resultColumn("Title"), QStringList({"Alpha", "Bravo", "Charlie"}));
        // Record 3 is made current; after Save As the check below expects record 1 current.
        QVERIFY(DM->FDQuery1->Locate(QStringLiteral("ID"), 3));
        const QString copy = program.folder.file(QStringLiteral("DB/Copy.db"));

        program.dialogs.chooseNextFile(copy);
        saveAs();
        QVERIFY(program.dialogs.boxes.isEmpty());
        const platform::FileDialogRequest& asked = program.dialogs.fileDialogs.first();
        QCOMPARE(asked.mode, platform::FileDialogRequest::Mode::Save);
        QCOMPARE(asked.title, QStringLiteral("Save database"));
        QCOMPARE(asked.initialDir, program.folder.file(QStringLiteral("DB/")));
        // No overwrite prompt is asked for; an existing target is instead refused with kExists, as
        // saveAsNeverReplacesAFile shows.
        QVERIFY(!asked.overwritePrompt);

        // The copy is byte for byte the open file.
        QCOMPARE(program.folder.read(QStringLiteral("DB/Copy.db")),
                 program.folder.read(QStringLiteral("DB/KeywordsDB.db")));
        QCOMPARE(ProgramFixture::queryColumn(copy, QStringLiteral("SELECT Title FROM tblTags")),
                 QStringList({"Alpha", "Bravo", "Charlie"}));
        QCOMPARE(DM->FDConnection1->database(), driver::databasePath(program));
        QVERIFY(DM->FDConnection1->Connected());
        QCOMPARE(DM->FDQuery1->SQL(),
                 QStringLiteral("Select * FROM tblTags WHERE \"Title\" LIKE :titleword"));
        // The entered text is wrapped in % for LIKE: "a" becomes "%a%".
        QCOMPARE(DM->FDQuery1->ParamByName(QStringLiteral("titleword")).asString(),
                 QStringLiteral("%a%"));
        QCOMPARE(driver::resultColumn("Title"), QStringList({"Alpha", "Bravo", "Charlie"}));
        // After the reload the first row is current, not record 3.
        QCOMPARE(driver::currentId(), 1);
        QCOMPARE(panel(TForm1::DatabasePanel), QStringLiteral("KeywordsDB.db"));
        QVERIFY(DM->FDQueryGroups->Active());
        QVERIFY(!DM->FDQuery1->ControlsDisabled());
    }

    // The source's listing comes back on the worker while the window goes on.
    void saveAsReadsTheListingOnAWorker() {
        ProgramFixture program;
        QList<FixtureRecord> records;
        for (int i = 1; i <= 200; ++i)
            records << record(QStringLiteral("Group %1").arg(i % 2),
                              QStringLiteral("Batch %1").arg(i), QStringLiteral("k"));
        driver::startWith(program, records);
        // Matches Batch 1, Batch 10 to 19 and Batch 100 to 199: 1 + 10 + 100 = 111 rows.
        driver::enterIn(Form1->cxTextEdit4, QStringLiteral("Batch 1"));
        program.dialogs.chooseNextFile(program.folder.file(QStringLiteral("DB/Copy.db")));
        // Slows the worker so its busy state lasts long enough to observe.
        DM->FDQuery1->setBackgroundPace(20);
        saveAs();
        // Busy as soon as saveAs returns, so the listing is read on a worker.
        QVERIFY(DM->FDQuery1->isBusy());
        int turnsWhileBusy = 0;
        // Counts event-loop turns while the worker is busy; the cap keeps a stuck worker from
        // hanging the test.
        for (; DM->FDQuery1->isBusy() && turnsWhileBusy < 100000; ++turnsWhileBusy)
            QCoreApplication::processEvents();
        // At least 10 turns passed while busy, so the window kept processing events.
        QVERIFY2(turnsWhileBusy >= 10, qPrintable(QString::number(turnsWhileBusy)));
        ProgramFixture::waitForRecords();
        QVERIFY(program.dialogs.boxes.isEmpty());
        QCOMPARE(panel(TForm1::RecordCountPanel), QStringLiteral("111"));
        QCOMPARE(DM->FDQuery1->ParamByName(QStringLiteral("titleword")).asString(),
                 QStringLiteral("%Batch 1%"));
        QVERIFY(DM->FDQueryGroups->Active());
        QVERIFY(!DM->FDQuery1->ControlsDisabled());
        // The copy holds all 200 rows, not just the 111 in the search result.
        QCOMPARE(ProgramFixture::queryColumn(program.folder.file(QStringLiteral("DB/Copy.db")),
                                             QStringLiteral("SELECT count(*) FROM tblTags")),
                 QStringList{"200"});
    }

    // Both an unrelated file and the open database itself must be refused.
    void saveAsNeverReplacesAFile_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("another file") << "DB/Taken.db";
        QTest::newRow("the open database") << "DB/KeywordsDB.db";
    }
    void saveAsNeverReplacesAFile() {
        QFETCH(QString, target);
        ProgramFixture program;
        driver::startWith(program, kMine);
        program.folder.write(QStringLiteral("DB/Taken.db"), "someone else's file");
        // Read after Taken.db is written, so for the second row it captures the open database's
        // bytes.
        const QByteArray before = program.folder.read(target);
        driver::enterIn(Form1->cxTextEdit4, QStringLiteral("Bravo"));

        program.dialogs.chooseNextFile(program.folder.file(target));
        saveAs();
        // Exactly the kExists text in a plain box, not an error box.
        QCOMPARE(program.dialogs.boxTexts(), QStringList{kExists});
        QCOMPARE(program.dialogs.boxes.first().kind, BoxKind::Plain);
        // The target is untouched and the search result is still listed.
        QCOMPARE(program.folder.read(target), before);
        QCOMPARE(driver::resultColumn("Title"), QStringList{"Bravo"});
        QVERIFY(!DM->FDQuery1->ControlsDisabled());
    }

    void saveAsIntoAMissingFolder() {
        ProgramFixture program;
        driver::startWith(program, kMine);
        // The Nowhere folder does not exist.
        program.dialogs.chooseNextFile(program.folder.file(QStringLiteral("Nowhere/Copy.db")));
        saveAs();
        const QStringList boxes = program.dialogs.boxTexts();
        QCOMPARE(boxes.size(), 1);
        // The text after the prefix is not fixed, so the test only requires some reason after it.
        QVERIFY2(boxes.first().startsWith(QStringLiteral("Error copying file: ")) &&
                     boxes.first().size() > QStringLiteral("Error copying file: ").size(),
                 qPrintable(boxes.first()));
        QVERIFY(!QFileInfo::exists(program.folder.file(QStringLiteral("Nowhere/Copy.db"))));
        // The open database stays active with all 3 records.
        QCOMPARE(panel(TForm1::RecordCountPanel), QStringLiteral("3"));
        QVERIFY(DM->FDQuery1->Active());
    }

    void maintenanceKeepsTheCurrentRecord() {
        ProgramFixture program;
        driver::startWith(program, kMine);
        QVERIFY(DM->FDQuery1->Locate(QStringLiteral("ID"), 2));
        // Focus is put on the search edit and the event loop turned so the change applies; the
        // focus check below then shows maintenance moves focus back to the grid.
        Form1->SearchEdit1->setFocus();
        QCoreApplication::processEvents();
        // Records the statements executed from here on.
        driver::StatementWatch watch;
        maintain();
        QCOMPARE(program.dialogs.boxTexts(), QStringList{kDone});
        QCOMPARE(program.dialogs.boxes.first().kind, BoxKind::Plain);
        QStringList maintenance = watch.statements;
        // Keeps only statements ending in a semicolon, which drops the listing queries.
        maintenance.removeIf([](const QString& s) { return !s.endsWith(QLatin1Char(';')); });
        // The three statements run in this order: ANALYZE, REINDEX, VACUUM.
        QCOMPARE(maintenance, QStringList({"ANALYZE;", "REINDEX;", "VACUUM;"}));
        // The activity panel shown while ANALYZE ran.
        QCOMPARE(watch.paintedWhen(QStringLiteral("ANALYZE")),
                 QStringLiteral("Database maintenance..."));
        // Both the form's RecordID and the query's current row are back on record 2.
        QCOMPARE(Form1->RecordID, 2);
        QCOMPARE(driver::currentId(), 2);
        QCOMPARE(Form1->cxDBLabel1->text(), QStringLiteral("Bravo"));
        QCOMPARE(DM->FDQuery1->SQL(), QStringLiteral("SELECT * FROM tblTags"));
        QCOMPARE(panel(TForm1::ActivityPanel), QStringLiteral("Ready ..."));
        QVERIFY(gridHoldsTheFocus());
        QVERIFY(!DM->FDQuery1->ControlsDisabled());
        // ANALYZE reached the file on disk: sqlite_stat1 holds a row for this table name, compared
        // as spelled.
        QCOMPARE(ProgramFixture::queryColumn(driver::databasePath(program),
                                             QStringLiteral("SELECT tbl FROM sqlite_stat1")),
                 QStringList{"TblTags"});
    }

    // The statements and the listing after them run on the worker while the window goes on.
    void maintenanceRunsOnAWorker() {
        ProgramFixture program;
        QList<FixtureRecord> records;
        // 200 records in one group so the paced worker stays busy long enough.
        for (int i = 1; i <= 200; ++i)
            records << record(QStringLiteral("G"), QStringLiteral("Batch %1").arg(i),
                              QStringLiteral("k"));
        driver::startWith(program, records);
        QVERIFY(DM->FDQuery1->Locate(QStringLiteral("ID"), 150));
        DM->FDQuery1->setBackgroundPace(20);
        // Clicked directly rather than through maintain(), which would wait and hide the busy
        // state.
        Form1->dxBarLargeButton10->click();
        QVERIFY(DM->FDQuery1->isBusy());
        QVERIFY(program.dialogs.boxes.isEmpty());
        // The activity text is shown at once, before the worker finishes.
        QCOMPARE(panel(TForm1::ActivityPanel), QStringLiteral("Database maintenance..."));
        int turnsWhileBusy = 0;
        for (; DM->FDQuery1->isBusy() && turnsWhileBusy < 100000; ++turnsWhileBusy)
            QCoreApplication::processEvents();
        // At least 10 turns while busy, so the window kept running during maintenance.
        QVERIFY2(turnsWhileBusy >= 10, qPrintable(QString::number(turnsWhileBusy)));
        ProgramFixture::waitForRecords();
        QCOMPARE(program.dialogs.boxTexts(), QStringList{kDone});
        QCOMPARE(driver::currentId(), 150);
        QCOMPARE(panel(TForm1::RecordCountPanel), QStringLiteral("200"));
        QCOMPARE(panel(TForm1::ActivityPanel), QStringLiteral("Ready ..."));
        QVERIFY(!DM->FDQuery1->ControlsDisabled());
    }

    // The search in force comes back with its values, so the same hits are listed.
    void maintenanceKeepsASearchResult() {
        ProgramFixture program;
        driver::startWith(program, kMine);
        // The keyword search "a;c" leaves no rows.
        driver::enterIn(Form1->cxTextEdit5, QStringLiteral("a;c"));
        QCOMPARE(driver::resultColumn("Title"), QStringList{});
        // The title search "r" then lists Bravo and Charlie.
        driver::enterIn(Form1->cxTextEdit4, QStringLiteral("r"));
        QCOMPARE(driver::resultColumn("Title"), QStringList({"Bravo", "Charlie"}));
        QVERIFY(DM->FDQuery1->Locate(QStringLiteral("ID"), 3));
        maintain();
        QCOMPARE(program.dialogs.boxTexts(), QStringList{kDone});
        // After maintenance the same two hits are listed, with record 3 current.
        QCOMPARE(driver::resultColumn("Title"), QStringList({"Bravo", "Charlie"}));
        QCOMPARE(driver::currentId(), 3);
        QCOMPARE(panel(TForm1::RecordCountPanel), QStringLiteral("2"));
    }

    void maintenanceRefusedOnAnEmptyResult() {
        ProgramFixture program;
        driver::startWith(program, kMine);
        // No title contains "zebra", so the listing is empty.
        driver::enterIn(Form1->cxTextEdit4, QStringLiteral("zebra"));
        // Set to a record ID in advance to show the refusal resets it to -1.
        Form1->RecordID = 7;
        driver::StatementWatch watch;
        maintain();
        QCOMPARE(program.dialogs.boxTexts(), QStringList{kEmpty});
        QCOMPARE(Form1->RecordID, -1);
        // No statement at all runs for an empty result.
        QVERIFY(watch.statements.isEmpty());
        // "Ready" without the trailing dots after this refusal.
        QCOMPARE(panel(TForm1::ActivityPanel), QStringLiteral("Ready"));
    }

    // Another process holds the file: the error comes after the listing is back.
    void maintenanceOnALockedDatabase() {
        ProgramFixture program;
        driver::startWith(program, kMine);
        QVERIFY(DM->FDQuery1->Locate(QStringLiteral("ID"), 3));
        // The wait for the other process is the engine's; here it gives up at once.
        sqlite3_busy_timeout(DM->FDConnection1->handle(), 0);
        {
            // The lock lives only for the maintenance call and is released at the end of the
            // block.
            WriteLock lock(driver::databasePath(program));
            maintain();
        }
        // No success box; exactly one error box whose text mentions the lock.
        QVERIFY(!program.dialogs.boxTexts().contains(kDone));
        const QStringList errors = program.dialogs.boxTexts(BoxKind::Error);
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains(QStringLiteral("locked")), qPrintable(errors.first()));
        // The listing is back with record 3 current and all 3 records counted.
        QVERIFY(DM->FDQuery1->Active());
        QCOMPARE(driver::currentId(), 3);
        QCOMPARE(panel(TForm1::ActivityPanel), QStringLiteral("Ready ..."));
        QCOMPARE(panel(TForm1::RecordCountPanel), QStringLiteral("3"));
        QVERIFY(!DM->FDQuery1->ControlsDisabled());
    }

    // Our own archive restored into a fresh installation; the Open at its end picks the
    // restored database and the placeholder goes.
    void restoreEndsWithTheRestoredDatabaseOpen() {
        // The archive lives outside the fixture folders, so it is not part of the tree that is
        // backed up and restored.
        QTemporaryDir outside;
        const QString archive = outside.filePath(QStringLiteral("Backup.zip"));
        {
            // The first fixture is destroyed at the end of this block, before the program under
            // test starts.
            ProgramFixture first;
            first.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"),
                                 {record("Nature", "Fern", "fern"), record("City", "Bridge", "b")});
            // Archives the whole fixture folder, including DB/KeywordsDB.db.
            TBackupForm::CreateBackupArchive(first.folder.path(), archive);
        }
        ProgramFixture program;
        // The current database has different content, so the check below can tell the restored one
        // apart.
        driver::startWith(program, {record("Mine", "Current", "c")});
        BackupForm->show();
        // Two queued answers: the archive for the restore's file dialog, then the database path
        // for the Open at its end.
        program.dialogs.chooseNextFile(archive);
        program.dialogs.chooseNextFile(driver::databasePath(program));
        // The restore button is found by its object name.
        BackupForm->findChild<QPushButton*>(QStringLiteral("cxButton3"))->click();
        ProgramFixture::waitForRecords();

        // The only box is the extraction message.
        QCOMPARE(program.dialogs.boxTexts(), QStringList{kExtracted});
        QCOMPARE(program.dialogs.fileDialogs.last().title, QStringLiteral("Open database"));
        QVERIFY(!QFileInfo::exists(placeholder(program)));
        QCOMPARE(DM->FDConnection1->database(), driver::databasePath(program));
        // The restored content is listed, not the Current record.
        QCOMPARE(driver::sortedResultColumn("Title"), QStringList({"Bridge", "Fern"}));
        QCOMPARE(driver::comboItems(), QStringList({"City", "Nature"}));
        QCOMPARE(panel(TForm1::DatabasePanel), QStringLiteral("KeywordsDB.db"));
        // Hides the form so it is not left shown.
        BackupForm->hide();
    }

    // Open cancelled after a restore: the placeholder is the open database and stays until
    // another database is opened.
    void placeholderStaysWhileItIsOpen() {
        QTemporaryDir outside;
        const QString archive = outside.filePath(QStringLiteral("Backup.zip"));
        {
            ProgramFixture first;
            first.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), {record("N", "Fern", "f")});
            TBackupForm::CreateBackupArchive(first.folder.path(), archive);
        }
        ProgramFixture program;
        driver::startWith(program, {record("Mine", "Current", "c")});
        BackupForm->show();
        program.dialogs.chooseNextFile(archive);
        // The Open that follows the extraction is cancelled.
        program.dialogs.cancelNextFileDialog();
        BackupForm->findChild<QPushButton*>(QStringLiteral("cxButton3"))->click();
        BackupForm->hide();
        // The placeholder remains and is the open database, with 0 records.
        QVERIFY(QFileInfo::exists(placeholder(program)));
        QCOMPARE(DM->FDConnection1->database(), placeholder(program));
        QCOMPARE(panel(TForm1::RecordCountPanel), QStringLiteral("0"));

        // Opening the real database removes the placeholder and lists the restored record.
        program.dialogs.chooseNextFile(driver::databasePath(program));
        open();
        QVERIFY(!QFileInfo::exists(placeholder(program)));
        QCOMPARE(driver::resultColumn("Title"), QStringList{"Fern"});
    }
};

// QTEST_MAIN supplies main, creating the application and running every test slot; the moc include
// is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestDatabaseFiles)
#include "tst_database_files.moc"
