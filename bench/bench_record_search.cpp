// The search card's searches over a large keyword database.
//
// As whole processes, interleaved, on the same warm file:
//   - ours: this program re-run as a child that does what a search does in the program: the
//     data module's connection and record query (the fields a listing holds, the grid's order
//     worked out), the search's own statement and parameter, run on the worker, the hits read;
//   - theirs: the sqlite3 tool. For the summary search the floor is the engine loading every
//     summary whole, `sqlite3 db "SELECT max(AllKeys) FROM tblTags"`; the tool's own LIKE does
//     not match BLOBs here, so it is also run on the summaries cast to text, which finds the
//     same hits. The title and tag searches run in the tool exactly as in the program, with the
//     same parameters, output thrown away.
//
// In this process, against the limit only (there is no other side): the longest stall of the
// window's thread while each search runs through its box and Enter in the real main window,
// from the key press until the result is shown; a search given while another one runs; and
// each record command that writes and lists again (store, update, delete, New on the open
// file, Open), from the click until the listing is shown.

#include "KeywordDatabase.h"
#include "LatencyProbe.h"
#include "Paired.h"

#include "app/Windows.h"
#include "common/AppPaths.h"
#include "keyword_db/DMUnit.h"
#include "keyword_db/Unit1.h"
#include "platform/core/Dialogs.h"
#include "platform/dataset/Dataset.h"
#include "platform/richtext/RichEdit.h"
#include "platform/spelling/SpellChecker.h"
#include "platform/widgets/CardPanel.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <vector>

namespace {

// Answers every box at once (Yes to a question when told so, else No) and every file dialog
// with the file it was given; prints what the program said.
class SilentDialogs : public platform::Dialogs {
public:
    bool answerYes = false;
    QString file;

    platform::BoxResult showBox(const platform::BoxRequest& r) override {
        if (r.buttons == platform::BoxButtons::Ok) {
            if (r.text != QLatin1String("Database successfully opened."))
                std::fprintf(stderr, "box: %s\n", qPrintable(r.text));
            return platform::BoxResult::Ok;
        }
        return answerYes ? platform::BoxResult::Yes : platform::BoxResult::No;
    }
    QStringList pickFiles(const platform::FileDialogRequest&) override {
        return file.isEmpty() ? QStringList() : QStringList{file};
    }
    std::optional<QColor> chooseColor(const QColor&) override { return std::nullopt; }
};

// One search: its statement and parameters as the program binds them.
struct Search {
    const char* name;
    QString statement;
    QStringList names;
    QStringList values;
};

QString likeAnywhere(const QString& word) {
    return QLatin1Char('%') + word + QLatin1Char('%');
}

Search summarySearch(const QString& word) {
    return {"summary",
            QString::fromLatin1(keyword_db::sql::SummarySearch),
            {QStringLiteral("allkeysword")},
            {likeAnywhere(word)}};
}

Search titleSearch(const QString& word) {
    return {"title",
            QString::fromLatin1(keyword_db::sql::TitleSearch),
            {QStringLiteral("titleword")},
            {likeAnywhere(word)}};
}

Search tagSearch(const QString& first, const QString& second) {
    return {"tags",
            QString::fromLatin1(keyword_db::sql::TagSearchStart) +
                QStringLiteral("Keys LIKE :word0 AND Keys LIKE :word1"),
            {QStringLiteral("word0"), QStringLiteral("word1")},
            {likeAnywhere(first), likeAnywhere(second)}};
}

// The child: the record store of the program on the file, one search, its hits read. Prints
// the number of hits.
int childSearch(int argc, char** argv, const QString& database, const Search& search) {
    QCoreApplication app(argc, argv);
    DM = new TDM;
    DM->FDConnection1->setDatabase(database);
    DM->FDConnection1->Open();
    platform::Query* query = DM->FDQuery1;
    // What the grid asks of the record query it shows.
    query->setPresortedField(QStringLiteral("Title"));
    query->setSQL(search.statement);
    for (int i = 0; i < search.names.size(); ++i)
        query->ParamByName(search.names.at(i)).setAsString(search.values.at(i));
    QEventLoop loop;
    bool failed = false;
    query->openInBackground(nullptr, [&](std::exception_ptr error) {
        failed = bool(error);
        loop.quit();
    });
    if (query->isBusy())
        loop.exec();
    std::printf("hits %d\n", failed ? -1 : query->RecordCount());
    std::fflush(stdout);
    std::_Exit(failed ? 1 : 0);
}

double monotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Notes when the watched window is first painted.
class FirstPaint : public QObject {
public:
    double at = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (at < 0 && event->type() == QEvent::Paint)
            at = monotonicMs();
        return QObject::eventFilter(watched, event);
    }
};

