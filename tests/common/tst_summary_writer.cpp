// The batch summary's writer and its blocks, on a document of their own and bound to an
// editor: lines, separators, bold titles and category lines.
#include "common/SummaryBlock.h"
#include "platform/richtext/RichEdit.h"
#include "support/RichTextProbe.h"

#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <functional>

using probe::Runs;

namespace {
Runs boldRuns(const QTextDocument& document) {
    return probe::runsWhere(document, probe::isBold);
}

// One tagger block with both category lines, written the way the tagger writes it.
void taggerBlock(common::SummaryWriter& out) {
    out.separator();
    out.setBold();
    out.appendLine(QStringLiteral("RED BARN"));
    out.appendLine(QString());
    out.setNormal();
    out.appendLine(QStringLiteral("A barn in snow."));
    out.appendLine(QString());
    out.appendLine(QStringLiteral("barn, snow"));
    out.categoryLine(QLatin1String(common::AdobeCategoryLabel), QStringLiteral("Buildings"));
    out.categoryLine(QLatin1String(common::ShutterPrimaryLabel), QStringLiteral("Nature"));
    out.appendLine(QString());
}
} // namespace

class TestSummaryWriter : public QObject {
    Q_OBJECT
private slots:
    void blockAfterEarlierText_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("after");
        QTest::addColumn<Runs>("bold");

        const QString block = "\nA clear day\n\nsky, blue\n";
        QTest::newRow("empty summary: no separator") << ""
                                                     << "Blue sky"
                                                     << "BLUE SKY\n" + block << Runs{{0, 8}};
        QTest::newRow("text without a final break: separator straight after")
            << "x"
            << "Blue sky"
            << "x\n-----\nBLUE SKY\n" + block << Runs{{8, 8}};
        QTest::newRow("text with a final break: an empty line first")
            << "x\n"
            << "Blue sky"
            << "x\n\n-----\nBLUE SKY\n" + block << Runs{{9, 8}};
        QTest::newRow("a lone blank is text") << " "
                                              << "t"
                                              << " \n-----\nT\n" + block << Runs{{8, 1}};
        QTest::newRow("a lone break is text") << "\n"
                                              << "t"
                                              << "\n\n-----\nT\n" + block << Runs{{8, 1}};
        QTest::newRow("only a to z are upper-cased")
            << "" << QString::fromUtf8("caf\xc3\xa9 \xc3\x9f")
            << QString::fromUtf8("CAF\xc3\xa9 \xc3\x9f\n") + block << Runs{{0, 6}};
    }
    void blockAfterEarlierText() {
        QFETCH(QString, before);
        QFETCH(QString, title);
        QFETCH(QString, after);
        QFETCH(Runs, bold);

        QTextDocument document;
        QTextCursor caret(&document);
        caret.insertText(before);
        common::SummaryBlock{title, "A clear day", "sky, blue"}.appendTo(
            common::SummaryWriter(caret));

        QCOMPARE(document.toPlainText(), after);
        QCOMPARE(boldRuns(document), bold);
        QCOMPARE(caret.position(), document.characterCount() - 1);
        QVERIFY(!probe::isBold(caret.charFormat()));
    }

    // Category lines: the label bold, the name normal, and each line left open so that the
    // next one starts with a break of its own.
    void categoryLinesStayOpen() {
        QTextDocument document;
        QTextCursor caret(&document);
        caret.insertText("barn, snow\n");
        common::SummaryWriter out(caret);
        out.categoryLine(QLatin1String(common::AdobeCategoryLabel), "Buildings");
        out.categoryLine(QLatin1String(common::ShutterPrimaryLabel), "Nature");

        QCOMPARE(document.toPlainText(),
                 "barn, snow\n\nAdobe Category: Buildings\nShutterstock Primary: Nature");
        QCOMPARE(boldRuns(document), (Runs{{12, 16}, {38, 22}}));
    }

    // A style acts on the selection: its text loses bold and italic, and a line appended
    // next takes the selection's format, not the format at the end.
    void stylesActOnTheSelection() {
        QTextDocument document;
        QTextCursor caret(&document);
        QTextCharFormat boldItalic;
        boldItalic.setFontWeight(QFont::Bold);
        boldItalic.setFontItalic(true);
        caret.insertText("plain ");
        caret.insertText("strong", boldItalic);
        caret.setPosition(6);
        caret.setPosition(9, QTextCursor::KeepAnchor);

        common::SummaryWriter out(caret);
        out.setNormal();
        out.appendLine("next");

        QCOMPARE(document.toPlainText(), "plain strong\nnext");
        QCOMPARE(boldRuns(document), (Runs{{9, 3}}));
        QVERIFY(!probe::formatAt(document, 13)->fontItalic());
        QVERIFY(!caret.hasSelection());
    }

    // Bound to an editor, the writer leaves the same text, styles and caret as on a
    // document of its own, whatever the caret held before.
    void editorAndDocumentAgree_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("selectionStart");
        QTest::addColumn<int>("selectionEnd");
        QTest::newRow("empty") << "" << 0 << 0;
        QTest::newRow("caret inside earlier text") << "earlier text\n" << 3 << 3;
        QTest::newRow("earlier text selected") << "earlier text" << 2 << 9;
    }
    void editorAndDocumentAgree() {
        QFETCH(QString, before);
        QFETCH(int, selectionStart);
        QFETCH(int, selectionEnd);

        platform::RichEdit editor;
        editor.setPlainText(before);
        editor.setSelStart(selectionStart);
        editor.setSelLength(selectionEnd - selectionStart);
        common::SummaryWriter bound(editor);
        taggerBlock(bound);

        QTextDocument document;
        QTextCursor caret(&document);
        caret.insertText(before);
        caret.setPosition(selectionStart);
        caret.setPosition(selectionEnd, QTextCursor::KeepAnchor);
        common::SummaryWriter own(caret);
        taggerBlock(own);

        QCOMPARE(editor.plainText(), document.toPlainText());
        QCOMPARE(probe::runsWhere(editor, probe::isBold), boldRuns(document));
        QCOMPARE(editor.textCursor().position(), caret.position());
        QCOMPARE(editor.textCursor().anchor(), caret.anchor());
        QCOMPARE(probe::isBold(editor.currentCharFormat()), probe::isBold(caret.charFormat()));
    }
};

QTEST_MAIN(TestSummaryWriter)
#include "tst_summary_writer.moc"
