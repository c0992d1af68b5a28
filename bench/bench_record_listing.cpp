// The record listing at scale: opening a keyword database of many records with sizeable
// summaries in the real main window, and moving between records whose summaries are large.
//
// Figures, each beside the sqlite3 command-line tool (or the limit we hold ourselves to):
//   - wall time from the listing's open to the record count in the status bar, against
//     `sqlite3 <db> "SELECT * FROM tblTags" > /dev/null` on the same (warm) file;
//   - UI-thread CPU time from the open until the window is idle;
//   - resident memory added by the open, against the same window on an empty database;
//   - the longest wait of one move in the grid onto a record with a 1 MB summary.
//
// Usage: bench_record_listing [records] [summary-bytes]   (defaults 100000 and 4096)

#include "app/Windows.h"
#include "common/AppPaths.h"
#include "keyword_db/DMUnit.h"
#include "keyword_db/Unit1.h"
#include "platform/DBGrid.h"
#include "platform/Dataset.h"
#include "platform/RichEdit.h"
#include "platform/StatusBar.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

const char* kCreate =
    "CREATE TABLE IF NOT EXISTS TblTags (ID INTEGER PRIMARY KEY AUTOINCREMENT, \"Group\" VARCHAR "
    "NOT NULL, Title VARCHAR NOT NULL, Keys VARCHAR NOT NULL, Datum DATE, AllKeys BLOB, Selected "
    "BOOLEAN DEFAULT FALSE)";

const char* const kWords[] = {"mountain", "river",  "sunset", "harbour", "street", "market",
                              "portrait", "forest", "winter", "coffee",  "bridge", "meadow",
                              "ocean",    "city",   "autumn", "festival"};

QByteArray word(unsigned n) {
    return kWords[n % (sizeof(kWords) / sizeof(kWords[0]))];
}

// A batch summary in the form the program stores: RTF with one block per image.
QByteArray summary(unsigned seed, int bytes) {
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil Segoe UI;}}\r\n"
                     "\\viewkind4\\uc1\\pard\\f0\\fs18 ";
    unsigned n = seed;
    while (rtf.size() < bytes - 8) {
        rtf += word(n).toUpper() + " " + word(n + 3).toUpper() + " AT DAWN\\par\r\n\\par\r\n";
        rtf += "A quiet view of the " + word(n + 1) + " near the " + word(n + 5) +
               " with soft light and a few people in the distance.\\par\r\n\\par\r\n";
        for (int k = 0; k < 30; ++k)
            rtf += word(n + unsigned(k) * 7) + (k < 29 ? ", " : "\\par\r\n");
        rtf += "\\par\r\n-----\\par\r\n";
        n = n * 1103515245u + 12345u;
    }
    rtf.truncate(bytes - 8);
    rtf += "\\par\r\n}";
    return rtf;
}

