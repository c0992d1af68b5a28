/*
 * Exercises RichEdit through its public calls and reads the results back from its QTextDocument:
 * selection positions, appendLine, range and selection formatting, RTF round trips, clipboard
 * conversion, update suspension and scrolling. formatAt finds each character's format, and isBold
 * and hasBackground judge it, so checks can run position by position over plainText(). loadSample
 * gives several tests the same 10-point text with empty paragraphs and a soft break, so positions
 * in plainText must match document positions one for one. ClipboardEdit makes the protected
 * mime-data hooks callable from the tests. A TestFolder is created before each test and destroyed
 * after it.
 */
#include "platform/richtext/RichEdit.h"

#include "TestFolder.h"

#include <QApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QVBoxLayout>

#include <memory>

using platform::RichEdit;

namespace {

// Opens the clipboard hooks that the editor overrides.
class ClipboardEdit : public RichEdit {
public:
    using RichEdit::createMimeDataFromSelection;
    using RichEdit::insertFromMimeData;
};

// The format of the character at `pos`; a line break's format is the one its next line starts
// with.
QTextCharFormat formatAt(const RichEdit& edit, int pos) {
    const QTextBlock block = edit.document()->findBlock(pos);
    // Walks the fragments of the block that holds pos. A position that no fragment contains is the
    // block's closing break.
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (f.contains(pos))
            return f.charFormat();
    }
    return block.next().charFormat();
}

bool isBold(const QTextCharFormat& f) {
    // Any weight above Medium counts as bold, so DemiBold and heavier all pass.
    return f.fontWeight() > QFont::Medium;
}

bool hasBackground(const QTextCharFormat& f, const QColor& c) {
    // The property must be set explicitly, so a format with no background is never taken as
    // matching c.
    return f.hasProperty(QTextFormat::BackgroundBrush) && f.background().color() == c;
}

// Several paragraphs and a soft line break before the word of interest.
void loadSample(RichEdit& edit) {
    // "\fs20" is in half-points, which is why unformatted text is expected to be 10 point. "\line"
    // is a soft break inside a paragraph, and the final "\par" does not leave a trailing break in
    // plainText.
    edit.loadRtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 BLUE SKY\\par\\par "
                 "A clear day\\line over the sea\\par\\par sky, blue, Sky\\par}");
}

const QColor kYellow(255, 255, 0);

} // namespace

class TestRichEdit : public QObject {
    Q_OBJECT
private:
    // Created in init and reset in cleanup, so each test function gets a fresh folder.
    std::unique_ptr<TestFolder> m_folder;

private slots:
    void init() { m_folder = std::make_unique<TestFolder>(); }
    void cleanup() { m_folder.reset(); }

