// The restore's archive reader on any file: the checks made before anything is written,
// then every entry extracted in order into a program folder, stopping at the first failure
// as a restore does. Nothing may land outside the folder, no entry may write more than it
// declares, what is extracted must be what the reader reads, and all of it together stays
// within the free space the checks were told of.

#include "FuzzSupport.h"

#include "platform/core/Error.h"
#include "platform/files/Zip.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

// What the disk is said to hold beyond the margin: small, so that no input writes much.
constexpr qint64 kRoom = 4 * 1024 * 1024;

QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}

// Every path below a folder, folders with a trailing "/".
QStringList listing(const QString& folder) {
    QStringList paths;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        paths << (QFileInfo(path).isDir() ? path + QLatin1Char('/') : path);
    }
    paths.sort();
    return paths;
}

qint64 bytesBelow(const QString& folder) {
    qint64 total = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        total += QFileInfo(it.next()).size();
    return total;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::setFreeSpaceProbe([](const QString&) { return platform::kExtractionMargin + kRoom; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 256 * 1024)
        return 0;
    const QString base = scratch().path();
    const QString archive = base + QStringLiteral("/in.zip");
    const QString program = base + QStringLiteral("/program/");
    QDir(program).removeRecursively();
    QDir().mkpath(program);
    {
        QFile file(archive);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            fuzz::fail(__FILE__, __LINE__, "archive written", archive);
    }

    QStringList log;
    try {
        platform::ZipReader reader(archive);
        reader.checkBeforeExtracting(program);
        for (int i = 0; i < reader.count(); ++i) {
            const platform::ZipEntryInfo info = reader.entry(i);
            QString written;
            try {
                written = reader.extractTo(i, program);
            } catch (const platform::Error& e) {
                log << QStringLiteral("%1: %2").arg(i).arg(e.message());
                break;
            }
            log << QStringLiteral("%1: %2 -> %3").arg(i).arg(fuzz::excerpt(info.name), written);
            FUZZ_CHECK(QDir::cleanPath(written).startsWith(QDir::cleanPath(program) + u'/'),
                       log.join(u'\n'));
            if (info.isFolder) {
                FUZZ_CHECK(QFileInfo(written).isDir(), log.join(u'\n'));
                continue;
            }
            QFile file(written);
            FUZZ_CHECK(file.open(QIODevice::ReadOnly), log.join(u'\n'));
            const QByteArray bytes = file.readAll();
            FUZZ_CHECK(bytes.size() == info.size,
                       QStringLiteral("%1 bytes written, %2 declared\n%3")
                           .arg(bytes.size())
                           .arg(info.size)
                           .arg(log.join(u'\n')));
            FUZZ_CHECK(bytes == reader.read(i), log.join(u'\n'));
        }
    } catch (const platform::Error& e) {
        log << e.message();
    }

    // Nothing beside the program folder, and no more in it than the disk was said to hold.
    for (const QString& path : listing(base)) {
        FUZZ_CHECK(path == archive || path == program || path.startsWith(program),
                   QStringLiteral("written outside: %1\n%2").arg(path, log.join(u'\n')));
    }
    FUZZ_CHECK(
        bytesBelow(program) <= kRoom,
        QStringLiteral("%1 bytes extracted\n%2").arg(bytesBelow(program)).arg(log.join(u'\n')));
    return 0;
}
