// The ribbon: card switches, the database menu, the dialogs, help and the exits.
#include "keyword_db/Unit1.h"

#include "common/AppPaths.h"
#include "common/SettingsKeys.h"
#include "keyword_db/AboutUnit.h"
#include "keyword_db/BackupUnit.h"
#include "keyword_db/GroupUnit.h"
#include "keyword_db/RibbonIcons.h"
#include "keyword_db/SettingsUnit.h"
#include "platform/core/Dialogs.h"
#include "platform/core/Error.h"
#include "platform/core/HandlerGuard.h"
#include "platform/core/Shell.h"
#include "platform/files/IniFile.h"
#include "platform/ribbon/Ribbon.h"
#include "platform/widgets/CardPanel.h"
#include "platform/widgets/StatusBar.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>

using platform::RibbonButton;

// Builds the ribbon's two tabs, Tagging and then Info, and keeps every button in a member so its
// handler can be wired at the end. The handlers are connected only after all buttons exist. The
// three Database menu entries are QActions, so they connect through triggered, while the large
// buttons connect through QToolButton::clicked.
void TForm1::buildRibbon() {
    dxRibbon1 = new platform::Ribbon(this);
    dxRibbon1->setObjectName(QStringLiteral("dxRibbon1"));
    // The ribbon widget itself takes no keyboard focus by click or Tab, so reaching a button does
    // not pull focus away from the editor being typed in.
    dxRibbon1->setFocusPolicy(Qt::NoFocus);

    using keyword_db::ribbonIcon;
    platform::RibbonTab* tagging = dxRibbon1->addTab(QStringLiteral("Tagging"));

    platform::RibbonGroup* createSearch =
        tagging->addGroup(QStringLiteral("Create and Search"), QStringLiteral("TaggingToolbar"));
    dxBarLargeButton1 = createSearch->addLargeButton(QStringLiteral("dxBarLargeButton1"),
                                                     QStringLiteral("Create (F1)"),
                                                     ribbonIcon(QStringLiteral("create")));
    // F1, F2 and F3 are real shortcuts set on the buttons. The text in each caption only displays
    // the key.
    dxBarLargeButton1->setShortcut(QKeySequence(Qt::Key_F1));
    dxBarLargeButton2 = createSearch->addLargeButton(QStringLiteral("dxBarLargeButton2"),
                                                     QStringLiteral("Search (F2)"),
                                                     ribbonIcon(QStringLiteral("search")));
    dxBarLargeButton2->setShortcut(QKeySequence(Qt::Key_F2));
    dxBarLargeButtonAI = createSearch->addLargeButton(QStringLiteral("dxBarLargeButtonAI"),
                                                      QStringLiteral("AI Image (F3)"),
                                                      ribbonIcon(QStringLiteral("ai-image")));
    dxBarLargeButtonAI->setShortcut(QKeySequence(Qt::Key_F3));
    // Both AI buttons start hidden but are still connected below, so making one visible is all it
    // takes for it to work.
    dxBarLargeButtonAI->setVisible(false);
    dxBarLargeButton13 = createSearch->addLargeButton(QStringLiteral("dxBarLargeButton13"),
                                                      QStringLiteral("AI Video (F4)"),
                                                      ribbonIcon(QStringLiteral("ai-video")));
    dxBarLargeButton13->setVisible(false);

    platform::RibbonGroup* database =
        tagging->addGroup(QStringLiteral("Database"), QStringLiteral("Database"));
    // The drop-down holds New, Open and Save As as menu items rather than buttons.
    dxBarSubItem1 =
        database->addDropDown(QStringLiteral("dxBarSubItem1"), QStringLiteral("Database"),
                              ribbonIcon(QStringLiteral("database")));
    NewButton = dxBarSubItem1->addMenuItem(QStringLiteral("NewButton"), QStringLiteral("New"),
                                           ribbonIcon(QStringLiteral("new")));
    dxBarButton2 = dxBarSubItem1->addMenuItem(
        QStringLiteral("dxBarButton2"), QStringLiteral("Open"), ribbonIcon(QStringLiteral("open")));
    dxBarButton3 =
        dxBarSubItem1->addMenuItem(QStringLiteral("dxBarButton3"), QStringLiteral("Save As"),
                                   ribbonIcon(QStringLiteral("save-as")));

    platform::RibbonGroup* tools =
        tagging->addGroup(QStringLiteral("Setting and Tools"), QStringLiteral("SettingsAndTools"));
    dxBarLargeButton8 =
        tools->addLargeButton(QStringLiteral("dxBarLargeButton8"), QStringLiteral("Settings"),
                              ribbonIcon(QStringLiteral("settings")));
    dxBarLargeButton10 = tools->addLargeButton(QStringLiteral("dxBarLargeButton10"),
                                               QStringLiteral("Database Maintenance"),
                                               ribbonIcon(QStringLiteral("maintenance")));
    dxBarLargeButton9 = tools->addLargeButton(QStringLiteral("dxBarLargeButton9"),
                                              QStringLiteral("Backup and Restore"),
                                              ribbonIcon(QStringLiteral("backup")));
    dxBarLargeButton12 =
        tools->addLargeButton(QStringLiteral("dxBarLargeButton12"), QStringLiteral("Group Admin"),
                              ribbonIcon(QStringLiteral("group-admin")));

    // This group has an empty caption; only its second name is given.
    platform::RibbonGroup* exitGroup = tagging->addGroup(QString(), QStringLiteral("Exit"));
    dxBarLargeButton11 = exitGroup->addLargeButton(QStringLiteral("dxBarLargeButton11"),
                                                   QStringLiteral("Exit (Ctrl+Q)"),
                                                   ribbonIcon(QStringLiteral("exit")));
    // Only this Exit button has a shortcut. The Info tab's Exit, captioned Alt+F4, gets none here.
    dxBarLargeButton11->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    platform::RibbonTab* info = dxRibbon1->addTab(QStringLiteral("Info"));
    platform::RibbonGroup* application =
        info->addGroup(QStringLiteral("Application"), QStringLiteral("Application"));
    dxBarLargeButton4 = application->addLargeButton(QStringLiteral("dxBarLargeButton4"),
                                                    QStringLiteral("Info Center"),
                                                    ribbonIcon(QStringLiteral("info")));
    dxBarLargeButton5 =
        application->addLargeButton(QStringLiteral("dxBarLargeButton5"), QStringLiteral("Help"),
                                    ribbonIcon(QStringLiteral("help")));
    application->addSeparator();
    dxBarLargeButton7 = application->addLargeButton(QStringLiteral("dxBarLargeButton7"),
                                                    QStringLiteral("Exit Alt+F4"),
                                                    ribbonIcon(QStringLiteral("exit")));
    // Index 0 is Tagging, because it was added first, so the window opens on that tab.
    dxRibbon1->setActiveTab(0);

    platform::connectHandler(dxBarLargeButton1, &QToolButton::clicked, this,
                             &TForm1::dxBarLargeButton1Click);
    platform::connectHandler(dxBarLargeButton2, &QToolButton::clicked, this,
                             &TForm1::dxBarLargeButton2Click);
    platform::connectHandler(dxBarLargeButtonAI, &QToolButton::clicked, this,
                             &TForm1::dxBarLargeButtonAIClick);
    platform::connectHandler(dxBarLargeButton13, &QToolButton::clicked, this,
                             &TForm1::dxBarLargeButton13Click);
    platform::connectHandler(NewButton, &QAction::triggered, this, &TForm1::NewButtonClick);
    platform::connectHandler(dxBarButton2, &QAction::triggered, this, &TForm1::dxBarButton2Click);
    platform::connectHandler(dxBarButton3, &QAction::triggered, this, &TForm1::dxBarButton3Click);
    platform::connectHandler(dxBarLargeButton8, &QToolButton::clicked, this,
                             &TForm1::dxBarLargeButton8Click);
    platform::connectHandler(dxBarLargeButton10, &QToolButton::clicked, this,
                             &TForm1::dxBarLargeButton10Click);
    platform::connectHandler(dxBarLargeButton9, &QToolButton::clicked, this,
                             &TForm1::dxBarLargeButton9Click);
    platform::connectHandler(dxBarLargeButton12, &QToolButton::clicked, this,
                             &TForm1::dxBarLargeButton12Click);
    platform::connectHandler(dxBarLargeButton11, &QToolButton::clicked, this,
                             &TForm1::dxBarLargeButton11Click);
    platform::connectHandler(dxBarLargeButton4, &QToolButton::clicked, this,
                             &TForm1::dxBarLargeButton4Click);
    platform::connectHandler(dxBarLargeButton5, &QToolButton::clicked, this,
                             &TForm1::dxBarLargeButton5Click);
    platform::connectHandler(dxBarLargeButton7, &QToolButton::clicked, this,
                             &TForm1::dxBarLargeButton7Click);
}

