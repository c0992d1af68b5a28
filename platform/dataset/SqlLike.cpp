#include "platform/dataset/SqlLike.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace platform::sqllike {

namespace {

// One UTF-8 character at `at`: its code point and its length in bytes. A byte that does not
// start a valid sequence counts as a character of its own.
struct Char {
    int code;
    std::size_t length;
};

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

std::size_t shortestLength(int code) {
    return code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
}

// "%word%" with a plain word: a search for the word anywhere, which is what the program's
// searches ask for. A word of well-formed UTF-8 is found as its bytes: a character's first
// byte never occurs inside another character, and only A to Z have another case.
bool isPlainContains(const unsigned char* p, std::size_t n, int escape) {
    if (n < 3 || p[0] != '%' || p[n - 1] != '%' || escape >= 0x80)
        return false;
    for (std::size_t i = 1; i + 1 < n;) {
        if (p[i] == '%' || p[i] == '_' || (escape >= 0 && p[i] == escape))
            return false;
        const Char c = decode(p, n - 1, i);
        if (c.length != shortestLength(c.code) || (c.code >= 0xD800 && c.code < 0xE000) ||
            c.code > 0x10FFFF)
            return false;
        i += c.length;
    }
    return true;
}

// Whether the m bytes at `at` are the word's, letters A to Z in either case.
bool sameFolded(const unsigned char* at, const unsigned char* word, std::size_t m) {
    for (std::size_t i = 0; i < m; ++i)
        if (at[i] != word[i] && fold(at[i]) != fold(word[i]))
            return false;
    return true;
}

// The word is looked for where a text's byte, read with bit 0x20 set, equals its first byte
// read so, and the byte m - 1 further on its last: every hit is among these places, and they
// are found many bytes at a time. Summaries are RTF, often thick with \'hh escapes, where the
// first letter alone would stop the scan every few bytes.
inline bool candidatesFrom(unsigned mask, const unsigned char* block, const unsigned char* word,
                           std::size_t m) {
    while (mask != 0) {
        if (sameFolded(block + __builtin_ctz(mask), word, m))
            return true;
        mask &= mask - 1;
    }
    return false;
}

#if defined(__x86_64__)
// The word's first, second and last bytes, read with bit 0x20 set, as filters: a place may
// start the word only where the text's bytes at 0, 1 and m - 1 from it match them.
struct Filter {
    std::size_t second; // 1, or 0 for a word of one byte
    std::size_t last;   // m - 1
    unsigned char bytes[3];
    explicit Filter(const unsigned char* word, std::size_t m)
        : second(m > 1 ? 1 : 0),
          last(m - 1), bytes{uchar(word[0] | 0x20), uchar(word[second] | 0x20),
                             uchar(word[m - 1] | 0x20)} {}
    using uchar = unsigned char;
};

__attribute__((target("avx2"))) inline __m256i bytesAt(const unsigned char* p) {
    return _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)),
                           _mm256_set1_epi8(0x20));
}

// Of the 32 places from p, those that may start the word: all ones where so.
__attribute__((target("avx2"))) inline __m256i placesIn32(const unsigned char* p, const Filter& f) {
    const __m256i first = _mm256_cmpeq_epi8(bytesAt(p), _mm256_set1_epi8(char(f.bytes[0])));
    const __m256i second =
        _mm256_cmpeq_epi8(bytesAt(p + f.second), _mm256_set1_epi8(char(f.bytes[1])));
    const __m256i last = _mm256_cmpeq_epi8(bytesAt(p + f.last), _mm256_set1_epi8(char(f.bytes[2])));
    return _mm256_and_si256(_mm256_and_si256(first, second), last);
}

