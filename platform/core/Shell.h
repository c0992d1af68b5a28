#pragma once

#include <QString>
#include <QUrl>
#include <QtGlobal>

namespace platform {

// The outcome of handing a target to the desktop. Callers show errorCode to the user as an
// unsigned number, so a failure always carries a non-zero code.
struct ShellResult {
    bool ok = false;
    quint32 errorCode = 0; // 0 on success

    // The local file does not exist.
    static constexpr quint32 NotFound = 2;
    // The target is empty or cannot be made into an address.
    static constexpr quint32 InvalidTarget = 22;
    // The desktop has no handler for the target, or refused to start it.
    static constexpr quint32 NoHandler = 31;
};

// The address the desktop is asked to open for a target: "http://", "https://", "mailto:"
// and "file:" targets are taken as addresses (scheme in any case); everything else is a
// local path, with either separator, made absolute against the current folder. Blank or
// unusable targets give an invalid QUrl.
QUrl shellUrlFor(const QString& target);

// Opens help pages, web addresses and mail links with the desktop's default handlers. Every
// window goes through this service, so tests can record what would have been opened and
// no browser is ever started by a test.
class Shell {
public:
    virtual ~Shell() = default;

    // Does not wait for the handler to show the target.
    virtual ShellResult open(const QString& target) = 0;

    static Shell& instance();
    // Installs another implementation (not owned); nullptr returns to the Qt one.
    static void install(Shell* shell);
};

// The implementation used by the program itself (QDesktopServices).
class QtShell : public Shell {
public:
    ShellResult open(const QString& target) override;
};

} // namespace platform
