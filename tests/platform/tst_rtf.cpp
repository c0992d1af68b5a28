/*
 * Tests the RTF reader and writer in `platform::rtf` against `QTextDocument`. The round-trip tests
 * build a document from pieces of formatted text, write it, and read it into a fresh document with
 * the same default font. They then compare plain text, a per-character format signature and a
 * second write, so a save that drifts by even one byte fails. Other tests feed hand-written RTF or
 * plain bytes through `readNew` and probe single characters with `formatAt`. Damaged, truncated
 * and random inputs only require that the reader returns readable text without hanging.
 */
#include "platform/richtext/Rtf.h"

#include <QRandomGenerator>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace platform;

namespace {

// One piece of text with the format it is inserted with ("\n" starts a new paragraph).
struct Piece {
    // Inserted through `QTextCursor::insertText`, so each "\n" becomes a paragraph break and not a
    // character of the run.
    QString text;
    QTextCharFormat format;
};
using Pieces = QList<Piece>;

// Setters run in list order on a fresh format, so a later setter overrides an earlier one for the
// same property; an empty list gives the same property-less format as `plain`.
QTextCharFormat fmt(std::initializer_list<std::function<void(QTextCharFormat&)>> setters) {
    QTextCharFormat f;
    for (const auto& s : setters)
        s(f);
    return f;
}

// `QFont::Bold` is above `QFont::Medium`, which is the threshold `signature` uses to print "B".
const auto bold = [](QTextCharFormat& f) { f.setFontWeight(QFont::Bold); };
const auto italic = [](QTextCharFormat& f) { f.setFontItalic(true); };
const auto underline = [](QTextCharFormat& f) { f.setFontUnderline(true); };
const auto strike = [](QTextCharFormat& f) { f.setFontStrikeOut(true); };
// The colour is captured by value, so the setter stays valid after the argument is gone.
auto color(QColor c) {
    return [c](QTextCharFormat& f) { f.setForeground(c); };
}
auto background(QColor c) {
    return [c](QTextCharFormat& f) { f.setBackground(c); };
}
// `signature` treats a point size of 0 or less as unset and falls back to the default font's size.
auto size(qreal pt) {
    return [pt](QTextCharFormat& f) { f.setFontPointSize(pt); };
}
auto family(const QString& name) {
    return [name](QTextCharFormat& f) { f.setFontFamilies({name}); };
}

// Fixing the default font first means unformatted text resolves to a known family and size, both
// in `signature` and in the writer's font table; `writerEncodesCharactersAndTables` expects it as
// `\f0`. The cursor advances past each insert, so pieces land in list order.
void fill(QTextDocument& doc, const Pieces& pieces) {
    QFont def(QStringLiteral("DejaVu Sans"));
    def.setPointSize(10);
    doc.setDefaultFont(def);
    QTextCursor c(&doc);
    for (const Piece& p : pieces)
        c.insertText(p.text, p.format);
}

QString text(const QTextDocument& doc) {
    // `toRawText` keeps paragraph breaks as U+2029. Only those are mapped to '\n', so a U+2028
    // soft line break stays distinct in expectations.
    QString s = doc.toRawText();
    s.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return s;
}

// What a reader sees of one character's format, with the document's defaults filled in.
QString signature(const QTextDocument& doc, const QTextCharFormat& f) {
    // An empty family list means "unset" and resolves to the default family, so an unset family
    // and an explicit default family compare equal.
    const QStringList families = f.fontFamilies().toStringList();
    const QString fam = families.isEmpty() ? doc.defaultFont().family() : families.first();
    const qreal pt = f.fontPointSize() > 0 ? f.fontPointSize() : doc.defaultFont().pointSizeF();
    // An explicit black and an unset foreground give different strings ("#000000" vs "auto"),
    // which the "colour" row relies on.
    const QString fg = f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color().name()
                                                                   : QStringLiteral("auto");
    const QString bg = f.hasProperty(QTextFormat::BackgroundBrush) ? f.background().color().name()
                                                                   : QStringLiteral("none");
    // For example, a plain bold run in the 10 pt default font gives "B--- 10pt DejaVu Sans fg=auto
    // bg=none".
    return QStringLiteral("%1%2%3%4 %5pt %6 fg=%7 bg=%8")
        .arg(f.fontWeight() > QFont::Medium ? "B" : "-")
        .arg(f.fontItalic() ? "I" : "-")
        .arg(f.fontUnderline() ? "U" : "-")
        .arg(f.fontStrikeOut() ? "S" : "-")
        .arg(pt)
        .arg(fam, fg, bg);
}

// The format of every character, paragraph ends included as "|".
QStringList signatures(const QTextDocument& doc) {
    QStringList out;
    // Each fragment's signature is repeated once per character. Documents split into fragments
    // differently but formatted alike therefore still compare equal.
    for (QTextBlock b = doc.begin(); b != doc.end(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QString sig = signature(doc, it.fragment().charFormat());
            for (int i = 0; i < it.fragment().length(); ++i)
                out << sig;
        }
        // A marker follows every block, the last included. A missing or extra empty paragraph
        // therefore changes the list, even when it holds no characters.
        out << QStringLiteral("|");
    }
    return out;
}

// The format of the character at `pos` (a line break's is the one its next line starts with).
QTextCharFormat formatAt(const QTextDocument& doc, int pos) {
    // When `pos` is the block's end (its separator), no fragment contains it, and the loop falls
    // through to the next block's format.
    const QTextBlock block = doc.findBlock(pos);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        if (it.fragment().contains(pos))
            return it.fragment().charFormat();
    }
    return block.next().charFormat();
}

