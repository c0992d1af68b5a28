#include "common/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

namespace common {

namespace {
QString& overrideFolder() {
    static QString folder;
    return folder;
}

QString withTrailingSeparator(QString folder) {
    folder = QDir::toNativeSeparators(folder);
    if (!folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    return folder;
}
struct Scratch {
    QString systemFolder; // the temporary folder it was made in
    std::unique_ptr<QTemporaryDir> dir;
};

Scratch& scratch() {
    static Scratch instance; // its folder goes when the process ends, at the latest
    return instance;
}

// Qt reports no temporary folder at all when the one the system names is missing; the path
// then still points there, so that writing fails and says so.
QString systemTemporaryFolder() {
    QString folder = QDir::tempPath();
    if (folder.isEmpty()) {
        folder = qEnvironmentVariable("TMPDIR");
        if (folder.isEmpty())
            folder = QStringLiteral("/tmp");
        folder = QDir::cleanPath(folder);
    }
    return folder;
}
} // namespace

QString scratchFolder() {
    Scratch& current = scratch();
    const QString system = systemTemporaryFolder();
    if (!current.dir || current.systemFolder != system ||
        (current.dir->isValid() && !QFileInfo(current.dir->path()).isDir())) {
        current.dir = std::make_unique<QTemporaryDir>(system + QStringLiteral("/Quillmark-XXXXXX"));
        current.systemFolder = system;
    }
    if (!current.dir->isValid())
        return QDir::toNativeSeparators(system + QStringLiteral("/Quillmark-unavailable"));
    return QDir::toNativeSeparators(current.dir->path());
}

void removeScratchFolder() {
    scratch().dir.reset();
}

QString programFolder() {
    if (!overrideFolder().isEmpty())
        return withTrailingSeparator(overrideFolder());
    return withTrailingSeparator(QCoreApplication::applicationDirPath());
}

void setProgramFolderOverride(const QString& folder) {
    overrideFolder() = folder;
}

QString joinStoredPath(const QString& base, const QString& stored) {
    QString rel = stored;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::toNativeSeparators(QDir::fromNativeSeparators(base) + rel);
}

bool isAbsoluteStoredPath(const QString& stored) {
    return stored.contains(QLatin1Char(':')) || stored.startsWith(QLatin1Char('/'));
}

QString fileNameOf(const QString& path) {
    const int cut =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

} // namespace common
