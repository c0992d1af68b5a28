#include "common/AppPaths.h"

#include <QCoreApplication>
#include <QDir>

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
} // namespace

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
