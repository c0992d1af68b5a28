// The shown text of stored summaries, read straight from their bytes, against the text the
// viewer holds after the RTF reader has built its document.
#include "common/TextMarks.h"
#include "platform/richtext/Rtf.h"
#include "platform/richtext/RtfText.h"

#include <QDir>
#include <QTest>
#include <QTextDocument>

#include <algorithm>
#include <cctype>
#include <random>

namespace {

// What the viewer shows for the bytes, as its searches see it.
QByteArray viewerText(const QByteArray& bytes) {
    // A fresh document for each call, so nothing read earlier can leak into the result. The search
    // view of the reader's text is encoded as UTF-8 so that it compares byte for byte with the
    // scanner's output and the table's expectations.
    QTextDocument document;
    platform::rtf::read(bytes, document);
    return common::searchableText(document).toUtf8();
}

// The same scanner is reused for every input in matchesTheViewerOnDamagedInput, so each read must
// depend only on the bytes it is given.
QByteArray scanned(platform::rtf::ShownText& scanner, const QByteArray& bytes) {
    const std::string_view text = scanner.read(bytes.constData(), std::size_t(bytes.size()));
    // The view is copied into a QByteArray at once, so the result holds whatever the scanner does
    // with its memory on the next read.
    return QByteArray(text.data(), qsizetype(text.size()));
}

// Bytes that upset readers most: group and escape marks, line ends, high bytes, digits.
QByteArray mutated(QByteArray bytes, std::mt19937& rng) {
    static const char kHot[] = "{}\\'*;-09afu\r\n\x80\xe9\xff ";
    std::uniform_int_distribution<int> edits(1, 4);
    // Between one and four edits per mutation, so most mutants stay close enough to their seed to
    // reach deep into the reader.
    const int n = edits(rng);
    // The isEmpty check is needed because deletions can use up a short seed. With no bytes left,
    // the range 0 to size - 1 would be 0 to -1, which is no range at all.
    for (int i = 0; i < n && !bytes.isEmpty(); ++i) {
        // Redrawn on every edit because inserts and deletions change the size.
        std::uniform_int_distribution<qsizetype> at(0, bytes.size() - 1);
        std::uniform_int_distribution<int> hot(0, int(sizeof kHot) - 2);
        const char c = kHot[hot(rng)];
        // Each edit is an overwrite, an insert or a deletion, one chance in three each.
        switch (rng() % 3) {
        case 0:
            bytes[at(rng)] = c;
            break;
        case 1:
            // The position is at most size - 1, so an insert always lands before an existing byte
            // and never after the last one.
            bytes.insert(at(rng), c);
            break;
        default:
            bytes.remove(at(rng), 1);
            break;
        }
    }
    // The bytes were taken by value, so the caller's seed is untouched and can be mutated again on
    // the next of its 150 rounds.
    return bytes;
}

// Every word of ASCII letters and digits that the shown text holds (some of them, cut out of
// it): the quick look at the bytes must never rule one out.
bool mayShowEveryWordOf(const QByteArray& bytes, const QByteArray& shown) {
    const QByteArray folded = shown.toLower();
    QList<QByteArray> words;
    // Slices start every third byte and are 1, 2, 5 or 12 long. For "sunset" these are "s", "su",
    // "sunse" and "sunset" from 0, then "s", "se", "set" and "set" from 3.
    for (const QByteArray& piece : folded.split(' '))
        for (qsizetype from = 0; from < piece.size(); from += 3)
            for (const qsizetype length : {1, 2, 5, 12})
                words << piece.mid(from, length);
    words << "sky"
          << "e"
          << "1"
          << "par"
          << "rtf";
    for (const QByteArray& word : std::as_const(words)) {
        // Empty slices, which mid returns past the end, are skipped, and so is any slice holding a
        // byte that isalnum rejects.
        if (word.isEmpty() ||
            !std::all_of(word.begin(), word.end(), [](char c) { return std::isalnum(uchar(c)); }))
            continue;
        // The reader's own letters only: A to Z fold, nothing else does.
        if (!shown.toLower().contains(word) ||
            QString::fromUtf8(shown).toLower().toUtf8() != folded)
            continue;
        // A false answer here is a failure: the word was taken from text the viewer really shows.
        if (!platform::rtf::mayShowWord(bytes.constData(), std::size_t(bytes.size()),
                                        word.toStdString())) {
            // Percent-encoding keeps control and high bytes printable in the warning.
            qWarning("ruled out \"%s\" in %s", word.constData(),
                     bytes.toPercentEncoding().constData());
            return false;
        }
    }
    return true;
}

} // namespace

