// Start-up and close of the program: settings read at the first showing, written at close.
#include "ProgramFixture.h"
#include "RecordDriver.h"

#include "keyword_db/AboutUnit.h"
#include "keyword_db/BackupUnit.h"
#include "keyword_db/DMUnit.h"
#include "keyword_db/GroupUnit.h"
#include "keyword_db/SettingsUnit.h"
#include "keyword_db/Unit1.h"
#include "platform/dataset/Dataset.h"
#include "platform/richtext/RichEdit.h"
#include "platform/widgets/CardPanel.h"
#include "platform/widgets/Memo.h"
#include "platform/widgets/StatusBar.h"
#include "tagger/AITaggerPro.h"
#include "tagger/AIVidTagger.h"
#include "tagger/DictEditUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using platform::BoxKind;
using platform::BoxResult;

namespace {
// The frame of a window that keeps its designed client size of 1072 x 767 at 0,0, grown where
// needed to the outer minimum of 1067 x 806, around whatever frame the desktop draws.
QRect designedFrame() {
    // The difference between the outer frame and the client area is whatever the desktop's
    // decorations add. With a frame of 16 x 39 the designed size becomes 1088 x 806; with no
    // decorations 1072 x 767 is raised to 1072 x 806 by expandedTo.
    const QSize frame = Form1->frameGeometry().size() - Form1->size();
    // The position is always 0,0, so this rectangle fits only runs whose settings give no
    // position.
    return QRect(QPoint(0, 0), (QSize(1072, 767) + frame).expandedTo(QSize(1067, 806)));
}

// The plain box shown at start when the database file named in the settings, or the default one,
// is absent; it is compared with the recorded box texts word for word.
const QString kMissingDb =
    QStringLiteral("The database file does not exist! Create a new or open an existing database.");
// The \r\n is part of the expected text. The question comes only when the summary box holds
// something other than blanks and breaks.
const QString kCloseQuestion = QStringLiteral(
    "Data in BatchSummary field will be lost if you close application before you save.\r\nDo you "
    "want to exit without saving?");

// The fourth field goes into the summary column as raw RTF bytes. The tests below read ID 1 as
// "Forest walk", ID 2 as "Bridges" and ID 3 as the last row, so they rely on the IDs following
// this order from 1. Two rows share "Nature", which gives two groups.
QList<FixtureRecord> threeRecords() {
    return {{QStringLiteral("Nature"), QStringLiteral("Forest walk"), QStringLiteral("tree, moss"),
             QByteArray("{\\rtf1\\ansi {\\b FOREST WALK}\\par}")},
            {QStringLiteral("City"), QStringLiteral("Bridges"), QStringLiteral("river, steel"),
             QByteArray("{\\rtf1\\ansi BRIDGES\\par}")},
            {QStringLiteral("Nature"), QStringLiteral("Alpine lake"), QStringLiteral("water"),
             QByteArray("{\\rtf1\\ansi ALPINE LAKE\\par}")}};
}

// The ID of the row the main query stands on, read as 64 bits so it can be compared with qint64
// test data.
qint64 currentId() {
    return DM->FDQuery1->FieldByName(QStringLiteral("ID")).asLargeInt();
}

// The order follows the [SpellCheck] keys as they are written at close: SpellAsYouType,
// SpellTitle, SpellDesc, SpellKeys, SpellSummary, SpellBatchTitle, SpellBatchKeys. The expected
// lists in the tests below index into it by that order.
QList<QCheckBox*> spellBoxes() {
    return {Form1->CheckBox7, Form1->CheckBox1, Form1->CheckBox2, Form1->CheckBox3,
            Form1->CheckBox4, Form1->CheckBox5, Form1->CheckBox6};
}
} // namespace

