// Search marks and their replacement on a document: the hits of a word marked after the old
// marks are cleared, and the kept hits replaced from the last to the first.
#include "common/TextMarks.h"
#include "support/RichTextProbe.h"

#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

using probe::Runs;

namespace {
// One colour serves both as the stale mark and as the new mark. A stale mark that was not cleared
// would therefore show up as an extra run.
const QColor kYellow(255, 255, 0);

QTextCharFormat background(const QColor& colour) {
    QTextCharFormat f;
    f.setBackground(colour);
    return f;
}

// Runs are start and length pairs of characters whose background is exactly yellow.
Runs yellowRuns(const QTextDocument& document) {
    return probe::runsWhere(
        document, [](const QTextCharFormat& f) { return probe::hasBackground(f, kYellow); });
}
} // namespace

class TestTextMarks : public QObject {
    Q_OBJECT
private slots:
    // Breaks are turned into blanks one for one, so positions found in the searchable text are
    // document positions.
    void searchableTextKeepsPositions_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("searchable");
        QTest::newRow("paragraph break") << "ab\ncd"
                                         << "ab cd";
        QTest::newRow("soft line break") << QString("ab") + QChar::LineSeparator + "cd"
                                         << "ab cd";
        // Each paragraph end gives one blank, including the ends of the empty paragraphs:
        // "\n\nx\n" has four characters and gives four.
        QTest::newRow("empty paragraphs") << "\n\nx\n"
                                          << "  x ";
        QTest::newRow("tabs stay") << "a\tb"
                                   << "a\tb";
    }
    void searchableTextKeepsPositions() {
        QFETCH(QString, text);
        QFETCH(QString, searchable);
        QTextDocument document;
        QTextCursor(&document).insertText(text);
        QCOMPARE(common::searchableText(document), searchable);
        // characterCount counts the document's final paragraph separator, hence the - 1.
        QCOMPARE(int(searchable.size()), document.characterCount() - 1);
    }

    void marksEveryHitAndNothingElse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QList<int>>("hits");
        QTest::addColumn<Runs>("marked");
        QTest::newRow("either case of A to Z")
            << "Sky sky SKY"
            << "sKy" << QList<int>{0, 4, 8} << Runs{{0, 3}, {4, 3}, {8, 3}};
        // The break at 4 is matched by the blank but is not marked itself, so the marks are {0, 4}
        // and {5, 3}.
        QTest::newRow("a blank in the word matches a line break")
            << "blue\nsky blue"
            << "blue sky" << QList<int>{0} << Runs{{0, 4}, {5, 3}};
        QTest::newRow("no hit leaves no mark") << "abc"
                                               << "x" << QList<int>{} << Runs{};
        QTest::newRow("empty word leaves no mark") << "abc"
                                                   << "" << QList<int>{} << Runs{};
    }
    void marksEveryHitAndNothingElse() {
        QFETCH(QString, text);
        QFETCH(QString, word);
        QFETCH(QList<int>, hits);
        QFETCH(Runs, marked);

        QTextDocument document;
        QTextCursor(&document).insertText(text);
        // Marks of an earlier search cover the whole text.
        common::formatAll(document, background(kYellow));

        // The earlier marks are first turned white, and only then are the new hits marked yellow.
        // The hit start positions are returned.
        QCOMPARE(common::markWord(document, word, background(kYellow), background(Qt::white)),
                 hits);
        QCOMPARE(yellowRuns(document), marked);
        // Marking must not change the text.
        QCOMPARE(document.toPlainText(), text);
    }

    // Positions come from an earlier search. replaceHits checks each one again against the
    // document and returns the first position it replaced, or -1.
    void replacesTheHitsStillThere_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("positions");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("first");

        // Working from the last hit backwards keeps the earlier positions valid. If the hit at 0
        // became "horse" first, the hit at 8 would move to 10.
        QTest::newRow("longer replacement") << "cat dog cat" << QList<int>{0, 8} << "cat"
                                            << "horse"
                                            << "horse dog horse" << 0;
        QTest::newRow("shorter replacement") << "kitten, kitten" << QList<int>{0, 8} << "kitten"
                                             << "cat"
                                             << "cat, cat" << 0;
        // Position 0 now holds "cow", so only the hit at 8 is replaced, and 8 is returned.
        QTest::newRow("a hit edited since is kept") << "cow dog cat" << QList<int>{0, 8} << "cat"
                                                    << "horse"
                                                    << "cow dog horse" << 8;
        QTest::newRow("case of A to Z ignored") << "Cat CAT" << QList<int>{0, 4} << "cat"
                                                << "dog"
                                                << "dog dog" << 0;
        QTest::newRow("empty replacement deletes") << "a cat b" << QList<int>{2} << "cat"
                                                   << ""
                                                   << "a  b" << 2;
        // Replacing across the break joins both lines into one.
        QTest::newRow("a blank in the search matches a line break")
            << "red\nsky" << QList<int>{0} << "red sky"
            << "blue"
            << "blue" << 0;
        // A hit at 1 that is 3 long would end at 4, past the 3 characters there are, so it is
        // skipped.
        QTest::newRow("hit running past the end") << "cat" << QList<int>{1} << "cat"
                                                  << "dog"
                                                  << "cat" << -1;
        QTest::newRow("position before the start") << "cat" << QList<int>{-1} << "cat"
                                                   << "dog"
                                                   << "cat" << -1;
        QTest::newRow("no positions") << "cat" << QList<int>{} << "cat"
                                      << "dog"
                                      << "cat" << -1;
    }
    void replacesTheHitsStillThere() {
        QFETCH(QString, text);
        QFETCH(QList<int>, positions);
        QFETCH(QString, search);
        QFETCH(QString, replacement);
        QFETCH(QString, after);
        QFETCH(int, first);

        QTextDocument document;
        QTextCursor(&document).insertText(text);
        QCOMPARE(common::replaceHits(document, positions, search, replacement), first);
        QCOMPARE(document.toPlainText(), after);
    }

    // Each replacement takes the format of its hit's first character, neither that of the
    // character before the hit nor that of the rest of the hit.
    void replacementTakesTheHitsFirstFormat() {
        // Layout: bold "c" at 0, plain "at", a bold blank at 3, then plain "cat" at 4 to 6.
        QTextDocument document;
        QTextCursor cursor(&document);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        cursor.insertText("c", bold);
        cursor.insertText("at", QTextCharFormat());
        cursor.insertText(" ", bold);
        cursor.insertText("cat", QTextCharFormat());

        QCOMPARE(common::replaceHits(document, {0, 4}, "cat", "dog"), 0);

        QCOMPARE(document.toPlainText(), "dog dog");
        // The first "dog" takes bold from its "c", and the bold blank stays, giving {0, 4}. The
        // second stays plain even though the character before it is bold.
        QCOMPARE(probe::runsWhere(document, probe::isBold), (Runs{{0, 4}}));
    }
};

QTEST_MAIN(TestTextMarks)
#include "tst_text_marks.moc"
