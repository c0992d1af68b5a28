/*
 * Replaces SQLite's LIKE with an ASCII case-insensitive matcher that reads the text as UTF-8 and
 * takes BLOB arguments as their raw bytes. likeFunction gathers the pattern, the text and an
 * optional escape character, checks the pattern length against the connection's limit, and hands
 * the bytes to match. match sends "%word%" patterns with a plain ASCII word to a memchr-driven
 * search and runs every other pattern through a scan that backtracks to the latest "%".
 * registerLike installs both argument counts and must run on a connection before its LIKE queries.
 */
#include "platform/SqlLike.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace platform::sqllike {

namespace {

// One UTF-8 character at `at`: its code point and its length in bytes. A byte that does not
// start a valid sequence counts as a character of its own.
struct Char {
    int code;
    std::size_t length;
};

// Example: "é" is C3 A9; the lead gives 0x03 and the next byte 0x29, so code = (0x03 << 6) | 0x29
// = 0xE9 with length 2. A truncated sequence or a bad continuation byte falls back to the lead
// byte alone, so the caller always advances at least one byte.
Char decode(const unsigned char* s, std::size_t n, std::size_t at) {
    const unsigned char lead = s[at];
    if (lead < 0x80)
        return {lead, 1};
    std::size_t length = 0;
    int code = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
    } else {
        return {lead, 1};
    }
    if (at + length > n)
        return {lead, 1};
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = s[at + i];
        if ((next & 0xC0) != 0x80)
            return {lead, 1};
        code = (code << 6) | (next & 0x3F);
    }
    return {code, length};
}

// Only ASCII letters fold, so "É" and "é" do not match each other.
int fold(int c) {
    return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}

// A pattern character with its meaning: a wildcard, or a literal (also an escaped one).
struct PatternChar {
    enum Kind { Literal, Any, One, BadEscape } kind;
    int code;
    std::size_t length; // bytes taken from the pattern, the escape included
};

PatternChar readPattern(const unsigned char* p, std::size_t n, std::size_t at, int escape) {
    const Char c = decode(p, n, at);
    // An escape turns the next character into a literal even when it is "%" or "_". An escape as
    // the pattern's last character is BadEscape, which makes the whole match false.
    if (escape >= 0 && c.code == escape) {
        if (at + c.length >= n)
            return {PatternChar::BadEscape, 0, c.length};
        const Char literal = decode(p, n, at + c.length);
        return {PatternChar::Literal, literal.code, c.length + literal.length};
    }
    if (c.code == '%')
        return {PatternChar::Any, c.code, c.length};
    if (c.code == '_')
        return {PatternChar::One, c.code, c.length};
    return {PatternChar::Literal, c.code, c.length};
}

// "%word%" with a plain word: a search for the word anywhere, which is what the program's
// searches ask for; the first byte of a candidate is found with memchr.
bool isPlainContains(const unsigned char* p, std::size_t n, int escape) {
    // Example: "%cat%" qualifies; "%c_t%", "%%", or a word with any byte of 0x80 or more does not
    // and takes the general path. Because n is at least 3, the word is never empty.
    if (n < 3 || p[0] != '%' || p[n - 1] != '%')
        return false;
    for (std::size_t i = 1; i + 1 < n; ++i)
        if (p[i] == '%' || p[i] == '_' || (escape >= 0 && p[i] == escape) || p[i] >= 0x80)
            return false;
    return true;
}

bool containsFolded(const unsigned char* word, std::size_t m, const unsigned char* text,
                    std::size_t n) {
    if (m > n)
        return false;
    const int first = fold(word[0]);
    // Both cases of the first letter are searched separately, e.g. 'c' and 'C' for "cat". For a
    // non-letter, other equals first and only one search runs.
    const int other = (first >= 'a' && first <= 'z') ? first - ('a' - 'A') : first;
    // The last position where the whole word still fits, so neither memchr nor the comparison
    // reads past the text.
    const unsigned char* const last = text + (n - m);
    const auto find = [last](const unsigned char* from, int c) -> const unsigned char* {
        if (from > last)
            return nullptr;
        return static_cast<const unsigned char*>(
            std::memchr(from, c, std::size_t(last - from) + 1));
    };
    // The next candidate of each letter case; each is looked for again only once passed.
    const unsigned char* nextFirst = find(text, first);
    const unsigned char* nextOther = other != first ? find(text, other) : nullptr;
    while (nextFirst || nextOther) {
        // The earlier candidate is tried first. Only the stream it came from is advanced, so each
        // byte is scanned by memchr at most once per case.
        const unsigned char* hit =
            !nextFirst ? nextOther : (!nextOther ? nextFirst : std::min(nextFirst, nextOther));
        std::size_t i = 1;
        while (i < m && fold(hit[i]) == fold(word[i]))
            ++i;
        if (i == m)
            return true;
        if (hit == nextFirst)
            nextFirst = find(hit + 1, first);
        else
            nextOther = find(hit + 1, other);
    }
    return false;
}

