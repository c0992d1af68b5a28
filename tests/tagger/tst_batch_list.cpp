// The batch list: rows with thumbnails from "Open Images", tagging one row by double-click,
// reviewing a row with Enter, writing the editors back, and the clear and delete commands.
#include "FakeGemini.h"
#include "HostilePictures.h"
#include "MenuActions.h"
#include "TaggerDriver.h"

#include "platform/richtext/RichEdit.h"
#include "platform/widgets/EditListCombo.h"
#include "platform/widgets/ImageBox.h"
#include "platform/widgets/Memo.h"
#include "platform/widgets/ProgressBar.h"
#include "tagger/BatchList.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTest>

using namespace tagger_driver;
using platform::BoxKind;
using platform::BoxResult;

namespace {

// Scrolls the cell into view before taking its rectangle, so the returned point lies inside the
// viewport and a simulated mouse event there reaches that cell even when the row is off screen.
QPoint cellCentre(const TfrmTaggerPro* t, int row, const platform::TableColumn* column) {
    const QModelIndex index = t->cxTableView1->model()->index(row, column->index());
    t->cxTableView1->scrollTo(index);
    return t->cxTableView1->visualRect(index).center();
}

// Press, release and the double-click, as the desktop delivers them.
void doubleClickCell(TfrmTaggerPro* t, int row, const platform::TableColumn* column) {
    QWidget* viewport = t->cxTableView1->viewport();
    const QPoint at = cellCentre(t, row, column);
    // The single click comes first, so the view gets a press and release before the double-click
    // event, in the same order as real input.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
}

// The grid gets focus before the key is sent, so it is the focus widget, as it would be for a real
// keypress.
void pressKey(TfrmTaggerPro* t, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    t->cxTableView1->setFocus();
    QTest::keyClick(t->cxTableView1, key, modifiers);
}

// Fills the six answer columns, deriving description and keywords from the title: "Old" gives "Old
// described" and "Old, word", which is what the editor comparisons below expect.
void fillRow(TfrmTaggerPro* t, int row, const QString& title, const QString& adobe,
             const QString& shutter1, const QString& shutter2) {
    platform::TableView* v = t->cxTableView1;
    v->setValue(row, t->colTitle, title);
    v->setValue(row, t->colDescription, title + QStringLiteral(" described"));
    v->setValue(row, t->colKeywords, title + QStringLiteral(", word"));
    v->setValue(row, t->colAdobeCat, adobe);
    v->setValue(row, t->colShutter1, shutter1);
    v->setValue(row, t->colShutter2, shutter2);
}

// The six columns an answer writes to. The thumbnail and file name columns are left out, because
// those are set when rows are added and clearing tags must keep them.
QList<const platform::TableColumn*> answerColumns(const TfrmTaggerPro* t) {
    return {t->colTitle,    t->colDescription, t->colKeywords,
            t->colAdobeCat, t->colShutter1,    t->colShutter2};
}

// A row counts as tagged as soon as any one of the answer columns has a value, as judged by the
// grid's hasValue.
bool rowHasAnswerValues(const TfrmTaggerPro* t, int row) {
    for (const platform::TableColumn* column : answerColumns(t)) {
        if (t->cxTableView1->hasValue(row, column))
            return true;
    }
    return false;
}

// In-place cell editors are QLineEdit children of the viewport, so an empty list means no cell
// editor is open.
QList<QLineEdit*> cellEditors(const TfrmTaggerPro* t) {
    return t->cxTableView1->viewport()->findChildren<QLineEdit*>();
}

// Lists the editors in the same order as answerColumns, so a row filled by fillRow compares field
// by field with what the editors show.
QStringList editorTexts(const TfrmTaggerPro* t) {
    return {t->edtTitle->text(),
            t->memDescription->toPlainText(),
            t->memKeywords->plainText(),
            t->AdobeCategory->currentText(),
            t->ShutterCategory1->currentText(),
            t->ShutterCategory2->currentText()};
}

} // namespace

