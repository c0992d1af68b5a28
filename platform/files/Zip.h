#pragma once

// ZIP archives through libzip: a writer that deflates whole files under the entry names it is
// given, and a reader that lists entries and extracts them below a folder, refusing any entry
// whose name would lead out of it.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>

struct zip;

namespace platform {

class WorkProgress;

class ZipWriter {
public:
    // Nothing is written before close(); a previous file at the path stays whole until then.
    // Raises platform::Error when the archive cannot be started. With a progress, close()
    // reports each file and its bytes there and stops when it is cancelled.
    explicit ZipWriter(const QString& archivePath, WorkProgress* progress = nullptr);
    // Discards an archive that was never closed.
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Queues a file under an entry name (stored as given, UTF-8), deflated, with the file's
    // modification time. The file is read when the archive is closed. Raises platform::Error
    // when the file cannot be read.
    void addFile(const QString& entryName, const QString& sourcePath);

    // Compresses every queued file and writes the archive in place of any file of that name,
    // every entry name flagged as UTF-8. The archive is written whole beside the path and put
    // in its place in one step. Raises platform::Error when a file cannot be read, the archive
    // cannot be written or the progress was cancelled; the file at the path is then as it was
    // before and nothing is left beside it.
    void close();

private:
    void discard();

    QString m_path;
    QString m_partPath; // where the archive is written before it takes its place
    WorkProgress* m_progress = nullptr;
    struct zip* m_archive = nullptr;
    int m_count = 0;
    qint64 m_bytes = 0;
};

struct ZipEntryInfo {
    QString name;          // as stored (UTF-8 when flagged, else code page 437)
    qint64 size = 0;       // uncompressed
    int method = -1;       // 0 stored, 8 deflated, ...
    QDateTime modified;    // local time as the archive carries it
    bool isFolder = false; // the name ends with a separator
};

class ZipReader {
public:
    // Raises platform::Error for a file that cannot be read or is no ZIP archive (an empty
    // file included).
    explicit ZipReader(const QString& archivePath);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    int count() const;
    ZipEntryInfo entry(int index) const;
    // The whole uncompressed content; raises on damaged data.
    QByteArray read(int index) const;

    // Refuses, before anything is written, an archive that extracting below folder could turn
    // into far more than the archive holds or the disk can take: entries whose data overlap
    // in the file, or entries whose declared sizes together exceed the free space on the
    // folder's disk less kExtractionMargin. Raises platform::Error saying why.
    void checkBeforeExtracting(const QString& folder) const;

    // Writes one entry below a folder: "\" and "/" both separate folders, missing folders are
    // created, an existing file is replaced only once the entry has been read whole, and a
    // folder entry only creates its folder. Raises platform::Error naming the entry when its
    // name is absolute or leads out of the folder, when its data run past or fall short of
    // its declared size (reading stops there), or when it cannot be read or written.
    // Returns the path written. With a progress, the entry and its bytes are reported there,
    // and a cancelled progress stops the entry before it replaces anything (raising).
    QString extractTo(int index, const QString& folder, WorkProgress* progress = nullptr) const;
    // The uncompressed sizes of all entries together, as their records state them.
    qint64 declaredTotal() const;

    void close();

private:
    QString m_path;
    struct zip* m_archive = nullptr;
};

// What a restore leaves free on the disk beyond the declared sizes of what it extracts.
inline constexpr qint64 kExtractionMargin = qint64(64) * 1024 * 1024;

// The bytes free for new files on the disk that holds a folder; -1 when unknown. A test puts
// its own figure in place with setFreeSpaceProbe, and an empty probe gives the real one back.
using FreeSpaceProbe = std::function<qint64(const QString& folder)>;
void setFreeSpaceProbe(FreeSpaceProbe probe);
qint64 freeSpaceFor(const QString& folder);

// Where an entry named this way lands below a folder, with native separators; empty when the
// name is absolute (a leading separator or a drive colon) or steps out of the folder with "..".
// A name of no folder steps at all ("." or "a/..") is the folder itself.
QString zipEntryTarget(const QString& folder, const QString& entryName);

} // namespace platform
