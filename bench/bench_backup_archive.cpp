// Writing and restoring a backup archive, against Info-ZIP on the same files, both as whole
// processes timed by the kernel, in interleaved pairs:
//   backup   ours: this program re-run with --child-backup, running the backup dialog's own
//            archive writer (every file deflated at level 6, zlib's default); theirs:
//            zip -q -r -D -6 with the same files, run in the program folder, so that the
//            archive holds the same entries at the same level (-D: no folder entries).
//   restore  both extract the same archive (the one zip wrote) into an empty folder: ours is
//            this program re-run with --child-restore, extracting every entry as the restore
//            does; theirs is unzip -q -o. Both restored trees must equal the original files.
// The archive file is removed before every backup and the target folder before every restore,
// outside the measured time, so that zip neither updates an old archive nor unzip overwrites.
//
// Two program folders, each with the settings file, the dictionaries, the user dictionary and
// both Getty word lists, and:
//   keyword databases   SQLite files of records whose summaries are RTF text made of real
//                       dictionary words, as the program stores them;
//   photo-like          a SQLite file of JPEG images (noise over colour gradients, encoded by
//                       libjpeg at quality 92): data that no deflate can shrink.
// Each process line gives wall time, CPU time and peak memory (resident set, as the kernel
// counted it), ours beside the tool's.
//
// Then, in this process, the window's side: the real program on a keyword database of the
// program's own shape (--records, --summary-bytes; 100,000 records of 4 KB summaries, about
// 440 MB, by default) in its "DB" folder, and the backup dialog's Backup and Restore buttons
// clicked. A probe timer ticks every 2 ms on the window's thread; the longest gap between two
// ticks beyond that interval is the longest the thread was blocked. There is no other side:
// the figure stands against the limit of 100 ms. The restore is measured twice: with the Open
// command that follows it cancelled, and with the restored database chosen there (the Open
// command's own listing included).

#include "KeywordDatabase.h"
#include "LatencyProbe.h"
#include "Paired.h"
#include "SampleText.h"

#include "app/Windows.h"
#include "common/AppPaths.h"
#include "keyword_db/BackupUnit.h"
#include "keyword_db/DMUnit.h"
#include "keyword_db/Unit1.h"
#include "platform/core/Dialogs.h"
#include "platform/dataset/Dataset.h"
#include "platform/files/Zip.h"
#include "platform/pictures/ImageCodec.h"
#include "platform/spelling/SpellChecker.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>

