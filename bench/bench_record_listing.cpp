// The record listing at scale, measured as whole processes on both sides.
//
// Ours: this program re-run as a child that does what the program does at start: the look and
// feel, every window created, the main window shown, its first showing opening the database
// the settings file names (listing, group list, the record last current), until the event loop
// is idle with nothing of the start left to do; then it exits. Theirs: the sqlite3 tool on the
// same file, its output thrown away.
//
//   - whole program to idle, CPU, against `sqlite3 db "SELECT * FROM tblTags"`;
//   - the listing's own cost (the child on the large database minus the child on an empty one,
//     pair by pair), against the same work in the tool:
//     `sqlite3 db 'SELECT ID, "Group", Title, Keys FROM tblTags'`;
//   - resident memory the listing adds (peak, large minus empty), beside the tool's peak on the
//     same work and the limit we hold ourselves to.
//
// Then, in this process and against a stated limit only (there is no other side): the longest
// wait of one move in the grid onto a record whose summary is 1 MB.

#include "KeywordDatabase.h"
#include "Paired.h"

#include "app/Windows.h"
#include "common/AppPaths.h"
#include "keyword_db/DMUnit.h"
#include "keyword_db/Unit1.h"
#include "platform/DBGrid.h"
#include "platform/Dataset.h"
#include "platform/LookAndFeel.h"
#include "platform/RichEdit.h"
#include "platform/SpellChecker.h"
#include "platform/StatusBar.h"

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

const char* const kSelectAll = "SELECT * FROM tblTags";
const char* const kSameWork = "SELECT ID, \"Group\", Title, Keys FROM tblTags";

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

} // namespace

int main(int argc, char** argv) {
    bench::Options options(argc, argv);
    const QString child = options.text("--child-start", QString(),
                                       "(internal) start the program on this program folder");
    const bench::KeywordDatabaseShape asked = bench::askShape(options);
    const int pairs = options.integer("--pairs", 7, "interleaved pairs (at least 5)");
    const bool skipMoves = options.flag("--skip-moves", "leave out the 1 MB summary moves");
    if (!options.check("bench_record_listing: the program's start on a large keyword database "
                       "against the sqlite3 tool, both as whole processes"))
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
    const QString empty = setup.scratch.filePath(QStringLiteral("Empty.db"));
    bench::KeywordDatabaseShape none = shape;
    none.records = 0;
    shape.records = bench::recordCount(big);
    if (shape.records < 0 || !bench::makeKeywordDatabase(empty, none))
        return 1;
    const QString bigFolder = setup.scratch.filePath(QStringLiteral("big"));
    const QString emptyFolder = setup.scratch.filePath(QStringLiteral("empty"));
    if (!makeProgramFolder(bigFolder, big, shape.records / 2) ||
        !makeProgramFolder(emptyFolder, empty, shape.records / 2))
        return 1;

    // Each side runs its two processes in one call, in turns: the start on the large and on
    // the empty database, the tool's SELECT * and its same-work query.
    const bench::PairSet set = bench::interleaveMany(
        std::max(5, pairs),
        [&] {
            std::vector<double> large = runStart(setup.scratch, bigFolder, shape.records);
            std::vector<double> small = runStart(setup.scratch, emptyFolder, 0);
            large.insert(large.end(), small.begin(), small.end());
            return large;
        },
        [&] {
            std::vector<double> all = runTool(setup.tool, big, kSelectAll);
            std::vector<double> same = runTool(setup.tool, big, kSameWork);
            all.insert(all.end(), same.begin(), same.end());
            return all;
        });
    if (!set.ok)
        return 1;
    // ours: 0 cpu, 1 rss, 2 wall (large); 3 cpu, 4 rss, 5 wall (empty)
    // theirs: 0 cpu, 1 rss, 2 wall (SELECT *); 3 cpu, 4 rss, 5 wall (same work)
    const auto& o = set.ours;
    const auto& t = set.theirs;
    bench::header("program start to idle on the large database, against the sqlite3 tool",
                  std::max(5, pairs));
    bench::report("whole program to idle, CPU", "ms", o[0], "sqlite3 SELECT *", t[0]);
    bench::report("whole program to idle, wall", "ms", o[2], "sqlite3 SELECT *", t[2]);
    bench::report("listing's own CPU (large - empty)", "ms", minus(o[0], o[3]), "sqlite3 same work",
                  t[3]);
    bench::report("listing's own wall (large - empty)", "ms", minus(o[2], o[5]),
                  "sqlite3 same work", t[5]);
    bench::report("peak memory added (large - empty)", "MB", minus(o[1], o[4]), "sqlite3 same work",
                  t[4]);
    bench::reportAgainst("peak memory added (large - empty)", "MB", minus(o[1], o[4]), "limit", 30);
    bench::report("program on the empty database, CPU", "ms", o[3], "sqlite3 SELECT *", t[0]);

    if (!skipMoves)
        measureMoves(setup.scratch);
    return 0;
}
