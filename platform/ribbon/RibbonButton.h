#pragma once

#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QString>
#include <QToolButton>

class QAction;
class QPainter;
class QStyleOptionToolButton;

namespace platform {

class Ribbon;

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

    // Large icon over the caption, or small icon beside it in the simplified layout. Called
    // by the button's group when the ribbon's layout changes.
    void applyLayout(int layout);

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

} // namespace platform
