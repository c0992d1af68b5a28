// The title, description and keyword editors with their counters and the "Add and check"
// field, in both windows that carry them: the main window's create card and the tagger.
#include "ProgramFixture.h"
#include "RichTextProbe.h"

#include "keyword_db/Unit1.h"
#include "platform/richtext/RichEdit.h"
#include "platform/widgets/CardPanel.h"
#include "platform/widgets/Memo.h"
#include "tagger/AITaggerPro.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using probe::Runs;

namespace {

// One window's binding, found by the controls' names.
struct Editor {
    QWidget* window = nullptr;
    QLineEdit* title = nullptr;
    platform::Memo* description = nullptr;
    platform::RichEdit* keywords = nullptr;
    QLabel* titleLeft = nullptr;
    QLabel* descriptionLeft = nullptr;
    QLabel* count = nullptr;
    QLineEdit* check = nullptr;
};

// Starts the program and brings the window carrying the binding to the front, ready to type.
Editor open(ProgramFixture& program, const QString& which) {
    program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), {});
    program.start();
    Form1->CardPanel1->setActiveCard(Form1->CreateCard);
    const bool main = which == QLatin1String("main");
    QWidget* w = main ? static_cast<QWidget*>(Form1) : static_cast<QWidget*>(frmTaggerPro);
    // The main window's own activation must have landed before another window takes over.
    if (!QTest::qWaitFor([] { return Form1->isActiveWindow(); }))
        qWarning("main window did not become active");
    w->show();
    w->activateWindow();
    if (!QTest::qWaitFor([w] { return w->isActiveWindow(); }))
        qWarning("window did not become active");
    Editor e;
    e.window = w;
    e.title = w->findChild<QLineEdit*>(main ? "cxTextEdit1" : "edtTitle");
    e.description = w->findChild<platform::Memo*>(main ? "cxMemo1" : "memDescription");
    e.keywords = w->findChild<platform::RichEdit*>(main ? "cxRichEdit1" : "memKeywords");
    e.titleLeft = w->findChild<QLabel*>("Label7");
    e.descriptionLeft = w->findChild<QLabel*>("Label12");
    e.count = w->findChild<QLabel*>("Label9");
    e.check = w->findChild<QLineEdit*>("cxCheckEdit");
    return e;
}

void addBindings() {
    QTest::addColumn<QString>("window");
}

void bothWindows(const char* name) {
    for (const char* window : {"main", "tagger"})
        QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(window, name))) << window;
}

bool isRed(const QLabel* label) {
    return probe::textColour(label) == QColor(255, 0, 0);
}

bool isNormal(const QLabel* label) {
    return probe::textColour(label) == label->parentWidget()->palette().color(QPalette::WindowText);
}

// A point inside the character at `pos` of the editor's viewport.
QPoint pointAt(platform::RichEdit* edit, int pos) {
    QTextCursor c(edit->document());
    c.setPosition(pos);
    const QRect caret = edit->cursorRect(c);
    return QPoint(caret.left() + 2, caret.center().y());
}

// The mouse events of a real double-click: press, release, double-click, release.
void doubleClick(platform::RichEdit* edit, int pos) {
    const QPoint at = pointAt(edit, pos);
    QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(edit->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(edit->viewport(), Qt::LeftButton, {}, at);
}

QString keywordsOf(int n) {
    QStringList words;
    for (int i = 0; i < n; ++i)
        words << QStringLiteral("k%1").arg(i);
    return words.join(QStringLiteral(", "));
}

void pasteInto(QWidget* target, const QString& text) {
    QApplication::clipboard()->setText(text);
    QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
}

} // namespace