// Each slot builds its own ProgramFixture, so every case starts from fresh windows, a fresh folder
// and a fresh settings file.
class TestProgramLife : public QObject {
    Q_OBJECT
private slots:
    void everyWindowIsCreatedHiddenBeforeTheFirstShowing() {
        ProgramFixture program;
        // create() builds every window without showing any of them, unlike start() below, so this
        // case sees the state before any settings or database are read.
        program.create();
        const QList<QPair<QWidget*, QString>> windows = {
            {Form1, QStringLiteral("Quillmark")},
            {BackupForm, QStringLiteral("Backup and Restore")},
            {AboutFrm, QStringLiteral("About")},
            {GroupFrm, QStringLiteral("Group Administration")},
            {SettingsFrm, QStringLiteral("Settings")},
            {frmTaggerPro, QStringLiteral("AI Image Tagger")},
            {frmDictEditor, QStringLiteral("Getty dictionary editor")},
            {frmAIVidTagger, QStringLiteral("AI Video Tagger")}};
        for (const auto& [window, caption] : windows) {
            QVERIFY(window);
            QCOMPARE(window->windowTitle(), caption);
            // The caption is passed as the failure message so a failing row names its window.
            QVERIFY2(!window->isVisible(), qPrintable(caption));
        }
        // The data module's queries and connection already exist at this point, but the connection
        // is still closed.
        QVERIFY(DM && DM->FDQuery1 && DM->FDQueryGroups && DM->FDConnection1);
        // Nothing is read before the first showing.
        QCOMPARE(Form1->TitleMax, 0);
        // Before any reading the key is empty; after a run without a stored key it reads "No", as
        // in the first-run case.
        QCOMPARE(Form1->APIKey, QString());
        QVERIFY(!DM->FDConnection1->Connected());
        // "No" stands in the record panel until a listing finishes; after an empty database it
        // reads "0".
        QCOMPARE(Form1->StatusBar1->panelText(TForm1::RecordCountPanel), QStringLiteral("No"));
        // The create card is in front until start switches to the search card.
        QCOMPARE(Form1->CardPanel1->ActiveCard(), Form1->CreateCard);
        QVERIFY(SummaryStream);
        // Seven panels in a fixed order; both the count and the text of each one are checked.
        const QStringList panels = {QStringLiteral("Ready ..."),
                                    QStringLiteral("Mode:"),
                                    QStringLiteral("BROWSE"),
                                    QStringLiteral("Database:"),
                                    QString(),
                                    QStringLiteral("Records:"),
                                    QStringLiteral("No")};
        QCOMPARE(Form1->StatusBar1->panelCount(), panels.size());
        for (int i = 0; i < panels.size(); ++i)
            QCOMPARE(Form1->StatusBar1->panelText(i), panels[i]);
    }

    void firstRunCreatesDatabaseThroughNew() {
        ProgramFixture program;
        // The next file dialog is answered with this path, so the program's "Create new database"
        // step makes the file there.
        program.dialogs.chooseNextFile(program.folder.file(QStringLiteral("DB/KeywordsDB.db")));
        program.start();

        // Exactly two boxes, in this order: the missing-file notice, then the success message
        // after creation.
        QCOMPARE(program.dialogs.boxTexts(),
                 QStringList({kMissingDb, QStringLiteral("Database successfully opened.")}));
        // The missing-file notice is a plain box, not an error.
        QCOMPARE(program.dialogs.boxes.first().kind, BoxKind::Plain);
        QCOMPARE(program.dialogs.fileDialogs.size(), 1);
        QCOMPARE(program.dialogs.fileDialogs.first().title, QStringLiteral("Create new database"));
        QCOMPARE(program.dialogs.fileDialogs.first().initialDir,
                 program.folder.file(QStringLiteral("DB/")));

        const QString db = program.folder.file(QStringLiteral("DB/KeywordsDB.db"));
        // The table is checked by reading the file directly, apart from the program's own
        // connection.
        QCOMPARE(
            ProgramFixture::queryColumn(
                db, QStringLiteral(
                        "SELECT name FROM sqlite_master WHERE type='table' AND name='TblTags'")),
            QStringList{QStringLiteral("TblTags")});
        QCOMPARE(Form1->StatusBar1->panelText(TForm1::DatabasePanel),
                 QStringLiteral("KeywordsDB.db"));
        QCOMPARE(Form1->StatusBar1->panelText(TForm1::RecordCountPanel), QStringLiteral("0"));
        QCOMPARE(Form1->StatusBar1->panelText(TForm1::ModePanel), QStringLiteral("BROWSE"));

        // Defaults of a run without a settings file.
        QCOMPARE(Form1->TitleMax, 80);
        // Defaults of 80, 200 and 50 apply when the settings file has no [TextMax] section.
        QCOMPARE(Form1->DescriptionMax, 200);
        QCOMPARE(Form1->KeywordsMax, 50);
        QCOMPARE(Form1->Label7->text(), QStringLiteral("80"));
        QCOMPARE(Form1->Label12->text(), QStringLiteral("200"));
        QCOMPARE(Form1->Label9->text(), QStringLiteral("0"));
        // The edit limits are set from the limits read at start, so the title box takes at most 80
        // characters here.
        QCOMPARE(Form1->cxTextEdit1->maxLength(), 80);
        QCOMPARE(Form1->cxMemo1->maxLength(), 200);
        // With no [SpellCheck] section every box starts checked.
        for (QCheckBox* box : spellBoxes())
            QVERIFY2(box->isChecked(), qPrintable(box->objectName()));
        // The cast is needed because the size is held in a narrow type; see the 266 case below.
        QCOMPARE(int(Form1->AnnotationFontSize), 10);
        QCOMPARE(Form1->AnnotationFontStyle, QStringLiteral("Regular"));
        QCOMPARE(Form1->AnnotationFontColor, 0);
        QCOMPARE(Form1->AICounter, 0);
        // "No" is what the key reads as when none is stored; at close it means "keep whatever is
        // stored", as geminiKeyRules shows.
        QCOMPARE(Form1->APIKey, QStringLiteral("No"));
        QCOMPARE(Form1->CardPanel1->ActiveCard(), Form1->SearchCard);
        // Without a [MainForm] section the window takes the designed frame.
        QCOMPARE(Form1->frameGeometry(), designedFrame());
    }

