// The search card's three searches over a large keyword database, each through the main
// window's own box and Enter (statement, the hits read into the listing, grid and viewer
// following), beside the sqlite3 command-line tool running the same statement on the same
// file with its output thrown away.
//
// The database (default 100,000 records with summaries of about 4 KB of RTF) is generated
// once and kept under /tmp between runs.
//
// Usage: bench_record_search [records, default 100000]
#include "app/Windows.h"
#include "common/AppPaths.h"
#include "keyword_db/DMUnit.h"
#include "keyword_db/Unit1.h"
#include "platform/Dataset.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace {

class SilentDialogs : public platform::Dialogs {
public:
    platform::BoxResult showBox(const platform::BoxRequest& r) override {
        std::fprintf(stderr, "box: %s\n", qPrintable(r.text));
        return r.buttons == platform::BoxButtons::Ok ? platform::BoxResult::Ok
                                                     : platform::BoxResult::No;
    }
    QStringList showFileDialog(const platform::FileDialogRequest&) override { return {}; }
    std::optional<QColor> chooseColor(const QColor&) override { return std::nullopt; }
};

// Pseudo-words of two or three syllables: a vocabulary of a few thousand words.
std::vector<std::string> vocabulary() {
    const char* syllables[] = {"ba", "ce", "di", "fo", "gu", "ha", "ke", "li", "mo", "nu",
                               "pa", "re", "si", "to", "vu", "wa", "xe", "yi", "zo", "ru"};
    std::vector<std::string> words;
    for (const char* a : syllables)
        for (const char* b : syllables) {
            words.push_back(std::string(a) + b);
            for (int k = 0; k < 4; ++k)
                words.push_back(std::string(a) + b + syllables[(k * 7 + 3) % 20] + "n");
        }
    return words;
}