namespace {

bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Fills a new SQLite file through `row`, which binds one row's values to the statement and
// returns their size in bytes (negative: failed), until about `bytes` are stored.
bool writeDatabase(const QString& path, const char* create, const char* insert, qint64 bytes,
                   const std::function<qint64(sqlite3_stmt*, int)>& row) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK)
        return false;
    bool ok = sqlite3_exec(db, create, nullptr, nullptr, nullptr) == SQLITE_OK &&
              sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* stmt = nullptr;
    ok = ok && sqlite3_prepare_v2(db, insert, -1, &stmt, nullptr) == SQLITE_OK;
    qint64 stored = 0;
    for (int i = 0; ok && stored < bytes; ++i) {
        const qint64 size = row(stmt, i);
        ok = size >= 0 && sqlite3_step(stmt) == SQLITE_DONE;
        stored += size;
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// A summary as the program stores it: RTF with bold titles, in the Windows rich-edit dialect.
QByteArray rtfSummary(const QString& text) {
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat{\\fonttbl{\\f0\\fnil Segoe "
                     "UI;}}\r\n{\\colortbl ;\\red0\\green0\\blue0;}\r\n\\pard\\f0\\fs20 ";
    bool title = true;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (title && !line.isEmpty())
            rtf += "\\b " + line.toLatin1() + "\\b0\\par\r\n";
        else
            rtf += line.toLatin1() + "\\par\r\n";
        title = line == QLatin1String("-----");
    }
    return rtf + "}\r\n";
}

bool bindText(sqlite3_stmt* stmt, int index, const QByteArray& bytes) {
    return sqlite3_bind_text(stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT) ==
           SQLITE_OK;
}

bool keywordDatabase(const QString& path, const QStringList& dictionary, qint64 bytes,
                     quint32 seed) {
    bench::Random r(seed);
    return writeDatabase(
        path,
        "CREATE TABLE TblTags (ID INTEGER PRIMARY KEY AUTOINCREMENT, \"Group\" VARCHAR NOT NULL, "
        "Title VARCHAR NOT NULL, Keys VARCHAR NOT NULL, Datum DATE, AllKeys BLOB, Selected "
        "BOOLEAN DEFAULT FALSE)",
        "INSERT INTO tblTags (\"Group\", Title, Keys, Datum, AllKeys) VALUES (?, ?, ?, ?, ?)",
        bytes, [&](sqlite3_stmt* stmt, int i) {
            const QString text =
                bench::summaryText(dictionary, 4000 + int(r.next() % 30000), seed + quint32(i));
            const QStringList lines = text.split(QLatin1Char('\n'));
            const QByteArray title = lines.at(0).toLatin1();
            const QByteArray keys = lines.at(2).left(60).toLatin1();
            const QByteArray rtf = rtfSummary(text);
            const bool ok = bindText(stmt, 1, "Group " + QByteArray::number(r.next() % 12)) &&
                            bindText(stmt, 2, title) && bindText(stmt, 3, keys) &&
                            bindText(stmt, 4, "2024-05-" + QByteArray::number(10 + i % 20)) &&
                            sqlite3_bind_blob(stmt, 5, rtf.constData(), int(rtf.size()),
                                              SQLITE_TRANSIENT) == SQLITE_OK;
            return ok ? qint64(title.size() + keys.size() + rtf.size() + 20) : qint64(-1);
        });
}

// Colour gradients with noise of a few levels per pixel, like a photo's sensor noise.
QByteArray photoLikeJpeg(bench::Random& r) {
    QImage image(1600, 1200, QImage::Format_RGB32);
    const int hue = int(r.next() % 360);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QColor base = QColor::fromHsv((hue + x / 16) % 360, 60 + y * 150 / 1200,
                                                90 + (x + y) * 120 / 2800);
            const int n = int(r.next() % 41) - 20;
            line[x] = qRgb(qBound(0, base.red() + n, 255), qBound(0, base.green() + n, 255),
                           qBound(0, base.blue() + n, 255));
        }
    }
    return platform::encodeJpeg(image, 92);
}

bool photoDatabase(const QString& path, qint64 bytes) {
    bench::Random r(99);
    return writeDatabase(
        path, "CREATE TABLE Previews (ID INTEGER PRIMARY KEY, Name TEXT, Jpeg BLOB)",
        "INSERT INTO Previews (Name, Jpeg) VALUES (?, ?)", bytes, [&](sqlite3_stmt* stmt, int i) {
            const QByteArray jpeg = photoLikeJpeg(r);
            const bool ok = bindText(stmt, 1, "IMG_" + QByteArray::number(1000 + i) + ".jpg") &&
                            sqlite3_bind_blob(stmt, 2, jpeg.constData(), int(jpeg.size()),
                                              SQLITE_TRANSIENT) == SQLITE_OK;
            return ok ? qint64(jpeg.size()) : qint64(-1);
        });
}

// The files besides the databases that every backup carries.
bool fixedFiles(const QString& folder, const QStringList& dictionary) {
    bool ok = bench::copyDictionary(folder);
    ok =
        writeFile(folder + QStringLiteral("SpellIni.ini"),
                  "[Database]\r\nFileName=DB\\KeywordsDB.db\r\n[TextMax]\r\nTitleMax=80\r\n"
                  "DescriptionMax=200\r\nKeywordsMax=50\r\n[SpellCheck]\r\nSpellAsYouType=1\r\n") &&
        ok;
    QByteArray user, corrections, blacklist;
    bench::Random r(5);
    for (int i = 0; i < 3000; ++i) {
        const QByteArray a = dictionary.at(int(r.next() % quint32(dictionary.size()))).toLatin1();
        const QByteArray b = dictionary.at(int(r.next() % quint32(dictionary.size()))).toLatin1();
        if (i < 200)
            user += a + "\r\n";
        corrections += a + "->" + b + "\r\n";
        blacklist += b + "\r\n";
    }
    ok = writeFile(folder + QStringLiteral("User.dic"), user) && ok;
    ok = writeFile(folder + QStringLiteral("GettyDict.txt"), corrections) && ok;
    return writeFile(folder + QStringLiteral("GettyBlackList.txt"), blacklist) && ok;
}

