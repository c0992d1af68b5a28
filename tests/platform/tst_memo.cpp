// The multi-line box's input cap counts a line break as two characters.
#include "platform/widgets/Memo.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>

// Checks the Memo input cap against typed keys, Return and paste, and also checks Text() and
// textLength(), which report a break as "\r\n".
class TestMemo : public QObject {
    Q_OBJECT
private slots:
    // Each row gives a cap, the starting text, the keys typed and the text expected afterwards. A
    // '\r' in "typed" stands for the Return key.
    void typedInputStopsAtTheCap_data() {
        QTest::addColumn<int>("cap");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        QTest::newRow("fits") << 10 << QString() << QStringLiteral("abc") << QStringLiteral("abc");
        QTest::newRow("cut at cap")
            << 5 << QStringLiteral("abc") << QStringLiteral("defg") << QStringLiteral("abcde");
        // "abcd" uses 4 of the 5 allowed characters. A break would cost 2, making 6, so Return is
        // refused.
        QTest::newRow("break costs two")
            << 5 << QStringLiteral("abcd") << QStringLiteral("\r") << QStringLiteral("abcd");
        // With a cap of 6, "abcd" (4) plus a break (2) fills it exactly. The following "x" would
        // make 7 and is dropped.
        QTest::newRow("break fits")
            << 6 << QStringLiteral("abcd") << QStringLiteral("\rx") << QStringLiteral("abcd\n");
        // A cap of 0 means no cap at all.
        QTest::newRow("no cap") << 0 << QStringLiteral("abc") << QStringLiteral("defg")
                                << QStringLiteral("abcdefg");
    }
    void typedInputStopsAtTheCap() {
        QFETCH(int, cap);
        QFETCH(QString, before);
        QFETCH(QString, typed);
        QFETCH(QString, after);
        platform::Memo memo;
        memo.setPlainText(before);
        memo.setMaxLength(cap);
        // Typing starts at the end of the preset text.
        memo.moveCursor(QTextCursor::End);
        for (const QChar c : typed) {
            if (c == QLatin1Char('\r'))
                QTest::keyClick(&memo, Qt::Key_Return);
            else
                QTest::keyClicks(&memo, QString(c));
        }
        QCOMPARE(memo.toPlainText(), after);
        // textLength() counts each break as two characters, so it is the number compared with the
        // cap.
        QVERIFY(cap == 0 || memo.textLength() <= cap);
    }

    void pasteReplacingASelectionIsCappedToo() {
        platform::Memo memo;
        memo.setPlainText(QStringLiteral("0123456789"));
        memo.setMaxLength(10);
        QTextCursor c = memo.textCursor();
        c.setPosition(2);
        c.setPosition(5, QTextCursor::KeepAnchor); // "234" selected: three characters of room
        memo.setTextCursor(c);
        QApplication::clipboard()->setText(QStringLiteral("ABCDEF"));
        memo.paste();
        // Ten characters against a cap of 10, with 3 characters selected: replacing the selection
        // frees exactly 3, so only "ABC" of the six pasted characters goes in.
        QCOMPARE(memo.toPlainText(), QStringLiteral("01ABC56789"));
    }

    void textUsesWindowsLineBreaks() {
        platform::Memo memo;
        memo.setPlainText(QStringLiteral("ab\ncd"));
        // The single "\n" comes back as "\r\n", so the length is 4 letters plus 2 for the break,
        // which makes 6.
        QCOMPARE(memo.Text(), QStringLiteral("ab\r\ncd"));
        QCOMPARE(memo.textLength(), 6);
    }

    void programTextIsNotCapped() {
        platform::Memo memo;
        memo.setMaxLength(3);
        // The cap limits only user input; text set by the program goes in whole.
        memo.setPlainText(QStringLiteral("longer than three"));
        QCOMPARE(memo.toPlainText(), QStringLiteral("longer than three"));
    }
};

QTEST_MAIN(TestMemo)
#include "tst_memo.moc"
