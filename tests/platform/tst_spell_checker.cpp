/*
 * Checks SpellChecker: how text splits into words, verdicts and suggestions from the dictionaries
 * TestFolder installs, conversion to a dictionary's own 8-bit encoding, the user dictionary file,
 * and the as-you-type checking it attaches to one-line, plain-text and rich-text editors. Every
 * test gets a fresh folder from init and loses it in cleanup, so user-dictionary writes never
 * carry over between tests. Editor results are read as (start, length) pairs from
 * misspelledRanges, unfinished work through hasPendingChecks, and what is really painted through
 * redPixels. A listener on CheckAsYouTypeStart can refuse checking for each editor.
 */
#include "platform/core/Error.h"
#include "platform/files/FileWrite.h"
#include "platform/spelling/SpellChecker.h"
#include "platform/spelling/SpellWords.h"

#include "TestFolder.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTest>

#include "MenuActions.h"
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

using platform::SpellChecker;
using Ranges = QList<QPair<int, int>>;

namespace {

// The three kinds of editors the windows hand to the checker.
std::unique_ptr<QWidget> makeEditor(const QString& kind) {
    // Any kind other than "line" or "memo" gives a rich QTextEdit.
    std::unique_ptr<QWidget> w;
    if (kind == QLatin1String("line"))
        w = std::make_unique<QLineEdit>();
    else if (kind == QLatin1String("memo"))
        w = std::make_unique<QPlainTextEdit>();
    else
        w = std::make_unique<QTextEdit>();
    // A fixed size gives grab() and the cursor rectangles a real area before any layout.
    w->resize(420, 120);
    return w;
}

void setText(QWidget* editor, const QString& text) {
    // Precondition: the widget is one of the three kinds makeEditor builds; anything else reaches
    // the static_cast.
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setText(text);
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(editor))
        memo->setPlainText(text);
    else
        static_cast<QTextEdit*>(editor)->setPlainText(text);
}

// Plain text only, so rich formatting does not affect comparisons.
QString textOf(QWidget* editor) {
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        return line->text();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(editor))
        return memo->toPlainText();
    return static_cast<QTextEdit*>(editor)->toPlainText();
}

// The widget that receives mouse and context-menu events at a text position, and the point.
QPair<QWidget*, QPoint> pointOf(QWidget* editor, int position) {
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        // The caret is moved only to ask for its rectangle at that position, then put back, so the
        // editor's state is as before.
        const int keep = line->cursorPosition();
        line->setCursorPosition(position);
        const QPoint p = line->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        line->setCursorPosition(keep);
        return {line, p};
    }
    if (auto* memo = qobject_cast<QPlainTextEdit*>(editor)) {
        QTextCursor c(memo->document());
        c.setPosition(position);
        // Scroll-area editors take mouse and menu events on their viewport, and cursorRect is
        // already in viewport coordinates.
        return {memo->viewport(), memo->cursorRect(c).center()};
    }
    auto* rich = static_cast<QTextEdit*>(editor);
    QTextCursor c(rich->document());
    c.setPosition(position);
    return {rich->viewport(), rich->cursorRect(c).center()};
}

// Pixels of the red spell-check underline in what the editor shows.
int redPixels(QWidget* editor) {
    // Converting to RGB32 first makes pixel() return comparable values whatever format the grab
    // had.
    const QImage img = editor->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            // Strong red with little green and blue: a pure red (255, 0, 0) counts, while black
            // text and grey backgrounds do not. Any other strongly red content in the widget would
            // count too.
            if (qRed(p) > 160 && qGreen(p) < 110 && qBlue(p) < 110)
                ++count;
        }
    return count;
}

// QTest delivers a whole string of keys within one turn of the event loop, and the checker
// checks at once only what fits the time budget of a turn. With the idle clock held still the
// budget is never used up, so what a typing test sees does not depend on how busy the machine
// is; the busy machine has its own test, on a clock that runs.
void holdIdleClock(SpellChecker& checker) {
    checker.setIdleClock([] { return qint64(0); });
}

// A new editor of that kind, shown and watched by the loaded checker, with the focus and these
// keys typed into it.
std::unique_ptr<QWidget> typedEditor(SpellChecker& checker, const QString& kind,
                                     const QString& keys) {
    // Loaded before any key, so the keys are checked against the real dictionary.
    checker.waitUntilLoaded();
    auto editor = makeEditor(kind);
    // Shown first, so that setFocus can really give it the focus.
    editor->show();
    checker.attach(editor.get());
    editor->setFocus();
    QTest::keyClicks(editor.get(), keys);
    return editor;
}

// Joined with '|', so a text with no words compares equal to "".
QString joinedWords(const QString& text) {
    QStringList out;
    for (const platform::SpellWord& w : platform::spellWords(text))
        out << text.mid(w.start, w.length);
    return out.join(QLatin1Char('|'));
}

// A block of ordinary English with one misspelt word, many times over.
QString bigText(int bytes, int* misspelt) {
    const QString paragraph = QStringLiteral(
        "The photographer walked along the quiet beach at sunset, carrying a camera and a small "
        "tripod. Waves rolled over the sand while gulls circled above the water. She framed the "
        "lighthouse against the orange sky and waited for the perfect moment. Later that evening "
        "she sorted the pictures, added keywords and wrote a short descripton for each image.\n");
    QString text;
    *misspelt = 0;
    // Whole paragraphs are appended until the size is reached, so the result may exceed it by up
    // to one paragraph; with one misspelt word per paragraph, *misspelt equals the paragraph
    // count.
    while (text.size() < bytes) {
        text += paragraph;
        ++*misspelt;
    }
    return text;
}

} // namespace

