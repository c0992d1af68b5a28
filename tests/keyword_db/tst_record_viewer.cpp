// The search card's viewer of the current record's summary: yellow marks of a word and the
// plain-text copy.
#include "ProgramFixture.h"
#include "RichTextProbe.h"

#include "keyword_db/DMUnit.h"
#include "keyword_db/Unit1.h"
#include "platform/Dataset.h"
#include "platform/RichEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

using probe::Runs;

namespace {

const QByteArray kFirst = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 \\b Sky over the sea\\b0"
                          "\\par\\par A clear day\\par\\par sea, sky, skyline\\par\\par\\par}";
const QByteArray kSecond = "{\\rtf1\\ansi sky and sky\\par}";

void openSearchCard(ProgramFixture& program) {
    program.makeDatabaseAt(
        QStringLiteral("DB/KeywordsDB.db"),
        {{"Travel", "First", "one", kFirst}, {"Travel", "Second", "two", kSecond}});
    program.writeSettings("[ActiveRecord]\r\nID=1\r\n");
    program.start();
    Form1->activateWindow();
    if (!QTest::qWaitFor([] { return Form1->isActiveWindow(); }))
        qWarning("main window did not become active");
}

void enterWord(const QString& word) {
    Form1->SearchEdit1->setFocus();
    Form1->SearchEdit1->setText(word);
    QTest::keyClick(Form1->SearchEdit1, Qt::Key_Return);
}

QString storedSummary(const ProgramFixture& program, int id) {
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
        QCOMPARE(viewer->SelStart(), 0);
        QCOMPARE(viewer->SelLength(), 0);
        QVERIFY(Form1->SearchEdit1->hasFocus());
        QVERIFY(program.dialogs.boxes.isEmpty());
        QCOMPARE(storedSummary(program, 1), stored); // display only

        // A new word whitens the old marks first.
        enterWord("clear");
        QCOMPARE(probe::yellowRuns(*viewer), Runs({{20, 5}}));
        QCOMPARE(viewer->SelStart(), 20);
    }

    // A long summary reaches the viewer in slices; a search made before the last slice is in
    // place still marks the hit at its end.
    void searchMarksALongSummaryWhole() {
        QByteArray body;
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
        enterWord("  ");
        QCOMPARE(probe::yellowRuns(*viewer), marked);
        QVERIFY(YellowActive);

        viewer->setSelStart(9);
        enterWord("");
        QCOMPARE(probe::yellowRuns(*viewer), Runs{});
        QVERIFY(!YellowActive);
        QCOMPARE(viewer->SelStart(), 9);
        QVERIFY(Form1->SearchEdit1->hasFocus());
        QVERIFY(probe::hasBackground(*probe::formatAt(*viewer, 1), QColor(255, 255, 255)));
    }

    void anotherRecordShowsNoMarks() {
        ProgramFixture program;
        openSearchCard(program);
        platform::RichEdit* viewer = Form1->cxDBRichEdit1;
        enterWord("sky");
        QVERIFY(!probe::yellowRuns(*viewer).isEmpty());
        QVERIFY(DM->FDQuery1->Locate(QStringLiteral("ID"), 2));
        QCOMPARE(viewer->plainText(), QStringLiteral("sky and sky"));
        QCOMPARE(probe::yellowRuns(*viewer), Runs{});
        QVERIFY(YellowActive); // stays raised until the marks are removed
        QVERIFY(DM->FDQuery1->Locate(QStringLiteral("ID"), 1));
        QCOMPARE(probe::yellowRuns(*viewer), Runs{});
    }

    // Ctrl+C, also with Shift or Alt, puts the selection on the clipboard as plain text
    // without the line breaks that end it.
    void copySelectionAsPlainText_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("copied");
        const int ctrl = Qt::ControlModifier;
        QTest::newRow("two trailing line breaks") << 18 << 13 << ctrl << "A clear day";
        QTest::newRow("with shift")
            << 13 << 18 << int(ctrl | Qt::ShiftModifier) << "sea\n\nA clear day";
        QTest::newRow("with alt") << 36 << 6 << int(ctrl | Qt::AltModifier) << "sky, s";
        QTest::newRow("nothing selected") << 5 << 0 << ctrl << "";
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
        QApplication::clipboard()->setText(QStringLiteral("earlier"));
        viewer->setFocus();
        viewer->setSelStart(start);
        viewer->setSelLength(length);
        QTest::keyClick(viewer, Qt::Key_C, Qt::KeyboardModifiers(modifiers));
        const QMimeData* data = QApplication::clipboard()->mimeData();
        QVERIFY(data);
        QCOMPARE(data->text(), copied);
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
        QTest::keyClick(viewer, Qt::Key_C);
        QTest::keyClick(viewer, Qt::Key_C, Qt::AltModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("earlier"));
        QCOMPARE(viewer->plainText().left(3), QStringLiteral("Sky")); // read-only
    }
};

QTEST_MAIN(TestRecordViewer)
#include "tst_record_viewer.moc"
