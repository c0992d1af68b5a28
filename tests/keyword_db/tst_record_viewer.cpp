// The search card's viewer of the current record's summary: yellow marks of a word and the
// plain-text copy.
#include "ProgramFixture.h"
#include "RichTextProbe.h"

#include "keyword_db/DMUnit.h"
#include "keyword_db/Unit1.h"
#include "platform/dataset/Dataset.h"
#include "platform/grid/DBGrid.h"
#include "platform/richtext/RichEdit.h"
#include "platform/widgets/CardPanel.h"
#include "platform/widgets/ElidedLabel.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

using probe::Runs;

namespace {

// The plain text is "Sky over the sea" (0–15), two breaks at 16 and 17, "A clear day" (18–28), two
// breaks at 29 and 30, then "sea, sky, skyline" from 31. "sky" starts at 36 and "skyline" at 41.
const QByteArray kFirst = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 \\b Sky over the sea\\b0"
                          "\\par\\par A clear day\\par\\par sea, sky, skyline\\par\\par\\par}";
const QByteArray kSecond = "{\\rtf1\\ansi sky and sky\\par}";

void openSearchCard(ProgramFixture& program) {
    program.makeDatabaseAt(
        QStringLiteral("DB/KeywordsDB.db"),
        {{"Travel", "First", "one", kFirst}, {"Travel", "Second", "two", kSecond}});
    // The settings make ID 1 the active record at start, so the viewer opens on kFirst.
    program.writeSettings("[ActiveRecord]\r\nID=1\r\n");
    program.start();
    Form1->activateWindow();
    // Focus checks and key clicks need the active window. A window that stays inactive only logs a
    // warning here, and the later checks fail instead.
    if (!QTest::qWaitFor([] { return Form1->isActiveWindow(); }))
        qWarning("main window did not become active");
}

void enterWord(const QString& word) {
    Form1->SearchEdit1->setFocus();
    Form1->SearchEdit1->setText(word);
    // Return in the search box starts the marking.
    QTest::keyClick(Form1->SearchEdit1, Qt::Key_Return);
}

QString storedSummary(const ProgramFixture& program, int id) {
    // Reads the AllKeys column straight from the file, so a change made by marking would show up.
    return ProgramFixture::queryColumn(
               program.folder.file("DB/KeywordsDB.db"),
               QStringLiteral("SELECT AllKeys FROM tblTags WHERE ID=%1").arg(id))
        .value(0);
}

} // namespace

class TestRecordViewer : public QObject {
    Q_OBJECT
private slots:
    void searchWordMarksEveryHit() {
        ProgramFixture program;
        openSearchCard(program);
        platform::RichEdit* viewer = Form1->cxDBRichEdit1;
        QCOMPARE(probe::lines(*viewer), QStringList({"Sky over the sea", "", "A clear day", "",
                                                     "sea, sky, skyline", "", ""}));
        const QString stored = storedSummary(program, 1);
        enterWord("sky");
        // The title line's 'Sky' and both further hits five lines down.
        QCOMPARE(probe::yellowRuns(*viewer), Runs({{0, 3}, {36, 3}, {41, 3}}));
        QVERIFY(YellowActive);
        // The caret goes to the start of the first hit with an empty selection. That hit is at 0
        // here, and at 20 for "clear" below.
        QCOMPARE(viewer->SelStart(), 0);
        QCOMPARE(viewer->SelLength(), 0);
        QVERIFY(Form1->SearchEdit1->hasFocus());
        QVERIFY(program.dialogs.boxes.isEmpty());
        QCOMPARE(storedSummary(program, 1), stored); // display only

        // A new word whitens the old marks first.
        enterWord("clear");
        // "clear" starts after "A " at 18, so its only run is {20, 5}. The three sky runs are
        // gone.
        QCOMPARE(probe::yellowRuns(*viewer), Runs({{20, 5}}));
        QCOMPARE(viewer->SelStart(), 20);
    }

