// Storing, editing, cancelling and deleting batches, and the grid's popup.
#include "RecordDriver.h"
#include "RichTextProbe.h"

#include "platform/grid/DBGrid.h"
#include "platform/ribbon/RibbonButton.h"
#include "platform/richtext/RichEdit.h"
#include "platform/widgets/CardPanel.h"
#include "platform/widgets/Memo.h"

#include <QAction>
#include <QBuffer>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextDocument>
#include <QTimer>
#include <sqlite3.h>

using driver::column;
using driver::panel;
using platform::BoxKind;

namespace {
// The one box text expected whenever a store is refused for a blank field; it is compared whole,
// so its wording and punctuation must match what the program shows.
const QString kRefused = QStringLiteral(
    "Batch Summary, Batch Title and Batch Searching Tags and Category must be entered!");
// The question asked before a delete, compared exactly, including its single carriage return
// between the two sentences.
const QString kDeleteQuestion = QStringLiteral(
    "Selected record will be permanently removed from database!\rDo you wish to continue?");
// The question asked when an edit would replace a summary typed in the create card; this one
// breaks its lines with a carriage return and line feed.
const QString kLoseSummary = QStringLiteral(
    "Data in BatchSummary field will be lost if you close application before you save.\r\nDo you "
    "want to exit without saving?");

// An RTF summary given to fixture records, read as the lines "FERN", "", "A green fern", "",
// "fern, green" with the first line bold; a search for "fern" marks it three times: "FERN", the
// word in "A green fern" and the one in "fern, green".
const QByteArray kStored = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 \\b FERN\\b0\\par\\par "
                           "A green fern\\par\\par fern, green\\par}";

// Fills the create card as a user would: it shows the card, empties the summary and types the
// title, tags and group; the group is set as edit text, not picked from the list.
void compose(const QString& summary, const QString& title, const QString& tags,
             const QString& group) {
    Form1->CardPanel1->setActiveCard(Form1->CreateCard);
    Form1->cxRichEdit2->clearAll();
    // An empty summary adds no line at all, so the rows that test an empty summary really start
    // from an empty box.
    if (!summary.isEmpty())
        Form1->cxRichEdit2->appendLine(summary);
    Form1->cxTextEdit2->setText(title);
    Form1->cxTextEdit3->setText(tags);
    Form1->GroupCombo->setEditText(group);
}

// The image's own boxes, which a store or Cancel empties along with the batch.
void fillImageBoxes() {
    Form1->cxTextEdit1->setText(QStringLiteral("image title"));
    Form1->cxMemo1->setPlainText(QStringLiteral("image description"));
    Form1->cxRichEdit1->setPlainText(QStringLiteral("one, two"));
}

// True only when all four batch boxes, the image's three boxes and the group box are empty, and
// the group box has no list item chosen either (index -1); store, update and cancel are expected
// to leave the card this way.
bool createCardEmpty() {
    return Form1->cxRichEdit2->plainText().isEmpty() && Form1->cxTextEdit1->text().isEmpty() &&
           Form1->cxMemo1->toPlainText().isEmpty() && Form1->cxRichEdit1->plainText().isEmpty() &&
           Form1->cxTextEdit2->text().isEmpty() && Form1->cxTextEdit3->text().isEmpty() &&
           Form1->GroupCombo->currentText().isEmpty() && Form1->GroupCombo->currentIndex() == -1;
}

// The stored summary as the viewer would show it.
platform::RichEdit* loaded(const QByteArray& rtf) {
    // The edit has no parent, so the caller owns it; the tests hold it in a unique_ptr.
    auto* edit = new platform::RichEdit;
    edit->loadRtf(rtf);
    return edit;
}

// Makes the record with this ID current in the listing, then fires the Edit command. If the ID is
// not found, QVERIFY fails the test and returns from this helper, so the command is not fired.
void editRecord(int id) {
    QVERIFY(DM->FDQuery1->Locate(QStringLiteral("ID"), id));
    Form1->EditRecord->trigger();
}

// Opens the grid's popup menu as a right click would and reads which items are enabled.
QList<bool> popupItemsEnabled() {
    // The menu is shown at a point inside the grid, as a right click would show it, and the three
    // actions are read while it is open; the list is ordered Edit, Export, Delete.
    Form1->GridPopup->popup(Form1->cxGrid1->mapToGlobal(QPoint(10, 10)));
    const QList<bool> enabled{Form1->EditRecord->isEnabled(), Form1->ExportRecord->isEnabled(),
                              Form1->DeleteRecord->isEnabled()};
    // Hidden again, so the next call starts with the menu closed.
    Form1->GridPopup->hide();
    return enabled;
}
} // namespace

// Each slot builds its own ProgramFixture and starts the program on the records it names, drives
// Form1 through its buttons, actions and dialogs, and then checks the database file, the listing,
// the status panels and the boxes the program showed.
class TestRecordCommands : public QObject {
    Q_OBJECT
private slots:
    // With no records, the window starts ready to compose: the command button offers a new batch
    // and the mode panel reads BROWSE.
    void windowOpensComposing() {
        ProgramFixture program;
        driver::startWith(program, {});
        QCOMPARE(Form1->Button3->text(), QStringLiteral("Add to database"));
        QCOMPARE(Form1->CancelBtn->text(), QStringLiteral("Cancel"));
        QCOMPARE(panel(TForm1::ModePanel), QStringLiteral("BROWSE"));
    }

    // Each row leaves exactly one of the four required fields empty or made only of blanks, and a
    // last row leaves all four empty; every row must be refused in the same way.
    void insertRefusedWithABlankField_data() {
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("tags");
        QTest::addColumn<QString>("group");
        // Spaces, a line break and a tab count as an empty summary.
        QTest::newRow("summary of blanks") << " \n\t "
                                           << "Title"
                                           << "tags"
                                           << "Group";
        QTest::newRow("no title") << "text"
                                  << ""
                                  << "tags"
                                  << "Group";
        QTest::newRow("blank tags") << "text"
                                    << "Title"
                                    << "   "
                                    << "Group";
        QTest::newRow("blank group") << "text"
                                     << "Title"
                                     << "tags"
                                     << " \t";
        QTest::newRow("all empty") << ""
                                   << ""
                                   << ""
                                   << "";
    }
    // A refused store shows only the plain box, writes nothing (the table still holds only "one"),
    // keeps what was typed and the create card, and leaves the startup statement untouched, so the
    // listing was not read again.
    void insertRefusedWithABlankField() {
        QFETCH(QString, summary);
        QFETCH(QString, title);
        QFETCH(QString, tags);
        QFETCH(QString, group);
        ProgramFixture program;
        driver::startWith(program, {driver::record("A", "one", "x")});
        compose(summary, title, tags, group);
        Form1->Button3->click();
        // Waited on even though nothing should be written, so the checks cannot run before any
        // background work has ended.
        ProgramFixture::waitForRecords();
        QCOMPARE(program.dialogs.boxTexts(), QStringList{kRefused});
        QCOMPARE(program.dialogs.boxes.first().kind, BoxKind::Plain);
        QCOMPARE(column(program, "Title"), QStringList{"one"});
        QCOMPARE(Form1->cxTextEdit2->text(), title);
        QCOMPARE(Form1->GroupCombo->currentText(), group);
        QCOMPARE(Form1->CardPanel1->ActiveCard(), Form1->CreateCard);
        // The statement's exact text is checked because each command leaves its own spelling of
        // it, which the later tests use to tell which command read the listing last.
        QCOMPARE(DM->FDQuery1->SQL(), QStringLiteral("SELECT * FROM tblTags"));
    }