class TestRtfText : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs raw bytes with the UTF-8 the viewer is expected to show for them.
    void matchesTheViewer_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("shown");
        const auto row = [](const char* name, const QByteArray& bytes, const QByteArray& shown) {
            QTest::newRow(name) << bytes << shown;
        };
        row("plain run", "{\\rtf1\\ansi Sky over the sea\\par}", "Sky over the sea");
        row("windows-1252 escape", "{\\rtf1\\ansi caf\\'e9 cr\\'e8me\\par}",
            "caf\xc3\xa9 cr\xc3\xa8me");
        row("escape in 0x80-0x9f", "{\\rtf1\\ansi \\'80 \\'93q\\'94\\par}",
            "\xe2\x82\xac \xe2\x80\x9cq\xe2\x80\x9d");
        row("document code page", "{\\rtf1\\ansi\\ansicpg1251 \\'cc\\'ee\\'f0\\'e5\\par}",
            "\xd0\x9c\xd0\xbe\xd1\x80\xd0\xb5");
        row("font code page",
            "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fcharset0 Arial;}{\\f1\\fcharset177 "
            "David;}}\\f1 \\'f9\\'ec\\'e5\\'ed\\f0  \\'e9\\par}",
            "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xc3\xa9");
        row("double-byte code page",
            "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fcharset128 MS Gothic;}}\\f0 "
            "\\'93\\'fa\\'96\\'7b\\par}",
            "\xe6\x97\xa5\xe6\x9c\xac");
        row("unicode with one stand-in", "{\\rtf1\\ansi \\u1605?\\u1585?\\u1581?\\par}",
            "\xd9\x85\xd8\xb1\xd8\xad");
        row("unicode with two stand-ins", "{\\rtf1\\ansi\\uc2 \\u1513\\'f9\\'f9x\\par}",
            "\xd7\xa9x");
        row("unicode without stand-ins", "{\\rtf1\\ansi\\uc0 \\u233x\\par}", "\xc3\xa9x");
        row("control word as stand-in", "{\\rtf1\\ansi \\u233\\fs20 x\\par}", "\xc3\xa9x");
        row("stand-in count ends with group", "{\\rtf1\\ansi\\uc3 \\u233{}ab\\par}",
            "\xc3\xa9"
            "ab");
        // Negative values have 65536 added: -255 + 65536 = 65281, which is U+FF01.
        row("negative unicode", "{\\rtf1\\ansi \\u-255?\\par}", "\xef\xbc\x81");
        // -10179 and -8704 become 55357 (0xD83D) and 56832 (0xDE00), a surrogate pair that joins
        // into U+1F600.
        row("surrogate pair", "{\\rtf1\\ansi \\u-10179?\\u-8704?!\\par}", "\xf0\x9f\x98\x80!");
        // A high surrogate without its partner is dropped, so a and b meet.
        row("lone surrogate", "{\\rtf1\\ansi a\\u-10179?b\\par}", "ab");
        row("escaped braces and backslash", "{\\rtf1\\ansi \\{x\\}\\\\y\\par}", "{x}\\y");
        row("symbols", "{\\rtf1\\ansi a\\~b\\-c\\_d\\tab e\\emdash\\par}",
            "a\xc2\xa0"
            "b\xc2\xad"
            "c\xe2\x80\x91"
            "d\te\xe2\x80\x94");
        row("font and colour tables",
            "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Segoe UI;}}"
            "{\\colortbl ;\\red255\\green0\\blue0;}\\f0\\fs20 word\\par}",
            "word");
        row("picture and stylesheet passed over",
            "{\\rtf1\\ansi{\\stylesheet{\\s0 Normal;}}a{\\pict\\pngblip 89504e47}b"
            "{\\*\\generator Riched20;}c\\par}",
            "abc");
        // The é escape before \* vanishes with the rest of that group, so only "a" is shown.
        row("escapes of a group that turns out not to be text",
            "{\\rtf1\\ansi a\\'e9\\*b{x\\'e8\\'e7\\*y}c}", "a");
        row("escapes before a passed-over group", "{\\rtf1\\ansi a\\'e9{\\*\\x y}b\\par}",
            "a\xc3\xa9"
            "b");
        row("unknown destination", "{\\rtf1\\ansi x{\\*\\unknowndest hidden}y\\par}", "xy");
        // \bin3 takes the three bytes "}{}" after its delimiting blank as data, so they do not
        // close or open groups. The next } ends the picture.
        row("binary data", "{\\rtf1\\ansi a{\\pict\\bin3 }{}}b\\par}", "ab");
        // \par and \line each give one blank, so two \par in a row give two blanks.
        row("paragraphs and lines", "{\\rtf1\\ansi one\\par two\\line three\\par\\par four\\par}",
            "one two three  four");
        // Three \par give only two blanks: the document's last paragraph end is not part of the
        // searchable text.
        row("trailing paragraphs", "{\\rtf1\\ansi end\\par\\par\\par}", "end  ");
        // A backslash before a line end acts as a paragraph break and gives a blank.
        row("backslash before line end", "{\\rtf1\\ansi a\\\r\nb}", "a b");
        row("word split by formatting", "{\\rtf1\\ansi li{\\b ght}ho\\i use\\i0\\par}",
            "lighthouse");
        row("line ends in the markup", "{\\rtf1\\ansi ab\r\ncd\\par\r\n}", "abcd");
        row("text after the document", "{\\rtf1\\ansi in\\par}out", "in");
        // Input that is not RTF is read as plain text: CR LF, CR and LF each give one blank, and
        // the control byte is dropped.
        row("plain ASCII text", "Sunset\r\nover\rthe\nsea\x01", "Sunset over the sea");
        row("plain UTF-8 text", "na\xc3\xafve caf\xc3\xa9\r\n", "na\xc3\xafve caf\xc3\xa9 ");
        // A lone high byte is not valid UTF-8, so it is read as Windows-1252.
        row("plain Windows-1252 text", "caf\xe9", "caf\xc3\xa9");
        row("byte-order mark", "\xef\xbb\xbf{\\rtf1\\ansi x\\par}", "x");
        row("empty", "", "");
    }
    // The cheap filter is checked against the table first, then the viewer is checked against the
    // table, and only then the scanner. A wrong row therefore fails at the reference and not at
    // the scanner.
    void matchesTheViewer() {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, shown);
        QVERIFY(mayShowEveryWordOf(bytes, shown));
        // The table's own expectation keeps the reference honest; the reader is the reference.
        QCOMPARE(viewerText(bytes), shown);
        platform::rtf::ShownText scanner;
        QCOMPARE(scanned(scanner, bytes), shown);
    }

    // Damaged and unusual input: the seed files of the reader's fuzz target and many
    // mutations of them and of the table, each read both ways.
    void matchesTheViewerOnDamagedInput() {
        QList<QByteArray> seeds;
        // QFINDTESTDATA gives an empty string when the folder cannot be found, which the next line
        // turns into a failure.
        const QString corpus = QFINDTESTDATA("../../fuzz/corpus/fuzz_rtf_read");
        QVERIFY(!corpus.isEmpty());
        const QDir dir(corpus);
        for (const QString& name : dir.entryList(QDir::Files)) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            seeds << file.readAll();
        }
        // Guards against a wrong or empty folder silently leaving almost nothing to compare.
        QVERIFY(seeds.size() >= 5);
        seeds << QByteArray("{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fcharset204 A;}"
                            "{\\f1\\fcharset128 B;}}\\f0\\'cc\\'ee\\f1\\'93\\'fa\\uc2\\u1513\\'f9"
                            "\\'f9 {\\*\\x y}\\'e9{\\b\\u-10179?\\u-8704?}\\par}");
        platform::rtf::ShownText scanner;
        // A fixed seed makes every run draw the same mutations, so a failure repeats.
        std::mt19937 rng(25);
        int compared = 0;
        for (const QByteArray& seed : std::as_const(seeds)) {
            // Unmutated seeds are compared too, but they are not counted below.
            QCOMPARE(scanned(scanner, seed), viewerText(seed));
            for (int i = 0; i < 150; ++i) {
                const QByteArray bytes = mutated(seed, rng);
                const QByteArray expected = viewerText(bytes);
                // Here the filter is checked against the viewer's own text, since no table entry
                // exists for a mutant.
                QVERIFY(mayShowEveryWordOf(bytes, expected));
                const QByteArray got = scanned(scanner, bytes);
                if (got != expected)
                    QFAIL(qPrintable(QStringLiteral("input %1: %2 instead of %3")
                                         .arg(QString::fromLatin1(bytes.toPercentEncoding()),
                                              QString::fromLatin1(got.toPercentEncoding()),
                                              QString::fromLatin1(expected.toPercentEncoding()))));
                ++compared;
            }
        }
        QVERIFY(compared > 1000);
    }
};

QTEST_MAIN(TestRtfText)
#include "tst_rtf_text.moc"
