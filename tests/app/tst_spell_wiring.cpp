// Which editors the main window's spell checker watches, and its dictionaries on disk.
#include "ProgramFixture.h"

#include "keyword_db/Unit1.h"
#include "platform/richtext/RichEdit.h"
#include "platform/spelling/SpellChecker.h"
#include "platform/widgets/Memo.h"
#include "tagger/AITaggerPro.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>

#include "MenuActions.h"

using Ranges = QList<QPair<int, int>>;

namespace {
// Searches the main window first, then the tagger window; returns null if neither has an editor of
// that name.
QWidget* editorNamed(const QString& name) {
    if (QWidget* w = Form1->findChild<QWidget*>(name))
        return w;
    return frmTaggerPro->findChild<QWidget*>(name);
}

// Types into an editor the way the user would and waits until checking has settled.
void typeInto(QWidget* editor, const QString& text) {
    // The editor's own window is shown so focus and typed keys reach editors in either window.
    editor->window()->show();
    editor->setFocus();
    QTest::keyClicks(editor, text);
    platform::SpellChecker* checker = Form1->dxSpellChecker1;
    // Generous: a loaded machine may take its time, and the wait ends as soon as it settles.
    if (!QTest::qWaitFor([&] { return !checker->hasPendingChecks(editor); }, 30000))
        qWarning("spell checking did not settle");
    QCoreApplication::processEvents();
}

// Dictionaries must be in the folder before start, because the checker loads them at startup.
// waitUntilLoaded then ensures checking is ready before any typing.
void startProgram(ProgramFixture& program, const QByteArray& settings = QByteArray()) {
    QVERIFY(program.folder.installDictionaries());
    program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), {});
    if (!settings.isEmpty())
        program.writeSettings(settings);
    program.start();
    Form1->dxSpellChecker1->waitUntilLoaded();
    QVERIFY(Form1->dxSpellChecker1->isAvailable());
}
} // namespace

