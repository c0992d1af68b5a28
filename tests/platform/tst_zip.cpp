// The ZIP layer: what the writer stores, what the reader refuses, where entries land.
#include "TestFolder.h"
#include "ZipInspect.h"

#include "platform/core/BackgroundWork.h"
#include "platform/core/Error.h"
#include "platform/files/Zip.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

// Exercises the ZIP writer and reader against temporary folders. Archives come from makeArchive,
// which uses our own writer, or from craftZip, whose hand-made entries can declare sizes and
// offsets that do not match their data. The result is then checked raw with inspectZip, read back
// with ZipReader, or damaged on disk before reading. Failures arrive as platform::Error, and
// errorOf turns them into a message that tests assert on; an empty message means success. Free
// space and the progress checkpoint are process-wide hooks, so tests that replace them put them
// back on scope exit.
Q_DECLARE_METATYPE(CraftedEntry)

namespace {
// Missing parent folders are created first, so tests can write straight into nested paths such as
// program/DB/x.db. QVERIFY in a void helper only returns from the helper, so a failed open is
// recorded and the caller goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A file that cannot be opened reads as an empty array, so a missing file compares equal to an
// empty one.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Text that deflates well, so damage in its compressed form is caught by decoding or CRC.
QByteArray sampleText(int lines) {
    QByteArray text;
    for (int i = 0; i < lines; ++i)
        text += "keyword line " + QByteArray::number(i) + ", sunset, beach, travel\r\n";
    return text;
}

// An archive of the given entries (name -> content) written by our writer.
void makeArchive(const QString& archive, const QList<QPair<QString, QByteArray>>& entries,
                 const QString& scratch) {
    platform::ZipWriter zip(archive);
    int n = 0;
    // Each source gets its own scratch name (src0, src1, …), so an entry name holding backslashes
    // never has to be a valid path. Entries go in in list order, which the tests rely on when they
    // index entries.
    for (const auto& [name, bytes] : entries) {
        const QString source = scratch + QStringLiteral("/src%1").arg(n++);
        writeFile(source, bytes);
        zip.addFile(name, source);
    }
    zip.close();
}

// Returns the message of a platform::Error thrown by the action, or an empty string when it
// finishes. Exceptions of other types pass through.
QString errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const platform::Error& e) {
        return e.message();
    }
    return QString();
}

// Puts a fixed free-space figure in place for one test and the real one back afterwards.
class FreeSpace {
public:
    // The probe answers the fixed figure for any path; handing it an empty function in the
    // destructor puts the real probe back.
    explicit FreeSpace(qint64 bytes) {
        platform::setFreeSpaceProbe([bytes](const QString&) { return bytes; });
    }
    ~FreeSpace() { platform::setFreeSpaceProbe({}); }
};
} // namespace

class TestZip : public QObject {
    Q_OBJECT
private slots:
    // Checks the writer at three levels. First the raw headers: name bytes as given, method 8
    // (deflate in the ZIP format), and general-purpose bit 11 (0x0800, the UTF-8 name flag) in
    // both the central and the local header, even for the empty file. Then the round trip through
    // our reader. Last, the system unzip tool's integrity test, when unzipTest reports it could
    // run.
    void writerStoresNamesAsGivenDeflatedAndFlaggedUtf8() {
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("out.zip"));
        const QList<QPair<QString, QByteArray>> entries = {
            {QStringLiteral("SpellIni.ini"), "[Database]\r\nFileName=DB\\KeywordsDB.db\r\n"},
            {QStringLiteral("DB\\Reisen\\Übersee.db"), sampleText(200)},
            {QStringLiteral("empty.txt"), QByteArray()},
        };
        makeArchive(archive, entries, dir.path());

        const QList<InspectedEntry> raw = inspectZip(archive);
        QCOMPARE(raw.size(), entries.size());
        for (int i = 0; i < raw.size(); ++i) {
            // Names are compared as UTF-8 text, so Übersee and the backslashes must come back
            // exactly as given.
            QCOMPARE(QString::fromUtf8(raw[i].name), entries[i].first);
            QCOMPARE(raw[i].method, quint16(8));
            QVERIFY2(raw[i].flags & 0x0800, raw[i].name.constData());
            QVERIFY2(raw[i].localFlags & 0x0800, raw[i].name.constData());
        }