    // A new group typed with a leading blank: stored as typed, listed, current on the search
    // card; the summary's search marks stay out of the record.
    void insertStoresTheBatchAsTyped() {
        ProgramFixture program;
        driver::startWith(program, {driver::record("Nature", "Fern", "fern")});
        // The trailing blank in the title and the leading blanks in the tags and the group are
        // kept when stored, as the Group, Title and Keys checks below show.
        compose(QStringLiteral("SUNSET"), QStringLiteral("Evening batch "),
                QStringLiteral(" sun, sea "), QStringLiteral(" Coast"));
        // With the empty line and this one, the summary's plain text becomes "SUNSET\n\nsun over
        // the sea\n", which is what the stored copy must read.
        Form1->cxRichEdit2->appendLine(QStringLiteral(""));
        Form1->cxRichEdit2->appendLine(QStringLiteral("sun over the sea"));
        fillImageBoxes();
        // Searching the summary for "sun" marks two runs: the start of "SUNSET" and the word in
        // "sun over the sea"; these marks must not reach the stored summary.
        Form1->SearchEdit2->setText(QStringLiteral("sun"));
        QTest::keyClick(Form1->SearchEdit2, Qt::Key_Return);
        QCOMPARE(probe::yellowRuns(*Form1->cxRichEdit2).size(), 2);

        // The date is taken before and after the store and either one is accepted, since Datum
        // holds the day of the store and the store may cross midnight.
        const QDate before = QDate::currentDate();
        Form1->Button3->click();
        ProgramFixture::waitForRecords();
        const QDate after = QDate::currentDate();
        QVERIFY(program.dialogs.boxes.isEmpty());

        // column lists the file's values in ID order, so the new record is second, after the
        // fixture's "Nature" record.
        QCOMPARE(column(program, "Group"), QStringList({"Nature", " Coast"}));
        QCOMPARE(column(program, "Title"), QStringList({"Fern", "Evening batch "}));
        QCOMPARE(column(program, "Keys"), QStringList({"fern", " sun, sea "}));
        const QString datum = column(program, "Datum").value(1);
        QVERIFY2(datum == before.toString(Qt::ISODate) || datum == after.toString(Qt::ISODate),
                 qPrintable(datum));
        // AllKeys holds the summary as RTF; it is loaded into a fresh edit to check its text and
        // that no yellow search mark was stored with it.
        const QByteArray summary = column(program, "AllKeys").value(1).toUtf8();
        std::unique_ptr<platform::RichEdit> stored(loaded(summary));
        QCOMPARE(stored->plainText(), QStringLiteral("SUNSET\n\nsun over the sea\n"));
        QVERIFY(probe::yellowRuns(*stored).isEmpty());

        // After a store the listing is opened again with this statement and the new record, ID 2,
        // is current; its title also shows in the record's label.
        QCOMPARE(DM->FDQuery1->SQL(), QStringLiteral("SELECT ID, * FROM tblTags"));
        QCOMPARE(driver::currentId(), 2);
        QCOMPARE(Form1->cxDBLabel1->text(), QStringLiteral("Evening batch "));
        QCOMPARE(panel(TForm1::RecordCountPanel), QStringLiteral("2"));
        QCOMPARE(panel(TForm1::ModePanel), QStringLiteral("BROWSE"));
        QCOMPARE(Form1->CardPanel1->ActiveCard(), Form1->SearchCard);
        // The new group joins the list; " Coast" sorts before "Nature" because its first character
        // is a blank.
        QCOMPARE(driver::comboItems(), QStringList({" Coast", "Nature"}));
        QVERIFY(createCardEmpty());
        QCOMPARE(Form1->Button3->text(), QStringLiteral("Add to database"));
        // The summary's stream is empty again after the store.
        QCOMPARE(SummaryStream->size(), 0);

        // Select All compares the statement's exact text, so the listing is opened again and
        // the first row becomes current.
        Form1->SelectAllBtn->click();
        // "Select" written with a capital and lower case letters marks Select All's own statement,
        // different from the store's, so the listing was read again and the first record, ID 1, is
        // current.
        QCOMPARE(DM->FDQuery1->SQL(), QStringLiteral("Select * FROM tblTags"));
        QCOMPARE(driver::currentId(), 1);
    }

    // A group typed with the keyboard is stored as typed once the focus has left the box,
    // also where a listed group differs only in letter case.
    void typedGroupKeepsItsLetterCase_data() {
        // Each row gives the letters typed into the group box and the Group column expected
        // afterwards: the fixture's "Sea" record first and the stored batch second.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("groups");
        QTest::newRow("listed group in other case") << "sea" << QStringList({"Sea", "sea"});
        QTest::newRow("listed group as written") << "Sea" << QStringList({"Sea", "Sea"});
        // "se" is stored as "se": completion does not replace typed letters with a listed name
        // that differs in case.
        QTest::newRow("prefix in other case") << "se" << QStringList({"Sea", "se"});
        // Completion still proposes the listed name that the typed letters begin.
        QTest::newRow("prefix as written") << "Se" << QStringList({"Sea", "Sea"});
    }
    void typedGroupKeepsItsLetterCase() {
        QFETCH(QString, typed);
        QFETCH(QStringList, groups);
        ProgramFixture program;
        driver::startWith(program, {driver::record("Sea", "Wave", "wave")});
        // The window must be active for key clicks and the focus change to reach the group box;
        // QTRY_VERIFY polls until the window reports itself active.
        Form1->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        QTRY_VERIFY(Form1->isActiveWindow());
        compose(QStringLiteral("SURF"), QStringLiteral("Surf batch"), QStringLiteral("surf"),
                QString());
        // The group is typed key by key, so completion runs as it would for a user, and the mouse
        // click on the command button moves the focus out of the box before the store.
        Form1->GroupCombo->setFocus();
        QTest::keyClicks(Form1->GroupCombo, typed);
        QTest::mouseClick(Form1->Button3, Qt::LeftButton);
        ProgramFixture::waitForRecords();
        QVERIFY(program.dialogs.boxes.isEmpty());
        QCOMPARE(column(program, "Group"), groups);
    }