class TestSpellChecker : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function: a new folder with dictionaries, whose path each checker is
    // given.
    void init() {
        m_folder = std::make_unique<TestFolder>();
        QVERIFY(m_folder->isValid());
        QVERIFY(m_folder->installDictionaries());
    }
    // Drops the folder after each test.
    void cleanup() { m_folder.reset(); }

    void wordSplitting_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("words");
        QTest::newRow("plain") << "sunny beach, blue sky"
                               << "sunny|beach|blue|sky";
        QTest::newRow("apostrophe inside") << "don't stop"
                                           << "don't|stop";
        QTest::newRow("typographic apostrophe") << "it\u2019s fine"
                                                << "it\u2019s|fine";
        // Apostrophes at either end of a word are quotes and are left out.
        QTest::newRow("quotes around") << "'quoted' word'"
                                       << "quoted|word";
        // A token with any digit is left out entirely, "mp3" as well as "2024".
        QTest::newRow("digits left out") << "4K video 2024 mp3 ok"
                                         << "video|ok";
        // Hyphens and semicolons both split words.
        QTest::newRow("hyphen splits") << "well-known;keyword"
                                       << "well|known|keyword";
        // A precomposed accent and a combining accent both stay inside their word.
        QTest::newRow("accents and marks") << "caf\u00e9 cafe\u0301 na\u00efve"
                                           << "caf\u00e9|cafe\u0301|na\u00efve";
        QTest::newRow("non-latin") << "\u043c\u0438\u0440 \u4e16\u754c"
                                   << "\u043c\u0438\u0440|\u4e16\u754c";
        // Letters outside the basic plane, stored as surrogate pairs, stay whole within one word.
        QTest::newRow("astral letters") << "\U0001D49C\U0001D49E x"
                                        << "\U0001D49C\U0001D49E|x";
        // Blanks, punctuation and digits alone give no words.
        QTest::newRow("nothing") << " ,;  -- 12 "
                                 << "";
    }
    void wordSplitting() {
        QFETCH(QString, text);
        QFETCH(QString, words);
        QCOMPARE(joinedWords(text), words);
    }

    void wordVerdicts_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("correct");
        QTest::newRow("correct") << "spelling" << true;
        QTest::newRow("misspelt") << "speling" << false;
        QTest::newRow("contraction") << "don't" << true;
        QTest::newRow("typographic contraction") << "don\u2019t" << true;
        QTest::newRow("capitalised") << "Photographer" << true;
        // Numbers and words containing digits are never reported, matching their absence from word
        // splitting.
        QTest::newRow("number") << "2024" << true;
        QTest::newRow("word with digits") << "abc123" << true;
        QTest::newRow("nonsense") << "qzxvbnm" << false;
    }
    void wordVerdicts() {
        QFETCH(QString, word);
        QFETCH(bool, correct);
        // isCorrect is asked right after construction, without start or waitUntilLoaded.
        SpellChecker checker(m_folder->path());
        QCOMPARE(checker.isCorrect(word), correct);
    }

    void suggestionsOfferTheRightWord() {
        SpellChecker checker(m_folder->path());
        QVERIFY(
            checker.suggestions(QStringLiteral("speling")).contains(QStringLiteral("spelling")));
        QVERIFY(checker.suggestions(QStringLiteral("photograhper"))
                    .contains(QStringLiteral("photographer")));
    }

    // The dictionary names its own 8-bit encoding; words go in and suggestions come out in it.
    void dictionaryEncodingIsConverted_data() {
        // The .aff names the encoding on its SET line; the .dic starts with its word count, 3 and
        // 2 here, followed by words written in that encoding.
        QTest::addColumn<QByteArray>("aff");
        QTest::addColumn<QByteArray>("dic");
        QTest::addColumn<QString>("known");
        QTest::addColumn<QString>("typo");
        QTest::addColumn<QString>("foreign"); // a word the encoding cannot carry
        QTest::newRow("ISO8859-1") << QByteArray("SET ISO8859-1\nTRY esianrtolcdugmphbyfvkw\n")
                                   << QByteArray("3\ncaf\xE9\nna\xEFve\nbeach\n") << "caf\u00e9"
                                   << "cafe"
                                   << "\u043c\u0438\u0440";
        QTest::newRow("KOI8-R") << QByteArray("SET KOI8-R\n")
                                << QByteArray("2\n\xCD\xC9\xD2\nbeach\n") << "\u043c\u0438\u0440"
                                << "\u043c\u0438\u0440\u0443"
                                << "caf\u00e9";
    }
    void dictionaryEncodingIsConverted() {
        QFETCH(QByteArray, aff);
        QFETCH(QByteArray, dic);
        QFETCH(QString, known);
        QFETCH(QString, typo);
        QFETCH(QString, foreign);
        m_folder->write(QStringLiteral("mini.aff"), aff);
        m_folder->write(QStringLiteral("mini.dic"), dic);
        SpellChecker checker(m_folder->path());
        // Switches to the mini files by name, within the folder the checker was given.
        checker.setDictionaryFiles(QStringLiteral("mini.dic"), QStringLiteral("mini.aff"));
        QVERIFY(checker.isAvailable());
        QVERIFY(checker.isCorrect(known));
        QVERIFY(!checker.isCorrect(typo));
        QVERIFY(checker.suggestions(typo).contains(known));
        QVERIFY(checker.isCorrect(foreign)); // not the dictionary's to judge
        // Example, first row: "café" has 4 letters and " beach " is 7, so the typo starts at 11
        // with length 4; in the second row it starts at 3 + 7 = 10.
        QCOMPARE(checker.misspelledIn(known + QStringLiteral(" beach ") + typo),
                 (Ranges{{int(known.size()) + 7, int(typo.size())}}));
        // Words the user adds reach the dictionary in its own encoding too.
        checker.addToUserDictionary(typo);
        QVERIFY(checker.isCorrect(typo));
        // The user file is UTF-8 with CR LF line ends, whatever the dictionary's encoding.
        QCOMPARE(m_folder->read(QStringLiteral("User.dic")), typo.toUtf8() + "\r\n");
    }

    // Creating the windows must not wait for the dictionary: it arrives later on this thread.
    void loadHappensInTheBackground() {
        SpellChecker checker(m_folder->path());
        bool loaded = false;
        connect(&checker, &SpellChecker::loaded, this, [&] { loaded = true; });
        // isLoaded is false at once, so start returns without waiting for the dictionary.
        checker.start();
        QVERIFY(!checker.isLoaded());
        // The loaded signal arrives through this thread's event loop, which QTRY keeps running for
        // up to 20 s.
        QTRY_VERIFY_WITH_TIMEOUT(loaded, 20000);
        QVERIFY(checker.isLoaded());
        QVERIFY(checker.isAvailable());
        QVERIFY(!checker.isCorrect(QStringLiteral("speling")));
    }

    void editorsUnderlineMisspeltWords_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("one-line box") << "line";
        QTest::newRow("memo") << "memo";
        QTest::newRow("rich editor") << "rich";
    }
    void editorsUnderlineMisspeltWords() {
        QFETCH(QString, kind);
        SpellChecker checker(m_folder->path());
        // As in a window: the editor among other controls, and drawn while the user types in
        // it, that is with the focus.
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new QLineEdit(QStringLiteral("other")));
        auto editor = makeEditor(kind);
        layout->addWidget(editor.get());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Activated and focused first, so the editor is drawn as it is while the user types.
        window.activateWindow();
        editor->setFocus();
        QTRY_VERIFY(editor->hasFocus());
        checker.attach(editor.get());
        QVERIFY(checker.isAttached(editor.get()));
        // With no CheckAsYouTypeStart listener connected, an attached editor is checked.
        QVERIFY(checker.isChecked(editor.get()));

        setText(editor.get(), QStringLiteral("A correct sentence"));
        // Waits for both the load and the first check; a correct sentence must give no ranges and
        // no red.
        QTRY_VERIFY_WITH_TIMEOUT(checker.isLoaded() && !checker.hasPendingChecks(editor.get()),
                                 20000);
        QCOMPARE(checker.misspelledRanges(editor.get()), Ranges());
        QCOMPARE(redPixels(editor.get()), 0);

        setText(editor.get(), QStringLiteral("This sentense is fine"));
        QTRY_VERIFY(!checker.hasPendingChecks(editor.get()));
        // "sentense" starts at 5 and is 8 long.
        QCOMPARE(checker.misspelledRanges(editor.get()), (Ranges{{5, 8}}));
        QVERIFY2(redPixels(editor.get()) > 5, "the underline is not drawn");
        QCOMPARE(textOf(editor.get()), QStringLiteral("This sentense is fine"));

        // An editor that already holds text and the focus when it is attached.
        checker.detach(editor.get());
        QCOMPARE(redPixels(editor.get()), 0);
        // Re-attaching an editor that already has text and the focus must underline again without
        // any new edit.
        checker.attach(editor.get());
        QTRY_VERIFY(!checker.hasPendingChecks(editor.get()));
        QVERIFY(editor->hasFocus());
        QVERIFY2(redPixels(editor.get()) > 5, "the underline is not drawn after attaching");
    }

    // The same three kinds of editor as the underline test.
    void typingIsCheckedAsItChanges_data() { editorsUnderlineMisspeltWords_data(); }
    void typingIsCheckedAsItChanges() {
        QFETCH(QString, kind);
        SpellChecker checker(m_folder->path());
        holdIdleClock(checker);
        auto editor = typedEditor(checker, kind, QStringLiteral("good wrd"));
        // "wrd" at 5, length 3, read at once with no waiting, because the held clock lets checking
        // finish within the turn.
        QCOMPARE(checker.misspelledRanges(editor.get()), (Ranges{{5, 3}}));
        // Two backspaces take "rd" away; "ord here" then gives "good word here", which has no
        // errors.
        QTest::keyClick(editor.get(), Qt::Key_Backspace);
        QTest::keyClick(editor.get(), Qt::Key_Backspace);
        QTest::keyClicks(editor.get(), QStringLiteral("ord here"));
        QCOMPARE(textOf(editor.get()), QStringLiteral("good word here"));
        QCOMPARE(checker.misspelledRanges(editor.get()), Ranges());
        // Typing in front of an underlined word moves its underline along with it.
        setText(editor.get(), QStringLiteral("nice wrd"));
        // A text set by the program may be checked in idle time; let that finish first.
        QTRY_VERIFY_WITH_TIMEOUT(!checker.hasPendingChecks(editor.get()), 30000);
        // The same range as in "good wrd", since "nice" is also four letters.
        QCOMPARE(checker.misspelledRanges(editor.get()), (Ranges{{5, 3}}));
        if (auto* line = qobject_cast<QLineEdit*>(editor.get()))
            line->setCursorPosition(0);
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(editor.get()))
            memo->moveCursor(QTextCursor::Start);
        else
            static_cast<QTextEdit*>(editor.get())->moveCursor(QTextCursor::Start);
        // "A " inserts two characters in front, so the range must move from 5 to 7, read right
        // after the keys.
        QTest::keyClicks(editor.get(), QStringLiteral("A "));
        QCOMPARE(checker.misspelledRanges(editor.get()), (Ranges{{7, 3}}));
    }

    // On a machine that stalls between keys, typing that did not fit a turn's budget is
    // checked in idle time: it is reported pending until then, and nothing is lost.
    void typingOnABusyMachineIsCheckedInIdleTime_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("memo") << "memo";
        QTest::newRow("rich editor") << "rich";
    }
    void typingOnABusyMachineIsCheckedInIdleTime() {
        QFETCH(QString, kind);
        SpellChecker checker(m_folder->path());
        qint64 now = 0;
        // Each reading adds 3 ms, so the budget of a turn runs out and part of the typing is left
        // for later.
        checker.setIdleClock([&now] { return now += 3; }); // every look finds 3 ms gone
        auto editor = typedEditor(checker, kind, QStringLiteral("good wrd"));
        // Right after typing, some work must still be pending.
        QVERIFY(checker.hasPendingChecks(editor.get()));
        QTRY_VERIFY_WITH_TIMEOUT(!checker.hasPendingChecks(editor.get()), 30000);
        QCOMPARE(checker.misspelledRanges(editor.get()), (Ranges{{5, 3}}));
    }

    // The underline lives in the layout only: what the document holds stays as it was.
    void richTextKeepsItsOwnFormats() {
        SpellChecker checker(m_folder->path());
        holdIdleClock(checker);
        checker.waitUntilLoaded();
        QTextEdit editor;
        editor.resize(400, 100);
        // "One bolld": the bold word starts at 4 and is 5 long.
        editor.setHtml(QStringLiteral("<p>One <b>bolld</b> word and <i>fine</i> text</p>"));
        // Cleared so that any later modification by the checker would show.
        editor.document()->setModified(false);
        const QString htmlBefore = editor.document()->toHtml();
        int changes = 0;
        connect(&editor, &QTextEdit::textChanged, this, [&] { ++changes; });

        checker.attach(&editor);
        // Forces a check of everything attached.
        checker.recheckAll();
        QTRY_VERIFY(!checker.hasPendingChecks(&editor));
        QCOMPARE(checker.misspelledRanges(&editor), (Ranges{{4, 5}}));

        QTextCursor c(editor.document());
        c.setPosition(6);
        // Position 6 lies inside the bold word: its weight is kept and no underline reaches the
        // character format.
        QCOMPARE(c.charFormat().fontWeight(), int(QFont::Bold));
        QCOMPARE(c.charFormat().underlineStyle(), QTextCharFormat::NoUnderline);
        QVERIFY(!c.charFormat().fontUnderline());
        // HTML, modified flag, undo history and textChanged count all untouched by underlining.
        QCOMPARE(editor.document()->toHtml(), htmlBefore);
        QVERIFY(!editor.document()->isModified());
        QVERIFY(!editor.document()->isUndoAvailable());
        QCOMPARE(changes, 0);

        // Turning checking off removes all ranges, again without changing the document.
        checker.setCheckAsYouType(false);
        QCOMPARE(checker.misspelledRanges(&editor), Ranges());
        QCOMPARE(editor.document()->toHtml(), htmlBefore);
        QVERIFY(!editor.document()->isModified());
        QVERIFY(!editor.document()->isUndoAvailable());
        QCOMPARE(changes, 0);

        // A typed key is one change to whoever listens, underline or not.
        checker.setCheckAsYouType(true);
        QCOMPARE(changes, 0);
        editor.moveCursor(QTextCursor::End);
        // Five keys give five textChanged signals: the checker adds none of its own.
        QTest::keyClicks(&editor, QStringLiteral(" wrds"));
        QCOMPARE(changes, 5);
        // "One bolld word and fine text" is 28 long; the typed blank sits at 28, so "wrds" starts
        // at 29 with length 4.
        QCOMPARE(checker.misspelledRanges(&editor), (Ranges{{4, 5}, {29, 4}}));
    }

    void oneLineBoxKeepsTextAndHistory() {
        SpellChecker checker(m_folder->path());
        checker.waitUntilLoaded();
        QLineEdit line;
        line.setText(QStringLiteral("sunny beachh sand"));
        line.setCursorPosition(3);
        checker.attach(&line);
        // No waiting: on a loaded checker, attaching checks a one-line box at once; "beachh"
        // starts at 6 and is 6 long.
        QCOMPARE(checker.misspelledRanges(&line), (Ranges{{6, 6}}));
        QCOMPARE(line.text(), QStringLiteral("sunny beachh sand"));
        // Caret, undo history and modified flag stay as they were before attaching.
        QCOMPARE(line.cursorPosition(), 3);
        QVERIFY(!line.isUndoAvailable());
        QVERIFY(!line.isModified());

        // A selection must survive a recheck.
        line.setSelection(0, 5);
        checker.recheck(&line);
        QCOMPARE(line.selectedText(), QStringLiteral("sunny"));
        QVERIFY(!line.isUndoAvailable());
    }

    // A word that cannot be written leaves the user dictionary as it was, says why, and stays
    // unknown, so that adding it again writes it.
    void addToDictionaryOnAFullDisk() {
        // A file already holding one word and no final line end.
        m_folder->write(QStringLiteral("User.dic"), "Quillmarkz");
        SpellChecker checker(m_folder->path());
        checker.start();
        QTRY_VERIFY(checker.isLoaded());
        // Makes platform file writing fail; clear below removes it before the retry writes.
        platform::write_faults::failAtFlush(1);
        QString error;
        try {
            checker.addToUserDictionary(QStringLiteral("fotostok"));
        } catch (const platform::Error& e) {
            error = e.message();
        }
        platform::write_faults::clear();
        // The message names the file, then a CR LF and the system's reason.
        QCOMPARE(error, QStringLiteral("Unable to write to ") +
                            m_folder->file(QStringLiteral("User.dic")) +
                            QStringLiteral("\r\nNo space left on device"));
        QCOMPARE(m_folder->read(QStringLiteral("User.dic")), QByteArray("Quillmarkz"));
        QVERIFY(!checker.isCorrect(QStringLiteral("fotostok")));

        // On retry, a CR LF is added after the old last word, because the file lacked one, and
        // then the new word with its own CR LF.
        checker.addToUserDictionary(QStringLiteral("fotostok"));
        QCOMPARE(m_folder->read(QStringLiteral("User.dic")),
                 QByteArray("Quillmarkz\r\nfotostok\r\n"));
        QVERIFY(checker.isCorrect(QStringLiteral("fotostok")));
    }

    void addToDictionaryWritesUserFile() {
        SpellChecker checker(m_folder->path());
        QLineEdit line;
        QTextEdit rich;
        line.setText(QStringLiteral("Quillmarkz stock"));
        rich.setPlainText(QStringLiteral("stock by Quillmarkz and fotostok"));
        checker.attach(&line);
        checker.attach(&rich);
        // Both editors were attached before loading finished; their checks run once it has.
        QTRY_VERIFY(checker.isLoaded() && !checker.hasPendingChecks(&rich));
        QCOMPARE(checker.misspelledRanges(&line), (Ranges{{0, 10}}));
        // "stock by " is 9 long, so the first unknown word is 9 to 19; "fotostok" starts at 24 and
        // is 8 long.
        QCOMPARE(checker.misspelledRanges(&rich), (Ranges{{9, 10}, {24, 8}}));
        // The user file does not exist until the first word is added.
        QVERIFY(!m_folder->exists(QStringLiteral("User.dic")));

        checker.addToUserDictionary(QStringLiteral("Quillmarkz"));
        QCOMPARE(m_folder->read(QStringLiteral("User.dic")), QByteArray("Quillmarkz\r\n"));
        QVERIFY(checker.isCorrect(QStringLiteral("Quillmarkz")));
        // The one-line box is clean at once; the rich editor may take idle time, hence QTRY.
        QCOMPARE(checker.misspelledRanges(&line), Ranges());
        QTRY_VERIFY(!checker.hasPendingChecks(&rich));
        QCOMPARE(checker.misspelledRanges(&rich), (Ranges{{24, 8}}));

        checker.addToUserDictionary(QStringLiteral("fotostok"));
        checker.addToUserDictionary(QStringLiteral("Quillmarkz")); // known: not written twice
        QCOMPARE(m_folder->read(QStringLiteral("User.dic")),
                 QByteArray("Quillmarkz\r\nfotostok\r\n"));
        QTRY_VERIFY(!checker.hasPendingChecks(&rich));
        QCOMPARE(checker.misspelledRanges(&rich), Ranges());

        // A second checker on the same folder reads the words back from the file.
        SpellChecker next(m_folder->path());
        QVERIFY(next.isCorrect(QStringLiteral("Quillmarkz")));
        QVERIFY(next.isCorrect(QStringLiteral("fotostok")));
        QVERIFY(!next.isCorrect(QStringLiteral("fotostokk")));
    }

    void userFileIsReadAtLoad_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("afterAdding");
        QTest::newRow("CR LF") << QByteArray("Quillmarkz\r\nfotostok\r\n")
                               << QByteArray("Quillmarkz\r\nfotostok\r\nzzyzx\r\n");
        // A byte-order mark and LF line ends are kept as they are; the appended word still ends
        // with CR LF.
        QTest::newRow("LF, byte-order mark")
            << QByteArray("\xEF\xBB\xBFQuillmarkz\nfotostok\n")
            << QByteArray("\xEF\xBB\xBFQuillmarkz\nfotostok\nzzyzx\r\n");
        // A missing last line end gets a CR LF before the new word, and the empty line is kept.
        QTest::newRow("no last line end") << QByteArray("Quillmarkz\r\n\r\nfotostok")
                                          << QByteArray("Quillmarkz\r\n\r\nfotostok\r\nzzyzx\r\n");
        // A non-ASCII word in UTF-8 is read and kept byte for byte.
        QTest::newRow("non-ASCII word")
            << QByteArray("Quillmarkz\r\nfotostok\r\nZ\xC3\xBCrichx\r\n")
            << QByteArray("Quillmarkz\r\nfotostok\r\nZ\xC3\xBCrichx\r\n"
                          "zzyzx\r\n");
    }
    void userFileIsReadAtLoad() {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, afterAdding);
        m_folder->write(QStringLiteral("User.dic"), content);
        SpellChecker checker(m_folder->path());
        QVERIFY(checker.isCorrect(QStringLiteral("Quillmarkz")));
        QVERIFY(checker.isCorrect(QStringLiteral("fotostok")));
        QVERIFY(!checker.isCorrect(QStringLiteral("zzyzx")));
        if (content.contains("Z\xC3\xBC"))
            QVERIFY(checker.isCorrect(QStringLiteral("Z\u00fcrichx")));
        checker.addToUserDictionary(QStringLiteral("zzyzx"));
        QCOMPARE(m_folder->read(QStringLiteral("User.dic")), afterAdding);
    }

    void startOfCheckDecidesPerEditor() {
        SpellChecker checker(m_folder->path());
        QLineEdit title;
        QPlainTextEdit description;
        bool titleBox = false; // stands for the window's check box of the title editor
        int asked = 0;
        // allow is passed by reference and arrives true; setting it false refuses checking for
        // that editor.
        connect(&checker, &SpellChecker::CheckAsYouTypeStart, this,
                [&](SpellChecker* sender, QWidget* control, bool& allow) {
                    QCOMPARE(sender, &checker);
                    QVERIFY(allow); // arrives true
                    ++asked;
                    if (control == &title)
                        allow = titleBox;
                });
        checker.attach(&title);
        checker.attach(&description);
        // Text set after attaching; each editor asks the listener when checking starts.
        title.setText(QStringLiteral("Teh title"));
        description.setPlainText(QStringLiteral("Teh description"));
        QTRY_VERIFY(checker.isLoaded() && !checker.hasPendingChecks(&description));

        // The refused title is not checked and shows nothing.
        QVERIFY(!checker.isChecked(&title));
        QVERIFY(checker.isChecked(&description));
        QCOMPARE(checker.misspelledRanges(&title), Ranges());
        QCOMPARE(checker.misspelledRanges(&description), (Ranges{{0, 3}}));

        // The box is read again when checking next starts on the editor: here, typing.
        titleBox = true;
        const int before = asked;
        // Moves the caret to the end without selecting.
        title.end(false);
        // Typing asks again; the box is now ticked, so "Teh titles" gets "Teh" at 0, length 3.
        QTest::keyClicks(&title, QStringLiteral("s"));
        QVERIFY(asked > before);
        QVERIFY(checker.isChecked(&title));
        QCOMPARE(checker.misspelledRanges(&title), (Ranges{{0, 3}}));

        // recheckAll asks again, and the refusal clears the title's ranges.
        titleBox = false;
        checker.recheckAll();
        QCOMPARE(checker.misspelledRanges(&title), Ranges());
        QCOMPARE(checker.misspelledRanges(&description), (Ranges{{0, 3}}));
    }

    void startOfCheckIsAskedOnFocus() {
        SpellChecker checker(m_folder->path());
        checker.waitUntilLoaded();
        QWidget window;
        auto* first = new QLineEdit(&window);
        auto* second = new QTextEdit(&window);
        second->move(0, 40);
        bool allowSecond = false;
        QList<QWidget*> asked;
        connect(&checker, &SpellChecker::CheckAsYouTypeStart, this,
                [&](SpellChecker*, QWidget* control, bool& allow) {
                    asked << control;
                    if (control == second)
                        allow = allowSecond;
                });
        checker.attach(first);
        checker.attach(second);
        // Text is set before the window shows; the second editor is refused, so it stays
        // unchecked.
        second->setPlainText(QStringLiteral("a misteak"));
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(checker.misspelledRanges(second), Ranges());

        allowSecond = true;
        asked.clear();
        // Gaining the focus asks the listener again, now with allow left true.
        second->setFocus();
        QTRY_VERIFY(second->hasFocus());
        QVERIFY(asked.contains(second));
        QTRY_VERIFY(!checker.hasPendingChecks(second));
        // "a misteak": the misspelt word starts at 2 and is 7 long.
        QCOMPARE(checker.misspelledRanges(second), (Ranges{{2, 7}}));
    }

    void checkAsYouTypeOffClearsEverything() {
        SpellChecker checker(m_folder->path());
        checker.waitUntilLoaded();
        int asked = 0;
        connect(&checker, &SpellChecker::CheckAsYouTypeStart, this,
                [&](SpellChecker*, QWidget*, bool&) { ++asked; });
        std::vector<std::unique_ptr<QWidget>> editors;
        for (const char* kind : {"line", "memo", "rich"}) {
            editors.push_back(makeEditor(QLatin1String(kind)));
            editors.back()->show();
            setText(editors.back().get(), QStringLiteral("wrng word"));
            checker.attach(editors.back().get());
            // Each editor holding text is checked at once on attach: "wrng" at 0, length 4.
            QCOMPARE(checker.misspelledRanges(editors.back().get()), (Ranges{{0, 4}}));
        }
        QVERIFY(checker.checkAsYouType());

        checker.setCheckAsYouType(false);
        QVERIFY(!checker.checkAsYouType());
        asked = 0;
        for (auto& e : editors) {
            // Off means unchecked, with no ranges and nothing red, in all three kinds.
            QVERIFY(!checker.isChecked(e.get()));
            QCOMPARE(checker.misspelledRanges(e.get()), Ranges());
            QCOMPARE(redPixels(e.get()), 0);
            e->setFocus();
            // Ctrl+End puts the caret at the end in every kind of editor before the new words.
            QTest::keyClick(e.get(), Qt::Key_End, Qt::ControlModifier);
            QTest::keyClicks(e.get(), QStringLiteral(" mor wrng"));
            QCOMPARE(checker.misspelledRanges(e.get()), Ranges());
        }
        QCOMPARE(asked, 0); // nothing starts while it is off

        // Turning it back on checks all text again: "wrng word mor wrng" has three misspelt words.
        checker.setCheckAsYouType(true);
        for (auto& e : editors) {
            QTRY_VERIFY(!checker.hasPendingChecks(e.get()));
            QCOMPARE(checker.misspelledRanges(e.get()).size(), 3);
        }
        // Each of the three editors is asked at least once when checking restarts.
        QVERIFY(asked >= 3);
    }

    void missingDictionaryIsQuiet_data() {
        QTest::addColumn<QStringList>("remove");
        QTest::newRow("no word list") << QStringList{QStringLiteral("en_US.dic")};
        QTest::newRow("no affix file") << QStringList{QStringLiteral("en_US.aff")};
        QTest::newRow("neither") << QStringList{QStringLiteral("en_US.dic"),
                                                QStringLiteral("en_US.aff")};
    }
    void missingDictionaryIsQuiet() {
        QFETCH(QStringList, remove);
        // Files are removed before the checker is constructed.
        for (const QString& name : remove)
            QVERIFY(QFile::remove(m_folder->file(name)));
        SpellChecker checker(m_folder->path());
        auto editor = makeEditor(QStringLiteral("rich"));
        QLineEdit line;
        checker.attach(editor.get());
        checker.attach(&line);
        setText(editor.get(), QStringLiteral("speling misteak"));
        line.setText(QStringLiteral("speling misteak"));
        QTRY_VERIFY(checker.isLoaded());
        // Loading finishes but no dictionary is usable: every word counts as correct, nothing is
        // suggested, editors stay unchecked and no menu is offered.
        QVERIFY(!checker.isAvailable());
        QVERIFY(checker.isCorrect(QStringLiteral("speling")));
        QCOMPARE(checker.suggestions(QStringLiteral("speling")), QStringList());
        QVERIFY(!checker.isChecked(editor.get()));
        QVERIFY(!checker.hasPendingChecks(editor.get()));
        QCOMPARE(checker.misspelledRanges(editor.get()), Ranges());
        QCOMPARE(checker.misspelledRanges(&line), Ranges());
        QVERIFY(!checker.createContextMenu(&line, QPoint(5, 5)));
    }

    void contextMenuReplacesThatWordOnly_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("one-line box") << "line";
        QTest::newRow("memo") << "memo";
        QTest::newRow("rich editor") << "rich";
    }
    void contextMenuReplacesThatWordOnly() {
        QFETCH(QString, kind);
        SpellChecker checker(m_folder->path());
        checker.waitUntilLoaded();
        auto editor = makeEditor(kind);
        // Two "speling" at 3 and 15, each 7 long.
        const QString text = QStringLiteral("my speling and speling again");
        setText(editor.get(), text);
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
        checker.attach(editor.get());
        QCOMPARE(checker.misspelledRanges(editor.get()), (Ranges{{3, 7}, {15, 7}}));

        // Right-click the second "speling" and pick "spelling" from the menu that pops up.
        const auto [target, pos] = pointOf(editor.get(), 18);
        QStringList shown;
        bool chosen = false;
        // The event below does not return until the menu closes, so this timer fires inside the
        // menu's own event loop, where it can read and trigger actions.
        QTimer::singleShot(0, this, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* a : menu->actions())
                shown << (a->isSeparator() ? QStringLiteral("--") : a->text());
            for (QAction* a : menu->actions())
                if (a->text() == QLatin1String("spelling")) {
                    a->trigger();
                    chosen = true;
                    break;
                }
            // Closing the menu lets sendEvent return.
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, target->mapToGlobal(pos));
        QApplication::sendEvent(target, &event);
        QVERIFY2(chosen, qPrintable(shown.join(QLatin1Char(','))));
        // Only the word under the click is replaced.
        QCOMPARE(textOf(editor.get()), QStringLiteral("my speling and spelling again"));
        QTRY_COMPARE(checker.misspelledRanges(editor.get()), (Ranges{{3, 7}}));

        // Suggestions first, then "Add to dictionary", then the editor's own actions.
        const int add = shown.indexOf(QStringLiteral("Add to dictionary"));
        QVERIFY(add > 0);
        QVERIFY(shown.indexOf(QStringLiteral("spelling")) < add);
        // The entries before "Add to dictionary" are the first suggestions, in order.
        QCOMPARE(shown.mid(0, add), checker.suggestions(QStringLiteral("speling")).mid(0, add));
        // A separator comes right after "Add to dictionary".
        QCOMPARE(shown.value(add + 1), QStringLiteral("--"));
        QVERIFY(shown.size() > add + 3); // the standard actions follow
        // Exactly one "Select All", so the editor's own actions are not added twice.
        QVERIFY(shown.filter(QStringLiteral("Select All")).size() == 1);
    }

    void contextMenuOnCorrectWordIsTheEditorsOwn() {
        SpellChecker checker(m_folder->path());
        checker.waitUntilLoaded();
        QLineEdit line;
        line.setText(QStringLiteral("good wrd"));
        line.show();
        checker.attach(&line);
        const QPoint onGood = pointOf(&line, 2).second;
        // A correct word gives no menu, leaving the editor's own.
        QVERIFY(!checker.createContextMenu(&line, onGood));
        // The caller owns the returned menu; position 6 is inside "wrd".
        std::unique_ptr<QMenu> menu(checker.createContextMenu(&line, pointOf(&line, 6).second));
        QVERIFY(menu);
        QCOMPARE(menu->actions().first()->text(),
                 checker.suggestions(QStringLiteral("wrd")).first());
    }

    void contextMenuAddsToDictionary() {
        SpellChecker checker(m_folder->path());
        checker.waitUntilLoaded();
        QTextEdit rich;
        QLineEdit other;
        rich.resize(400, 100);
        rich.setHtml(QStringLiteral("<p>shot by <b>Zorblat</b></p>"));
        other.setText(QStringLiteral("Zorblat again"));
        rich.show();
        checker.attach(&rich);
        checker.attach(&other);
        // "shot by " is 8 long, so the bold word is 8 to 15.
        QCOMPARE(checker.misspelledRanges(&rich), (Ranges{{8, 7}}));

        const auto [target, pos] = pointOf(&rich, 10);
        std::unique_ptr<QMenu> menu(checker.createContextMenu(&rich, pos));
        QVERIFY(menu);
        QAction* add = menuAction(*menu, QStringLiteral("Add to dictionary"));
        QVERIFY(add);
        add->trigger();
        // Added from the menu, the word is written to the user file.
        QCOMPARE(m_folder->read(QStringLiteral("User.dic")), QByteArray("Zorblat\r\n"));
        QTRY_VERIFY(!checker.hasPendingChecks(&rich));
        QCOMPARE(checker.misspelledRanges(&rich), Ranges());
        // The other attached editor, never clicked, is cleared as well.
        QCOMPARE(checker.misspelledRanges(&other), Ranges());
        // Adding changes no text.
        QCOMPARE(rich.toPlainText(), QStringLiteral("shot by Zorblat"));
    }

    void suggestionKeepsTheWordsLook() {
        SpellChecker checker(m_folder->path());
        checker.waitUntilLoaded();
        QTextEdit rich;
        rich.resize(400, 100);
        // The bold "speling" covers positions 2 to 9.
        rich.setHtml(QStringLiteral("<p>a <b>speling</b> test</p>"));
        rich.show();
        checker.attach(&rich);
        std::unique_ptr<QMenu> menu(checker.createContextMenu(&rich, pointOf(&rich, 4).second));
        QVERIFY(menu);
        QAction* pick = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == QLatin1String("spelling"))
                pick = a;
        QVERIFY(pick);
        pick->trigger();
        QCOMPARE(rich.toPlainText(), QStringLiteral("a spelling test"));
        QTextCursor c(rich.document());
        // The format at a position is that of the character before it: 5 is inside the bold
        // replacement, and 12 is "t" of the normal "test".
        c.setPosition(5);
        QCOMPARE(c.charFormat().fontWeight(), int(QFont::Bold));
        c.setPosition(12);
        QCOMPARE(c.charFormat().fontWeight(), int(QFont::Normal));
        // The replacement is a single undo step.
        rich.undo(); // one step takes it back
        QCOMPARE(rich.toPlainText(), QStringLiteral("a speling test"));
    }

    // Idle-time checking of a big text, on a clock the test drives: every look at it moves it
    // one millisecond on, so it counts the checking work, and machine load cannot change what
    // a slice covers. How long real checking takes is bench_spell_checker's matter.
    void bigSummaryStaysResponsive() {
        SpellChecker checker(m_folder->path());
        qint64 now = 0;
        // Each reading moves the clock one step, so a slice's budget is counted in readings.
        checker.setIdleClock([&now] { return ++now; });
        checker.waitUntilLoaded();
        QTextEdit summary;
        summary.resize(600, 400);
        summary.show();
        checker.attach(&summary);
        int misspelt = 0;
        // About 200 K characters, one misspelt word per paragraph.
        const QString text = bigText(200 * 1024, &misspelt);

        summary.setPlainText(text);
        // The first look covers a slice only; the rest is checked in idle time.
        QVERIFY(checker.hasPendingChecks(&summary));
        const qsizetype firstLook = checker.misspelledRanges(&summary).size();
        // The first slice must find some errors but fewer than a tenth.
        QVERIFY2(firstLook > 0 && firstLook < misspelt / 10,
                 qPrintable(QStringLiteral("%1 of %2").arg(firstLook).arg(misspelt)));
        const qint64 beforeIdle = now;
        QTRY_VERIFY_WITH_TIMEOUT(!checker.hasPendingChecks(&summary), 60000);
        const Ranges found = checker.misspelledRanges(&summary);
        QCOMPARE(found.size(), misspelt);
        // The last error found is the misspelt word of the last paragraph.
        QCOMPARE(text.mid(found.last().first, found.last().second), QStringLiteral("descripton"));
        // Each paragraph was looked at about once, not once per slice.
        const qint64 wholeText = now - beforeIdle;
        // Fewer than three clock readings per paragraph for the whole idle pass.
        QVERIFY2(wholeText < 3 * misspelt, qPrintable(QString::number(wholeText)));

        // Typing re-checks only the paragraph typed in.
        summary.moveCursor(QTextCursor::End);
        summary.setFocus();
        // Typed after the text's final line end, so it forms a new paragraph at text.size():
        // "Endd" there, length 4, and "sumary" 18 further on, length 6.
        const QString typed = QStringLiteral("Endd of the batch sumary");
        const qint64 beforeTyping = now;
        QTest::keyClicks(&summary, typed);
        QTRY_VERIFY(!checker.hasPendingChecks(&summary));
        const qint64 typing = now - beforeTyping;
        const Ranges after = checker.misspelledRanges(&summary);
        QCOMPARE(after.size(), misspelt + 2);
        QCOMPARE(after.at(after.size() - 2), qMakePair(int(text.size()), 4));
        QCOMPARE(after.last(), qMakePair(int(text.size()) + 18, 6));
        // Fewer than four readings per key, so typing does not rescan the big text.
        QVERIFY2(typing < 4 * typed.size(),
                 qPrintable(QStringLiteral("%1 keys cost %2 clock looks; the whole text %3")
                                .arg(typed.size())
                                .arg(typing)
                                .arg(wholeText)));
    }

    void detachedOrDestroyedEditorsAreLetGo() {
        SpellChecker checker(m_folder->path());
        checker.waitUntilLoaded();
        QTextEdit rich;
        rich.setPlainText(QStringLiteral("wrng"));
        checker.attach(&rich);
        QCOMPARE(checker.misspelledRanges(&rich), (Ranges{{0, 4}}));
        checker.detach(&rich);
        QVERIFY(!checker.isAttached(&rich));
        // Detaching removes the layout formats the checker added.
        QCOMPARE(rich.document()->firstBlock().layout()->formats().size(), 0);

        auto line = std::make_unique<QLineEdit>(QStringLiteral("wrng"));
        checker.attach(line.get());
        QVERIFY(checker.isAttached(line.get()));
        QWidget* gone = line.get();
        // Destroying the editor is enough for the checker to forget it.
        line.reset();
        QVERIFY(!checker.isAttached(gone));
        checker.recheckAll(); // must not touch the dead editor
    }

private:
    // A new folder for each test, made in init and dropped in cleanup.
    std::unique_ptr<TestFolder> m_folder;
};

// Supplies the application object the widget tests need.
QTEST_MAIN(TestSpellChecker)
#include "tst_spell_checker.moc"
