// Enter as a keyboard user presses it: in a text box of any window it presses no button, while
// the boxes that act on Enter themselves still do, and a button that holds the focus is still
// pressed by it.
#include "RecordDriver.h"
#include "WindowsByName.h"

#include "keyword_db/AboutUnit.h"
#include "keyword_db/BackupUnit.h"
#include "keyword_db/GroupUnit.h"
#include "keyword_db/SettingsUnit.h"
#include "platform/richtext/RichEdit.h"
#include "platform/widgets/CardPanel.h"
#include "platform/widgets/StatusBar.h"
#include "tagger/AITaggerPro.h"
#include "tagger/AIVidTagger.h"
#include "tagger/DictEditUnit.h"
#include "tagger/WordListGrid.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

using driver::record;

namespace {

// Three records, given as group, title and tag: the search tests below find Lake by title and
// Harbour by the tag boat. Two records share the group Nature, which the group checks rely on.
const QList<FixtureRecord> kRecords{record("Nature", "Forest", "tree"),
                                    record("Nature", "Lake", "water"),
                                    record("sea", "Harbour", "boat")};

// The boxes a user types into on one line: line edits, spin boxes and editable combos (the
// edit inside a spin box or a combo is reached through it), as the window shows them now.
QList<QWidget*> textBoxes(QWidget* window) {
    // Only visible, enabled and focusable widgets are taken. Spin boxes and editable combos are
    // taken whole, and the line edit inside one is skipped through the parent check, so each box
    // is tried once. Combos that cannot be edited are left out.
    QList<QWidget*> boxes;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible() || !w->isEnabled() || w->focusPolicy() == Qt::NoFocus)
            continue;
        QWidget* parent = w->parentWidget();
        if (qobject_cast<QAbstractSpinBox*>(w))
            boxes << w;
        else if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->isEditable())
            boxes << w;
        else if (qobject_cast<QLineEdit*>(w) && !qobject_cast<QAbstractSpinBox*>(parent) &&
                 !qobject_cast<QComboBox*>(parent))
            boxes << w;
    }
    return boxes;
}

// Every press of a button and every command run from a menu or the ribbon, in any window.
class CommandSpy {
public:
    // Connects to every button and action that exists in the top-level windows when the spy is
    // made. Widgets created later are not watched. An action without an object name is reported by
    // its text.
    CommandSpy() {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            for (QAbstractButton* button : top->findChildren<QAbstractButton*>())
                watch(button, &QAbstractButton::clicked, button->objectName());
            for (QAction* action : top->findChildren<QAction*>())
                watch(action, &QAction::triggered,
                      action->objectName().isEmpty() ? action->text() : action->objectName());
        }
    }
    // The lambdas capture this, so the connections must be dropped before the spy's list goes
    // away. For the same reason copying is deleted: a copy would leave the connections filling the
    // original's list.
    ~CommandSpy() {
        for (const QMetaObject::Connection& c : m_connections)
            QObject::disconnect(c);
    }
    CommandSpy(const CommandSpy&) = delete;
    CommandSpy& operator=(const CommandSpy&) = delete;

    QStringList fired;

private:
    template <typename Sender, typename Signal>
    void watch(Sender* sender, Signal signal, const QString& name) {
        m_connections << QObject::connect(sender, signal, [this, name] { fired << name; });
    }
    QList<QMetaObject::Connection> m_connections;
};

// Unnamed boxes fall back to their class name, so several unnamed boxes of one class share one
// name in the walked and ownEnter lists.
QString nameOf(QWidget* box) {
    return box->objectName().isEmpty() ? QString::fromLatin1(box->metaObject()->className())
                                       : box->objectName();
}

// The focus is given with the Tab reason, as a keyboard user would bring it. The key then goes to
// whatever widget holds the window's focus afterwards, falling back to the box itself when none
// does.
void pressEnter(QWidget* window, QWidget* box, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    box->setFocus(Qt::TabFocusReason);
    QWidget* target = window->focusWidget() ? window->focusWidget() : box;
    QTest::keyClick(target, key, modifiers);
    // Posted events from the key are handled before anything is checked, and the wait that follows
    // allows up to 60000 ms for FDQuery1 to finish.
    QCoreApplication::processEvents();
    // A search box's Enter runs its statement in the background.
    QTRY_VERIFY_WITH_TIMEOUT(!DM->FDQuery1->isBusy(), 60000);
}

} // namespace

