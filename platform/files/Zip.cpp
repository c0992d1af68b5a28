#include "platform/files/Zip.h"

#include "platform/core/BackgroundWork.h"
#include "platform/core/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>
#include <QTemporaryFile>

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include <unistd.h>

namespace platform {

namespace {

constexpr quint16 kUtf8NameFlag = 0x0800; // general-purpose bit 11

// The records of an archive that are read or patched here, each with its signature and the
// offsets of the fields used, counted from the record's start; every field is little-endian.
namespace local_header {
constexpr char kSignature[] = "PK\x03\x04";
constexpr int kFlags = 6; // general-purpose bits
constexpr int kNameLength = 26;
constexpr int kExtraLength = 28;
constexpr int kFixedSize = 30; // the name and the extra field follow
} // namespace local_header

namespace directory_record {
constexpr char kSignature[] = "PK\x01\x02";
constexpr int kFlags = 8; // general-purpose bits
constexpr int kMethod = 10;
constexpr int kCrc = 16;
constexpr int kCompressedSize = 20;
constexpr int kSize = 24;
constexpr int kNameLength = 28;
constexpr int kExtraLength = 30;
constexpr int kCommentLength = 32;
constexpr int kLocalOffset = 42;
constexpr int kFixedSize = 46; // the name, the extra field and the comment follow
} // namespace directory_record

namespace end_record {
constexpr char kSignature[] = "PK\x05\x06";
constexpr int kEntries = 10;
constexpr int kDirectorySize = 12;
constexpr int kDirectoryOffset = 16;
constexpr int kFixedSize = 22; // the comment follows
constexpr int kLongestComment = 0xffff;
// A count or a size that does not fit stands in the zip64 end record instead.
constexpr quint16 kEntriesInZip64 = 0xffff;
constexpr quint32 kValueInZip64 = 0xffffffffu;
} // namespace end_record

// Stands right before the end record of an archive with zip64 fields.
namespace zip64_locator {
constexpr char kSignature[] = "PK\x06\x07";
constexpr int kEndRecordOffset = 8;
constexpr int kSize = 20;
} // namespace zip64_locator

namespace zip64_end_record {
constexpr char kSignature[] = "PK\x06\x06";
constexpr int kEntries = 32;
constexpr int kDirectorySize = 40;
constexpr int kDirectoryOffset = 48;
constexpr int kFixedSize = 56;
} // namespace zip64_end_record

// A field of the extra data of a directory record: an id, a length, then that many bytes.
namespace extra_field {
constexpr int kLength = 2;
constexpr int kHeaderSize = 4;
constexpr quint16 kZip64Id = 0x0001;
} // namespace extra_field

QByteArray signature(const char (&text)[5]) {
    return QByteArray(text, 4);
}

QString archiveError(zip_t* archive) {
    return QString::fromLocal8Bit(zip_strerror(archive));
}

// What the archive's directory says of an entry; raises when it cannot be read or leaves out
// a field of `needed` (ZIP_STAT_* bits).
zip_stat_t statEntry(zip_t* archive, int index, zip_flags_t flags, zip_uint64_t needed = 0) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive, zip_uint64_t(index), flags, &st) != 0 ||
        (st.valid & needed) != needed)
        throw Error(QStringLiteral("Cannot read entry %1 of the archive: %2")
                        .arg(index)
                        .arg(archiveError(archive)));
    return st;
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

// One record of a central directory, its zip64 fields applied.
struct DirectoryRecord {
    qint64 at = 0; // position of the record in the directory's bytes
    quint64 localOffset = 0;
    quint64 compressedSize = 0;
    quint64 size = 0;
    quint32 crc = 0;
    quint16 method = 0;
};

struct CentralDirectory {
    qint64 offset = 0; // in the file
    QByteArray bytes;
    std::vector<DirectoryRecord> records;
};