    // The settings name a file that is gone and the create dialog is cancelled: the program runs
    // on without a database, and the remaining start steps still run.
    void cancelledNewAtStartRunsWithoutDatabase() {
        ProgramFixture program;
        // Settings are written as raw bytes with CRLF endings and backslashes in paths, as the
        // program writes them itself.
        program.writeSettings("[Database]\r\nFileName=DB\\Gone.db\r\n");
        program.dialogs.cancelNextFileDialog();
        program.start();

        QCOMPARE(program.dialogs.boxTexts(), QStringList{kMissingDb});
        QCOMPARE(Form1->StatusBar1->panelText(TForm1::DatabasePanel), QString());
        QVERIFY(DM->FDQuery1->IsEmpty());
        QCOMPARE(Form1->GroupCombo->count(), 0);
        QCOMPARE(Form1->TitleMax, 80); // the later steps ran all the same
        // Cancelling creates no file.
        QVERIFY(!QFile::exists(program.folder.file(QStringLiteral("DB/Gone.db"))));

        // close() returns true only when the window really closed; a refused close returns false.
        QVERIFY(program.close());
        // The stored file name is written back unchanged even though it never opened.
        QVERIFY(program.settings().contains("[Database]\r\nFileName=DB\\Gone.db\r\n"));
        // With no current record the stored ID is -1.
        QVERIFY(program.settings().contains("[ActiveRecord]\r\nID=-1\r\n"));
    }

    void startWithDatabaseAndFullSettings() {
        ProgramFixture program;
        program.makeDatabaseAt(QStringLiteral("DB/Photos.db"), threeRecords());
        // The spellings of the booleans differ on purpose; the check below shows which of them
        // count as true.
        program.writeSettings(
            "[MainForm]\r\nWidth=1200\r\nHeight=900\r\nLeft=33\r\nTop=44\r\n"
            "[TextMax]\r\nTitle=100\r\nDescription=150\r\nKeywords=30\r\n"
            "[SpellCheck]\r\nSpellAsYouType=True\r\nSpellTitle=true\r\nSpellDesc=1\r\n"
            "SpellKeys=True\r\nSpellSummary=False\r\nSpellBatchTitle=True\r\n"
            "SpellBatchKeys=TRUE\r\n"
            "[Annotation]\r\nFontSize=266\r\nFontStyle=Bold and Italic\r\nFontColor=255\r\n"
            "[AISettings]\r\nCounter=7\r\nGeminiKey=key=with;odd\\chars\r\n"
            "[ActiveRecord]\r\nID=2\r\n"
            "[Database]\r\nFileName=DB\\Photos.db\r\n");
        program.start();

        // Not a single box is shown; the joined texts make up the failure message.
        QVERIFY2(program.dialogs.boxes.isEmpty(), qPrintable(program.dialogs.boxTexts().join('|')));
        QCOMPARE(Form1->StatusBar1->panelText(TForm1::DatabasePanel), QStringLiteral("Photos.db"));
        QCOMPARE(Form1->StatusBar1->panelText(TForm1::RecordCountPanel), QStringLiteral("3"));
        // The start lists the whole table.
        QCOMPARE(DM->FDQuery1->SQL(), QStringLiteral("SELECT * FROM tblTags"));
        QCOMPARE(Form1->TitleMax, 100);
        QCOMPARE(Form1->DescriptionMax, 150);
        QCOMPARE(Form1->KeywordsMax, 30);
        QCOMPARE(Form1->Label7->text(), QStringLiteral("100"));
        QCOMPARE(Form1->Label12->text(), QStringLiteral("150"));
        QCOMPARE(Form1->cxTextEdit1->maxLength(), 100);

        // Only the exact spelling "True" checks a box: "true", "1" and "TRUE" leave it clear, as
        // does "False". So only SpellAsYouType, SpellKeys and SpellBatchTitle come out checked.
        const QList<bool> expected = {true, false, false, true, false, true, false};
        const QList<QCheckBox*> boxes = spellBoxes();
        for (int i = 0; i < boxes.size(); ++i)
            QVERIFY2(boxes[i]->isChecked() == expected[i], qPrintable(boxes[i]->objectName()));

        // 266 does not fit in eight bits: 266 - 256 = 10.
        QCOMPARE(int(Form1->AnnotationFontSize), 10); // 266 held in eight bits
        QCOMPARE(Form1->AnnotationFontStyle, QStringLiteral("Bold and Italic"));
        QCOMPARE(Form1->AnnotationFontColor, 255);
        QCOMPARE(Form1->AICounter, 7);
        // Everything after the first '=' is kept whole, including a further '=', ';' and
        // backslash.
        QCOMPARE(Form1->APIKey, QStringLiteral("key=with;odd\\chars"));

        // Width and Height are the outer frame size; Left and Top are the outer position.
        QCOMPARE(Form1->frameGeometry().size(), QSize(1200, 900));
        QCOMPARE(Form1->frameGeometry().topLeft(), QPoint(33, 44));

        // ID 2 is found and made current, so the second fixture record's title, keywords and
        // summary are shown.
        QCOMPARE(Form1->RecordID, 2);
        QCOMPARE(currentId(), 2);
        QCOMPARE(Form1->cxDBLabel1->text(), QStringLiteral("Bridges"));
        QCOMPARE(Form1->cxDBLabel2->text(), QStringLiteral("river, steel"));
        // The RTF summary is shown as plain text; trimming removes the break that \par leaves.
        QCOMPARE(Form1->cxDBRichEdit1->plainText().trimmed(), QStringLiteral("BRIDGES"));

        // Groups in the engine's order, none chosen.
        QCOMPARE(Form1->GroupCombo->count(), 2);
        QCOMPARE(Form1->GroupCombo->itemText(0), QStringLiteral("City"));
        QCOMPARE(Form1->GroupCombo->itemText(1), QStringLiteral("Nature"));
        // -1 means no group is chosen after filling.
        QCOMPARE(Form1->GroupCombo->currentIndex(), -1);
    }

