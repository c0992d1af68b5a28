#pragma once

#include "platform/core/HandlerGuard.h"

#include <QChar>
#include <QObject>
#include <Qt>

class QInputMethodEvent;
class QKeyEvent;
class QWidget;

// The key and focus events of a control in the form the windows' handlers take them: a
// typed character that a handler may discard, key codes on the way down and up, and leaving
// the control. Handlers are connected with connectHandler (through onKeyPress and its
// siblings below), so they run the way the event loop runs a handler: an error escaping one
// reaches the default error box. Several handlers of one event run in the order connected,
// each seeing the key as the one before left it.
namespace platform {

class ControlEvents : public QObject {
    Q_OBJECT
public:
    // The events of `control`, made on first use and owned by the control.
    static ControlEvents* of(QWidget* control);

signals:
    // Every character typed into the control, before the control sees it; Enter arrives as
    // '\r'. Setting Key to QChar() discards the character. Text pasted or set by the program
    // never passes here.
    void keyPress(QChar& Key);
    // A key going down (before the control sees it) or coming up; Key is the Qt key code.
    // Setting Key to 0 on the way down consumes the key. Auto-repeat does not raise key-up.
    void keyDown(int& Key, Qt::KeyboardModifiers Shift);
    void keyUp(int& Key, Qt::KeyboardModifiers Shift);
    // The keyboard focus moved from the control to another control of the program (not when
    // the window merely lost activation or a popup menu opened).
    void exited();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ControlEvents(QWidget* control);

    QString filtered(const QString& typed);
    bool onKeyPressEvent(QKeyEvent* event);
    void filterCommit(QInputMethodEvent* event);
    void insertTyped(const QString& text);
    bool hasKeyPress() const;
    bool hasKeyDown() const;

    QWidget* m_control;
};

template <typename Receiver, typename Handler>
QMetaObject::Connection onKeyPress(QWidget* control, Receiver* receiver, Handler handler) {
    return connectHandler(ControlEvents::of(control), &ControlEvents::keyPress, receiver,
                          std::move(handler));
}

template <typename Receiver, typename Handler>
QMetaObject::Connection onKeyDown(QWidget* control, Receiver* receiver, Handler handler) {
    return connectHandler(ControlEvents::of(control), &ControlEvents::keyDown, receiver,
                          std::move(handler));
}

template <typename Receiver, typename Handler>
QMetaObject::Connection onKeyUp(QWidget* control, Receiver* receiver, Handler handler) {
    return connectHandler(ControlEvents::of(control), &ControlEvents::keyUp, receiver,
                          std::move(handler));
}

template <typename Receiver, typename Handler>
QMetaObject::Connection onExit(QWidget* control, Receiver* receiver, Handler handler) {
    return connectHandler(ControlEvents::of(control), &ControlEvents::exited, receiver,
                          std::move(handler));
}

} // namespace platform