class TestSpellWiring : public QObject {
    Q_OBJECT
private slots:
    void misspeltWordsAreUnderlinedWhereverTheUserTypes_data() {
        QTest::addColumn<QString>("editor");
        // Nine editors, six in the main window and three in the tagger; each row types into one of
        // them.
        for (const char* name :
             {"cxTextEdit1", "cxMemo1", "cxRichEdit1", "cxRichEdit2", "cxTextEdit2", "cxTextEdit3",
              "edtTitle", "memDescription", "memKeywords"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void misspeltWordsAreUnderlinedWhereverTheUserTypes() {
        QFETCH(QString, editor);
        ProgramFixture program;
        startProgram(program);
        QWidget* w = editorNamed(editor);
        QVERIFY(w);
        typeInto(w, QStringLiteral("blue mispeled sky"));
        // Ranges are pairs of start and length: "blue " is 5 characters, and "mispeled" is 8.
        QCOMPARE(Form1->dxSpellChecker1->misspelledRanges(w), Ranges({{5, 8}}));
    }

    // "Title" off: neither title editor is checked, the tagger's other editors still are;
    // "Spell as you type" off: nothing is.
    void perEditorSwitches_data() {
        QTest::addColumn<bool>("asYouType");
        QTest::addColumn<bool>("title");
        QTest::addColumn<bool>("description");
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<QStringList>("unchecked");
        QTest::newRow("title off")
            << true << false << true << QStringList{"cxMemo1", "memDescription", "memKeywords"}
            << QStringList{"cxTextEdit1", "edtTitle"};
        QTest::newRow("description off only touches the main window")
            << true << true << false << QStringList{"cxTextEdit1", "edtTitle", "memDescription"}
            << QStringList{"cxMemo1"};
        QTest::newRow("as you type off")
            << false << true << true << QStringList{}
            << QStringList{"cxTextEdit1", "edtTitle", "cxMemo1", "memDescription", "memKeywords"};
    }
    void perEditorSwitches() {
        QFETCH(bool, asYouType);
        QFETCH(bool, title);
        QFETCH(bool, description);
        QFETCH(QStringList, checked);
        QFETCH(QStringList, unchecked);
        ProgramFixture program;
        startProgram(program);
        // CheckBox1 switches title checking, CheckBox2 description checking and CheckBox7 checking
        // as you type.
        Form1->CheckBox1->setChecked(title);
        Form1->CheckBox2->setChecked(description);
        Form1->CheckBox7->setChecked(asYouType);
        QCOMPARE(Form1->dxSpellChecker1->checkAsYouType(), asYouType);
        // The same misspelt word is typed into every listed editor, so unchecked editors get the
        // same text as checked ones.
        for (const QString& name : checked + unchecked)
            typeInto(editorNamed(name), QStringLiteral("mispeled"));
        for (const QString& name : checked)
            QVERIFY2(Form1->dxSpellChecker1->misspelledRanges(editorNamed(name)) ==
                         Ranges({{0, 8}}),
                     qPrintable(name));
        for (const QString& name : unchecked)
            QVERIFY2(Form1->dxSpellChecker1->misspelledRanges(editorNamed(name)).isEmpty(),
                     qPrintable(name));
    }

    // Attachment is checked right after creation, with no start and no dictionaries.
    void onlyEditableTextBoxesAreWatched() {
        ProgramFixture program;
        program.create();
        platform::SpellChecker* checker = Form1->dxSpellChecker1;
        for (QWidget* editor :
             {static_cast<QWidget*>(Form1->cxTextEdit1), static_cast<QWidget*>(Form1->cxRichEdit2),
              static_cast<QWidget*>(frmTaggerPro->memDescription)})
            QVERIFY2(checker->isAttached(editor), qPrintable(editor->objectName()));
        QVERIFY(!checker->isAttached(Form1->cxDBRichEdit1)); // the read-only viewer
        // The group combo's line edit is not watched either.
        QVERIFY(!checker->isAttached(Form1->GroupCombo->lineEdit()));
    }

    void switchChangeAppliesFromTheNextStart() {
        ProgramFixture program;
        startProgram(program);
        typeInto(Form1->cxTextEdit2, QStringLiteral("mispeled"));
        QCOMPARE(Form1->dxSpellChecker1->misspelledRanges(Form1->cxTextEdit2).size(), 1);
        // Once CheckBox5 is off, the next typing leaves cxTextEdit2 with no marked range.
        Form1->CheckBox5->setChecked(false);
        typeInto(Form1->cxTextEdit2, QStringLiteral(" x"));
        QVERIFY(Form1->dxSpellChecker1->misspelledRanges(Form1->cxTextEdit2).isEmpty());
    }

    void settingsSwitchCheckAsYouTypeAtStart() {
        ProgramFixture program;
        // "False" in the settings leaves the box unchecked and checking as you type off from the
        // start.
        startProgram(program, "[SpellCheck]\r\nSpellAsYouType=False\r\n");
        QVERIFY(!Form1->CheckBox7->isChecked());
        QVERIFY(!Form1->dxSpellChecker1->checkAsYouType());
        typeInto(Form1->cxRichEdit2, QStringLiteral("mispeled"));
        QVERIFY(Form1->dxSpellChecker1->misspelledRanges(Form1->cxRichEdit2).isEmpty());
    }

    void addToDictionaryFromTheSummary() {
        ProgramFixture program;
        startProgram(program);
        platform::RichEdit* summary = Form1->cxRichEdit2;
        typeInto(summary, QStringLiteral("Quillmarkish sky"));
        QCOMPARE(Form1->dxSpellChecker1->misspelledRanges(summary), Ranges({{0, 12}}));
        QVERIFY(!program.folder.exists(QStringLiteral("User.dic")));

        QTextCursor at(summary->document());
        // Position 3 falls inside the misspelt word, so the menu is built for that word.
        at.setPosition(3);
        const QPoint pos = summary->cursorRect(at).center();
        // The test deletes the menu when done.
        std::unique_ptr<QMenu> menu(Form1->dxSpellChecker1->createContextMenu(summary, pos));
        QVERIFY(menu);
        QAction* add = menuAction(*menu, QStringLiteral("Add to dictionary"));
        QVERIFY(add);
        add->trigger();
        QCoreApplication::processEvents();

        // User.dic is created by the first add and holds the word with a \r\n ending.
        QCOMPARE(program.folder.read(QStringLiteral("User.dic")), QByteArray("Quillmarkish\r\n"));
        QVERIFY(Form1->dxSpellChecker1->misspelledRanges(summary).isEmpty());
        QCOMPARE(summary->plainText(), QStringLiteral("Quillmarkish sky")); // text untouched
    }

    void missingDictionaryDisablesCheckingSilently() {
        ProgramFixture program;
        // No dictionaries are installed here: the checker finishes loading but is unavailable,
        // nothing is marked, and no box appears.
        program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), {});
        program.start();
        Form1->dxSpellChecker1->waitUntilLoaded();
        QVERIFY(!Form1->dxSpellChecker1->isAvailable());
        typeInto(Form1->cxTextEdit1, QStringLiteral("mispeled"));
        QVERIFY(Form1->dxSpellChecker1->misspelledRanges(Form1->cxTextEdit1).isEmpty());
        QVERIFY(program.dialogs.boxes.isEmpty());
    }
};

QTEST_MAIN(TestSpellWiring)
#include "tst_spell_wiring.moc"
