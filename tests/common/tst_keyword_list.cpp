// The rules shared by both keyword editors and the summary: counting keywords, appending
// one, the program's own case folding and its search.
#include "common/MetadataEditor.h"
#include "common/TextMarks.h"

#include <QTest>

class TestKeywordList : public QObject {
    Q_OBJECT
private slots:
    // Pieces are split at commas and semicolons outside quotes, and every separator starts a piece
    // even when it stays empty, so "a," and "," both count 2; blanks are kept, so " " counts 1,
    // and only the empty text counts 0.
    void countKeywords_data() {
        QTest::addColumn<QString>("keywords");
        QTest::addColumn<int>("count");
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("one") << "a" << 1;
        QTest::newRow("comma and semicolon") << "a, b; c" << 3;
        QTest::newRow("trailing comma") << "a," << 2;
        QTest::newRow("trailing semicolon") << "a;" << 2;
        QTest::newRow("empty piece between") << "a,,b" << 3;
        QTest::newRow("lone comma") << "," << 2;
        QTest::newRow("lone blank") << " " << 1;
        QTest::newRow("blanks are not trimmed away") << " , " << 2;
        // A double quote opens a quoted piece only at the start of a piece; inside it, separators
        // are text and a doubled quote stands for one quote.
        QTest::newRow("quoted piece holds a comma") << "\"red, green\", blue" << 2;
        QTest::newRow("quoted piece holds a semicolon") << "\"red; green\"; blue" << 2;
        QTest::newRow("doubled quote stays inside") << "\"say \"\"hi, there\"\"\", x" << 2;
        QTest::newRow("unclosed quote runs to the end") << "\"red, green, blue" << 1;
        QTest::newRow("character after closing quote starts a piece") << "\"ab\"c,d" << 3;
        QTest::newRow("quoted piece then trailing comma") << "\"a\"," << 2;
        // Here the quote is not at a piece's start, so the comma still splits: a"b and c" make 2.
        QTest::newRow("quote inside a piece is plain") << "a\"b,c\"" << 2;
        QTest::newRow("line break is not a separator") << "a\nb, c" << 2;
    }
    void countKeywords() {
        QFETCH(QString, keywords);
        QFETCH(int, count);
        QCOMPARE(common::countKeywords(keywords), count);
    }

    // The word is appended after ", " unless the text is empty, where it stands alone, or ends in
    // a bare comma, where only a blank is added: "sky," gives "sky, sun", but "a, " and "a;" still
    // get the full ", ".
    void appendKeyword_data() {
        QTest::addColumn<QString>("keywords");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("result");
        QTest::newRow("into empty") << ""
                                    << "sky"
                                    << "sky";
        QTest::newRow("after a keyword") << "sky, sea"
                                         << "sun"
                                         << "sky, sea, sun";
        QTest::newRow("after a comma") << "sky,"
                                       << "sun"
                                       << "sky, sun";
        QTest::newRow("after comma and blank") << "a, "
                                               << "b"
                                               << "a, , b";
        QTest::newRow("after a semicolon") << "a;"
                                           << "b"
                                           << "a;, b";
        QTest::newRow("word with blanks") << "sky"
                                          << "red car"
                                          << "sky, red car";
        QTest::newRow("into a lone blank") << " "
                                           << "b"
                                           << " , b";
    }
    void appendKeyword() {
        QFETCH(QString, keywords);
        QFETCH(QString, word);
        QFETCH(QString, result);
        QCOMPARE(common::appendKeyword(keywords, word), result);
    }

    // Hits are the start positions of matches, searching on from the end of each hit, so "aa" in
    // "aaa aaaa" hits at 0, then not at 1, then at 4 and 6.
    void findHits_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QList<int>>("hits");
        // Only A to Z fold case; every other character, accented ones included, must match
        // exactly.
        QTest::newRow("either case of A to Z") << "Sky sky SKY"
                                               << "sKy" << QList<int>{0, 4, 8};
        QTest::newRow("inside a longer word") << "category cat"
                                              << "cat" << QList<int>{0, 9};
        QTest::newRow("hits never overlap") << "aaa aaaa"
                                            << "aa" << QList<int>{0, 4, 6};
        QTest::newRow("other letters match exactly") << "CAFÉ café"
                                                     << "café" << QList<int>{5};
        QTest::newRow("no case for accented capitals") << "É é"
                                                       << "é" << QList<int>{2};
        // " sky" matches at 4, the blank before "skyline", and at 12, but not at the text's start,
        // which has no blank.
        QTest::newRow("leading blank is part of the word") << "sky, skyline sky"
                                                           << " sky" << QList<int>{4, 12};
        // An empty word gives no hits rather than a hit at every position.
        QTest::newRow("empty word") << "abc"
                                    << "" << QList<int>{};
        QTest::newRow("no hit") << "abc"
                                << "abd" << QList<int>{};
        QTest::newRow("word longer than text") << "ab"
                                               << "abc" << QList<int>{};
    }
    void findHits() {
        QFETCH(QString, text);
        QFETCH(QString, word);
        QFETCH(QList<int>, hits);
        QCOMPARE(common::findHits(text, word), hits);
    }

    void upperCaseChangesOnlyAtoZ() {
        // Only a to z are raised; é, ß, digits and punctuation pass through unchanged.
        QCOMPARE(common::upperCaseAZ(QStringLiteral("café au lait ß 1,2")),
                 QStringLiteral("CAFé AU LAIT ß 1,2"));
    }

    void blankOrControl() {
        // True for the empty string and for text made only of blanks and control characters.
        QVERIFY(common::isBlankOrControl(QString()));
        QVERIFY(common::isBlankOrControl(QStringLiteral(" \t\r\n")));
        QVERIFY(!common::isBlankOrControl(QStringLiteral("  a ")));
        QVERIFY(!common::isBlankOrControl(QStringLiteral("\u00A0"))); // no-break space is text
    }
};

QTEST_MAIN(TestKeywordList)
#include "tst_keyword_list.moc"
