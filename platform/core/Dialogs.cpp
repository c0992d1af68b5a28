#include "platform/core/Dialogs.h"

#include "platform/core/DialogWindow.h"
#include "platform/core/WindowFrame.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace platform {

namespace {
Dialogs*& installed() {
    static Dialogs* current = nullptr;
    return current;
}

QMessageBox::Icon iconFor(BoxKind kind) {
    switch (kind) {
    case BoxKind::Information:
        return QMessageBox::Information;
    case BoxKind::Warning:
        return QMessageBox::Warning;
    case BoxKind::Confirmation:
        return QMessageBox::Question;
    case BoxKind::Error:
        return QMessageBox::Critical;
    case BoxKind::Plain:
        break;
    }
    return QMessageBox::NoIcon;
}

// The window a box or file dialog belongs to: the modal dialog in charge, else the active
// window, else a shown window that stays on top. The focus may still be on its way back to a
// dialog when the next box opens (after a file dialog closes, for example), so the modal
// dialog counts before the active window. The window manager keeps a box above the window it
// belongs to.
QWidget* ownerOfNextDialog() {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window->isVisible() && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            return window;
    }
    return nullptr;
}

// A dialog over a window that stays on top stays on top too, so that no window manager
// puts it underneath.
void stayAboveOwner(QWidget* dialog) {
    const QWidget* owner = dialog->parentWidget();
    if (owner && owner->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

// Room for a caption in the title bar the window manager draws: the text in a bold face (as
// most title bars set it) beside the window's icon and up to four buttons, each about as wide
// as the bar is high.
int captionRoom(const QWidget* box, const QString& caption, const QMargins& frame) {
    QFont bold = box->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // Where the platform does not know the frame yet, a bar about half as high again as a line.
    const int bar = std::max(frame.top(), metrics.height() * 3 / 2);
    return metrics.horizontalAdvance(caption) + 5 * bar + 2 * metrics.averageCharWidth() -
           frame.left() - frame.right();
}
} // namespace

Dialogs& Dialogs::instance() {
    static QtDialogs qtDialogs;
    return installed() ? *installed() : qtDialogs;
}

void Dialogs::install(Dialogs* dialogs) {
    installed() = dialogs;
}

// A message box stands centred on the screen, or with its top-left corner where the caller
// puts it; either way the frame, title bar included, is what is placed. Its size is final only
// once the box has laid itself out on showing, so the place is set then, before the box
// appears. It still belongs to the window in charge, which keeps it above that window.
class PlacedMessageBox : public QMessageBox {
public:
    PlacedMessageBox(const BoxRequest& request)
        : QMessageBox(iconFor(request.kind),
                      request.caption.isEmpty() ? QApplication::applicationDisplayName()
                                                : request.caption,
                      request.text,
                      request.buttons == BoxButtons::YesNo ? QMessageBox::Yes | QMessageBox::No
                                                           : QMessageBox::Ok,
                      ownerOfNextDialog()),
          m_topLeft(request.topLeft) {
        setWindowFlags(dialogWindowFlags());
        stayAboveOwner(this);
        keepFromMinimizing(this);
    }

protected:
    // The box lays itself out again whenever its layout asks; the lines are balanced anew.
    bool event(QEvent* event) override {
        const bool handled = QMessageBox::event(event);
        if (event->type() == QEvent::LayoutRequest && isVisible())
            balanceLines();
        return handled;
    }

    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        balanceLines();
        const QMargins margins = frameMarginsOf(this);
        // The box sizes itself to its text and buttons; a short text leaves too little room
        // for the caption, which the title bar would then cut.
        const int room = captionRoom(this, windowTitle(), margins);
        QWidget* label = findChild<QWidget*>(QStringLiteral("qt_msgbox_label"));
        if (width() < room && label) {
            // The box fixes its own size from its layout whenever that changes, so the text
            // is given the room and the box asked to size itself again now.
            label->setMinimumWidth(label->width() + room - width());
            QEvent relayout(QEvent::LayoutRequest);
            QCoreApplication::sendEvent(this, &relayout);
        }
        const QSize frame = size().grownBy(margins);
        QPoint at;
        if (m_topLeft) {
            at = *m_topLeft;
        } else {
            const QScreen* where = screen() ? screen() : QGuiApplication::primaryScreen();
            const QRect area = where ? where->availableGeometry() : QRect(0, 0, 0, 0);
            at = area.topLeft() +
                 QPoint((area.width() - frame.width()) / 2, (area.height() - frame.height()) / 2);
        }
        setGeometry(QRect(at + QPoint(margins.left(), margins.top()), size()));
    }

private:
    // A text too long for one line wraps at the box's widest; the last line then often holds a
    // word or two. The text gets the narrowest width at which it still takes as many lines, and
    // the box shrinks by the difference, never below the room its caption needs.
    void balanceLines() {
        if (m_balancing)
            return;
        auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        if (!label || !label->wordWrap() || !layout())
            return;
        m_balancing = true;
        layout()->activate();
        const int wide = label->width();
        const int height = label->heightForWidth(wide);
        int narrow = std::max(1, label->minimumWidth());
        int low = narrow, high = wide;
        while (low < high) {
            const int middle = low + (high - low) / 2;
            if (label->heightForWidth(middle) <= height)
                high = middle;
            else
                low = middle + 1;
        }
        narrow = low;
        const int room = captionRoom(this, windowTitle(), frameMarginsOf(this));
        const int boxWidth = std::max(width() - (wide - narrow), std::min(width(), room));
        if (boxWidth < width()) {
            const int boxHeight = layout()->hasHeightForWidth()
                                      ? layout()->totalHeightForWidth(boxWidth)
                                      : this->height();
            setFixedSize(boxWidth, boxHeight);
            layout()->activate();
        }
        m_balancing = false;
    }

    std::optional<QPoint> m_topLeft;
    bool m_balancing = false;
};

