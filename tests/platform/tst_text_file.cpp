// Text files as lists of lines: which encoding a file is read in, and what is written.
#include "TestFolder.h"

#include "platform/files/TextFile.h"

#include <QFile>
#include <QTest>

using platform::TextEncoding;

// Registers the type so that it can be a test-data column.
Q_DECLARE_METATYPE(platform::TextEncoding)

class TestTextFile : public QObject {
    Q_OBJECT
private slots:
    void decodeDecidesEncoding_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<TextEncoding>("encoding");
        // Plain ASCII reads as UTF-8 without a mark.
        QTest::newRow("plain ascii")
            << QByteArray("cat->kitten") << QStringLiteral("cat->kitten") << TextEncoding::Utf8;
        QTest::newRow("utf-8 without mark")
            << QByteArray("caf\xC3\xA9") << QStringLiteral("café") << TextEncoding::Utf8;
        // The EF BB BF mark is removed from the text and reported as Utf8Bom.
        QTest::newRow("utf-8 with mark") << QByteArray("\xEF\xBB\xBF\xE2\x82\xAC")
                                         << QStringLiteral("€") << TextEncoding::Utf8Bom;
        // The literal is split so that the 'a' is not read as part of the \xFE escape. The length
        // 6 is given because the zero bytes would otherwise end the array early. AC 20 is U+20AC
        // read little-endian.
        QTest::newRow("utf-16 le") << QByteArray("\xFF\xFE"
                                                 "a\0\xAC\x20",
                                                 6)
                                   << QStringLiteral("a€") << TextEncoding::Utf16LE;
        // The same text big-endian: 00 61, then 20 AC.
        QTest::newRow("utf-16 be") << QByteArray("\xFE\xFF\0a\x20\xAC", 6) << QStringLiteral("a€")
                                   << TextEncoding::Utf16BE;
        // Half a surrogate pair stands for no character; it reads as U+FFFD, as it would in
        // UTF-8, so that the text can be written again as it was read.
        QTest::newRow("utf-16 le, lone high surrogate")
            << QByteArray("\xFF\xFE\x3D\xD8"
                          "b\0",
                          6)
            << QStringLiteral("\uFFFDb") << TextEncoding::Utf16LE;
        // DE00 is a low surrogate with no high surrogate before it, at the very end.
        QTest::newRow("utf-16 be, lone low surrogate at the end")
            << QByteArray("\xFE\xFF\0a\xDE\x00", 6) << QStringLiteral("a\uFFFD")
            << TextEncoding::Utf16BE;
        // D83D followed by DE00 form one pair, U+1F600.
        QTest::newRow("utf-16 le, pair kept")
            << QByteArray("\xFF\xFE\x3D\xD8\x00\xDE", 6) << QStringLiteral("\U0001F600")
            << TextEncoding::Utf16LE;
        // An older list: é and € as single Windows bytes, not valid UTF-8.
        QTest::newRow("windows-1252")
            << QByteArray("caf\xE9 \x80") << QStringLiteral("café €") << TextEncoding::Windows1252;
        // C3 starts a two-byte UTF-8 sequence that the end cuts off. The bytes are then not valid
        // UTF-8, so they read as Windows-1252, where C3 is Ã.
        QTest::newRow("cut utf-8 sequence")
            << QByteArray("ab\xC3") << QStringLiteral("abÃ") << TextEncoding::Windows1252;
    }
    void decodeDecidesEncoding() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(TextEncoding, encoding);
        // decodeText returns both the text and the encoding it chose.
        const platform::DecodedText decoded = platform::decodeText(bytes);
        QCOMPARE(decoded.text, text);
        QCOMPARE(decoded.encoding, encoding);
    }

    void bestFitToWindows1252_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        // Characters in the code page keep their own bytes, e.g. € is 0x80 and — is 0x97.
        QTest::newRow("in the code page")
            << QStringLiteral("é€“”—") << QByteArray("\xE9\x80\x93\x94\x97");
        // Letters outside the code page lose their accents.
        QTest::newRow("accents dropped") << QStringLiteral("ĀčŻőŁ") << QByteArray("AcZoL");
        QTest::newRow("full width") << QStringLiteral("ＡＢ１") << QByteArray("AB1");
        QTest::newRow("hyphen and minus") << QStringLiteral("a‐b−c") << QByteArray("a-b-c");
        // With nothing similar, a question mark is written.
        QTest::newRow("nothing similar") << QStringLiteral("猫") << QByteArray("?");
        // The emoji is two UTF-16 units but yields a single question mark.
        QTest::newRow("one mark for a surrogate pair")
            << QStringLiteral("a😀b") << QByteArray("a?b");
    }
    void bestFitToWindows1252() {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(platform::toWindows1252(text), bytes);
    }

    void splitLines_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        // Empty text gives no lines, not a single empty line.
        QTest::newRow("empty") << QString() << QStringList();
        // A final break does not add an empty last line.
        QTest::newRow("crlf with final break")
            << QStringLiteral("a\r\nb\r\n")
            << QStringList{QStringLiteral("a"), QStringLiteral("b")};
        // \n, \r and \r\n each end a line.
        QTest::newRow("mixed breaks")
            << QStringLiteral("a\nb\rc")
            << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        QTest::newRow("empty lines kept") << QStringLiteral("\r\n\r\nx")
                                          << QStringList{QString(), QString(), QStringLiteral("x")};
    }
    void splitLines() {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(platform::splitLines(text), lines);
    }

    void writeEndsEveryLineWithCrLf_data() {
        QTest::addColumn<TextEncoding>("encoding");
        QTest::addColumn<QByteArray>("bytes");
        // Every line, the last included, ends in CRLF, and the empty middle line is a bare CRLF.
        // The replace sets é to its two UTF-8 bytes.
        QTest::newRow("utf-8") << TextEncoding::Utf8
                               << QByteArray("é\r\n\r\nx\r\n").replace("é", "\xC3\xA9");
        QTest::newRow("utf-8 bom")
            << TextEncoding::Utf8Bom << QByteArray("\xEF\xBB\xBF\xC3\xA9\r\n\r\nx\r\n");
        QTest::newRow("windows-1252")
            << TextEncoding::Windows1252 << QByteArray("\xE9\r\n\r\nx\r\n");
    }
    void writeEndsEveryLineWithCrLf() {
        QFETCH(TextEncoding, encoding);
        QFETCH(QByteArray, bytes);
        TestFolder folder;
        const QString path = folder.file(QStringLiteral("out.txt"));
        QVERIFY(platform::writeTextLines(
            path, {QStringLiteral("é"), QString(), QStringLiteral("x")}, encoding));
        QCOMPARE(folder.read(QStringLiteral("out.txt")), bytes);

        QStringList lines;
        // This starts as an encoding the row never uses, so the check below proves that
        // readTextLines set it.
        TextEncoding read = TextEncoding::Utf16BE;
        QVERIFY(platform::readTextLines(path, &lines, &read));
        // The lines read back are the lines written.
        QCOMPARE(lines, (QStringList{QStringLiteral("é"), QString(), QStringLiteral("x")}));
        QCOMPARE(read, encoding);
    }

    // A line that starts with U+FEFF at the top of a file reads back whole: the character is
    // not taken for a byte-order mark, nor dropped as a second one.
    void leadingZeroWidthNoBreakSpaceReadsBack_data() {
        QTest::addColumn<TextEncoding>("encoding");
        QTest::newRow("utf-8") << TextEncoding::Utf8;
        QTest::newRow("utf-8 bom") << TextEncoding::Utf8Bom;
        QTest::newRow("utf-16 le") << TextEncoding::Utf16LE;
        QTest::newRow("utf-16 be") << TextEncoding::Utf16BE;
    }
    void leadingZeroWidthNoBreakSpaceReadsBack() {
        QFETCH(TextEncoding, encoding);
        TestFolder folder;
        const QString path = folder.file(QStringLiteral("list.txt"));
        // U+FEFF opens the first line, and the second line is nothing but U+FEFF.
        const QStringList written{QStringLiteral("\uFEFFword"), QStringLiteral("\uFEFF"),
                                  QStringLiteral("x")};
        QVERIFY(platform::writeTextLines(path, written, encoding));
        QStringList lines;
        // Only the lines are compared; the encoding is not asked for.
        QVERIFY(platform::readTextLines(path, &lines));
        QCOMPARE(lines, written);
    }

    void missingFileAndFolderReportTheirReason() {
        TestFolder folder;
        // The list starts non-empty; its contents after the failure are not checked.
        QStringList lines{QStringLiteral("kept")};
        QString error;
        // A null encoding pointer is accepted, while the error string is filled with a reason.
        QVERIFY(!platform::readTextLines(folder.file(QStringLiteral("none.txt")), &lines, nullptr,
                                         &error));
        QVERIFY(!error.isEmpty());
        error.clear();
        // Missing folders are not created, so the write fails and reports why.
        QVERIFY(!platform::writeTextLines(folder.file(QStringLiteral("no/such/dir/x.txt")),
                                          {QStringLiteral("a")}, TextEncoding::Utf8, &error));
        QVERIFY(!error.isEmpty());
    }
};

// The text functions need no GUI, so the tests run without a widget application.
QTEST_GUILESS_MAIN(TestTextFile)
#include "tst_text_file.moc"
