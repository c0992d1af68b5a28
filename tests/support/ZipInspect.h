#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

// Reads an archive's central directory byte by byte, independently of the library that wrote
// it, so that tests can check what other ZIP readers will see.
struct InspectedEntry {
    QByteArray name;        // as stored
    quint16 flags = 0;      // general-purpose bits of the central directory record
    quint16 localFlags = 0; // the same bits in the entry's local header
    quint16 method = 0;     // 8 = deflate
    quint16 dosTime = 0;    // modification time, DOS format
    quint16 dosDate = 0;
};

inline quint16 zipRead16(const QByteArray& b, qint64 at) {
    return quint16(quint8(b.at(at)) | (quint8(b.at(at + 1)) << 8));
}

inline quint32 zipRead32(const QByteArray& b, qint64 at) {
    return quint32(zipRead16(b, at)) | (quint32(zipRead16(b, at + 2)) << 16);
}

// Empty when the file holds no readable central directory.
inline QList<InspectedEntry> inspectZip(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    const qint64 eocd = bytes.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (eocd < 0 || bytes.size() - eocd < 22)
        return {};
    const int count = zipRead16(bytes, eocd + 10);
    qint64 pos = zipRead32(bytes, eocd + 16);
    QList<InspectedEntry> entries;
    for (int i = 0; i < count; ++i) {
        if (pos + 46 > bytes.size() || bytes.mid(pos, 4) != QByteArray("PK\x01\x02", 4))
            return {};
        InspectedEntry e;
        e.flags = zipRead16(bytes, pos + 8);
        e.method = zipRead16(bytes, pos + 10);
        e.dosTime = zipRead16(bytes, pos + 12);
        e.dosDate = zipRead16(bytes, pos + 14);
        const int nameLength = zipRead16(bytes, pos + 28);
        const int extraLength = zipRead16(bytes, pos + 30);
        const int commentLength = zipRead16(bytes, pos + 32);
        const qint64 local = zipRead32(bytes, pos + 42);
        e.name = bytes.mid(pos + 46, nameLength);
        if (local + 30 > bytes.size() || bytes.mid(local, 4) != QByteArray("PK\x03\x04", 4))
            return {};
        e.localFlags = zipRead16(bytes, local + 6);
        entries << e;
        pos += 46 + nameLength + extraLength + commentLength;
    }
    return entries;
}

// Runs "unzip -t" on an archive. Returns false with a reason when the tool is missing.
inline bool unzipTest(const QString& path, int* exitCode, QString* output) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    if (tool.isEmpty())
        return false;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(tool, {QStringLiteral("-t"), path});
    process.waitForFinished(-1);
    *exitCode = process.exitCode();
    *output = QString::fromLocal8Bit(process.readAll());
    return true;
}