__attribute__((target("avx2"))) bool scanWide(const unsigned char* text, std::size_t& place,
                                              std::size_t end, const unsigned char* word,
                                              std::size_t m) {
    const Filter f(word, m);
    std::size_t at = place;
    const auto done = [&](bool found) {
        place = at;
        return found;
    };
    // Two blocks at a time: a place is rare, so one test covers 64 bytes.
    for (; at + 64 <= end; at += 64) {
        const __m256i low = placesIn32(text + at, f);
        const __m256i high = placesIn32(text + at + 32, f);
        const __m256i any = _mm256_or_si256(low, high);
        if (_mm256_testz_si256(any, any))
            continue;
        if (candidatesFrom(unsigned(_mm256_movemask_epi8(low)), text + at, word, m) ||
            candidatesFrom(unsigned(_mm256_movemask_epi8(high)), text + at + 32, word, m))
            return done(true);
    }
    for (; at + 32 <= end; at += 32) {
        const auto mask = unsigned(_mm256_movemask_epi8(placesIn32(text + at, f)));
        if (mask != 0 && candidatesFrom(mask, text + at, word, m))
            return done(true);
    }
    return done(false);
}

inline __m128i bytesAt16(const unsigned char* p) {
    return _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), _mm_set1_epi8(0x20));
}

bool scanNarrow(const unsigned char* text, std::size_t& at, std::size_t end,
                const unsigned char* word, std::size_t m) {
    const Filter f(word, m);
    for (; at + 16 <= end; at += 16) {
        const __m128i first = _mm_cmpeq_epi8(bytesAt16(text + at), _mm_set1_epi8(char(f.bytes[0])));
        const __m128i second =
            _mm_cmpeq_epi8(bytesAt16(text + at + f.second), _mm_set1_epi8(char(f.bytes[1])));
        const __m128i last =
            _mm_cmpeq_epi8(bytesAt16(text + at + f.last), _mm_set1_epi8(char(f.bytes[2])));
        const auto mask =
            unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_and_si128(first, second), last)));
        if (mask != 0 && candidatesFrom(mask, text + at, word, m))
            return true;
    }
    return false;
}

bool haveAvx2() {
    static const bool yes = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return yes;
}
#endif

bool containsFolded(const unsigned char* word, std::size_t m, const unsigned char* text,
                    std::size_t n) {
    if (m > n)
        return false;
    // Places where the word may start: 0 to n - m.
    const std::size_t end = n - m + 1;
    std::size_t at = 0;
#if defined(__x86_64__)
    if (haveAvx2() && scanWide(text, at, end, word, m))
        return true;
    if (scanNarrow(text, at, end, word, m))
        return true;
#endif
    const int first = word[0] | 0x20;
    const int last = word[m - 1] | 0x20;
    for (; at < end; ++at)
        if ((text[at] | 0x20) == first && (text[at + m - 1] | 0x20) == last &&
            sameFolded(text + at, word, m))
            return true;
    return false;
}

// A value's bytes as text; a BLOB's bytes as they are stored, without a converted copy.
// Null for NULL.
const unsigned char* bytesOf(sqlite3_value* value, int* length) {
    if (sqlite3_value_type(value) == SQLITE_BLOB) {
        const void* blob = sqlite3_value_blob(value);
        *length = sqlite3_value_bytes(value);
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
    if (patternLength > sqlite3_limit(db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1)) {
        sqlite3_result_error(context, "LIKE or GLOB pattern too complex", -1);
        return;
    }
    int escape = -1;
    if (argc == 3) {
        const auto* e = sqlite3_value_text(argv[2]);
        const int eLength = sqlite3_value_bytes(argv[2]);
        if (!e)
            return;
        const Char c = eLength > 0 ? decode(e, std::size_t(eLength), 0) : Char{0, 0};
        if (eLength == 0 || c.length != std::size_t(eLength)) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = c.code;
    }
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
        starT += decode(text, textLength, starT).length;
        t = starT;
        p = starP;
    }
    while (p < patternLength) {
        const PatternChar pc = readPattern(pattern, patternLength, p, escape);
        if (pc.kind != PatternChar::Any)
            return false;
        p += pc.length;
    }
    return true;
}

void registerLike(sqlite3* db) {
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    sqlite3_create_function_v2(db, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr,
                               nullptr);
    sqlite3_create_function_v2(db, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr,
                               nullptr);
}

} // namespace platform::sqllike