// Returns the ribbon's current layout value, which applyRibbonLayoutSetting can later take back
// from the settings.
int TForm1::ribbonLayout() const {
    return dxRibbon1->layout();
}

// Changes the layout only when the settings hold the key. read falls back to the current layout,
// and a value that fails isValidLayout is ignored. In either case the ribbon keeps the layout it
// already has.
void TForm1::applyRibbonLayoutSetting(const platform::IniFile& ini) {
    namespace settings = common::settings;
    if (!settings::exists(ini, settings::RibbonLayout))
        return;
    const int layout = settings::read(ini, settings::RibbonLayout, dxRibbon1->layout());
    if (platform::Ribbon::isValidLayout(layout))
        dxRibbon1->setLayout(layout);
}

void TForm1::dxBarLargeButton1Click() {
    // An edit always takes place on the create card, so going there needs no mode check.
    showCreateCard();
}

// Switches to the search card only from the create card in BROWSE mode. In EDIT mode the user gets
// the edit-mode message. Any other case does nothing, for example pressing F2 while already on the
// search card in BROWSE.
void TForm1::dxBarLargeButton2Click() {
    const QString mode = editMode();
    if (CardPanel1->ActiveCard() == CreateCard && mode == QStringLiteral("BROWSE"))
        CardPanel1->setActiveCard(SearchCard);
    else if (mode == QStringLiteral("EDIT"))
        platform::showMessage(editModeMessage());
}

