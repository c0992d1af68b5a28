// The record listing at scale, measured as whole processes on both sides.
//
// Ours: this program re-run as a child that does what the program does at start: the look and
// feel, every window created, the main window shown, its first showing opening the database
// the settings file names (listing, group list, the record last current), until the event loop
// is idle with nothing of the start left to do; then it exits. Theirs: the sqlite3 tool on the
// same file doing the listing's work: the columns the program holds (ID, Group, Title), in the
// order its grid shows them (titles without regard to letter case, equal ones by ID), output
// thrown away: `sqlite3 db 'SELECT ID, "Group", Title FROM tblTags ORDER BY Title COLLATE
// NOCASE, ID'`.
//
// Each side runs on three files: random titles, titles that all share a long start (the
// sort's hard case), and an empty table. The listing's cost is each side's run on a large file
// minus its run on the empty one, pair by pair, for CPU, wall time and peak memory alike. Our
// start with shared starts is also set against our start with random titles.
//
// Then, in this process and against a stated limit only (there is no other side): the longest
// wait of one move in the grid onto a record whose summary is 1 MB.

#include "KeywordDatabase.h"
#include "Paired.h"

#include "app/Windows.h"
#include "common/AppPaths.h"
#include "keyword_db/DMUnit.h"
#include "keyword_db/Unit1.h"
#include "platform/dataset/Dataset.h"
#include "platform/grid/DBGrid.h"
#include "platform/richtext/RichEdit.h"
#include "platform/spelling/SpellChecker.h"
#include "platform/widgets/LookAndFeel.h"
#include "platform/widgets/StatusBar.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const char* const kSameWork =
    "SELECT ID, \"Group\", Title FROM tblTags ORDER BY Title COLLATE NOCASE, ID";

// Nothing of the start is left: the listing is in the grid, the current record's summary in the
// viewer and the dictionaries are loaded.
bool startIsDone() {
    return Form1 && DM && !DM->FDQuery1->isBusy() && !Form1->cxDBRichEdit1->displayPending() &&
           Form1->dxSpellChecker1->isLoaded();
}

// The child: the program's start on the program folder given, until idle. Prints the record
// count the status bar shows, so that the parent can tell the start did its work.
int childStart(int argc, char** argv, const QString& folder) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillmark"));
    QApplication::setQuitOnLastWindowClosed(false);
    common::setProgramFolderOverride(folder);
    platform::initLookAndFeel(QStringLiteral("Calmness"));
    createProgramWindows();
    Form1->show();
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     &app, [] {
                         if (startIsDone())
                             QCoreApplication::exit(0);
                     });
    QApplication::exec();
    std::printf("records %s\n", qPrintable(Form1->StatusBar1->panelText(6)));
    std::fflush(stdout);
    // Idle is where the measurement ends; tearing the windows down is not part of the start.
    std::_Exit(0);
}