    // A long summary reaches the viewer in slices; a search made before the last slice is in
    // place still marks the hit at its end.
    void searchMarksALongSummaryWhole() {
        QByteArray body;
        // Before "zebra" come about 95,000 characters of filler lines of 29–32 characters each,
        // well past the 60,000 the test requires.
        for (int i = 0; i < 3000; ++i)
            body += "line of filler text number " + QByteArray::number(i) + "\\par ";
        const QByteArray longSummary = "{\\rtf1\\ansi " + body + "zebra\\par}";
        ProgramFixture program;
        program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"),
                               {{"Travel", "Long", "one", longSummary}});
        program.writeSettings("[ActiveRecord]\r\nID=1\r\n");
        program.start();
        platform::RichEdit* viewer = Form1->cxDBRichEdit1;
        enterWord("zebra");
        const QString text = viewer->plainText();
        const int at = int(text.indexOf(QStringLiteral("zebra")));
        QVERIFY(at > 60000);
        QCOMPARE(probe::yellowRuns(*viewer), Runs({{at, 5}}));
        QCOMPARE(viewer->SelStart(), at);
    }

    void searchWithoutHitChangesNothingVisible() {
        ProgramFixture program;
        openSearchCard(program);
        enterWord("ocean");
        // A word with no hit adds no marks, leaves YellowActive down and shows no box.
        QCOMPARE(probe::yellowRuns(*Form1->cxDBRichEdit1), Runs{});
        QVERIFY(!YellowActive);
        QVERIFY(program.dialogs.boxes.isEmpty());
    }

    // Enter in an empty box removes the marks and lowers the flag; a box of blanks changes
    // nothing.
    void blankAndEmptyBox() {
        ProgramFixture program;
        openSearchCard(program);
        platform::RichEdit* viewer = Form1->cxDBRichEdit1;
        enterWord("sea");
        const Runs marked = probe::yellowRuns(*viewer);
        QCOMPARE(marked.size(), 2);
        // A box of blanks is ignored, so the two sea runs and the raised flag stay as they were.
        enterWord("  ");
        QCOMPARE(probe::yellowRuns(*viewer), marked);
        QVERIFY(YellowActive);

        viewer->setSelStart(9);
        // An empty box clears the marks without moving the caret from 9 or taking focus from the
        // search box.
        enterWord("");
        QCOMPARE(probe::yellowRuns(*viewer), Runs{});
        QVERIFY(!YellowActive);
        QCOMPARE(viewer->SelStart(), 9);
        QVERIFY(Form1->SearchEdit1->hasFocus());
        // The cleared text carries an explicit white background, not just the lack of yellow.
        QVERIFY(probe::hasBackground(*probe::formatAt(*viewer, 1), QColor(255, 255, 255)));
    }

    void anotherRecordShowsNoMarks() {
        ProgramFixture program;
        openSearchCard(program);
        platform::RichEdit* viewer = Form1->cxDBRichEdit1;
        enterWord("sky");
        QVERIFY(!probe::yellowRuns(*viewer).isEmpty());
        QVERIFY(DM->FDQuery1->Locate(QStringLiteral("ID"), 2));
        // Record 2's summary loads without marks even though the flag is still up.
        QCOMPARE(viewer->plainText(), QStringLiteral("sky and sky"));
        QCOMPARE(probe::yellowRuns(*viewer), Runs{});
        QVERIFY(YellowActive); // stays raised until the marks are removed
        QVERIFY(DM->FDQuery1->Locate(QStringLiteral("ID"), 1));
        // Returning to record 1 does not bring its marks back.
        QCOMPARE(probe::yellowRuns(*viewer), Runs{});
    }

    // Ctrl+C, also with Shift or Alt, puts the selection on the clipboard as plain text
    // without the line breaks that end it.
    void copySelectionAsPlainText_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("copied");
        // The modifiers travel as int, since the data columns hold them that way.
        const int ctrl = Qt::ControlModifier;
        // The span 18–30 is "A clear day" plus breaks 29 and 30, which are dropped.
        QTest::newRow("two trailing line breaks") << 18 << 13 << ctrl << "A clear day";
        // The span 13–30 keeps the inner breaks 16 and 17 and drops the last two.
        QTest::newRow("with shift")
            << 13 << 18 << int(ctrl | Qt::ShiftModifier) << "sea\n\nA clear day";
        QTest::newRow("with alt") << 36 << 6 << int(ctrl | Qt::AltModifier) << "sky, s";
        QTest::newRow("nothing selected") << 5 << 0 << ctrl << "";
        // The span 16–17 holds only breaks, so the copied text is empty.
        QTest::newRow("only line breaks") << 16 << 2 << ctrl << "";
    }
    void copySelectionAsPlainText() {
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(int, modifiers);
        QFETCH(QString, copied);
        ProgramFixture program;
        openSearchCard(program);
        platform::RichEdit* viewer = Form1->cxDBRichEdit1;
        // The earlier text proves that each Ctrl+C replaces the clipboard, even with an empty
        // result.
        QApplication::clipboard()->setText(QStringLiteral("earlier"));
        viewer->setFocus();
        viewer->setSelStart(start);
        viewer->setSelLength(length);
        QTest::keyClick(viewer, Qt::Key_C, Qt::KeyboardModifiers(modifiers));
        const QMimeData* data = QApplication::clipboard()->mimeData();
        QVERIFY(data);
        QCOMPARE(data->text(), copied);
        // Only text/plain is offered, so no rich text reaches the clipboard.
        QCOMPARE(data->formats(), QStringList{"text/plain"});
    }

    void otherKeysDoNotCopy() {
        ProgramFixture program;
        openSearchCard(program);
        platform::RichEdit* viewer = Form1->cxDBRichEdit1;
        QApplication::clipboard()->setText(QStringLiteral("earlier"));
        viewer->setFocus();
        viewer->setSelStart(0);
        viewer->setSelLength(3);
        // C alone and Alt+C have no Ctrl, so the clipboard keeps "earlier" and the read-only
        // viewer takes no typed C.
        QTest::keyClick(viewer, Qt::Key_C);
        QTest::keyClick(viewer, Qt::Key_C, Qt::AltModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("earlier"));
        QCOMPARE(viewer->plainText().left(3), QStringLiteral("Sky")); // read-only
    }

    // Moving between records with short and long titles leaves every control of the search
    // card where it stands; a title too long for its line ends in an ellipsis and is whole in
    // the tooltip and in the label's text, which "Edit Record" copies.
    void longTitlesLeaveTheCardStill() {
        const QString ten = QStringLiteral("Short name");
        const QString long83 =
            QStringLiteral("Autumn forest path with golden leaves and morning fog drifting "
                           "between old beeches.");
        const QString long160 = long83 + QStringLiteral(" ") +
                                QStringLiteral("while a lone hiker in a red coat walks "
                                               "towards the light at the end of the path");
        // These lengths are what the test relies on: 10 characters fits the line, while 83 and 160
        // are too long for it.
        QCOMPARE(ten.size(), 10);
        QCOMPARE(long83.size(), 83);
        QVERIFY(long160.size() >= 160);
        ProgramFixture program;
        program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"),
                               {{"Nature", ten, "forest, path", kSecond},
                                {"Nature", long83, "forest, autumn, fog", kSecond},
                                {"Nature", long160.left(160), "forest, hiker", kSecond}});
        program.writeSettings("[ActiveRecord]\r\nID=1\r\n");
        program.start();
        // Starting with an active record opens on the search card.
        QCOMPARE(Form1->CardPanel1->ActiveCard(), Form1->SearchCard);
        const QList<QWidget*> controls = {
            Form1->cxGrid1,       Form1->cxTextEdit4,  Form1->cxTextEdit5,
            Form1->cxTextEdit7,   Form1->SelectAllBtn, Form1->SearchEdit1,
            Form1->cxDBRichEdit1, Form1->cxDBLabel1,   Form1->cxDBLabel2};
        const auto layoutNow = [&] {
            // Pending events and a grab make layout and painting finish before the geometry is
            // read.
            QCoreApplication::processEvents();
            Form1->grab(); // drawn as the user sees it
            QList<QRect> rects;
            for (QWidget* control : controls)
                rects << QRect(control->mapTo(Form1, QPoint(0, 0)), control->size());
            return rects;
        };
        const QList<QRect> first = layoutNow();
        // The order visits the long titles, returns to the short one, and revisits the longest.
        for (const int id : {2, 3, 1, 3}) {
            QVERIFY(DM->FDQuery1->Locate(QStringLiteral("ID"), id));
            const QList<QRect> now = layoutNow();
            for (int i = 0; i < controls.size(); ++i)
                QVERIFY2(now.at(i) == first.at(i),
                         qPrintable(QStringLiteral("record %1: %2 moved")
                                        .arg(id)
                                        .arg(controls.at(i)->objectName())));
            // IDs 1–3 follow the insertion order of ten, long83 and the cut 160-character title.
            const QString whole = id == 1 ? ten : id == 2 ? long83 : long160.left(160);
            auto* title = qobject_cast<platform::ElidedLabel*>(Form1->cxDBLabel1);
            QVERIFY(title);
            QCOMPARE(title->text(), whole);
            if (id == 1) {
                QCOMPARE(title->shownText(), ten);
                QVERIFY(title->toolTip().isEmpty());
            } else {
                // An elided title ends in U+2026. The text before it is a prefix of the whole
                // title, and the tooltip carries the whole title.
                QVERIFY2(title->shownText().endsWith(QChar(0x2026)),
                         qPrintable(title->shownText()));
                QVERIFY(whole.startsWith(title->shownText().chopped(1)));
                QCOMPARE(title->toolTip(), whole);
            }
        }
    }
};

QTEST_MAIN(TestRecordViewer)
#include "tst_record_viewer.moc"
