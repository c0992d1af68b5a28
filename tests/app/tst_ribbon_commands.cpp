// The main window's ribbon: card switches, the mode guard, help and the layout setting.
#include "ProgramFixture.h"
#include "RecordingShell.h"

#include "keyword_db/Unit1.h"
#include "platform/ribbon/Ribbon.h"
#include "platform/widgets/CardPanel.h"
#include "platform/widgets/StatusBar.h"
#include "tagger/AITaggerPro.h"
#include "tagger/AIVidTagger.h"

#include <QAction>
#include <QMenu>
#include <QTest>

namespace {
const QString kEditMode = QStringLiteral(
    "You are in EDIT mode.\rPlease update database or click Cancel button before leaving Create "
    "section!");

// Builds an empty database at the path the program opens and, when settings are given, writes them
// before start so startup reads them. It then starts the program and activates the main window so
// that later key clicks reach it.
void startWithDatabase(ProgramFixture& program, const QByteArray& settings = QByteArray()) {
    program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), {});
    if (!settings.isEmpty())
        program.writeSettings(settings);
    program.start();
    Form1->activateWindow();
}

// Finds a ribbon item among the main window's children by object name. Callers dereference the
// result at once, so every name passed here must exist.
platform::RibbonButton* button(const char* name) {
    return Form1->findChild<platform::RibbonButton*>(QLatin1String(name));
}
} // namespace

class TestRibbonCommands : public QObject {
    Q_OBJECT
private slots:
    // Only creates the program, with no database and no start, so this checks the ribbon as built.
    // Tagging comes first and is active, and it has four groups, each paired with its toolbar; the
    // last group has no caption.
    void ribbonCarriesItsTabsAndItems() {
        ProgramFixture program;
        program.create();
        platform::Ribbon* ribbon = Form1->dxRibbon1;
        QCOMPARE(ribbon->tabCount(), 2);
        QCOMPARE(ribbon->tab(0)->caption(), QStringLiteral("Tagging"));
        QCOMPARE(ribbon->tab(1)->caption(), QStringLiteral("Info"));
        QCOMPARE(ribbon->activeTab(), 0);
        QStringList groups;
        // Each entry joins caption and toolbar name with a slash, so the uncaptioned group appears
        // as "/Exit".
        for (platform::RibbonGroup* g : ribbon->tab(0)->groups())
            groups << g->caption() + '/' + g->toolbarName();
        QCOMPARE(groups, QStringList({QStringLiteral("Create and Search/TaggingToolbar"),
                                      QStringLiteral("Database/Database"),
                                      QStringLiteral("Setting and Tools/SettingsAndTools"),
                                      QStringLiteral("/Exit")}));
        QCOMPARE(button("dxBarLargeButton1")->caption(), QStringLiteral("Create (F1)"));
        QCOMPARE(button("dxBarLargeButton7")->caption(), QStringLiteral("Exit Alt+F4"));
        QVERIFY(button("dxBarLargeButtonAI")->itemVisible()); // made visible at creation
        // Button 13 exists but stays hidden, unlike the AI button.
        QVERIFY(!button("dxBarLargeButton13")->itemVisible());
        QStringList menu;
        // The sub-item's menu is compared by object name and text in order, so adding, renaming or
        // reordering an action changes this list.
        for (QAction* a : button("dxBarSubItem1")->menu()->actions())
            menu << a->objectName() + ':' + a->text();
        QCOMPARE(menu,
                 QStringList({QStringLiteral("NewButton:New"), QStringLiteral("dxBarButton2:Open"),
                              QStringLiteral("dxBarButton3:Save As")}));
    }

    // Which card each card switch leads to, in each mode.
    void cardSwitches_data() {
        // Each row sets the mode panel text and the starting card, clicks one button, and then
        // states the card expected afterwards and whether the edit-mode box appears.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("startOnCreate");
        QTest::addColumn<QString>("buttonName");
        QTest::addColumn<bool>("endOnCreate");
        QTest::addColumn<bool>("message");
        QTest::newRow("create from search")
            << "BROWSE" << false << "dxBarLargeButton1" << true << false;
        QTest::newRow("create on create") << "EDIT" << true << "dxBarLargeButton1" << true << false;
        QTest::newRow("create from search in edit")
            << "EDIT" << false << "dxBarLargeButton1" << true << false;
        QTest::newRow("search from create")
            << "BROWSE" << true << "dxBarLargeButton2" << false << false;
        // Among these rows, only leaving the create card for search while in EDIT is refused: the
        // card stays on create and the box appears once. Switching to create is not guarded even
        // in EDIT.
        QTest::newRow("search in edit") << "EDIT" << true << "dxBarLargeButton2" << true << true;
        QTest::newRow("search on search")
            << "BROWSE" << false << "dxBarLargeButton2" << false << false;
    }
    void cardSwitches() {
        QFETCH(QString, mode);
        QFETCH(bool, startOnCreate);
        QFETCH(QString, buttonName);
        QFETCH(bool, endOnCreate);
        QFETCH(bool, message);
        ProgramFixture program;
        startWithDatabase(program);
        // Setting the mode panel's text is all this test does to put the window into BROWSE or
        // EDIT.
        Form1->StatusBar1->setPanelText(TForm1::ModePanel, mode);
        Form1->CardPanel1->setActiveCard(startOnCreate ? Form1->CreateCard : Form1->SearchCard);
        // The row's name goes through Latin-1 because button() takes a C string.
        button(buttonName.toLatin1().constData())->click();
        QCOMPARE(Form1->CardPanel1->ActiveCard(),
                 endOnCreate ? Form1->CreateCard : Form1->SearchCard);
        // An empty list means no message box was shown; a refusal must produce exactly the
        // edit-mode text.
        QCOMPARE(program.dialogs.boxTexts(), message ? QStringList{kEditMode} : QStringList{});
    }