// A program folder whose settings file names the database, with the dictionaries the program
// loads at start, and the record last current in the middle of the table.
bool makeProgramFolder(const QString& folder, const QString& database, int currentId) {
    if (!QDir().mkpath(folder))
        return false;
    QFile ini(folder + QStringLiteral("/SpellIni.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return false;
    ini.write("[Database]\r\nFileName=" + QFile::encodeName(database) +
              "\r\n[ActiveRecord]\r\nID=" + QByteArray::number(currentId) + "\r\n");
    ini.close();
    // The build puts the dictionaries beside the program, one folder above the benchmarks.
    const QString build = QCoreApplication::applicationDirPath() + QStringLiteral("/../");
    for (const char* name : {"en_US.dic", "en_US.aff"})
        if (!QFile::copy(build + QLatin1String(name), folder + QLatin1Char('/') + name))
            std::fprintf(stderr, "note: %s not found beside the program; the start loads none\n",
                         name);
    return true;
}

QString childOutput(const bench::ScratchDir& scratch) {
    return scratch.filePath(QStringLiteral("child.out"));
}

// One start of the program as a child: CPU ms, peak RSS MB, wall ms; negative on failure.
std::vector<double> runStart(const bench::ScratchDir& scratch, const QString& folder,
                             int expected) {
    const bench::ProcessRun run = bench::runProcess(
        {QCoreApplication::applicationFilePath(), QStringLiteral("--child-start"), folder},
        childOutput(scratch));
    QFile out(childOutput(scratch));
    const QByteArray said = out.open(QIODevice::ReadOnly) ? out.readAll().trimmed() : QByteArray();
    if (!run.ok || said != "records " + QByteArray::number(expected)) {
        std::fprintf(stderr, "the program's start failed: %s\n", said.constData());
        return {-1, -1, -1};
    }
    return {run.cpuMs, run.peakRssMb, run.wallMs};
}

std::vector<double> runTool(const QString& tool, const QString& database, const char* statement) {
    const bench::ProcessRun run =
        bench::runProcess({tool, database, QString::fromLatin1(statement)});
    if (!run.ok)
        return {-1, -1, -1};
    return {run.cpuMs, run.peakRssMb, run.wallMs};
}

std::vector<double> minus(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> d;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        d.push_back(a[i] - b[i]);
    return d;
}

void settle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

// Moving through records whose summaries are 1 MB each: the key press itself (grid and labels
// follow, the viewer starts on the new summary), then every turn of the event loop until the
// whole summary is in the viewer. The longest of them is what a user can be kept waiting.
void measureMoves(const bench::ScratchDir& scratch) {
    const QString large = scratch.filePath(QStringLiteral("Large.db"));
    bench::KeywordDatabaseShape shape;
    shape.records = 40;
    shape.summaryBytes = 1 << 20;
    if (!bench::makeKeywordDatabase(large, shape))
        return;
    const QString folder = scratch.filePath(QStringLiteral("moves"));
    if (!makeProgramFolder(folder, large, 1))
        return;
    common::setProgramFolderOverride(folder);
    createProgramWindows();
    Form1->show();
    while (!startIsDone())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    Form1->cxGrid1->setFocus();
    settle();
    std::vector<double> waits;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer clock;
        clock.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(Form1->cxGrid1, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(Form1->cxGrid1, &release);
        waits.push_back(double(clock.nsecsElapsed()) / 1e6);
        while (Form1->cxDBRichEdit1->displayPending()) {
            QElapsedTimer turn;
            turn.start();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            // Turns that did no work only spin while the summary is read.
            const double ms = double(turn.nsecsElapsed()) / 1e6;
            if (ms > 0.5)
                waits.push_back(ms);
        }
        settle();
    }
    std::sort(waits.begin(), waits.end());
    std::printf("\nmoves onto records with 1 MB summaries, %zu waits of the event loop\n",
                waits.size());
    bench::reportAgainst("longest wait", "ms", {waits.back()}, "limit", 50);
    bench::reportAgainst("99th percentile", "ms", {waits[waits.size() * 99 / 100]}, "limit", 50);
    Form1->close();
    destroyProgramWindows();
}

// The file with shared title starts beside the one asked for: kept beside a kept file.
QString sharedStartDatabase(const bench::RecordBench& setup, bench::KeywordDatabaseShape shape,
                            const QString& prefix) {
    shape.titlePrefix = prefix;
    shape.keep = shape.keep.isEmpty() ? setup.scratch.filePath(QStringLiteral("Shared.db"))
                                      : shape.keep + QStringLiteral("-shared-titles.db");
    const QString path = bench::prepareKeywordDatabase(setup.scratch, shape);
    if (!path.isEmpty())
        bench::warmFile(path);
    return path;
}

} // namespace

int main(int argc, char** argv) {
    bench::Options options(argc, argv);
    const QString child = options.text("--child-start", QString(),
                                       "(internal) start the program on this program folder");
    const bench::KeywordDatabaseShape asked = bench::askShape(options);
    const int pairs = options.integer("--pairs", 7, "interleaved pairs (at least 5)");
    const QString prefix =
        options.text("--shared-start", QStringLiteral("Stock photo batch 2024 \u2013 "),
                     "the start every title shares in the second file");
    const bool skipMoves = options.flag("--skip-moves", "leave out the 1 MB summary moves");
    if (!options.check("bench_record_listing: the program's start on a large keyword database "
                       "against the sqlite3 tool doing the listing's work, both as whole "
                       "processes"))
        return 2;
    if (!child.isEmpty())
        return childStart(argc, argv, child);

    bench::preferOffscreen();
    QApplication app(argc, argv);
    bench::RecordBench setup(asked);
    if (!setup.ok())
        return 1;
    const QString& big = setup.database;
    bench::KeywordDatabaseShape shape = asked;
    shape.records = bench::recordCount(big);
    const QString shared = sharedStartDatabase(setup, shape, prefix);
    const QString empty = setup.scratch.filePath(QStringLiteral("Empty.db"));
    bench::KeywordDatabaseShape none = shape;
    none.records = 0;
    none.keep.clear();
    if (shape.records < 0 || shared.isEmpty() || bench::recordCount(shared) != shape.records ||
        !bench::makeKeywordDatabase(empty, none))
        return 1;
    const QString bigFolder = setup.scratch.filePath(QStringLiteral("big"));
    const QString sharedFolder = setup.scratch.filePath(QStringLiteral("shared"));
    const QString emptyFolder = setup.scratch.filePath(QStringLiteral("empty"));
    if (!makeProgramFolder(bigFolder, big, shape.records / 2) ||
        !makeProgramFolder(sharedFolder, shared, shape.records / 2) ||
        !makeProgramFolder(emptyFolder, empty, shape.records / 2))
        return 1;

    // Each side runs its three processes in one call, in turns: random titles, shared starts,
    // the empty table.
    const int n = std::max(5, pairs);
    const bench::PairSet set = bench::interleaveMany(
        n,
        [&] {
            std::vector<double> all = runStart(setup.scratch, bigFolder, shape.records);
            const std::vector<double> same = runStart(setup.scratch, sharedFolder, shape.records);
            const std::vector<double> small = runStart(setup.scratch, emptyFolder, 0);
            all.insert(all.end(), same.begin(), same.end());
            all.insert(all.end(), small.begin(), small.end());
            return all;
        },
        [&] {
            std::vector<double> all = runTool(setup.tool, big, kSameWork);
            const std::vector<double> same = runTool(setup.tool, shared, kSameWork);
            const std::vector<double> small = runTool(setup.tool, empty, kSameWork);
            all.insert(all.end(), same.begin(), same.end());
            all.insert(all.end(), small.begin(), small.end());
            return all;
        });
    if (!set.ok)
        return 1;
    // Both sides: 0 cpu, 1 rss, 2 wall (random titles); 3, 4, 5 (shared starts); 6, 7, 8 (empty).
    const auto& o = set.ours;
    const auto& t = set.theirs;
    const auto added = [](const std::vector<std::vector<double>>& side, int large, int what) {
        return minus(side[size_t(large + what)], side[size_t(6 + what)]);
    };
    bench::header("the listing at start (large file - empty file), against the sqlite3 tool "
                  "doing the same work",
                  n);
    std::printf("same work: %s\n", kSameWork);
    for (const auto& [name, large] : {std::pair<const char*, int>{"random titles", 0},
                                      std::pair<const char*, int>{"shared title starts", 3}}) {
        std::printf("%s:\n", name);
        bench::report("listing's CPU", "ms", added(o, large, 0), "sqlite3 same work",
                      added(t, large, 0));
        bench::report("listing's wall", "ms", added(o, large, 2), "sqlite3 same work",
                      added(t, large, 2));
        bench::report("listing's peak memory", "MB", added(o, large, 1), "sqlite3 same work",
                      added(t, large, 1));
    }
    bench::reportAgainst("listing's peak memory, random titles", "MB", added(o, 0, 1), "limit", 30);
    std::printf("\nour start with shared title starts against ours with random titles:\n");
    bench::report("whole start, CPU", "ms", o[3], "random titles", o[0]);
    bench::report("whole start, wall", "ms", o[5], "random titles", o[2]);
    bench::report("listing's CPU (large - empty)", "ms", added(o, 3, 0), "random titles",
                  added(o, 0, 0));

    if (!skipMoves)
        measureMoves(setup.scratch);
    return 0;
}
