#include "platform/widgets/DialogForm.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QShowEvent>

namespace platform {

DialogForm::DialogForm(QWidget* owner, const QString& caption, QSize designedClientSize)
    : QDialog(owner, dialogWindowFlags() | Qt::WindowStaysOnTopHint),
      m_designed(designedClientSize) {
    setWindowTitle(caption);
    setModal(true);
    setFixedSize(m_designed);
    keepFromMinimizing(this);
}

void DialogForm::setVisible(bool visible) {
    // Before QDialog looks for a button to make the default, which it does as it shows. A
    // button made the default on purpose keeps that; the others lose what Qt gives them.
    if (visible) {
        for (QPushButton* button : findChildren<QPushButton*>())
            if (!button->isDefault())
                button->setAutoDefault(false);
    }
    QDialog::setVisible(visible);
}

void DialogForm::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (enter && modifiers == Qt::NoModifier) {
        // A button without auto-default passes Enter on to here.
        auto* button = qobject_cast<QPushButton*>(focusWidget());
        if (button && button->isEnabled() && button->isVisible()) {
            button->click();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void DialogForm::showEvent(QShowEvent* event) {
    // Qt's logical pixels already follow the screen's scale, so the designed size is the size.
    setFixedSize(m_designed);
    // Centred when the program shows it; coming back from the window manager (restored after a
    // minimize) it stays where it stood.
    if (QWidget* owner = parentWidget(); owner && !event->spontaneous()) {
        const QPoint centre = owner->frameGeometry().center();
        move(centre - QPoint(width() / 2, height() / 2));
    }
    QDialog::showEvent(event);
}

} // namespace platform