// Every file below a folder, by its path relative to it.
QStringList filesBelow(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

bool sameFiles(const QString& original, const QString& restored) {
    const QStringList files = filesBelow(original);
    if (files != filesBelow(restored))
        return false;
    for (const QString& name : files) {
        QFile a(original + QLatin1Char('/') + name);
        QFile b(restored + QLatin1Char('/') + name);
        if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) ||
            a.readAll() != b.readAll())
            return false;
    }
    return true;
}

qint64 folderBytes(const QString& folder) {
    qint64 total = 0;
    for (const QString& name : filesBelow(folder))
        total += QFileInfo(folder + QLatin1Char('/') + name).size();
    return total;
}

int entriesOf(const QString& archive) {
    try {
        return platform::ZipReader(archive).count();
    } catch (...) {
        return -1;
    }
}

bool measure(const char* what, int pairs, const QString& folder, const bench::ScratchDir& scratch) {
    const QString self = bench::selfExecutable();
    const QString zip = bench::findTool(QStringLiteral("zip"));
    const QString unzip = bench::findTool(QStringLiteral("unzip"));
    const QString oursZip = scratch.filePath(QStringLiteral("ours.zip"));
    const QString theirsZip = scratch.filePath(QStringLiteral("theirs.zip"));
    const QString oursDir = scratch.filePath(QStringLiteral("restored-ours"));
    const QString theirsDir = scratch.filePath(QStringLiteral("restored-theirs"));

    const bench::PairSet backup = bench::interleaveMany(
        pairs,
        [&] {
            QFile::remove(oursZip);
            return bench::processFigures(
                bench::runProcess({self, QStringLiteral("--child-backup"), folder,
                                   QStringLiteral("--child-archive"), oursZip}));
        },
        [&] {
            QFile::remove(theirsZip);
            return bench::processFigures(bench::runProcessIn(
                folder, {zip, QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("-D"),
                         QStringLiteral("-6"), theirsZip, QStringLiteral("SpellIni.ini"),
                         QStringLiteral("en_US.dic"), QStringLiteral("en_US.aff"),
                         QStringLiteral("User.dic"), QStringLiteral("GettyDict.txt"),
                         QStringLiteral("GettyBlackList.txt"), QStringLiteral("DB")}));
        });
    const int entries = entriesOf(oursZip);
    if (!backup.ok || entries <= 6 || entries != entriesOf(theirsZip)) {
        std::fprintf(stderr, "%s: a backup failed or the archives differ in entries\n", what);
        return false;
    }
    const qint64 bytes = folderBytes(folder);
    std::printf("%s: %d files, %.1f MB; archive ours %.1f MB, zip's %.1f MB (%.2f : 1)\n", what,
                entries, bytes / 1048576.0, QFileInfo(oursZip).size() / 1048576.0,
                QFileInfo(theirsZip).size() / 1048576.0,
                double(bytes) / QFileInfo(theirsZip).size());
    bench::reportProcesses("backup", backup, "zip -6");
    // Most of our peak is the process itself: the program's libraries (Qt, SQLite, Hunspell,
    // ...) loaded before any work. The same process started and ended without work shows it.
    std::vector<double> idle;
    for (int i = 0; i < pairs; ++i) {
        const bench::ProcessRun run = bench::runProcess({self, QStringLiteral("--child-idle")});
        if (run.ok)
            idle.push_back(run.peakRssMb);
    }
    if (!idle.empty()) {
        const bench::Figures base = bench::figures(idle);
        const bench::Figures peak = bench::figures(backup.ours[2]);
        std::printf("our process without work: peak RSS %.2f MB (min); the backup's own "
                    "memory above it: %.2f MB (min), %.2f MB (median)\n",
                    base.min, peak.min - base.min, peak.median - base.min);
    }

    const bench::PairSet restore = bench::interleaveMany(
        pairs,
        [&] {
            QDir(oursDir).removeRecursively();
            QDir().mkpath(oursDir);
            return bench::processFigures(
                bench::runProcess({self, QStringLiteral("--child-restore"), theirsZip,
                                   QStringLiteral("--child-folder"), oursDir}));
        },
        [&] {
            QDir(theirsDir).removeRecursively();
            QDir().mkpath(theirsDir);
            return bench::processFigures(
                bench::runProcess({unzip, QStringLiteral("-q"), QStringLiteral("-o"), theirsZip,
                                   QStringLiteral("-d"), theirsDir}));
        });
    if (!restore.ok || !sameFiles(folder, oursDir) || !sameFiles(folder, theirsDir)) {
        std::fprintf(stderr, "%s: a restore failed or did not give the files back\n", what);
        return false;
    }
    bench::reportProcesses("restore", restore, "unzip");
    return true;
}