BoxResult QtDialogs::showBox(const BoxRequest& request) {
    PlacedMessageBox box(request);
    const int answer = box.exec();
    if (request.buttons == BoxButtons::YesNo)
        return answer == QMessageBox::Yes ? BoxResult::Yes : BoxResult::No;
    return BoxResult::Ok;
}

QString saveExtension(const FileDialogRequest& request) {
    QString extension = request.defaultExt;
    if (extension.isEmpty()) {
        // The patterns of the first entry stand in its last parenthesised group.
        const QString first = request.filter.section(QStringLiteral(";;"), 0, 0);
        const qsizetype open = first.lastIndexOf(QLatin1Char('('));
        const qsizetype close = first.lastIndexOf(QLatin1Char(')'));
        const QString patterns =
            open >= 0 && close > open ? first.mid(open + 1, close - open - 1) : first;
        const QString pattern =
            patterns.split(QRegularExpression(QStringLiteral("[ ;]")), Qt::SkipEmptyParts).value(0);
        if (pattern.startsWith(QLatin1String("*.")))
            extension = pattern.mid(2);
    }
    if (extension.startsWith(QLatin1String("*.")))
        extension = extension.mid(2);
    else if (extension.startsWith(QLatin1Char('.')))
        extension = extension.mid(1);
    // "*.*" and the like name no extension to add.
    if (extension.contains(QLatin1Char('*')) || extension.contains(QLatin1Char('?')))
        return QString();
    return extension;
}

QStringList Dialogs::showFileDialog(const FileDialogRequest& request) {
    if (request.mode != FileDialogRequest::Mode::Save)
        return pickFiles(request);
    FileDialogRequest shown = request;
    const QString extension = saveExtension(request);
    for (;;) {
        QStringList chosen = pickFiles(shown);
        if (chosen.isEmpty())
            return chosen;
        QString& path = chosen.first();
        const QFileInfo typed(path);
        if (!extension.isEmpty() && !typed.fileName().isEmpty() && typed.suffix().isEmpty()) {
            if (path.endsWith(QLatin1Char('.')))
                path.chop(1);
            path += QLatin1Char('.') + extension;
        }
        const QFileInfo target(path);
        if (!request.overwritePrompt || !target.exists() || target.isDir())
            return chosen;
        const BoxRequest question{
            BoxKind::Warning, BoxButtons::YesNo,
            target.fileName() + QStringLiteral(" already exists.\r\nDo you want to replace it?"),
            QStringLiteral("Confirm Save As"), std::nullopt};
        if (showBox(question) == BoxResult::Yes)
            return chosen;
        // Back to the dialog, where the user left it.
        shown.initialDir = target.absolutePath();
        shown.fileName = target.fileName();
    }
}

QStringList QtDialogs::pickFiles(const FileDialogRequest& request) {
    QFileDialog dialog(ownerOfNextDialog(), request.title, request.initialDir, request.filter);
    stayAboveOwner(&dialog);
    dialog.setOption(QFileDialog::DontUseNativeDialog, false);
    if (request.mode == FileDialogRequest::Mode::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // Dialogs::showFileDialog adds the extension and asks before a file is replaced, the
        // same for every implementation.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(request.multiSelect ? QFileDialog::ExistingFiles
                           : request.mustExist ? QFileDialog::ExistingFile
                                               : QFileDialog::AnyFile);
    }
    if (request.mode != FileDialogRequest::Mode::Save && !request.defaultExt.isEmpty())
        dialog.setDefaultSuffix(request.defaultExt);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (request.hideFilterDetails) {
        dialog.setOption(QFileDialog::HideNameFilterDetails, true);
        dialog.setNameFilter(request.filter);
    }
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

std::optional<QColor> QtDialogs::chooseColor(const QColor& initial) {
    QColorDialog dialog(initial, ownerOfNextDialog());
    stayAboveOwner(&dialog);
    const QColor chosen = dialog.exec() == QDialog::Accepted ? dialog.selectedColor() : QColor();
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}

void showMessage(const QString& text, std::optional<QPoint> topLeft) {
    Dialogs::instance().showBox({BoxKind::Plain, BoxButtons::Ok, text, {}, topLeft});
}

void showInformation(const QString& text, std::optional<QPoint> topLeft) {
    Dialogs::instance().showBox({BoxKind::Information, BoxButtons::Ok, text, {}, topLeft});
}

void showWarning(const QString& text, std::optional<QPoint> topLeft) {
    Dialogs::instance().showBox({BoxKind::Warning, BoxButtons::Ok, text, {}, topLeft});
}

bool askYesNo(const QString& text, BoxKind kind, std::optional<QPoint> topLeft) {
    return Dialogs::instance().showBox({kind, BoxButtons::YesNo, text, {}, topLeft}) ==
           BoxResult::Yes;
}

void showError(const QString& text) {
    Dialogs::instance().showBox({BoxKind::Error, BoxButtons::Ok, text, {}, std::nullopt});
}

QString labelledFilter(const QString& label, const QString& patterns) {
    // The dialog matches the last parenthesised group and, with its details hidden, shows
    // what stands before it.
    return label + QStringLiteral(" (") + patterns + QLatin1Char(')');
}

QPoint boxBesideCentre(const QWidget* window) {
    // Half the width and height rounded down, not QRect::center(), which is one pixel short
    // for an even size.
    const QRect frame = window->frameGeometry();
    return QPoint(frame.left() + frame.width() / 2 - 150, frame.top() + frame.height() / 2 - 75);
}

} // namespace platform