    // The rows define appendLine. If the text is empty or ends in a break, the line goes in
    // followed by a break. Otherwise a break goes in before the line and none after. "\r\n" and
    // "\r" inside a line become breaks. For example, "x" then "A" gives "x\nA", but "x\n" then "A"
    // gives "x\nA\n".
    void appendLineRule_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("after");
        QTest::newRow("empty") << "" << QStringList{"A"} << "A\n";
        QTest::newRow("ends with a break") << "x\n" << QStringList{"A"} << "x\nA\n";
        QTest::newRow("does not end with a break") << "x" << QStringList{"A"} << "x\nA";
        QTest::newRow("only a break") << "\n" << QStringList{"A"} << "\nA\n";
        QTest::newRow("empty line into text") << "x" << QStringList{""} << "x\n";
        QTest::newRow("empty line into empty") << "" << QStringList{""} << "\n";
        QTest::newRow("multi-line into empty") << "" << QStringList{"a\nb"} << "a\nb\n";
        QTest::newRow("multi-line after text") << "x" << QStringList{"a\r\nb\rc"} << "x\na\nb\nc";
        QTest::newRow("blanks count as text") << " " << QStringList{"A"} << " \nA";
        QTest::newRow("summary block then the next")
            << "" << QStringList{"BLUE SKY", "", "A clear day", "", "sky, blue", "", "-----", "T"}
            << "BLUE SKY\n\nA clear day\n\nsky, blue\n\n-----\nT\n";
    }
    void appendLineRule() {
        QFETCH(QString, before);
        QFETCH(QStringList, lines);
        QFETCH(QString, after);
        RichEdit edit;
        edit.setPlainText(before);
        for (const QString& line : lines)
            edit.appendLine(line);
        QCOMPARE(edit.plainText(), after);
        // Text() is the same content with every break written as "\r\n".
        QCOMPARE(edit.Text(), QString(after).replace("\n", "\r\n"));
        // After appending, the caret stands at the very end with nothing selected.
        QCOMPARE(edit.SelStart(), int(after.size()));
        QCOMPARE(edit.SelLength(), 0);
    }

    void appendLineAfterSoftBreakCountsAsBreak() {
        RichEdit edit;
        // A trailing soft break counts as ending the text, so "A" is followed by a break as if the
        // text had ended with a paragraph.
        edit.loadRtf("{\\rtf1 x\\line}");
        edit.appendLine("A");
        QCOMPARE(edit.plainText(), QStringLiteral("x\nA\n"));
    }

    void boldAtInsertionPointCarriesIntoAppendedLines() {
        RichEdit edit;
        edit.appendLine("plain");
        // With only a caret and no selection, setSelBold changes no existing character. It must
        // still apply to everything appended afterwards.
        edit.setSelStart(2); // caret inside the earlier text
        edit.setSelBold(true);
        QVERIFY(edit.selBold());
        edit.appendLine("TITLE");
        edit.appendLine("description");
        const QString text = edit.plainText();
        QCOMPARE(text, QStringLiteral("plain\nTITLE\ndescription\n"));
        // Positions 0 to 4 are "plain".
        for (int i = 0; i < 5; ++i)
            QVERIFY2(!isBold(formatAt(edit, i)), "earlier text must keep its format");
        // The loop stops before the final break, and breaks inside the range are skipped.
        for (int i = int(text.indexOf("TITLE")); i < text.size() - 1; ++i) {
            if (text.at(i) != '\n')
                QVERIFY2(isBold(formatAt(edit, i)), qPrintable(QString::number(i)));
        }
    }

    // The selection covers "red", which is italic and red, so the appended line takes that format
    // even though it goes in after "black".
    void appendedTextTakesTheSelectionFormat() {
        RichEdit edit;
        edit.loadRtf("{\\rtf1{\\colortbl ;\\red255\\green0\\blue0;}\\i\\cf1 red\\i0\\cf0  "
                     "black\\par}");
        edit.setSelStart(0);
        edit.setSelLength(3);
        edit.appendLine("next");
        const int next = int(edit.plainText().indexOf("next"));
        QVERIFY(formatAt(edit, next).fontItalic());
        QCOMPARE(formatAt(edit, next).foreground().color(), QColor(Qt::red));
    }

    // Positions count each break as one character, while SelText reports breaks as "\r\n". In
    // "ab\ncd\nef", start 3 is 'c' and a length of 4 covers "cd\ne".
    void selectionPositionsCountBreaksOnce() {
        RichEdit edit;
        edit.setPlainText("ab\ncd\nef");
        edit.setSelStart(3);
        QCOMPARE(edit.SelStart(), 3);
        QCOMPARE(edit.SelLength(), 0);
        edit.setSelLength(4);
        QCOMPARE(edit.SelStart(), 3);
        QCOMPARE(edit.SelLength(), 4);
        QCOMPARE(edit.SelText(), QStringLiteral("cd\r\ne"));
        // Setting the start collapses the selection, as the Windows controls do.
        edit.setSelStart(1);
        QCOMPARE(edit.SelLength(), 0);
        edit.setSelLength(1000);
        // From start 1, only 7 of the 8 characters remain, so a length of 1000 is clamped to 7.
        QCOMPARE(edit.SelLength(), 7);
        QCOMPARE(edit.SelText(), QStringLiteral("b\r\ncd\r\nef"));
        // Starts are clamped into the range 0 to 8, the length of the text.
        edit.setSelStart(-5);
        QCOMPARE(edit.SelStart(), 0);
        edit.setSelStart(99);
        QCOMPARE(edit.SelStart(), 8);
    }

    void plainTextPositionsMatchEditorPositions() {
        RichEdit edit;
        loadSample(edit);
        const QString plain = edit.plainText();
        QCOMPARE(plain, QStringLiteral("BLUE SKY\n\nA clear day\nover the sea\n\nsky, blue, Sky"));
        // characterCount includes the document's closing paragraph separator, hence the minus one.
        QCOMPARE(plain.size(), edit.document()->characterCount() - 1);
        for (int i = 0; i < plain.size(); ++i) {
            const QChar d = edit.document()->characterAt(i);
            // A "\n" in plainText is either a paragraph break or the soft break from "\line".
            if (plain.at(i) == '\n')
                QVERIFY(d == QChar::ParagraphSeparator || d == QChar::LineSeparator);
            else
                QCOMPARE(d, plain.at(i));
        }
    }

    void formattingTheSelectionAfterSeveralLines() {
        RichEdit edit;
        loadSample(edit);
        const QString plain = edit.plainText();
        const int sea = int(plain.indexOf("sea"));
        edit.setSelStart(sea);
        edit.setSelLength(3);
        QCOMPARE(edit.SelText(), QStringLiteral("sea"));
        edit.setSelItalic(true);
        edit.setSelBold(true);
        edit.setSelColor(Qt::blue);
        edit.setSelBackground(kYellow);
        edit.setSelSize(14);
        for (int i = 0; i < plain.size(); ++i) {
            const QTextCharFormat f = formatAt(edit, i);
            // Only the three characters of "sea" may change. Every other character keeps the
            // loaded 10-point, plain format.
            const bool inside = i >= sea && i < sea + 3;
            QCOMPARE(isBold(f), inside);
            QCOMPARE(f.fontItalic(), inside);
            QCOMPARE(hasBackground(f, kYellow), inside);
            QCOMPARE(f.fontPointSize(), inside ? 14.0 : 10.0);
        }
        QVERIFY(edit.selBold());
        QVERIFY(edit.selItalic());
        QCOMPARE(edit.selColor(), QColor(Qt::blue));
        QCOMPARE(edit.selAttributes().fontPointSize(), 14.0);

        // Bold on a bold selection takes bold away and leaves italic.
        edit.setSelBold(!edit.selBold());
        // Toggling bold on a selection that is fully bold removes only bold, so italic stays on
        // both the selection and its characters.
        QVERIFY(!edit.selBold());
        QVERIFY(edit.selItalic());
        QVERIFY(formatAt(edit, sea).fontItalic());
        QVERIFY(!isBold(formatAt(edit, sea + 2)));
    }

    void selColorIsBlackWhereNoneIsSet() {
        RichEdit edit;
        edit.setPlainText("abc");
        edit.setSelStart(1);
        // With no colour set on the text, selColor reports the widget palette's Text colour.
        QCOMPARE(edit.selColor(), edit.palette().color(QPalette::Text));
    }

    void rangeFormatMarksExactCharactersAndKeepsSelection() {
        RichEdit edit;
        loadSample(edit);
        const QString plain = edit.plainText();
        edit.setSelStart(2);
        edit.setSelLength(5);
        QTextCharFormat yellow;
        yellow.setBackground(kYellow);
        QList<int> hits;
        // The case-insensitive search finds "SKY", "sky" and "Sky". Stepping on by 3 keeps the
        // hits from overlapping.
        for (qsizetype at = plain.indexOf("sky", 0, Qt::CaseInsensitive); at >= 0;
             at = plain.indexOf("sky", at + 3, Qt::CaseInsensitive)) {
            hits << int(at);
            edit.setRangeFormat(int(at), 3, yellow);
        }
        QCOMPARE(hits.size(), 3);
        for (int i = 0; i < plain.size(); ++i) {
            bool inHit = false;
            for (int h : hits)
                inHit = inHit || (i >= h && i < h + 3);
            QVERIFY2(hasBackground(formatAt(edit, i), kYellow) == inHit,
                     qPrintable(QStringLiteral("position %1").arg(i)));
        }
        // setRangeFormat must leave the user's selection (start 2, length 5) untouched.
        QCOMPARE(edit.SelStart(), 2);
        QCOMPARE(edit.SelLength(), 5);
        // The whitening pass over the whole text replaces every mark.
        QTextCharFormat white;
        white.setBackground(Qt::white);
        // A white background over the whole text replaces every yellow mark.
        edit.setRangeFormat(0, int(plain.size()), white);
        for (int h : hits)
            QVERIFY(hasBackground(formatAt(edit, h), Qt::white));
        // Ranges past the end are cut, not refused.
        edit.setRangeFormat(int(plain.size()) - 2, 100, yellow);
        QVERIFY(hasBackground(formatAt(edit, int(plain.size()) - 2), kYellow));
    }

    void defaultFormatAndReset() {
        RichEdit edit;
        QCOMPARE(edit.defaultCharFormat().fontPointSize(), 10.0);
        loadSample(edit);
        // Bold, red, yellow and 20 point on "BLUE SKY", built inline so that the reset has every
        // property to clear.
        edit.setRangeFormat(0, 8, [] {
            QTextCharFormat f;
            f.setFontWeight(QFont::Bold);
            f.setForeground(Qt::red);
            f.setBackground(kYellow);
            f.setFontPointSize(20);
            return f;
        }());
        // The reset removes bold, foreground and background and restores the default size on every
        // character.
        edit.resetAllToDefaultFormat();
        const QString plain = edit.plainText();
        for (int i = 0; i < plain.size(); ++i) {
            const QTextCharFormat f = formatAt(edit, i);
            QVERIFY(!isBold(f));
            QVERIFY(!f.hasProperty(QTextFormat::ForegroundBrush));
            QVERIFY(!f.hasProperty(QTextFormat::BackgroundBrush));
            QCOMPARE(f.fontPointSize(), 10.0);
        }
        QTextCharFormat big;
        big.setFontPointSize(16);
        // The reset follows the current default format, so after this change it produces 16 point.
        edit.setDefaultCharFormat(big);
        edit.resetAllToDefaultFormat();
        QCOMPARE(formatAt(edit, 3).fontPointSize(), 16.0);
    }

    void clearAllTypesInDefaultFormat() {
        RichEdit edit;
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        edit.setFocus();
        // Bold and red set at the caret apply to the typed "bold". clearAll must drop them too, so
        // that new typing uses the default format.
        edit.setSelBold(true);
        edit.setSelColor(Qt::red);
        QTest::keyClicks(&edit, "bold");
        QVERIFY(isBold(formatAt(edit, 0)));
        edit.clearAll();
        QCOMPARE(edit.plainText(), QString());
        QTest::keyClicks(&edit, "new");
        QCOMPARE(edit.plainText(), QStringLiteral("new"));
        QVERIFY(!isBold(formatAt(edit, 0)));
        QVERIFY(!formatAt(edit, 1).hasProperty(QTextFormat::ForegroundBrush));
        QCOMPARE(formatAt(edit, 2).fontPointSize(), 10.0);
    }

    void rtfThroughTheEditor() {
        RichEdit edit;
        loadSample(edit);
        QCOMPARE(edit.SelStart(), 0);
        const QString plain = edit.plainText();
        QTextCharFormat yellow;
        yellow.setBackground(kYellow);
        edit.setRangeFormat(int(plain.indexOf("clear")), 5, yellow);
        edit.setSelStart(0);
        edit.setSelLength(8);
        edit.setSelBold(true);

        const QByteArray saved = edit.saveRtf();
        // A background colour is written as "\highlight".
        QVERIFY(saved.contains("\\highlight"));
        RichEdit other;
        other.loadRtf(saved);
        QCOMPARE(other.plainText(), plain);
        QVERIFY(isBold(formatAt(other, 0)));
        QVERIFY(!isBold(formatAt(other, 8)));
        QVERIFY(hasBackground(formatAt(other, int(plain.indexOf("clear"))), kYellow));
        // Loading leaves nothing to undo, and saving the loaded text must reproduce the same
        // bytes.
        QVERIFY(!other.document()->isUndoAvailable());
        QCOMPARE(other.saveRtf(), saved);
    }

    void loadRtfTakesPlainAndDamagedInput() {
        RichEdit edit;
        // Input that is not RTF is taken as plain text, with "\r\n" becoming a break. Truncated
        // RTF keeps the text read so far, and empty input gives an empty text.
        edit.loadRtf("Plain AllKeys\r\nsecond line");
        QCOMPARE(edit.plainText(), QStringLiteral("Plain AllKeys\nsecond line"));
        edit.loadRtf("{\\rtf1 {\\b bro");
        QCOMPARE(edit.plainText(), QStringLiteral("bro"));
        edit.loadRtf(QByteArray());
        QCOMPARE(edit.plainText(), QString());
    }

    // beginUpdate and endUpdate nest like a counter: repainting resumes only when the outermost
    // end is reached. An extra end leaves the count at zero.
    void nestedUpdateSuspension() {
        RichEdit edit;
        QVERIFY(edit.updatesEnabled());
        edit.beginUpdate();
        edit.beginUpdate();
        QVERIFY(!edit.updatesEnabled());
        edit.endUpdate();
        QVERIFY2(!edit.updatesEnabled(), "the inner end must not resume repainting");
        edit.endUpdate();
        QVERIFY(edit.updatesEnabled());
        edit.endUpdate(); // unmatched: harmless
        QVERIFY(edit.updatesEnabled());
        QVERIFY(!edit.isUpdating());
    }

    void scrollingMovesTheViewNotTheFocus() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* box = new QLineEdit(&window);
        auto* edit = new RichEdit(&window);
        layout->addWidget(box);
        layout->addWidget(edit);
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(&window);
        box->setFocus();
        for (int i = 0; i < 400; ++i)
            edit->appendLine(QStringLiteral("line %1").arg(i));
        edit->setSelStart(0);
        QScrollBar* bar = edit->verticalScrollBar();
        bar->setValue(0);

        // scrollToEnd moves only the scroll bar: the caret stays at 0, and focus stays in the line
        // edit.
        edit->scrollToEnd();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());
        QCOMPARE(edit->SelStart(), 0);
        QVERIFY(box->hasFocus());

        edit->scrollCaretIntoView();
        // With the caret at 0, bringing it into view scrolls close to the top.
        QVERIFY(bar->value() < bar->maximum() / 10);
        QVERIFY(edit->viewport()->rect().contains(edit->cursorRect()));
        const int middle = int(edit->plainText().indexOf("line 200"));
        edit->setSelStart(middle);
        bar->setValue(0);
        edit->scrollCaretIntoView();
        QVERIFY(edit->viewport()->rect().contains(edit->cursorRect()));
        QVERIFY(box->hasFocus());
    }

    void readOnlyViewerSelectsLinesFromTheBar() {
        RichEdit edit;
        edit.setReadOnly(true);
        edit.resize(400, 300);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        edit.loadRtf("{\\rtf1 first line\\par second line\\par third\\par}");
        QVERIFY(edit.textInteractionFlags() & Qt::TextSelectableByKeyboard);
        QVERIFY(!(edit.textInteractionFlags() & Qt::TextEditable));

        QTextCursor second(edit.document()->findBlockByNumber(1));
        // cursorRect is in viewport coordinates, so the viewport's offset is added to get a point
        // in the editor widget.
        const int y = edit.cursorRect(second).center().y() + edit.viewport()->y();
        // The viewport must start to the right of x = 2, so the click lands in the margin left of
        // the text.
        QVERIFY(edit.viewport()->x() > 2);
        QTest::mouseClick(&edit, Qt::LeftButton, {}, QPoint(2, y));
        // A click in the left margin of a read-only editor selects the whole line, including its
        // break.
        QCOMPARE(edit.SelText(), QStringLiteral("second line\r\n"));

        // Marks still go on in a viewer.
        QTextCharFormat yellow;
        yellow.setBackground(kYellow);
        edit.setRangeFormat(6, 4, yellow);
        QVERIFY(hasBackground(formatAt(edit, 6), kYellow));
    }

    void richPasteKeepsWhatRtfKeeps() {
        ClipboardEdit edit;
        edit.setPlainText("start ");
        edit.setSelStart(6);
        QMimeData html;
        // HTML holding bold, colour, a table and an image. Bold and colour must survive, the
        // cell's text must come in without a table frame, and the image must leave no object
        // character.
        html.setHtml("<b>bold</b> <span style='color:#ff0000'>red</span>"
                     "<table><tr><td>cell</td></tr></table><img src='x.png'>");
        edit.insertFromMimeData(&html);
        const QString plain = edit.plainText();
        QVERIFY2(plain.startsWith("start bold red"), qPrintable(plain));
        QVERIFY(plain.contains("cell"));
        QVERIFY(!plain.contains(QChar::ObjectReplacementCharacter));
        QVERIFY(isBold(formatAt(edit, 6)));
        QCOMPARE(formatAt(edit, int(plain.indexOf("red"))).foreground().color(), QColor(Qt::red));
        QCOMPARE(edit.document()->rootFrame()->childFrames().size(), 0); // no table came in

        QMimeData rtf;
        // RTF mime data is accepted too. Inserted at position 0, the italic "it" must join "start"
        // with no break between them.
        rtf.setData("text/rtf", "{\\rtf1 {\\i it}\\par}");
        edit.setSelStart(0);
        edit.insertFromMimeData(&rtf);
        QVERIFY(edit.plainText().startsWith("itstart"));
        QVERIFY(formatAt(edit, 0).fontItalic());
    }

    // Pasted HTML passes through our RTF; a no-break space after formatting once came in
    // with a blank added, and every store added another.
    void pastedHtmlKeepsItsBlanks_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no-break space after bold")
            << "<b>Note:</b>&nbsp;text" << QString::fromUtf8("Note:\u00a0text");
        QTest::newRow("starts with a no-break space")
            << "&nbsp;&nbsp;lead" << QString::fromUtf8("\u00a0\u00a0lead");
        QTest::newRow("soft hyphen after italic")
            << "<i>co</i>&shy;op" << QString::fromUtf8("co\u00adop");
    }
    // The pasted text must survive a save and reload unchanged, and a second save must give the
    // same bytes. This way no blank can be added with each store.
    void pastedHtmlKeepsItsBlanks() {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        ClipboardEdit edit;
        QMimeData data;
        data.setHtml(html);
        edit.insertFromMimeData(&data);
        QCOMPARE(edit.plainText(), expected);
        const QByteArray saved = edit.saveRtf();
        RichEdit reloaded;
        reloaded.loadRtf(saved);
        QCOMPARE(reloaded.plainText(), expected);
        QCOMPARE(reloaded.saveRtf(), saved);
    }

    void copyCarriesRtf() {
        ClipboardEdit edit;
        loadSample(edit);
        edit.setSelStart(0);
        edit.setSelLength(8);
        edit.setSelBold(true);
        // The bold "BLUE SKY" plus the two following breaks (8 + 2 characters) are offered as RTF,
        // and reloading that RTF gives back the text and the bold.
        edit.setSelLength(10);
        std::unique_ptr<QMimeData> data(edit.createMimeDataFromSelection());
        QVERIFY(data->hasFormat("text/rtf"));
        RichEdit other;
        other.loadRtf(data->data("text/rtf"));
        QCOMPARE(other.plainText(), QStringLiteral("BLUE SKY\n\n"));
        QVERIFY(isBold(formatAt(other, 0)));
    }

    void largeSummaryLoadSaveAndTyping() {
        QString line = QStringLiteral("sky, blue, cloud, summer, nature, landscape, café\n");
        QString text;
        // Repeats the line until the text is at least 200 × 1024 characters long. The "é" keeps
        // non-ASCII text in the test.
        while (text.size() < 200 * 1024)
            text += line;
        RichEdit source;
        source.setPlainText(text);
        QTextCharFormat yellow;
        yellow.setBackground(kYellow);
        // A three-character mark every 997 characters puts many format changes into the saved RTF.
        for (int at = 0; at < text.size(); at += 997)
            source.setRangeFormat(at, 3, yellow);
        const QByteArray rtf = source.saveRtf();

        RichEdit edit;
        edit.resize(500, 400);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        // How long these take is bench_rtf's matter.
        edit.loadRtf(rtf);
        const QByteArray again = edit.saveRtf();
        // Loading the saved RTF and saving again must reproduce it byte for byte.
        QCOMPARE(again, rtf);

        edit.setFocus();
        edit.moveCursor(QTextCursor::End);
        const QString typed = QStringLiteral("quick typing at the end");
        // After loading the large text, typing at its end must still land there.
        QTest::keyClicks(&edit, typed);
        QVERIFY(edit.plainText().endsWith(typed));
    }
};

QTEST_MAIN(TestRichEdit)
#include "tst_rich_edit.moc"
