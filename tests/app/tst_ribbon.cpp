/*
 * Exercises the ribbon widget with a Qt Test suite. Each slot builds its own RibbonWindow, which
 * lays a two-tab ribbon above a line edit and appends the objectName of every clicked button or
 * triggered menu item to `fired`. The slot then drives the ribbon with synthetic mouse and key
 * events and checks tabs, layouts, sizes, shortcuts, overflow and painted icons against `fired`
 * and widget state. chooseFromPopup picks an entry from a button's pop-up menu through a timer
 * queued before the click. findOpaquePixels locates an icon inside a grabbed picture. Slots that
 * check visibility, painting or keys call showActive first, because isVisible stays false until
 * the window is shown.
 */
#include "keyword_db/RibbonIcons.h"
#include "platform/ribbon/Ribbon.h"

#include "PostedEvents.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

using platform::Ribbon;
using platform::RibbonButton;

namespace {

// A window with the program's ribbon above an editor that can hold the focus. Every button and
// menu item records its objectName in `fired` when it runs.
class RibbonWindow {
public:
    // Adds the tabs and groups in the order the structure checks expect: tab 0 Tagging, tab 1
    // Info. It creates 13 RibbonButtons in all, counting the drop-down. The AI image button stays
    // hidden until the last line, which applies showAiImage. The AI video button is never shown.
    explicit RibbonWindow(bool showAiImage = true) {
        window.resize(900, 400);
        // The layout, ribbon and editor are all parented to `window`, so the raw pointers stored
        // below stay valid for as long as this object lives.
        auto* column = new QVBoxLayout(&window);
        ribbon = new Ribbon(&window);
        column->addWidget(ribbon);
        editor = new QLineEdit(&window);
        editor->setObjectName(QStringLiteral("editor"));
        column->addWidget(editor);

        platform::RibbonTab* tagging = ribbon->addTab(QStringLiteral("Tagging"));
        // The second string is the group's name, which captionOf and the tests pass to
        // findChild<RibbonGroup*> to reach the group.
        platform::RibbonGroup* createSearch = tagging->addGroup(QStringLiteral("Create and Search"),
                                                                QStringLiteral("TaggingToolbar"));
        // F1 and F2 are the keys that keysFireTheirButtons sends to check that the right names
        // land in `fired`.
        button(createSearch, "dxBarLargeButton1", "Create (F1)", "create", Qt::Key_F1);
        button(createSearch, "dxBarLargeButton2", "Search (F2)", "search", Qt::Key_F2);
        RibbonButton* ai =
            button(createSearch, "dxBarLargeButtonAI", "AI Image (F3)", "ai-image", Qt::Key_F3);
        ai->setVisible(false); // designed hidden
        // Never made visible; its key proves that a hidden item does not answer it.
        RibbonButton* video =
            button(createSearch, "dxBarLargeButton13", "AI Video (F4)", "ai-video", Qt::Key_F4);
        video->setVisible(false);

        platform::RibbonGroup* database =
            tagging->addGroup(QStringLiteral("Database"), QStringLiteral("Database"));
        // Only the drop-down's menu items are connected to `fired`; clicking the drop-down button
        // itself records nothing.
        dropDown =
            database->addDropDown(QStringLiteral("dxBarSubItem1"), QStringLiteral("Database"),
                                  keyword_db::ribbonIcon("database"));
        for (const auto& [name, caption] : {std::pair{"NewButton", "New"},
                                            {"dxBarButton2", "Open"},
                                            {"dxBarButton3", "Save As"}}) {
            QAction* item = dropDown->addMenuItem(QString::fromLatin1(name), caption);
            // The name is copied into the lambda as a QString because the structured binding ends
            // with each loop pass.
            QObject::connect(item, &QAction::triggered,
                             [this, n = QString::fromLatin1(name)] { fired << n; });
        }

        platform::RibbonGroup* tools = tagging->addGroup(QStringLiteral("Setting and Tools"),
                                                         QStringLiteral("SettingsAndTools"));
        button(tools, "dxBarLargeButton8", "Settings", "settings");
        button(tools, "dxBarLargeButton10", "Database Maintenance", "maintenance");
        button(tools, "dxBarLargeButton9", "Backup and Restore", "backup");
        button(tools, "dxBarLargeButton12", "Group Admin", "group-admin");

        // The empty caption is why this group reports "Exit=" and never shows its caption label.
        platform::RibbonGroup* exit = tagging->addGroup(QString(), QStringLiteral("Exit"));
        button(exit, "dxBarLargeButton11", "Exit (Ctrl+Q)", "exit",
               QKeySequence(Qt::CTRL | Qt::Key_Q));

        platform::RibbonTab* info = ribbon->addTab(QStringLiteral("Info"));
        platform::RibbonGroup* application =
            info->addGroup(QStringLiteral("Application"), QStringLiteral("Application"));
        button(application, "dxBarLargeButton4", "Info Center", "info");
        button(application, "dxBarLargeButton5", "Help", "help");
        application->addSeparator();
        // Shares the "exit" icon with the Tagging tab's exit button but gets no key, so Ctrl+Q
        // belongs to dxBarLargeButton11 alone.
        button(application, "dxBarLargeButton7", "Exit Alt+F4", "exit");

        // The program makes the AI image command visible while it creates the main window.
        ai->setVisible(showAiImage);
    }

