/*
 * Writes and reads zip archives through libzip, reporting every failure as an Error that names the
 * file or entry. ZipWriter opens a new archive, and addFile queues each file to be compressed when
 * close runs. close then writes the archive and patches its headers so every entry name carries
 * the UTF-8 flag, or writes a bare end record when nothing was added. ZipReader opens an archive
 * read-only; entry reports an entry's name, size and time, while read and extractTo stream its
 * bytes in slices through readEntry. zipEntryTarget maps an entry name to a path under the
 * destination folder and refuses names that would leave it.
 */
#include "platform/Zip.h"

#include "platform/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <zip.h>

#include <vector>

namespace platform {

namespace {

constexpr quint16 kUtf8NameFlag = 0x0800; // general-purpose bit 11

QString archiveError(zip_t* archive) {
    return QString::fromLocal8Bit(zip_strerror(archive));
}

QString codeError(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

quint16 get16(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return quint16(u[0] | (u[1] << 8));
}

quint32 get32(const char* p) {
    return quint32(get16(p)) | (quint32(get16(p + 2)) << 16);
}

quint64 get64(const char* p) {
    return quint64(get32(p)) | (quint64(get32(p + 4)) << 32);
}

void put16(char* p, quint16 v) {
    p[0] = char(v & 0xff);
    p[1] = char(v >> 8);
}

// libzip flags a name as UTF-8 only when it holds letters outside ASCII, and clears the flag
// otherwise. Readers on Windows take the flag as the statement of how every name is written,
// so every entry of our archives carries it: the central directory and each local header are
// patched in place. Nothing else in the file depends on these two bytes.
bool flagEveryNameAsUtf8(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        *error = file.errorString();
        return false;
    }
    const qint64 size = file.size();
    // The end record is 22 fixed bytes followed by a comment of at most 0xffff bytes, so it always
    // lies within this tail. For files shorter than that, the whole file is read.
    const qint64 tailSize = qMin<qint64>(size, 0xffff + 22);
    file.seek(size - tailSize);
    const QByteArray tail = file.read(tailSize);
    // The last signature is taken, and it must leave room for the 22 fixed bytes.
    const int eocd = int(tail.lastIndexOf(QByteArray("PK\x05\x06", 4)));
    if (eocd < 0 || tail.size() - eocd < 22) {
        *error = QStringLiteral("The archive has no end record");
        return false;
    }
    const char* end = tail.constData() + eocd;
    // From the end record: the entry count at offset 10, the directory size at 12 and the
    // directory offset at 16.
    quint64 entries = get16(end + 10);
    quint64 cdSize = get32(end + 12);
    quint64 cdOffset = get32(end + 16);
    // A saturated count, size or offset means the real values sit in the zip64 end record, found
    // through the 20-byte locator just before the end record.
    if (entries == 0xffff || cdSize == 0xffffffffu || cdOffset == 0xffffffffu) {
        const qint64 locatorPos = size - tailSize + eocd - 20;
        file.seek(locatorPos);
        const QByteArray locator = file.read(20);
        if (locator.size() != 20 || !locator.startsWith(QByteArray("PK\x06\x07", 4))) {
            *error = QStringLiteral("The archive's large-file record is missing");
            return false;
        }
        // The locator holds the zip64 end record's position at offset 8. That record holds the
        // entry count at 32, the directory size at 40 and the directory offset at 48.
        file.seek(qint64(get64(locator.constData() + 8)));
        const QByteArray end64 = file.read(56);
        if (end64.size() != 56 || !end64.startsWith(QByteArray("PK\x06\x06", 4))) {
            *error = QStringLiteral("The archive's large-file record is damaged");
            return false;
        }
        entries = get64(end64.constData() + 32);
        cdSize = get64(end64.constData() + 40);
        cdOffset = get64(end64.constData() + 48);
    }

    file.seek(qint64(cdOffset));
    // The whole directory is patched in memory and written back in one piece at the end.
    QByteArray directory = file.read(qint64(cdSize));
    if (quint64(directory.size()) != cdSize) {
        *error = QStringLiteral("The archive's directory is cut short");
        return false;
    }
    std::vector<quint64> localOffsets;
    localOffsets.reserve(entries);
    qint64 pos = 0;
    for (quint64 i = 0; i < entries; ++i) {
        // Each directory record has 46 fixed bytes before its name, extra field and comment. A
        // record that is too short or has the wrong signature stops the patch before anything is
        // written.
        if (pos + 46 > directory.size() ||
            QByteArray::fromRawData(directory.constData() + pos, 4) !=
                QByteArray("PK\x01\x02", 4)) {
            *error = QStringLiteral("The archive's directory is damaged");
            return false;
        }
        char* record = directory.data() + pos;
        // The general-purpose flags are at offset 8. The other fields are left as they were, so
        // the directory's size does not change.
        put16(record + 8, get16(record + 8) | kUtf8NameFlag);
        const int nameLength = get16(record + 28);
        const int extraLength = get16(record + 30);
        const int commentLength = get16(record + 32);
        // The local header's offset is at 42; when saturated, the real offset is in the zip64
        // extra field.
        quint64 offset = get32(record + 42);
        if (offset == 0xffffffffu) {
            // The zip64 extra field lists, in this order, whichever of the sizes and the
            // offset did not fit in 32 bits.
            const char* extra = record + 46 + nameLength;
            const char* extraEnd = extra + extraLength;
            while (extra + 4 <= extraEnd) {
                const quint16 id = get16(extra);
                const quint16 length = get16(extra + 2);
                if (id == 0x0001) {
                    int skip = 0;
                    // Each saturated size takes 8 bytes before the offset, uncompressed size (at
                    // 24) first, then compressed size (at 20). Example: both saturated gives skip
                    // 16, so the offset is read at extra + 20.
                    if (get32(record + 24) == 0xffffffffu)
                        skip += 8;
                    if (get32(record + 20) == 0xffffffffu)
                        skip += 8;
                    // If the field is too short to hold the offset, the saturated value stays, and
                    // the local-header check below then fails.
                    if (skip + 8 <= length)
                        offset = get64(extra + 4 + skip);
                    break;
                }
                extra += 4 + length;
            }
        }
        localOffsets.push_back(offset);
        pos += 46 + nameLength + extraLength + commentLength;
    }

    // Local headers are patched only after the whole directory has parsed, so a damaged directory
    // leaves the file untouched.
    for (const quint64 offset : localOffsets) {
        file.seek(qint64(offset));
        QByteArray header = file.read(8);
        if (header.size() != 8 || !header.startsWith(QByteArray("PK\x03\x04", 4))) {
            *error = QStringLiteral("A local header of the archive is damaged");
            return false;
        }
        // The local header's flags sit at offset 6, and only those two bytes are written back.
        put16(header.data() + 6, get16(header.constData() + 6) | kUtf8NameFlag);
        file.seek(qint64(offset) + 6);
        file.write(header.constData() + 6, 2);
    }
    file.seek(qint64(cdOffset));
    if (file.write(directory) != directory.size() || !file.flush()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------
// ZipWriter

ZipWriter::ZipWriter(const QString& archivePath) : m_path(archivePath) {
    int code = 0;
    m_archive =
        zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!m_archive)
        throw Error(QStringLiteral("Cannot create the archive %1: %2")
                        .arg(QDir::toNativeSeparators(archivePath), codeError(code)));
}

ZipWriter::~ZipWriter() {
    // An archive that was never closed is abandoned with its changes discarded.
    if (m_archive)
        zip_discard(m_archive);
}

void ZipWriter::addFile(const QString& entryName, const QString& sourcePath) {
    if (!m_archive)
        throw Error(QStringLiteral("The archive is closed"));
    // The file is read when the archive is written; checking now names the file that fails.
    QFile probe(sourcePath);
    if (!probe.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot read %1: %2")
                        .arg(QDir::toNativeSeparators(sourcePath), probe.errorString()));
    probe.close();

    // The whole file, from offset 0 with length -1, becomes the entry's data. It is read only when
    // close writes the archive.
    zip_source_t* source =
        zip_source_file(m_archive, QFile::encodeName(sourcePath).constData(), 0, -1);
    if (!source)
        throw Error(QStringLiteral("Cannot read %1: %2")
                        .arg(QDir::toNativeSeparators(sourcePath), archiveError(m_archive)));
    const QByteArray name = entryName.toUtf8();
    const zip_int64_t index = zip_file_add(m_archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // When zip_file_add fails, the source still belongs to this code and is freed here. On
        // success the archive owns it.
        zip_source_free(source);
        throw Error(QStringLiteral("Cannot add %1 to the archive: %2")
                        .arg(entryName, archiveError(m_archive)));
    }
    // zlib's default level: libzip would otherwise take the slowest, for a few percent.
    if (zip_set_file_compression(m_archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 6) != 0)
        throw Error(
            QStringLiteral("Cannot compress %1: %2").arg(entryName, archiveError(m_archive)));
    // The count tells close whether any entry was added.
    ++m_count;
}

void ZipWriter::close() {
    if (!m_archive)
        return;
    // libzip writes nothing for an archive without entries; an empty backup is still a file.
    if (m_count == 0) {
        zip_discard(m_archive);
        m_archive = nullptr;
        QSaveFile empty(m_path);
        // A complete empty archive is only an end record: its signature followed by zeros for the
        // counts, sizes and comment length.
        static const char kEmptyArchive[22] = {'P', 'K', 5, 6};
        if (!empty.open(QIODevice::WriteOnly) ||
            empty.write(kEmptyArchive, sizeof kEmptyArchive) != qint64(sizeof kEmptyArchive) ||
            !empty.commit())
            throw Error(QStringLiteral("Cannot write the archive %1: %2")
                            .arg(QDir::toNativeSeparators(m_path), empty.errorString()));
        return;
    }
    if (zip_close(m_archive) != 0) {
        // The message is taken before zip_discard frees the archive that owns it.
        const QString text = archiveError(m_archive);
        zip_discard(m_archive);
        m_archive = nullptr;
        throw Error(QStringLiteral("Cannot write the archive %1: %2")
                        .arg(QDir::toNativeSeparators(m_path), text));
    }
    // A successful zip_close has already freed the archive, so the pointer is cleared to keep the
    // destructor from touching it.
    m_archive = nullptr;
    QString error;
    // The UTF-8 flag is patched into the file libzip has just written, so it runs only after
    // zip_close succeeds.
    if (!flagEveryNameAsUtf8(m_path, &error))
        throw Error(QStringLiteral("Cannot write the archive %1: %2")
                        .arg(QDir::toNativeSeparators(m_path), error));
}

// ---------------------------------------------------------------------------------------
// ZipReader

ZipReader::ZipReader(const QString& archivePath) : m_path(archivePath) {
    int code = 0;
    m_archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &code);
    if (!m_archive)
        throw Error(QStringLiteral("Cannot open the archive %1: %2")
                        .arg(QDir::toNativeSeparators(archivePath), codeError(code)));
}

ZipReader::~ZipReader() {
    close();
}

void ZipReader::close() {
    if (m_archive)
        zip_discard(m_archive);
    m_archive = nullptr;
}

int ZipReader::count() const {
    if (!m_archive)
        return 0;
    const zip_int64_t n = zip_get_num_entries(m_archive, 0);
    // A libzip error counts as an empty archive, and counts beyond INT_MAX are clamped to fit the
    // int index.
    return n < 0 ? 0 : int(qMin<zip_int64_t>(n, INT_MAX));
}

ZipEntryInfo ZipReader::entry(int index) const {
    ZipEntryInfo info;
    if (!m_archive)
        return info;
    zip_stat_t st;
    zip_stat_init(&st);
    // ZIP_FL_ENC_GUESS has libzip decode the stored name to UTF-8, which is why fromUtf8 reads it.
    // Fields libzip marks invalid keep the defaults of ZipEntryInfo.
    if (zip_stat_index(m_archive, zip_uint64_t(index), ZIP_FL_ENC_GUESS, &st) != 0)
        throw Error(QStringLiteral("Cannot read entry %1 of the archive: %2")
                        .arg(index)
                        .arg(archiveError(m_archive)));
    if (st.valid & ZIP_STAT_NAME)
        info.name = QString::fromUtf8(st.name);
    if (st.valid & ZIP_STAT_SIZE)
        info.size = qint64(st.size);
    if (st.valid & ZIP_STAT_COMP_METHOD)
        info.method = st.comp_method;
    if (st.valid & ZIP_STAT_MTIME)
        info.modified = QDateTime::fromSecsSinceEpoch(qint64(st.mtime));
    // Folders are recognised only by a trailing slash or backslash in the name.
    info.isFolder = info.name.endsWith(QLatin1Char('/')) || info.name.endsWith(QLatin1Char('\\'));
    return info;
}

namespace {
// Reads an entry in slices and hands each to a sink; raises naming the entry on any error.
template <typename Sink>
void readEntry(zip_t* archive, int index, const QString& name, Sink&& sink) {
    zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(index), 0);
    if (!file)
        throw Error(QStringLiteral("Cannot extract \"%1\": %2").arg(name, archiveError(archive)));
    // Entries are streamed in 256 KiB slices, so memory use does not grow with the entry's size.
    std::vector<char> buffer(256 * 1024);
    for (;;) {
        const zip_int64_t got = zip_fread(file, buffer.data(), buffer.size());
        if (got < 0) {
            const QString text = QString::fromLocal8Bit(zip_file_strerror(file));
            zip_fclose(file);
            throw Error(QStringLiteral("Cannot extract \"%1\": %2").arg(name, text));
        }
        if (got == 0)
            break;
        try {
            sink(buffer.data(), qint64(got));
        } catch (...) {
            zip_fclose(file);
            throw;
        }
    }
    // An error reported only when the entry is closed still raises.
    const int code = zip_fclose(file);
    if (code != 0)
        throw Error(QStringLiteral("Cannot extract \"%1\": %2").arg(name, codeError(code)));
}
} // namespace

QByteArray ZipReader::read(int index) const {
    // entry supplies the name for error messages, and it throws first if the index is invalid.
    const ZipEntryInfo info = entry(index);
    QByteArray bytes;
    readEntry(m_archive, index, info.name,
              [&bytes](const char* data, qint64 size) { bytes.append(data, size); });
    return bytes;
}

QString ZipReader::extractTo(int index, const QString& folder) const {
    const ZipEntryInfo info = entry(index);
    const QString target = zipEntryTarget(folder, info.name);
    // An empty target means the name was absolute, held a drive colon, or climbed above the
    // folder, and it is refused.
    if (target.isEmpty())
        throw Error(
            QStringLiteral("Cannot extract \"%1\": its path leads outside the program folder")
                .arg(info.name));
    if (info.isFolder) {
        if (!QDir().mkpath(target))
            throw Error(QStringLiteral("Cannot extract \"%1\": the folder %2 cannot be created")
                            .arg(info.name, target));
        return target;
    }
    const QString parent = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(parent))
        throw Error(QStringLiteral("Cannot extract \"%1\": the folder %2 cannot be created")
                        .arg(info.name, QDir::toNativeSeparators(parent)));

