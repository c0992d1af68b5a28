#pragma once

// Keyword databases for the record benchmarks: the program's own table, filled with batches
// that look like the ones photographers store (groups, titles, tags, RTF summaries of one block
// per image), some of them in a script that RTF writes as \'hh escapes.

#include <QString>

namespace bench {

struct KeywordDatabaseShape {
    int records = 100000;
    // Bytes of RTF per summary (about).
    int summaryBytes = 4096;
    // Percentage of summaries whose text is written as \'hh escapes (hex-heavy RTF).
    int hexPercent = 25;
};

// The word that one summary in a hundred holds in its description (and no title or tag does).
QString markerWord();

// Writes a fresh database file at path (a file there is replaced). False when it cannot.
bool makeKeywordDatabase(const QString& path, const KeywordDatabaseShape& shape);

// The rows of tblTags in the file, or -1 when it cannot be read.
int recordCount(const QString& path);

// Reads the whole file once so that both sides of a comparison start from a warm page cache.
void warmFile(const QString& path);

} // namespace bench