    // Sizes in the settings are outer sizes, held at the outer minimum of 1067 x 806; a size
    // the file lacks is the client size of 1051 x 725 read as an outer size.
    void geometryOnlyWhenWidthPresent_data() {
        // The body of the [MainForm] section; an invalid QSize marks the rows where the designed
        // frame is expected.
        QTest::addColumn<QByteArray>("mainForm");
        QTest::addColumn<QPoint>("position");
        QTest::addColumn<QSize>("outer");
        // Without Width the whole section is ignored, Left and Top included.
        QTest::newRow("no width, other keys ignored")
            << QByteArray("Height=900\r\nLeft=5\r\nTop=6\r\n") << QPoint(0, 0) << QSize();
        QTest::newRow("all four") << QByteArray("Width=1100\r\nHeight=880\r\nLeft=5\r\nTop=6\r\n")
                                  << QPoint(5, 6) << QSize(1100, 880);
        // Left and Top fall back to 10 each; the missing height of 725 is raised to 806, while
        // 1300 is above 1067 and kept.
        QTest::newRow("width alone: height 725 held at 806, position 10,10")
            << QByteArray("Width=1300\r\n") << QPoint(10, 10) << QSize(1300, 806);
        // 400 x 300 is raised to 1067 x 806; the position 0,0 comes from the file.
        QTest::newRow("below minimum is held at it")
            << QByteArray("Width=400\r\nHeight=300\r\nLeft=0\r\nTop=0\r\n") << QPoint(0, 0)
            << QSize(1067, 806);
    }
    void geometryOnlyWhenWidthPresent() {
        QFETCH(QByteArray, mainForm);
        QFETCH(QPoint, position);
        QFETCH(QSize, outer);
        ProgramFixture program;
        program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), {});
        // The header is put in front of each row's body.
        program.writeSettings("[MainForm]\r\n" + mainForm);
        program.start();
        // QSize() is invalid, which picks out the "no width" row.
        if (!outer.isValid())
            QCOMPARE(Form1->frameGeometry(), designedFrame());
        else
            QCOMPARE(Form1->frameGeometry(), QRect(position, outer));
    }

    void activeRecordIsLocated_data() {
        QTest::addColumn<QByteArray>("activeRecord");
        QTest::addColumn<qint64>("current");
        QTest::newRow("known id") << QByteArray("[ActiveRecord]\r\nID=3\r\n") << qint64(3);
        // Locating ID 99 finds nothing, raises no box, and leaves the first row current.
        QTest::newRow("deleted id keeps first row")
            << QByteArray("[ActiveRecord]\r\nID=99\r\n") << qint64(1);
        // -1 skips the locate, so the first row stays current.
        QTest::newRow("minus one leaves locate out")
            << QByteArray("[ActiveRecord]\r\nID=-1\r\n") << qint64(1);
        // An empty settings file behaves like -1.
        QTest::newRow("absent") << QByteArray() << qint64(1);
    }
    void activeRecordIsLocated() {
        QFETCH(QByteArray, activeRecord);
        QFETCH(qint64, current);
        ProgramFixture program;
        program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), threeRecords());
        program.writeSettings(activeRecord);
        program.start();
        // No box appears, even when the locate finds nothing.
        QVERIFY(program.dialogs.boxes.isEmpty());
        QCOMPARE(currentId(), current);
    }

    // The start reads the listing on a worker: the window is shown and its event loop turns
    // before the rows are in; then the count, the group list and the stored current record
    // follow, and the settings read after the database are in force from the first showing.
    void startListsInTheBackground() {
        ProgramFixture program;
        QList<FixtureRecord> records;
        // i % 2 alternates between "Group 1" for odd i and "Group 0" for even i, so the 200 rows
        // fall into two groups.
        for (int i = 1; i <= 200; ++i)
            records << FixtureRecord{QStringLiteral("Group %1").arg(i % 2),
                                     QStringLiteral("Batch %1").arg(i), QStringLiteral("tags"),
                                     QByteArray("{\\rtf1\\ansi batch\\par}")};
        program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), records);
        // The stored record sits deep in the listing, and the title limit checks that settings
        // read after the database are already in force at the first showing.
        program.writeSettings("[ActiveRecord]\r\nID=120\r\n[TextMax]\r\nTitle=70\r\n");
        // create() without showing, so the pace can be set before the first showing starts the
        // listing.
        program.create();
        // The worker cannot end the statement unless the window's thread turns.
        DM->FDQuery1->setBackgroundPace(200);
        // Showing starts the listing on the worker.
        Form1->show();
        // Still busy right after show() returns: the listing has not blocked the showing.
        QVERIFY(DM->FDQuery1->isBusy());
        // The limit is already read while the rows are still coming.
        QCOMPARE(Form1->TitleMax, 70);
        QCOMPARE(Form1->StatusBar1->panelText(TForm1::DatabasePanel),
                 QStringLiteral("KeywordsDB.db"));
        // The cap of 100000 turns keeps a stuck worker from hanging the test; at least 10 turns
        // shows the window's thread kept handling events while the statement ran.
        int turns = 0;
        while (DM->FDQuery1->isBusy() && turns < 100000) {
            QCoreApplication::processEvents();
            ++turns;
        }
        QVERIFY2(turns >= 10, qPrintable(QString::number(turns)));
        // After the rows arrive come the count, the group list and the locate of ID 120.
        ProgramFixture::waitForRecords();
        QVERIFY(program.dialogs.boxes.isEmpty());
        QCOMPARE(Form1->StatusBar1->panelText(TForm1::RecordCountPanel), QStringLiteral("200"));
        QCOMPARE(currentId(), 120);
        QCOMPARE(Form1->GroupCombo->count(), 2);
        QCOMPARE(Form1->GroupCombo->currentIndex(), -1);
    }

    // A search given before the start's listing has arrived takes its place; the group list
    // is filled all the same.
    void searchBeforeTheStartListingStillListsTheGroups() {
        // The same 200 rows, but a search is entered while the start's listing is still in flight.
        ProgramFixture program;
        QList<FixtureRecord> records;
        for (int i = 1; i <= 200; ++i)
            records << FixtureRecord{QStringLiteral("Group %1").arg(i % 2),
                                     QStringLiteral("Batch %1").arg(i), QStringLiteral("tags"),
                                     QByteArray("{\\rtf1\\ansi batch\\par}")};
        program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), records);
        program.create();
        // The slow pace keeps the listing busy long enough for the search to land first.
        DM->FDQuery1->setBackgroundPace(200);
        Form1->show();
        QVERIFY(DM->FDQuery1->isBusy());
        // The search text goes into the search box before the start's rows have arrived.
        driver::enterIn(Form1->cxTextEdit4, QStringLiteral("Batch 17"));
        ProgramFixture::waitForRecords();
        // "Batch 17" and "Batch 170" to "Batch 179" begin with the search text, while "Batch 117"
        // does not; the column is sorted, so the order of the results does not matter.
        QCOMPARE(driver::sortedResultColumn("Title"),
                 QStringList({"Batch 17", "Batch 170", "Batch 171", "Batch 172", "Batch 173",
                              "Batch 174", "Batch 175", "Batch 176", "Batch 177", "Batch 178",
                              "Batch 179"}));
        // Both groups are listed although the result holds only the searched rows.
        QCOMPARE(driver::comboItems(), QStringList({"Group 0", "Group 1"}));
        QCOMPARE(Form1->GroupCombo->currentIndex(), -1);
        // A search replacing the start's listing raises no error.
        QVERIFY(program.dialogs.boxTexts(BoxKind::Error).isEmpty());
    }

    // A relative path is opened from the program's folder.
    void relativeAndAbsoluteDatabasePaths() {
        ProgramFixture program;
        program.makeDatabaseAt(QStringLiteral("Archive/Old.db"), threeRecords());
        program.writeSettings("[Database]\r\nFileName=Archive\\Old.db\r\n");
        program.start();
        QVERIFY(program.dialogs.boxes.isEmpty());
        QCOMPARE(Form1->StatusBar1->panelText(TForm1::DatabasePanel), QStringLiteral("Old.db"));
        QCOMPARE(Form1->StatusBar1->panelText(TForm1::RecordCountPanel), QStringLiteral("3"));
        // Whatever folder it came from, the next start looks for it in the DB folder.
        QVERIFY(program.close());
        // Only the file name is kept; at close the folder becomes DB.
        QVERIFY(program.settings().contains("[Database]\r\nFileName=DB\\Old.db\r\n"));
    }

    void absoluteDatabasePathOpensThatFile() {
        ProgramFixture program;
        const QString elsewhere = program.folder.file(QStringLiteral("elsewhere/Photos.db"));
        ProgramFixture::makeDatabase(elsewhere, threeRecords());
        // The settings are byte-based, so the absolute path goes in as UTF-8.
        program.writeSettings("[Database]\r\nFileName=" + elsewhere.toUtf8() + "\r\n");
        program.start();
        QVERIFY(program.dialogs.boxes.isEmpty());
        // The connection opens exactly the absolute path.
        QCOMPARE(DM->FDConnection1->database(), elsewhere);
        QVERIFY(program.close());
        // Here too the folder is replaced by DB at close.
        QVERIFY(program.settings().contains("FileName=DB\\Photos.db\r\n"));
    }

    void closeWritesEveryKeyInOrder() {
        ProgramFixture program;
        program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), threeRecords());
        program.start();
        // The outer position 12,34 becomes Left and Top.
        Form1->move(12, 34);
        Form1->AICounter = 5;
        Form1->AnnotationFontColor = 65280;
        Form1->CheckBox3->setChecked(false);
        // Making ID 3 current sets the ID written under [ActiveRecord].
        DM->FDQuery1->Locate(QStringLiteral("ID"), 3);
        // The frame is taken while the window is still open, because Width and Height are written
        // from the outer frame size.
        const QRect frame = Form1->frameGeometry();

        QVERIFY(program.close());
        // The whole file is compared byte for byte: sections in this order, each after a blank
        // line. There is no key line, because the key is "No" and none was stored. CheckBox3 is
        // the fourth spell box, so SpellKeys is the only False.
        const QByteArray expected =
            "[MainForm]\r\nWidth=" + QByteArray::number(frame.width()) +
            "\r\nHeight=" + QByteArray::number(frame.height()) +
            "\r\nLeft=12\r\nTop=34\r\n"
            "\r\n[ActiveRecord]\r\nID=3\r\n"
            "\r\n[Ribbon]\r\nLayout=0\r\n"
            "\r\n[SpellCheck]\r\nSpellAsYouType=True\r\nSpellTitle=True\r\nSpellDesc=True\r\n"
            "SpellKeys=False\r\nSpellSummary=True\r\nSpellBatchTitle=True\r\nSpellBatchKeys="
            "True\r\n"
            "\r\n[Annotation]\r\nFontSize=10\r\nFontStyle=Regular\r\nFontColor=65280\r\n"
            "\r\n[AISettings]\r\nCounter=5\r\n"
            "\r\n[Database]\r\nFileName=DB\\KeywordsDB.db\r\n";
        QCOMPARE(program.settings(), expected);
        // Closing also closes the main query.
        QVERIFY(!DM->FDQuery1->Active());
    }

    // A comment line, a tagger section, and unknown sections and keys must all survive the write.
    void closeKeepsUnknownKeysAndTaggerKeys() {
        ProgramFixture program;
        program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), {});
        program.writeSettings("; my notes\r\n[frmAITagger]\r\nWidth=900\r\n[AISettings]\r\n"
                              "KeysFrom=20\r\nGeminiKey=secret\r\n[Custom]\r\nmine=1\r\n");
        program.start();
        QVERIFY(program.close());
        const QByteArray text = program.settings();
        // The existing text stays at the front unchanged, except that Counter is added at the end
        // of the existing [AISettings] section, after the keys already there.
        QVERIFY(text.startsWith(
            "; my notes\r\n[frmAITagger]\r\nWidth=900\r\n[AISettings]\r\nKeysFrom=20\r\n"
            "GeminiKey=secret\r\nCounter=0\r\n[Custom]\r\nmine=1\r\n"));
        // Sections the file lacked are added after the existing text; the empty database gives -1.
        QVERIFY(text.contains("[ActiveRecord]\r\nID=-1\r\n"));
    }

    // Columns: summary text, whether the question comes, the queued answer, and whether the window
    // closes.
    void closeAsksOnlyWhenSummaryHoldsText_data() {
        QTest::addColumn<QString>("summary");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::newRow("empty") << QString() << false << 0 << true;
        // Blanks, tabs and breaks alone count as empty, so no question comes.
        QTest::newRow("blanks and breaks") << QStringLiteral("  \n \t\n") << false << 0 << true;
        QTest::newRow("text, yes") << QStringLiteral("SKY") << true << int(BoxResult::Yes) << true;
        // Text with blanks around it still asks, and "No" keeps the program open.
        QTest::newRow("text, no") << QStringLiteral(" SKY ") << true << int(BoxResult::No) << false;
    }
    void closeAsksOnlyWhenSummaryHoldsText() {
        QFETCH(QString, summary);
        QFETCH(bool, asked);
        QFETCH(int, answer);
        QFETCH(bool, closes);
        ProgramFixture program;
        program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), {});
        program.start();
        Form1->cxRichEdit2->setPlainText(summary);
        // An answer is queued only when a box is expected.
        if (asked)
            program.dialogs.answerNext(BoxResult(answer));
        QCOMPARE(program.close(), closes);
        QCOMPARE(program.dialogs.boxTexts(), asked ? QStringList{kCloseQuestion} : QStringList{});
        if (asked)
            QCOMPARE(program.dialogs.boxes.first().buttons, platform::BoxButtons::YesNo);
        // No settings file exists before, so its presence shows the close went through and wrote
        // the settings.
        QCOMPARE(program.folder.exists(QStringLiteral("SpellIni.ini")), closes);
        // A refused close leaves the create card in front (the start had put the search card
        // there) and the query still open.
        if (!closes) {
            QCOMPARE(Form1->CardPanel1->ActiveCard(), Form1->CreateCard);
            QVERIFY(DM->FDQuery1->Active());
        }
    }

    void geminiKeyRules_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("apiKey");
        QTest::addColumn<QByteArray>("aiSectionAfter");
        // "No" keeps the stored key, and Counter follows it.
        QTest::newRow("No keeps the stored key")
            << QByteArray("[AISettings]\r\nGeminiKey=old\r\n") << QStringLiteral("No")
            << QByteArray("[AISettings]\r\nGeminiKey=old\r\nCounter=0\r\n");
        // With "No" and no stored key, no key line is written: the section holds only Counter
        // before [Database].
        QTest::newRow("No without stored key writes none")
            << QByteArray() << QStringLiteral("No")
            << QByteArray("[AISettings]\r\nCounter=0\r\n\r\n[Database]");
        // An empty key is written as an empty value, not treated like "No".
        QTest::newRow("empty key is written empty")
            << QByteArray("[AISettings]\r\nGeminiKey=old\r\n") << QString()
            << QByteArray("[AISettings]\r\nGeminiKey=\r\nCounter=0\r\n");
        QTest::newRow("new key replaces")
            << QByteArray("[AISettings]\r\nGeminiKey=old\r\n") << QStringLiteral("AIza-new")
            << QByteArray("[AISettings]\r\nGeminiKey=AIza-new\r\nCounter=0\r\n");
    }
    void geminiKeyRules() {
        QFETCH(QByteArray, before);
        QFETCH(QString, apiKey);
        QFETCH(QByteArray, aiSectionAfter);
        ProgramFixture program;
        program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), {});
        program.writeSettings(before);
        program.start();
        // Set after start so that it overrides what was read.
        Form1->APIKey = apiKey;
        QVERIFY(program.close());
        // The whole file is the failure message.
        QVERIFY2(program.settings().contains(aiSectionAfter), program.settings().constData());
    }

    void emptyGeminiKeyReadsAsEmpty() {
        ProgramFixture program;
        program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), {});
        program.writeSettings("[AISettings]\r\nGeminiKey=\r\n");
        program.start();
        // A key present but empty reads as empty, whereas a missing key reads as "No".
        QCOMPARE(Form1->APIKey, QString());
    }

    // Steps that fail at start are reported with their own text; the rest still runs.
    void failingStartStepsAreReported_data() {
        // The bytes "SQLITE-EMPTY" mark the row that writes an empty file.
        QTest::addColumn<QByteArray>("dbBytes"); // empty: a proper database with one record
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("titleMax");
        // The text repeated 40 times is not a database; the engine's own message is expected in
        // the box.
        QTest::newRow("not a database")
            << QByteArray("this is not sqlite at all, just text\n").repeated(40)
            << QByteArray("[TextMax]\r\nTitle=90\r\n") << QStringLiteral("file is not a database")
            << 90;
        QTest::newRow("no table") << QByteArray("SQLITE-EMPTY")
                                  << QByteArray("[TextMax]\r\nTitle=90\r\n")
                                  << QStringLiteral("no such table: tblTags") << 90;
        // Here the database opens fine; only the title limit fails. It keeps the default 80 while
        // Description=120 is still read.
        QTest::newRow("title limit not a number")
            << QByteArray() << QByteArray("[TextMax]\r\nTitle=abc\r\nDescription=120\r\n")
            << QStringLiteral("'abc' is not a valid integer value") << 80;
    }
    void failingStartStepsAreReported() {
        QFETCH(QByteArray, dbBytes);
        QFETCH(QByteArray, settings);
        QFETCH(QString, error);
        QFETCH(int, titleMax);
        ProgramFixture program;
        if (dbBytes.isEmpty()) {
            program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), threeRecords());
        } else if (dbBytes == "SQLITE-EMPTY") {
            // An empty file is an empty database: it opens, but holds no table of ours.
            program.folder.write(QStringLiteral("DB/KeywordsDB.db"), QByteArray());
        } else {
            program.folder.write(QStringLiteral("DB/KeywordsDB.db"), dbBytes);
        }
        // The spell setting is added to every row to show that the spell section is still read
        // after the failing step.
        program.writeSettings(settings + "[SpellCheck]\r\nSpellTitle=False\r\n");
        program.start();

        const QStringList errors = program.dialogs.boxTexts(BoxKind::Error);
        // Exactly one error box per row, whichever step failed.
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains(error), qPrintable(errors.first()));
        QCOMPARE(Form1->TitleMax, titleMax);
        QVERIFY(!Form1->CheckBox1->isChecked());
        // SpellDesc is not in the file, so its box keeps the default check.
        QVERIFY(Form1->CheckBox2->isChecked());
        // Keywords is not in the file in any row, so the default 50 stays.
        QCOMPARE(Form1->KeywordsMax, 50);
        QVERIFY(Form1->isVisible());
        // Only the invalid-integer row starts with a quote; in that row the database opened, so
        // its three rows are counted.
        if (error.startsWith(QLatin1Char('\''))) {
            QCOMPARE(Form1->DescriptionMax, 120);
            QCOMPARE(Form1->StatusBar1->panelText(TForm1::RecordCountPanel), QStringLiteral("3"));
        }
    }

    void damagedSettingsFileReadsAsDefaults() {
        ProgramFixture program;
        program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), {});
        // The length is given explicitly because the text holds a NUL byte, where construction
        // from a plain const char* would stop.
        QByteArray garbage("\x00\x01\xff\xfe[TextMax\r\nTitle=10\r\n==\r\n[]\r\nrandom words\r\n",
                           46);
        garbage += "[Annotation]\r\nFontSize=big\r\n";
        program.writeSettings(garbage);
        program.start();
        QVERIFY(program.dialogs.boxes.isEmpty());
        QCOMPARE(Form1->TitleMax, 80); // "[TextMax" without "]" opens no section
        // "big" is not a number, yet it falls back to 10 without any box, unlike Title=abc above.
        QCOMPARE(int(Form1->AnnotationFontSize), 10);
        QVERIFY(program.close());
        // The first 20 bytes of the damaged text are still at the front after the write.
        QVERIFY(program.settings().startsWith(garbage.left(20)));
    }

    void damagedSummaryIsShownAsFarAsReadable_data() {
        QTest::addColumn<QByteArray>("allKeys");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain text") << QByteArray("just words") << QStringLiteral("just words");
        // The text up to where the RTF breaks off is shown.
        QTest::newRow("truncated rtf")
            << QByteArray("{\\rtf1\\ansi {\\b KEEP") << QStringLiteral("KEEP");
        // Only "A" is required; whatever follows the extra closing braces is not checked.
        QTest::newRow("unbalanced") << QByteArray("{\\rtf1 A}}}}B{{{") << QStringLiteral("A");
        // contains() of an empty string is true, so this row only checks that the start raises no
        // box.
        QTest::newRow("empty") << QByteArray() << QString();
    }
    void damagedSummaryIsShownAsFarAsReadable() {
        QFETCH(QByteArray, allKeys);
        QFETCH(QString, shown);
        ProgramFixture program;
        program.makeDatabaseAt(
            QStringLiteral("DB/KeywordsDB.db"),
            {{QStringLiteral("G"), QStringLiteral("T"), QStringLiteral("k"), allKeys}});
        program.start();
        QVERIFY(program.dialogs.boxes.isEmpty());
        QVERIFY2(Form1->cxDBRichEdit1->plainText().contains(shown),
                 qPrintable(Form1->cxDBRichEdit1->plainText()));
    }

    void readOnlySettingsFileAtClose() {
        ProgramFixture program;
        program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), {});
        const QByteArray before("[Custom]\r\nmine=1\r\n");
        program.writeSettings(before);
        const QString path = program.folder.file(QStringLiteral("SpellIni.ini"));
        // Read-only for everyone: the read at start works, the write at close fails.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        program.start();
        // The close still goes through although the write fails.
        QVERIFY(program.close());
        // One error box: the full path, then the system's reason after a CRLF.
        QCOMPARE(program.dialogs.boxTexts(BoxKind::Error),
                 QStringList{QStringLiteral("Unable to write to ") + path +
                             QStringLiteral("\r\nPermission denied")});
        // The file is left byte for byte as it was.
        QCOMPARE(program.settings(), before);
        QVERIFY(!DM->FDQuery1->Active());
        // The owner gets write permission back after the checks.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }

    // The exit button leads to the same question and the same settings write as closing the
    // window.
    void exitButtonClosesThroughTheSameHandlers() {
        ProgramFixture program;
        program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), {});
        program.start();
        Form1->cxRichEdit2->setPlainText(QStringLiteral("unsaved"));
        program.dialogs.answerNext(BoxResult::No);
        QTest::mouseClick(Form1->ExitBtn, Qt::LeftButton);
        QVERIFY(Form1->isVisible());
        // Box texts build up across clicks; after the first click there is one question.
        QCOMPARE(program.dialogs.boxTexts(), QStringList{kCloseQuestion});
        program.dialogs.answerNext(BoxResult::Yes);
        QTest::mouseClick(Form1->ExitBtn, Qt::LeftButton);
        // On "Yes" the window closes and the settings file is written.
        QVERIFY(!Form1->isVisible());
        QVERIFY(program.folder.exists(QStringLiteral("SpellIni.ini")));
    }
};

// Creates the application and runs this class's slots in the order they are declared, each _data
// function first.
QTEST_MAIN(TestProgramLife)
#include "tst_program_life.moc"