int childBackup(const QString& folder, const QString& archive) {
    try {
        TBackupForm::CreateBackupArchive(folder + QLatin1Char('/'), archive);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "backup: %s\n", e.what());
        return 1;
    }
    return 0;
}

int childRestore(const QString& archive, const QString& folder) {
    try {
        platform::ZipReader zip(archive);
        // What the restore checks before it writes anything belongs to its time.
        zip.checkBeforeExtracting(folder + QLatin1Char('/'));
        const int count = zip.count();
        for (int i = 0; i < count; ++i)
            zip.extractTo(i, folder + QLatin1Char('/'));
        zip.close();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "restore: %s\n", e.what());
        return 1;
    }
    return 0;
}

// Answers the program's file dialogs from a queue (an empty answer cancels) and counts its
// boxes; a box other than the expected ones is printed.
class QueuedDialogs : public platform::Dialogs {
public:
    std::deque<QString> answers;
    QStringList boxes;

    platform::BoxResult showBox(const platform::BoxRequest& r) override {
        boxes << r.text;
        return r.buttons == platform::BoxButtons::Ok ? platform::BoxResult::Ok
                                                     : platform::BoxResult::No;
    }
    QStringList pickFiles(const platform::FileDialogRequest&) override {
        if (answers.empty())
            return {};
        const QString answer = answers.front();
        answers.pop_front();
        return answer.isEmpty() ? QStringList() : QStringList{answer};
    }
    std::optional<QColor> chooseColor(const QColor&) override { return std::nullopt; }
};

