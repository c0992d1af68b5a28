#pragma once

#include <QDialog>
#include <QSize>

namespace platform {

// A modal dialog of the main window: no border icons, single border, stays on top, centred on
// its owner, and pinned to its designed client size (96 dpi logical pixels) on every showing.
class DialogForm : public QDialog {
    Q_OBJECT
public:
    DialogForm(QWidget* owner, const QString& caption, QSize designedClientSize);

    QSize designedClientSize() const { return m_designed; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QSize m_designed;
};

} // namespace platform
