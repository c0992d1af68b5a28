#pragma once

#include <cstddef>

struct sqlite3;

// The engine's LIKE, also for BLOB values. Some builds of the engine (Debian's among them)
// let LIKE match no BLOB at all, while the batch summaries are stored as BLOBs holding RTF
// text, and the summary search matches its word against those bytes. Registered on a
// connection, this like() takes a BLOB's bytes as text and otherwise behaves as the built-in
// one: letters A to Z ignore case, "%" matches any run of characters, "_" exactly one
// (UTF-8) character, an optional ESCAPE character makes the next one literal, and a NULL
// operand gives NULL.
namespace platform::sqllike {

// Replaces like(X, Y) and like(X, Y, Z) on the connection.
void registerLike(sqlite3* db);

// Whether `text` matches `pattern`; escape is the escape character's code point or -1.
bool match(const unsigned char* pattern, std::size_t patternLength, const unsigned char* text,
           std::size_t textLength, int escape = -1);

} // namespace platform::sqllike
