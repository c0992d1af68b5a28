// The record store: New, the group list, the record count and the grid's binding.
#include "ProgramFixture.h"
#include "RecordDriver.h"

#include "keyword_db/DMUnit.h"
#include "keyword_db/Unit1.h"
#include "platform/core/Error.h"
#include "platform/core/HandlerGuard.h"
#include "platform/dataset/Dataset.h"
#include "platform/grid/DBGrid.h"
#include "platform/richtext/RichEdit.h"
#include "platform/widgets/StatusBar.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QTest>

using platform::BoxKind;

namespace {
const QString kEditMode = QStringLiteral(
    "You are in EDIT mode.\rPlease update database or click Cancel button before leaving Create "
    "section!");

FixtureRecord record(const char* group, const char* title) {
    return {QLatin1String(group), QLatin1String(title), QStringLiteral("tags"),
            QByteArray("{\\rtf1\\ansi ") + title + "\\par}"};
}

QStringList comboItems() {
    QStringList items;
    for (int i = 0; i < Form1->GroupCombo->count(); ++i)
        items << Form1->GroupCombo->itemText(i);
    return items;
}

QString tableSql(const QString& db) {
    const QStringList sql = ProgramFixture::queryColumn(
        db,
        QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'TblTags' OR name = 'tblTags'"));
    return sql.value(0);
}
} // namespace

class TestRecordStore : public QObject {
    Q_OBJECT
private slots:
    // New pointed at files of every kind it may meet.
    void newOnExistingKeywordDatabaseOpensItUnchanged() {
        // Pointing New at a file that already holds the keyword table opens it as it is. The
        // default database has one record, so the count panel reads 1 first, and reads 2 once
        // Other.db is the connection.
        ProgramFixture program;
        program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), {record("B", "one")});
        const QString other = program.folder.file(QStringLiteral("DB/Other.db"));
        ProgramFixture::makeDatabase(other, {record("X", "a"), record("Y", "b")});
        program.start();
        QCOMPARE(Form1->StatusBar1->panelText(TForm1::RecordCountPanel), QStringLiteral("1"));