class TestKeywordEditor : public QObject {
    Q_OBJECT
private slots:
    // Characters left, and red from 9 left (title) and from 20 left (description) on. The
    // limit is read at each keystroke, so a limit lowered in the settings applies at once.
    void titleCounter_data() {
        addBindings();
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("red");
        for (const char* window : {"main", "tagger"}) {
            const QString w = QLatin1String(window);
            QTest::newRow(qPrintable(w + ", 10 left")) << w << 80 << 70 << "10" << false;
            QTest::newRow(qPrintable(w + ", 9 left")) << w << 80 << 71 << "9" << true;
            QTest::newRow(qPrintable(w + ", over a lowered limit"))
                << w << 70 << 71 << "-1" << true;
        }
    }
    void titleCounter() {
        QFETCH(QString, window);
        QFETCH(int, limit);
        QFETCH(int, length);
        QFETCH(QString, shown);
        QFETCH(bool, red);
        ProgramFixture program;
        const Editor e = open(program, window);
        Form1->TitleMax = limit;
        QTest::keyClicks(e.title, QString(length, QLatin1Char('x')));
        QCOMPARE(e.title->text().size(), length);
        QCOMPARE(e.titleLeft->text(), shown);
        QCOMPARE(isRed(e.titleLeft), red);
        QCOMPARE(isNormal(e.titleLeft), !red);
    }