void waitForListing() {
    while (DM->FDQuery1->isBusy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
}

// The longest block of the window's thread while a button's command runs, from the click until
// it has ended and the events it left have been handled; and the command's wall time.
struct Block {
    double stallMs = 0;
    double wallMs = 0;
};

Block blockOf(const std::function<void()>& click) {
    LatencyProbe probe(2, BackupForm);
    QCoreApplication::processEvents();
    probe.start();
    QElapsedTimer wall;
    wall.start();
    click();
    waitForListing();
    const double wallMs = double(wall.nsecsElapsed()) / 1e6;
    probe.stop();
    return {probe.worstStallMs(), wallMs};
}

bool measureDialog(const bench::KeywordDatabaseShape& shape, const QStringList& dictionary,
                   int runs, const bench::ScratchDir& scratch) {
    const QString folder = scratch.filePath(QStringLiteral("program/"));
    const QString database = folder + QStringLiteral("DB/KeywordsDB.db");
    const QString archive = scratch.filePath(QStringLiteral("dialog.zip"));
    QDir().mkpath(folder + QStringLiteral("DB"));
    if (!fixedFiles(folder, dictionary)) {
        std::fprintf(stderr, "the program folder could not be written\n");
        return false;
    }
    // Generated once (kept at --database when given) and copied into the program's folder.
    std::printf("\n");
    const QString source = bench::prepareKeywordDatabase(scratch, shape);
    if (source.isEmpty() || !QFile::copy(source, database)) {
        std::fprintf(stderr, "the keyword database could not be made\n");
        return false;
    }
    std::printf("the window's thread in the backup dialog: %d records, %.0f MB database, %d "
                "runs each (probe ticks every 2 ms; machine shared with other builds)\n",
                bench::recordCount(database), QFileInfo(database).size() / 1048576.0, runs);
    std::fflush(stdout);

    common::setProgramFolderOverride(folder);
    QueuedDialogs dialogs;
    platform::Dialogs::install(&dialogs);
    createProgramWindows();
    Form1->show();
    Form1->dxSpellChecker1->waitUntilLoaded();
    waitForListing();
    BackupForm->show();
    QCoreApplication::processEvents();
    dialogs.answers.push_back(archive);
    BackupForm->cxButton2->click();

    std::vector<double> backup, backupWall, restore, restoreWall, reopened, reopenedWall;
    bool ok = true;
    for (int i = 0; i < runs && ok; ++i) {
        dialogs.boxes.clear();
        Block b = blockOf([] { BackupForm->BackupBtn->click(); });
        ok = dialogs.boxes == QStringList{QStringLiteral("Backup completed!")};
        backup.push_back(b.stallMs);
        backupWall.push_back(b.wallMs);

        // The Open command after the restore cancelled: the placeholder stays open, so the
        // restored database is opened again outside the measured time.
        dialogs.boxes.clear();
        dialogs.answers = {archive, QString()};
        b = blockOf([] { BackupForm->cxButton3->click(); });
        ok = ok && dialogs.boxes.size() == 1 && dialogs.boxes.first().startsWith("Extraction");
        restore.push_back(b.stallMs);
        restoreWall.push_back(b.wallMs);
        dialogs.answers = {database};
        Form1->dxBarButton2->trigger();
        waitForListing();

        dialogs.boxes.clear();
        dialogs.answers = {archive, database};
        b = blockOf([] { BackupForm->cxButton3->click(); });
        ok = ok && dialogs.boxes.size() == 1 && DM->FDConnection1->database() == database;
        reopened.push_back(b.stallMs);
        reopenedWall.push_back(b.wallMs);
    }
    if (!ok)
        std::fprintf(stderr, "a command in the dialog failed: %s\n",
                     qPrintable(dialogs.boxes.join(QStringLiteral(" | "))));
    else {
        const auto wall = [](const char* what, const std::vector<double>& values) {
            const bench::Figures f = bench::figures(values);
            std::printf("%-50s min %9.1f ms  median %9.1f ms\n", what, f.min, f.median);
        };
        // "Never blocked more than": the worst run counts as well.
        const auto worst = [](const char* what, const std::vector<double>& values) {
            std::printf("%-50s max %9.1f ms\n", what,
                        *std::max_element(values.begin(), values.end()));
        };
        bench::reportAgainst("backup: longest block of the window", "ms", backup, "limit", 100);
        worst("backup: longest block of the window, worst run", backup);
        wall("backup: wall time of the command", backupWall);
        bench::reportAgainst("restore (Open cancelled): longest block", "ms", restore, "limit",
                             100);
        worst("restore (Open cancelled): longest block, worst run", restore);
        wall("restore (Open cancelled): wall time", restoreWall);
        bench::reportAgainst("restore + Open of the database: longest block", "ms", reopened,
                             "limit", 100);
        worst("restore + Open of the database: longest block, worst run", reopened);
        wall("restore + Open of the database: wall time", reopenedWall);
    }
    BackupForm->hide();
    platform::Dialogs::install(nullptr);
    Form1->hide();
    destroyProgramWindows();
    return ok;
}

bool argumentGiven(int argc, char** argv, const char* name) {
    const size_t length = std::strlen(name);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], name, length) == 0 &&
            (argv[i][length] == '\0' || argv[i][length] == '='))
            return true;
    return false;
}