    // Returns false when the window does not become active within QTest's default wait; callers
    // wrap it in QVERIFY so the slot stops there.
    bool showActive() {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }

    // Returns nullptr for an unknown name, and the tests dereference the result directly, so the
    // names used must match those given in the constructor.
    RibbonButton* find(const QString& name) const { return window.findChild<RibbonButton*>(name); }
    // Returns nullptr when no group has that name or the group has no child label named
    // RibbonGroupCaption.
    QLabel* captionOf(const QString& toolbar) const {
        auto* group = window.findChild<platform::RibbonGroup*>(toolbar);
        return group ? group->findChild<QLabel*>(QStringLiteral("RibbonGroupCaption")) : nullptr;
    }

    // Held by value, so destroying a RibbonWindow destroys the whole widget tree with it.
    QWidget window;
    Ribbon* ribbon = nullptr;
    QLineEdit* editor = nullptr;
    RibbonButton* dropDown = nullptr;
    // Names are appended in firing order and repeats are kept, so a count shows how often an item
    // ran.
    QStringList fired;

private:
    // Converts the Latin-1 literals and sets a shortcut only when a key was given, so buttons
    // without one report an empty QKeySequence. The `clicked` connection puts the name into
    // `fired`, whether the button was pressed with the mouse or by its key, as the key tests
    // expect.
    RibbonButton* button(platform::RibbonGroup* group, const char* name, const char* caption,
                         const char* icon, const QKeySequence& key = QKeySequence()) {
        const QString objectName = QString::fromLatin1(name);
        RibbonButton* b = group->addLargeButton(objectName, QString::fromLatin1(caption),
                                                keyword_db::ribbonIcon(QString::fromLatin1(icon)));
        if (!key.isEmpty())
            b->setShortcut(key);
        QObject::connect(b, &QToolButton::clicked, [this, objectName] { fired << objectName; });
        return b;
    }
};

// Opens a button's pop-up menu the way the user does and clicks the entry with the given text.
// Returns false when no menu came up or the entry was missing.
bool chooseFromPopup(QToolButton* button, const QString& text) {
    bool chosen = false;
    // The timer is queued before the click so that it fires from whatever event loop runs once the
    // menu is open. The button is the timer's context, so the lambda is dropped if the button goes
    // away. `chosen` is captured by reference and read after the click returns.
    QTimer::singleShot(0, button, [&] {
        // With no pop-up open, `chosen` stays false and the function reports failure.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions()) {
            if (action->text() == text) {
                // Clicking the centre of the entry's rectangle triggers the action and closes the
                // menu, just as a user's click would.
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                chosen = true;
                break;
            }
        }
        // Closing the menu when the entry is missing lets the click and the wait below end instead
        // of leaving the pop-up open.
        if (!chosen)
            menu->close();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    // Waits up to 2000 ms for every pop-up to close; both conditions must hold for success.
    const bool closed =
        QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 2000);
    return chosen && closed;
}

// Where the template's fully opaque pixels reappear in the picture, or (-1, -1).
QPoint findOpaquePixels(const QImage& picture, const QImage& icon) {
    // Both images are converted to ARGB32 so that pixel() returns comparable QRgb values whatever
    // format the sources had.
    const QImage pic = picture.convertToFormat(QImage::Format_ARGB32);
    const QImage tpl = icon.convertToFormat(QImage::Format_ARGB32);
    // Counts the template's fully opaque pixels; only these take part in the match, so transparent
    // margins around the icon are ignored.
    int opaque = 0;
    for (int y = 0; y < tpl.height(); ++y)
        for (int x = 0; x < tpl.width(); ++x)
            opaque += qAlpha(tpl.pixel(x, y)) == 255;
    // Tries every offset at which the template fits entirely inside the picture. If the picture is
    // smaller than the template in either direction, no offset is tried and (-1, -1) results.
    for (int oy = 0; oy + tpl.height() <= pic.height(); ++oy) {
        for (int ox = 0; ox + tpl.width() <= pic.width(); ++ox) {
            int same = 0;
            for (int y = 0; y < tpl.height(); ++y)
                for (int x = 0; x < tpl.width(); ++x) {
                    const QRgb t = tpl.pixel(x, y);
                    // A pixel matches only when its whole QRgb, alpha included, equals the
                    // template's, so a blended or tinted pixel counts as different.
                    if (qAlpha(t) == 255 && pic.pixel(ox + x, oy + y) == t)
                        ++same;
                }
            // Accepts the first offset, in row-major order, where at least nine tenths of the
            // opaque pixels match. For example, with 200 opaque pixels, 180 matches pass because
            // 1800 >= 1800, while 179 matches fail. The `opaque > 0` guard stops a fully
            // transparent template from matching at every offset.
            if (opaque > 0 && same * 10 >= opaque * 9)
                return {ox, oy};
        }
    }
    return {-1, -1};
}

} // namespace