// A value's bytes as text; a BLOB's bytes as they are stored, without a converted copy.
// Null for NULL.
const unsigned char* bytesOf(sqlite3_value* value, int* length) {
    if (sqlite3_value_type(value) == SQLITE_BLOB) {
        const void* blob = sqlite3_value_blob(value);
        *length = sqlite3_value_bytes(value);
        // A zero-length BLOB can yield a null pointer. An empty string stands in for it, so only a
        // real NULL gives a null result.
        return blob ? static_cast<const unsigned char*>(blob)
                    : reinterpret_cast<const unsigned char*>("");
    }
    const unsigned char* text = sqlite3_value_text(value);
    *length = sqlite3_value_bytes(value);
    return text;
}

void likeFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    sqlite3* db = sqlite3_context_db_handle(context);
    int patternLength = 0;
    const unsigned char* pattern = bytesOf(argv[0], &patternLength);
    int textLength = 0;
    const unsigned char* text = bytesOf(argv[1], &textLength);
    // Oversized patterns are rejected here before any matching, in the wording SQLite uses for its
    // own LIKE.
    if (patternLength > sqlite3_limit(db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1)) {
        sqlite3_result_error(context, "LIKE or GLOB pattern too complex", -1);
        return;
    }
    int escape = -1;
    if (argc == 3) {
        const auto* e = sqlite3_value_text(argv[2]);
        const int eLength = sqlite3_value_bytes(argv[2]);
        // A NULL escape leaves no result set, so LIKE gives NULL.
        if (!e)
            return;
        const Char c = eLength > 0 ? decode(e, std::size_t(eLength), 0) : Char{0, 0};
        // The escape must decode as exactly one character: "ab" decodes to length 1 against
        // eLength 2 and is refused.
        if (eLength == 0 || c.length != std::size_t(eLength)) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = c.code;
    }
    // A NULL pattern or text gives NULL, as SQL requires.
    if (!pattern || !text)
        return;
    sqlite3_result_int(
        context,
        match(pattern, std::size_t(patternLength), text, std::size_t(textLength), escape) ? 1 : 0);
}

} // namespace

bool match(const unsigned char* pattern, std::size_t patternLength, const unsigned char* text,
           std::size_t textLength, int escape) {
    if (isPlainContains(pattern, patternLength, escape))
        return containsFolded(pattern + 1, patternLength - 2, text, textLength);

    std::size_t p = 0;
    std::size_t t = 0;
    // Where to resume after the last "%": the pattern after it, and the text it has taken.
    bool haveStar = false;
    std::size_t starP = 0;
    std::size_t starT = 0;
    while (t < textLength) {
        if (p < patternLength) {
            const PatternChar pc = readPattern(pattern, patternLength, p, escape);
            if (pc.kind == PatternChar::BadEscape)
                return false;
            if (pc.kind == PatternChar::Any) {
                p += pc.length;
                haveStar = true;
                starP = p;
                starT = t;
                continue;
            }
            const Char tc = decode(text, textLength, t);
            if (pc.kind == PatternChar::One || fold(pc.code) == fold(tc.code)) {
                p += pc.length;
                t += tc.length;
                continue;
            }
        }
        if (!haveStar)
            return false;
        // On a mismatch the last "%" takes one more text character and matching restarts just
        // after it. Without a "%" seen, any mismatch is final.
        starT += decode(text, textLength, starT).length;
        t = starT;
        p = starP;
    }
    // The leftover pattern matches the empty rest of the text only if it is all "%".
    while (p < patternLength) {
        const PatternChar pc = readPattern(pattern, patternLength, p, escape);
        if (pc.kind != PatternChar::Any)
            return false;
        p += pc.length;
    }
    return true;
}

void registerLike(sqlite3* db) {
    // Registering "like" for 2 and 3 arguments replaces the built-in LIKE operator, with and
    // without ESCAPE, on this connection.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    sqlite3_create_function_v2(db, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr,
                               nullptr);
    sqlite3_create_function_v2(db, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr,
                               nullptr);
}

} // namespace platform::sqllike
