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
class QPainter;
class QStyleOptionToolButton;
class QHBoxLayout;
class QLabel;
class QStackedWidget;

namespace platform {

class Ribbon;
class RibbonGroup;

// How the ribbon arranges its items. The numbers are what the settings file stores.
enum RibbonLayout {
    RibbonLayoutDefault = 0,    // large buttons, icon above caption, group captions below
    RibbonLayoutClassic = 1,    // like the default in framed, compact groups with caption bands
    RibbonLayoutSimplified = 2, // one low row: 16-px icons with the caption beside them; what
                                // does not fit goes to an overflow menu at the row's end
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

    // Whether the simplified row moved the item to its overflow menu for want of room. The
    // item stays visible as an item (its key works); only its button is not shown.
    bool isOverflowed() const { return m_overflowed; }
    void setOverflowed(bool overflowed);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QStringList captionLines() const;
    void syncShortcutAction();
    void paintSmall(QPainter& p, const QStyleOptionToolButton& opt);

    Ribbon* m_ribbon;
    QAction* m_shortcutAction = nullptr;
    bool m_itemVisible = true;
    bool m_overflowed = false;
};

// A small button of the ribbon's own chrome that shows one glyph: the display-options button
// at the right of the tab row, the overflow button at the end of the simplified row.
class RibbonGlyphButton : public QToolButton {
    Q_OBJECT
public:
    enum Glyph { DisplayOptions, Overflow };
    RibbonGlyphButton(Glyph glyph, QWidget* parent);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Glyph m_glyph;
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
    // The group's buttons in order.
    QList<RibbonButton*> buttons() const;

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

    // The simplified row's overflow button (shown only when items did not fit) and the menu
    // it opens, listing those items in order.
    QToolButton* overflowButton() const { return m_overflow; }
    // Moves the items that do not fit into the row to the overflow menu (simplified layout
    // only); every other layout shows all of them.
    void updateOverflow();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    int rowWidthNeeded();
    void fillOverflowMenu();

    Ribbon* m_ribbon;
    QString m_caption;
    QHBoxLayout* m_row;
    QList<RibbonGroup*> m_groups;
    RibbonGlyphButton* m_overflow;
    bool m_updatingOverflow = false;
};

// The tab row. A double-click on a tab only selects it, like a single click: the ribbon is
// never minimised or collapsed.
class RibbonTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit RibbonTabBar(QWidget* parent);

    // The colour of the ribbon's body, which the active tab takes to join it.
    void setBodyColor(const QColor& color);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    QSize tabSizeHint(int index) const override;
    bool event(QEvent* event) override;

private:
    QColor m_body;
    int m_hovered = -1;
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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QActionGroup* m_layoutActions;
    RibbonTabBar* m_tabBar;
    QWidget* m_tabRow;
    QToolButton* m_displayOptions;
    QStackedWidget* m_pages;
    QList<RibbonTab*> m_tabs;
    int m_layout = RibbonLayoutDefault;
};

} // namespace platform