// Each slot builds its own ProgramFixture and tagger, so no state carries over between slots.
// Slots with a _data companion run once per data row.
class TestBatchList : public QObject {
    Q_OBJECT
private slots:
    // Rows come in the dialog's order, one per file (the same file twice gives two rows),
    // each with a thumbnail of at most 128 px and the full path; progress shows meanwhile.
    void openImagesAddsRows() {
        ProgramFixture program;
        TfrmTaggerPro* t = showTagger(program);
        // The fourth file is the same path as the first, written again, so two rows for one file
        // are expected.
        const QStringList files = {
            writePicture(program, QStringLiteral("a/small.jpg"), 100, 60),
            writePicture(program, QStringLiteral("a/wide.png"), 1000, 333, "PNG"),
            writePicture(program, QStringLiteral("b/tall.jpg"), 300, 600),
            writePicture(program, QStringLiteral("a/small.jpg"), 100, 60),
        };
        // A zero-interval timer fires whenever the event loop runs during openImages. It records
        // each status text once per change, so the progress messages can be checked after the
        // command ends.
        QStringList seen;
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            if (seen.isEmpty() || seen.back() != status())
                seen << status();
        });
        sampler.start(0);
        openImages(program, files);
        sampler.stop();

        QCOMPARE(program.dialogs.fileDialogs.size(), 1);
        QCOMPARE(program.dialogs.fileDialogs.front().title, QStringLiteral("Choose images"));
        QVERIFY(program.dialogs.fileDialogs.front().multiSelect);
        QCOMPARE(t->cxTableView1->recordCount(), 4);
        // Thumbnails fit inside 128 px and keep their aspect ratio; smaller pictures keep their
        // size. 1000x333 scales by 128/1000 to 128x42.6, which is expected as 43. 300x600 scales
        // by 128/600 to 64x128. 100x60 stays as it is.
        const QList<QSize> sizes = {{100, 60}, {128, 43}, {64, 128}, {100, 60}};
        for (int row = 0; row < 4; ++row) {
            const QImage thumbnail = t->cxTableView1->value(row, t->colImage).value<QImage>();
            QCOMPARE(thumbnail.size(), sizes.at(row));
            QCOMPARE(cell(row, t->colFileName), files.at(row));
            QVERIFY(!rowHasAnswerValues(t, row));
        }
        QVERIFY(seen.contains(QStringLiteral("Adding images in process (1 of 4)")));
        QVERIFY(seen.contains(QStringLiteral("Adding images in process (4 of 4)")));
        QCOMPARE(status(), QStringLiteral("Ready ..."));
        // Adding rows leaves no row focused.
        QCOMPARE(t->cxTableView1->focusedRecordIndex(), -1);
        QVERIFY(program.dialogs.boxes.isEmpty());
    }

    void cancelledDialogAddsNothing() {
        ProgramFixture program;
        TfrmTaggerPro* t = showTagger(program);
        // The status panel is preset so the test can prove that an empty selection leaves the
        // status untouched.
        t->dxStatusBar1->setPanelText(TfrmTaggerPro::ActivityPanel, QStringLiteral("before"));
        // An empty file list stands for the dialog being cancelled.
        openImages(program, {});
        QCOMPARE(t->cxTableView1->recordCount(), 0);
        QCOMPARE(status(), QStringLiteral("before"));
    }

    // A file the picture loader cannot read ends the command with its error; the rows added
    // before it stay, and no empty row is left behind. A picture too large to decode within
    // the memory a thumbnail may take counts as unreadable.
    void unreadablePictureEndsTheCommand_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        // Three unreadable cases: bytes that are no picture at all, and two helper-built headers
        // that claim the given dimensions.
        QTest::newRow("no picture") << "broken.jpg" << QByteArray("not a picture at all");
        QTest::newRow("progressive jpeg 28000x28000")
            << "deep.jpg" << hostile::progressiveJpegClaiming(28000, 28000);
        QTest::newRow("gif screen 3072x65535") << "tall.gif" << hostile::gifWithScreen(3072, 65535);
    }
    void unreadablePictureEndsTheCommand() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        ProgramFixture program;
        TfrmTaggerPro* t = showTagger(program);
        const QString good = writePicture(program, QStringLiteral("good.jpg"));
        // The unreadable file sits between two good ones, so the test shows that both the row
        // before it and the row after it are handled as the command stops.
        program.folder.write(name, bytes);
        const QString after = writePicture(program, QStringLiteral("after.jpg"));
        openImages(program, {good, program.folder.file(name), after});
        // Only the first picture gets a row. The file after the unreadable one is never reached.
        QCOMPARE(t->cxTableView1->recordCount(), 1);
        QCOMPARE(cell(0, t->colFileName), good);
        const QStringList errors = program.dialogs.boxTexts(BoxKind::Error);
        QCOMPARE(errors.size(), 1);
        // QVERIFY2 prints the whole error text when the file name is missing from it.
        QVERIFY2(errors.front().contains(name), qPrintable(errors.front()));
        // The status stays at the count reached before the failure and does not return to "Ready
        // ...".
        QCOMPARE(status(), QStringLiteral("Adding images in process (1 of 3)"));
    }

    // A double-click loads the row into the editors and the preview and tags it; the answer
    // goes into the editors and into that row only.
    void doubleClickTagsTheRow() {
        // heldBack keeps the reply in the fake until release() is called, so the test can check
        // the state while the request is in flight.
        FakeGemini gemini(
            GeminiReply::text(fullReply(QStringLiteral("Lighthouse"), QStringLiteral("Buildings"),
                                        QStringLiteral("Buildings"), QStringLiteral("Nature")))
                .heldBack());
        ProgramFixture program;
        TfrmTaggerPro* t = showTagger(program);
        openImages(program, {writePicture(program, QStringLiteral("first.jpg")),
                             writePicture(program, QStringLiteral("light.jpg"))});
        // Row 1 is prefilled so the test can see that the double-click first loads the row's
        // existing values into the editors.
        fillRow(t, 1, QStringLiteral("Old"), QStringLiteral("Travel"), QStringLiteral("Arts"),
                QStringLiteral("Vintage"));
        // Baseline for the counter checked after the answer, which must go up by exactly one.
        const int before = Form1->AICounter;

        // The double-click lands on an editable category cell. The next check makes sure it starts
        // tagging and does not open an in-place editor.
        doubleClickCell(t, 1, t->colAdobeCat);
        QVERIFY(cellEditors(t).isEmpty());
        QCOMPARE(editorTexts(t),
                 (QStringList{"Old", "Old described", "Old, word", "Travel", "Arts", "Vintage"}));
        QCOMPARE(t->lblFileName->text(), QStringLiteral("light.jpg"));
        QVERIFY(t->requestRunning());
        QCOMPARE(t->FCurrentBatchRowIndex, 1);
        QCOMPARE(status(), QStringLiteral("Analyzing: light.jpg..."));

        // A second double-click while the request runs does nothing.
        doubleClickCell(t, 0, t->colTitle);
        QCOMPARE(t->lblFileName->text(), QStringLiteral("light.jpg"));
        QCOMPARE(t->edtTitle->text(), QStringLiteral("Old"));

        // Waits until the request has actually reached the fake before releasing it. Releasing
        // earlier would have nothing held to let go.
        QTRY_COMPARE_WITH_TIMEOUT(gemini.heldCount(), 1, 60000);
        gemini.release();
        // The request must be finished and the AI button enabled again before the results are
        // read.
        QTRY_VERIFY_WITH_TIMEOUT(!t->requestRunning() && t->cxButton5->isEnabled(), 60000);
        // The editors show the answered categories as their list entries: Adobe "Buildings"
        // appears as "Buildings and Architecture" and Shutterstock "Buildings" as
        // "Buildings/Landmarks". Description and keywords come from fullReply.
        QCOMPARE(editorTexts(t),
                 (QStringList{"Lighthouse", "About Lighthouse.", "Lighthouse, sea",
                              "Buildings and Architecture", "Buildings/Landmarks", "Nature"}));
        QCOMPARE(cell(1, t->colTitle), QStringLiteral("Lighthouse"));
        QCOMPARE(cell(1, t->colKeywords), QStringLiteral("Lighthouse, sea"));
        // The row keeps the categories as answered.
        QCOMPARE(cell(1, t->colAdobeCat), QStringLiteral("Buildings"));
        QCOMPARE(cell(1, t->colShutter1), QStringLiteral("Buildings"));
        QCOMPARE(cell(1, t->colShutter2), QStringLiteral("Nature"));
        // Row 0 never receives anything from the answer meant for row 1.
        QVERIFY(!rowHasAnswerValues(t, 0));
        QCOMPARE(Form1->AICounter, before + 1);
        QCOMPARE(gemini.requestCount(), 1);
        QCOMPARE(status(), QStringLiteral("Ready ..."));
    }

    // A null category goes into the row as no category.
    void nullCategoryLeavesTheCellEmpty() {
        // The reply gives JSON null for the Adobe category, the string "null" for the second
        // Shutterstock category, and a misspelled first Shutterstock category. The test expects
        // both kinds of null to become empty cells and the spelling to come out as
        // "Signs/Symbols".
        FakeGemini gemini(GeminiReply::text(
            R"({"title":"Fog","keywords":["fog"],"adobe_category":null,)"
            R"("shutterstock_category_1":"Sings/Symbols","shutterstock_category_2":"null"})"));
        ProgramFixture program;
        TfrmTaggerPro* t = showTagger(program);
        openImages(program, {writePicture(program, QStringLiteral("fog.jpg"))});
        doubleClickCell(t, 0, t->colImage);
        QTRY_VERIFY_WITH_TIMEOUT(!t->requestRunning() && t->cxButton5->isEnabled(), 60000);
        QCOMPARE(cell(0, t->colTitle), QStringLiteral("Fog"));
        QCOMPARE(cell(0, t->colAdobeCat), QString());
        QCOMPARE(cell(0, t->colShutter1), QStringLiteral("Signs/Symbols"));
        QCOMPARE(cell(0, t->colShutter2), QString());
        QCOMPARE(t->ShutterCategory1->currentText(), QStringLiteral("Signs/Symbols"));
        // Index -1 means the combo has no entry selected, not an entry with empty text.
        QCOMPARE(t->ShutterCategory2->currentIndex(), -1);
    }

    // A row whose file is gone, or that has no file, only empties the editors.
    void doubleClickOnRowWithoutFile_data() {
        QTest::addColumn<bool>("emptyCell");
        QTest::newRow("file deleted") << false;
        QTest::newRow("no file name") << true;
    }
    void doubleClickOnRowWithoutFile() {
        QFETCH(bool, emptyCell);
        FakeGemini gemini;
        ProgramFixture program;
        TfrmTaggerPro* t = showTagger(program);
        const QString path = writePicture(program, QStringLiteral("moved.jpg"));
        openImages(program, {path});
        fillRow(t, 0, QStringLiteral("Kept"), QStringLiteral("Food"), QString(), QString());
        // The row either loses its file name value or keeps a path whose file has been deleted.
        // Both cases must behave the same way.
        if (emptyCell)
            t->cxTableView1->setValue(0, t->colFileName, QVariant());
        else
            QVERIFY(QFile::remove(path));
        // Text is put into the editors first, so the test can see the double-click empty them.
        t->edtTitle->setText(QStringLiteral("typed"));
        t->AdobeCategory->setCurrentIndex(2);
        doubleClickCell(t, 0, t->colTitle);
        QCOMPARE(editorTexts(t), (QStringList{"", "", "", "", "", ""}));
        QVERIFY(!t->requestRunning());
        // No batch row becomes current, so a later answer could not be written into this row.
        QCOMPARE(t->FCurrentBatchRowIndex, -1);
        // The row's own values are left alone; only the editors are emptied.
        QCOMPARE(cell(0, t->colTitle), QStringLiteral("Kept"));
        QVERIFY(program.dialogs.boxes.isEmpty());
        // Lets queued events run, so any request that was wrongly started would show up in the
        // count.
        QTest::qWait(0);
        QCOMPARE(gemini.requestCount(), 0);
    }

    // Tagging the selected file needs a focused row. Without one it only shows a message and sends
    // nothing; with row 1 focused, the request starts at once.
    void tagSelectedFile() {
        FakeGemini gemini(GeminiReply::text(fullReply(QStringLiteral("Picked"))));
        ProgramFixture program;
        TfrmTaggerPro* t = showTagger(program);
        openImages(program, {writePicture(program, QStringLiteral("a.jpg")),
                             writePicture(program, QStringLiteral("b.jpg"))});
        t->Tagselectedfile1->trigger();
        QCOMPARE(program.dialogs.boxTexts(),
                 QStringList{QStringLiteral("Please select a file in the list first.")});
        QVERIFY(!t->requestRunning());

        t->cxTableView1->setFocusedRecordIndex(1);
        t->Tagselectedfile1->trigger();
        QVERIFY(t->requestRunning());
        QTRY_VERIFY_WITH_TIMEOUT(!t->requestRunning() && t->cxButton5->isEnabled(), 60000);
        QCOMPARE(cell(1, t->colTitle), QStringLiteral("Picked"));
        QCOMPARE(t->edtTitle->text(), QStringLiteral("Picked"));
        // The answer goes into the focused row only.
        QVERIFY(!rowHasAnswerValues(t, 0));
    }

    // Enter shows the focused row for review: its picture and texts, nothing sent; equal
    // Shutterstock categories stand as the row has them.
    void enterReviewsTheRow() {
        FakeGemini gemini;
        ProgramFixture program;
        TfrmTaggerPro* t = showTagger(program);
        openImages(program, {writePicture(program, QStringLiteral("one.jpg")),
                             writePicture(program, QStringLiteral("two.jpg"), 64, 48)});
        fillRow(t, 1, QStringLiteral("Two"), QStringLiteral("Drinks"), QStringLiteral("Nature"),
                QStringLiteral("Nature"));
        t->cxTableView1->setFocusedRecordIndex(1);
        pressKey(t, Qt::Key_Return);
        QCOMPARE(editorTexts(t),
                 (QStringList{"Two", "Two described", "Two, word", "Drinks", "Nature", "Nature"}));
        QCOMPARE(t->lblFileName->text(), QStringLiteral("two.jpg"));
        QCOMPARE(t->cxImage1->image().size(), QSize(64, 48));
        // Reviewing a row does not count as batch processing and sends no request.
        QVERIFY(!t->FIsBatchProcessing);
        QVERIFY(!t->requestRunning());

        // A row without an answer: its picture, empty editors.
        t->cxTableView1->setFocusedRecordIndex(0);
        // Key_Enter, the keypad key, reviews a row the same way Key_Return does.
        pressKey(t, Qt::Key_Enter);
        QCOMPARE(editorTexts(t), (QStringList{"", "", "", "", "", ""}));
        QCOMPARE(t->lblFileName->text(), QStringLiteral("one.jpg"));
        // Lets queued events run before checking that nothing was sent.
        QTest::qWait(0);
        QCOMPARE(gemini.requestCount(), 0);
        QVERIFY(program.dialogs.boxes.isEmpty());
    }

    // A row whose file went missing keeps the previous picture while its texts show.
    void enterOnRowWithMissingFile() {
        ProgramFixture program;
        TfrmTaggerPro* t = showTagger(program);
        const QString gone = writePicture(program, QStringLiteral("gone.jpg"));
        openImages(program, {writePicture(program, QStringLiteral("here.jpg")), gone});
        fillRow(t, 1, QStringLiteral("Gone"), QString(), QString(), QString());
        QVERIFY(QFile::remove(gone));
        // Row 0 is reviewed first, so its picture and name are the ones expected to stay when the
        // row with the deleted file is reviewed next.
        t->cxTableView1->setFocusedRecordIndex(0);
        pressKey(t, Qt::Key_Return);
        t->cxTableView1->setFocusedRecordIndex(1);
        pressKey(t, Qt::Key_Return);
        QCOMPARE(t->lblFileName->text(), QStringLiteral("here.jpg"));
        // The preview is not emptied when the row's file cannot be loaded.
        QVERIFY(!t->cxImage1->isEmpty());
        QCOMPARE(t->edtTitle->text(), QStringLiteral("Gone"));
    }

    // Enter in a category cell's editor keeps what was typed and shows the row.
    void enterInACellEditorCommitsAndReviews() {
        ProgramFixture program;
        TfrmTaggerPro* t = showTagger(program);
        openImages(program, {writePicture(program, QStringLiteral("cell.jpg"))});
        fillRow(t, 0, QStringLiteral("Cell"), QStringLiteral("Food"), QString(), QString());
        platform::TableView* v = t->cxTableView1;
        const QModelIndex adobe = v->model()->index(0, t->colAdobeCat->index());
        v->setFocus();
        v->setCurrentIndex(adobe);
        v->edit(adobe);
        // The editor may be created after edit() returns, so the test polls until exactly one is
        // open.
        QTRY_COMPARE(cellEditors(t).size(), 1);
        QLineEdit* editor = cellEditors(t).front();
        // Selecting all first makes the typed text replace "Food" instead of being added to it.
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("Travel"));
        // Return both commits "Travel" to the cell and reviews the row, so the Adobe combo and the
        // title editor show the row's values.
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(t->AdobeCategory->currentText(), QStringLiteral("Travel"));
        QCOMPARE(cell(0, t->colAdobeCat), QStringLiteral("Travel"));
        QCOMPARE(t->edtTitle->text(), QStringLiteral("Cell"));
    }

    // Edited fields go back into the upper row that holds the shown file's name; in Getty
    // mode the category cells keep their values.
    void updateBatchFile_data() {
        QTest::addColumn<int>("agency");
        // The value is the AgencyCombo item index: 0 for the standard mode, 1 for Getty.
        QTest::newRow("standard") << 0;
        QTest::newRow("getty") << 1;
    }
    void updateBatchFile() {
        QFETCH(int, agency);
        ProgramFixture program;
        TfrmTaggerPro* t = showTagger(program);
        const QString upper = writePicture(program, QStringLiteral("x/same.jpg"));
        const QString lower = writePicture(program, QStringLiteral("y/same.jpg"));
        // Two rows hold files with the same name in different folders. Only the upper one, row 1,
        // may receive the edits.
        openImages(program, {writePicture(program, QStringLiteral("other.jpg")), upper, lower});
        fillRow(t, 1, QStringLiteral("Before"), QStringLiteral("Food"), QStringLiteral("Arts"),
                QStringLiteral("Vintage"));
        // The same name opened as a single picture from a third folder.
        program.dialogs.chooseNextFile(writePicture(program, QStringLiteral("z/same.jpg")));
        t->cxButton4->click();
        t->AgencyCombo->setItemIndex(agency);
        t->edtTitle->setText(QStringLiteral("After"));
        t->memDescription->setPlainText(QStringLiteral("Line one\nline two"));
        t->memKeywords->setPlainText(QStringLiteral("after, words"));
        t->AdobeCategory->setCurrentText(QStringLiteral("Travel"));
        // An empty first Shutterstock category is expected to clear that cell in standard mode.
        t->ShutterCategory1->setCurrentIndex(-1);
        t->ShutterCategory2->setCurrentText(QStringLiteral("Nature"));

        t->btnUpdateGirdRow->click();
        QVERIFY(program.dialogs.boxes.isEmpty());
        // Writing the edits back also focuses the row that received them.
        QCOMPARE(t->cxTableView1->focusedRecordIndex(), 1);
        QCOMPARE(cell(1, t->colTitle), QStringLiteral("After"));
        QCOMPARE(cell(1, t->colDescription), QStringLiteral("Line one\nline two"));
        QCOMPARE(cell(1, t->colKeywords), QStringLiteral("after, words"));
        const QStringList categories = {cell(1, t->colAdobeCat), cell(1, t->colShutter1),
                                        cell(1, t->colShutter2)};
        // In Getty mode the categories written by fillRow stay. In standard mode the editor values
        // replace them, and the cleared combo gives an empty cell.
        QCOMPARE(categories, agency == 1 ? (QStringList{"Food", "Arts", "Vintage"})
                                         : (QStringList{"Travel", "", "Nature"}));
        // The lower row with the same name stays untagged.
        QVERIFY(!rowHasAnswerValues(t, 2));
        QCOMPARE(t->edtTitle->text(), QStringLiteral("After")); // the editors keep their texts
    }

    void updateBatchFileWithoutMatchingRow() {
        ProgramFixture program;
        TfrmTaggerPro* t = showTagger(program);
        openImages(program, {writePicture(program, QStringLiteral("listed.jpg"))});
        // The name differs from the listed one only in letter case, and the test expects that not
        // to count as a match.
        program.dialogs.chooseNextFile(writePicture(program, QStringLiteral("LISTED.jpg")));
        t->cxButton4->click();
        t->edtTitle->setText(QStringLiteral("Nowhere"));
        t->btnUpdateGirdRow->click();
        QCOMPARE(program.dialogs.boxTexts(),
                 QStringList{QStringLiteral("Edited image does not exist in the batch list!")});
        // The listed row stays unchanged when no row matches.
        QVERIFY(!rowHasAnswerValues(t, 0));
    }

    // The clear commands ask first where they touch every row; thumbnails and paths stay
    // where only tags are cleared.
    void clearCommands_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<int>("rowsLeft");
        QTest::addColumn<QList<bool>>("tagged");
        const QString clearList =
            QStringLiteral("Do you really want to delete all rows in batch list?");
        const QString clearImages = QStringLiteral("Are you sure you want to clear ALL images?");
        const QString clearTags =
            QStringLiteral("Are you sure you want to clear all metadata tags for this batch?");
        // btnClearList and Clearlist1 are two different commands with different questions. On Yes
        // both remove all rows; on No both keep the tags of rows 0 and 2 as they were.
        QTest::newRow("Clear List, yes")
            << "btnClearList" << clearList << true << 0 << QList<bool>{};
        QTest::newRow("Clear List, no")
            << "btnClearList" << clearList << false << 3 << QList<bool>{true, false, true};
        QTest::newRow("Clear list, yes")
            << "Clearlist1" << clearImages << true << 0 << QList<bool>{};
        QTest::newRow("Clear list, no")
            << "Clearlist1" << clearImages << false << 3 << QList<bool>{true, false, true};
        // Clearing all tags keeps all three rows with their thumbnails and paths, and only empties
        // the answer columns.
        QTest::newRow("Clear all tags, yes")
            << "Cleartags1" << clearTags << true << 3 << QList<bool>{false, false, false};
        QTest::newRow("Clear all tags, no")
            << "Cleartags1" << clearTags << false << 3 << QList<bool>{true, false, true};
        // Clearing the selected file's tags asks nothing and empties only the focused row 2, so
        // the answer queued for a box goes unused.
        QTest::newRow("Clear tags for selected file")
            << "Cleartagsofselectedfiles1" << QString() << true << 3
            << QList<bool>{true, false, false};
    }
    void clearCommands() {
        QFETCH(QString, command);
        QFETCH(QString, question);
        QFETCH(bool, yes);
        QFETCH(int, rowsLeft);
        QFETCH(QList<bool>, tagged);
        ProgramFixture program;
        TfrmTaggerPro* t = showTagger(program);
        openImages(program, {writePicture(program, QStringLiteral("r0.jpg")),
                             writePicture(program, QStringLiteral("r1.jpg")),
                             writePicture(program, QStringLiteral("r2.jpg"))});
        fillRow(t, 0, QStringLiteral("Zero"), QStringLiteral("Food"), QString(), QString());
        fillRow(t, 2, QStringLiteral("Two"), QStringLiteral("Food"), QString(), QString());
        // Row 2 is focused for the selected-file command, and the editor text is set so the test
        // can show that no clear command touches the editors.
        t->cxTableView1->setFocusedRecordIndex(2);
        t->edtTitle->setText(QStringLiteral("editor"));
        program.dialogs.answerNext(yes ? BoxResult::Yes : BoxResult::No);

        // Commands are looked up by object name. Actions are triggered; any other object, a button
        // here, is clicked through its click slot.
        if (QObject* object = t->findChild<QObject*>(command);
            auto* action = qobject_cast<QAction*>(object))
            action->trigger();
        else
            QVERIFY(QMetaObject::invokeMethod(object, "click"));

        QCOMPARE(program.dialogs.boxTexts(),
                 question.isEmpty() ? QStringList{} : QStringList{question});
        if (!question.isEmpty())
            QCOMPARE(program.dialogs.boxes.front().kind, BoxKind::Confirmation);
        QCOMPARE(t->cxTableView1->recordCount(), rowsLeft);
        // When the rows are gone, tagged is empty and the loop checks nothing.
        for (int row = 0; row < tagged.size(); ++row) {
            QCOMPARE(rowHasAnswerValues(t, row), tagged.at(row));
            QVERIFY(!t->cxTableView1->value(row, t->colImage).value<QImage>().isNull());
            QVERIFY(!cell(row, t->colFileName).isEmpty());
        }
        QCOMPARE(t->edtTitle->text(), QStringLiteral("editor"));
    }

    // A cleared row counts as untagged again.
    void clearedRowHasEmptyKeywords() {
        ProgramFixture program;
        TfrmTaggerPro* t = showTagger(program);
        openImages(program, {writePicture(program, QStringLiteral("k.jpg"))});
        // A value of only whitespace, tabs and line breaks counts as empty keywords, while " x "
        // does not.
        t->cxTableView1->setValue(0, t->colKeywords, QStringLiteral(" \t\r\n"));
        QVERIFY(t->batchList->keywordsEmpty(0));
        t->cxTableView1->setValue(0, t->colKeywords, QStringLiteral(" x "));
        QVERIFY(!t->batchList->keywordsEmpty(0));
        t->cxTableView1->setFocusedRecordIndex(0);
        // After its tags are cleared, the focused row counts as untagged again.
        t->Cleartagsofselectedfiles1->trigger();
        QVERIFY(t->batchList->keywordsEmpty(0));
    }

    void deleteSelectedRow() {
        ProgramFixture program;
        TfrmTaggerPro* t = showTagger(program);
        const QString message = QStringLiteral("No selected record in list.");
        // Deleting shows the same message with no rows at all and with rows but none focused.
        t->Deleterowdata1->trigger();
        QCOMPARE(program.dialogs.boxTexts(), QStringList{message});
        openImages(program, {writePicture(program, QStringLiteral("d0.jpg")),
                             writePicture(program, QStringLiteral("d1.jpg"))});
        t->Deleterowdata1->trigger();
        QCOMPARE(program.dialogs.boxTexts(), (QStringList{message, message}));
        t->cxTableView1->setFocusedRecordIndex(0);
        // With a focused row the delete command asks nothing, so the count of boxes stays at two,
        // and the row below moves up to index 0.
        t->Deleterowdata1->trigger();
        QCOMPARE(program.dialogs.boxes.size(), 2);
        QCOMPARE(t->cxTableView1->recordCount(), 1);
        QVERIFY(cell(0, t->colFileName).endsWith(QStringLiteral("d1.jpg")));
    }

    // The Delete key deletes the focused row after the grid's own question, except while a
    // request runs.
    void deleteKey_data() {
        QTest::addColumn<bool>("busy");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<int>("rowsLeft");
        // Delete with Ctrl also deletes. Refusing the grid's question keeps both rows.
        QTest::newRow("confirmed") << false << Qt::KeyboardModifiers() << true << 1;
        QTest::newRow("with Ctrl")
            << false << Qt::KeyboardModifiers(Qt::ControlModifier) << true << 1;
        QTest::newRow("refused") << false << Qt::KeyboardModifiers() << false << 2;
        QTest::newRow("during a request") << true << Qt::KeyboardModifiers() << true << 2;
    }
    void deleteKey() {
        QFETCH(bool, busy);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, yes);
        QFETCH(int, rowsLeft);
        FakeGemini gemini(GeminiReply::text(fullReply(QStringLiteral("Busy"))).heldBack());
        ProgramFixture program;
        TfrmTaggerPro* t = showTagger(program);
        openImages(program, {writePicture(program, QStringLiteral("k0.jpg")),
                             writePicture(program, QStringLiteral("k1.jpg"))});
        // In the busy case, the double-click on row 1 starts a held request, which the running
        // marquee confirms.
        if (busy)
            doubleClickCell(t, 1, t->colTitle);
        QCOMPARE(t->ProgressBar1->marqueeRunning(), busy);
        t->cxTableView1->setFocusedRecordIndex(0);
        program.dialogs.answerNext(yes ? BoxResult::Yes : BoxResult::No);
        pressKey(t, Qt::Key_Delete, modifiers);
        QCOMPARE(t->cxTableView1->recordCount(), rowsLeft);
        // While the request runs, the Delete key neither asks nor deletes, so the queued Yes is
        // never used.
        QCOMPARE(program.dialogs.boxTexts(),
                 busy ? QStringList{} : QStringList{QStringLiteral("Delete record?")});
        if (busy) {
            // The held answer is then released and must still land in row 1.
            QTRY_COMPARE_WITH_TIMEOUT(gemini.heldCount(), 1, 60000);
            gemini.release();
            QTRY_VERIFY_WITH_TIMEOUT(!t->ProgressBar1->marqueeRunning(), 60000);
            QCOMPARE(cell(1, t->colTitle), QStringLiteral("Busy"));
        }
    }

    // Closing the tagger and showing it again while a row's request waits hides the busy bar,
    // but the request is still the one in flight: tagging a row again (double-click or the
    // popup command), "AI Tagging", the Delete key and the popup menu start nothing, and the
    // one answer goes into its own row and the editors.
    void showingAgainKeepsTheRequestInFlight_data() {
        QTest::addColumn<QString>("attempt");
        QTest::newRow("double-click the row") << "double-click";
        QTest::newRow("double-click another row") << "double-click other";
        QTest::newRow("tag selected file") << "tag selected";
        QTest::newRow("AI Tagging") << "ai tagging";
        QTest::newRow("Delete key") << "delete";
        QTest::newRow("popup menu") << "popup";
    }
    void showingAgainKeepsTheRequestInFlight() {
        QFETCH(QString, attempt);
        FakeGemini gemini(GeminiReply::text(fullReply(QStringLiteral("Lighthouse"))).heldBack());
        ProgramFixture program;
        TfrmTaggerPro* t = showTagger(program);
        openImages(program, {writePicture(program, QStringLiteral("first.jpg")),
                             writePicture(program, QStringLiteral("light.jpg"))});
        doubleClickCell(t, 1, t->colTitle);
        QTRY_COMPARE_WITH_TIMEOUT(gemini.heldCount(), 1, 60000);

        // The exit button hides the tagger. F3 on the main form shows it again while the request
        // is still held.
        t->ExitBtn->click();
        QVERIFY(!t->isVisible());
        Form1->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        QTest::keyClick(Form1, Qt::Key_F3);
        QVERIFY(t->isVisible());
        QVERIFY(!t->ProgressBar1->isVisible()); // the showing hides the busy bar

        if (attempt == QLatin1String("double-click")) {
            doubleClickCell(t, 1, t->colTitle);
        } else if (attempt == QLatin1String("double-click other")) {
            doubleClickCell(t, 0, t->colTitle);
        } else if (attempt == QLatin1String("tag selected")) {
            t->cxTableView1->setFocusedRecordIndex(0);
            t->Tagselectedfile1->trigger();
        } else if (attempt == QLatin1String("ai tagging")) {
            // Loads row 0's file into the editors and calls the AI tagging handler directly, as
            // the button would.
            t->LoadImageForTagging(cell(0, t->colFileName));
            t->cxButton5Click();
        } else if (attempt == QLatin1String("delete")) {
            t->cxTableView1->setFocusedRecordIndex(0);
            program.dialogs.answerNext(BoxResult::Yes);
            pressKey(t, Qt::Key_Delete);
            // Delete with a queued Yes still leaves both rows while the request waits.
            QCOMPARE(t->cxTableView1->recordCount(), 2);
            program.dialogs.clear();
        } else if (attempt == QLatin1String("popup")) {
            // A right click on a cell must not open the popup menu while the request waits.
            QVERIFY(!rightClickOpensMenu(t, cellCentre(t, 0, t->colTitle)));
        }
        // Whatever the attempt, exactly one request is still pending and the current batch row is
        // still row 1.
        QCOMPARE(t->CloudAI1->pendingRequests(), 1);
        QCOMPARE(t->FCurrentBatchRowIndex, 1);

        gemini.release();
        QTRY_VERIFY_WITH_TIMEOUT(!t->requestRunning() && t->cxButton5->isEnabled(), 60000);
        QCOMPARE(gemini.requestCount(), 1);
        QCOMPARE(cell(1, t->colTitle), QStringLiteral("Lighthouse"));
        // The released answer goes into row 1 and the editors, never into row 0, even after the
        // attempts on row 0 above.
        QVERIFY(!rowHasAnswerValues(t, 0));
        QCOMPARE(t->edtTitle->text(), QStringLiteral("Lighthouse"));
        QVERIFY(program.dialogs.boxes.isEmpty());
        // Idle again: the next double-click tags its row.
        gemini.setStandingReply(GeminiReply::text(fullReply(QStringLiteral("First"))));
        doubleClickCell(t, 0, t->colTitle);
        QTRY_COMPARE_WITH_TIMEOUT(cell(0, t->colTitle), QStringLiteral("First"), 60000);
        QCOMPARE(gemini.requestCount(), 2);
    }

    // The awaited answer follows its row when rows above it go, and is written nowhere
    // when its own row goes.
    void awaitedAnswerFollowsItsRow_data() {
        QTest::addColumn<int>("removed");
        QTest::addColumn<QStringList>("titles");
        // The awaited row is index 2 of four rows. Removing row 0 moves it up to index 1. Removing
        // row 3 leaves it at index 2. Removing the awaited row itself leaves no row with "Answer".
        QTest::newRow("row above removed") << 0 << QStringList{"", "Answer", ""};
        QTest::newRow("awaited row removed") << 2 << QStringList{"", "", ""};
        QTest::newRow("row below removed") << 3 << QStringList{"", "", "Answer"};
    }
    void awaitedAnswerFollowsItsRow() {
        QFETCH(int, removed);
        QFETCH(QStringList, titles);
        FakeGemini gemini(GeminiReply::text(fullReply(QStringLiteral("Answer"))).heldBack());
        ProgramFixture program;
        TfrmTaggerPro* t = showTagger(program);
        openImages(program, {writePicture(program, QStringLiteral("w0.jpg")),
                             writePicture(program, QStringLiteral("w1.jpg")),
                             writePicture(program, QStringLiteral("w2.jpg")),
                             writePicture(program, QStringLiteral("w3.jpg"))});
        doubleClickCell(t, 2, t->colTitle);
        QTRY_COMPARE_WITH_TIMEOUT(gemini.heldCount(), 1, 60000);
        // What a user can do between two requests of a run, done here while one waits.
        t->cxTableView1->deleteRecord(removed);
        gemini.release();
        QTRY_VERIFY_WITH_TIMEOUT(!t->ProgressBar1->marqueeRunning(), 60000);
        QCOMPARE(t->cxTableView1->recordCount(), 3);
        QStringList written;
        for (int row = 0; row < titles.size(); ++row)
            written << cell(row, t->colTitle);
        QCOMPARE(written, titles);
        // After the answer is handled, no batch row is current.
        QCOMPARE(t->FCurrentBatchRowIndex, -1);
    }
};

QTEST_MAIN(TestBatchList)
#include "tst_batch_list.moc"