class TestEnterKeys : public QObject {
    Q_OBJECT
private slots:
    // init and cleanup run around every test function and every data row. Each one gets a fresh
    // program with the three records and a settings file whose key reportedCases expects to
    // survive.
    void init() {
        m_program = std::make_unique<ProgramFixture>();
        m_program->makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), kRecords);
        m_program->writeSettings("[AISettings]\r\nGeminiKey=test-key\r\nAgenticChecked=0\r\n");
        m_program->start();
    }
    // Every window other than the main one is hidden before the fixture is destroyed, so the next
    // test starts with only the main window shown.
    void cleanup() {
        ProgramFixture::hideAllButMain();
        m_program.reset();
    }

    // Enter, from the main keys and from the keypad, in every text box of every window: no
    // button is pressed, no command runs, no box opens, the window stays open and the records
    // stay as they were. Every button of the window is enabled first, so that none is spared
    // only because it happened to be disabled. `walked` names boxes that must be among those
    // tried, so that the walk cannot pass by finding none; `ownEnter` the boxes whose Enter
    // does something of its own (tested below), which may show a box of theirs.
    void enterInATextBoxPressesNoButton_data() {
        // walked holds the names that must be found among the boxes tried. ownEnter lists the
        // boxes allowed to ask for a box. Only edtBlacklisted is listed, since its Enter adds a
        // word and may answer with "Word already exists.". Backup and about require no boxes at
        // all.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("walked");
        QTest::addColumn<QStringList>("ownEnter");
        QTest::newRow("search card")
            << "search" << QStringList{"cxTextEdit4", "cxTextEdit5", "cxTextEdit7", "SearchEdit1"}
            << QStringList{};
        QTest::newRow("create card")
            << "create" << QStringList{"cxTextEdit1", "cxCheckEdit", "cxTextEdit2", "cxTextEdit3",
                                       "GroupCombo",  "SearchEdit2", "ReplaceEdit1"}
            << QStringList{};
        QTest::newRow("tagger") << "tagger"
                                << QStringList{"edtTitle",       "cxCheckEdit",       "AgencyCombo",
                                               "ModelCombo",     "KeysFrom",          "KeysTo",
                                               "edtAddKeywords", "edtExcludeKeywords"}
                                << QStringList{};
        QTest::newRow("video tagger")
            << "video" << QStringList{"edtTitle", "Temperature", "KeysFrom", "KeysTo"}
            << QStringList{};
        QTest::newRow("word lists")
            << "words" << QStringList{"edtWord", "edtWordCorrect", "edtBlacklisted"}
            << QStringList{"edtBlacklisted"};
        QTest::newRow("group administration")
            << "groups" << QStringList{"FromGroupCombo", "ToGroupCombo"} << QStringList{};
        QTest::newRow("settings") << "settings"
                                  << QStringList{"TitleMax", "DescriptionMax", "TagsMax",
                                                 "FontSizeEdit", "edtAPIKey"}
                                  << QStringList{};
        QTest::newRow("backup") << "backup" << QStringList{} << QStringList{};
        QTest::newRow("about") << "about" << QStringList{} << QStringList{};
    }
    void enterInATextBoxPressesNoButton() {
        QFETCH(QString, window);
        QFETCH(QStringList, walked);
        QFETCH(QStringList, ownEnter);
        QWidget* shown = showWindow(window);
        QVERIFY(shown);
        // Selecting Nature to move from and sea to move to enables both group buttons, and the
        // checks confirm that before Enter is tried.
        if (window == QLatin1String("groups")) {
            // As reported: a group to move from and one to move to, both buttons enabled.
            GroupFrm->FromGroupCombo->setCurrentText(QStringLiteral("Nature"));
            GroupFrm->ToGroupCombo->setCurrentText(QStringLiteral("sea"));
            QVERIFY(GroupFrm->deleteBtn->isEnabled());
            QVERIFY(GroupFrm->MoveBtn->isEnabled());
        }
        // Enabling every push button means a button cannot escape only because it was disabled.
        for (QPushButton* button : shown->findChildren<QPushButton*>())
            button->setEnabled(true);
        // The Title and Group columns are taken now and compared at the end, so any change to the
        // records made by an Enter fails the test.
        const QStringList titles = driver::column(*m_program, "Title");
        const QStringList groups = driver::column(*m_program, "Group");

        const QList<QWidget*> boxes = textBoxes(shown);
        QStringList tried;
        for (QWidget* box : boxes)
            tried << nameOf(box);
        for (const QString& name : walked)
            QVERIFY2(tried.contains(name), qPrintable(name + " not walked: " + tried.join(' ')));

        // Return is sent with no modifier and the keypad Enter with KeypadModifier.
        const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
            {Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Enter, Qt::KeypadModifier}};
        for (QWidget* box : boxes) {
            for (const auto& [key, modifiers] : keys) {
                // A fresh spy and cleared dialogs for each key, so a failure names the one box and
                // key that caused it.
                CommandSpy spy;
                m_program->dialogs.clear();
                pressEnter(shown, box, key, modifiers);
                const QString where = nameOf(box) + (key == Qt::Key_Enter ? " (keypad)" : "");
                QVERIFY2(spy.fired.isEmpty(),
                         qPrintable(where + " pressed " + spy.fired.join(QLatin1Char(' '))));
                QVERIFY2(m_program->dialogs.fileDialogs.isEmpty(), qPrintable(where));
                // Boxes listed in ownEnter may ask for a box of their own; every other box may
                // not.
                if (!ownEnter.contains(nameOf(box)))
                    QVERIFY2(m_program->dialogs.boxes.isEmpty(),
                             qPrintable(where + ": " + m_program->dialogs.boxTexts().join('|')));
                QVERIFY2(shown->isVisible(), qPrintable(where + " closed the window"));
            }
        }
        QCOMPARE(driver::column(*m_program, "Title"), titles);
        QCOMPARE(driver::column(*m_program, "Group"), groups);
    }

    // The reported case step by step: Enter in "From group" and again opens no question and
    // deletes nothing; Enter in the Title limit and in the API key box leaves the limits alone.
    void reportedCases() {
        showWindow(QStringLiteral("groups"));
        GroupFrm->FromGroupCombo->setCurrentText(QStringLiteral("Nature"));
        GroupFrm->ToGroupCombo->setCurrentText(QStringLiteral("sea"));
        // Yes is queued as the answer to any question. If Enter asked to confirm a delete, the
        // delete would go ahead, so the unchanged Group column shows that no question was asked,
        // even on the second press.
        m_program->dialogs.answerNext(platform::BoxResult::Yes);
        pressEnter(GroupFrm, GroupFrm->FromGroupCombo, Qt::Key_Return, Qt::NoModifier);
        pressEnter(GroupFrm, GroupFrm->FromGroupCombo, Qt::Key_Return, Qt::NoModifier);
        QVERIFY(m_program->dialogs.boxes.isEmpty());
        QCOMPARE(driver::column(*m_program, "Group"), QStringList({"Nature", "Nature", "sea"}));
        GroupFrm->hide();

        showWindow(QStringLiteral("settings"));
        // The new limits are typed into the settings form only. Form1 must keep its values
        // afterwards, which shows that Enter in these boxes applied nothing.
        SettingsFrm->TitleMax->setValue(120);
        SettingsFrm->DescriptionMax->setValue(300);
        pressEnter(SettingsFrm, SettingsFrm->TitleMax, Qt::Key_Return, Qt::NoModifier);
        SettingsFrm->edtAPIKey->setText(QStringLiteral("new-key"));
        pressEnter(SettingsFrm, SettingsFrm->edtAPIKey, Qt::Key_Return, Qt::NoModifier);
        QCOMPARE(SettingsFrm->TitleMax->value(), 120);
        QCOMPARE(SettingsFrm->DescriptionMax->value(), 300);
        QCOMPARE(Form1->TitleMax, 80);
        QCOMPARE(Form1->APIKey, QStringLiteral("test-key"));
        QVERIFY(SettingsFrm->isVisible());
    }

    // A button that holds the focus is still pressed by Enter, in the dialogs as in the
    // word-list editor.
    void enterPressesTheFocusedButton_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("button");
        QTest::newRow("settings: Reset AI Counter") << "settings"
                                                    << "btnResetAICount";
        QTest::newRow("groups: Close") << "groups"
                                       << "CloseBtn";
        QTest::newRow("word lists: Add") << "words"
                                         << "btnAdd";
    }
    // QSignalSpy counts the clicked signal. Return on a button focused with the Tab reason must
    // press it exactly once.
    void enterPressesTheFocusedButton() {
        QFETCH(QString, window);
        QFETCH(QString, button);
        QWidget* shown = showWindow(window);
        auto* target = shown->findChild<QPushButton*>(button);
        QVERIFY(target);
        QSignalSpy clicked(target, &QAbstractButton::clicked);
        target->setFocus(Qt::TabFocusReason);
        QTest::keyClick(target, Qt::Key_Return);
        QCOMPARE(clicked.count(), 1);
    }

    // The boxes whose own handlers act on Enter still do.
    void ownEnterHandlersStillWork_data() {
        QTest::addColumn<QString>("box");
        QTest::newRow("title search") << "cxTextEdit4";
        QTest::newRow("tag search") << "cxTextEdit5";
        QTest::newRow("summary search") << "cxTextEdit7";
        QTest::newRow("add and check") << "cxCheckEdit";
        QTest::newRow("tagger add and check") << "tagger cxCheckEdit";
        QTest::newRow("search in the summary") << "SearchEdit2";
        QTest::newRow("replace") << "ReplaceEdit1";
        QTest::newRow("search word in the viewer") << "SearchEdit1";
        QTest::newRow("word") << "edtWord";
        QTest::newRow("correction") << "edtWordCorrect";
        QTest::newRow("blacklisted word") << "edtBlacklisted";
    }
    void ownEnterHandlersStillWork() {
        QFETCH(QString, box);
        // Each case fills the box, presses Return through pressEnter, and checks the effect that
        // box's own handler has.
        const auto enter = [](QWidget* window, QLineEdit* edit, const QString& text) {
            edit->setText(text);
            pressEnter(window, edit, Qt::Key_Return, Qt::NoModifier);
        };
        if (box == QLatin1String("cxTextEdit4")) {
            showWindow(QStringLiteral("search"));
            enter(Form1, Form1->cxTextEdit4, QStringLiteral("Lake"));
            QCOMPARE(driver::resultColumn("Title"), QStringList{"Lake"});
        } else if (box == QLatin1String("cxTextEdit5")) {
            showWindow(QStringLiteral("search"));
            enter(Form1, Form1->cxTextEdit5, QStringLiteral("boat"));
            QCOMPARE(driver::resultColumn("Title"), QStringList{"Harbour"});
        } else if (box == QLatin1String("cxTextEdit7")) {
            showWindow(QStringLiteral("search"));
            enter(Form1, Form1->cxTextEdit7, QStringLiteral("Forest"));
            QCOMPARE(driver::resultColumn("Title"), QStringList{"Forest"});
        } else if (box == QLatin1String("cxCheckEdit")) {
            showWindow(QStringLiteral("create"));
            enter(Form1, Form1->cxCheckEdit, QStringLiteral("sky"));
            QCOMPARE(Form1->cxRichEdit1->plainText(), QStringLiteral("sky"));
        } else if (box == QLatin1String("tagger cxCheckEdit")) {
            showWindow(QStringLiteral("tagger"));
            enter(frmTaggerPro, frmTaggerPro->cxCheckEdit, QStringLiteral("sky"));
            QCOMPARE(frmTaggerPro->memKeywords->plainText(), QStringLiteral("sky"));
        } else if (box == QLatin1String("SearchEdit2")) {
            showWindow(QStringLiteral("create"));
            Form1->cxRichEdit2->setPlainText(QStringLiteral("sea and sea"));
            enter(Form1, Form1->SearchEdit2, QStringLiteral("sea"));
            QCOMPARE(MatchCount, 2);
        } else if (box == QLatin1String("ReplaceEdit1")) {
            showWindow(QStringLiteral("create"));
            // Replace acts on the matches of a search, so SearchEdit2 is searched first, and both
            // occurrences of sea become lake.
            Form1->cxRichEdit2->setPlainText(QStringLiteral("sea and sea"));
            enter(Form1, Form1->SearchEdit2, QStringLiteral("sea"));
            enter(Form1, Form1->ReplaceEdit1, QStringLiteral("lake"));
            QCOMPARE(Form1->cxRichEdit2->plainText(), QStringLiteral("lake and lake"));
        } else if (box == QLatin1String("SearchEdit1")) {
            showWindow(QStringLiteral("search"));
            // Record 2 is located first, before the word is searched for in the viewer.
            QVERIFY(DM->FDQuery1->Locate(QStringLiteral("ID"), 2));
            enter(Form1, Form1->SearchEdit1, QStringLiteral("Lake"));
            QVERIFY(YellowActive);
        } else if (box == QLatin1String("edtWord")) {
            showWindow(QStringLiteral("words"));
            // Enter in the word field moves the focus to the correction field, as it does in the
            // editor's own tests.
            enter(frmDictEditor, frmDictEditor->edtWord, QStringLiteral("colour"));
            QCOMPARE(frmDictEditor->focusWidget(), frmDictEditor->edtWordCorrect);
        } else if (box == QLatin1String("edtWordCorrect")) {
            showWindow(QStringLiteral("words"));
            enter(frmDictEditor, frmDictEditor->edtWordCorrect, QStringLiteral("color"));
            QCOMPARE(frmDictEditor->focusWidget(), frmDictEditor->btnAdd);
        } else if (box == QLatin1String("edtBlacklisted")) {
            showWindow(QStringLiteral("words"));
            const int before = frmDictEditor->tvBlackList->shownRowCount();
            enter(frmDictEditor, frmDictEditor->edtBlacklisted, QStringLiteral("logo"));
            // Enter in the blacklisted field adds exactly one row.
            QCOMPARE(frmDictEditor->tvBlackList->shownRowCount(), before + 1);
        } else {
            QFAIL("unknown box");
        }
    }

private:
    // Replaced in every init and released in cleanup.
    std::unique_ptr<ProgramFixture> m_program;
};

QTEST_MAIN(TestEnterKeys)
#include "tst_enter_keys.moc"
