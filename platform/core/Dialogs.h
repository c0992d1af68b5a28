#pragma once

#include <QColor>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace platform {

// What kind of box the user sees; tests read it back from the scripted dialogs.
enum class BoxKind {
    Plain,        // text and OK
    Information,  // information sign and OK
    Warning,      // warning sign; with Yes/No when asking
    Confirmation, // question sign, Yes/No
    Error         // the application's default error box for an error nobody caught
};

enum class BoxButtons { Ok, YesNo };
enum class BoxResult { Ok, Yes, No };

struct BoxRequest {
    BoxKind kind = BoxKind::Plain;
    BoxButtons buttons = BoxButtons::Ok;
    QString text;
    QString caption;
    std::optional<QPoint> topLeft; // unset: centred on the screen
};

struct FileDialogRequest {
    enum class Mode { Open, Save };
    Mode mode = Mode::Open;
    QString title;
    QString initialDir;
    QString fileName;   // proposed file name, without folder
    QString filter;     // Qt filter text, e.g. "Database (*.db)"
    QString defaultExt; // without the dot, e.g. "db"
    bool multiSelect = false;
    bool mustExist = false; // an open dialog that returns only existing files
    bool overwritePrompt = false;
    bool keepCurrentDir = false; // the option not to change the process's current folder
    // Each filter entry made by labelledFilter() shows its label only.
    bool hideFilterDetails = false;
};

// One filter entry whose label may carry its own pattern text (for example
// "All (*.jpg;*.jpeg)") while the dialog matches `patterns`, separated by blanks.
QString labelledFilter(const QString& label, const QString& patterns);

// The extension, without its dot, that a save dialog adds to a name typed without one: the
// default extension when set, else that of the first filter's first "*.ext" pattern.
QString saveExtension(const FileDialogRequest& request);

// Every window reaches message boxes and file/colour dialogs only through this service,
// so tests can answer them from a script and read back what the user would have seen.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    virtual BoxResult showBox(const BoxRequest& request) = 0;
    // Returns the chosen files; an empty list means the user cancelled. A save dialog's name
    // typed without an extension gets the dialog's default extension, else the one of its
    // first filter pattern ("*.rtf"); when it names an existing file and the dialog has its
    // overwrite prompt, the user is asked first, and No opens the dialog again.
    QStringList showFileDialog(const FileDialogRequest& request);
    // The dialog alone, as the user answers it.
    virtual QStringList pickFiles(const FileDialogRequest& request) = 0;
    // Returns the chosen colour, or nothing when the user cancelled.
    virtual std::optional<QColor> chooseColor(const QColor& initial) = 0;

    static Dialogs& instance();
    // Installs another implementation (not owned); nullptr returns to the Qt one.
    static void install(Dialogs* dialogs);
};

// The Qt implementation used by the program itself.
class QtDialogs : public Dialogs {
public:
    BoxResult showBox(const BoxRequest& request) override;
    QStringList pickFiles(const FileDialogRequest& request) override;
    std::optional<QColor> chooseColor(const QColor& initial) override;
};

// Shorthands for the boxes the windows use.
void showMessage(const QString& text, std::optional<QPoint> topLeft = std::nullopt);
void showInformation(const QString& text, std::optional<QPoint> topLeft = std::nullopt);
void showWarning(const QString& text, std::optional<QPoint> topLeft = std::nullopt);
// Yes/No question; true only for Yes.
bool askYesNo(const QString& text, BoxKind kind = BoxKind::Confirmation,
              std::optional<QPoint> topLeft = std::nullopt);
void showError(const QString& text);

// Top-left corner of a box that stands 150 px left of and 75 px above a window's centre.
QPoint boxBesideCentre(const QWidget* window);

} // namespace platform
