/*
 * Routes message boxes, file dialogs and colour choosers through a replaceable Dialogs object:
 * instance() returns whatever install() last set, or else a built-in QtDialogs that shows real Qt
 * dialogs over the active window. The free helpers build a BoxRequest and hand it to instance(),
 * so installing another Dialogs redirects every one of them. labelledFilter and boxBesideCentre
 * prepare a filter string and a box position for such requests.
 */
#include "platform/Dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QWidget>

namespace platform {

namespace {
// A function-local static holds the installed pointer; install(nullptr) returns every caller to
// the Qt dialogs.
Dialogs*& installed() {
    static Dialogs* current = nullptr;
    return current;
}

// Plain, like any value the switch does not list, gets no icon.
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
} // namespace

Dialogs& Dialogs::instance() {
    static QtDialogs qtDialogs;
    return installed() ? *installed() : qtDialogs;
}

void Dialogs::install(Dialogs* dialogs) {
    installed() = dialogs;
}

BoxResult QtDialogs::showBox(const BoxRequest& request) {
    // An empty caption falls back to the application's display name; YesNo gives Yes and No
    // buttons, any other choice only OK.
    QMessageBox box(
        iconFor(request.kind),
        request.caption.isEmpty() ? QApplication::applicationDisplayName() : request.caption,
        request.text,
        request.buttons == BoxButtons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok,
        QApplication::activeWindow());
    // adjustSize comes first so the box has its final size before its top-left is placed at the
    // requested point.
    if (request.topLeft) {
        box.adjustSize();
        box.move(*request.topLeft);
    }
    const int answer = box.exec();
    // Any answer other than Yes counts as No.
    if (request.buttons == BoxButtons::YesNo)
        return answer == QMessageBox::Yes ? BoxResult::Yes : BoxResult::No;
    return BoxResult::Ok;
}

QStringList QtDialogs::showFileDialog(const FileDialogRequest& request) {
    QFileDialog dialog(QApplication::activeWindow(), request.title, request.initialDir,
                       request.filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog, false);
    if (request.mode == FileDialogRequest::Mode::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The overwrite confirmation stays on only when the request asks for the prompt.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // multiSelect wins over mustExist, so a multi-select dialog always takes only existing
        // files.
        dialog.setFileMode(request.multiSelect ? QFileDialog::ExistingFiles
                           : request.mustExist ? QFileDialog::ExistingFile
                                               : QFileDialog::AnyFile);
    }
    if (!request.defaultExt.isEmpty())
        dialog.setDefaultSuffix(request.defaultExt);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (request.hideFilterDetails) {
        dialog.setOption(QFileDialog::HideNameFilterDetails, true);
        dialog.setNameFilter(request.filter);
    }
    // A cancelled dialog yields an empty list.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

std::optional<QColor> QtDialogs::chooseColor(const QColor& initial) {
    const QColor chosen = QColorDialog::getColor(initial, QApplication::activeWindow());
    // getColor returns an invalid colour when cancelled, reported here as nullopt.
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

// kind picks the icon, so Confirmation shows the question icon.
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
    // Example: a frame at (100, 50) sized 800x600 gives (100 + 400 - 150, 50 + 300 - 75) = (350,
    // 275), 150 left of and 75 above the frame's centre.
    return QPoint(frame.left() + frame.width() / 2 - 150, frame.top() + frame.height() / 2 - 75);
}

} // namespace platform
