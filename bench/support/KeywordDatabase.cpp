/*
 * Builds and locates the SQLite keyword databases the record benchmarks read. askShape turns the
 * options into a shape, and prepareKeywordDatabase uses the file it names or a scratch file. That
 * file is generated only when it is absent, and its row count and size are then printed.
 * Generation draws from one mt19937 with a constant seed, so one shape always yields the same
 * rows: a group, a title, twenty tags and an RTF summary built block by block. RecordBench ties
 * these together and reads the file once so both sides start warm.
 */
#include "KeywordDatabase.h"

#include "keyword_db/DMUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace bench {

namespace {

// Pseudo-words of two or three syllables: a vocabulary of a few thousand words.
std::vector<std::string> vocabulary() {
    const char* syllables[] = {"ba", "ce", "di", "fo", "gu", "ha", "ke", "li", "mo", "nu",
                               "pa", "re", "si", "to", "vu", "wa", "xe", "yi", "zo", "ru"};
    // Each of the 20 × 20 syllable pairs gives one two-syllable word and four three-syllable ones
    // ending in n, so the list holds 2000 words.
    std::vector<std::string> words;
    for (const char* a : syllables)
        for (const char* b : syllables) {
            words.push_back(std::string(a) + b);
            // The third syllable comes from (k * 7 + 3) % 20: k = 0..3 give indexes 3, 10, 17 and
            // 4, so "ba" + "ce" yields bacefon, bacepan, bacexen and bacegun.
            for (int k = 0; k < 4; ++k)
                words.push_back(std::string(a) + b + syllables[(k * 7 + 3) % 20] + "n");
        }
    return words;
}

// A word as RTF writes text of a code page's upper half: every letter one \'hh escape.
std::string escaped(const std::string& word) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (const char c : word) {
        // Letters map to bytes from 0xc0 up: 'a' becomes 0xc0, written \'c0, and 'z' becomes 0xd9,
        // so an escaped word is four times as long as the plain one.
        const unsigned byte = 0xc0u + unsigned(c - 'a') % 32u;
        out += "\\'";
        out += hex[byte >> 4];
        out += hex[byte & 15];
    }
    return out;
}

// One batch summary as the program's RTF writer lays it out: blocks of a bold title line, a
// description and the keywords, separated by "-----", until about `bytes` long.
std::string summaryRtf(std::mt19937& rng, const std::vector<std::string>& words, int bytes,
                       bool hexHeavy, bool marked) {
    std::uniform_int_distribution<size_t> pick(0, words.size() - 1);
    const auto word = [&] {
        const std::string& w = words[pick(rng)];
        return hexHeavy ? escaped(w) : w;
    };
    std::string rtf = hexHeavy
                          ? "{\\rtf1\\ansi\\ansicpg1251\\deff0\\nouicompat{\\fonttbl{\\f0\\fnil"
                            "\\fcharset204 Segoe UI;}}\r\n"
                          : "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat{\\fonttbl{\\f0\\fnil"
                            "\\fcharset0 Segoe UI;}}\r\n";
    rtf += "{\\colortbl ;}\r\n\\viewkind4\\uc1\\pard\\plain\\f0\\fs20 ";
    int block = 0;
    // Whole blocks are appended until the text reaches bytes - 16, so a summary can overshoot the
    // asked size by up to one block (four times longer when hex-heavy), plus the closing group
    // added after the loop.
    while (int(rtf.size()) < bytes - 16) {
        if (block++ > 0)
            rtf += "\\par\r\n-----\\par\r\n";
        rtf += "\\b ";
        for (int i = 0; i < 5; ++i)
            rtf += word() + (i < 4 ? " " : "");
        rtf += "\\b0\\par\r\n\\par\r\n";
        for (int i = 0; i < 25; ++i)
            rtf += word() + " ";
        // block was already incremented, so 2 means the second block; a summary too short for a
        // second block carries no marker even when marked is set.
        if (marked && block == 2)
            rtf += markerWord().toStdString() + " ";
        rtf += "\\par\r\n\\par\r\n";
        for (int i = 0; i < 30; ++i)
            rtf += word() + (i < 29 ? ", " : "");
    }
    rtf += "\\par\r\n}\r\n";
    return rtf;
}

} // namespace

KeywordDatabaseShape askShape(Options& options) {
    KeywordDatabaseShape shape;
    shape.keep =
        options.text("--database", QString(),
                     "the database: used as it is when it exists, else generated there and kept");
    // Records are at least 1 and summaries at least 256 bytes; the hex percentage is taken as
    // given, so 0 or less makes no summary hex-heavy and 100 or more makes every one hex-heavy.
    shape.records = std::max(
        1, options.integer("--records", shape.records, "records when generating the database"));
    shape.summaryBytes = std::max(256, options.integer("--summary-bytes", shape.summaryBytes,
                                                       "bytes of RTF per summary when generating"));
    shape.hexPercent = options.integer("--hex-percent", shape.hexPercent,
                                       "percentage of summaries written as \\'hh escapes");
    return shape;
}

