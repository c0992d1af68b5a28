#include "platform/DialogForm.h"

#include <QShowEvent>

namespace platform {

DialogForm::DialogForm(QWidget* owner, const QString& caption, QSize designedClientSize)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      m_designed(designedClientSize) {
    setWindowTitle(caption);
    setModal(true);
    setFixedSize(m_designed);
}

void DialogForm::showEvent(QShowEvent* event) {
    // Qt's logical pixels already follow the screen's scale, so the designed size is the size.
    setFixedSize(m_designed);
    if (QWidget* owner = parentWidget()) {
        const QPoint centre = owner->frameGeometry().center();
        move(centre - QPoint(width() / 2, height() / 2));
    }
    QDialog::showEvent(event);
}

} // namespace platform