    void modeGuardOfTheDialogs_data() {
        QTest::addColumn<QString>("buttonName");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<bool>("guarded");
        // Settings, backup and groups are refused in EDIT, while the info center opens in either
        // mode.
        QTest::newRow("settings") << "dxBarLargeButton8"
                                  << "SettingsFrm" << true;
        QTest::newRow("backup") << "dxBarLargeButton9"
                                << "BackupForm" << true;
        QTest::newRow("groups") << "dxBarLargeButton12"
                                << "GroupFrm" << true;
        QTest::newRow("info center") << "dxBarLargeButton4"
                                     << "AboutFrm" << false;
    }
    void modeGuardOfTheDialogs() {
        QFETCH(QString, buttonName);
        QFETCH(QString, dialog);
        QFETCH(bool, guarded);
        // Each mode gets its own fixture and start, so nothing shown in the BROWSE pass can carry
        // over into the EDIT pass.
        for (const QString& mode : {QStringLiteral("BROWSE"), QStringLiteral("EDIT")}) {
            ProgramFixture program;
            startWithDatabase(program);
            Form1->StatusBar1->setPanelText(TForm1::ModePanel, mode);
            const bool refused = guarded && mode == QStringLiteral("EDIT");
            // The returned list is compared with the dialog's object name, so it holds the modal
            // windows that appeared during the click. A refused click must show none of them and
            // only the edit-mode box.
            const QStringList shown =
                closeModalsDuring([&] { button(buttonName.toLatin1().constData())->click(); });
            QCOMPARE(shown, refused ? QStringList{} : QStringList{dialog});
            QCOMPARE(program.dialogs.boxTexts(), refused ? QStringList{kEditMode} : QStringList{});
        }
    }

    // Even in EDIT, the AI button opens the tagger as a modeless window and leaves the video
    // tagger hidden.
    void taggerWindowsAreModeless() {
        ProgramFixture program;
        // With a key stored the tagger shows no box of its own.
        startWithDatabase(program, "[AISettings]\r\nGeminiKey=test-key\r\n");
        Form1->StatusBar1->setPanelText(TForm1::ModePanel, QStringLiteral("EDIT"));
        button("dxBarLargeButtonAI")->click();
        QVERIFY(frmTaggerPro->isVisible());
        QVERIFY(!frmTaggerPro->isModal());
        QVERIFY(program.dialogs.boxes.isEmpty());
        QVERIFY(!frmAIVidTagger->isVisible());
    }

