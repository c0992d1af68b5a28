#include "platform/files/FileWrite.h"

#include <QFileInfo>
#include <QSaveFile>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace platform {

namespace {

struct Faults {
    std::atomic<int> writeAt{0}; // 0: no fault
    std::atomic<int> flushAt{0};
    std::atomic<int> writes{0};
    std::atomic<int> files{0};
};

Faults& faults() {
    static Faults instance;
    return instance;
}

void resetCounts() {
    faults().writes = 0;
    faults().files = 0;
}

QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

bool ownerMayWrite(const QFileInfo& info) {
    return info.permissions() & QFileDevice::WriteOwner;
}

bool fail(QSaveFile& out, const QString& why, QString* reason) {
    out.cancelWriting();
    out.commit(); // removes the temporary file; the old one is not touched
    if (reason)
        *reason = why;
    return false;
}

} // namespace

bool writeWholeFile(const QString& path, const QByteArray& bytes, QString* reason) {
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    // The permission bits are read directly: root passes every access() check, yet a file
    // without its owner's write bit is read-only to this program whoever runs it.
    if ((file.exists() && !file.isDir() && !ownerMayWrite(file)) ||
        (folder.isDir() && !ownerMayWrite(folder))) {
        if (reason)
            *reason = systemReason(EACCES);
        return false;
    }

    const int fileNumber = ++faults().files;
    QSaveFile out(path);
    // Unbuffered, so that each piece reaches the system at once and its refusal is seen there.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (reason)
            *reason = out.errorString();
        return false;
    }
    for (qsizetype at = 0; at < bytes.size(); at += write_faults::kPieceSize) {
        const qsizetype size = qMin<qsizetype>(write_faults::kPieceSize, bytes.size() - at);
        if (++faults().writes == faults().writeAt)
            return fail(out, systemReason(ENOSPC), reason);
        if (out.write(bytes.constData() + at, size) != size)
            return fail(out, out.errorString(), reason);
    }
    if (fileNumber == faults().flushAt)
        return fail(out, systemReason(ENOSPC), reason);
    if (!out.commit()) {
        if (reason)
            *reason = out.errorString();
        return false;
    }
    return true;
}

namespace write_faults {

void failAtWrite(int n) {
    resetCounts();
    faults().flushAt = 0;
    faults().writeAt = n;
}

void failAtFlush(int n) {
    resetCounts();
    faults().writeAt = 0;
    faults().flushAt = n;
}

void clear() {
    resetCounts();
    faults().writeAt = 0;
    faults().flushAt = 0;
}

int writesSoFar() {
    return faults().writes;
}

} // namespace write_faults

} // namespace platform
