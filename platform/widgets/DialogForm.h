#pragma once

#include "platform/core/DialogWindow.h"

#include <QDialog>
#include <QSize>

namespace platform {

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