QString markerWord() {
    return QStringLiteral("lighthouse");
}

bool makeKeywordDatabase(const QString& path, const KeywordDatabaseShape& shape) {
    // The database is built under a ".part" name and renamed only after the commit succeeds, so a
    // failed generation never leaves a half-written file at path; a leftover .part is removed
    // first so generation starts from a fresh file.
    const QString part = path + QStringLiteral(".part");
    QFile::remove(part);
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(part).constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    bool ok =
        sqlite3_exec(db, keyword_db::sql::CreateTable, nullptr, nullptr, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* insert = nullptr;
    ok = ok && sqlite3_prepare_v2(db,
                                  "INSERT INTO tblTags (\"Group\", Title, Keys, Datum, AllKeys) "
                                  "VALUES (?, ?, ?, '2026-01-02', ?)",
                                  -1, &insert, nullptr) == SQLITE_OK;
    std::mt19937 rng(8);
    const std::vector<std::string> words = vocabulary();
    std::uniform_int_distribution<size_t> pick(0, words.size() - 1);
    std::uniform_int_distribution<int> percent(0, 99);
    for (int r = 0; ok && r < shape.records; ++r) {
        const std::string group = "Group " + std::to_string(r % 40);
        std::string title;
        for (int i = 0; i < 4; ++i)
            title += words[pick(rng)] + (i < 3 ? " " : "");
        // Capitalises the first word before the prefix goes in front: "bacefon rupa ..." becomes
        // "Bacefon rupa ...".
        title[0] = char(title[0] - 'a' + 'A');
        title = shape.titlePrefix.toStdString() + title;
        std::string keys;
        for (int i = 0; i < 20; ++i)
            keys += words[pick(rng)] + (i < 19 ? ", " : "");
        const bool hexHeavy = percent(rng) < shape.hexPercent;
        // Rows 37, 137, 237 and so on are marked, one in a hundred, so 100000 records hold up to
        // 1000 summaries with the marker word.
        const bool marked = r % 100 == 37;
        const std::string summary = summaryRtf(rng, words, shape.summaryBytes, hexHeavy, marked);
        sqlite3_bind_text(insert, 1, group.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, title.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, keys.c_str(), -1, SQLITE_TRANSIENT);
        // SQLITE_TRANSIENT makes SQLite copy each value, which the strings need since they are
        // destroyed at the end of the iteration.
        sqlite3_bind_blob(insert, 4, summary.data(), int(summary.size()), SQLITE_TRANSIENT);
        ok = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    if (!ok)
        return false;
    // QFile::rename does not overwrite an existing file, so the old database is removed first.
    QFile::remove(path);
    return QFile::rename(part, path);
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

QString prepareKeywordDatabase(const ScratchDir& scratch, const KeywordDatabaseShape& shape) {
    const QString path = shape.keep.isEmpty() ? scratch.filePath(QStringLiteral("Keywords.db"))
                                              : QDir(shape.keep).absolutePath();
    // An existing file is used as it is, whatever shape made it; the shape's sizes only matter
    // when generating.
    if (!QFileInfo::exists(path)) {
        std::printf(
            "generating %d records with %d-byte summaries (%d%% hex-heavy)%s...\n", shape.records,
            shape.summaryBytes, shape.hexPercent,
            shape.titlePrefix.isEmpty()
                ? ""
                : qPrintable(QStringLiteral(", titles starting \"%1\"").arg(shape.titlePrefix)));
        std::fflush(stdout);
        if (!makeKeywordDatabase(path, shape))
            return QString();
    }
    std::printf("database %s: %d records, %.0f MB\n", qPrintable(path), recordCount(path),
                QFileInfo(path).size() / 1048576.0);
    std::fflush(stdout);
    return path;
}

QString sqliteTool() {
    const QString tool = findTool(QStringLiteral("sqlite3"));
    if (tool.isEmpty())
        std::fprintf(stderr, "the sqlite3 tool is not installed (apt-get install sqlite3)\n");
    return tool;
}

RecordBench::RecordBench(const KeywordDatabaseShape& shape) : tool(sqliteTool()) {
    if (tool.isEmpty() || !scratch.isValid())
        return;
    database = prepareKeywordDatabase(scratch, shape);
    if (!database.isEmpty())
        warmFile(database);
}

void preferOffscreen() {
    // A platform that is already set is kept; only an unset or empty variable is switched to
    // offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

void warmFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    // Reads 1 MiB at a time and discards it; an empty read, at end of file or on an error, ends
    // the loop.
    while (!f.read(1 << 20).isEmpty()) {
    }
}

} // namespace bench