bool searchShown();
void waitUntilShown();

// The child of the start probe: the program started on the database in a program folder of
// its own, as far as the listing being shown. Prints when the main window was first painted
// (on the monotonic clock, which the parent shares) and the longest stall of the window's
// thread from the creation of the windows until the listing was shown.
int childStart(int argc, char** argv, const QString& folder) {
    bench::preferOffscreen();
    QApplication app(argc, argv);
    common::setProgramFolderOverride(folder);
    SilentDialogs dialogs;
    platform::Dialogs::install(&dialogs);
    LatencyProbe probe(2);
    probe.start();
    createProgramWindows();
    FirstPaint paint;
    Form1->installEventFilter(&paint);
    Form1->show();
    while (DM->FDQuery1->isBusy() || !searchShown() || !DM->FDQuery1->Active())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    while (paint.at < 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    probe.stop();
    std::printf("paint %.3f stall %.3f records %d\n", paint.at, probe.worstStallMs(),
                DM->FDQuery1->RecordCount());
    std::fflush(stdout);
    std::_Exit(0);
}

// A program folder whose settings name the database.
QString programFolderFor(const QString& database, const bench::ScratchDir& scratch) {
    const QString folder = scratch.filePath(QStringLiteral("program"));
    QDir().mkpath(folder);
    QFile ini(folder + QStringLiteral("/SpellIni.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return QString();
    ini.write("[Database]\r\nFileName=" + QFile::encodeName(database) + "\r\n");
    ini.close();
    return folder;
}

// The start as a whole process, several times: from the parent's spawn to the first paint of
// the main window, and the window's longest stall until the listing is shown.
void measureStart(const QString& database, const bench::ScratchDir& scratch, int runs) {
    const QString folder = programFolderFor(database, scratch);
    const QString output = scratch.filePath(QStringLiteral("start.out"));
    std::vector<double> paints;
    std::vector<double> stalls;
    int records = -1;
    for (int i = 0; i < runs; ++i) {
        const double spawned = monotonicMs();
        const bench::ProcessRun run = bench::runProcess(
            {QCoreApplication::applicationFilePath(), QStringLiteral("--child-start"), folder},
            output);
        QFile out(output);
        const QList<QByteArray> said = out.open(QIODevice::ReadOnly)
                                           ? out.readAll().trimmed().split(' ')
                                           : QList<QByteArray>();
        if (!run.ok || said.size() != 6) {
            std::fprintf(stderr, "the start did not report\n");
            return;
        }
        paints.push_back(said.at(1).toDouble() - spawned);
        stalls.push_back(said.at(3).toDouble());
        records = said.at(5).toInt();
    }
    std::printf("\nthe start of the program on the database (%d records listed), %d runs\n",
                records, runs);
    bench::reportAgainst("start: first paint after the process start", "ms", paints, "limit", 400);
    bench::reportAgainst("start: longest stall until the listing", "ms", stalls, "limit", 250);
}

// The tool's script for a search: its parameters, then the statement.
QString toolScript(const Search& search, const QString& statement) {
    QString script = QStringLiteral(".param init\n");
    for (int i = 0; i < search.names.size(); ++i)
        script +=
            QStringLiteral(".param set :%1 '%2'\n").arg(search.names.at(i), search.values.at(i));
    return script + statement + QStringLiteral(";\n");
}

std::vector<double> measured(const bench::ProcessRun& run) {
    if (!run.ok)
        return {-1, -1};
    return {run.cpuMs, run.wallMs};
}

std::vector<double> runChild(const QString& database, const Search& search, const QString& output,
                             int expected) {
    const bench::ProcessRun run = bench::runProcess(
        {QCoreApplication::applicationFilePath(), QStringLiteral("--child-search"),
         QString::fromLatin1(search.name), QStringLiteral("--database"), database},
        output);
    QFile out(output);
    const QByteArray said = out.open(QIODevice::ReadOnly) ? out.readAll().trimmed() : QByteArray();
    if (expected >= 0 && said != "hits " + QByteArray::number(expected)) {
        std::fprintf(stderr, "the search gave %s, the tool %d hits\n", said.constData(), expected);
        return {-1, -1};
    }
    return measured(run);
}

// The tool with a script file given as its init file, so that it runs as one process.
std::vector<double> runTool(const QString& tool, const QString& database, const QString& script,
                            const bench::ScratchDir& scratch) {
    const QString file = scratch.filePath(QStringLiteral("script.sql"));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {-1, -1};
    f.write(script.toUtf8());
    f.close();
    return measured(bench::runProcess({tool, QStringLiteral("-batch"), QStringLiteral("-init"),
                                       file, database, QStringLiteral(".quit")}));
}

int toolCount(const QString& tool, const QString& database, const Search& search,
              const QString& statement, const bench::ScratchDir& scratch) {
    const QString file = scratch.filePath(QStringLiteral("count.sql"));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;
    f.write(toolScript(search,
                       QStringLiteral("SELECT count(*) FROM (") + statement + QStringLiteral(")"))
                .toUtf8());
    f.close();
    const QString out = scratch.filePath(QStringLiteral("count.out"));
    bench::runProcess({tool, QStringLiteral("-batch"), QStringLiteral("-init"), file, database,
                       QStringLiteral(".quit")},
                      out);
    QFile result(out);
    return result.open(QIODevice::ReadOnly) ? result.readAll().trimmed().toInt() : -1;
}

void pressEnter(QLineEdit* box) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(box, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(box, &release);
}

bool searchShown() {
    return !DM->FDQuery1->isBusy() && !Form1->cxDBRichEdit1->displayPending();
}

void waitUntilShown() {
    while (!searchShown())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Another statement in force, so that the next run opens its search anew.
void searchSomethingElse() {
    Form1->cxTextEdit4->setText(QStringLiteral("\x01"));
    pressEnter(Form1->cxTextEdit4);
    waitUntilShown();
}

// The longest stall of the window's thread from the key press until the result is shown;
// the press itself is part of it.
double stallOf(const std::function<void()>& press) {
    LatencyProbe probe(2);
    probe.start();
    QCoreApplication::processEvents();
    press();
    waitUntilShown();
    QCoreApplication::processEvents();
    probe.stop();
    return probe.worstStallMs();
}

// The record commands that write and read the listing again, each through its control in the
// real main window, from the click until the listing is shown.
void measureCommandStalls(SilentDialogs& dialogs, const QString& database, int runs) {
    // A command may hold the window longer over a larger file.
    const double limit = bench::recordCount(database) > 100000 ? 250 : 100;
    std::printf("\nthe window's thread during each record command, %d runs\n", runs);
    const auto listing = [] {
        Form1->SelectAllBtn->click();
        waitUntilShown();
    };
    const auto commandStalls = [&](const char* what, const std::function<void()>& prepare,
                                   const std::function<void()>& press) {
        std::vector<double> stalls;
        for (int i = 0; i < runs; ++i) {
            listing();
            prepare();
            stalls.push_back(stallOf(press));
        }
        bench::reportAgainst(what, "ms", stalls, "limit", limit);
    };
    const auto compose = [] {
        Form1->CardPanel1->setActiveCard(Form1->CreateCard);
        Form1->cxRichEdit2->clearAll();
        Form1->cxRichEdit2->appendLine(QStringLiteral("A stored batch summary"));
        Form1->cxTextEdit2->setText(QStringLiteral("Stored batch"));
        Form1->cxTextEdit3->setText(QStringLiteral("stored, batch"));
        Form1->GroupCombo->setEditText(QStringLiteral("Stored"));
    };
    commandStalls("store (insert): longest stall", compose, [] { Form1->Button3->click(); });
    commandStalls(
        "update: longest stall",
        [] {
            Form1->EditRecord->trigger();
            Form1->cxTextEdit2->setText(QStringLiteral("Updated batch"));
        },
        [] { Form1->Button3->click(); });
    commandStalls(
        "delete: longest stall", [&] { dialogs.answerYes = true; },
        [] { Form1->DeleteRecord->trigger(); });
    dialogs.answerYes = false;
    dialogs.file = database;
    commandStalls(
        "new on the existing file: longest stall", [] {}, [] { Form1->NewButton->trigger(); });
    commandStalls(
        "open: longest stall", [] {}, [] { Form1->dxBarButton2->trigger(); });
    dialogs.file.clear();
}

void measureStalls(const QString& database, const bench::ScratchDir& scratch, int runs,
                   const QString& word, const QString& title, const QString& tags) {
    const QString folder = programFolderFor(database, scratch);
    if (folder.isEmpty())
        return;
    common::setProgramFolderOverride(folder);
    SilentDialogs dialogs;
    platform::Dialogs::install(&dialogs);
    createProgramWindows();
    Form1->show();
    Form1->dxSpellChecker1->waitUntilLoaded();
    waitUntilShown();

    struct Case {
        const char* what;
        QLineEdit* box;
        QString text;
    };
    const Case cases[] = {
        {"summary search: longest stall", Form1->cxTextEdit7, word},
        {"title search: longest stall", Form1->cxTextEdit4, title},
        {"tag search: longest stall", Form1->cxTextEdit5, tags},
        {"tag search, no words (all): longest stall", Form1->cxTextEdit5, QString()},
    };
    std::printf("\nthe window's thread during each search, %d runs (probe ticks every 2 ms)\n",
                runs);
    for (const Case& c : cases) {
        std::vector<double> stalls;
        for (int i = 0; i < runs; ++i) {
            searchSomethingElse();
            c.box->setText(c.text);
            stalls.push_back(stallOf([&] { pressEnter(c.box); }));
        }
        bench::reportAgainst(c.what, "ms", stalls, "limit", 100);
    }
    {
        std::vector<double> stalls;
        for (int i = 0; i < runs; ++i) {
            searchSomethingElse();
            stalls.push_back(stallOf([] { Form1->SelectAllBtn->click(); }));
        }
        bench::reportAgainst("Select All: longest stall", "ms", stalls, "limit", 100);
    }
    {
        // The summary search is given some time to get going, then a title search is asked
        // for: the first one is stopped and the second one shown.
        std::vector<double> stalls;
        for (int i = 0; i < runs; ++i) {
            searchSomethingElse();
            Form1->cxTextEdit7->setText(word);
            Form1->cxTextEdit4->setText(title);
            stalls.push_back(stallOf([] {
                pressEnter(Form1->cxTextEdit7);
                QEventLoop running;
                QTimer::singleShot(30, &running, &QEventLoop::quit);
                running.exec();
                pressEnter(Form1->cxTextEdit4);
            }));
        }
        bench::reportAgainst("search given while one runs: longest stall", "ms", stalls, "limit",
                             100);
    }
    measureCommandStalls(dialogs, database, runs);
    platform::Dialogs::install(nullptr);
    Form1->hide();
    destroyProgramWindows();
}

} // namespace

int main(int argc, char** argv) {
    bench::Options options(argc, argv);
    const QString child =
        options.text("--child-search", QString(), "(internal) run this search as the program");
    const QString childFolder = options.text("--child-start", QString(),
                                             "(internal) start the program in this program folder");
    const int startRuns = options.integer("--start-runs", 5, "starts of the program measured");
    const bench::KeywordDatabaseShape asked = bench::askShape(options);
    const int pairs = options.integer("--pairs", 7, "interleaved pairs (at least 5)");
    const int runs = options.integer("--stall-runs", 5, "runs of each search in the window");
    const QString word = options.text("--word", bench::markerWord(), "the summary search's word");
    const bool skipStalls = options.flag("--skip-stalls", "leave out the window's stalls");
    const bool stallsOnly =
        options.flag("--stalls-only", "only the window's stalls, no comparison with the tool");
    if (!options.check("bench_record_search: the searches against the sqlite3 tool, both as "
                       "whole processes, and the window's stalls while they run"))
        return 2;

    // Words the generator's titles and tags are made of.
    const QString titleWord = QStringLiteral("bace");
    const QString tagFirst = QStringLiteral("mo");
    const QString tagSecond = QStringLiteral("dipan");
    const Search searches[] = {summarySearch(word), titleSearch(titleWord),
                               tagSearch(tagFirst, tagSecond)};
    if (!childFolder.isEmpty())
        return childStart(argc, argv, childFolder);
    if (!child.isEmpty()) {
        for (const Search& s : searches)
            if (child == QLatin1String(s.name))
                return childSearch(argc, argv, asked.keep, s);
        return 2;
    }

    bench::preferOffscreen();
    QApplication app(argc, argv);
    bench::RecordBench setup(asked);
    if (!setup.ok())
        return 1;
    const QString& database = setup.database;
    const QString output = setup.scratch.filePath(QStringLiteral("child.out"));
    const int n = std::max(5, pairs);
    if (stallsOnly) {
        measureStart(database, setup.scratch, std::max(1, startRuns));
        measureStalls(database, setup.scratch, std::max(1, runs), word, titleWord,
                      tagFirst + QLatin1Char(' ') + tagSecond);
        return 0;
    }

    // The summary search against the floor and against the tool's LIKE on the text.
    const Search& summary = searches[0];
    const QString castStatement =
        QStringLiteral("Select * FROM tblTags WHERE CAST(\"AllKeys\" AS TEXT) LIKE :allkeysword");
    const int summaryHits = toolCount(setup.tool, database, summary, castStatement, setup.scratch);
    const bench::PairSet set = bench::interleaveMany(
        n,
        [&] {
            // Ours twice per pair, one beside each of the tool's two runs.
            std::vector<double> a = runChild(database, summary, output, summaryHits);
            std::vector<double> b = runChild(database, summary, output, summaryHits);
            a.insert(a.end(), b.begin(), b.end());
            return a;
        },
        [&] {
            std::vector<double> floor = measured(bench::runProcess(
                {setup.tool, database, QStringLiteral("SELECT max(AllKeys) FROM tblTags")}));
            std::vector<double> cast =
                runTool(setup.tool, database, toolScript(summary, castStatement), setup.scratch);
            floor.insert(floor.end(), cast.begin(), cast.end());
            return floor;
        });
    if (!set.ok)
        return 1;
    bench::header("summary search, whole processes, against the sqlite3 tool", n);
    std::printf("%d hits for \"%s\"\n", summaryHits, qPrintable(word));
    bench::report("summary search, CPU", "ms", set.ours[0], "floor: max(AllKeys)", set.theirs[0]);
    bench::report("summary search, wall", "ms", set.ours[1], "floor: max(AllKeys)", set.theirs[1]);
    bench::report("summary search, CPU", "ms", set.ours[2], "tool: CAST AS TEXT LIKE",
                  set.theirs[2]);
    bench::report("summary search, wall", "ms", set.ours[3], "tool: CAST AS TEXT LIKE",
                  set.theirs[3]);

    // The title and tag searches: the same statement and parameters in the tool.
    for (int i = 1; i < 3; ++i) {
        const Search& search = searches[i];
        const int hits = toolCount(setup.tool, database, search, search.statement, setup.scratch);
        const bench::PairSet pair = bench::interleaveMany(
            n, [&] { return runChild(database, search, output, hits); },
            [&] {
                return runTool(setup.tool, database, toolScript(search, search.statement),
                               setup.scratch);
            });
        if (!pair.ok)
            return 1;
        const QByteArray what =
            QByteArray(search.name) + " search (" + QByteArray::number(hits) + " hits), CPU";
        bench::report(what.constData(), "ms", pair.ours[0], "sqlite3 same statement",
                      pair.theirs[0]);
    }

    if (!skipStalls) {
        measureStart(database, setup.scratch, std::max(1, startRuns));
        measureStalls(database, setup.scratch, std::max(1, runs), word, titleWord,
                      tagFirst + QLatin1Char(' ') + tagSecond);
    }
    return 0;
}