    // Written beside the target and renamed over it at the end, so a damaged entry never
    // leaves a half-written file in place of a good one.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("Cannot extract \"%1\": %2").arg(info.name, out.errorString()));
    try {
        readEntry(m_archive, index, info.name, [&](const char* data, qint64 size) {
            if (out.write(data, size) != size)
                throw Error(
                    QStringLiteral("Cannot extract \"%1\": %2").arg(info.name, out.errorString()));
        });
    } catch (...) {
        // Cancelling discards the temporary file, so the earlier target, if any, stays as it was.
        out.cancelWriting();
        throw;
    }
    if (!out.commit())
        throw Error(QStringLiteral("Cannot extract \"%1\": %2").arg(info.name, out.errorString()));
    // The stored time is applied after commit. A file that cannot be reopened keeps the time it
    // was written at, without an error.
    if (info.modified.isValid()) {
        QFile written(target);
        if (written.open(QIODevice::ReadWrite))
            written.setFileTime(info.modified, QFileDevice::FileModificationTime);
    }
    return target;
}

// Example: "a\..\b\.\c.txt" becomes "b/c.txt" under folder, while "../x", "/x" and "C:x" give an
// empty string.
QString zipEntryTarget(const QString& folder, const QString& entryName) {
    QString name = entryName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char(':')))
        return QString();
    QStringList parts;
    for (const QString& part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("..")) {
            // A ".." with nothing left to remove would climb out of folder, so the name is
            // refused.
            if (parts.isEmpty())
                return QString();
            parts.removeLast();
        } else if (part != QLatin1String(".")) {
            parts << part;
        }
    }
    QString base = QDir::fromNativeSeparators(folder);
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    QString target = base + parts.join(QLatin1Char('/'));
    // A trailing slash is kept so that folder entries still map to a folder path.
    if (name.endsWith(QLatin1Char('/')))
        target += QLatin1Char('/');
    return QDir::toNativeSeparators(target);
}

} // namespace platform
