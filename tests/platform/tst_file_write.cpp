// The write layer every file of the program goes through: whole or not at all, at every
// piece, at the flush, and on a real disk that fills up.
#include "TestFolder.h"

#include "platform/files/FileWrite.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <sys/mount.h>
#include <sys/stat.h>

using namespace platform;

namespace {
const QString kName = QStringLiteral("list.txt");
// Beside the test's own temporary folder, in a folder of their own.
const QString kOut = QStringLiteral("out/");

QByteArray bytesOf(int size, char fill) {
    return QByteArray(size, fill);
}

// Hidden entries are listed too, so a leftover temporary file whose name starts with a dot would
// still show up.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Clears the fault hook whatever way a case ends.
struct FaultsCleared {
    // Runs when the case ends, also when a failed QVERIFY returns early, so a fault armed here
    // cannot fire in a later case.
    ~FaultsCleared() { write_faults::clear(); }
};
} // namespace

class TestFileWrite : public QObject {
    Q_OBJECT
private slots:
    void writesTheBytesAndKeepsPermissions() {
        TestFolder folder;
        QVERIFY(QDir().mkpath(folder.file(kOut)));
        folder.write(kOut + kName, "old");
        const QString path = folder.file(kOut + kName);
        const auto mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                          QFileDevice::ReadGroup | QFileDevice::ReadOther;
        QVERIFY(QFile::setPermissions(path, mode));
        // 3 pieces plus 17 bytes spans four pieces, the last one short.
        const QByteArray bytes = bytesOf(3 * write_faults::kPieceSize + 17, 'n');
        QString reason;
        QVERIFY(writeWholeFile(path, bytes, &reason));
        QCOMPARE(folder.read(kOut + kName), bytes);
        // The mask keeps the owner, group and other bits and drops Qt's user bits, which describe
        // the running process's own access.
        QCOMPARE(QFile::permissions(path) & QFileDevice::Permissions(0x7077), mode);
        // Only the target is left in the folder, with no temporary file beside it.
        QCOMPARE(entries(folder.file(kOut)), QStringList{kName});
    }