// Where end records may stand: every "PK\5\6" in the file's last 64 KiB and 22 bytes (a
// comment may follow the real one), the last first.
std::vector<qint64> endRecordCandidates(QFile& file) {
    const qint64 size = file.size();
    const qint64 tailSize =
        qMin<qint64>(size, end_record::kLongestComment + end_record::kFixedSize);
    file.seek(size - tailSize);
    const QByteArray tail = file.read(tailSize);
    const QByteArray endSignature = signature(end_record::kSignature);
    std::vector<qint64> candidates;
    for (qsizetype at = tail.lastIndexOf(endSignature); at >= 0;
         at = at > 0 ? tail.lastIndexOf(endSignature, at - 1) : -1) {
        if (tail.size() - at >= end_record::kFixedSize)
            candidates.push_back(size - tailSize + at);
    }
    return candidates;
}

// Reads the central directory that the end record at endAt names. False, with a reason, when
// it cannot be read whole.
bool readCentralDirectory(QFile& file, qint64 endAt, CentralDirectory* cd, QString* error) {
    file.seek(endAt);
    const QByteArray endRecord = file.read(end_record::kFixedSize);
    if (endRecord.size() != end_record::kFixedSize) {
        *error = QStringLiteral("The archive has no end record");
        return false;
    }
    const char* end = endRecord.constData();
    quint64 entries = get16(end + end_record::kEntries);
    quint64 cdSize = get32(end + end_record::kDirectorySize);
    quint64 cdOffset = get32(end + end_record::kDirectoryOffset);
    if (entries == end_record::kEntriesInZip64 || cdSize == end_record::kValueInZip64 ||
        cdOffset == end_record::kValueInZip64) {
        file.seek(endAt - zip64_locator::kSize);
        const QByteArray locator = file.read(zip64_locator::kSize);
        if (endAt < zip64_locator::kSize || locator.size() != zip64_locator::kSize ||
            !locator.startsWith(signature(zip64_locator::kSignature))) {
            *error = QStringLiteral("The archive's large-file record is missing");
            return false;
        }
        const quint64 end64At = get64(locator.constData() + zip64_locator::kEndRecordOffset);
        if (end64At > quint64(file.size())) {
            *error = QStringLiteral("The archive's large-file record is damaged");
            return false;
        }
        file.seek(qint64(end64At));
        const QByteArray end64 = file.read(zip64_end_record::kFixedSize);
        if (end64.size() != zip64_end_record::kFixedSize ||
            !end64.startsWith(signature(zip64_end_record::kSignature))) {
            *error = QStringLiteral("The archive's large-file record is damaged");
            return false;
        }
        entries = get64(end64.constData() + zip64_end_record::kEntries);
        cdSize = get64(end64.constData() + zip64_end_record::kDirectorySize);
        cdOffset = get64(end64.constData() + zip64_end_record::kDirectoryOffset);
    }
    if (cdOffset > quint64(file.size()) || cdSize > quint64(file.size()) - cdOffset) {
        *error = QStringLiteral("The archive's directory is cut short");
        return false;
    }
    cd->offset = qint64(cdOffset);
    file.seek(cd->offset);
    cd->bytes = file.read(qint64(cdSize));
    if (quint64(cd->bytes.size()) != cdSize) {
        *error = QStringLiteral("The archive's directory is cut short");
        return false;
    }
    // Each record takes at least its fixed part, which bounds a count no directory can hold.
    if (entries > cdSize / directory_record::kFixedSize) {
        *error = QStringLiteral("The archive's directory is damaged");
        return false;
    }
    cd->records.clear();
    cd->records.reserve(entries);
    const char* const bytes = cd->bytes.constData();
    qint64 pos = 0;
    for (quint64 i = 0; i < entries; ++i) {
        if (pos + directory_record::kFixedSize > cd->bytes.size() ||
            QByteArray::fromRawData(bytes + pos, 4) != signature(directory_record::kSignature)) {
            *error = QStringLiteral("The archive's directory is damaged");
            return false;
        }
        const char* record = bytes + pos;
        const int nameLength = get16(record + directory_record::kNameLength);
        const int extraLength = get16(record + directory_record::kExtraLength);
        const int commentLength = get16(record + directory_record::kCommentLength);
        const qint64 recordSize =
            directory_record::kFixedSize + nameLength + extraLength + commentLength;
        if (pos + recordSize > cd->bytes.size()) {
            *error = QStringLiteral("The archive's directory is damaged");
            return false;
        }
        DirectoryRecord r;
        r.at = pos;
        r.method = get16(record + directory_record::kMethod);
        r.crc = get32(record + directory_record::kCrc);
        r.compressedSize = get32(record + directory_record::kCompressedSize);
        r.size = get32(record + directory_record::kSize);
        r.localOffset = get32(record + directory_record::kLocalOffset);
        // The zip64 extra field lists, in this order, whichever of the size, the compressed
        // size and the offset did not fit in 32 bits.
        const char* extra = record + directory_record::kFixedSize + nameLength;
        const char* const extraEnd = extra + extraLength;
        while (extra + extra_field::kHeaderSize <= extraEnd) {
            const quint16 id = get16(extra);
            const quint16 length = get16(extra + extra_field::kLength);
            if (id == extra_field::kZip64Id) {
                const char* field = extra + extra_field::kHeaderSize;
                const char* const fieldEnd = qMin(field + length, extraEnd);
                for (quint64* value : {&r.size, &r.compressedSize, &r.localOffset}) {
                    if (*value != end_record::kValueInZip64)
                        continue;
                    if (field + 8 > fieldEnd)
                        break;
                    *value = get64(field);
                    field += 8;
                }
                break;
            }
            extra += extra_field::kHeaderSize + length;
        }
        cd->records.push_back(r);
        pos += recordSize;
    }
    return true;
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
    const std::vector<qint64> ends = endRecordCandidates(file);
    if (ends.empty()) {
        *error = QStringLiteral("The archive has no end record");
        return false;
    }
    CentralDirectory cd;
    if (!readCentralDirectory(file, ends.front(), &cd, error))
        return false;
    for (const DirectoryRecord& r : cd.records) {
        char* record = cd.bytes.data() + r.at;
        char* const flags = record + directory_record::kFlags;
        put16(flags, get16(flags) | kUtf8NameFlag);
        // The local header is read up to its flags and patched there.
        constexpr int kThroughFlags = local_header::kFlags + 2;
        file.seek(qint64(r.localOffset));
        QByteArray header = file.read(kThroughFlags);
        if (header.size() != kThroughFlags ||
            !header.startsWith(signature(local_header::kSignature))) {
            *error = QStringLiteral("A local header of the archive is damaged");
            return false;
        }
        char* const localFlags = header.data() + local_header::kFlags;
        put16(localFlags, get16(localFlags) | kUtf8NameFlag);
        file.seek(qint64(r.localOffset) + local_header::kFlags);
        file.write(localFlags, 2);
    }
    file.seek(cd.offset);
    if (file.write(cd.bytes) != cd.bytes.size() || !file.flush()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------
// ZipWriter

namespace {

// A file handed to the archive through a layer of ours: libzip reads it while it writes the
// archive, and every slice it reads passes here, so that the bytes reach the progress and a
// cancel request stops the writing. Everything else (size, time, attributes) is the file
// source's own.
class ReportingSource {
public:
    static zip_source_t* create(zip_t* archive, const QString& path, const QString& entryName,
                                WorkProgress* progress, zip_error_t* error) {
        zip_source_t* file =
            zip_source_file_create(QFile::encodeName(path).constData(), 0, -1, error);
        if (!file)
            return nullptr;
        auto* self = new ReportingSource(file, entryName, progress);
        zip_source_t* layer = zip_source_function(archive, &ReportingSource::call, self);
        if (!layer) {
            zip_error_set(error, ZIP_ER_MEMORY, 0);
            delete self;
        }
        return layer;
    }

private:
    ReportingSource(zip_source_t* file, const QString& entryName, WorkProgress* progress)
        : m_file(file), m_name(entryName), m_progress(progress) {
        zip_error_init(&m_error);
    }
    ~ReportingSource() {
        zip_source_free(m_file);
        zip_error_fini(&m_error);
    }

    zip_int64_t failFromFile() {
        zip_error_set(&m_error, zip_error_code_zip(zip_source_error(m_file)),
                      zip_error_code_system(zip_source_error(m_file)));
        return -1;
    }

    static zip_int64_t call(void* state, void* data, zip_uint64_t length, zip_source_cmd_t cmd) {
        auto* self = static_cast<ReportingSource*>(state);
        switch (cmd) {
        case ZIP_SOURCE_OPEN:
            if (zip_source_open(self->m_file) < 0)
                return self->failFromFile();
            if (self->m_progress)
                self->m_progress->startItem(self->m_name);
            return 0;
        case ZIP_SOURCE_READ: {
            if (self->m_progress && self->m_progress->cancelled()) {
                zip_error_set(&self->m_error, ZIP_ER_CANCELLED, 0);
                return -1;
            }
            const zip_int64_t got = zip_source_read(self->m_file, data, length);
            if (got < 0)
                return self->failFromFile();
            if (self->m_progress && got > 0)
                self->m_progress->advance(got);
            return got;
        }
        case ZIP_SOURCE_CLOSE:
            zip_source_close(self->m_file);
            return 0;
        case ZIP_SOURCE_STAT:
            if (length < sizeof(zip_stat_t)) {
                zip_error_set(&self->m_error, ZIP_ER_INVAL, 0);
                return -1;
            }
            if (zip_source_stat(self->m_file, static_cast<zip_stat_t*>(data)) < 0)
                return self->failFromFile();
            return sizeof(zip_stat_t);
        case ZIP_SOURCE_GET_FILE_ATTRIBUTES:
            if (length < sizeof(zip_file_attributes_t)) {
                zip_error_set(&self->m_error, ZIP_ER_INVAL, 0);
                return -1;
            }
            if (zip_source_get_file_attributes(self->m_file,
                                               static_cast<zip_file_attributes_t*>(data)) < 0)
                return self->failFromFile();
            return sizeof(zip_file_attributes_t);
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&self->m_error, data, length);
        case ZIP_SOURCE_FREE:
            delete self;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(
                ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SUPPORTS,
                ZIP_SOURCE_GET_FILE_ATTRIBUTES, -1);
        default:
            zip_error_set(&self->m_error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

    zip_source_t* m_file;
    QString m_name;
    WorkProgress* m_progress;
    zip_error_t m_error;
};

// A name beside the archive that no file holds, for the archive while it is written.
QString partPathFor(const QString& archivePath, QString* error) {
    QTemporaryFile reserve(archivePath + QStringLiteral(".XXXXXX.part"));
    reserve.setAutoRemove(false);
    if (!reserve.open()) {
        *error = reserve.errorString();
        return QString();
    }
    const QString path = reserve.fileName();
    reserve.close();
    // libzip writes the file itself, and creates it as any new file of the user's.
    QFile::remove(path);
    return path;
}

// Puts a finished file in the place of another in one step (a file there is replaced), after
// its bytes are on the disk, so that the path never names a half-written archive. The new
// file keeps the permissions of the one it replaces.
bool replaceWith(const QString& finished, const QString& path, QString* error) {
    QFile file(finished);
    if (!file.open(QIODevice::ReadWrite)) {
        *error = file.errorString();
        return false;
    }
    if (::fsync(file.handle()) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    file.close();
    const QFileInfo old(path);
    if (old.exists())
        QFile::setPermissions(finished, old.permissions());
    if (::rename(QFile::encodeName(finished).constData(), QFile::encodeName(path).constData()) !=
        0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

} // namespace

ZipWriter::ZipWriter(const QString& archivePath, WorkProgress* progress)
    : m_path(archivePath), m_progress(progress) {
    QString error;
    m_partPath = partPathFor(archivePath, &error);
    if (m_partPath.isEmpty())
        throw Error(QStringLiteral("Cannot create the archive %1: %2")
                        .arg(QDir::toNativeSeparators(archivePath), error));
    int code = 0;
    m_archive =
        zip_open(QFile::encodeName(m_partPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!m_archive)
        throw Error(QStringLiteral("Cannot create the archive %1: %2")
                        .arg(QDir::toNativeSeparators(archivePath), codeError(code)));
}

ZipWriter::~ZipWriter() {
    discard();
}

void ZipWriter::discard() {
    if (m_archive)
        zip_discard(m_archive);
    m_archive = nullptr;
    if (!m_partPath.isEmpty() && QFileInfo::exists(m_partPath))
        QFile::remove(m_partPath);
}

void ZipWriter::addFile(const QString& entryName, const QString& sourcePath) {
    if (!m_archive)
        throw Error(QStringLiteral("The archive is closed"));
    // The file is read when the archive is written; checking now names the file that fails.
    QFile probe(sourcePath);
    if (!probe.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot read %1: %2")
                        .arg(QDir::toNativeSeparators(sourcePath), probe.errorString()));
    const qint64 size = probe.size();
    probe.close();

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source =
        ReportingSource::create(m_archive, sourcePath, entryName, m_progress, &error);
    if (!source) {
        const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
        zip_error_fini(&error);
        throw Error(
            QStringLiteral("Cannot read %1: %2").arg(QDir::toNativeSeparators(sourcePath), text));
    }
    zip_error_fini(&error);
    const QByteArray name = entryName.toUtf8();
    const zip_int64_t index = zip_file_add(m_archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        throw Error(QStringLiteral("Cannot add %1 to the archive: %2")
                        .arg(entryName, archiveError(m_archive)));
    }
    // zlib's default level: libzip would otherwise take the slowest, for a few percent.
    if (zip_set_file_compression(m_archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 6) != 0)
        throw Error(
            QStringLiteral("Cannot compress %1: %2").arg(entryName, archiveError(m_archive)));
    ++m_count;
    m_bytes += size;
}

void ZipWriter::close() {
    if (!m_archive)
        return;
    const QString archiveName = QDir::toNativeSeparators(m_path);
    // libzip writes nothing for an archive without entries; an empty backup is still a file.
    if (m_count == 0) {
        discard();
        QSaveFile empty(m_path);
        static const char kEmptyArchive[end_record::kFixedSize] = {'P', 'K', 5, 6};
        if (!empty.open(QIODevice::WriteOnly) ||
            empty.write(kEmptyArchive, sizeof kEmptyArchive) != qint64(sizeof kEmptyArchive) ||
            !empty.commit())
            throw Error(QStringLiteral("Cannot write the archive %1: %2")
                            .arg(archiveName, empty.errorString()));
        return;
    }
    if (m_progress)
        m_progress->setTotal(m_bytes);
    if (zip_close(m_archive) != 0) {
        const QString text = archiveError(m_archive);
        discard();
        throw Error(QStringLiteral("Cannot write the archive %1: %2").arg(archiveName, text));
    }
    m_archive = nullptr;
    QString error;
    if (!flagEveryNameAsUtf8(m_partPath, &error) || !replaceWith(m_partPath, m_path, &error)) {
        discard();
        throw Error(QStringLiteral("Cannot write the archive %1: %2").arg(archiveName, error));
    }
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
    return n < 0 ? 0 : int(qMin<zip_int64_t>(n, INT_MAX));
}

ZipEntryInfo ZipReader::entry(int index) const {
    ZipEntryInfo info;
    if (!m_archive)
        return info;
    const zip_stat_t st = statEntry(m_archive, index, ZIP_FL_ENC_GUESS);
    if (st.valid & ZIP_STAT_NAME)
        info.name = QString::fromUtf8(st.name);
    if (st.valid & ZIP_STAT_SIZE)
        info.size = qint64(st.size);
    if (st.valid & ZIP_STAT_COMP_METHOD)
        info.method = st.comp_method;
    if (st.valid & ZIP_STAT_MTIME)
        info.modified = QDateTime::fromSecsSinceEpoch(qint64(st.mtime));
    info.isFolder = info.name.endsWith(QLatin1Char('/')) || info.name.endsWith(QLatin1Char('\\'));
    return info;
}

namespace {
// The uncompressed size an entry's records state.
quint64 declaredSize(zip_t* archive, int index) {
    return statEntry(archive, index, 0, ZIP_STAT_SIZE).size;
}

// Reads an entry in slices and hands each to a sink; raises naming the entry on any error.
// The data must come to exactly the size the entry declares: libzip inflates whatever the
// compressed data gives, so a few kilobytes claiming a small size could otherwise write
// gigabytes. Reading stops one byte past the declared size.
template <typename Sink>
void readEntry(zip_t* archive, int index, const QString& name, Sink&& sink) {
    const quint64 declared = declaredSize(archive, index);
    zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(index), 0);
    if (!file)
        throw Error(QStringLiteral("Cannot extract \"%1\": %2").arg(name, archiveError(archive)));
    const auto fail = [&](const QString& text) {
        zip_fclose(file);
        throw Error(QStringLiteral("Cannot extract \"%1\": %2").arg(name, text));
    };
    std::vector<char> buffer(256 * 1024);
    quint64 total = 0;
    for (;;) {
        const quint64 wanted = qMin<quint64>(buffer.size(), declared - total + 1);
        const zip_int64_t got = zip_fread(file, buffer.data(), wanted);
        if (got < 0)
            fail(QString::fromLocal8Bit(zip_file_strerror(file)));
        if (got == 0)
            break;
        if (quint64(got) > declared - total)
            fail(QStringLiteral("its data run past its declared size of %1 bytes").arg(declared));
        total += quint64(got);
        try {
            sink(buffer.data(), qint64(got));
        } catch (...) {
            zip_fclose(file);
            throw;
        }
    }
    if (total != declared)
        fail(QStringLiteral("its data end before its declared size of %1 bytes").arg(declared));
    const int code = zip_fclose(file);
    if (code != 0)
        throw Error(QStringLiteral("Cannot extract \"%1\": %2").arg(name, codeError(code)));
}

FreeSpaceProbe& freeSpaceProbe() {
    static FreeSpaceProbe probe;
    return probe;
}

QString megabytes(quint64 bytes) {
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1);
}
} // namespace

QByteArray ZipReader::read(int index) const {
    const ZipEntryInfo info = entry(index);
    QByteArray bytes;
    readEntry(m_archive, index, info.name,
              [&bytes](const char* data, qint64 size) { bytes.append(data, size); });
    return bytes;
}

qint64 ZipReader::declaredTotal() const {
    quint64 total = 0;
    for (int i = 0; i < count(); ++i) {
        const quint64 size = declaredSize(m_archive, i);
        total = size > std::numeric_limits<quint64>::max() - total
                    ? std::numeric_limits<quint64>::max()
                    : total + size;
    }
    return qint64(qMin<quint64>(total, quint64(std::numeric_limits<qint64>::max())));
}

QString ZipReader::extractTo(int index, const QString& folder, WorkProgress* progress) const {
    const ZipEntryInfo info = entry(index);
    if (progress)
        progress->startItem(info.name);
    const QString target = zipEntryTarget(folder, info.name);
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
            if (progress && progress->cancelled())
                throw Error(QStringLiteral("Cannot extract \"%1\": the restore was stopped")
                                .arg(info.name));
            if (out.write(data, size) != size)
                throw Error(
                    QStringLiteral("Cannot extract \"%1\": %2").arg(info.name, out.errorString()));
            if (progress)
                progress->advance(size);
        });
    } catch (...) {
        out.cancelWriting();
        throw;
    }
    if (!out.commit())
        throw Error(QStringLiteral("Cannot extract \"%1\": %2").arg(info.name, out.errorString()));
    if (info.modified.isValid()) {
        QFile written(target);
        if (written.open(QIODevice::ReadWrite))
            written.setFileTime(info.modified, QFileDevice::FileModificationTime);
    }
    return target;
}

void ZipReader::checkBeforeExtracting(const QString& folder) const {
    if (!m_archive)
        return;
    const QString archiveName = QDir::toNativeSeparators(m_path);
    struct Listed {
        quint64 compressedSize, size;
        quint32 crc;
        quint16 method;
    };
    std::vector<Listed> listed;
    quint64 total = 0;
    for (int i = 0; i < count(); ++i) {
        const zip_stat_t st = statEntry(m_archive, i, 0);
        listed.push_back({st.comp_size, st.size, st.crc, st.comp_method});
        total = st.size > std::numeric_limits<quint64>::max() - total
                    ? std::numeric_limits<quint64>::max()
                    : total + st.size;
    }

    const qint64 free = freeSpaceFor(folder);
    if (free >= 0 && (free < kExtractionMargin || total > quint64(free - kExtractionMargin)))
        throw Error(QStringLiteral("Cannot restore \"%1\": its files take %2 MB, and the disk "
                                   "holds %3 MB free, of which %4 MB must stay free.")
                        .arg(archiveName, megabytes(total),
                             megabytes(quint64(qMax<qint64>(free, 0))),
                             megabytes(quint64(kExtractionMargin))));
    if (listed.empty())
        return;

    // Where each entry's header and data lie in the file. libzip does not tell, so the
    // directory is read here too, and only a directory that lists what libzip lists (sizes,
    // checksums, methods) is trusted: data that do not overlap in it add up to no more than
    // the file, whichever directory libzip took.
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(
            QStringLiteral("Cannot read the archive %1: %2").arg(archiveName, file.errorString()));
    CentralDirectory cd;
    bool agrees = false;
    for (const qint64 endAt : endRecordCandidates(file)) {
        QString ignored;
        if (!readCentralDirectory(file, endAt, &cd, &ignored) || cd.records.size() != listed.size())
            continue;
        agrees = true;
        for (size_t i = 0; i < listed.size() && agrees; ++i) {
            const DirectoryRecord& r = cd.records[i];
            agrees = r.compressedSize == listed[i].compressedSize && r.size == listed[i].size &&
                     r.crc == listed[i].crc && r.method == listed[i].method;
        }
        if (agrees)
            break;
    }
    if (!agrees)
        throw Error(QStringLiteral("Cannot restore \"%1\": the archive's directory is damaged.")
                        .arg(archiveName));

    struct Span {
        quint64 begin, end;
        int index;
    };
    std::vector<Span> spans;
    const quint64 fileSize = quint64(file.size());
    for (size_t i = 0; i < cd.records.size(); ++i) {
        const DirectoryRecord& r = cd.records[i];
        // An entry whose header cannot be read fails when it is extracted, like other damage.
        if (r.localOffset > fileSize || fileSize - r.localOffset < local_header::kFixedSize)
            continue;
        file.seek(qint64(r.localOffset));
        const QByteArray header = file.read(local_header::kFixedSize);
        if (header.size() != local_header::kFixedSize ||
            !header.startsWith(signature(local_header::kSignature)))
            continue;
        const quint64 data = r.localOffset + local_header::kFixedSize +
                             get16(header.constData() + local_header::kNameLength) +
                             get16(header.constData() + local_header::kExtraLength);
        const quint64 end = r.compressedSize > std::numeric_limits<quint64>::max() - data
                                ? std::numeric_limits<quint64>::max()
                                : data + r.compressedSize;
        spans.push_back({r.localOffset, end, int(i)});
    }
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.begin < b.begin; });
    for (size_t k = 1; k < spans.size(); ++k) {
        if (spans[k].begin < spans[k - 1].end)
            throw Error(
                QStringLiteral("Cannot restore \"%1\": its entries \"%2\" and \"%3\" "
                               "overlap in the file, which no backup does.")
                    .arg(archiveName, entry(spans[k - 1].index).name, entry(spans[k].index).name));
    }
}

void setFreeSpaceProbe(FreeSpaceProbe probe) {
    freeSpaceProbe() = std::move(probe);
}

qint64 freeSpaceFor(const QString& folder) {
    if (freeSpaceProbe())
        return freeSpaceProbe()(folder);
    // The folder may not exist yet; its nearest existing parent is on the same disk.
    QFileInfo at(folder);
    while (!at.exists() && !at.isRoot() && at.absolutePath() != at.absoluteFilePath())
        at = QFileInfo(at.absolutePath());
    const QStorageInfo storage(at.absoluteFilePath());
    return storage.isValid() && storage.isReady() ? storage.bytesAvailable() : -1;
}

QString zipEntryTarget(const QString& folder, const QString& entryName) {
    QString name = entryName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char(':')))
        return QString();
    QStringList parts;
    for (const QString& part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("..")) {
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
    if (name.endsWith(QLatin1Char('/')))
        target += QLatin1Char('/');
    return QDir::toNativeSeparators(target);
}

} // namespace platform