    // A table without Datum (the restore's placeholder) refuses every insert: the batch stays
    // in the create card for another try.
    void failedInsertKeepsTheBatch() {
        ProgramFixture program;
        driver::startWith(program, {});
        // A second database file in the fixture's folder, holding only a table without the Datum
        // column.
        const QString placeholder = program.folder.file(QStringLiteral("DB/Reduced.db"));
        {
            // A separate connection creates that table; the block ends it before the program opens
            // the file.
            platform::Connection other;
            other.setDatabase(placeholder);
            platform::Query create(&other);
            create.setSQL(QString::fromLatin1(keyword_db::sql::PlaceholderTable));
            create.ExecSQL();
        }
        // The next file dialog answers with that file, so the New command opens it in place of the
        // fixture's database.
        program.dialogs.chooseNextFile(placeholder);
        Form1->NewButtonClick();
        ProgramFixture::waitForRecords();
        // The boxes shown while opening are cleared, so only the store's boxes are counted below.
        program.dialogs.clear();

        compose(QStringLiteral("summary"), QStringLiteral("Title"), QStringLiteral("tags"),
                QStringLiteral("Group"));
        Form1->Button3->click();
        ProgramFixture::waitForRecords();
        // Exactly one error box, and its text names the Datum column the table lacks.
        const QStringList errors = program.dialogs.boxTexts(BoxKind::Error);
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains(QStringLiteral("Datum")), qPrintable(errors.first()));
        // The summary ends in a line feed because compose added it as a whole line.
        QCOMPARE(Form1->cxRichEdit2->plainText(), QStringLiteral("summary\n"));
        QCOMPARE(Form1->cxTextEdit2->text(), QStringLiteral("Title"));
        QCOMPARE(Form1->cxTextEdit3->text(), QStringLiteral("tags"));
        QCOMPARE(Form1->GroupCombo->currentText(), QStringLiteral("Group"));
        QCOMPARE(panel(TForm1::ModePanel), QStringLiteral("BROWSE"));
        // The listing shows the database as it is.
        QVERIFY(DM->FDQuery1->Active());
        // The listing is read again after the failure: it is active, has its own statement text
        // and counts 0 records.
        QCOMPARE(DM->FDQuery1->SQL(), QStringLiteral("Select * FROM TblTags"));
        QCOMPARE(panel(TForm1::RecordCountPanel), QStringLiteral("0"));
        QCOMPARE(Form1->CardPanel1->ActiveCard(), Form1->CreateCard);
    }

    // A summary typed in the create card is given up when Yes is answered, and the create card
    // then holds record 2 in EDIT mode, with Update on the command button.
    void editTakesTheRecordIntoTheCreateCard() {
        ProgramFixture program;
        driver::startWith(program, {driver::record("City", "Bridge", "bridge, river"),
                                    driver::record("Nature", "Fern", "fern, green", kStored)});
        fillImageBoxes();
        Form1->cxRichEdit2->appendLine(QStringLiteral("unsaved block"));
        // The answer is queued before the edit because the question is asked while the command
        // runs.
        program.dialogs.answerNext(platform::BoxResult::Yes);
        editRecord(2);
        QCOMPARE(program.dialogs.boxTexts(), QStringList{kLoseSummary});
        QCOMPARE(panel(TForm1::ModePanel), QStringLiteral("EDIT"));
        QCOMPARE(Form1->Button3->text(), QStringLiteral("Update"));
        QCOMPARE(Form1->CardPanel1->ActiveCard(), Form1->CreateCard);
        // The stored RTF is loaded with its line breaks and its formatting: the first character is
        // bold.
        QCOMPARE(probe::lines(*Form1->cxRichEdit2),
                 QStringList({"FERN", "", "A green fern", "", "fern, green"}));
        QVERIFY(probe::isBold(*probe::formatAt(*Form1->cxRichEdit2, 0)));
        QCOMPARE(Form1->cxTextEdit2->text(), QStringLiteral("Fern"));
        QCOMPARE(Form1->cxTextEdit3->text(), QStringLiteral("fern, green"));
        QCOMPARE(Form1->GroupCombo->currentText(), QStringLiteral("Nature"));
        // The image's boxes keep what they held.
        QCOMPARE(Form1->cxTextEdit1->text(), QStringLiteral("image title"));
        // The only box shown is the question asked before the edit.
        QCOMPARE(program.dialogs.boxes.size(), 1);
    }

    // A composed summary is not replaced without the question the close asks; No leaves
    // everything as it was. A summary of blanks, or the record being edited, is not asked about.
    void editOverAComposedSummaryAsksFirst_data() {
        // summary is typed when not editing; editing makes record 1 the current edit first; answer
        // is given to the question, if asked; asked says whether a question is expected.
        QTest::addColumn<QString>("summary");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("asked");
        QTest::newRow("composed, No") << "unsaved block" << false << false << true;
        QTest::newRow("composed, Yes") << "unsaved block" << false << true << true;
        QTest::newRow("blanks and line breaks") << " \n\t " << false << false << false;
        QTest::newRow("empty") << "" << false << false << false;
        // Editing record 1 fills the summary, yet moving to record 2 asks nothing, since it is the
        // record's own summary and not typed text.
        QTest::newRow("record being edited") << "" << true << false << false;
    }
    void editOverAComposedSummaryAsksFirst() {
        QFETCH(QString, summary);
        QFETCH(bool, editing);
        QFETCH(bool, answer);
        QFETCH(bool, asked);
        ProgramFixture program;
        driver::startWith(program, {driver::record("City", "Bridge", "bridge, river"),
                                    driver::record("Nature", "Fern", "fern, green", kStored)});
        if (editing) {
            editRecord(1);
        } else {
            compose(summary, QStringLiteral("Composed"), QStringLiteral("tags"),
                    QStringLiteral("Typed group"));
            // The search card is shown, so that a No answer is seen to leave it shown.
            Form1->CardPanel1->setActiveCard(Form1->SearchCard);
        }
        // Taken just before the second edit, to show that a No leaves the summary unchanged.
        const QString before = Form1->cxRichEdit2->plainText();
        program.dialogs.answerNext(answer ? platform::BoxResult::Yes : platform::BoxResult::No);
        editRecord(2);
        if (asked) {
            QCOMPARE(program.dialogs.boxTexts(), QStringList{kLoseSummary});
            const platform::BoxRequest& box = program.dialogs.boxes.first();
            QCOMPARE(box.kind, BoxKind::Confirmation);
            QCOMPARE(box.buttons, platform::BoxButtons::YesNo);
            // The question is a Yes/No confirmation, not placed at the top left.
            QVERIFY(!box.topLeft);
        } else {
            QVERIFY(program.dialogs.boxes.isEmpty());
        }
        // Only a No to a question asked keeps the window as it was; every other row ends editing
        // record 2.
        if (asked && !answer) {
            QCOMPARE(panel(TForm1::ModePanel), QStringLiteral("BROWSE"));
            QCOMPARE(Form1->Button3->text(), QStringLiteral("Add to database"));
            QCOMPARE(Form1->CardPanel1->ActiveCard(), Form1->SearchCard);
            QCOMPARE(Form1->cxRichEdit2->plainText(), before);
            QCOMPARE(Form1->cxTextEdit2->text(), QStringLiteral("Composed"));
            QCOMPARE(Form1->GroupCombo->currentText(), QStringLiteral("Typed group"));
        } else {
            QCOMPARE(panel(TForm1::ModePanel), QStringLiteral("EDIT"));
            QCOMPARE(Form1->Button3->text(), QStringLiteral("Update"));
            QCOMPARE(Form1->CardPanel1->ActiveCard(), Form1->CreateCard);
            QCOMPARE(probe::lines(*Form1->cxRichEdit2).first(), QStringLiteral("FERN"));
            QCOMPARE(Form1->cxTextEdit2->text(), QStringLiteral("Fern"));
            QCOMPARE(Form1->GroupCombo->currentText(), QStringLiteral("Nature"));
        }
    }

    // A search in the viewer marks "fern" three times and sets YellowActive; taking the record
    // into the create card clears the flag and the viewer's marks, and brings no marks into the
    // summary.
    void editLeavesTheViewersMarksBehind() {
        ProgramFixture program;
        driver::startWith(program, {driver::record("Nature", "Fern", "fern", kStored)});
        driver::enterIn(Form1->SearchEdit1, QStringLiteral("fern"));
        QCOMPARE(probe::yellowRuns(*Form1->cxDBRichEdit1).size(), 3);
        QVERIFY(YellowActive);
        editRecord(1);
        QVERIFY(!YellowActive);
        QVERIFY(probe::yellowRuns(*Form1->cxDBRichEdit1).isEmpty());
        QVERIFY(probe::yellowRuns(*Form1->cxRichEdit2).isEmpty());
        QCOMPARE(probe::lines(*Form1->cxRichEdit2).first(), QStringLiteral("FERN"));
    }

    // An update writes the record, reopens the listing on it and leaves the group list alone.
    void updateWritesTheEditedRecord() {
        ProgramFixture program;
        driver::startWith(program, {driver::record("City", "Bridge", "bridge"),
                                    driver::record("Nature", "Fern", "fern", kStored),
                                    driver::record("City", "Tower", "tower")});
        editRecord(2);
        Form1->cxTextEdit2->setText(QStringLiteral("Fern renamed"));
        // The tags are emptied and the update still goes through, storing an empty Keys.
        Form1->cxTextEdit3->clear();
        // A group not yet listed is stored, yet the group list is left as it was, "City" and
        // "Nature".
        Form1->GroupCombo->setEditText(QStringLiteral("Brand new"));
        Form1->cxRichEdit2->appendLine(QStringLiteral("added line"));
        Form1->Button3->click();
        ProgramFixture::waitForRecords();
        QVERIFY(program.dialogs.boxes.isEmpty());

        QCOMPARE(column(program, "Title"), QStringList({"Bridge", "Fern renamed", "Tower"}));
        QCOMPARE(column(program, "Keys"), QStringList({"bridge", "", "tower"}));
        QCOMPARE(column(program, "Group"), QStringList({"City", "Brand new", "City"}));
        std::unique_ptr<platform::RichEdit> stored(
            loaded(column(program, "AllKeys").value(1).toUtf8()));
        QCOMPARE(probe::lines(*stored).last(), QStringLiteral("added line"));
        QCOMPARE(column(program, "Datum").value(1), QStringLiteral("2026-01-02"));

        // After an update the listing is opened with the same text that Select All uses, record 2
        // stays current and RecordID keeps 2.
        QCOMPARE(DM->FDQuery1->SQL(), QStringLiteral("Select * FROM tblTags"));
        QCOMPARE(driver::currentId(), 2);
        QCOMPARE(Form1->RecordID, 2);
        // The caption after an update is "Add to Database" with a capital D, unlike the startup
        // caption, and both are compared exactly.
        QCOMPARE(Form1->Button3->text(), QStringLiteral("Add to Database"));
        QCOMPARE(panel(TForm1::ModePanel), QStringLiteral("BROWSE"));
        QCOMPARE(Form1->CardPanel1->ActiveCard(), Form1->SearchCard);
        QVERIFY(createCardEmpty());
        QCOMPARE(driver::comboItems(), QStringList({"City", "Nature"}));

        // The statement in force is Select All's own: nothing runs and the record stays.
        QSignalSpy opened(DM->FDQuery1, &platform::Query::AfterOpen);
        Form1->SelectAllBtn->click();
        driver::enterIn(Form1->cxTextEdit4, QString());
        QCOMPARE(opened.count(), 0);
        QCOMPARE(driver::currentId(), 2);
    }

    // A refused update keeps the edit, to be tried again; the file keeps the record as it was
    // and the listing still shows it.
    void failedUpdateKeepsTheEdit() {
        ProgramFixture program;
        driver::startWith(program, {driver::record("City", "Bridge", "bridge"),
                                    driver::record("Nature", "Fern", "fern", kStored)});
        // Runs one statement on the fixture's database through a connection of its own, which ends
        // when the call returns.
        const auto refuse = [&program](const char* sql) {
            platform::Connection other;
            other.setDatabase(driver::databasePath(program));
            platform::Query trigger(&other);
            trigger.setSQL(QString::fromLatin1(sql));
            trigger.ExecSQL();
        };
        // The trigger aborts every update of tblTags with "update refused", the text the program's
        // error box must show.
        refuse("CREATE TRIGGER refuse BEFORE UPDATE ON tblTags BEGIN "
               "SELECT RAISE(ABORT, 'update refused'); END");
        editRecord(2);
        Form1->cxTextEdit2->setText(QStringLiteral("Changed"));
        Form1->Button3->click();
        ProgramFixture::waitForRecords();
        // The file still holds the old title, and the window keeps EDIT mode, the Update caption,
        // the create card and what was typed.
        QCOMPARE(program.dialogs.boxTexts(BoxKind::Error), QStringList{"update refused"});
        QCOMPARE(column(program, "Title"), QStringList({"Bridge", "Fern"}));
        QCOMPARE(Form1->Button3->text(), QStringLiteral("Update"));
        QCOMPARE(panel(TForm1::ModePanel), QStringLiteral("EDIT"));
        QCOMPARE(Form1->CardPanel1->ActiveCard(), Form1->CreateCard);
        QCOMPARE(Form1->cxTextEdit2->text(), QStringLiteral("Changed"));
        QCOMPARE(Form1->cxTextEdit3->text(), QStringLiteral("fern"));
        QVERIFY(DM->FDQuery1->Active());
        QCOMPARE(panel(TForm1::RecordCountPanel), QStringLiteral("2"));
        QCOMPARE(driver::currentId(), 2);

        // Tried again once the file takes it: the same record is updated.
        refuse("DROP TRIGGER refuse");
        program.dialogs.clear();
        // Nothing is typed again: the same pending edit is sent and now updates record 2.
        Form1->Button3->click();
        ProgramFixture::waitForRecords();
        QVERIFY(program.dialogs.boxes.isEmpty());
        QCOMPARE(column(program, "Title"), QStringList({"Bridge", "Changed"}));
        QCOMPARE(panel(TForm1::ModePanel), QStringLiteral("BROWSE"));
        QCOMPARE(Form1->Button3->text(), QStringLiteral("Add to Database"));
        QCOMPARE(driver::currentId(), 2);
        QVERIFY(createCardEmpty());
    }

    // On a database that takes no writes, Store and Update report the engine's reason and
    // lose nothing: the create card keeps what was typed, an update its mode, and the listing,
    // the record count and Database Maintenance still see the records.
    void readOnlyDatabaseLosesNothing_data() {
        // store composes a new batch; update edits record 2 first.
        QTest::addColumn<bool>("editing");
        QTest::newRow("store") << false;
        QTest::newRow("update") << true;
    }

    // A delete the file refuses is reported, and the listing still shows the record, current.
    void readOnlyDatabaseKeepsTheRecordShown() {
        ProgramFixture program;
        driver::startWith(program, {driver::record("City", "Bridge", "bridge"),
                                    driver::record("Nature", "Fern", "fern")});
        // query_only on the program's own connection makes SQLite refuse every write with "attempt
        // to write a readonly database", while reads still work.
        sqlite3_exec(DM->FDConnection1->handle(), "PRAGMA query_only = ON", nullptr, nullptr,
                     nullptr);
        QVERIFY(DM->FDQuery1->Locate(QStringLiteral("ID"), 2));
        program.dialogs.answerNext(platform::BoxResult::Yes);
        Form1->DeleteRecord->trigger();
        ProgramFixture::waitForRecords();
        QCOMPARE(program.dialogs.boxTexts(BoxKind::Error),
                 QStringList{"attempt to write a readonly database"});
        // sortedResultColumn reads the listing the window shows, column reads the file: both still
        // hold record 2, which is still current.
        QCOMPARE(driver::sortedResultColumn("Title"), QStringList({"Bridge", "Fern"}));
        QCOMPARE(driver::currentId(), 2);
        QCOMPARE(panel(TForm1::RecordCountPanel), QStringLiteral("2"));
        // The grid's controls are enabled again after the failed delete.
        QVERIFY(!DM->FDQuery1->ControlsDisabled());
        QCOMPARE(column(program, "Title"), QStringList({"Bridge", "Fern"}));
    }
    void readOnlyDatabaseLosesNothing() {
        QFETCH(bool, editing);
        ProgramFixture program;
        driver::startWith(program, {driver::record("City", "Bridge", "bridge"),
                                    driver::record("Nature", "Fern", "fern", kStored),
                                    driver::record("City", "Tower", "tower")});
        sqlite3_exec(DM->FDConnection1->handle(), "PRAGMA query_only = ON", nullptr, nullptr,
                     nullptr);
        if (editing) {
            editRecord(2);
        } else {
            compose(QStringLiteral("summary"), QStringLiteral("Fern"), QStringLiteral("fern"),
                    QStringLiteral("Nature"));
        }
        // In both rows the tags and group read "fern" and "Nature", from the record or from
        // compose, so the checks below are the same.
        Form1->cxTextEdit2->setText(QStringLiteral("Title typed"));
        // A line of 76 * 1024 = 77824 characters makes the summary large; after the failure it
        // must still match the text taken below character for character.
        Form1->cxRichEdit2->appendLine(QString(76 * 1024, QLatin1Char('w')));
        const QString summary = Form1->cxRichEdit2->plainText();
        Form1->Button3->click();
        ProgramFixture::waitForRecords();

        QCOMPARE(program.dialogs.boxTexts(BoxKind::Error),
                 QStringList{"attempt to write a readonly database"});
        QCOMPARE(Form1->cxTextEdit2->text(), QStringLiteral("Title typed"));
        QCOMPARE(Form1->cxTextEdit3->text(), QStringLiteral("fern"));
        QCOMPARE(Form1->GroupCombo->currentText(), QStringLiteral("Nature"));
        QCOMPARE(Form1->cxRichEdit2->plainText(), summary);
        // A failed update stays in EDIT with the Update caption; a failed store stays in BROWSE
        // with the new batch caption.
        QCOMPARE(panel(TForm1::ModePanel),
                 editing ? QStringLiteral("EDIT") : QStringLiteral("BROWSE"));
        QCOMPARE(Form1->Button3->text(),
                 editing ? QStringLiteral("Update") : QStringLiteral("Add to database"));
        QCOMPARE(Form1->CardPanel1->ActiveCard(), Form1->CreateCard);
        QCOMPARE(driver::sortedResultColumn("Title"), QStringList({"Bridge", "Fern", "Tower"}));
        QCOMPARE(panel(TForm1::RecordCountPanel), QStringLiteral("3"));
        if (editing)
            QCOMPARE(driver::currentId(), 2);
        QCOMPARE(column(program, "Title"), QStringList({"Bridge", "Fern", "Tower"}));

        // Maintenance finds the records (and fails on the read-only file, as any write).
        program.dialogs.clear();
        // Cancel ends the batch first; then Database Maintenance must not report an empty
        // database.
        Form1->CancelBtn->click();
        Form1->dxBarLargeButton10->click();
        QVERIFY(!program.dialogs.boxTexts().contains(
            QStringLiteral("Database is empty. Maintenance is not required.")));
    }

    // Store, Update and Delete write and read the listing again on a worker: the window's
    // event loop goes on while they run, and afterwards the record the command names is the
    // current one, with the statement, the record count and the mode of a command that held
    // the window.
    void commandsRunWhileTheWindowGoesOn_data() {
        // command names the action; currentAfter is the ID current afterwards; statement is the
        // listing's exact statement text; count is the record count panel's text.
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("currentAfter");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("count");
        // A store adds ID 201, which becomes current, and the count grows to 201.
        QTest::newRow("store") << "store" << 201 << "SELECT ID, * FROM tblTags"
                               << "201";
        // An update keeps record 150 current among the 200.
        QTest::newRow("update") << "update" << 150 << "Select * FROM tblTags"
                                << "200";
        // The listing's first row.
        QTest::newRow("delete") << "delete" << 1 << "Select * From tblTags"
                                << "199";
        // New is given the file that is already open; the listing starts again at its first row.
        QTest::newRow("new on the open file") << "new" << 1 << "Select * FROM TblTags"
                                              << "200";
        QTest::newRow("open") << "open" << 1 << "Select * FROM tblTags"
                              << "200";
    }
    void commandsRunWhileTheWindowGoesOn() {
        QFETCH(QString, command);
        QFETCH(int, currentAfter);
        QFETCH(QString, statement);
        QFETCH(QString, count);
        ProgramFixture program;
        QList<FixtureRecord> records;
        // Two hundred records titled "Batch 1" to "Batch 200"; i % 3 puts them into "Group 0",
        // "Group 1" and "Group 2", so ID 1 is in "Group 1" and ID 3 in "Group 0".
        for (int i = 1; i <= 200; ++i)
            records << driver::record(QStringLiteral("Group %1").arg(i % 3),
                                      QStringLiteral("Batch %1").arg(i),
                                      QStringLiteral("tags %1").arg(i));
        driver::startWith(program, records);
        // With interval 0 the timer fires on each turn of the event loop; each turn seen while the
        // query is busy is counted, showing that the loop went on during the work.
        int turnsWhileBusy = 0;
        QTimer tick;
        tick.setInterval(0);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            // DM is checked first because the timer keeps firing for the rest of the test.
            if (DM && DM->FDQuery1->isBusy())
                ++turnsWhileBusy;
        });
        tick.start();

        if (command == QLatin1String("store")) {
            compose(QStringLiteral("summary"), QStringLiteral("Stored"), QStringLiteral("tags"),
                    QStringLiteral("New group"));
        } else if (command == QLatin1String("update")) {
            editRecord(150);
            Form1->cxTextEdit2->setText(QStringLiteral("Updated"));
        } else if (command == QLatin1String("delete")) {
            QVERIFY(DM->FDQuery1->Locate(QStringLiteral("ID"), 150));
            program.dialogs.answerNext(platform::BoxResult::Yes);
        } else {
            QVERIFY(DM->FDQuery1->Locate(QStringLiteral("ID"), 150));
            program.dialogs.chooseNextFile(driver::databasePath(program));
        }
        // The worker cannot end a statement unless the window's thread turns.
        DM->FDQuery1->setBackgroundPace(200);
        // Store and update both go through the command button; delete, new and open use their own
        // actions.
        if (command == QLatin1String("delete"))
            Form1->DeleteRecord->trigger();
        else if (command == QLatin1String("new"))
            Form1->NewButton->trigger();
        else if (command == QLatin1String("open"))
            Form1->dxBarButton2->trigger();
        else
            Form1->Button3->click();
        // Still busy right after the command returns: the work goes on in the background.
        QVERIFY(DM->FDQuery1->isBusy());
        ProgramFixture::waitForRecords();
        // At least ten turns of the loop while busy; the count is printed if the check fails.
        QVERIFY2(turnsWhileBusy >= 10, qPrintable(QString::number(turnsWhileBusy)));

        QCOMPARE(program.dialogs.boxTexts(BoxKind::Error), QStringList());
        QCOMPARE(panel(TForm1::DatabasePanel), QStringLiteral("KeywordsDB.db"));
        // Only the store adds a group, and the list stays sorted.
        QCOMPARE(driver::comboItems(),
                 command == QLatin1String("store")
                     ? QStringList({"Group 0", "Group 1", "Group 2", "New group"})
                     : QStringList({"Group 0", "Group 1", "Group 2"}));
        QCOMPARE(DM->FDQuery1->SQL(), statement);
        QCOMPARE(driver::currentId(), currentAfter);
        QCOMPARE(panel(TForm1::RecordCountPanel), count);
        QCOMPARE(panel(TForm1::ModePanel), QStringLiteral("BROWSE"));
        QVERIFY(!DM->FDQuery1->ControlsDisabled());
        const QStringList titles = column(program, "Title");
        if (command == QLatin1String("store")) {
            QCOMPARE(titles.last(), QStringLiteral("Stored"));
            QVERIFY(createCardEmpty());
            QCOMPARE(Form1->CardPanel1->ActiveCard(), Form1->SearchCard);
        } else if (command == QLatin1String("update")) {
            // The file lists titles in ID order from 1 to 200, so index 149 holds ID 150.
            QCOMPARE(titles.at(149), QStringLiteral("Updated"));
            QCOMPARE(Form1->Button3->text(), QStringLiteral("Add to Database"));
            QCOMPARE(Form1->CardPanel1->ActiveCard(), Form1->SearchCard);
        } else if (command == QLatin1String("delete")) {
            QVERIFY(!titles.contains(QStringLiteral("Batch 150")));
            // RecordID still names the deleted record, while the listing's first row is current.
            QCOMPARE(Form1->RecordID, 150);
        } else {
            QCOMPARE(titles.size(), 200);
        }
    }

    // A search given while a delete's listing is read takes its place: the delete is done,
    // the grid and the viewer follow the query again, and the search is what is shown.
    void searchDuringADeleteTakesThePlaceOfItsListing() {
        ProgramFixture program;
        QList<FixtureRecord> records;
        // All 200 records share the group "G", so the group list has a single entry.
        for (int i = 1; i <= 200; ++i)
            records << driver::record(QStringLiteral("G"), QStringLiteral("Batch %1").arg(i),
                                      QStringLiteral("tags %1").arg(i));
        driver::startWith(program, records);
        QVERIFY(DM->FDQuery1->Locate(QStringLiteral("ID"), 150));
        program.dialogs.answerNext(platform::BoxResult::Yes);
        DM->FDQuery1->setBackgroundPace(20);
        // Counts the openings of the listing from here on.
        QSignalSpy opened(DM->FDQuery1, &platform::Query::AfterOpen);
        Form1->DeleteRecord->trigger();
        // The listing is being read once the delete has been written.
        // One turn of the event loop at a time: the paced listing cannot get far meanwhile.
        for (int turns = 0; column(program, "Title").size() != 199 && turns < 100000; ++turns)
            QCoreApplication::processEvents();
        // The delete is written but its listing is still being read, with the grid's controls
        // disabled.
        QVERIFY(DM->FDQuery1->isBusy());
        QVERIFY(DM->FDQuery1->ControlsDisabled());
        driver::enterIn(Form1->cxTextEdit4, QStringLiteral("Batch 15"));
        // Only one opening ends, the search's; the delete's listing never completes.
        QCOMPARE(opened.count(), 1);
        QVERIFY(!DM->FDQuery1->ControlsDisabled());
        QVERIFY(!column(program, "Title").contains(QStringLiteral("Batch 150")));
        // "Batch 15" matches "Batch 15" and "Batch 150" to "Batch 159", 11 titles; with 150
        // deleted, 10 are left, sorted as text.
        QCOMPARE(driver::sortedResultColumn("Title"),
                 QStringList({"Batch 15", "Batch 151", "Batch 152", "Batch 153", "Batch 154",
                              "Batch 155", "Batch 156", "Batch 157", "Batch 158", "Batch 159"}));
        QCOMPARE(panel(TForm1::RecordCountPanel), QStringLiteral("10"));
        // The activity panel is back to Ready and no error was shown.
        QCOMPARE(panel(TForm1::ActivityPanel), QStringLiteral("Ready"));
        QVERIFY(program.dialogs.boxTexts(BoxKind::Error).isEmpty());
    }

    // A search given while a store's listing is read takes its place; the group typed for
    // the first time is in the group list all the same.
    void searchDuringAStoreKeepsTheNewGroupListed() {
        ProgramFixture program;
        QList<FixtureRecord> records;
        for (int i = 1; i <= 200; ++i)
            records << driver::record(QStringLiteral("G"), QStringLiteral("Batch %1").arg(i),
                                      QStringLiteral("tags %1").arg(i));
        driver::startWith(program, records);
        compose(QStringLiteral("summary"), QStringLiteral("Stored"), QStringLiteral("tags"),
                QStringLiteral("New group"));
        DM->FDQuery1->setBackgroundPace(20);
        Form1->Button3->click();
        // The insert is written once the create card is left; the listing is read then.
        for (int turns = 0; Form1->CardPanel1->ActiveCard() != Form1->SearchCard && turns < 100000;
             ++turns)
            QCoreApplication::processEvents();
        QCOMPARE(Form1->CardPanel1->ActiveCard(), Form1->SearchCard);
        QVERIFY(DM->FDQuery1->isBusy());
        // While the store's listing is still read, the group list holds only "G".
        QCOMPARE(driver::comboItems(), QStringList{"G"});
        driver::enterIn(Form1->cxTextEdit4, QStringLiteral("Stored"));
        ProgramFixture::waitForRecords();
        // The search shows only the stored batch, and once the work ends the new group is listed.
        QCOMPARE(driver::resultColumn("Title"), QStringList{"Stored"});
        QCOMPARE(driver::comboItems(), QStringList({"G", "New group"}));
        QVERIFY(program.dialogs.boxTexts(BoxKind::Error).isEmpty());
        // Read from the file itself: the stored batch has the typed group.
        QCOMPARE(program.queryColumn(driver::databasePath(program),
                                     QStringLiteral("SELECT \"Group\" FROM tblTags WHERE "
                                                    "Title = 'Stored'")),
                 QStringList{"New group"});
    }

    // A second click on the command button while the first one's write is under way stores
    // nothing more: the batch is stored once, and an update is not run on a closed result.
    void secondClickWhileWritingDoesNothing_data() {
        // store composes batch "Stored"; update edits record 150 to "Updated".
        QTest::addColumn<bool>("editing");
        QTest::newRow("store") << false;
        QTest::newRow("update") << true;
    }
    void secondClickWhileWritingDoesNothing() {
        QFETCH(bool, editing);
        ProgramFixture program;
        QList<FixtureRecord> records;
        for (int i = 1; i <= 200; ++i)
            records << driver::record(QStringLiteral("G"), QStringLiteral("Batch %1").arg(i),
                                      QStringLiteral("tags %1").arg(i));
        driver::startWith(program, records);
        if (editing) {
            editRecord(150);
            Form1->cxTextEdit2->setText(QStringLiteral("Updated"));
        } else {
            compose(QStringLiteral("summary"), QStringLiteral("Stored"), QStringLiteral("tags"),
                    QStringLiteral("G"));
        }
        DM->FDQuery1->setBackgroundPace(20);
        Form1->Button3->click();
        // The first click's write is under way when the second click comes.
        QVERIFY(DM->FDQuery1->isBusy());
        Form1->Button3->click();
        ProgramFixture::waitForRecords();
        // The command button is enabled again once the work has ended, and no box was shown.
        QVERIFY(Form1->Button3->isEnabled());
        QCOMPARE(program.dialogs.boxTexts(), QStringList());
        const QStringList titles = program.queryColumn(
            driver::databasePath(program), QStringLiteral("SELECT Title FROM tblTags ORDER BY ID"));
        // A store adds exactly one record, an update adds none, and the new title appears exactly
        // once.
        QCOMPARE(titles.size(), editing ? 200 : 201);
        QCOMPARE(titles.count(editing ? QStringLiteral("Updated") : QStringLiteral("Stored")), 1);
        QCOMPARE(panel(TForm1::ModePanel), QStringLiteral("BROWSE"));
    }

    // The last record deleted while a search takes the place of the listing: nothing is left,
    // so the group list is emptied all the same.
    void searchDuringTheLastDeleteEmptiesTheGroups() {
        ProgramFixture program;
        driver::startWith(program, {driver::record("Only", "one", "x")});
        QCOMPARE(driver::comboItems(), QStringList{"Only"});
        QVERIFY(DM->FDQuery1->Locate(QStringLiteral("ID"), 1));
        program.dialogs.answerNext(platform::BoxResult::Yes);
        // A very slow pace keeps the listing busy while the search is typed.
        DM->FDQuery1->setBackgroundPace(5);
        Form1->DeleteRecord->trigger();
        // Turns the loop until the file is empty, or at most 100000 times.
        for (int turns = 0; !column(program, "Title").isEmpty() && turns < 100000; ++turns)
            QCoreApplication::processEvents();
        QVERIFY(DM->FDQuery1->isBusy());
        driver::enterIn(Form1->cxTextEdit4, QStringLiteral("one"));
        ProgramFixture::waitForRecords();
        // The search finds nothing, and the group list is emptied since no record is left.
        QCOMPARE(driver::resultColumn("Title"), QStringList{});
        QCOMPARE(driver::comboItems(), QStringList{});
        QVERIFY(!DM->FDQuery1->ControlsDisabled());
        QVERIFY(program.dialogs.boxTexts(BoxKind::Error).isEmpty());
    }

    // captionAfter differs in the case of one letter: cancelling a new batch gives "Add to
    // database", cancelling an edit "Add to Database".
    void cancel_data() {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("captionAfter");
        QTest::newRow("composing") << false << "Add to database";
        QTest::newRow("editing") << true << "Add to Database";
    }
    void cancel() {
        QFETCH(bool, editing);
        QFETCH(QString, captionAfter);
        ProgramFixture program;
        driver::startWith(program, {driver::record("Nature", "Fern", "fern", kStored)});
        if (editing)
            editRecord(1);
        else
            compose(QStringLiteral("block"), QStringLiteral("T"), QStringLiteral("t"),
                    QStringLiteral("G"));
        // The image's boxes are filled too, so the check below proves that Cancel empties them as
        // well.
        fillImageBoxes();
        // Cancel asks nothing, empties the whole create card, returns to BROWSE and stays on the
        // create card; the stored record is not changed.
        Form1->CancelBtn->click();
        QVERIFY(program.dialogs.boxes.isEmpty());
        QVERIFY(createCardEmpty());
        QCOMPARE(Form1->Button3->text(), captionAfter);
        QCOMPARE(panel(TForm1::ModePanel), QStringLiteral("BROWSE"));
        QCOMPARE(Form1->CardPanel1->ActiveCard(), Form1->CreateCard);
        QCOMPARE(column(program, "Title"), QStringList{"Fern"});
        // Composing again afterwards inserts a new record.
        compose(QStringLiteral("block"), QStringLiteral("New"), QStringLiteral("n"),
                QStringLiteral("G"));
        Form1->Button3->click();
        ProgramFixture::waitForRecords();
        QCOMPARE(column(program, "Title"), QStringList({"Fern", "New"}));
    }

    // A No to the warning leaves all three records, record 2 current and the startup statement in
    // force.
    void deleteAsksFirst() {
        ProgramFixture program;
        driver::startWith(program,
                          {driver::record("A", "one", "x"), driver::record("B", "two", "y"),
                           driver::record("B", "three", "z")});
        QVERIFY(DM->FDQuery1->Locate(QStringLiteral("ID"), 2));
        program.dialogs.answerNext(platform::BoxResult::No);
        Form1->DeleteRecord->trigger();
        ProgramFixture::waitForRecords();
        QCOMPARE(program.dialogs.boxTexts(), QStringList{kDeleteQuestion});
        QCOMPARE(program.dialogs.boxes.first().kind, BoxKind::Warning);
        QCOMPARE(program.dialogs.boxes.first().buttons, platform::BoxButtons::YesNo);
        QCOMPARE(column(program, "Title"), QStringList({"one", "two", "three"}));
        QCOMPARE(driver::currentId(), 2);
        QCOMPARE(DM->FDQuery1->SQL(), QStringLiteral("SELECT * FROM tblTags"));
    }

    // The group list is refilled only when the table became empty.
    void deleteRefillsTheGroupsOnlyWhenNothingIsLeft() {
        ProgramFixture program;
        driver::startWith(program,
                          {driver::record("A", "one", "x"), driver::record("B", "two", "y")});
        QVERIFY(DM->FDQuery1->Locate(QStringLiteral("ID"), 2));
        // Counts the resets the grid hears while the delete runs.
        QSignalSpy resets(DM->FDQuery1, &platform::Query::dataReset);
        program.dialogs.answerNext(platform::BoxResult::Yes);
        Form1->DeleteRecord->trigger();
        ProgramFixture::waitForRecords();
        QCOMPARE(column(program, "Title"), QStringList{"one"});
        QCOMPARE(Form1->RecordID, 2);
        // The delete reads the listing with its own statement text; its first row, ID 1, becomes
        // current, while RecordID keeps the deleted ID 2.
        QCOMPARE(DM->FDQuery1->SQL(), QStringLiteral("Select * From tblTags"));
        QCOMPARE(driver::currentId(), 1);
        QCOMPARE(panel(TForm1::RecordCountPanel), QStringLiteral("1"));
        // The grid heard of the change once, when it was resumed.
        QCOMPARE(resets.count(), 1);
        QVERIFY(!DM->FDQuery1->ControlsDisabled());
        // "B" stays listed although no record of group B is left, since the table is not empty.
        QCOMPARE(driver::comboItems(), QStringList({"A", "B"}));

        // Record 1 is current now, so this delete removes the last record; the group list is
        // emptied and the record's label cleared.
        program.dialogs.answerNext(platform::BoxResult::Yes);
        Form1->DeleteRecord->trigger();
        ProgramFixture::waitForRecords();
        QVERIFY(column(program, "Title").isEmpty());
        QCOMPARE(panel(TForm1::RecordCountPanel), QStringLiteral("0"));
        QVERIFY(driver::comboItems().isEmpty());
        QVERIFY(Form1->cxDBLabel1->text().isEmpty());
    }

    void failedDeleteResumesTheGrid() {
        ProgramFixture program;
        driver::startWith(program, {driver::record("A", "one", "x")});
        {
            platform::Connection other;
            other.setDatabase(driver::databasePath(program));
            platform::Query trigger(&other);
            trigger.setSQL(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON tblTags BEGIN "
                                          "SELECT RAISE(ABORT, 'delete refused'); END"));
            trigger.ExecSQL();
        }
        program.dialogs.answerNext(platform::BoxResult::Yes);
        Form1->DeleteRecord->trigger();
        ProgramFixture::waitForRecords();
        QCOMPARE(program.dialogs.boxTexts(BoxKind::Error), QStringList{"delete refused"});
        QCOMPARE(column(program, "Title"), QStringList{"one"});
        // Controls are enabled again and the listing is read again, showing the record that is
        // still there.
        QVERIFY(!DM->FDQuery1->ControlsDisabled());
        // The listing shows the record that is still there.
        QCOMPARE(driver::resultColumn("Title"), QStringList{"one"});
        QCOMPARE(panel(TForm1::RecordCountPanel), QStringLiteral("1"));
    }

    // Edit, Export and Delete in the grid's popup are enabled while the result holds a record,
    // disabled after a search that finds none, and enabled again after Select All.
    void popupFollowsTheResult() {
        ProgramFixture program;
        driver::startWith(program, {driver::record("A", "one", "x")});
        QCOMPARE(popupItemsEnabled(), QList<bool>({true, true, true}));
        driver::enterIn(Form1->cxTextEdit4, QStringLiteral("no such title"));
        QCOMPARE(popupItemsEnabled(), QList<bool>({false, false, false}));
        Form1->SelectAllBtn->click();
        QCOMPARE(popupItemsEnabled(), QList<bool>({true, true, true}));
    }
};

// QTEST_MAIN supplies main, creating the application and running each private slot of the class,
// with each _data slot feeding its rows to the slot of the same name.
QTEST_MAIN(TestRecordCommands)
#include "tst_record_commands.moc"