    void shortcuts_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("effect");
        QTest::newRow("F1 create") << int(Qt::Key_F1) << int(Qt::NoModifier) << "create";
        QTest::newRow("F2 search") << int(Qt::Key_F2) << int(Qt::NoModifier) << "search";
        QTest::newRow("F3 tagger") << int(Qt::Key_F3) << int(Qt::NoModifier) << "tagger";
        // F4 has no binding, so the card stays on search and nothing opens.
        QTest::newRow("F4 nothing") << int(Qt::Key_F4) << int(Qt::NoModifier) << "none";
        QTest::newRow("Ctrl+Q exit") << int(Qt::Key_Q) << int(Qt::ControlModifier) << "exit";
    }
    void shortcuts() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, effect);
        ProgramFixture program;
        startWithDatabase(program);
        // Search from the create card, create from the search card.
        Form1->CardPanel1->setActiveCard(effect == QStringLiteral("search") ? Form1->CreateCard
                                                                            : Form1->SearchCard);
        // The key click goes to the main window, so the test waits for it to be active before
        // sending it.
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        QTest::keyClick(Form1, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCoreApplication::processEvents();
        QWidget* card = Form1->CardPanel1->ActiveCard();
        QCOMPARE(card == Form1->CreateCard, effect == QStringLiteral("create"));
        QCOMPARE(frmTaggerPro->isVisible(), effect == QStringLiteral("tagger"));
        // Only Ctrl+Q hides the main window; every other row leaves it shown.
        QCOMPARE(Form1->isVisible(), effect != QStringLiteral("exit"));
        QVERIFY(!frmAIVidTagger->isVisible());
    }

    void helpOpensTheIntroductionPage() {
        ProgramFixture program;
        RecordingShell shell;
        program.folder.write(QStringLiteral("Help/Introduction/index.html"), "<html></html>");
        startWithDatabase(program);
        // The help button sits on the Info tab, which is made active before the click.
        Form1->dxRibbon1->setActiveTab(1);
        button("dxBarLargeButton5")->click();
        // The shell is asked once, with the page's full path inside the program folder, and no box
        // appears.
        QCOMPARE(shell.targets,
                 QStringList{program.folder.file(QStringLiteral("Help/Introduction/index.html"))});
        QVERIFY(program.dialogs.boxes.isEmpty());
    }

    void helpMessages_data() {
        QTest::addColumn<bool>("pagePresent");
        QTest::addColumn<quint32>("failure");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing page")
            << false << quint32(0) << "Help file not found at: %1Help/Settings/index.html";
        QTest::newRow("shell fails")
            << true << quint32(31) << "Failed to launch browser. System Error Code: 31";
    }
    void helpMessages() {
        QFETCH(bool, pagePresent);
        QFETCH(quint32, failure);
        QFETCH(QString, message);
        ProgramFixture program;
        RecordingShell shell;
        if (failure)
            shell.failWith(failure);
        // A readme makes the topic folder exist without index.html, so the "missing page" row
        // tests a missing page, not a missing folder.
        program.folder.write(QStringLiteral("Help/Settings/readme.txt"), "no index here");
        if (pagePresent)
            program.folder.write(QStringLiteral("Help/Settings/index.html"), "<html></html>");
        startWithDatabase(program);
        Form1->ShowHTMLHelp(QStringLiteral("Settings"));
        // Each row expects exactly one box: either the not-found text with the folder path or the
        // launch-failure text.
        QCOMPARE(program.dialogs.boxTexts(), QStringList{message.contains(QLatin1String("%1"))
                                                             ? message.arg(program.folder.path())
                                                             : message});
        // With no page the shell is never asked; a failing shell is still asked once.
        QCOMPARE(shell.targets.size(), pagePresent ? 1 : 0);
    }

    void ribbonLayoutSetting_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("applied");
        // Only the stored values 1 and 2 are applied. An absent key, 3, -1 and non-numeric text
        // all leave layout 0.
        QTest::newRow("absent") << QByteArray() << 0;
        QTest::newRow("classic") << QByteArray("[Ribbon]\r\nLayout=1\r\n") << 1;
        QTest::newRow("simplified") << QByteArray("[Ribbon]\r\nLayout=2\r\n") << 2;
        QTest::newRow("three ignored") << QByteArray("[Ribbon]\r\nLayout=3\r\n") << 0;
        QTest::newRow("minus one ignored") << QByteArray("[Ribbon]\r\nLayout=-1\r\n") << 0;
        QTest::newRow("text ignored") << QByteArray("[Ribbon]\r\nLayout=wide\r\n") << 0;
    }
    void ribbonLayoutSetting() {
        QFETCH(QByteArray, stored);
        QFETCH(int, applied);
        ProgramFixture program;
        startWithDatabase(program, stored);
        QCOMPARE(Form1->dxRibbon1->layout(), applied);
        // The user switches through the ribbon's own menu; the close writes what is in force.
        const int chosen = (applied + 1) % 3;
        Form1->dxRibbon1->setLayout(chosen);
        QVERIFY(program.close());
        // The check is on the exact bytes, so Layout must directly follow the [Ribbon] header
        // line.
        QVERIFY(program.settings().contains("[Ribbon]\r\nLayout=" + QByteArray::number(chosen) +
                                            "\r\n"));
    }

    // A double-click on the Info tab must not collapse the ribbon: its height stays the same and
    // the tab stays visible.
    void doubleClickOnATabKeepsTheRibbon() {
        ProgramFixture program;
        startWithDatabase(program);
        const int height = Form1->dxRibbon1->height();
        platform::RibbonTabBar* bar = Form1->dxRibbon1->tabBar();
        // The double-click lands at the centre of the second tab's rectangle within the tab bar.
        QTest::mouseDClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(1).center());
        QCoreApplication::processEvents();
        QCOMPARE(Form1->dxRibbon1->height(), height);
        QVERIFY(Form1->dxRibbon1->tab(1)->isVisible());
    }

    void bothExitsClose_data() {
        QTest::addColumn<QString>("buttonName");
        QTest::newRow("Exit (Ctrl+Q)") << "dxBarLargeButton11";
        QTest::newRow("Exit Alt+F4") << "dxBarLargeButton7";
    }
    void bothExitsClose() {
        QFETCH(QString, buttonName);
        ProgramFixture program;
        startWithDatabase(program);
        // EDIT mode is set to show that neither exit is subject to the mode guard.
        Form1->StatusBar1->setPanelText(TForm1::ModePanel, QStringLiteral("EDIT"));
        button(buttonName.toLatin1().constData())->click();
        QVERIFY(!Form1->isVisible());
        // Closing the program writes SpellIni.ini into its folder.
        QVERIFY(program.folder.exists(QStringLiteral("SpellIni.ini")));
    }
};

QTEST_MAIN(TestRibbonCommands)
#include "tst_ribbon_commands.moc"