// The summary of one batch in the shape the program's RTF writer gives it: blocks of a bold
// title line, a description and the keywords, until about 4 KB.
std::string summaryRtf(std::mt19937& rng, const std::vector<std::string>& words, bool marked) {
    std::uniform_int_distribution<size_t> pick(0, words.size() - 1);
    std::string rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat{\\fonttbl{\\f0\\fnil\\fcharset0 "
        "Segoe UI;}}\r\n{\\colortbl ;}\r\n\\viewkind4\\uc1\\pard\\plain\\f0\\fs20 ";
    int block = 0;
    while (rtf.size() < 4000) {
        if (block++ > 0)
            rtf += "\\par\r\n-----\\par\r\n";
        rtf += "\\b ";
        for (int i = 0; i < 5; ++i)
            rtf += words[pick(rng)] + (i < 4 ? " " : "");
        rtf += "\\b0\\par\r\n\\par\r\n";
        for (int i = 0; i < 25; ++i)
            rtf += words[pick(rng)] + " ";
        if (marked && block == 2)
            rtf += "lighthouse ";
        rtf += "\\par\r\n\\par\r\n";
        for (int i = 0; i < 30; ++i)
            rtf += words[pick(rng)] + (i < 29 ? ", " : "");
    }
    rtf += "\\par\r\n}\r\n";
    return rtf;
}

int recordCount(const QString& path) {
    sqlite3* db = nullptr;
    int count = -1;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM tblTags", -1, &stmt, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            count = sqlite3_column_int(stmt, 0);
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return count;
}

void generate(const QString& path, int records) {
    const QString temporary = path + QStringLiteral(".part");
    QFile::remove(temporary);
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(temporary).constData(), &db);
    sqlite3_exec(db, sql::CreateTable, nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO tblTags (\"Group\", Title, Keys, Datum, AllKeys) VALUES (?, ?, "
                       "?, '2026-01-02', ?)",
                       -1, &stmt, nullptr);
    std::mt19937 rng(8);
    const std::vector<std::string> words = vocabulary();
    std::uniform_int_distribution<size_t> pick(0, words.size() - 1);
    std::uniform_int_distribution<int> percent(0, 99);
    for (int r = 0; r < records; ++r) {
        const std::string group = "Group " + std::to_string(r % 40);
        std::string title;
        for (int i = 0; i < 4; ++i)
            title += words[pick(rng)] + (i < 3 ? " " : "");
        std::string keys;
        for (int i = 0; i < 20; ++i)
            keys += words[pick(rng)] + (i < 19 ? ", " : "");
        const std::string summary = summaryRtf(rng, words, percent(rng) == 0);
        sqlite3_bind_text(stmt, 1, group.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, title.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 3, keys.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_blob(stmt, 4, summary.data(), int(summary.size()), SQLITE_TRANSIENT);
        sqlite3_step(stmt);
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    QFile::remove(path);
    QFile::rename(temporary, path);
}

void pressEnter(QLineEdit* box) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(box, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(box, &release);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Milliseconds of Enter in the box with this text, and what follows until the event loop
// is idle again; the median of `runs`.
double timeSearch(QLineEdit* box, const QString& text, int runs) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        // Another statement in between, so every run opens its search anew.
        DM->FDQuery1->setSQL(QStringLiteral("SELECT * FROM tblTags WHERE ID = 1"));
        DM->FDQuery1->Open();
        QApplication::processEvents();
        box->setText(text);
        QElapsedTimer timer;
        timer.start();
        pressEnter(box);
        QApplication::processEvents();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    return median(times);
}

// Milliseconds of the command-line tool running the script on the file, output discarded;
// the median of `runs`.
double timeCli(const QString& sqlite3, const QString& file, const QString& script, int runs) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        process.start(sqlite3, {QStringLiteral("-batch"), file});
        process.write(script.toUtf8());
        process.closeWriteChannel();
        process.waitForFinished(-1);
        times.push_back(timer.nsecsElapsed() / 1e6);
        if (process.exitCode() != 0)
            std::fprintf(stderr, "sqlite3 failed: %s\n",
                         process.readAllStandardError().constData());
    }
    return median(times);
}

QString cliCount(const QString& sqlite3, const QString& file, const QString& params,
                 const QString& statement) {
    QProcess process;
    process.start(sqlite3, {QStringLiteral("-batch"), file});
    process.write(
        (params + QStringLiteral("SELECT count(*) FROM (") + statement + QStringLiteral(");\n"))
            .toUtf8());
    process.closeWriteChannel();
    process.waitForFinished(-1);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

void report(const char* what, int hits, double ours, double cli, const QString& cliHits) {
    std::printf("%-34s %6d hits  ours %8.1f ms   sqlite3 %8.1f ms (%s hits)   ratio %5.2fx\n", what,
                hits, ours, cli, qPrintable(cliHits), ours / cli);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int records = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 100000;
    const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (sqlite3.isEmpty()) {
        std::fprintf(stderr, "the sqlite3 command-line tool is not installed\n");
        return 1;
    }

    const QString file =
        QDir::tempPath() + QStringLiteral("/quillmark_bench_search_%1.db").arg(records);
    if (recordCount(file) != records) {
        std::printf("generating %d records into %s ...\n", records, qPrintable(file));
        std::fflush(stdout);
        generate(file, records);
    }
    std::printf("database %s: %d records, %.0f MB\n", qPrintable(file), recordCount(file),
                QFileInfo(file).size() / 1048576.0);

    QTemporaryDir folder;
    common::setProgramFolderOverride(folder.path());
    SilentDialogs dialogs;
    platform::Dialogs::install(&dialogs);
    CreateProgramWindows();
    DM->FDConnection1->setDatabase(file);
    DM->FDConnection1->Open();

    const int runs = 7;
    const std::vector<std::string> words = vocabulary();
    const QString titleWord = QString::fromStdString(words[37]);
    const QString tagWords = QString::fromStdString(words[11] + " " + words[402]);

    // Title search.
    const double titleOurs = timeSearch(Form1->cxTextEdit4, titleWord, runs);
    const int titleHits = DM->FDQuery1->RecordCount();
    const QString titleStatement =
        QStringLiteral("Select * FROM tblTags WHERE \"Title\" LIKE :titleword");
    const QString titleParams =
        QStringLiteral(".param init\n.param set :titleword '%%1%'\n").arg(titleWord);
    report("title search", titleHits, titleOurs,
           timeCli(sqlite3, file, titleParams + titleStatement + QStringLiteral(";\n"), runs),
           cliCount(sqlite3, file, titleParams, titleStatement));

    // Tag search with two words.
    const double tagOurs = timeSearch(Form1->cxTextEdit5, tagWords, runs);
    const int tagHits = DM->FDQuery1->RecordCount();
    const QString tagStatement =
        QStringLiteral("SELECT * FROM tblTags WHERE Keys LIKE :word0 AND Keys LIKE :word1");
    const QStringList pieces = tagWords.split(QLatin1Char(' '));
    const QString tagParams =
        QStringLiteral(".param init\n.param set :word0 '%%1%'\n.param set :word1 '%%2%'\n")
            .arg(pieces.at(0), pieces.at(1));
    report("tag search (two words)", tagHits, tagOurs,
           timeCli(sqlite3, file, tagParams + tagStatement + QStringLiteral(";\n"), runs),
           cliCount(sqlite3, file, tagParams, tagStatement));

    // Summary search: every summary is read. The tool's own LIKE may refuse BLOBs (Debian
    // builds it so), so it is also timed on the summary cast to text, which finds the hits.
    const QString summaryWord = QStringLiteral("lighthouse");
    const double summaryOurs = timeSearch(Form1->cxTextEdit7, summaryWord, runs);
    const int summaryHits = DM->FDQuery1->RecordCount();
    const QString summaryParams =
        QStringLiteral(".param init\n.param set :allkeysword '%%1%'\n").arg(summaryWord);
    const QString summaryStatement =
        QStringLiteral("Select * FROM tblTags WHERE \"AllKeys\" LIKE :allkeysword");
    const QString castStatement =
        QStringLiteral("Select * FROM tblTags WHERE CAST(\"AllKeys\" AS TEXT) LIKE :allkeysword");
    report("summary search (same statement)", summaryHits, summaryOurs,
           timeCli(sqlite3, file, summaryParams + summaryStatement + QStringLiteral(";\n"), runs),
           cliCount(sqlite3, file, summaryParams, summaryStatement));
    report("summary search (tool: CAST to text)", summaryHits, summaryOurs,
           timeCli(sqlite3, file, summaryParams + castStatement + QStringLiteral(";\n"), runs),
           cliCount(sqlite3, file, summaryParams, castStatement));

    platform::Dialogs::install(nullptr);
    DestroyProgramWindows();
    return 0;
}