// The form only emits the request here; whatever answers it is connected elsewhere.
void TForm1::dxBarLargeButtonAIClick() {
    emit taggerRequested();
}

void TForm1::dxBarLargeButton13Click() {
    emit videoTaggerRequested();
}

// The dialog runs modally only in BROWSE mode, and exec blocks until it closes. Any other mode,
// EDIT included, gets the edit-mode message instead, so settings, backup and group admin cannot
// open over an unfinished edit.
void TForm1::showGuarded(QDialog* dialog) {
    if (editMode() == QStringLiteral("BROWSE"))
        dialog->exec();
    else
        platform::showMessage(editModeMessage());
}

void TForm1::dxBarLargeButton8Click() {
    showGuarded(SettingsFrm);
}
void TForm1::dxBarLargeButton9Click() {
    showGuarded(BackupForm);
}
void TForm1::dxBarLargeButton12Click() {
    showGuarded(GroupFrm);
}
// Info Center is not guarded and opens in any mode.
void TForm1::dxBarLargeButton4Click() {
    AboutFrm->exec();
}
// Help always opens the Introduction topic folder.
void TForm1::dxBarLargeButton5Click() {
    ShowHTMLHelp(QStringLiteral("Introduction"));
}
// Both Exit buttons call close(), so they take the same path as closing the window itself.
void TForm1::dxBarLargeButton11Click() {
    close();
}
void TForm1::dxBarLargeButton7Click() {
    close();
}

// programFolder is joined with no separator after it, so it has to end in one. For example, a
// folder of "C:\App\" and the topic "Introduction" give "C:\App\Help\Introduction\index.html".
void TForm1::ShowHTMLHelp(const QString& TopicFolder) {
    const QString path = common::programFolder() + QStringLiteral("Help") + QDir::separator() +
                         TopicFolder + QDir::separator() + QStringLiteral("index.html");
    // Checking that the file exists first means a missing file is reported with its full path,
    // instead of surfacing as a shell error code.
    if (!QFileInfo::exists(path)) {
        platform::showMessage(QStringLiteral("Help file not found at: ") + path);
        return;
    }
    // The file is handed to the shell's default handler. On failure the numeric error code is
    // shown, because there is no text for it.
    const platform::ShellResult result = platform::Shell::instance().open(path);
    if (!result.ok)
        platform::showMessage(QStringLiteral("Failed to launch browser. System Error Code: ") +
                              QString::number(result.errorCode));
}