bool makeDatabase(const QString& path, int records, int summaryBytes) {
    QFile::remove(path);
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK)
        return false;
    sqlite3_exec(db, kCreate, nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO tblTags (\"Group\", Title, Keys, Datum, AllKeys) VALUES "
                       "(?, ?, ?, '2026-01-02', ?)",
                       -1, &insert, nullptr);
    for (int i = 0; i < records; ++i) {
        const unsigned n = unsigned(i) * 2654435761u;
        const QByteArray group = "Group " + QByteArray::number(i % 40);
        const QByteArray title =
            word(n).toUpper() + " " + word(n >> 3) + " batch " + QByteArray::number(i);
        QByteArray keys;
        for (int k = 0; k < 8; ++k)
            keys += word(n >> k) + (k < 7 ? ", " : "");
        const QByteArray all = summary(n, summaryBytes);
        sqlite3_bind_text(insert, 1, group.constData(), int(group.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, title.constData(), int(title.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, keys.constData(), int(keys.size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(insert, 4, all.constData(), int(all.size()), SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    const bool ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// Reads the whole file once so that both tools start from the same warm page cache.
void warm(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    while (!f.read(1 << 20).isEmpty()) {
    }
}

double residentMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

void settle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The command-line tool running the listing statement into /dev/null; milliseconds, or a
// negative value when the tool is missing.
double sqliteToolMs(const QString& sqlite, const QString& db) {
    QProcess tool;
    tool.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    tool.start(sqlite, {db, QStringLiteral("SELECT * FROM tblTags")});
    if (!tool.waitForFinished(600000) || tool.exitCode() != 0)
        return -1;
    return double(clock.nsecsElapsed()) / 1e6;
}

struct OpenFigures {
    double toCountMs = 0;
    double toIdleMs = 0;
    double cpuMs = 0;
};

// Points the open program at a database and opens the start-up listing on it, as the first
// showing does; the count lands in the status bar when the open reports.
OpenFigures openListing(const QString& db, int expected) {
    OpenFigures f;
    DM->FDQuery1->Close();
    DM->FDConnection1->setDatabase(db);
    DM->FDConnection1->Open();
    DM->FDQuery1->setSQL(QString::fromLatin1(sql::ListingStartup));
    settle();
    QElapsedTimer clock;
    const double cpu0 = threadCpuMs();
    clock.start();
    DM->FDQuery1->Open();
    f.toCountMs = double(clock.nsecsElapsed()) / 1e6;
    if (Form1->StatusBar1->panelText(6) != QString::number(expected))
        std::fprintf(stderr, "unexpected count %s\n", qPrintable(Form1->StatusBar1->panelText(6)));
    settle();
    f.toIdleMs = double(clock.nsecsElapsed()) / 1e6;
    f.cpuMs = threadCpuMs() - cpu0;
    return f;
}

void line(const char* what, double ours, const char* unit, const char* otherName, double other) {
    if (other > 0)
        std::printf("%-44s %9.1f %-3s  %-26s %9.1f %-3s  ratio %.2f\n", what, ours, unit, otherName,
                    other, unit, ours / other);
    else
        std::printf("%-44s %9.1f %-3s  %-26s %9s\n", what, ours, unit, otherName, "n/a");
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int records = argc > 1 ? std::max(1, atoi(argv[1])) : 100000;
    const int summaryBytes = argc > 2 ? std::max(64, atoi(argv[2])) : 4096;

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString big = dir.filePath(QStringLiteral("Big.db"));
    const QString empty = dir.filePath(QStringLiteral("Empty.db"));
    const QString large = dir.filePath(QStringLiteral("Large.db"));
    std::printf("generating %d records with %d-byte summaries...\n", records, summaryBytes);
    std::fflush(stdout);
    if (!makeDatabase(big, records, summaryBytes) || !makeDatabase(empty, 0, 0) ||
        !makeDatabase(large, 40, 1 << 20))
        return 1;
    std::printf("database file: %.0f MB\n", QFileInfo(big).size() / 1048576.0);

    // The program in a folder of its own, started on the empty database.
    common::setProgramFolderOverride(dir.path());
    QFile ini(dir.filePath(QStringLiteral("SpellIni.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        return 1;
    ini.write("[Database]\r\nFileName=" + QFile::encodeName(empty) + "\r\n");
    ini.close();
    CreateProgramWindows();
    Form1->show();
    settle();
    const double rssEmpty = residentMb();

    warm(big);
    std::vector<double> toCount, toIdle, cpu;
    for (int run = 0; run < 3; ++run) {
        const OpenFigures f = openListing(big, records);
        toCount.push_back(f.toCountMs);
        toIdle.push_back(f.toIdleMs);
        cpu.push_back(f.cpuMs);
    }
    const double rssBig = residentMb();

    // The data layer alone, without the grid and the viewer: what the open itself costs.
    std::vector<double> bare;
    {
        platform::Connection connection;
        connection.setDatabase(big);
        connection.Open();
        platform::Query query(&connection);
        query.setSQL(QString::fromLatin1(sql::ListingStartup));
        for (int run = 0; run < 3; ++run) {
            query.Close();
            QElapsedTimer clock;
            clock.start();
            query.Open();
            bare.push_back(double(clock.nsecsElapsed()) / 1e6);
        }
    }

    const QString sqlite = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    std::vector<double> tool;
    for (int run = 0; run < 3 && !sqlite.isEmpty(); ++run)
        tool.push_back(sqliteToolMs(sqlite, big));
    const double toolMs = tool.empty() ? -1 : median(tool);
    if (sqlite.isEmpty())
        std::printf("(sqlite3 not found: install the sqlite3 package for the comparison)\n");

    std::printf("\n%d records, %d-byte summaries, medians of 3 warm runs\n", records, summaryBytes);
    line("open -> record count in the status bar", median(toCount), "ms", "sqlite3 SELECT *",
         toolMs);
    line("open -> window idle", median(toIdle), "ms", "sqlite3 SELECT *", toolMs);
    line("  of which the data layer's open alone", median(bare), "ms", "sqlite3 SELECT *", toolMs);
    line("UI-thread CPU, open -> idle", median(cpu), "ms", "sqlite3 SELECT *", toolMs);
    line("resident memory added by the open", rssBig - rssEmpty, "MB", "limit", 100);

    // Moving through records whose summaries are 1 MB each: the key press itself (grid and
    // labels follow, the viewer starts on the new summary), then every turn of the event loop
    // until the whole summary is in the viewer. The longest of all of them is what a user can
    // be kept waiting.
    DM->FDQuery1->Close();
    openListing(large, 40);
    Form1->cxGrid1->setFocus();
    settle();
    Form1->cxDBRichEdit1->finishDisplay();
    std::vector<double> presses, turns, turnsCpu, shown;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer clock;
        clock.start();
        const double cpu0 = threadCpuMs();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(Form1->cxGrid1, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(Form1->cxGrid1, &release);
        presses.push_back(double(clock.nsecsElapsed()) / 1e6);
        turnsCpu.push_back(threadCpuMs() - cpu0);
        bool first = true;
        while (Form1->cxDBRichEdit1->displayPending()) {
            QElapsedTimer turn;
            turn.start();
            const double turnCpu0 = threadCpuMs();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            turns.push_back(double(turn.nsecsElapsed()) / 1e6);
            turnsCpu.push_back(threadCpuMs() - turnCpu0);
            if (first && !Form1->cxDBRichEdit1->document()->isEmpty()) {
                shown.push_back(double(clock.nsecsElapsed()) / 1e6);
                first = false;
            }
        }
        settle();
    }
    // Only turns that did work count: while the worker reads, the loop above spins idle.
    std::vector<double> working;
    for (double t : turns)
        if (t > 0.5)
            working.push_back(t);
    working.insert(working.end(), presses.begin(), presses.end());
    std::sort(working.begin(), working.end());
    std::sort(turnsCpu.begin(), turnsCpu.end());
    line("longest wait of one move, 1 MB summaries", working.back(), "ms", "limit", 50);
    line("  99th percentile of the waits", working[working.size() * 99 / 100], "ms", "limit", 50);
    line("  median of the waits", working[working.size() / 2], "ms", "limit", 50);
    line("  longest in UI-thread CPU", turnsCpu.back(), "ms", "limit", 50);
    // The machine's own jitter over a run as long: a fixed piece of work of about the size of
    // one slice, timed as often as the turns above. On a shared virtual machine its longest
    // run shows how much of the longest wait is the machine's.
    std::vector<double> fixed;
    for (size_t i = 0; i < working.size(); ++i) {
        QElapsedTimer clock;
        clock.start();
        volatile unsigned x = 0;
        for (int k = 0; k < 3000000; ++k)
            x = x * 1664525u + 1013904223u;
        fixed.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(fixed.begin(), fixed.end());
    std::printf("  machine jitter: fixed work, median %.1f ms, longest %.1f ms (%zu runs)\n",
                fixed[fixed.size() / 2], fixed.back(), fixed.size());
    line("  key press handled (median)", median(presses), "ms", "limit", 50);
    line("  top of the summary shown (median)", median(shown), "ms", "", -1);

    Form1->close();
    DestroyProgramWindows();
    return 0;
}