        platform::ZipReader reader(archive);
        QCOMPARE(reader.count(), entries.size());
        for (int i = 0; i < entries.size(); ++i) {
            QCOMPARE(reader.entry(i).name, entries[i].first);
            QCOMPARE(reader.read(i), entries[i].second);
        }

        int exitCode = -1;
        QString output;
        if (unzipTest(archive, &exitCode, &output)) {
            // unzip warns (exit code 1) about backslashes in names, which it reads as folders.
            QVERIFY2(exitCode == 0 || exitCode == 1, qPrintable(output));
            QVERIFY2(output.contains(QStringLiteral("No errors detected")), qPrintable(output));
        }
    }

    void writerKeepsTheFilesModificationTime() {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("a.db"));
        writeFile(source, "data");
        const QDateTime when(QDate(2021, 6, 15), QTime(14, 30, 22));
        {
            QFile f(source);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(when, QFileDevice::FileModificationTime));
        }
        const QString archive = dir.filePath(QStringLiteral("t.zip"));
        platform::ZipWriter zip(archive);
        zip.addFile(QStringLiteral("a.db"), source);
        zip.close();

        const InspectedEntry raw = inspectZip(archive).value(0);
        // DOS dates keep years since 1980 in bits 9–15, the month in 5–8 and the day in 0–4: 41<<9
        // | 6<<5 | 15 = 20992 + 192 + 15 = 21199.
        QCOMPARE(int(raw.dosDate), ((2021 - 1980) << 9) | (6 << 5) | 15);
        // DOS times count seconds in two-second steps: 14<<11 | 30<<5 | 11 = 28672 + 960 + 11 =
        // 29643. The 22 seconds chosen are even, so the time survives the round trip exactly.
        QCOMPARE(int(raw.dosTime), (14 << 11) | (30 << 5) | (22 / 2));

        // Extraction gives the file that time back.
        const QString target = dir.filePath(QStringLiteral("out"));
        platform::ZipReader(archive).extractTo(0, target);
        QCOMPARE(QFileInfo(target + QStringLiteral("/a.db")).lastModified(), when);
    }

    // The old archive is compared byte for byte after the failed write. The test passes only if a
    // failed write leaves the existing target unchanged and names the missing source in its
    // message.
    void writerFailsOnAMissingSourceAndKeepsTheOldArchive() {
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("keep.zip"));
        makeArchive(archive, {{QStringLiteral("old.txt"), "old"}}, dir.path());
        const QByteArray before = readFile(archive);

        const QString message = errorOf([&] {
            platform::ZipWriter zip(archive);
            zip.addFile(QStringLiteral("missing.db"), dir.filePath(QStringLiteral("missing.db")));
            zip.close();
        });
        QVERIFY2(message.contains(QStringLiteral("missing.db")), qPrintable(message));
        QCOMPARE(readFile(archive), before);
    }

    void writerFailsWhenTheFolderDoesNotExist() {
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("a.txt")), "a");
        const QString archive = dir.filePath(QStringLiteral("no/such/folder/b.zip"));
        const QString message = errorOf([&] {
            platform::ZipWriter zip(archive);
            zip.addFile(QStringLiteral("a.txt"), dir.filePath(QStringLiteral("a.txt")));
            zip.close();
        });
        // Besides reporting an error, the writer must leave nothing at the target path.
        QVERIFY(!message.isEmpty());
        QVERIFY(!QFileInfo::exists(archive));
    }

    // Progress counts every byte of every file, writing and extracting alike, and names the
    // file at hand.
    void progressCountsEveryByte() {
        QTemporaryDir dir;
        const QList<QPair<QString, QByteArray>> entries = {
            {QStringLiteral("a.txt"), sampleText(10)},
            {QStringLiteral("DB\\b.db"), sampleText(5000)},
            {QStringLiteral("c.txt"), QByteArray()}};
        // The total is the sum of the content sizes. The empty c.txt adds zero bytes yet is still
        // the last item named, so a file with no bytes gets its turn.
        qint64 total = 0;
        for (const auto& [name, bytes] : entries) {
            writeFile(dir.filePath(name), bytes);
            total += bytes.size();
        }
        const QString archive = dir.filePath(QStringLiteral("p.zip"));
        platform::WorkProgress writing;
        platform::ZipWriter zip(archive, &writing);
        for (const auto& entry : entries)
            zip.addFile(entry.first, dir.filePath(entry.first));
        zip.close();
        QCOMPARE(writing.state().total, total);
        QCOMPARE(writing.state().done, total);
        QCOMPARE(writing.state().item, QStringLiteral("c.txt"));

        platform::WorkProgress reading;
        platform::ZipReader reader(archive);
        // declaredTotal sums the uncompressed sizes the entries declare, which here equal the
        // source bytes.
        QCOMPARE(reader.declaredTotal(), total);
        // Extracting only entry 1 counts that entry's bytes alone, not the archive total.
        reader.extractTo(1, dir.filePath(QStringLiteral("out")), &reading);
        QCOMPARE(reading.state().done, qint64(entries.at(1).second.size()));
        QCOMPARE(reading.state().item, QStringLiteral("DB\\b.db"));
    }

    // Work stopped half-way leaves every file as it was and nothing beside it: the archive
    // that was there before, the file an entry would have replaced.
    void cancelledWorkLeavesFilesAsTheyWere() {
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("keep.zip"));
        writeFile(dir.filePath(QStringLiteral("a.txt")), sampleText(100));
        writeFile(dir.filePath(QStringLiteral("b.txt")), sampleText(100));
        // b.txt exists both as a file in the folder and as the archive's only entry, so extracting
        // into the folder would replace an existing file.
        makeArchive(archive, {{QStringLiteral("b.txt"), sampleText(300)}},
                    dir.filePath(QStringLiteral("scratch")));
        const QByteArray before = readFile(archive);
        // Hidden files are listed too, so any temporary file left beside the archive or the target
        // shows up as a difference.
        const QStringList listed = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);

        // Stopped when the second file starts.
        const auto stopAtB = [](const QString& item, platform::WorkProgress& progress) {
            if (item == QLatin1String("b.txt"))
                progress.cancel();
        };
        platform::WorkProgress::setCheckpoint(stopAtB);
        // Clears the global hook however the test ends, so later tests run without it.
        const auto noHold = qScopeGuard([] { platform::WorkProgress::setCheckpoint({}); });

        platform::WorkProgress writing;
        const QString writeError = errorOf([&] {
            platform::ZipWriter zip(archive, &writing);
            zip.addFile(QStringLiteral("a.txt"), dir.filePath(QStringLiteral("a.txt")));
            zip.addFile(QStringLiteral("b.txt"), dir.filePath(QStringLiteral("b.txt")));
            zip.close();
        });
        QVERIFY(!writeError.isEmpty());
        QCOMPARE(readFile(archive), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), listed);

        platform::WorkProgress reading;
        platform::ZipReader reader(archive);
        const QByteArray current = readFile(dir.filePath(QStringLiteral("b.txt")));
        // Extracting into the folder itself targets dir/b.txt, whose content was captured in
        // current just before.
        const QString readError = errorOf([&] { reader.extractTo(0, dir.path(), &reading); });
        QVERIFY(!readError.isEmpty());
        QCOMPARE(readFile(dir.filePath(QStringLiteral("b.txt"))), current);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), listed);
    }

    void anArchiveWithoutEntriesIsStillAnArchive() {
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("empty.zip"));
        // An archive closed without entries is still written, and it opens with a count of 0.
        platform::ZipWriter(archive).close();
        QCOMPARE(platform::ZipReader(archive).count(), 0);
    }

    // Files that are not (whole) ZIP archives are refused when opened.
    void readerRefusesWhatIsNoArchive_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("text") << QByteArray("This is not a ZIP file at all.\r\n");
        QTest::newRow("empty") << QByteArray();
        // Six bytes: the end-record signature and two zero bytes, far short of the format's fixed
        // 22-byte end record.
        QTest::newRow("end record only, cut") << QByteArray("PK\x05\x06\0\0", 6);
    }
    void readerRefusesWhatIsNoArchive() {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("bad.zip"));
        writeFile(archive, bytes);
        const QString message = errorOf([&] { platform::ZipReader reader(archive); });
        QVERIFY(!message.isEmpty());
    }

    void readerRefusesATruncatedArchive() {
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("cut.zip"));
        makeArchive(archive, {{QStringLiteral("a.txt"), sampleText(300)}}, dir.path());
        QByteArray bytes = readFile(archive);
        // Half the file keeps the local header and part of the data but loses the central
        // directory, which ZIP stores at the end.
        writeFile(archive, bytes.left(bytes.size() / 2));
        QVERIFY(!errorOf([&] { platform::ZipReader reader(archive); }).isEmpty());
    }

    // Damage inside an entry's compressed data: the entry fails by name, the file it would
    // replace stays whole, and the entries before it are fine.
    void damagedEntryFailsWithoutTouchingTheExistingFile() {
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("damaged.zip"));
        makeArchive(archive,
                    {{QStringLiteral("good.txt"), "fine"},
                     {QStringLiteral("DB\\big.db"), sampleText(2000)}},
                    dir.path());
        QByteArray bytes = readFile(archive);
        const QList<InspectedEntry> raw = inspectZip(archive);
        QCOMPARE(raw.size(), 2);
        // The second entry's data starts after its local header; spoil bytes in its middle.
        const qint64 local = bytes.indexOf(QByteArray("PK\x03\x04", 4), 4);
        QVERIFY(local > 0);
        // XOR with 0x5a changes every byte of the 40 chosen, so decoding or the CRC check of the
        // 2000-line text fails.
        for (qint64 i = local + 80; i < local + 120; ++i)
            bytes[i] = char(bytes[i] ^ 0x5a);
        writeFile(archive, bytes);

        const QString folder = dir.filePath(QStringLiteral("program"));
        // A file already stands where the damaged entry would land; afterwards it must keep its
        // old text, with nothing else left in DB.
        writeFile(folder + QStringLiteral("/DB/big.db"), "the user's database");
        platform::ZipReader reader(archive);
        // extractTo returns the native path of the file it wrote.
        QCOMPARE(reader.extractTo(0, folder), QDir::toNativeSeparators(folder + "/good.txt"));
        const QString message = errorOf([&] { reader.extractTo(1, folder); });
        QVERIFY2(message.contains(QStringLiteral("DB\\big.db")), qPrintable(message));
        QCOMPARE(readFile(folder + QStringLiteral("/DB/big.db")),
                 QByteArray("the user's database"));
        QCOMPARE(QDir(folder + QStringLiteral("/DB")).entryList(QDir::Files),
                 QStringList{QStringLiteral("big.db")});
    }

    // An entry is read no further than the size it declares: one that would inflate past it
    // stops there, before more is written, and one that ends short fails too. The file it
    // would replace stays whole and nothing else is left beside it.
    void entryDataMustMatchTheDeclaredSize_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<qint64>("declared");
        // The third field overrides the size an entry declares: 20000 lines declared as 100 bytes,
        // five bytes declared as four, five declared as 1000.
        QTest::newRow("runs past") << sampleText(20000) << qint64(100);
        QTest::newRow("one byte past") << QByteArray("12345") << qint64(4);
        QTest::newRow("falls short") << QByteArray("short") << qint64(1000);
    }
    void entryDataMustMatchTheDeclaredSize() {
        QFETCH(QByteArray, content);
        QFETCH(qint64, declared);
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("lying.zip"));
        writeFile(archive, craftZip({{"good.txt", "fine"}, {"DB\\x.db", content, declared}}));
        const QString folder = dir.filePath(QStringLiteral("program"));
        writeFile(folder + QStringLiteral("/DB/x.db"), "the user's database");

        platform::ZipReader reader(archive);
        QCOMPARE(reader.entry(1).size, declared);
        // This check passes here, so the mismatch only shows while the data is inflated.
        reader.checkBeforeExtracting(folder);
        reader.extractTo(0, folder);
        const QString message = errorOf([&] { reader.extractTo(1, folder); });
        QVERIFY2(message.contains(QStringLiteral("DB\\x.db")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("declared size")), qPrintable(message));
        // read() is held to the same declared size as extraction.
        QVERIFY(!errorOf([&] { reader.read(1); }).isEmpty());
        const QMap<QString, QByteArray> expected{{"good.txt", "fine"},
                                                 {"DB/x.db", "the user's database"}};
        // Only good.txt and the untouched database remain, keyed by forward-slash paths relative
        // to the folder.
        QCOMPARE(filesBelow(folder), expected);
    }

    // Entries that share their data in the file turn a small archive into any amount of
    // output; they are refused before anything is written.
    void overlappingEntriesAreRefused_data() {
        QTest::addColumn<QList<CraftedEntry>>("entries");
        QTest::addColumn<bool>("refused");
        const QByteArray zeros(256 * 1024, '\0');
        QList<CraftedEntry> bomb{{"DB\\0.db", zeros}};
        // Nineteen more names point at the first 256 KiB body, so 20 entries would unpack to 5 MiB
        // from a single stored body.
        for (int i = 1; i < 20; ++i)
            bomb << CraftedEntry{"DB\\" + QByteArray::number(i) + ".db", {}, -1, 0};
        QTest::newRow("twenty names, one body") << bomb << true;
        QTest::newRow("second shares the first")
            << QList<CraftedEntry>{{"a.txt", "first"}, {"b.txt", "second"}, {"c.txt", {}, -1, 0}}
            << true;
        QTest::newRow("each its own body")
            << QList<CraftedEntry>{{"a.txt", zeros}, {"b.txt", "b"}, {"c.txt", {}}} << false;
    }
    void overlappingEntriesAreRefused() {
        QFETCH(QList<CraftedEntry>, entries);
        QFETCH(bool, refused);
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("a.zip"));
        writeFile(archive, craftZip(entries));
        const QString folder = dir.filePath(QStringLiteral("program"));
        platform::ZipReader reader(archive);
        QCOMPARE(reader.count(), entries.size());
        const QString message = errorOf([&] { reader.checkBeforeExtracting(folder); });
        QCOMPARE(!message.isEmpty(), refused);
        if (refused)
            QVERIFY2(message.contains(QStringLiteral("overlap")), qPrintable(message));
        // The target folder is never created, refused or not, because the check writes nothing.
        QVERIFY(!QFileInfo::exists(folder));
    }

    // The sizes the entries declare must fit the disk with room to spare.
    void archivesLargerThanTheDiskAreRefused_data() {
        QTest::addColumn<qint64>("free");
        QTest::addColumn<QList<qint64>>("sizes"); // declared by each entry
        QTest::addColumn<bool>("refused");
        const qint64 margin = platform::kExtractionMargin;
        // Free space is the margin + 3000 and the sizes sum to 3000, so the rule allows sum +
        // margin ≤ free; one byte more is refused.
        QTest::newRow("fits exactly") << margin + 3000 << QList<qint64>{1000, 2000} << false;
        QTest::newRow("one byte over") << margin + 3000 << QList<qint64>{1000, 2001} << true;
        QTest::newRow("declared sizes lie high")
            << qint64(1) << QList<qint64>{0xFFFFFFF0, 0xFFFFFFF0, 0xFFFFFFF0} << true;
        // Even a one-byte entry is refused once free space is below the margin: 1 + margin >
        // margin − 1.
        QTest::newRow("disk already full") << margin - 1 << QList<qint64>{1} << true;
        // A probe answer of −1 means unknown, and the check then lets extraction go on.
        QTest::newRow("free space unknown") << qint64(-1) << QList<qint64>{5000} << false;
    }
    void archivesLargerThanTheDiskAreRefused() {
        QFETCH(qint64, free);
        QFETCH(QList<qint64>, sizes);
        QFETCH(bool, refused);
        QList<CraftedEntry> entries;
        for (const qint64 size : sizes)
            entries << CraftedEntry{"e" + QByteArray::number(entries.size()), "x", size};
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("a.zip"));
        writeFile(archive, craftZip(entries));
        const FreeSpace disk(free);
        const QString message =
            errorOf([&] { platform::ZipReader(archive).checkBeforeExtracting(dir.path()); });
        QCOMPARE(!message.isEmpty(), refused);
        if (refused)
            QVERIFY2(message.contains(QStringLiteral("free")), qPrintable(message));
    }

    // Our own backups pass the checks, and the free space comes from the real disk.
    void ownArchivesPassTheChecks() {
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("own.zip"));
        makeArchive(archive,
                    {{QStringLiteral("SpellIni.ini"), "[A]\r\n"},
                     {QStringLiteral("DB\\KeywordsDB.db"), sampleText(500)},
                     {QStringLiteral("empty.txt"), QByteArray()}},
                    dir.path());
        // No FreeSpace override is in place here, so freeSpaceFor reports the real disk.
        QVERIFY(platform::freeSpaceFor(dir.path()) > 0);
        QCOMPARE(errorOf([&] { platform::ZipReader(archive).checkBeforeExtracting(dir.path()); }),
                 QString());
    }

    // Backslashes and slashes both separate folders and dot steps drop out. A name that climbs
    // down and back up, such as DB\..\a.db, is allowed; names that leave the folder, start at a
    // root or a drive, or are empty are refused. A trailing separator marks a folder and is kept.
    void entryTargets_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("target"); // relative to the folder; "-" for refused
        QTest::newRow("bare") << "SpellIni.ini"
                              << "SpellIni.ini";
        QTest::newRow("backslash") << "DB\\Archive\\2023.db"
                                   << "DB/Archive/2023.db";
        QTest::newRow("slash") << "DB/Archive/2023.db"
                               << "DB/Archive/2023.db";
        QTest::newRow("folder entry") << "DB\\Empty\\"
                                      << "DB/Empty/";
        QTest::newRow("dot steps") << "./DB/./a.db"
                                   << "DB/a.db";
        QTest::newRow("down and up") << "DB\\..\\a.db"
                                     << "a.db";
        QTest::newRow("parent") << "..\\evil.txt"
                                << "-";
        QTest::newRow("parent later") << "DB/../../evil.txt"
                                      << "-";
        QTest::newRow("root") << "/etc/evil"
                              << "-";
        QTest::newRow("backslash root") << "\\evil"
                                        << "-";
        QTest::newRow("drive") << "C:\\Windows\\evil.dll"
                               << "-";
        QTest::newRow("empty") << ""
                               << "-";
    }
    void entryTargets() {
        QFETCH(QString, name);
        QFETCH(QString, target);
        const QString folder = QStringLiteral("/tmp/program/");
        // A refused name is expected as a null QString. Any other target is the folder plus the
        // relative path, in native separators.
        const QString expected =
            target == QLatin1String("-") ? QString() : QDir::toNativeSeparators(folder + target);
        QCOMPARE(platform::zipEntryTarget(folder, name), expected);
    }

    void extractionRefusesAnEntryLeadingOut() {
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("evil.zip"));
        // Our writer stores the name as given, so this archive carries an entry that climbs out of
        // the folder. Extraction refuses it by name, and nothing appears in the parent folder.
        makeArchive(archive, {{QStringLiteral("..\\outside.txt"), "x"}}, dir.path());
        const QString folder = dir.filePath(QStringLiteral("program"));
        QDir().mkpath(folder);
        platform::ZipReader reader(archive);
        const QString message = errorOf([&] { reader.extractTo(0, folder); });
        QVERIFY2(message.contains(QStringLiteral("..\\outside.txt")), qPrintable(message));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("outside.txt"))));
    }

    void extractionCreatesFoldersAndReplacesFiles() {
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("a.zip"));
        makeArchive(archive,
                    {{QStringLiteral("DB\\Deep\\Er\\x.db"), "new"},
                     {QStringLiteral("Keywords\\"), QByteArray()}},
                    dir.path());
        const QString folder = dir.filePath(QStringLiteral("program"));
        // The old file is longer than the new content, so the exact comparison below fails if any
        // of its tail survives. The Keywords entry ends in a backslash and has to become a folder.
        writeFile(folder + QStringLiteral("/DB/Deep/Er/x.db"), "old and longer");
        platform::ZipReader reader(archive);
        reader.extractTo(0, folder);
        reader.extractTo(1, folder);
        QCOMPARE(readFile(folder + QStringLiteral("/DB/Deep/Er/x.db")), QByteArray("new"));
        QVERIFY(QFileInfo(folder + QStringLiteral("/Keywords")).isDir());
    }
};

QTEST_MAIN(TestZip)
#include "tst_zip.moc"
