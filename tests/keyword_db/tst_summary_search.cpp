// "Search any word" finds the summaries whose shown text holds the word, whatever RTF the
// text is stored in, and never the RTF's own markup.
#include "RecordDriver.h"
#include "RichTextProbe.h"

#include "common/TextMarks.h"
#include "platform/richtext/RichEdit.h"

using driver::panel;
using driver::record;
using driver::sortedResultColumn;

namespace {

const QByteArray kHeader = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat{\\fonttbl{\\f0\\fnil"
                           "\\fcharset0 Segoe UI;}}\r\n{\\colortbl ;\\red0\\green0\\blue0;}\r\n"
                           "\\viewkind4\\uc1\\pard\\f0\\fs20 ";

// Eight summaries that differ only in title and summary; the titles are what the rows below
// compare. Most summaries share kHeader and then end their body with a paragraph mark and the
// closing brace.
QList<FixtureRecord> summaries() {
    // The Cyrillic record has its own header with code page 1251 and charset 204, so its \' bytes
    // must be read in that code page. In "Split", a group and the italic words cut the word into
    // pieces that must join as shown text. In "Braces", \{ and \} are literal braces. "Plain" has
    // no RTF at all and a CRLF between its lines. In "Hidden", the \* group and the \pict group
    // are skipped, so only "boats" is shown.
    return {
        record("G", "Cafe", "k", kHeader + "Morning at the caf\\'e9\\par\r\n}"),
        record("G", "Arabic", "k",
               kHeader + "\\u1605?\\u1585?\\u1581?\\u1576?\\u1575? market\\par\r\n}"),
        record("G", "Hebrew", "k",
               kHeader + "{\\uc2\\u1513\\'f9\\'f9\\u1500\\'ec\\'ec}"
                         "\\u1493?\\u1501? street\\par\r\n}"),
        record("G", "Cyrillic", "k",
               "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fnil\\fcharset204 Segoe UI;}}"
               "\\f0\\fs20 \\'ec\\'ee\\'f0\\'e5\\par}"),
        record("G", "Split", "k", kHeader + "old li{\\b ght}ho\\i use\\i0\\par\r\n}"),
        record("G", "Braces", "k", kHeader + "\\{draft\\} copy\\par\r\n}"),
        record("G", "Plain", "k", "Harbour at dawn\r\nna\xc3\xafve"),
        record("G", "Hidden", "k",
               kHeader + "{\\*\\generator Sunrise 1.0;}{\\pict\\pngblip 73756e}boats\\par\r\n}"),
    };
}

} // namespace

class TestSummarySearch : public QObject {
    Q_OBJECT
private slots:
    // Each row is a word typed into the search box and the sorted titles it must find. An empty
    // list means no hit, which the markup rows at the end rely on.
    void hitsAreWhatTheViewerShows_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("hits");
        const auto row = [](const char* name, const QString& word, const QStringList& hits) {
            QTest::newRow(name) << word << hits;
        };
        row("windows-1252 escape", QStringLiteral("caf\u00e9"), {"Cafe"});
        // Only A to Z are folded: "CAF" matches "caf" while the é is typed as it is stored.
        row("A to Z in either case", QStringLiteral("CAF\u00e9"), {"Cafe"});
        // É and é differ outside A to Z, so this finds nothing.
        row("other letters exactly", QStringLiteral("CAF\u00c9"), {});
        row("arabic in \\u escapes", QStringLiteral("\u0645\u0631\u062d\u0628\u0627"), {"Arabic"});
        row("hebrew with stand-ins", QStringLiteral("\u05e9\u05dc\u05d5\u05dd"), {"Hebrew"});
        row("font's code page", QStringLiteral("\u043c\u043e\u0440\u0435"), {"Cyrillic"});
        row("word split by formatting", QStringLiteral("lighthouse"), {"Split"});
        row("escaped braces", QStringLiteral("{draft}"), {"Braces"});
        row("plain-text summary", QStringLiteral("na\u00efve"), {"Plain"});
        // The CRLF in the plain summary counts as a single blank, so a word that spans the line
        // break still matches.
        row("line break as a blank", QStringLiteral("dawn na\u00efve"), {"Plain"});
        // % matches any run and _ matches one character: "Morn" plus "ing at the " through % plus
        // "caf" plus é through _ gives the Cafe text.
        row("wildcards still act", QStringLiteral("Morn%caf_"), {"Cafe"});
        row("ascii word", QStringLiteral("market"), {"Arabic"});
        // Rows from here on hold words that appear only in markup, so each must find nothing.
        row("control word", QStringLiteral("par"), {});
        row("font name", QStringLiteral("Segoe"), {});
        row("table name", QStringLiteral("fonttbl"), {});
        row("escape's digits", QStringLiteral("e9"), {});
        row("unicode's number", QStringLiteral("u1605"), {});
        row("passed-over group", QStringLiteral("Sunrise"), {});
        row("picture data", QStringLiteral("73756e"), {});
    }
    // Every row starts a fresh program with the same summaries, so hits from one row cannot leak
    // into the next.
    void hitsAreWhatTheViewerShows() {
        QFETCH(QString, word);
        QFETCH(QStringList, hits);
        ProgramFixture program;
        driver::startWith(program, summaries());
        driver::enterIn(Form1->cxTextEdit7, word);
        // The column is sorted, so the order in which the query returns rows does not matter.
        QCOMPARE(sortedResultColumn("Title"), hits);
        // The record-count panel must show the same count as the result list, for example "1" for
        // one hit and "0" for none.
        QCOMPARE(panel(TForm1::RecordCountPanel), QString::number(hits.size()));
        // The marks take the word as it is typed, wildcards included.
        if (hits.isEmpty() || word.contains(QLatin1Char('%')) || word.contains(QLatin1Char('_')))
            return;
        // The viewer marks the same word in the current record: the search and the marks agree.
        QCOMPARE(Form1->SearchEdit1->text(), word);
        // At least one highlighted run must exist in the viewer, so the word as typed was found in
        // the record's shown text.
        QVERIFY(!probe::yellowRuns(*Form1->cxDBRichEdit1).isEmpty());
        QVERIFY(YellowActive);
    }

    // The parameter keeps its name and its form; only the text it is matched against changed.
    void statementAndParameter() {
        // This uses the same fixture as the rows above, so "boats" can only come from the shown
        // text of "Hidden".
        ProgramFixture program;
        driver::startWith(program, summaries());
        driver::enterIn(Form1->cxTextEdit7, QStringLiteral("boats"));
        // The filter calls shown_text_like on the AllKeys column instead of matching the raw
        // column with LIKE.
        QCOMPARE(DM->FDQuery1->SQL(),
                 QStringLiteral(
                     "Select * FROM tblTags WHERE shown_text_like(:allkeysword, \"AllKeys\")"));
        // The typed word is wrapped in % on both sides, so it is found anywhere in the shown text.
        QCOMPARE(DM->FDQuery1->ParamByName(QStringLiteral("allkeysword")).asString(),
                 QStringLiteral("%boats%"));
        QCOMPARE(sortedResultColumn("Title"), QStringList({"Hidden"}));
    }
};

QTEST_MAIN(TestSummarySearch)
#include "tst_summary_search.moc"
