#pragma once

#include <QChar>
#include <Qt>
#include <functional>

class QWidget;

// The key and focus events of a control in the form the windows' handlers take them: a
// typed character that a handler may discard, key codes on the way down and up, and leaving
// the control. Each handler runs the way the event loop runs a handler: an error escaping it
// reaches the default error box.
namespace platform {

// Every character typed into the control, before the control sees it; Enter arrives as '\r'.
// Setting Key to QChar() discards the character. Text pasted or set by the program never
// passes here.
using KeyPressHandler = std::function<void(QChar& Key)>;
void onKeyPress(QWidget* control, KeyPressHandler handler);

// A key going down (before the control sees it) or coming up; Key is the Qt key code.
// Setting Key to 0 on the way down consumes the key. Auto-repeat does not raise key-up.
using KeyHandler = std::function<void(int& Key, Qt::KeyboardModifiers Shift)>;
void onKeyDown(QWidget* control, KeyHandler handler);
void onKeyUp(QWidget* control, KeyHandler handler);

// The keyboard focus moved from the control to another control of the program (not when
// the window merely lost activation or a popup menu opened).
void onExit(QWidget* control, std::function<void()> handler);

} // namespace platform