// The caller owns the returned document; the tests wrap it in `std::unique_ptr`.
QTextDocument* readNew(const QByteArray& rtf) {
    auto* doc = new QTextDocument;
    rtf::read(rtf, *doc);
    return doc;
}

// Writer output must be 7-bit, and every '\n' must be paired with a preceding '\r' and vice versa.
// For example, "a\r\n" passes, while "a\n" and "a\r\nb" fail; the second fails because it lacks
// the final CRLF. Empty input fails too.
bool isAsciiWithCrLf(const QByteArray& bytes) {
    for (int i = 0; i < bytes.size(); ++i) {
        const uchar b = uchar(bytes.at(i));
        if (b > 127)
            return false;
        if (b == '\n' && (i == 0 || bytes.at(i - 1) != '\r'))
            return false;
        if (b == '\r' && (i + 1 >= bytes.size() || bytes.at(i + 1) != '\n'))
            return false;
    }
    return bytes.endsWith("\r\n");
}

} // namespace

// Needed so `Pieces` can be used as a `QTest` data column.
Q_DECLARE_METATYPE(Pieces)

class TestRtf : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data() {
        QTest::addColumn<Pieces>("pieces");
        const QTextCharFormat plain;
        QTest::newRow("bold") << Pieces{{"plain ", plain}, {"bold", fmt({bold})}, {" end", plain}};
        QTest::newRow("italic") << Pieces{{"a ", plain}, {"italic", fmt({italic})}};
        QTest::newRow("underline") << Pieces{{"under", fmt({underline})}, {"lined", plain}};
        QTest::newRow("strike") << Pieces{{"x", plain}, {"struck", fmt({strike})}};
        QTest::newRow("all styles at once")
            << Pieces{{"all", fmt({bold, italic, underline, strike})}, {"none", plain}};
        // Explicit black and unset colour must stay apart through a save, since `signature`
        // distinguishes them.
        QTest::newRow("colour") << Pieces{
            {"red", fmt({color(Qt::red)})}, {" black", fmt({color(Qt::black)})}, {" auto", plain}};
        QTest::newRow("background") << Pieces{{"yellow", fmt({background(QColor(255, 255, 0))})},
                                              {" white", fmt({background(Qt::white)})},
                                              {" none", plain}};
        // RTF sizes are counted in half-points, so 7.5 pt is the smallest fraction this row can
        // carry exactly.
        QTest::newRow("size") << Pieces{{"big", fmt({size(18)})}, {"half", fmt({size(7.5)})}};
        QTest::newRow("font") << Pieces{{"mono", fmt({family("DejaVu Sans Mono")})},
                                        {" serif", fmt({family("DejaVu Serif")})},
                                        {" default", plain}};
        QTest::newRow("non-ascii")
            << Pieces{{QString::fromUtf8("café € ΑΒΓ αβγ 😀 ünï"), fmt({bold})}};
        // Backslash, braces, tab, no-break space and text shaped like a control word must all come
        // back as literal characters.
        QTest::newRow("rtf specials")
            << Pieces{{QString::fromUtf8("a\\b{c}d\te\u00a0f\\cf1 g"), plain}};
        QTest::newRow("empty paragraphs")
            << Pieces{{"first\n\n\nfourth", plain}, {"\n\n", fmt({bold})}, {"last", plain}};
        QTest::newRow("trailing line break") << Pieces{{"line\n", plain}};
        QTest::newRow("two trailing line breaks") << Pieces{{"line\n\n", plain}};
        // These rows check that the writer neither drops nor adds a paragraph at the document's
        // end.
        QTest::newRow("only a line break") << Pieces{{"\n", plain}};
        QTest::newRow("empty") << Pieces{};
        QTest::newRow("soft line break") << Pieces{{QString::fromUtf8("a\u2028b"), plain}};
        // A control symbol written right after a formatting change once kept the blank owed
        // to the control word before it, and every save added one more.
        QTest::newRow("no-break space after bold")
            << Pieces{{"Note:", fmt({bold})}, {QString::fromUtf8("\u00a0text"), plain}};
        // The same case as the row above, with the soft hyphen and non-breaking hyphen control
        // symbols (`\-` and `\_`).
        QTest::newRow("soft hyphen after a colour")
            << Pieces{{"co", plain}, {QString::fromUtf8("\u00adop"), fmt({color(Qt::red)})}};
        QTest::newRow("non-breaking hyphen after a size")
            << Pieces{{"x", plain}, {QString::fromUtf8("\u2011y"), fmt({size(14)})}};
        QTest::newRow("starts with a no-break space")
            << Pieces{{QString::fromUtf8("\u00a0\u00a0indented"), plain}};
        // Font names come back as they were, as far as RTF carries them.
        QTest::newRow("font name with a semicolon") << Pieces{{"a", fmt({family("Foo;Bar")})}};
        QTest::newRow("font name with a control character")
            << Pieces{{"a", fmt({family(QString::fromUtf8("Ctl\u0001\u001f\u007fx"))})}};
        QTest::newRow("font name with an object mark")
            << Pieces{{"a", fmt({family(QString::fromUtf8("Obj\ufffcx"))})}};
        // `savedAsRead` shows the reader drops unescaped blanks around a font name, so these
        // blanks survive only if the writer escapes them.
        QTest::newRow("font name with blanks at its ends")
            << Pieces{{"a", fmt({family(" Lead\t")})}, {"b", fmt({family("Trail  ")})}};
        QTest::newRow("font name with RTF specials")
            << Pieces{{"a", fmt({family(QString::fromUtf8("\\par {x} caf\u00e9 \u20ac"))})}};
        // A surrogate pair whose halves carry different formats; both halves must still come back.
        QTest::newRow("surrogate pair over two runs")
            << Pieces{{QString(QChar(0xD83D)), fmt({bold})}, {QString(QChar(0xDE00)) + "x", plain}};
        QTest::newRow("mixed runs across paragraphs")
            << Pieces{{"BLUE SKY", fmt({bold, size(12), color(QColor(0, 0, 128))})},
                      {"\n\nA clear day\n\n", plain},
                      {"sky", fmt({background(QColor(255, 255, 0))})},
                      {", blue\n", plain}};
    }
    void roundTrip() {
        QFETCH(Pieces, pieces);
        QTextDocument original;
        fill(original, pieces);
        const QByteArray bytes = rtf::write(original);
        // On failure, the RTF bytes are printed as the message.
        QVERIFY2(isAsciiWithCrLf(bytes), bytes.constData());

        QTextDocument copy;
        // Without the same default font, unset family and size would resolve differently in the
        // two documents' signatures.
        copy.setDefaultFont(original.defaultFont());
        rtf::read(bytes, copy);
        QCOMPARE(text(copy), text(original));
        QCOMPARE(signatures(copy), signatures(original));
        // Writing again gives the same RTF: nothing drifts from one save to the next.
        QCOMPARE(rtf::write(copy), bytes);
    }

    void writerEncodesCharactersAndTables() {
        QTextDocument doc;
        fill(doc, {{QString::fromUtf8("é€α😀{\\}"), fmt({background(QColor(255, 255, 0))})},
                   {"r", fmt({color(Qt::red)})}});
        const QByteArray out = rtf::write(doc);
        // Colours get indexes in order of first use after the empty "auto" entry. Here the yellow
        // background takes 1 and red takes 2, hence `\highlight1` and `\cf2`.
        QVERIFY(out.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0"));
        QVERIFY(out.contains("{\\fonttbl{\\f0\\fnil\\fcharset0 DejaVu Sans;}}"));
        QVERIFY(out.contains("{\\colortbl ;\\red255\\green255\\blue0;\\red255\\green0\\blue0;}"));
        QVERIFY(out.contains("\\highlight1"));
        QVERIFY(out.contains("\\cf2"));
        QVERIFY(out.contains("\\'e9\\'80\\u945?\\u-10179?\\u-8704?\\{\\\\\\}"));
        // The last paragraph still gets a `\par` before the closing brace, which `readerText`
        // shows the reader takes as the document end.
        QVERIFY(out.endsWith("\\par\r\n}\r\n"));
    }

    void windowsDialect() {
        // Shaped like output from the Windows rich edit control, with a generator group, paragraph
        // spacing and language words the reader must pass over.
        const QByteArray sample =
            "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1033{\\fonttbl{\\f0\\fnil"
            "\\fcharset0 Segoe UI;}{\\f1\\fswiss\\fcharset0 Courier New;}}\r\n"
            "{\\colortbl ;\\red255\\green0\\blue0;\\red255\\green255\\blue0;}\r\n"
            "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
            "\\pard\\sa200\\sl276\\slmult1\\b\\f0\\fs20\\lang9 BLUE SKY\\par\r\n"
            "\\b0\\par\r\n"
            "Caf\\'e9 \\u8364? 5\\par\r\n"
            "\\pard\\plain\\f1\\fs24\\cf1 red \\highlight2 marked\\highlight0  tail\\par\r\n"
            "{\\i italic group} after\\cf0\\par\r\n"
            "}\r\n";
        std::unique_ptr<QTextDocument> doc(readNew(sample));
        const QString expected =
            QString::fromUtf8("BLUE SKY\n\nCafé € 5\nred marked tail\nitalic group after");
        QCOMPARE(text(*doc), expected);

        // `\fs20` is in half-points, giving 10 pt, and `\f0` gives Segoe UI. There is no `\cf`, so
        // the foreground stays unset.
        const QTextCharFormat title = formatAt(*doc, 0);
        QVERIFY(title.fontWeight() > QFont::Medium);
        QCOMPARE(title.fontPointSize(), 10.0);
        QCOMPARE(title.fontFamilies().toStringList(), QStringList{"Segoe UI"});
        QVERIFY(!title.hasProperty(QTextFormat::ForegroundBrush));

        const int cafe = int(expected.indexOf(QString::fromUtf8("é")));
        QVERIFY(formatAt(*doc, cafe).fontWeight() <= QFont::Medium);

        // `\pard\plain` resets character formatting before `\f1\fs24\cf1`, giving Courier New at
        // 12 pt in red.
        const int red = int(expected.indexOf("red"));
        const QTextCharFormat redFmt = formatAt(*doc, red);
        QCOMPARE(redFmt.foreground().color(), QColor(Qt::red));
        QCOMPARE(redFmt.fontFamilies().toStringList(), QStringList{"Courier New"});
        QCOMPARE(redFmt.fontPointSize(), 12.0);
        QVERIFY(!redFmt.hasProperty(QTextFormat::BackgroundBrush));

        const int marked = int(expected.indexOf("marked"));
        // In "red \highlight2 marked\highlight0  tail", the blank before "marked" is text written
        // before the highlight starts. Of the two blanks after `\highlight0`, one delimits the
        // word and the other is unhighlighted text.
        QCOMPARE(formatAt(*doc, marked - 1).hasProperty(QTextFormat::BackgroundBrush), false);
        for (int i = marked; i < marked + 6; ++i)
            QCOMPARE(formatAt(*doc, i).background().color(), QColor(255, 255, 0));
        QVERIFY(!formatAt(*doc, marked + 6).hasProperty(QTextFormat::BackgroundBrush));

        const int it = int(expected.indexOf("italic"));
        QVERIFY(formatAt(*doc, it).fontItalic());
        QVERIFY(!formatAt(*doc, int(expected.indexOf("after"))).fontItalic());
        // The group ended, \plain stayed: Courier New and red carry on after it.
        QCOMPARE(formatAt(*doc, int(expected.indexOf("after"))).foreground().color(),
                 QColor(Qt::red));
    }

    // What the reader makes of stored bytes is what the next save writes, and that save reads
    // back the same: a summary does not change by being opened and stored again.
    void savedAsRead_data() {
        // An empty `font` means the row does not check a font name.
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("font");
        QTest::newRow("no-break space after a control word")
            << QByteArray("{\\rtf1 \\b Note:\\b0\\~text}") << QString::fromUtf8("Note:\u00a0text")
            << "";
        QTest::newRow("escaped semicolon in a font name")
            << QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Foo\\'3bBar;}}\\f1 x}") << "x"
            << "Foo;Bar";
        QTest::newRow("blanks around a font name are layout")
            << QByteArray("{\\rtf1{\\fonttbl{\\f0  Times New Roman \t;}}\\f0 x}") << "x"
            << "Times New Roman";
        QTest::newRow("escaped blank belongs to the name")
            << QByteArray("{\\rtf1{\\fonttbl{\\f0 \\'20Arial\\'20;}}\\f0 x}") << "x"
            << " Arial ";
        QTest::newRow("control character in a font name")
            << QByteArray("{\\rtf1{\\fonttbl{\\f0 A\\'01B;}}\\f0 x}") << "x"
            << QString::fromUtf8("A\u0001B");
        // Under code page 65001, the three escapes are one UTF-8 sequence for U+FEFF. Inside text
        // it is kept as a character, unlike a leading byte-order mark.
        QTest::newRow("byte-order mark inside UTF-8 text")
            << QByteArray("{\\rtf1\\ansi\\ansicpg65001 a\\'ef\\'bb\\'bfb}")
            << QString::fromUtf8("a\ufeffb") << "";
    }
    void savedAsRead() {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, expected);
        QFETCH(QString, font);
        std::unique_ptr<QTextDocument> doc(readNew(rtf));
        QCOMPARE(text(*doc), expected);
        if (!font.isEmpty())
            QCOMPARE(rtf::fontNameOf(formatAt(*doc, 0)), font);
        const QByteArray saved = rtf::write(*doc);
        // Reading the saved bytes must reproduce the first reading, and saving that again must
        // give the same bytes.
        std::unique_ptr<QTextDocument> again(readNew(saved));
        QCOMPARE(text(*again), expected);
        QCOMPARE(signatures(*again), signatures(*doc));
        QCOMPARE(rtf::write(*again), saved);
    }

    // Thousands of fonts once made reading slow: every name is kept for saving, the first few
    // dozen are shown as such, the rest in the default font.
    void manyFontsKeepTheirNames() {
        const int count = 300;
        QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl";
        for (int i = 0; i < count; ++i)
            rtf += "{\\f" + QByteArray::number(i) + "\\fnil Font " + QByteArray::number(i) + ";}";
        rtf += "}";
        for (int i = 0; i < count; ++i)
            rtf += "\\f" + QByteArray::number(i) + " w\\par ";
        rtf += "}";
        std::unique_ptr<QTextDocument> doc(readNew(rtf));
        // There are 300 `\par` words, but the last closes the document, as in `readerText`'s first
        // row, so 300 blocks result, not 301.
        QCOMPARE(doc->blockCount(), count);
        int shown = 0;
        for (int i = 0; i < count; ++i) {
            const QTextCharFormat f = formatAt(*doc, doc->findBlockByNumber(i).position());
            QCOMPARE(rtf::fontNameOf(f), QStringLiteral("Font %1").arg(i));
            const QStringList families = f.fontFamilies().toStringList();
            if (!families.isEmpty()) {
                QCOMPARE(families, QStringList{QStringLiteral("Font %1").arg(i)});
                ++shown;
            }
        }
        // Only 64 paragraphs carry their own family; the rest have an empty list and display in
        // the default font while keeping their name for saving.
        QCOMPARE(shown, 64);
        const QByteArray saved = rtf::write(*doc);
        // The writer puts the document's default font at `\f0`, so each font moves up one index:
        // "Font 299" is written as `\f300`.
        QVERIFY(saved.contains("{\\f300\\fnil\\fcharset0 Font 299;}"));
        std::unique_ptr<QTextDocument> again(readNew(saved));
        QCOMPARE(rtf::write(*again), saved);
    }

    void backgroundControlWords_data() {
        QTest::addColumn<QByteArray>("word");
        QTest::newRow("highlight") << QByteArray("\\highlight2");
        QTest::newRow("cb") << QByteArray("\\cb2");
        QTest::newRow("chcbpat") << QByteArray("\\chcbpat2");
    }
    void backgroundControlWords() {
        QFETCH(QByteArray, word);
        // The table starts with the empty auto entry, so index 2 is green. `\highlight0` must end
        // the background whichever of the three words began it.
        std::unique_ptr<QTextDocument> doc(
            readNew("{\\rtf1{\\colortbl ;\\red0\\green0\\blue0;\\red0\\green255\\blue0;}a" + word +
                    " b\\highlight0 c}"));
        QCOMPARE(text(*doc), QStringLiteral("abc"));
        QVERIFY(!formatAt(*doc, 0).hasProperty(QTextFormat::BackgroundBrush));
        QCOMPARE(formatAt(*doc, 1).background().color(), QColor(0, 255, 0));
        QVERIFY(!formatAt(*doc, 2).hasProperty(QTextFormat::BackgroundBrush));
    }

    void readerText_data() {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("expected");
        // A final `\par` ends the document and adds no empty paragraph, while two leave one empty
        // paragraph behind, as the next row shows.
        QTest::newRow("closing par is the document end") << QByteArray("{\\rtf1 x\\par}") << "x";
        QTest::newRow("two pars keep one break") << QByteArray("{\\rtf1 x\\par\\par}") << "x\n";
        QTest::newRow("only a par") << QByteArray("{\\rtf1 \\par}") << "";
        QTest::newRow("paragraphs") << QByteArray("{\\rtf1 a\\par b}") << "a\nb";
        QTest::newRow("backslash newline is par") << QByteArray("{\\rtf1 a\\\r\nb}") << "a\nb";
        // Raw CR and LF bytes in RTF text are layout only; only the backslash form in the row
        // above makes a paragraph.
        QTest::newRow("raw line ends ignored") << QByteArray("{\\rtf1 ab\r\ncd\nef\r}") << "abcdef";
        QTest::newRow("tab and line")
            << QByteArray("{\\rtf1 a\\tab b\\line c}") << QString::fromUtf8("a\tb\u2028c");
        QTest::newRow("control symbols") << QByteArray("{\\rtf1 a\\~b\\-c\\_d\\\\e\\{f\\}}")
                                         << QString::fromUtf8("a\u00a0b\u00adc\u2011d\\e{f}");
        QTest::newRow("delimiting space eaten once")
            << QByteArray("{\\rtf1 \\b  two\\b0   three}") << " two  three";
        QTest::newRow("hex escape default code page")
            << QByteArray("{\\rtf1 \\'e9\\'80\\'96}") << QString::fromUtf8("é€–");
        QTest::newRow("unicode with fallback") << QByteArray("{\\rtf1 \\u8364?}") << "€";
        QTest::newRow("uc2 skips two") << QByteArray("{\\rtf1 \\uc2\\u8364\\'80\\'80x}") << "€x";
        QTest::newRow("uc0 skips none") << QByteArray("{\\rtf1 \\uc0\\u8364 x}") << "€x";
        QTest::newRow("uc scoped to its group")
            << QByteArray("{\\rtf1 {\\uc2\\u233 ab}\\u233 cd}") << "ééd";
        QTest::newRow("negative surrogate pair")
            << QByteArray("{\\rtf1 \\u-10179?\\u-8704?}") << QString::fromUtf8("😀");
        QTest::newRow("surrogate pair over two groups")
            << QByteArray("{\\rtf1 {\\b \\u-10179?}\\u-8704?}") << QString::fromUtf8("😀");
        QTest::newRow("ansicpg 1253")
            << QByteArray("{\\rtf1\\ansi\\ansicpg1253 \\'e1\\'e2}") << QString::fromUtf8("αβ");
        QTest::newRow("fcharset per font")
            << QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset204 Arial Cyr;}}"
                          "\\'e9\\f1\\'e0\\f0\\'e9}")
            << QString::fromUtf8("éаé");
        QTest::newRow("skipped destinations")
            << QByteArray("{\\rtf1{\\*\\unknown junk}{\\info{\\title T}}{\\stylesheet{\\s0 "
                          "Normal;}}{\\pict 0a0b}x{\\header h}{\\footer f}y}")
            << "xy";
        QTest::newRow("field shows its result")
            << QByteArray("{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt "
                          "link}} end}")
            << "link end";
        QTest::newRow("binary data skipped")
            << QByteArray("{\\rtf1 a{\\*\\blob\\bin3 }}}}b}") << "ab";
        QTest::newRow("text after the document ignored") << QByteArray("{\\rtf1 a}b") << "a";
        // A byte-order mark and blanks before the opening brace are skipped.
        QTest::newRow("leading blanks and bom") << QByteArray("\xEF\xBB\xBF \r\n{\\rtf1 a}") << "a";
        QTest::newRow("rich edit 1.0 dialect")
            << QByteArray("{\\rtf1\\ansi\\deff0\\deftab720{\\fonttbl{\\f0\\fswiss MS Sans "
                          "Serif;}{\\f1\\froman\\fcharset2 Symbol;}}\r\n{\\colortbl\\red0\\green0"
                          "\\blue0;}\r\n\\deflang1033\\pard\\plain\\f0\\fs16 line one\r\n\\par "
                          "line two\r\n\\par }\r\n\0")
            << "line one\nline two";
        QTest::newRow("typographic words")
            << QByteArray("{\\rtf1 \\lquote a\\rquote \\ldblquote b\\rdblquote \\emdash\\endash "
                          "\\bullet}")
            << QString::fromUtf8("‘a’“b”—–•");
    }
    void readerText() {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, expected);
        std::unique_ptr<QTextDocument> doc(readNew(rtf));
        QCOMPARE(text(*doc), expected);
    }

    void plainTextInput_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("crlf lines") << QByteArray("Hello\r\nWorld\r\n") << "Hello\nWorld\n";
        QTest::newRow("cr only") << QByteArray("a\rb") << "a\nb";
        QTest::newRow("utf-8") << QByteArray("Caf\xC3\xA9 \xE2\x82\xAC")
                               << QString::fromUtf8("Café €");
        QTest::newRow("utf-8 with bom") << QByteArray("\xEF\xBB\xBFx") << "x";
        // Bytes that are not valid UTF-8 are read as windows-1252, where 0xE9 is é and 0x80 is €.
        QTest::newRow("windows-1252") << QByteArray("Caf\xE9 \x80") << QString::fromUtf8("Café €");
        QTest::newRow("looks like rtf but is not") << QByteArray("{\\rt no") << "{\\rt no";
        // The string literal is split so that `\x01` is not read as the hex escape `\x01c`. The
        // explicit length keeps the embedded NUL, giving the five bytes a, NUL, b, 0x01 and c.
        QTest::newRow("control bytes dropped") << QByteArray("a\0b\x01"
                                                             "c",
                                                             5)
                                               << "abc";
        QTest::newRow("empty") << QByteArray() << "";
    }
    void plainTextInput() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QVERIFY(!rtf::looksLikeRtf(bytes));
        std::unique_ptr<QTextDocument> doc(readNew(bytes));
        QCOMPARE(text(*doc), expected);
    }

    void readReplacesEarlierContent() {
        QTextDocument doc;
        QTextCursor(&doc).insertText("old text", fmt({bold}));
        // Reading replaces the old text and its bold format, and leaves nothing to undo.
        rtf::read("{\\rtf1 new}", doc);
        QCOMPARE(text(doc), QStringLiteral("new"));
        QVERIFY(formatAt(doc, 0).fontWeight() <= QFont::Medium);
        QVERIFY(!doc.isUndoAvailable());
    }

    void damagedInput_data() {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("readable");
        QTest::newRow("only a brace") << QByteArray("{") << "";
        QTest::newRow("header only") << QByteArray("{\\rtf1") << "";
        QTest::newRow("lone backslash at end") << QByteArray("{\\rtf1 abc\\") << "abc";
        QTest::newRow("hex escape cut") << QByteArray("{\\rtf1 abc\\'e") << "abc";
        QTest::newRow("unclosed groups") << QByteArray("{\\rtf1 {{{ a {\\b b") << "a b";
        QTest::newRow("extra closing braces")
            << QByteArray("{\\rtf1 {\\b bold}}}} lost}") << "bold";
        QTest::newRow("huge unicode") << QByteArray("{\\rtf1 x\\u99999999999?y}") << "xy";
        QTest::newRow("huge negative unicode")
            << QByteArray("{\\rtf1 x\\u-99999999999999999999?y}") << "xy";
        // `\'` followed by non-hex characters leaves those characters as plain text.
        QTest::newRow("bad hex") << QByteArray("{\\rtf1 a\\'zzb}") << "azzb";
        QTest::newRow("huge sizes and indexes")
            << QByteArray("{\\rtf1{\\colortbl;\\red999\\green-5\\blue0;}\\fs99999999999999\\cf77777"
                          "\\highlight-3\\f-9\\uc99999999 a\\fs0 b}")
            << "ab";
        QTest::newRow("huge bin") << QByteArray("{\\rtf1 a\\bin99999999999 bcd}") << "a";
        // A negative count skips nothing, so "bcd" stays as text; the huge count in the row above
        // consumes everything after it.
        QTest::newRow("negative bin") << QByteArray("{\\rtf1 a\\bin-5 bcd}") << "abcd";
        QTest::newRow("overlong control word")
            << QByteArray("{\\rtf1 a\\") + QByteArray(5000, 'x') + QByteArray(" b}") << "ab";
        QTest::newRow("unterminated font table")
            << QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial") << "";
        QTest::newRow("lone surrogates dropped")
            << QByteArray("{\\rtf1 a\\u-10179?b\\u-8704?c}") << "abc";
        const QByteArray deep = QByteArray(5000, '{') + "deep" + QByteArray(5000, '}');
        // Deep nesting must neither lose the text nor exhaust the stack, whether the groups close,
        // stay open or are skipped destinations.
        QTest::newRow("5000 nested groups") << "{\\rtf1 " + deep + " tail}"
                                            << "deep tail";
        QTest::newRow("5000 unclosed groups") << "{\\rtf1 " + QByteArray(5000, '{') + "\\b deep"
                                              << "deep";
        QTest::newRow("5000 nested skipped groups") << "{\\rtf1 a{\\*\\x" + deep + "}b}"
                                                    << "ab";
    }
    void damagedInput() {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, readable);
        std::unique_ptr<QTextDocument> doc(readNew(rtf));
        // Only containment is checked, so the reader may keep extra text around the readable part.
        QVERIFY2(text(*doc).contains(readable), qPrintable(text(*doc)));
    }

    // Whatever point a save is cut at, the reader shows a beginning of the text and nothing
    // that was not there.
    void truncatedAtEveryByte() {
        QTextDocument original;
        fill(original, {{"Hello ", fmt({bold})},
                        {QString::fromUtf8("wörld €\n"), fmt({color(Qt::red)})},
                        {QString::fromUtf8("αβγ 😀\n\nend"), fmt({background(Qt::yellow)})}});
        const QByteArray full = rtf::write(original);
        const QString fullText = text(original);
        // If "Hello" were missing, `indexOf` would give -1 and `helloEnd` would be 4, so the next
        // check catches a failed search.
        const int helloEnd = int(full.indexOf("Hello")) + 5;
        QVERIFY(helloEnd > 5);
        // 5 is the length of "{\rtf"; shorter cuts are not RTF at all.
        for (int cut = 5; cut <= full.size(); ++cut) { // from "{\\rtf" on
            std::unique_ptr<QTextDocument> doc(readNew(full.left(cut)));
            const QString got = text(*doc);
            // The last character may come from a number or escape that the cut shortened.
            QVERIFY2(fullText.startsWith(got.chopped(got.isEmpty() ? 0 : 1)),
                     qPrintable(QStringLiteral("cut %1 gave '%2'").arg(cut).arg(got)));
            if (cut >= helloEnd)
                QVERIFY2(got.startsWith(QLatin1String("Hello")), qPrintable(got));
        }
    }

    void randomBytesNeverHang() {
        // The fixed seed makes every run feed the same inputs, so a failure can be repeated.
        QRandomGenerator rng(20240611);
        const QByteArray alphabet("{}\\'*;abcdefuxbinlprq0123456789- \r\n\xe9");
        // A hang would run into the test's time-out; how fast this goes is bench_rtf's matter.
        for (int round = 0; round < 300; ++round) {
            QByteArray bytes = "{\\rtf1 ";
            const int n = 1 + int(rng.bounded(4000));
            for (int i = 0; i < n; ++i) {
                // Odd rounds use arbitrary bytes; even rounds draw from characters heavy in RTF
                // syntax to reach deeper parser paths.
                bytes += round % 2 ? char(rng.bounded(256))
                                   : alphabet.at(int(rng.bounded(alphabet.size())));
            }
            std::unique_ptr<QTextDocument> doc(readNew(bytes));
            // Every character shown comes from at least one input byte.
            QVERIFY(doc->characterCount() <= bytes.size() + 1);
        }
    }

    // Its timing is in bench_rtf.
    void largeSummaryRoundTrip() {
        QTextDocument doc;
        QTextCursor c(&doc);
        int i = 0;
        // The loop adds whole entries until the document passes 200 KiB of characters, so the last
        // entry may run past the limit.
        while (doc.characterCount() < 200 * 1024) {
            c.insertText(QStringLiteral("IMAGE TITLE %1").arg(i), fmt({bold}));
            c.insertText(QString::fromUtf8("\n\nA description of the photo, café and €\n\n"));
            c.insertText(QStringLiteral("sky"), fmt({background(QColor(255, 255, 0))}));
            c.insertText(QStringLiteral(", blue, cloud, summer, nature, landscape\n-----\n"));
            ++i;
        }
        const QByteArray bytes = rtf::write(doc);
        QTextDocument copy;
        rtf::read(bytes, copy);
        QCOMPARE(text(copy), text(doc));
        QCOMPARE(rtf::write(copy), bytes);
    }
};

QTEST_MAIN(TestRtf)
#include "tst_rtf.moc"
