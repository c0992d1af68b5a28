#pragma once

#include <QFrame>
#include <QIcon>
#include <QKeySequence>
#include <QList>
#include <QMenu>
#include <QString>
#include <QTabBar>
#include <QToolButton>
#include <QWidget>

class QAction;
class QActionGroup;
class QHBoxLayout;
class QLabel;
class QStackedWidget;

namespace platform {

class Ribbon;
class RibbonGroup;

// How the ribbon arranges its items. The numbers are what the settings file stores.
enum RibbonLayout {
    RibbonLayoutDefault = 0,    // large buttons, icon above caption, group captions below
    RibbonLayoutClassic = 1,    // like the default in raised buttons and framed, compact groups
    RibbonLayoutSimplified = 2, // one low row: 16-px icons with the caption beside them
};

// One command of the ribbon. Keeps the caption as its text and hint, and offers a key that
// works anywhere in the ribbon's window while the item is visible, whichever tab is active.
class RibbonButton : public QToolButton {
    Q_OBJECT
public:
    RibbonButton(Ribbon* ribbon, const QString& objectName, const QString& caption,
                 const QIcon& icon, QWidget* parent);

    QString caption() const { return text(); }

    // A window-wide key (Qt::WindowShortcut). An empty sequence removes it. Hides
    // QAbstractButton::setShortcut on purpose: that one is bound to the button widget and
    // dies whenever the button's tab is not the active one.
    void setShortcut(const QKeySequence& key);
    QKeySequence shortcut() const;
    // The action that carries the key; null while no key is set.
    QAction* shortcutAction() const { return m_shortcutAction; }

    // The item's own visibility, as designed or as set later. Unlike isVisible() it does not
    // depend on the window being shown or on the item's tab being the active one.
    bool itemVisible() const { return m_itemVisible; }
    void setVisible(bool visible) override;

    // Drop-down items: each call adds one entry to the button's menu (created on demand,
    // turning the button into a drop-down).
    QAction* addMenuItem(const QString& objectName, const QString& caption,
                         const QIcon& icon = QIcon());

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QStringList captionLines() const;
    void syncShortcutAction();

    Ribbon* m_ribbon;
    QAction* m_shortcutAction = nullptr;
    bool m_itemVisible = true;
};

// A captioned group of items inside a tab. Its objectName is the toolbar name.
class RibbonGroup : public QFrame {
    Q_OBJECT
public:
    RibbonGroup(Ribbon* ribbon, const QString& caption, const QString& toolbarName,
                QWidget* parent);

    QString caption() const { return m_caption; }
    QString toolbarName() const { return objectName(); }

    RibbonButton* addLargeButton(const QString& objectName, const QString& caption,
                                 const QIcon& icon);
    RibbonButton* addDropDown(const QString& objectName, const QString& caption, const QIcon& icon);
    void addSeparator();

    // Called by the ribbon when its layout changes.
    void applyLayout(int layout);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Ribbon* m_ribbon;
    QString m_caption;
    QHBoxLayout* m_items;
    QLabel* m_captionLabel;
    QList<QFrame*> m_separators;
    int m_layout = RibbonLayoutDefault;
};

// One tab page of the ribbon: groups side by side.
class RibbonTab : public QWidget {
    Q_OBJECT
public:
    RibbonTab(Ribbon* ribbon, const QString& caption, QWidget* parent);

    QString caption() const { return m_caption; }
    RibbonGroup* addGroup(const QString& caption, const QString& toolbarName);
    QList<RibbonGroup*> groups() const { return m_groups; }

    void applyLayout(int layout);

private:
    Ribbon* m_ribbon;
    QString m_caption;
    QHBoxLayout* m_row;
    QList<RibbonGroup*> m_groups;
};

// The tab row. A double-click on a tab only selects it, like a single click: the ribbon is
// never minimised or collapsed.
class RibbonTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit RibbonTabBar(QWidget* parent);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// The program's command surface: a row of tab headers over the active tab's groups, with a
// display-options button at the right of the tab row that switches between three layouts.
class Ribbon : public QWidget {
    Q_OBJECT
public:
    explicit Ribbon(QWidget* parent = nullptr);

    RibbonTab* addTab(const QString& caption);
    int tabCount() const;
    RibbonTab* tab(int index) const;
    RibbonTabBar* tabBar() const { return m_tabBar; }

    int activeTab() const;
    // An index outside the tabs is ignored.
    void setActiveTab(int index);

    // One of RibbonLayout. layout() and setLayout(int) hide QWidget's layout accessors on
    // purpose; the ribbon's own box layout is reached through QWidget::layout().
    int layout() const { return m_layout; }
    // A value other than 0, 1 or 2 is ignored: the current layout stays and nothing is emitted.
    void setLayout(int layout);
    static bool isValidLayout(int layout) { return layout >= 0 && layout <= 2; }

    // Height of the whole ribbon, in logical pixels, for a layout.
    static int heightFor(int layout);

    QToolButton* displayOptionsButton() const { return m_displayOptions; }

signals:
    void activeTabChanged(int index);
    void layoutChanged(int layout);

private:
    QActionGroup* m_layoutActions;
    RibbonTabBar* m_tabBar;
    QToolButton* m_displayOptions;
    QStackedWidget* m_pages;
    QList<RibbonTab*> m_tabs;
    int m_layout = RibbonLayoutDefault;
};

} // namespace platform