        // Queues the path that the next file dialog returns, so NewButtonClick gets it without any
        // user input.
        program.dialogs.chooseNextFile(other);
        Form1->NewButtonClick();
        // The listing reopens after the click handler returns, so the panels and the combo are
        // read only after the records arrive.
        ProgramFixture::waitForRecords();
        QCOMPARE(program.dialogs.boxTexts(),
                 QStringList{QStringLiteral("Database successfully opened.")});
        QCOMPARE(DM->FDConnection1->database(), other);
        QCOMPARE(DM->FDQuery1->SQL(), QStringLiteral("Select * FROM TblTags"));
        QCOMPARE(Form1->StatusBar1->panelText(TForm1::DatabasePanel), QStringLiteral("Other.db"));
        QCOMPARE(Form1->StatusBar1->panelText(TForm1::RecordCountPanel), QStringLiteral("2"));
        QCOMPARE(comboItems(), QStringList({QStringLiteral("X"), QStringLiteral("Y")}));
        // Reads the file through its own connection, so the two rows are checked on disk as well
        // as in the listing.
        QCOMPARE(ProgramFixture::queryColumn(other, QStringLiteral("SELECT count(*) FROM tblTags")),
                 QStringList{QStringLiteral("2")});
        // Every connect of the run is fully synchronous.
        DM->FDQuery1->setSQL(QStringLiteral("PRAGMA synchronous"));
        DM->FDQuery1->Open();
        QCOMPARE(DM->FDQuery1->FieldByName(QStringLiteral("synchronous")).asInteger(), 2);
    }

    void newAddsTheTableToAForeignDatabase() {
        ProgramFixture program;
        program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), {});
        const QString foreign = program.folder.file(QStringLiteral("DB/Foreign.db"));
        ProgramFixture::makeDatabase(foreign, {});
        // Swap the keyword table for someone else's.
        { ProgramFixture::queryColumn(foreign, QStringLiteral("SELECT 1")); }
        QFile::remove(foreign);
        // An empty file is a valid, empty SQLite database, so New finds no keyword table in it and
        // has to create one.
        program.folder.write(QStringLiteral("DB/Foreign.db"), QByteArray());
        program.start();

        program.dialogs.chooseNextFile(foreign);
        Form1->NewButtonClick();
        ProgramFixture::waitForRecords();
        QVERIFY(program.dialogs.boxTexts(BoxKind::Error).isEmpty());
        QCOMPARE(program.dialogs.boxTexts().last(),
                 QStringLiteral("Database successfully opened."));
        // The statement SQLite stored must use the TblTags spelling and an autoincrementing ID.
        // tableSql gives an empty string when the table is missing, so startsWith also fails then.
        QVERIFY(tableSql(foreign).startsWith(
            QStringLiteral("CREATE TABLE TblTags (ID INTEGER PRIMARY KEY AUTOINCREMENT")));
        QCOMPARE(Form1->StatusBar1->panelText(TForm1::RecordCountPanel), QStringLiteral("0"));
        QCOMPARE(Form1->StatusBar1->panelText(TForm1::DatabasePanel), QStringLiteral("Foreign.db"));
    }

    void newCreatesAMissingFileAndFolder() {
        ProgramFixture program;
        program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), {record("A", "t")});
        program.start();
        // Fresh.db does not exist yet; New has to create the file and its table.
        const QString fresh = program.folder.file(QStringLiteral("DB/Fresh.db"));
        program.dialogs.chooseNextFile(fresh);
        Form1->NewButtonClick();
        ProgramFixture::waitForRecords();
        QVERIFY(QFile::exists(fresh));
        QVERIFY(!tableSql(fresh).isEmpty());
        QCOMPARE(Form1->StatusBar1->panelText(TForm1::RecordCountPanel), QStringLiteral("0"));
        // The new table has no rows, so the group refill leaves the combo without items.
        QCOMPARE(Form1->GroupCombo->count(), 0);
    }

    void newOnAFileThatIsNotADatabase() {
        ProgramFixture program;
        program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), {record("A", "t")});
        const QString junk = program.folder.file(QStringLiteral("DB/notes.db"));
        // The line is 28 bytes, so 50 copies give a 1400-byte file. Unlike the empty Foreign.db
        // above, this is not empty, so SQLite rejects it with its "file is not a database" error.
        const QByteArray junkBytes = QByteArray("plain notes, not a database\n").repeated(50);
        program.folder.write(QStringLiteral("DB/notes.db"), junkBytes);
        program.start();
        QCOMPARE(comboItems(), QStringList{QStringLiteral("A")});

        program.dialogs.chooseNextFile(junk);
        // New is expected to fail here, so the click runs through platform::runGuarded and exactly
        // one error box is expected.
        platform::runGuarded([] { Form1->NewButtonClick(); });
        ProgramFixture::waitForRecords();
        const QStringList errors = program.dialogs.boxTexts(BoxKind::Error);
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains(QStringLiteral("file is not a database")),
                 qPrintable(errors.first()));
        QVERIFY(
            !program.dialogs.boxTexts().contains(QStringLiteral("Database successfully opened.")));
        // Nothing of the user's file was touched.
        QCOMPARE(program.folder.read(QStringLiteral("DB/notes.db")), junkBytes);
        // The reopening failed as well, so the group list keeps what it had.
        QCOMPARE(comboItems(), QStringList{QStringLiteral("A")});
    }

    void cancelledNewReopensTheListing() {
        ProgramFixture program;
        program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"),
                               {record("A", "one"), record("B", "two")});
        program.start();
        // A search result gives way to the full listing.
        DM->FDQuery1->setSQL(
            QStringLiteral("Select * FROM tblTags WHERE \"Title\" LIKE :titleword"));
        DM->FDQuery1->ParamByName(QStringLiteral("titleword")).setAsString(QStringLiteral("%two%"));
        DM->FDQuery1->Open();
        QCOMPARE(Form1->StatusBar1->panelText(TForm1::RecordCountPanel), QStringLiteral("1"));
        // This marker shows that a cancelled New writes nothing to the activity panel.
        Form1->StatusBar1->setPanelText(TForm1::ActivityPanel, QStringLiteral("untouched"));

        // Cancelling the dialog still swaps the filtered statement for the full listing, "Select *
        // FROM TblTags", so the count goes back from 1 to 2 and no box is shown.
        program.dialogs.cancelNextFileDialog();
        Form1->NewButtonClick();
        ProgramFixture::waitForRecords();
        QVERIFY(program.dialogs.boxes.isEmpty());
        QCOMPARE(DM->FDQuery1->SQL(), QStringLiteral("Select * FROM TblTags"));
        QCOMPARE(Form1->StatusBar1->panelText(TForm1::RecordCountPanel), QStringLiteral("2"));
        QCOMPARE(Form1->StatusBar1->panelText(TForm1::DatabasePanel),
                 QStringLiteral("KeywordsDB.db"));
        QCOMPARE(Form1->StatusBar1->panelText(TForm1::ActivityPanel), QStringLiteral("untouched"));
        // Checks the options the first dialog was opened with: its title, keeping the current
        // folder, and no overwrite prompt.
        QCOMPARE(program.dialogs.fileDialogs.first().title, QStringLiteral("Create new database"));
        QVERIFY(program.dialogs.fileDialogs.first().keepCurrentDir);
        QVERIFY(!program.dialogs.fileDialogs.first().overwritePrompt);
    }

    void newRefusedWhileEditing() {
        ProgramFixture program;
        program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), {record("A", "one")});
        program.start();
        // With the mode panel reading EDIT, New shows only the edit-mode box. It opens no file
        // dialog and keeps the start-up statement, which is spelled "SELECT * FROM tblTags", not
        // New's "Select * FROM TblTags".
        Form1->StatusBar1->setPanelText(TForm1::ModePanel, QStringLiteral("EDIT"));
        Form1->NewButtonClick();
        ProgramFixture::waitForRecords();
        QCOMPARE(program.dialogs.boxTexts(), QStringList{kEditMode});
        QVERIFY(program.dialogs.fileDialogs.isEmpty());
        QCOMPARE(DM->FDQuery1->SQL(), QStringLiteral("SELECT * FROM tblTags"));
    }

    void groupListFollowsTheEngineOrder() {
        ProgramFixture program;
        program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"),
                               {record("beta", "1"), record("Alpha", "2"), record("alpha", "3"),
                                record("Beta", "4"), record("beta", "5"), record(" Alpha", "6")});
        program.start();
        // Six rows give five items, because "beta" appears twice. The order is the engine's byte
        // order: the leading space (0x20) sorts before 'A' (0x41), and capitals sort before
        // lower-case letters.
        QCOMPARE(comboItems(), QStringList({QStringLiteral(" Alpha"), QStringLiteral("Alpha"),
                                            QStringLiteral("Beta"), QStringLiteral("alpha"),
                                            QStringLiteral("beta")}));
        // A typed group name is not listed by a refill and stays in the box.
        Form1->GroupCombo->setEditText(QStringLiteral("Typed"));
        // A refill replaces only the items. The typed edit text stays, and the count stays at 5.
        Form1->PopuniGroupCombo(Form1->GroupCombo);
        QCOMPARE(Form1->GroupCombo->count(), 5);
        QCOMPARE(Form1->GroupCombo->currentText(), QStringLiteral("Typed"));
    }

    // The group list is what the group statement gives on the file. Taken from the listing's
    // rows while they are what the file holds and the engine would compare the names byte for
    // byte; otherwise the statement runs.
    void groupListIsTheStatementsResult_data() {
        // Each row gives the definition of the Group column, a statement another connection runs
        // on the file, whether that runs before start, and whether the group statement itself must
        // run.
        QTest::addColumn<QString>("groupColumn");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("changeBeforeStart");
        QTest::addColumn<bool>("statementRuns");
        const QString plain = QStringLiteral("\"Group\" VARCHAR NOT NULL");
        // Nothing changes the file, so the rows already loaded match it and no SELECT DISTINCT is
        // expected.
        QTest::newRow("listing unchanged") << plain << QString() << false << false;
        QTest::newRow("another program added a group")
            << plain
            << QStringLiteral("INSERT INTO tblTags (\"Group\", Title, Keys) VALUES "
                              "('Added', 't', 'k')")
            << false << true;
        QTest::newRow("another program renamed a group")
            << plain << QStringLiteral("UPDATE tblTags SET \"Group\" = 'renamed' WHERE ID = 1")
            << false << true;
        // This change comes before start, so the listing already holds the blob. The statement
        // must still run, because the rows are not plain text names.
        QTest::newRow("a group stored as a blob")
            << plain << QStringLiteral("UPDATE tblTags SET \"Group\" = x'42' WHERE ID = 2") << true
            << true;
        // With NOCASE the engine would not compare names byte for byte, so the rows loaded at
        // start cannot stand in for the statement.
        QTest::newRow("names compared without case")
            << QStringLiteral("\"Group\" VARCHAR NOT NULL COLLATE NOCASE") << QString() << false
            << true;
    }
    void groupListIsTheStatementsResult() {
        QFETCH(QString, groupColumn);
        QFETCH(QString, change);
        QFETCH(bool, changeBeforeStart);
        QFETCH(bool, statementRuns);
        // Writes through a separate connection, so the program's listing does not see the change
        // until it queries again.
        const auto changeFile = [&](const QString& db) {
            platform::Connection outside;
            outside.setDatabase(db);
            platform::Query query(&outside);
            query.setSQL(change);
            query.ExecSQL();
        };
        ProgramFixture program;
        const QString db = program.folder.file(QStringLiteral("DB/KeywordsDB.db"));
        // The table is built by hand here, not through makeDatabaseAt, so the DB folder has to be
        // created first.
        QDir().mkpath(QFileInfo(db).absolutePath());
        {
            platform::Connection outside;
            outside.setDatabase(db);
            platform::Query make(&outside);
            make.setSQL(QStringLiteral("CREATE TABLE tblTags (ID INTEGER PRIMARY KEY "
                                       "AUTOINCREMENT, %1, Title VARCHAR NOT NULL, Keys VARCHAR "
                                       "NOT NULL, Datum DATE, AllKeys BLOB, Selected BOOLEAN "
                                       "DEFAULT FALSE)")
                            .arg(groupColumn));
            make.ExecSQL();
            // The names cover duplicates, case variants, a leading blank, accented capitals and
            // small letters, and an empty name. The literals are read back as UTF-8.
            for (const char* group : {"beta", "Alpha", "alpha", "Beta", " Alpha", "\u00c9lan",
                                      "\u00e9lan", "", "Zulu", "beta"}) {
                make.setSQL(QStringLiteral("INSERT INTO tblTags (\"Group\", Title, Keys) VALUES "
                                           "(:g, 'title', 'tags')"));
                make.ParamByName(QStringLiteral("g")).setAsString(QString::fromUtf8(group));
                make.ExecSQL();
            }
        }
        if (!change.isEmpty() && changeBeforeStart)
            changeFile(db);
        program.start();
        // A change made after start leaves the loaded listing out of step with the file, so the
        // refill has to query.
        if (!change.isEmpty() && !changeBeforeStart)
            changeFile(db);
        // The watch records the statements run from here on. paintedWhen gives "<statement not
        // run>" when none matching the text ran.
        driver::StatementWatch watch;
        Form1->PopuniGroupCombo(Form1->GroupCombo);
        // The expected list is the group statement run directly on the file, so the combo has to
        // match the engine's own order and set.
        const QStringList expected =
            ProgramFixture::queryColumn(db, QString::fromLatin1(keyword_db::sql::Groups));
        // Ten inserted names give more than four distinct groups under either collation, so an
        // empty result cannot pass by matching an empty combo.
        QVERIFY(expected.size() >= 4);
        QCOMPARE(comboItems(), expected);
        QCOMPARE(watch.paintedWhen(QStringLiteral("SELECT DISTINCT")) !=
                     QLatin1String("<statement not run>"),
                 statementRuns);
    }

    void emptyTableShowsNothing() {
        ProgramFixture program;
        program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), {});
        program.start();
        QCOMPARE(Form1->StatusBar1->panelText(TForm1::RecordCountPanel), QStringLiteral("0"));
        // With no current row, both bound labels and the viewer must stay blank.
        QVERIFY(Form1->cxDBLabel1->text().isEmpty());
        QVERIFY(Form1->cxDBLabel2->text().isEmpty());
        QVERIFY(Form1->cxDBRichEdit1->plainText().isEmpty());
    }

    void viewerFollowsTheCurrentRecord() {
        ProgramFixture program;
        program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"),
                               {record("G", "Zebra"), record("G", "Apple"), record("G", "Mango")});
        program.start();
        QVERIFY(Form1->cxDBRichEdit1->isReadOnly());
        QCOMPARE(Form1->cxDBLabel1->text(), QStringLiteral("Zebra")); // the engine's first row
        QVERIFY(DM->FDQuery1->Locate(QStringLiteral("ID"), 2));
        QCOMPARE(Form1->cxDBLabel1->text(), QStringLiteral("Apple"));
        // record() wraps the title in a one-paragraph RTF summary, so the viewer's plain text
        // trimmed is just the title.
        QCOMPARE(Form1->cxDBRichEdit1->plainText().trimmed(), QStringLiteral("Apple"));
        QVERIFY(Form1->cxDBLabel1->font().bold());
    }

    void gridPopupCarriesItsThreeItems() {
        ProgramFixture program;
        program.create();
        QStringList texts;
        for (QAction* action : Form1->GridPopup->actions())
            texts << (action->isSeparator() ? QStringLiteral("-")
                                            : action->objectName() + ':' + action->text());
        QCOMPARE(texts,
                 QStringList({QStringLiteral("EditRecord:Edit Record"),
                              QStringLiteral("ExportRecord:Export Record"), QStringLiteral("-"),
                              QStringLiteral("DeleteRecord:Delete Record")}));
    }
};

QTEST_MAIN(TestRecordStore)
#include "tst_record_store.moc"
