#pragma once

// Keyword databases for the record benchmarks: the program's own table, filled with batches
// that look like the ones photographers store (groups, titles, tags, RTF summaries of one block
// per image), some of them in a script that RTF writes as \'hh escapes.

#include "Paired.h"

#include <QString>

namespace bench {

struct KeywordDatabaseShape {
    int records = 100000;
    // Bytes of RTF per summary (about).
    int summaryBytes = 4096;
    // Percentage of summaries whose text is written as \'hh escapes (hex-heavy RTF).
    int hexPercent = 25;
    // A file to use as it is, or to generate and keep; empty for a throw-away one.
    QString keep;
    // The start every title shares (empty: titles of random words only).
    QString titlePrefix;
};

// The options --database, --records, --summary-bytes and --hex-percent of a benchmark that
// works on one.
KeywordDatabaseShape askShape(Options& options);

// The word that one summary in a hundred holds in its description (and no title or tag does).
QString markerWord();

// Writes a fresh database file at path (a file there is replaced). False when it cannot.
bool makeKeywordDatabase(const QString& path, const KeywordDatabaseShape& shape);

// The rows of tblTags in the file, or -1 when it cannot be read.
int recordCount(const QString& path);

// The database a benchmark works on: the shape's `keep` when given (generated there first when
// it does not exist yet), else a file generated in the scratch folder. Prints what it is; empty
// when it cannot be made.
QString prepareKeywordDatabase(const ScratchDir& scratch, const KeywordDatabaseShape& shape);

// The sqlite3 tool, or an empty text after saying how to install it.
QString sqliteTool();

// What a record benchmark compares on: the sqlite3 tool, a scratch folder and the database,
// warm in the page cache.
class RecordBench {
public:
    explicit RecordBench(const KeywordDatabaseShape& shape);
    bool ok() const { return !tool.isEmpty() && scratch.isValid() && !database.isEmpty(); }

    QString tool;
    ScratchDir scratch;
    QString database;
};

// The windows are drawn off screen unless QT_QPA_PLATFORM names another platform.
void preferOffscreen();

// Reads the whole file once so that both sides of a comparison start from a warm page cache.
void warmFile(const QString& path);

} // namespace bench