    void descriptionCounter_data() {
        addBindings();
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("red");
        for (const char* window : {"main", "tagger"}) {
            const QString w = QLatin1String(window);
            QTest::newRow(qPrintable(w + ", 21 left"))
                << w << QStringList{QString(179, 'd')} << "21" << false;
            QTest::newRow(qPrintable(w + ", 20 left"))
                << w << QStringList{QString(180, 'd')} << "20" << true;
            QTest::newRow(qPrintable(w + ", a line break counts two"))
                << w << QStringList{"ab", "cd"} << "194" << false;
        }
    }
    void descriptionCounter() {
        QFETCH(QString, window);
        QFETCH(QStringList, lines);
        QFETCH(QString, shown);
        QFETCH(bool, red);
        ProgramFixture program;
        const Editor e = open(program, window);
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(e.description, Qt::Key_Return);
            QTest::keyClicks(e.description, lines.at(i));
        }
        QCOMPARE(e.descriptionLeft->text(), shown);
        QCOMPARE(isRed(e.descriptionLeft), red);
        QCOMPARE(isNormal(e.descriptionLeft), !red);
    }

    // With the limit 50 the counter turns red at 45 keywords (5 left).
    void keywordCounter_data() {
        addBindings();
        QTest::addColumn<QString>("keywords");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("red");
        for (const char* window : {"main", "tagger"}) {
            const QString w = QLatin1String(window);
            QTest::newRow(qPrintable(w + ", 44")) << w << keywordsOf(44) << "44" << false;
            QTest::newRow(qPrintable(w + ", 45")) << w << keywordsOf(45) << "45" << true;
            QTest::newRow(qPrintable(w + ", quoted piece")) << w << "\"red, green\", blue"
                                                            << "2" << false;
            QTest::newRow(qPrintable(w + ", empty pieces")) << w << "a,,b;"
                                                            << "4" << false;
        }
    }
    void keywordCounter() {
        QFETCH(QString, window);
        QFETCH(QString, keywords);
        QFETCH(QString, shown);
        QFETCH(bool, red);
        ProgramFixture program;
        const Editor e = open(program, window);
        pasteInto(e.keywords, keywords);
        QCOMPARE(e.keywords->plainText(), keywords);
        QCOMPARE(e.count->text(), shown);
        QCOMPARE(isRed(e.count), red);
        QCOMPARE(isNormal(e.count), !red);
        // Clearing by the program counts too.
        e.keywords->clearAll();
        QCOMPARE(e.count->text(), QStringLiteral("0"));
    }

    // At exactly the limit the separators are swallowed and "." passes; above it (after a
    // paste) and below it they pass. The real number of keywords decides, not the counter.
    void separatorsAtTheLimit_data() {
        addBindings();
        QTest::addColumn<int>("keywords");
        QTest::addColumn<bool>("blocked");
        for (const char* window : {"main", "tagger"}) {
            const QString w = QLatin1String(window);
            QTest::newRow(qPrintable(w + ", below")) << w << 49 << false;
            QTest::newRow(qPrintable(w + ", exactly")) << w << 50 << true;
            QTest::newRow(qPrintable(w + ", above")) << w << 51 << false;
        }
    }
    void separatorsAtTheLimit() {
        QFETCH(QString, window);
        QFETCH(int, keywords);
        QFETCH(bool, blocked);
        ProgramFixture program;
        const Editor e = open(program, window);
        pasteInto(e.keywords, keywordsOf(keywords));
        for (const char key : {',', ':', ';', '.'}) {
            const QString before = e.keywords->plainText();
            QTextCursor end = e.keywords->textCursor();
            end.movePosition(QTextCursor::End);
            e.keywords->setTextCursor(end);
            QTest::keyClick(e.keywords, key);
            const bool swallowed = e.keywords->plainText() == before;
            QCOMPARE(swallowed, blocked && key != '.');
            if (!swallowed)
                e.keywords->setPlainText(before);
        }
        // Pasting is never blocked.
        const QString before = e.keywords->plainText();
        e.keywords->moveCursor(QTextCursor::End);
        pasteInto(e.keywords, QStringLiteral(","));
        QCOMPARE(e.keywords->plainText(), before + QLatin1Char(','));
    }

    // Leaving an empty box shows the limit without changing the colour; the next keyword
    // counts again, and the shown limit does not block anything.
    void leavingAnEmptyBoxShowsTheLimit_data() {
        addBindings();
        bothWindows("");
    }
    void leavingAnEmptyBoxShowsTheLimit() {
        QFETCH(QString, window);
        ProgramFixture program;
        const Editor e = open(program, window);
        e.keywords->setFocus();
        QTest::keyClicks(e.keywords, QStringLiteral("  "));
        QVERIFY(e.keywords->hasFocus());
        e.title->setFocus();
        QCOMPARE(e.count->text(), QStringLiteral("50"));
        QVERIFY(isNormal(e.count));

        e.keywords->setFocus();
        QTest::keyClick(e.keywords, ',');
        QCOMPARE(e.keywords->plainText(), QStringLiteral("  ,"));
        QCOMPARE(e.count->text(), QStringLiteral("2"));
        e.keywords->clearAll();
        e.keywords->setFocus();
        e.title->setFocus();
        QCOMPARE(e.count->text(), QStringLiteral("50"));
        e.check->setText(QStringLiteral("sky"));
        QTest::keyClick(e.check, Qt::Key_Return);
        QCOMPARE(e.keywords->plainText(), QStringLiteral("sky"));
        QCOMPARE(e.count->text(), QStringLiteral("1"));

        // A box holding a keyword leaves the counter alone.
        e.keywords->setFocus();
        e.title->setFocus();
        QCOMPARE(e.count->text(), QStringLiteral("1"));
    }

    // Three typed characters or more mark every hit red and bold: any case of A to Z, inside
    // longer words, after line breaks; fewer characters clear the marks.
    void checkFieldMarksTheWord_data() {
        addBindings();
        bothWindows("");
    }
    void checkFieldMarksTheWord() {
        QFETCH(QString, window);
        ProgramFixture program;
        const Editor e = open(program, window);
        e.keywords->setPlainText(QStringLiteral("cat, Cat, category\ndog, CAT\n\nbobcat"));
        e.check->setFocus();
        QTest::keyClicks(e.check, QStringLiteral("ca"));
        QCOMPARE(probe::redBoldRuns(*e.keywords), Runs{});
        QTest::keyClicks(e.check, QStringLiteral("t"));
        QCOMPARE(probe::redBoldRuns(*e.keywords),
                 Runs({{0, 3}, {5, 3}, {10, 3}, {24, 3}, {32, 3}}));
        QCOMPARE(e.keywords->SelLength(), 0);
        QTest::keyClick(e.check, Qt::Key_Backspace);
        QCOMPARE(probe::redBoldRuns(*e.keywords), Runs{});
        QCOMPARE(e.keywords->SelStart(), 0);
        // The reset gives every character the box's own format back.
        const auto f = probe::formatAt(*e.keywords, 0);
        QVERIFY(f && !probe::isBold(*f) && !f->hasProperty(QTextFormat::ForegroundBrush));
    }

    void checkFieldKeepsSeparatorsOut_data() {
        addBindings();
        bothWindows("");
    }
    void checkFieldKeepsSeparatorsOut() {
        QFETCH(QString, window);
        ProgramFixture program;
        const Editor e = open(program, window);
        QTest::keyClicks(e.check, QStringLiteral("re,d. c:a;r"));
        QCOMPARE(e.check->text(), QStringLiteral("red car"));
        // Pasted text is not filtered.
        e.check->clear();
        pasteInto(e.check, QStringLiteral("a,b"));
        QCOMPARE(e.check->text(), QStringLiteral("a,b"));
    }

    void enterAppendsTheWord_data() {
        addBindings();
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("count");
        const struct {
            const char* name;
            const char* before;
            const char* word;
            const char* after;
            const char* count;
        } rows[] = {{"into empty", "", "sky", "sky", "1"},
                    {"after keywords", "sky, sea", "sun", "sky, sea, sun", "3"},
                    {"after a comma", "sky,", "sun", "sky, sun", "2"},
                    {"after comma and blank", "a, ", "b", "a, , b", "3"},
                    {"duplicate is added", "sky", "sky", "sky, sky", "2"},
                    {"word of two words", "sky", "red car", "sky, red car", "2"}};
        for (const char* window : {"main", "tagger"})
            for (const auto& r : rows)
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(window, r.name)))
                    << window << r.before << r.word << r.after << r.count;
    }
    void enterAppendsTheWord() {
        QFETCH(QString, window);
        QFETCH(QString, before);
        QFETCH(QString, word);
        QFETCH(QString, after);
        QFETCH(QString, count);
        ProgramFixture program;
        const Editor e = open(program, window);
        e.keywords->setPlainText(before);
        e.check->setFocus();
        QTest::keyClicks(e.check, word);
        QCOMPARE(e.keywords->plainText(), before); // typing alone appends nothing
        QTest::keyClick(e.check, Qt::Key_Return);
        QCOMPARE(e.keywords->plainText(), after);
        QCOMPARE(e.count->text(), count);
        QCOMPARE(e.check->text(), QString());
        QCOMPARE(probe::redBoldRuns(*e.keywords), Runs{});
    }

    // At the limit the word stays in the field and nothing changes; an empty field appends
    // nothing either.
    void enterRefusedAtTheLimit_data() {
        addBindings();
        bothWindows("");
    }
    void enterRefusedAtTheLimit() {
        QFETCH(QString, window);
        ProgramFixture program;
        const Editor e = open(program, window);
        Form1->KeywordsMax = 2;
        e.keywords->setPlainText(QStringLiteral("sky, sea"));
        QTest::keyClick(e.check, Qt::Key_Return);
        QCOMPARE(e.keywords->plainText(), QStringLiteral("sky, sea"));
        e.check->setText(QStringLiteral("sun"));
        QTest::keyClick(e.check, Qt::Key_Return);
        QCOMPARE(e.keywords->plainText(), QStringLiteral("sky, sea"));
        QCOMPARE(e.check->text(), QStringLiteral("sun"));
        Form1->KeywordsMax = 3; // raised in the settings: the next Enter goes through
        QTest::keyClick(e.check, Qt::Key_Return);
        QCOMPARE(e.keywords->plainText(), QStringLiteral("sky, sea, sun"));
    }

    // A click without selection clears the marks and leaves the caret where it was; a click
    // that extends a selection leaves them.
    void clickClearsMarks_data() {
        addBindings();
        bothWindows("");
    }
    void clickClearsMarks() {
        QFETCH(QString, window);
        ProgramFixture program;
        const Editor e = open(program, window);
        e.keywords->setPlainText(QStringLiteral("sky, blue sky, skyline"));
        e.check->setText(QStringLiteral("sky"));
        QCOMPARE(probe::redBoldRuns(*e.keywords).size(), 3);
        QTest::mouseClick(e.keywords->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                          pointAt(e.keywords, 7));
        QVERIFY(e.keywords->SelLength() > 0);
        QCOMPARE(probe::redBoldRuns(*e.keywords).size(), 3);
        QTest::mouseClick(e.keywords->viewport(), Qt::LeftButton, {}, pointAt(e.keywords, 7));
        QCOMPARE(probe::redBoldRuns(*e.keywords), Runs{});
        QCOMPARE(e.keywords->SelStart(), 7);
        QCOMPARE(e.check->text(), QStringLiteral("sky"));
    }

    // A double-click on a word marks every occurrence and moves the focus to the check
    // field, whose text stays.
    void doubleClickMarksTheWord_data() {
        addBindings();
        bothWindows("");
    }
    void doubleClickMarksTheWord() {
        QFETCH(QString, window);
        ProgramFixture program;
        const Editor e = open(program, window);
        e.keywords->setPlainText(QStringLiteral("blue, sky\nBlue sky, a, bluebell"));
        e.check->setText(QStringLiteral("xy"));
        e.keywords->setFocus();
        doubleClick(e.keywords, 12);
        QCOMPARE(probe::redBoldRuns(*e.keywords), Runs({{0, 4}, {10, 4}, {23, 4}}));
        QVERIFY(e.check->hasFocus());
        QCOMPARE(e.check->text(), QStringLiteral("xy"));
        QCOMPARE(e.keywords->SelLength(), 0);

        // A one-letter word is too short: the marks go.
        e.keywords->setFocus();
        doubleClick(e.keywords, 20);
        QCOMPARE(probe::redBoldRuns(*e.keywords), Runs{});
        QVERIFY(e.keywords->hasFocus());
    }

    // A selection ending in a blank or separator loses that one character before marking.
    // (The editor's own double-click selects a bare word; a selection made before the
    // double-click lands is what ends in a separator.)
    void doubleClickDropsOneTrailingSeparator_data() {
        addBindings();
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<Runs>("marked");
        // In 'sky, sky; sky:x sky  sky':
        const Runs everySky{{0, 3}, {5, 3}, {10, 3}, {16, 3}, {21, 3}};
        const struct {
            const char* name;
            int start, length;
            Runs marked;
        } rows[] = {{"plain word", 0, 3, everySky},
                    {"comma", 0, 4, everySky},
                    {"semicolon", 5, 4, everySky},
                    {"colon", 10, 4, everySky},
                    {"blank", 16, 4, everySky},
                    {"only one of two blanks", 16, 5, {{16, 4}}},
                    {"only the last separator", 5, 5, {{5, 4}}}};
        for (const char* window : {"main", "tagger"})
            for (const auto& r : rows)
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(window, r.name)))
                    << window << r.start << r.length << r.marked;
    }
    void doubleClickDropsOneTrailingSeparator() {
        QFETCH(QString, window);
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(Runs, marked);
        ProgramFixture program;
        const Editor e = open(program, window);
        e.keywords->setPlainText(QStringLiteral("sky, sky; sky:x sky  sky"));
        e.keywords->setSelStart(start);
        e.keywords->setSelLength(length);
        if (window == QLatin1String("main"))
            Form1->metadataEditor->HighlightClickedKeyword();
        else
            frmTaggerPro->metadataEditor->HighlightClickedKeyword();
        QCOMPARE(probe::redBoldRuns(*e.keywords), marked);
        QVERIFY(e.check->hasFocus());
    }

    // The batch title and tags boxes keep separators out of typed text only.
    void batchBoxesFilterTypedSeparators_data() {
        QTest::addColumn<QString>("box");
        QTest::newRow("batch title") << "cxTextEdit2";
        QTest::newRow("batch tags") << "cxTextEdit3";
    }
    void batchBoxesFilterTypedSeparators() {
        QFETCH(QString, box);
        ProgramFixture program;
        open(program, QStringLiteral("main"));
        auto* edit = Form1->findChild<QLineEdit*>(box);
        QVERIFY(edit);
        QTest::keyClicks(edit, QStringLiteral("a,b;c:d e.f"));
        QCOMPARE(edit->text(), QStringLiteral("abcd e.f"));
        // Text committed by an input method is typed text too.
        QInputMethodEvent composed;
        composed.setCommitString(QStringLiteral(",g;h"));
        QApplication::sendEvent(edit, &composed);
        QCOMPARE(edit->text(), QStringLiteral("abcd e.fgh"));
        edit->clear();
        pasteInto(edit, QStringLiteral("a,b"));
        QCOMPARE(edit->text(), QStringLiteral("a,b"));
    }
};

QTEST_MAIN(TestKeywordEditor)
#include "tst_keyword_editor.moc"