bool isChild(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--child-", 8) == 0)
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv) {
    // The children are the archive work alone, as lean a process as the tools beside them;
    // the window's side needs the whole program.
    std::unique_ptr<QCoreApplication> app;
    if (isChild(argc, argv)) {
        app = std::make_unique<QCoreApplication>(argc, argv);
    } else {
        bench::preferOffscreen();
        app = std::make_unique<QApplication>(argc, argv);
    }
    bench::Options options(argc, argv);
    const QString childBackupFolder =
        options.text("--child-backup", QString(), "(run by the benchmark) back up this folder");
    const QString childArchive =
        options.text("--child-archive", QString(), "(run by the benchmark) archive to write");
    const QString childRestoreArchive =
        options.text("--child-restore", QString(), "(run by the benchmark) archive to restore");
    const bool childIdle =
        options.flag("--child-idle", "(run by the benchmark) start and end without work");
    const QString childFolder =
        options.text("--child-folder", QString(), "(run by the benchmark) folder to restore into");
    const bool quick = options.quick();
    const int megabytes = options.integer("--megabytes", quick ? 8 : 32,
                                          "megabytes of databases in each folder (--quick: 8)");
    const int pairs = options.pairs();
    bench::KeywordDatabaseShape shape = bench::askShape(options);
    const int stallRuns =
        options.integer("--stall-runs", 3, "runs of each command in the dialog (--quick: 1)");
    const bool skipDialog = options.flag("--skip-dialog", "leave out the window's side");
    // --quick: a tenth of the records, unless they are asked for.
    if (quick && !argumentGiven(argc, argv, "--records"))
        shape.records /= 10;
    if (!options.check("Backup and restore: ours beside Info-ZIP's zip and unzip, both as whole "
                       "processes on the same files."))
        return options.helpAsked() ? 0 : 2;
    if (childIdle)
        return 0;
    if (!childBackupFolder.isEmpty())
        return childBackup(childBackupFolder, childArchive);
    if (!childRestoreArchive.isEmpty())
        return childRestore(childRestoreArchive, childFolder);

    if (bench::findTool(QStringLiteral("zip")).isEmpty() ||
        bench::findTool(QStringLiteral("unzip")).isEmpty()) {
        std::fprintf(stderr, "zip and unzip are not installed (apt-get install zip unzip)\n");
        return 1;
    }
    const QString programFolder = bench::programFolder();
    const QStringList dictionary =
        bench::dictionaryWords(programFolder + QStringLiteral("en_US.dic"));
    bench::ScratchDir scratch;
    if (!scratch.isValid() || dictionary.size() < 1000) {
        std::fprintf(stderr, "no scratch folder, or en_US.dic not found in %s\n",
                     qPrintable(programFolder));
        return 1;
    }
    const qint64 bytes = qint64(megabytes) * 1024 * 1024;
    const QString text = scratch.filePath(QStringLiteral("text/"));
    const QString photo = scratch.filePath(QStringLiteral("photo/"));
    QDir().mkpath(text);
    QDir().mkpath(photo);
    if (!fixedFiles(text, dictionary) || !fixedFiles(photo, dictionary) ||
        !keywordDatabase(text + QStringLiteral("DB/KeywordsDB.db"), dictionary, bytes * 3 / 4, 1) ||
        !keywordDatabase(text + QStringLiteral("DB/Archive/2023.db"), dictionary, bytes / 4, 2) ||
        !photoDatabase(photo + QStringLiteral("DB/Previews.db"), bytes)) {
        std::fprintf(stderr, "the test folders could not be written\n");
        return 1;
    }

    bench::header("Backup archive and restore", pairs);
    bool ok = measure("keyword databases", pairs, text, scratch);
    ok = measure("photo-like", pairs, photo, scratch) && ok;
    if (!skipDialog)
        ok = measureDialog(shape, dictionary, quick ? 1 : stallRuns, scratch) && ok;
    return ok ? 0 : 1;
}
