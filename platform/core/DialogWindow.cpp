#include "platform/core/DialogWindow.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace platform {

namespace {
// Undoes a minimize as soon as the window manager has done it.
class MinimizeGuard : public QObject {
public:
    explicit MinimizeGuard(QWidget* dialog) : QObject(dialog), m_dialog(dialog) {
        dialog->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_dialog && event->type() == QEvent::WindowStateChange &&
            m_dialog->isMinimized()) {
            QTimer::singleShot(0, m_dialog, [dialog = m_dialog] {
                if (dialog->isMinimized() && dialog->isVisible()) {
                    dialog->setWindowState(dialog->windowState() & ~Qt::WindowMinimized);
                    dialog->show();
                    dialog->raise();
                    dialog->activateWindow();
                }
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_dialog;
};
} // namespace

Qt::WindowFlags dialogWindowFlags() {
    // With the customize hint and no button hint at all, Qt would leave every function to the
    // window manager, minimize and maximize included; the close button keeps them out.
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
           Qt::MSWindowsFixedSizeDialogHint;
}

void keepFromMinimizing(QWidget* dialog) {
    new MinimizeGuard(dialog);
}

} // namespace platform
