#pragma once

#include <QDialog>
#include <QSize>

namespace platform {

// What every dialog and message box asks of the window manager: a dialog's title bar with a
// close button only, no minimize or maximize (on X11 the window type and the Motif hints follow
// from these flags).
Qt::WindowFlags dialogWindowFlags();

// A dialog stands over its window until it is closed: minimized by the window manager anyway,
// it comes back at once.
void keepFromMinimizing(QWidget* dialog);

// A modal dialog of the main window: a close button only, single border, stays on top, centred
// on its owner, and pinned to its designed client size (96 dpi logical pixels) on every
// showing.
//
// Enter typed in one of its text boxes presses no button. Qt would make the first button of a
// dialog its default and press it (in Group Administration that deletes records); our dialogs
// have no default button unless a window names one with setDefault(true). Enter on a button
// that holds the focus still presses that button.
class DialogForm : public QDialog {
    Q_OBJECT
public:
    DialogForm(QWidget* owner, const QString& caption, QSize designedClientSize);

    QSize designedClientSize() const { return m_designed; }

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QSize m_designed;
};

} // namespace platform
