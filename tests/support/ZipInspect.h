#pragma once

#include "Crc32.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

// Reads an archive's central directory byte by byte, independently of the library that wrote
// it, so that tests can check what other ZIP readers will see; and writes archives byte by
// byte, for the hostile ones.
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

// Deflated data without zlib's header and trailer, as a ZIP entry holds it.
inline QByteArray rawDeflate(const QByteArray& bytes) {
    const QByteArray z = qCompress(bytes, 9); // 4-byte length, 2-byte header, ..., Adler-32
    return z.mid(6, z.size() - 10);
}

// One entry of an archive written byte by byte, for layouts no ZIP writer makes.
struct CraftedEntry {
    QByteArray name;
    QByteArray content;       // deflated into the entry's own body
    qint64 declaredSize = -1; // the uncompressed size its records state; -1: the content's
    int sharesBodyOf = -1;    // points at an earlier entry's local header and body instead
};

// An archive of deflated entries with UTF-8 names: local headers and bodies in order, then
// the central directory and its end record.
inline QByteArray craftZip(const QList<CraftedEntry>& entries) {
    struct Written {
        quint32 offset, crc, compressed, size;
    };
    const auto le = [](QByteArray& out, quint64 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out += char((value >> (8 * i)) & 0xFF);
    };
    QByteArray out;
    QList<Written> written;
    for (const CraftedEntry& e : entries) {
        Written w;
        if (e.sharesBodyOf >= 0) {
            w = written.at(e.sharesBodyOf);
        } else {
            const QByteArray body = rawDeflate(e.content);
            w = {quint32(out.size()), crc32Of(e.content), quint32(body.size()),
                 quint32(e.content.size())};
            le(out, 0x04034b50, 4);
            le(out, 20, 2);
            le(out, 0x0800, 2);
            le(out, 8, 2);
            le(out, 0, 4); // time and date
            le(out, w.crc, 4);
            le(out, w.compressed, 4);
            le(out, e.declaredSize >= 0 ? quint64(e.declaredSize) : w.size, 4);
            le(out, quint64(e.name.size()), 2);
            le(out, 0, 2);
            out += e.name + body;
        }
        if (e.declaredSize >= 0)
            w.size = quint32(e.declaredSize);
        written << w;
    }
    QByteArray directory;
    for (int i = 0; i < entries.size(); ++i) {
        const Written& w = written.at(i);
        le(directory, 0x02014b50, 4);
        le(directory, 20, 2);
        le(directory, 20, 2);
        le(directory, 0x0800, 2);
        le(directory, 8, 2);
        le(directory, 0, 4);
        le(directory, w.crc, 4);
        le(directory, w.compressed, 4);
        le(directory, w.size, 4);
        le(directory, quint64(entries.at(i).name.size()), 2);
        le(directory, 0, 2 + 2 + 2 + 2 + 4); // extra, comment, disk, attributes
        le(directory, w.offset, 4);
        directory += entries.at(i).name;
    }
    const quint64 directoryOffset = quint64(out.size());
    out += directory;
    le(out, 0x06054b50, 4);
    le(out, 0, 4);
    le(out, quint64(entries.size()), 2);
    le(out, quint64(entries.size()), 2);
    le(out, quint64(directory.size()), 4);
    le(out, directoryOffset, 4);
    le(out, 0, 2);
    return out;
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
