// shown_text_like(P, X): whether X's shown text matches the LIKE pattern P. Most summaries of
// a table do not hold the word searched for, and reading one's RTF costs far more than looking
// at its bytes, so a summary is read only when its bytes could show the word.
#include "platform/dataset/SqlLike.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfText.h"

#include <sqlite3.h>

#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace platform::rtf {

namespace {

unsigned char foldAZ(unsigned char b) {
    return (b >= 'A' && b <= 'Z') ? static_cast<unsigned char>(b + ('a' - 'A')) : b;
}

bool isAsciiAlnum(unsigned char b) {
    return (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
}

// Bytes that may stand between two shown characters and show nothing themselves: the RTF
// marks, control characters (line ends among them) and bytes beyond ASCII.
bool isSilent(unsigned char b) {
    return b == '\\' || b == '{' || b == '}' || (b < 0x20 && b != '\t') || b >= 0x7F;
}

bool isKnownCodePage(long long cp) {
    switch (cp) {
    case 437:
    case 850:
    case 874:
    case 932:
    case 936:
    case 949:
    case 950:
    case 10000:
    case 65001:
        return true;
    default:
        return cp >= 1250 && cp <= 1258;
    }
}

// At a backslash: whether what starts there may show a letter or digit that its bytes do
// not hold as such: \uN, a \'hh below 0x80, or a document code page whose bytes beyond ASCII
// might decode to ASCII. (In the code pages the reader knows they never do.)
bool escapesAscii(const unsigned char* p, std::size_t n, std::size_t at) {
    if (at + 2 >= n)
        return false;
    const unsigned char c = p[at + 1];
    const unsigned char d = p[at + 2];
    if (c == '\'')
        return d >= '0' && d <= '7';
    if (c == 'u')
        return (d >= '0' && d <= '9') || d == '-';
    // Binary data is passed over by its length, whatever its bytes look like.
    if (c == 'b')
        return d == 'i' && at + 3 < n && p[at + 3] == 'n';
    if (c == 'a' && n - at > 8 && std::memcmp(p + at + 1, "ansicpg", 7) == 0) {
        long long cp = 0;
        std::size_t i = at + 8;
        for (; i < n && p[i] >= '0' && p[i] <= '9' && cp < 1000000; ++i)
            cp = cp * 10 + (p[i] - '0');
        return !isKnownCodePage(cp);
    }
    return false;
}

bool isAsciiLetter(unsigned char b) {
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
}
bool isDigit(unsigned char b) {
    return b >= '0' && b <= '9';
}
bool isHexDigit(unsigned char b) {
    return isDigit(b) || (b >= 'a' && b <= 'f') || (b >= 'A' && b <= 'F');
}

// Whether the backslash at `at` starts a control word or symbol: it is not itself escaped by
// the one before it.
bool startsControl(const unsigned char* p, std::size_t at) {
    std::size_t count = 1;
    while (count <= at && p[at - count] == '\\')
        ++count;
    return count % 2 == 1;
}

// Whether the letter or digit at `at` is part of a control word (its name or its number) or
// one of the two digits of a \'hh escape, and so never shown as itself. (\bin, which makes
// the bytes after it data, is ruled out before this is asked.)
bool isMarkup(const unsigned char* p, std::size_t n, std::size_t at) {
    for (std::size_t back = 1; back <= 2 && back + 1 <= at; ++back) {
        const std::size_t quote = at - back;
        if (p[quote] == '\'' && p[quote - 1] == '\\' && startsControl(p, quote - 1) &&
            quote + 2 < n && isHexDigit(p[quote + 1]) && isHexDigit(p[quote + 2]))
            return true;
    }
    std::size_t s = at;
    if (isDigit(p[at])) {
        while (s > 0 && isDigit(p[s - 1]))
            --s;
        if (s > 0 && p[s - 1] == '-')
            --s;
        if (s == 0 || !isAsciiLetter(p[s - 1]))
            return false;
    }
    while (s > 0 && isAsciiLetter(p[s - 1]))
        --s;
    return s > 0 && p[s - 1] == '\\' && startsControl(p, s - 1);
}

bool isBreakWord(std::string_view name) {
    return name == "par" || name == "line" || name == "tab" || name == "cell" || name == "sect" ||
           name == "page" || name == "row";
}

bool isFormatWord(std::string_view name) {
    return name == "b" || name == "i" || name == "ul" || name == "ulnone" || name == "strike" ||
           name == "plain" || name == "f" || name == "fs" || name == "cf" || name == "cb" ||
           name == "highlight" || name == "pard";
}

// Whether the word could start at `at`: its letters as bytes of text there up to its end, or
// up to a byte that shows nothing, after which the rest may follow.
bool startsHere(const unsigned char* p, std::size_t n, std::size_t at, const std::string& word) {
    if (foldAZ(p[at]) != static_cast<unsigned char>(word[0]) || isMarkup(p, n, at))
        return false;
    std::size_t k = 0;
    while (k < word.size() && at + k < n &&
           foldAZ(p[at + k]) == static_cast<unsigned char>(word[k]))
        ++k;
    if (k == word.size())
        return true;
    if (k == 0 || at + k >= n || !isSilent(p[at + k]))
        return false;
    // Formatting words and line ends show nothing, but a break shows a blank or a tab, after
    // which the word cannot go on.
    for (std::size_t q = at + k; q < n;) {
        if (p[q] == '\r' || p[q] == '\n' || p[q] == '\0') {
            ++q;
            continue;
        }
        if (p[q] != '\\' || q + 1 >= n || !isAsciiLetter(p[q + 1]))
            return true;
        std::size_t e = q + 1;
        while (e < n && isAsciiLetter(p[e]))
            ++e;
        const std::string_view name(reinterpret_cast<const char*>(p + q + 1), e - q - 1);
        if (e < n && p[e] == '-')
            ++e;
        while (e < n && isDigit(p[e]))
            ++e;
        if (e < n && p[e] == ' ')
            ++e;
        if (isBreakWord(name))
            return false;
        if (!isFormatWord(name))
            return true;
        q = e;
    }
    return true;
}

#if defined(__x86_64__)
bool haveAvx2() {
    static const bool yes = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return yes;
}

__attribute__((target("avx2"))) inline __m256i bytesAt(const unsigned char* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

__attribute__((target("avx2"))) inline __m256i equal(__m256i x, char c) {
    return _mm256_cmpeq_epi8(x, _mm256_set1_epi8(c));
}

// A superset of the bytes that show nothing (isSilent), given the byte and the byte with 0x20
// set: signed, control bytes and those from 0x80 on are below the blank; with 0x20 set the
// marks and DEL are from '{' on (so are '[', ']', '^', '_', '|' and '~', which are rare in
// text and only cost a closer look).
__attribute__((target("avx2"))) inline __m256i maySilent(__m256i b, __m256i folded, __m256i blank,
                                                         __m256i brace) {
    return _mm256_or_si256(_mm256_cmpgt_epi8(blank, b),
                           _mm256_cmpeq_epi8(_mm256_max_epu8(folded, brace), folded));
}

// Scans 32 places at a time; `place` is where the scalar scan goes on. The masks are wider
// than the scalar tests (each place they mark is looked at closely), but each op per place
// counts: this pass reads every byte of every summary searched.
__attribute__((target("avx2"))) bool scanWide(const unsigned char* p, std::size_t n,
                                              const std::string& word, std::size_t& place) {
    const bool one = word.size() == 1;
    const bool two = word.size() == 2;
    const __m256i blank = _mm256_set1_epi8(0x20);
    const __m256i brace = _mm256_set1_epi8(0x7B);
    const __m256i w0 = _mm256_set1_epi8(char(word[0] | 0x20));
    const __m256i w1 = _mm256_set1_epi8(char(one ? 0 : word[1] | 0x20));
    const __m256i w2 = _mm256_set1_epi8(char(word.size() > 2 ? word[2] | 0x20 : 0));
    const __m256i backslash = _mm256_set1_epi8('\\');
    const __m256i quote = _mm256_set1_epi8('\'');
    const __m256i octalTop = _mm256_set1_epi8(char(0xF8));
    const __m256i zero = _mm256_set1_epi8('0');
    // The letters after a backslash that may start an escape showing ASCII: ' u a b. Their
    // low halves differ, so one table lookup tells them (bytes from 0x80 on look up 0).
    const __m256i escapeLetters =
        _mm256_setr_epi8(-1, 'a', 'b', -1, -1, 'u', -1, '\'', -1, -1, -1, -1, -1, -1, -1, -1, //
                         -1, 'a', 'b', -1, -1, 'u', -1, '\'', -1, -1, -1, -1, -1, -1, -1, -1);
    std::size_t i = 0;
    for (; i + 35 <= n; i += 32) {
        const __m256i b0 = bytesAt(p + i);
        const __m256i b1 = bytesAt(p + i + 1);
        const __m256i b2 = bytesAt(p + i + 2);
        // \' followed by 0 to 7, \u, \a, \b; escapesAscii looks at the rest.
        const __m256i after = _mm256_cmpeq_epi8(_mm256_shuffle_epi8(escapeLetters, b1), b1);
        const __m256i hexHigh = _mm256_andnot_si256(
            _mm256_cmpeq_epi8(_mm256_and_si256(b2, octalTop), zero), _mm256_cmpeq_epi8(b1, quote));
        const __m256i escape =
            _mm256_andnot_si256(hexHigh, _mm256_and_si256(_mm256_cmpeq_epi8(b0, backslash), after));
        // The word's first letter, followed by its second or by a byte that shows nothing.
        __m256i word0 = _mm256_cmpeq_epi8(_mm256_or_si256(b0, blank), w0);
        if (!one) {
            const __m256i f1 = _mm256_or_si256(b1, blank);
            __m256i second = _mm256_cmpeq_epi8(f1, w1);
            if (!two) {
                const __m256i f2 = _mm256_or_si256(b2, blank);
                second = _mm256_and_si256(second, _mm256_or_si256(_mm256_cmpeq_epi8(f2, w2),
                                                                  maySilent(b2, f2, blank, brace)));
            }
            word0 =
                _mm256_and_si256(word0, _mm256_or_si256(second, maySilent(b1, f1, blank, brace)));
        }
        unsigned mask = unsigned(_mm256_movemask_epi8(_mm256_or_si256(escape, word0)));
        while (mask != 0) {
            const std::size_t at = i + std::size_t(__builtin_ctz(mask));
            if (p[at] == '\\' ? escapesAscii(p, n, at) : startsHere(p, n, at, word))
                return true;
            mask &= mask - 1;
        }
    }
    place = i;
    return false;
}
#endif

// Whether the shown text of these bytes (RTF or plain) may hold `word`, a run of ASCII letters
// and digits with A to Z as a to z. False only when it cannot: each letter or digit the reader
// shows is a byte of the same letter in a run of text, or comes from an escape that this
// looks for; between two of a word's letters only bytes that show nothing may stand.
bool mayShow(const unsigned char* p, std::size_t n, const std::string& word) {
    // Bytes that are not RTF are all text.
    if (rtfStart(QByteArrayView(reinterpret_cast<const char*>(p), qsizetype(n))) < 0)
        return true;
    std::size_t i = 0;
#if defined(__x86_64__)
    if (haveAvx2() && scanWide(p, n, word, i))
        return true;
#endif
    for (; i < n; ++i) {
        if (p[i] == '\\' && escapesAscii(p, n, i))
            return true;
        if (startsHere(p, n, i, word))
            return true;
    }
    return false;
}

// A connection is used by one thread at a time, so one scanner serves it.
struct LikeState {
    ShownText scanner;
    std::string pattern; // the last pattern seen
    std::string word;    // its word when it is "%word%" of ASCII letters and digits, folded
};

void shownTextLikeFunction(sqlite3_context* context, int /*argc*/, sqlite3_value** argv) {
    sqlite3* db = sqlite3_context_db_handle(context);
    const auto* pattern = sqlite3_value_text(argv[0]);
    const int patternLength = sqlite3_value_bytes(argv[0]);
    if (patternLength > sqlite3_limit(db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1)) {
        sqlite3_result_error(context, "LIKE or GLOB pattern too complex", -1);
        return;
    }
    sqlite3_value* value = argv[1];
    if (!pattern || sqlite3_value_type(value) == SQLITE_NULL)
        return; // NULL, as LIKE gives
    const char* bytes = sqlite3_value_type(value) == SQLITE_BLOB
                            ? static_cast<const char*>(sqlite3_value_blob(value))
                            : reinterpret_cast<const char*>(sqlite3_value_text(value));
    const int size = sqlite3_value_bytes(value);
    if (size > std::numeric_limits<int>::max() / 3) {
        sqlite3_result_error_toobig(context);
        return;
    }
    if (!bytes)
        bytes = "";

    auto* state = static_cast<LikeState*>(sqlite3_user_data(context));
    const std::string_view p(reinterpret_cast<const char*>(pattern), std::size_t(patternLength));
    if (p != state->pattern) {
        state->pattern.assign(p);
        state->word.clear();
        if (p.size() >= 3 && p.front() == '%' && p.back() == '%') {
            const std::string_view inner = p.substr(1, p.size() - 2);
            bool plain = true;
            for (const char c : inner)
                plain = plain && isAsciiAlnum(static_cast<unsigned char>(c));
            if (plain)
                for (const char c : inner)
                    state->word += char(foldAZ(static_cast<unsigned char>(c)));
        }
    }
    const auto* raw = reinterpret_cast<const unsigned char*>(bytes);
    if (!state->word.empty() && !mayShow(raw, std::size_t(size), state->word)) {
        sqlite3_result_int(context, 0);
        return;
    }
    std::string_view text;
    try {
        text = state->scanner.read(bytes, std::size_t(size));
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(context);
        return;
    }
    sqlite3_result_int(context, sqllike::match(pattern, std::size_t(patternLength),
                                               reinterpret_cast<const unsigned char*>(text.data()),
                                               text.size())
                                    ? 1
                                    : 0);
}

} // namespace

bool mayShowWord(const char* bytes, std::size_t size, const std::string& word) {
    return word.empty() || mayShow(reinterpret_cast<const unsigned char*>(bytes), size, word);
}

void registerShownTextLike(sqlite3* db) {
    auto* state = new LikeState;
    sqlite3_create_function_v2(db, "shown_text_like", 2,
                               SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, state,
                               shownTextLikeFunction, nullptr, nullptr,
                               [](void* p) { delete static_cast<LikeState*>(p); });
}

} // namespace platform::rtf