    // A new file gets what the user's file-creation mask allows, as any other program's.
    void newFileTakesTheCreationMask() {
        TestFolder folder;
        QVERIFY(QDir().mkpath(folder.file(kOut)));
        // With mask 022, a file created with mode 0666 ends up 0644.
        const mode_t mask = ::umask(022);
        const QString path = folder.file(kOut + kName);
        // The old mask is restored before any check, so a failed check cannot leave the process
        // with the test's mask.
        const bool written = writeWholeFile(path, "new");
        ::umask(mask);
        QVERIFY(written);
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, mode_t(0644));
    }

    // A fault at any piece or at the flush leaves the old file byte for byte (or no file when
    // there was none) and no temporary file beside it.
    void faultLeavesTheOldFile_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("existed");
        QTest::addColumn<int>("writeAt");
        QTest::addColumn<int>("flushAt");
        const int piece = write_faults::kPieceSize;
        // writeAt counts pieces from 1. A row with writeAt 0 arms the flush fault instead, so each
        // row arms exactly one fault.
        QTest::newRow("first piece") << 3 * piece << true << 1 << 0;
        QTest::newRow("middle piece") << 3 * piece << true << 2 << 0;
        // 2 pieces + 5 bytes is three writes, the third only 5 bytes long.
        QTest::newRow("last, short piece") << 2 * piece + 5 << true << 3 << 0;
        QTest::newRow("flush") << 2 * piece << true << 0 << 1;
        // A 0-byte file has no pieces, so only its flush can fail.
        QTest::newRow("flush of an empty file") << 0 << true << 0 << 1;
        QTest::newRow("new file, piece") << piece + 1 << false << 2 << 0;
        QTest::newRow("new file, flush") << 10 << false << 0 << 1;
    }
    void faultLeavesTheOldFile() {
        QFETCH(int, size);
        QFETCH(bool, existed);
        QFETCH(int, writeAt);
        QFETCH(int, flushAt);
        FaultsCleared cleared;
        TestFolder folder;
        QVERIFY(QDir().mkpath(folder.file(kOut)));
        const QByteArray old("colour->color\r\ngrey->gray\r\n");
        if (existed)
            folder.write(kOut + kName, old);
        const QString path = folder.file(kOut + kName);
        if (writeAt > 0)
            write_faults::failAtWrite(writeAt);
        else
            write_faults::failAtFlush(flushAt);

        QString reason;
        QVERIFY(!writeWholeFile(path, bytesOf(size, 'x'), &reason));
        // An injected fault reports the same reason text the kernel gives when a disk is full.
        QCOMPARE(reason, QStringLiteral("No space left on device"));
        if (existed) {
            QCOMPARE(folder.read(kOut + kName), old);
            QCOMPARE(entries(folder.file(kOut)), QStringList{kName});
        } else {
            QVERIFY(entries(folder.file(kOut)).isEmpty());
        }
        // One fault only: the next write goes through.
        QVERIFY(writeWholeFile(path, "fine", &reason));
        QCOMPARE(folder.read(kOut + kName), QByteArray("fine"));
    }

    // Faults count over the files written one after another.
    void faultCountsAcrossFiles() {
        FaultsCleared cleared;
        TestFolder folder;
        QVERIFY(QDir().mkpath(folder.file(kOut)));
        // The flush count runs over calls: a's flush is 1, b's is 2 and fails, c's is 3 and
        // passes.
        write_faults::failAtFlush(2);
        QVERIFY(writeWholeFile(folder.file(kOut + QStringLiteral("a")), "a"));
        QVERIFY(!writeWholeFile(folder.file(kOut + QStringLiteral("b")), "b"));
        QVERIFY(writeWholeFile(folder.file(kOut + QStringLiteral("c")), "c"));
        QCOMPARE(entries(folder.file(kOut)), QStringList({"a", "c"}));

        write_faults::failAtWrite(3);
        QVERIFY(writeWholeFile(folder.file(kOut + QStringLiteral("d")),
                               bytesOf(write_faults::kPieceSize, 'd')));
        QVERIFY(!writeWholeFile(folder.file(kOut + QStringLiteral("e")),
                                bytesOf(2 * write_faults::kPieceSize, 'e')));
        // The expected 3 holds only if arming restarts the count. Then d's single piece is write
        // 1, and e's two pieces are writes 2 and 3, the second of which fails.
        QCOMPARE(write_faults::writesSoFar(), 3);
    }

    void readOnlyFileOrFolderIsRefused_data() {
        QTest::addColumn<bool>("folderReadOnly");
        QTest::newRow("file") << false;
        QTest::newRow("folder") << true;
    }
    void readOnlyFileOrFolderIsRefused() {
        QFETCH(bool, folderReadOnly);
        TestFolder folder;
        folder.write(QStringLiteral("sub/") + kName, "old");
        const QString sub = folder.file(QStringLiteral("sub"));
        const QString path = folder.file(QStringLiteral("sub/") + kName);
        // Owner read and execute on the folder let its file be found and read, but nothing can be
        // created or renamed in it.
        const auto readable = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
        QVERIFY(QFile::setPermissions(folderReadOnly ? sub : path,
                                      folderReadOnly ? readable : QFileDevice::ReadOwner));
        QString reason;
        const bool written = writeWholeFile(path, "new", &reason);
        // Write access is given back before the checks, so the test folder can be removed even
        // when a check fails.
        QFile::setPermissions(sub, readable | QFileDevice::WriteOwner);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QVERIFY(!written);
        QCOMPARE(reason, QStringLiteral("Permission denied"));
        QCOMPARE(folder.read(QStringLiteral("sub/") + kName), QByteArray("old"));
        // The refused write leaves no temporary file behind.
        QCOMPARE(entries(sub), QStringList{kName});
    }

    // A real disk with a few KB free: the kernel's own "disk full", not the hook.
    void realSmallDisk() {
        TestFolder folder;
        const QString mountPoint = folder.file(QStringLiteral("disk"));
        QVERIFY(QDir().mkpath(mountPoint));
        // Mounting needs privileges the test may lack. Then the case is skipped rather than
        // failed.
        if (::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, "size=64k") !=
            0)
            QSKIP("mounting a small tmpfs is not allowed here");
        struct Unmount {
            QByteArray at;
            // Declared after the folder, so the disk is detached before the folder is removed,
            // also when a check fails.
            ~Unmount() { ::umount2(at.constData(), MNT_DETACH); }
        } unmount{QFile::encodeName(mountPoint)};

        const QString path = mountPoint + QStringLiteral("/GettyDict.txt");
        const QByteArray old("colour->color\r\n");
        QVERIFY(writeWholeFile(path, old));
        // Fill the disk but for a few KB.
        QFile filler(mountPoint + QStringLiteral("/filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        // 48 KB of a 64 KB disk, plus the old file, leaves too little room for the 32 KB write
        // below.
        filler.write(bytesOf(48 * 1024, 'f'));
        filler.close();

        QString reason;
        QVERIFY(!writeWholeFile(path, bytesOf(32 * 1024, 'n'), &reason));
        QCOMPARE(reason, QStringLiteral("No space left on device"));
        QFile back(path);
        QVERIFY(back.open(QIODevice::ReadOnly));
        QCOMPARE(back.readAll(), old);
        // The failed write leaves only the filler and the old file, with no partial temporary
        // copy.
        QCOMPARE(entries(mountPoint), QStringList({"filler", "GettyDict.txt"}));
        // What fits is still written.
        QVERIFY(writeWholeFile(path, "small", &reason));
    }
};

QTEST_GUILESS_MAIN(TestFileWrite)
#include "tst_file_write.moc"
