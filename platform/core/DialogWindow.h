#pragma once

#include <Qt>

class QWidget;

namespace platform {

// What every dialog and message box asks of the window manager: a dialog's title bar with a
// close button only, no minimize or maximize (on X11 the window type and the Motif hints follow
// from these flags).
Qt::WindowFlags dialogWindowFlags();

// A dialog stands over its window until it is closed: minimized by the window manager anyway,
// it comes back at once.
void keepFromMinimizing(QWidget* dialog);

} // namespace platform