// QTest runs each private slot in declaration order. A slot named with `_data` supplies rows for
// the slot of the same name without that suffix, which QFETCHes them column by column.
class TestRibbon : public QObject {
    Q_OBJECT
private slots:
    // Runs on a window that is never shown, so it checks only construction: tab order, the default
    // height of 154, and that neither the ribbon nor its tab bar takes focus away from the editor.
    void buildsTabsGroupsAndItems() {
        RibbonWindow w;
        Ribbon* r = w.ribbon;
        QCOMPARE(r->tabCount(), 2);
        QCOMPARE(r->tabBar()->tabText(0), QStringLiteral("Tagging"));
        QCOMPARE(r->tabBar()->tabText(1), QStringLiteral("Info"));
        QCOMPARE(r->activeTab(), 0);
        QCOMPARE(r->height(), 154);
        QCOMPARE(r->focusPolicy(), Qt::NoFocus);
        QCOMPARE(r->tabBar()->focusPolicy(), Qt::NoFocus);

        QStringList groups;
        // Groups come back in creation order, each joined as toolbarName=caption.
        for (platform::RibbonGroup* g : r->tab(0)->groups())
            groups << g->toolbarName() + '=' + g->caption();
        QCOMPARE(groups, QStringList({"TaggingToolbar=Create and Search", "Database=Database",
                                      "SettingsAndTools=Setting and Tools", "Exit="}));

        // Tests and the main window reach the items by their names, as plain tool buttons too.
        auto* create = w.window.findChild<QToolButton*>(QStringLiteral("dxBarLargeButton1"));
        QVERIFY(create);
        // The button is found as a plain QToolButton but must also cast to RibbonButton, so both
        // lookups reach the same object.
        QVERIFY(qobject_cast<RibbonButton*>(create));
        QCOMPARE(create->text(), QStringLiteral("Create (F1)"));
        QCOMPARE(create->toolTip(), QStringLiteral("Create (F1)"));
        // 32x32 with the caption under the icon is the default layout's large-button shape;
        // layoutsShapeTheRibbon checks the other layouts.
        QCOMPARE(create->iconSize(), QSize(32, 32));
        QCOMPARE(create->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        QCOMPARE(create->focusPolicy(), Qt::NoFocus);
        QCOMPARE(w.find("dxBarLargeButton11")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        // No key was passed for this button, so button() left its shortcut empty.
        QCOMPARE(w.find("dxBarLargeButton8")->shortcut(), QKeySequence());
    }

    void tabRowClickSwitchesTabs() {
        RibbonWindow w;
        QVERIFY(w.showActive());
        // Each emission carries the new tab index as its first argument, which the checks below
        // read back.
        QSignalSpy spy(w.ribbon, &Ribbon::activeTabChanged);
        QTabBar* bar = w.ribbon->tabBar();
        RibbonButton* create = w.find("dxBarLargeButton1");
        RibbonButton* info = w.find("dxBarLargeButton4");
        QVERIFY(create->isVisible());
        // Only the active tab's page is shown, so the Info tab's buttons are hidden while tab 0 is
        // active.
        QVERIFY(!info->isVisible());

        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
        QCOMPARE(w.ribbon->activeTab(), 1);
        // A single click must switch the tab exactly once, with no repeated emission.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), 1);
        QVERIFY(info->isVisible());
        QVERIFY(!create->isVisible());

        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
        QCOMPARE(w.ribbon->activeTab(), 0);
        QVERIFY(create->isVisible());

        // Out-of-range requests leave the active tab alone.
        w.ribbon->setActiveTab(2);
        w.ribbon->setActiveTab(-1);
        // The ribbon has two tabs, so the valid indexes are 0 and 1; requests for 2 and -1 both
        // leave tab 0 active.
        QCOMPARE(w.ribbon->activeTab(), 0);
        w.ribbon->setActiveTab(1);
        QCOMPARE(w.ribbon->activeTab(), 1);
        QVERIFY(info->isVisible());
    }

    void doubleClickOnTabDoesNotMinimise_data() {
        QTest::addColumn<int>("startTab");
        QTest::addColumn<int>("clickedTab");
        QTest::newRow("active tab") << 0 << 0;
        QTest::newRow("other tab") << 0 << 1;
        QTest::newRow("back to first") << 1 << 0;
    }
    // A double-click on a tab must only select that tab. The ribbon and page heights recorded
    // before the click must survive it.
    void doubleClickOnTabDoesNotMinimise() {
        QFETCH(int, startTab);
        QFETCH(int, clickedTab);
        RibbonWindow w;
        QVERIFY(w.showActive());
        w.ribbon->setActiveTab(startTab);
        // The page stack is looked up by its objectName, RibbonPages, inside the ribbon.
        auto* pages = w.ribbon->findChild<QStackedWidget*>(QStringLiteral("RibbonPages"));
        QVERIFY(pages);
        const int ribbonHeight = w.ribbon->height();
        const int pagesHeight = pages->height();
        QTabBar* bar = w.ribbon->tabBar();

        QTest::mouseDClick(bar, Qt::LeftButton, {}, bar->tabRect(clickedTab).center());
        // Whatever the double-click set off through the event queue has run.
        QVERIFY(postedEventsDelivered());

        QCOMPARE(w.ribbon->activeTab(), clickedTab);
        QCOMPARE(w.ribbon->height(), ribbonHeight);
        QCOMPARE(pages->height(), pagesHeight);
        QVERIFY(pages->isVisible());
        // Tab 0 shows the Create and Search group and tab 1 the Application group, so the check
        // looks at the group on the tab that was clicked.
        const QString shown = clickedTab == 0 ? "TaggingToolbar" : "Application";
        auto* group = w.window.findChild<platform::RibbonGroup*>(shown);
        QVERIFY(group->isVisible());
        // A group taller than 60 pixels shows that the page kept its height rather than shrinking
        // to a sliver.
        QVERIFY(group->height() > 60);
    }

    void keysFireTheirButtons_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("activeTab");
        QTest::addColumn<bool>("focusInEditor");
        QTest::addColumn<QString>("expected"); // empty: nothing fires

        const int none = Qt::NoModifier;
        const int ctrl = Qt::ControlModifier;
        QTest::newRow("F1 create") << int(Qt::Key_F1) << none << 0 << false << "dxBarLargeButton1";
        QTest::newRow("F2 search") << int(Qt::Key_F2) << none << 0 << false << "dxBarLargeButton2";
        QTest::newRow("F3 ai image made visible")
            << int(Qt::Key_F3) << none << 0 << false << "dxBarLargeButtonAI";
        QTest::newRow("Ctrl+Q exit")
            << int(Qt::Key_Q) << ctrl << 0 << false << "dxBarLargeButton11";
        // Tab 0's buttons are not visible while Info is active, yet their keys still fire.
        // Switching tabs does not take keys away; only hiding an item does, as
        // hiddenItemNeitherShowsNorAnswersItsKey shows.
        QTest::newRow("F1 from the Info tab")
            << int(Qt::Key_F1) << none << 1 << false << "dxBarLargeButton1";
        QTest::newRow("Ctrl+Q from the Info tab")
            << int(Qt::Key_Q) << ctrl << 1 << false << "dxBarLargeButton11";
        // F2 fires even while the editor holds focus, whereas a plain Q in the editor is typed
        // text and fires nothing.
        QTest::newRow("F2 while typing")
            << int(Qt::Key_F2) << none << 0 << true << "dxBarLargeButton2";
        // F4 belongs to the AI video button, which stays hidden, so nothing may fire.
        QTest::newRow("F4 hidden item") << int(Qt::Key_F4) << none << 0 << false << "";
        QTest::newRow("plain Q is typing") << int(Qt::Key_Q) << none << 0 << true << "";
    }
    void keysFireTheirButtons() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, activeTab);
        QFETCH(bool, focusInEditor);
        QFETCH(QString, expected);
        RibbonWindow w;
        QVERIFY(w.showActive());
        w.ribbon->setActiveTab(activeTab);
        // Keys go to the window unless the row asks for them to reach the editor while it has
        // focus.
        QWidget* target = &w.window;
        if (focusInEditor) {
            w.editor->setFocus();
            // Focus arrives through the event loop, so QTRY polls until the editor really has it.
            QTRY_VERIFY(w.editor->hasFocus());
            target = w.editor;
        }
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // At most one name may be recorded: the expected one, or none at all when the row leaves
        // it empty.
        QCOMPARE(w.fired, expected.isEmpty() ? QStringList() : QStringList{expected});
    }

    void hiddenItemNeitherShowsNorAnswersItsKey() {
        // With showAiImage false, the AI image button keeps the hidden state it was given in the
        // constructor.
        RibbonWindow w(/*showAiImage=*/false);
        RibbonButton* ai = w.find("dxBarLargeButtonAI");
        RibbonButton* create = w.find("dxBarLargeButton1");
        // Known before the window is ever shown.
        QVERIFY(!ai->itemVisible());
        QVERIFY(create->itemVisible());
        // itemVisible reports the state set through setVisible, independent of whether the window
        // is shown or which tab is active.
        QVERIFY(!w.find("dxBarLargeButton13")->itemVisible());

        QVERIFY(w.showActive());
        QVERIFY(!ai->isVisible());
        QVERIFY(create->isVisible());
        QTest::keyClick(&w.window, Qt::Key_F3);
        // F3 fired nothing because its button was hidden, even though the window is active.
        QCOMPARE(w.fired, QStringList());

        // Hiding at run time takes the key away too; showing gives it back.
        create->setVisible(false);
        QTest::keyClick(&w.window, Qt::Key_F1);
        QCOMPARE(w.fired, QStringList());
        create->setVisible(true);
        // Showing the AI image button at run time gives F3 back its button.
        ai->setVisible(true);
        QVERIFY(ai->isVisible());
        QTest::keyClick(&w.window, Qt::Key_F1);
        QTest::keyClick(&w.window, Qt::Key_F3);
        // Both keys fired, in the order they were sent.
        QCOMPARE(w.fired, QStringList({"dxBarLargeButton1", "dxBarLargeButtonAI"}));

        // A disabled item does not answer either.
        create->setEnabled(false);
        QTest::keyClick(&w.window, Qt::Key_F1);
        // The disabled button added nothing: the count stays at 2, then rises to 3 once it is
        // enabled again.
        QCOMPARE(w.fired.size(), 2);
        create->setEnabled(true);
        QTest::keyClick(&w.window, Qt::Key_F1);
        QCOMPARE(w.fired.size(), 3);
    }

    void dropDownItems_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::newRow("new") << "NewButton"
                             << "New";
        QTest::newRow("open") << "dxBarButton2"
                              << "Open";
        QTest::newRow("save as") << "dxBarButton3"
                                 << "Save As";
    }
    void dropDownItems() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        RibbonWindow w;
        QVERIFY(w.showActive());
        // The menu item is found by name from the window, so the QAction sits in the window's
        // object tree.
        auto* item = w.window.findChild<QAction*>(name);
        QVERIFY(item);
        QCOMPARE(item->text(), caption);
        QVERIFY(w.dropDown->menu());
        QVERIFY(w.dropDown->menu()->actions().contains(item));

        // Picks the entry through the real pop-up. A direct trigger() then must record the same
        // name a second time.
        QVERIFY(chooseFromPopup(w.dropDown, caption));
        QCOMPARE(w.fired, QStringList{name});
        item->trigger();
        QCOMPARE(w.fired, QStringList({name, name}));
    }

    // As the row names show, layout 0 is default, 1 classic and 2 simplified.
    void displayOptionsMenuSwitchesLayout_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<int>("to");
        QTest::newRow("default to classic") << 0 << "Classic layout" << 1;
        QTest::newRow("default to simplified") << 0 << "Simplified layout" << 2;
        QTest::newRow("simplified to default") << 2 << "Default layout" << 0;
        QTest::newRow("classic to simplified") << 1 << "Simplified layout" << 2;
    }
    void displayOptionsMenuSwitchesLayout() {
        QFETCH(int, from);
        QFETCH(QString, choice);
        QFETCH(int, to);
        RibbonWindow w;
        QVERIFY(w.showActive());
        // The starting layout is set before the spy exists, so only the menu choice below is
        // counted.
        w.ribbon->setLayout(from);
        QSignalSpy spy(w.ribbon, &Ribbon::layoutChanged);
        auto* options = w.ribbon->findChild<QToolButton*>(QStringLiteral("RibbonDisplayOptions"));
        QVERIFY(options);
        QCOMPARE(options->focusPolicy(), Qt::NoFocus);
        // The tick follows the layout that is in force.
        for (QAction* action : options->menu()->actions())
            QCOMPARE(action->isChecked(), action->data().toInt() == from);

        QVERIFY(chooseFromPopup(options, choice));
        QCOMPARE(w.ribbon->layout(), to);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), to);
        for (QAction* action : options->menu()->actions())
            QCOMPARE(action->isChecked(), action->text() == choice);

        // Choosing the layout in force changes nothing.
        QVERIFY(chooseFromPopup(options, choice));
        // The count is still 1, so choosing the layout already in force emits no second
        // layoutChanged.
        QCOMPARE(spy.count(), 1);
    }

    void layoutsShapeTheRibbon_data() {
        QTest::addColumn<int>("layout");
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("iconSize");
        QTest::addColumn<bool>("autoRaise");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("captions");
        // Default has a fixed height of 154. Classic and simplified take theirs from
        // Ribbon::heightFor, so these rows follow whatever value that function gives.
        QTest::newRow("default") << 0 << int(Qt::ToolButtonTextUnderIcon) << 32 << true << 154
                                 << true;
        QTest::newRow("classic") << 1 << int(Qt::ToolButtonTextUnderIcon) << 32 << true
                                 << Ribbon::heightFor(1) << true;
        QTest::newRow("simplified") << 2 << int(Qt::ToolButtonTextBesideIcon) << 16 << true
                                    << Ribbon::heightFor(2) << false;
    }
    void layoutsShapeTheRibbon() {
        QFETCH(int, layout);
        QFETCH(int, style);
        QFETCH(int, iconSize);
        QFETCH(bool, autoRaise);
        QFETCH(int, height);
        QFETCH(bool, captions);
        RibbonWindow w;
        // Start elsewhere so that every row really switches.
        w.ribbon->setLayout(layout == 2 ? 1 : 2);
        w.ribbon->setLayout(layout);
        QVERIFY(w.showActive());

        QCOMPARE(w.ribbon->height(), height);
        const QList<RibbonButton*> buttons = w.window.findChildren<RibbonButton*>();
        // The 13 buttons are the four in Create and Search, the drop-down, four tools, the Tagging
        // exit, and the three on the Info tab.
        QCOMPARE(buttons.size(), 13);
        for (RibbonButton* b : buttons) {
            QCOMPARE(int(b->toolButtonStyle()), style);
            QCOMPARE(b->iconSize(), QSize(iconSize, iconSize));
            QCOMPARE(b->autoRaise(), autoRaise);
            // Style and size apply to every button, hidden ones included; only the clipping check
            // needs a visible button.
            if (!b->isVisible())
                continue;
            // Nothing of the active tab is cut off by the ribbon's lower edge.
            const QPoint bottom = b->mapTo(w.ribbon, QPoint(0, b->height()));
            QVERIFY2(bottom.y() <= w.ribbon->height(), qPrintable(b->objectName()));
        }
        // Group captions show in default and classic and hide in simplified.
        QCOMPARE(w.captionOf("TaggingToolbar")->isVisible(), captions);
        QCOMPARE(w.captionOf("TaggingToolbar")->text(), QStringLiteral("Create and Search"));
        QCOMPARE(w.captionOf("SettingsAndTools")->isVisible(), captions);
        // The group designed without a caption never shows one.
        QVERIFY(!w.captionOf("Exit")->isVisible());

        // The icon is really painted, at the layout's size.
        RibbonButton* search = w.find("dxBarLargeButton2");
        const QImage shot = search->grab().toImage();
        const QImage icon = keyword_db::ribbonIcon("search").pixmap(iconSize).toImage();
        // The search icon, rendered at the layout's size, must appear in the button's grabbed
        // picture with at least nine tenths of its opaque pixels matching.
        QVERIFY(findOpaquePixels(shot, icon) != QPoint(-1, -1));
    }

    void layoutsDifferMeasurably() {
        RibbonWindow w;
        QVERIFY(w.showActive());
        RibbonButton* settings = w.find("dxBarLargeButton8");
        auto* group =
            w.window.findChild<platform::RibbonGroup*>(QStringLiteral("SettingsAndTools"));
        const QSize defaultButton = settings->sizeHint();
        // The default group frame is recorded so that the classic layout can be shown to change
        // it.
        const auto defaultFrame = group->frameShape();

        w.ribbon->setLayout(1);
        QVERIFY(w.ribbon->height() != 154);
        QVERIFY(group->frameShape() != defaultFrame);
        // Classic groups are framed, their buttons are not: away from the mouse a button's
        // edge is one plain colour, with no raised box drawn round it.
        QTRY_VERIFY(settings->isVisible());
        const QImage face = settings->grab().toImage();
        // The top-left pixel is the reference; every pixel on all four edges must equal it.
        const QRgb edge = face.pixel(0, 0);
        for (int x = 0; x < face.width(); ++x)
            QVERIFY(face.pixel(x, 0) == edge && face.pixel(x, face.height() - 1) == edge);
        for (int y = 0; y < face.height(); ++y)
            QVERIFY(face.pixel(0, y) == edge && face.pixel(face.width() - 1, y) == edge);

        w.ribbon->setLayout(2);
        QVERIFY(w.ribbon->height() < Ribbon::heightFor(1));
        QVERIFY(settings->sizeHint().height() < defaultButton.height());
        // The size hint shrinks at once, but the actual geometry follows only after a layout pass,
        // so QTRY polls for it.
        QTRY_VERIFY(settings->height() < defaultButton.height());
        // The simplified row shows the caption beside the icon, so it grows wider.
        QVERIFY(settings->sizeHint().width() >
                settings->iconSize().width() +
                    settings->fontMetrics().horizontalAdvance(settings->text()) / 2);

        w.ribbon->setLayout(0);
        QCOMPARE(w.ribbon->height(), 154);
        // Returning to default restores both the height of 154 and the button's original size hint
        // exactly.
        QCOMPARE(settings->sizeHint(), defaultButton);
    }

    // The simplified row keeps whole captions: at a width too small for all its items, the last
    // ones move, in order, into the overflow menu at the row's end, where they work as before.
    void simplifiedRowOverflowsIntoAMenu() {
        RibbonWindow w;
        // Simplified is chosen before narrowing to 430 pixels, so the first layout of the shown
        // window already has to overflow.
        w.ribbon->setLayout(2);
        w.window.resize(430, 400);
        QVERIFY(w.showActive());
        platform::RibbonTab* tagging = w.ribbon->tab(0);
        QToolButton* more = tagging->overflowButton();
        // Overflow is worked out after the window is laid out, so QTRY polls until the overflow
        // button appears.
        QTRY_VERIFY(more->isVisible());

        QStringList shown;
        QStringList moved;
        for (platform::RibbonGroup* group : tagging->groups())
            for (RibbonButton* b : group->buttons()) {
                // Items hidden by design, such as the AI video button, neither show in the row nor
                // move into the menu, so they are skipped.
                if (!b->itemVisible())
                    continue;
                // Each remaining item is in exactly one place: in the row or in the overflow menu.
                QVERIFY2(b->isVisible() != b->isOverflowed(), qPrintable(b->objectName()));
                if (b->isOverflowed()) {
                    moved << b->text();
                    continue;
                }
                // Once one item has moved, every later one must have moved too; items leave from
                // the end in order.
                QVERIFY2(moved.isEmpty(), "a shown item after a moved one");
                shown << b->text();
                // Shown whole, inside the ribbon.
                QVERIFY(b->width() >= b->sizeHint().width());
                QVERIFY(b->mapTo(w.ribbon, QPoint(b->width(), 0)).x() <= w.ribbon->width());
            }
        QVERIFY(!shown.isEmpty());
        // Exit is in the last group, so at 430 pixels it has to be among the moved items.
        QVERIFY(moved.contains(QStringLiteral("Exit (Ctrl+Q)")));
        QVERIFY(more->mapTo(w.ribbon, QPoint(more->width(), 0)).x() <= w.ribbon->width());

        // The menu lists the moved items in order; a drop-down comes as a submenu.
        more->menu()->popup(QPoint(0, 0)); // fills the menu
        QStringList entries;
        QMenu* databaseMenu = nullptr;
        for (QAction* a : more->menu()->actions()) {
            if (a->isSeparator())
                continue;
            entries << a->text();
            if (a->menu())
                databaseMenu = a->menu();
        }
        // The menu is closed again straight away; only its filled action list was needed.
        more->menu()->close();
        // The menu entries, separators skipped, must equal the moved captions in the same order.
        QCOMPARE(entries, moved);
        // The Database drop-down may or may not have moved at this width; when it has, its submenu
        // keeps all three items.
        if (moved.contains(QStringLiteral("Database"))) {
            QVERIFY(databaseMenu);
            QCOMPARE(databaseMenu->actions().size(), 3);
        }
        // The key of a moved item still works, and so does its menu entry.
        QTest::keyClick(w.editor, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(w.fired, QStringList{QStringLiteral("dxBarLargeButton11")});
        // The menu entry fires Exit a second time, so `fired` holds two names.
        QVERIFY(chooseFromPopup(more, QStringLiteral("Exit (Ctrl+Q)")));
        QCOMPARE(w.fired.size(), 2);

        // With room again, every item is back in the row and the menu button goes.
        w.window.resize(1400, 400);
        QTRY_VERIFY(!more->isVisible());
        for (platform::RibbonGroup* group : tagging->groups())
            for (RibbonButton* b : group->buttons())
                QCOMPARE(b->isVisible(), b->itemVisible());

        // The other layouts never move items away.
        w.window.resize(430, 400);
        w.ribbon->setLayout(0);
        // A zero wait processes the pending events once, letting the ribbon relayout for the
        // default layout.
        QTest::qWait(0);
        QVERIFY(!more->isVisible());
        QVERIFY(w.find("dxBarLargeButton11")->isVisible());
    }

    void longCaptionsBreakUnderLargeIcons() {
        // The window is never shown; size hints are worked out without it.
        RibbonWindow w;
        RibbonButton* maintenance = w.find("dxBarLargeButton10");
        RibbonButton* help = w.find("dxBarLargeButton5");
        const QFontMetrics fm = maintenance->fontMetrics();
        // Two lines keep the long caption's button narrower than its caption in one line...
        QVERIFY(maintenance->sizeHint().width() <
                fm.horizontalAdvance(QStringLiteral("Database Maintenance")));
        // ...yet wide enough for its longer word.
        QVERIFY(maintenance->sizeHint().width() >=
                fm.horizontalAdvance(QStringLiteral("Maintenance")));
        // A short one-word caption still gets a button at least as wide as that word.
        QVERIFY(help->sizeHint().width() >= fm.horizontalAdvance(QStringLiteral("Help")));
        // Every large button has the same height, so a row of them lines up.
        QCOMPARE(maintenance->sizeHint().height(), help->sizeHint().height());
        // The caption itself is left whole.
        QCOMPARE(maintenance->text(), QStringLiteral("Database Maintenance"));
    }

    void invalidLayoutIsIgnored_data() {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("requested");
        QTest::newRow("3 from default") << 0 << 3;
        QTest::newRow("-1 from classic") << 1 << -1;
        QTest::newRow("99 from simplified") << 2 << 99;
        // Requesting the layout already in force must also change nothing and emit no signal.
        QTest::newRow("same value") << 1 << 1;
    }
    void invalidLayoutIsIgnored() {
        QFETCH(int, current);
        QFETCH(int, requested);
        RibbonWindow w;
        // The starting layout is set before the spy exists, so that switch is not counted.
        w.ribbon->setLayout(current);
        const int height = w.ribbon->height();
        QSignalSpy spy(w.ribbon, &Ribbon::layoutChanged);
        w.ribbon->setLayout(requested);
        QCOMPARE(w.ribbon->layout(), current);
        QCOMPARE(w.ribbon->height(), height);
        QCOMPARE(spy.count(), 0);
    }

    void iconsAreDrawnForEveryName() {
        const QStringList names = keyword_db::ribbonIconNames();
        // The names and their order are fixed; the loop below checks each name at both sizes.
        QCOMPARE(names, QStringList({"create", "search", "ai-image", "ai-video", "database", "new",
                                     "open", "save-as", "settings", "maintenance", "backup",
                                     "group-admin", "exit", "info", "help"}));
        QList<QImage> large;
        for (const QString& name : names) {
            const QIcon icon = keyword_db::ribbonIcon(name);
            QVERIFY2(!icon.isNull(), qPrintable(name));
            QVERIFY(icon.availableSizes().contains(QSize(32, 32)));
            QVERIFY(icon.availableSizes().contains(QSize(16, 16)));
            for (int size : {16, 32}) {
                const QImage image =
                    icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
                QCOMPARE(image.size(), QSize(size, size));
                int inked = 0;
                int coloured = 0;
                for (int y = 0; y < size; ++y)
                    for (int x = 0; x < size; ++x) {
                        const QRgb px = image.pixel(x, y);
                        // Pixels with alpha under 128 count as blank.
                        if (qAlpha(px) < 128)
                            continue;
                        ++inked;
                        coloured +=
                            qAbs(qRed(px) - qBlue(px)) > 40 || qAbs(qGreen(px) - qBlue(px)) > 40;
                    }
                // Legible: a good share of the square is drawn, and not only in grey.
                QVERIFY2(inked > size * size / 5, qPrintable(name));
                // Settings alone may be drawn entirely in grey.
                QVERIFY2(coloured > 0 || name == "settings", qPrintable(name));
                // Leaves a margin free of ink at least at one corner, so icons don't read as
                // blocks.
                QVERIFY2(inked < size * size, qPrintable(name));
            }
            // The 32 pixel rendering is kept for the pairwise comparison below.
            large << icon.pixmap(32).toImage().convertToFormat(QImage::Format_ARGB32);
        }
        // Each command gets a picture of its own.
        for (int i = 0; i < large.size(); ++i)
            for (int j = i + 1; j < large.size(); ++j)
                QVERIFY2(large.at(i) != large.at(j),
                         qPrintable(names.at(i) + " == " + names.at(j)));

        // An unknown name and an empty name both yield a null icon.
        QVERIFY(keyword_db::ribbonIcon(QStringLiteral("no-such-icon")).isNull());
        QVERIFY(keyword_db::ribbonIcon(QString()).isNull());
    }
};

// QTEST_MAIN supplies main(), which creates the QApplication and runs every slot. The moc include
// adds the Q_OBJECT code for a class declared in this .cpp.
QTEST_MAIN(TestRibbon)
#include "tst_ribbon.moc"
