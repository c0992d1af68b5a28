#pragma once

// Small questions about an open database file that the dataset's queries do not answer: the
// file's text encoding, a column's collation, and one-column reads of the schema. They take
// the engine handle that a connection lends (Connection::handle(), or its open check).

#include <QString>
#include <QStringList>

struct sqlite3;

namespace platform {

// The first column of every row a statement reads, as text. Raises platform::Error with the
// engine's text when the statement cannot be prepared or fails while it runs.
QStringList firstColumnTexts(sqlite3* db, const char* statement);

// Whether the file keeps its text in UTF-8 (rather than UTF-16).
bool storesUtf8(sqlite3* db);

// The name of the collation a column of a table in the main file compares with ("BINARY"
// when its declaration names none); empty when there is no such table or column.
QString columnCollation(sqlite3* db, const char* table, const char* column);

} // namespace platform
