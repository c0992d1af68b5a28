// Writing and restoring a backup archive of a program folder holding keyword databases, against
// Info-ZIP's zip and unzip on the same files. Argument: megabytes of database (default 64).
#include "keyword_db/BackupUnit.h"
#include "platform/Zip.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

namespace {
// Database-like content: RTF summaries with repeating keywords and some noise.
void writeDatabaseLike(const QString& path, qint64 bytes, quint32 seed) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return;
    quint32 state = seed;
    QByteArray chunk;
    while (f.size() < bytes) {
        chunk.clear();
        for (int i = 0; i < 200; ++i) {
            state = state * 1664525u + 1013904223u;
            chunk += "{\\rtf1\\ansi\\deff0 {\\b SUNSET OVER THE HARBOUR " +
                     QByteArray::number(state % 100000) +
                     "}\\par\\par Boats at anchor in warm light.\\par\\par sunset, harbour, boats, "
                     "travel, " +
                     QByteArray::number(state, 16) + "\\par}";
        }
        f.write(chunk);
    }
}

double timeIt(const std::function<bool()>& run, bool* ok) {
    QElapsedTimer timer;
    timer.start();
    *ok = run();
    return timer.nsecsElapsed() / 1e6;
}

bool runTool(const QString& program, const QStringList& args, const QString& folder) {
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(program, args);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 64;
    QTemporaryDir program;
    QTemporaryDir out;
    const QString folder = program.path() + QLatin1Char('/');
    QFile(folder + "SpellIni.ini").open(QIODevice::WriteOnly);
    writeDatabaseLike(folder + "DB/KeywordsDB.db", megabytes * 1024 * 1024 * 3 / 4, 1);
    writeDatabaseLike(folder + "DB/Archive/2023.db", megabytes * 1024 * 1024 / 4, 2);

    bool ok = false;
    const QString ours = out.filePath("ours.zip");
    const double oursWrite = timeIt(
        [&] {
            TBackupForm::CreateBackupArchive(folder, ours);
            return true;
        },
        &ok);

    const QString zipTool = QStandardPaths::findExecutable("zip");
    const QString unzipTool = QStandardPaths::findExecutable("unzip");
    std::printf("backup of %lld MB: ours %.0f ms", megabytes, oursWrite);
    if (!zipTool.isEmpty()) {
        const QString theirs = out.filePath("theirs.zip");
        const double theirsWrite = timeIt(
            [&] {
                return runTool(
                    zipTool,
                    {"-q", "-r", theirs, "SpellIni.ini", "DB", "-i", "SpellIni.ini", "*.db"},
                    folder);
            },
            &ok);
        std::printf(", zip %.0f ms%s, ratio %.2f", theirsWrite, ok ? "" : " (failed)",
                    oursWrite / theirsWrite);
    }
    std::printf(" (archive %lld bytes)\n", QFileInfo(ours).size());

    QTemporaryDir restoreOurs;
    const double oursRead = timeIt(
        [&] {
            platform::ZipReader reader(ours);
            for (int i = 0; i < reader.count(); ++i)
                reader.extractTo(i, restoreOurs.path());
            return true;
        },
        &ok);
    std::printf("restore: ours %.0f ms", oursRead);
    if (!unzipTool.isEmpty()) {
        QTemporaryDir restoreTheirs;
        const double theirsRead = timeIt(
            [&] {
                return runTool(unzipTool, {"-q", "-o", ours, "-d", restoreTheirs.path()}, ".");
            },
            &ok);
        // unzip exits with 1 for the backslash warning; the time is what counts here.
        std::printf(", unzip %.0f ms, ratio %.2f", theirsRead, oursRead / theirsRead);
    }
    std::printf("\n");
    return 0;
}
