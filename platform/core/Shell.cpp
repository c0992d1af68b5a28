#include "platform/core/Shell.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

namespace platform {

namespace {
Shell*& installed() {
    static Shell* current = nullptr;
    return current;
}

bool hasAddressScheme(const QString& target) {
    static const char* const prefixes[] = {"http://", "https://", "mailto:", "file:"};
    for (const char* prefix : prefixes) {
        if (target.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// "http://" alone or "mailto:" without an address names nothing to open.
bool namesSomething(const QUrl& url) {
    if (url.scheme() == QLatin1String("mailto"))
        return !url.path().isEmpty();
    if (url.isLocalFile())
        return !url.toLocalFile().isEmpty();
    return !url.host().isEmpty();
}

// Paths reach us written with either separator (stored paths keep the backslash form), and
// a relative one would give the desktop a relative address it cannot resolve.
QString localPathOf(const QString& target) {
    QString path = target;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}
} // namespace

QUrl shellUrlFor(const QString& target) {
    const QString trimmed = target.trimmed();
    if (trimmed.isEmpty())
        return {};
    if (hasAddressScheme(trimmed)) {
        // Tolerant parsing percent-encodes the blanks and non-ASCII letters people type into
        // addresses and mail subjects.
        const QUrl url(trimmed, QUrl::TolerantMode);
        if (!url.isValid())
            return {};
        if (!namesSomething(url))
            return {};
        return url;
    }
    return QUrl::fromLocalFile(localPathOf(trimmed));
}

Shell& Shell::instance() {
    static QtShell qtShell;
    return installed() ? *installed() : qtShell;
}

void Shell::install(Shell* shell) {
    installed() = shell;
}

ShellResult QtShell::open(const QString& target) {
    const QUrl url = shellUrlFor(target);
    if (!url.isValid())
        return {false, ShellResult::InvalidTarget};
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile()))
        return {false, ShellResult::NotFound};
    // The desktop services live in the GUI application; without one there is nobody to ask.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return {false, ShellResult::NoHandler};
    if (!QDesktopServices::openUrl(url))
        return {false, ShellResult::NoHandler};
    return {true, 0};
}

} // namespace platform
