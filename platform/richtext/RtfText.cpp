#include "platform/richtext/RtfText.h"

#include "platform/core/Cp1252.h"
#include "platform/richtext/RtfCodePages.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfShared.h"

#include <QByteArrayView>
#include <QString>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform::rtf {

namespace {

// The reader's limits (RtfReader.cpp): deeper groups share their parent's state, and a longer
// control word is passed over whole.
constexpr int kMaxDepth = 200;
constexpr std::size_t kMaxWordLength = 32;

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}
// Each byte's value as a hex digit, -1 for any other.
struct HexDigits {
    signed char value[256];
    HexDigits() {
        for (int b = 0; b < 256; ++b)
            value[b] = -1;
        for (int d = 0; d < 10; ++d)
            value['0' + d] = static_cast<signed char>(d);
        for (int d = 0; d < 6; ++d) {
            value['a' + d] = static_cast<signed char>(10 + d);
            value['A' + d] = static_cast<signed char>(10 + d);
        }
    }
};
const HexDigits kHex;

// The byte of a \'hh escape whose digits are at p, or -1.
inline int hexPair(const char* p) {
    const int hi = kHex.value[static_cast<unsigned char>(p[0])];
    const int lo = kHex.value[static_cast<unsigned char>(p[1])];
    return (hi | lo) < 0 ? -1 : hi * 16 + lo;
}

// The characters of a code page of one byte each: each byte's character, and its UTF-8 when
// it is text (length 0 when not).
struct ByteTable {
    char16_t character[256];
    unsigned char length[256];
    char utf8[256][4];
};

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Characters the viewer's search text turns into a blank: the document's line and paragraph
// breaks and the frame marks that a text inserted into it becomes breaks for.
bool isBreak(char16_t c) {
    return c == 0x2028 || c == 0x2029 || c == 0xFDD0 || c == 0xFDD1;
}

// Writes c as UTF-8 at w; returns the end of what was written.
inline char* putUtf8(char* w, char32_t c) {
    if (c < 0x80) {
        *w++ = char(c);
    } else if (c < 0x800) {
        *w++ = char(0xC0 | (c >> 6));
        *w++ = char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *w++ = char(0xE0 | (c >> 12));
        *w++ = char(0x80 | ((c >> 6) & 0x3F));
        *w++ = char(0x80 | (c & 0x3F));
    } else {
        *w++ = char(0xF0 | (c >> 18));
        *w++ = char(0x80 | ((c >> 12) & 0x3F));
        *w++ = char(0x80 | ((c >> 6) & 0x3F));
        *w++ = char(0x80 | (c & 0x3F));
    }
    return w;
}

// Plain characters of a text run: printable ASCII but the three RTF marks, and the tab.
struct RunBytes {
    bool run[256] = {};
    RunBytes() {
        for (int b = 0x20; b < 0x7F; ++b)
            run[b] = b != '\\' && b != '{' && b != '}';
        run[int('\t')] = true;
    }
};
const RunBytes kRunBytes;

// The end of the run of plain characters from p, sixteen bytes at a time where it can.
inline const char* runEnd(const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i space = _mm_set1_epi8(0x20);
    const __m128i del = _mm_set1_epi8(0x7F);
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i open = _mm_set1_epi8('{');
    const __m128i close = _mm_set1_epi8('}');
    const __m128i tab = _mm_set1_epi8('\t');
    while (end - p >= 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Signed: bytes from 0x80 on are below the blank too.
        __m128i stop = _mm_cmplt_epi8(x, space);
        stop = _mm_andnot_si128(_mm_cmpeq_epi8(x, tab), stop);
        stop = _mm_or_si128(stop, _mm_cmpeq_epi8(x, del));
        stop = _mm_or_si128(stop, _mm_cmpeq_epi8(x, backslash));
        stop = _mm_or_si128(stop, _mm_or_si128(_mm_cmpeq_epi8(x, open), _mm_cmpeq_epi8(x, close)));
        const int mask = _mm_movemask_epi8(stop);
        if (mask != 0)
            return p + __builtin_ctz(unsigned(mask));
        p += 16;
    }
#endif
    while (p < end && kRunBytes.run[static_cast<unsigned char>(*p)])
        ++p;
    return p;
}

// What a control word means for the text; the reader's words (RtfReaderWords.cpp) that only
// format are Other here.
enum class Kw : unsigned char {
    Other,
    Bin,
    FontTable,
    ColorTable,
    SkipDest,
    Par,
    Line,
    Tab,
    Pard,
    Plain,
    U,
    Uc,
    Font,
    Deff,
    AnsiCpg,
    CodePage,
    FCharset,
    Char
};
struct Keyword {
    Kw kind = Kw::Other;
    int value = 0;
};

const std::unordered_map<std::string_view, Keyword>& keywords() {
    static const std::unordered_map<std::string_view, Keyword> table = [] {
        std::unordered_map<std::string_view, Keyword> t;
        static const char skipped[] =
            "stylesheet info pict object objdata header headerl headerr headerf footer "
            "footerl footerr footerf footnote annotation fldinst listtable listoverridetable "
            "revtbl rsidtbl generator themedata colorschememapping latentstyles datastore "
            "xmlnstbl filetbl bkmkstart bkmkend shp shpinst nonshppict template private atnid "
            "atnauthor xe tc rxe pgdsctbl listpicture mmathPr author operator title subject "
            "keywords comment doccomm company";
        const std::string_view all(skipped);
        std::size_t from = 0;
        while (from < all.size()) {
            const std::size_t to = std::min(all.find(' ', from), all.size());
            t.emplace(all.substr(from, to - from), Keyword{Kw::SkipDest, 0});
            from = to + 1;
        }
        const std::pair<const char*, Kw> words[] = {
            {"bin", Kw::Bin},
            {"fonttbl", Kw::FontTable},
            {"colortbl", Kw::ColorTable},
            {"par", Kw::Par},
            {"sect", Kw::Par},
            {"page", Kw::Par},
            {"row", Kw::Par},
            {"line", Kw::Line},
            {"tab", Kw::Tab},
            {"cell", Kw::Tab},
            {"pard", Kw::Pard},
            {"plain", Kw::Plain},
            {"u", Kw::U},
            {"uc", Kw::Uc},
            {"f", Kw::Font},
            {"deff", Kw::Deff},
            {"ansicpg", Kw::AnsiCpg},
            {"fcharset", Kw::FCharset},
        };
        for (const auto& [n, k] : words)
            t.emplace(n, Keyword{k, 0});
        const std::pair<const char*, int> pages[] = {
            {"ansi", 1252}, {"mac", 10000}, {"pc", 437}, {"pca", 850}};
        for (const auto& [n, cp] : pages)
            t.emplace(n, Keyword{Kw::CodePage, cp});
        const std::pair<const char*, char16_t> chars[] = {
            {"emdash", 0x2014},  {"endash", 0x2013},    {"bullet", 0x2022},    {"lquote", 0x2018},
            {"rquote", 0x2019},  {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"emspace", 0x2003},
            {"enspace", 0x2002}, {"qmspace", 0x2005},   {"zwj", 0x200D},       {"zwnj", 0x200C}};
        for (const auto& [n, c] : chars)
            t.emplace(n, Keyword{Kw::Char, int(c)});
        return t;
    }();
    return table;
}

// The words by length and first letter, so that finding one compares a word or two.
struct KeywordIndex {
    std::vector<std::pair<std::string_view, Keyword>> bucket[kMaxWordLength + 1][52];
    KeywordIndex() {
        for (const auto& [name, key] : keywords())
            bucket[name.size()][letterIndex(name[0])].emplace_back(name, key);
    }
    static int letterIndex(char c) { return c >= 'a' ? c - 'a' : 26 + (c - 'A'); }
};

Keyword lookup(std::string_view name) {
    static const KeywordIndex index;
    for (const auto& [word, key] : index.bucket[name.size()][KeywordIndex::letterIndex(name[0])]) {
        std::size_t i = 1;
        while (i < name.size() && word[i] == name[i])
            ++i;
        if (i == name.size())
            return key;
    }
    return {};
}

// Code pages of one byte per character, decoded a byte at a time from a table; text in any
// other code page is decoded as the reader decodes it.
bool isSingleByte(int codePage) {
    switch (codePage) {
    case 437:
    case 850:
    case 874:
    case 1250:
    case 1251:
    case 1253:
    case 1254:
    case 1255:
    case 1256:
    case 1257:
    case 1258:
    case 10000:
        return true;
    default:
        return false;
    }
}

} // namespace

class ShownText::Scanner {
public:
    std::string_view read(const char* bytes, std::size_t size) {
        // No character takes more than three bytes of UTF-8 for each byte it is read from.
        const std::size_t room = 3 * size + 16;
        if (room > m_capacity) {
            m_buffer.reset(new char[room]);
            m_capacity = room;
        }
        m_w = m_buffer.get();
        const QByteArrayView view(bytes, qsizetype(size));
        const qsizetype start = rtfStart(view);
        if (start < 0) {
            plain(view);
        } else {
            reset();
            m_p = bytes + start;
            m_end = bytes + size;
            run();
        }
        return std::string_view(m_buffer.get(), std::size_t(m_w - m_buffer.get()));
    }

private:
    enum class Dest : unsigned char { Text, Skip, FontTable, ColorTable };
    struct Group {
        int font = -1;
        int uc = 1;
        Dest dest = Dest::Text;
    };

    void reset() {
        m_stack.clear();
        m_st = Group{};
        m_overflowDepth = 0;
        m_skipChars = 0;
        m_fonts.clear();
        m_fontNum = -1;
        m_fontCharset = -1;
        m_defaultFont = -1;
        m_docCodePage = 1252;
        m_cachedFont = INT_MIN;
        m_pending.clear();
        m_pendingPar = false;
        m_high = 0;
        m_held = false;
    }

    // Bytes that are not RTF: ASCII is its own text, anything else goes the reader's way.
    void plain(QByteArrayView view) {
        const auto* p = reinterpret_cast<const unsigned char*>(view.data());
        const std::size_t n = std::size_t(view.size());
        if (std::all_of(p, p + n, [](unsigned char b) { return b < 0x80; })) {
            for (std::size_t i = 0; i < n; ++i) {
                const unsigned char b = p[i];
                if (b == '\r' || b == '\n') {
                    *m_w++ = ' ';
                    if (b == '\r' && i + 1 < n && p[i + 1] == '\n')
                        ++i;
                } else if (isTextChar(b)) {
                    *m_w++ = char(b);
                }
            }
            return;
        }
        const QString text = plainTextOf(view);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text.at(i).unicode();
            if (c == u'\n' || isBreak(c)) {
                *m_w++ = ' ';
            } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
                       text.at(i + 1).isLowSurrogate()) {
                m_w = putUtf8(m_w, QChar::surrogateToUcs4(c, text.at(i + 1).unicode()));
                ++i;
            } else {
                m_w = putUtf8(m_w, c);
            }
        }
    }

    // --- the text as the document builder takes it -------------------------------------------

    // A character that is not a surrogate, shown: a waiting paragraph end comes first.
    void put(char16_t c) {
        if (m_pendingPar) {
            *m_w++ = ' ';
            m_pendingPar = false;
        }
        m_high = 0;
        m_w = putUtf8(m_w, isBreak(c) ? u' ' : c);
    }

    // One character of text; the halves of a surrogate pair are joined, a lone half goes.
    void text(char16_t c) {
        if (!isTextChar(c))
            return;
        if (QChar::isHighSurrogate(c)) {
            m_high = c;
            return;
        }
        if (QChar::isLowSurrogate(c)) {
            if (m_high == 0)
                return;
            if (m_pendingPar) {
                *m_w++ = ' ';
                m_pendingPar = false;
            }
            m_w = putUtf8(m_w, QChar::surrogateToUcs4(m_high, c));
            m_high = 0;
            return;
        }
        put(c);
    }

    // A \par shows once something follows it.
    void paragraph() {
        m_high = 0;
        if (m_pendingPar)
            *m_w++ = ' ';
        m_pendingPar = true;
    }

    // --- the reader's steps, as in RtfReader.cpp ----------------------------------------------

    static bool isRunByte(char c) { return kRunBytes.run[static_cast<unsigned char>(c)]; }

    void run() {
        while (m_p < m_end) {
            const char c = *m_p;
            if (m_skipChars == 0) {
                // Runs of plain characters, and what a passed-over group holds, a block at a time.
                if (m_st.dest == Dest::Text && isRunByte(c)) {
                    const char* from = m_p;
                    m_p = runEnd(m_p, m_end);
                    flushBytes();
                    if (m_pendingPar) {
                        *m_w++ = ' ';
                        m_pendingPar = false;
                    }
                    m_high = 0;
                    std::memcpy(m_w, from, std::size_t(m_p - from));
                    m_w += m_p - from;
                    continue;
                }
                // Runs of \'hh escapes, the way text beyond ASCII is mostly written.
                if (c == '\\' && m_st.dest == Dest::Text && hexRun())
                    continue;
                if (m_st.dest == Dest::Skip && c != '\\' && c != '{' && c != '}') {
                    while (m_p < m_end && *m_p != '\\' && *m_p != '{' && *m_p != '}')
                        ++m_p;
                    continue;
                }
            }
            ++m_p;
            switch (c) {
            case '{':
                openGroup();
                break;
            case '}':
                if (!closeGroup())
                    m_p = m_end;
                break;
            case '\\':
                controlWord();
                break;
            case '\r':
            case '\n':
            case '\0':
                break;
            default:
                plainByte(static_cast<unsigned char>(c));
                break;
            }
        }
        flushBytes();
    }

    // At a backslash: takes the \'hh escapes that follow one another into the bytes of text,
    // as hexByte would one by one. False when there is none.
    bool hexRun() {
        const char* p = m_p;
        if (!(m_end - p >= 4 && p[1] == '\'' && hexPair(p + 2) >= 0))
            return false;
        const int cp = currentCodePage();
        const ByteTable* table = tableFor(cp);
        if (!table) {
            // Bytes of a code page of several bytes a character wait to be decoded together.
            commitHeld();
            if (!m_pending.empty() && cp != m_pendingCodePage)
                flushBytes();
            m_pendingCodePage = cp;
            for (int b = 0;
                 m_end - p >= 4 && p[0] == '\\' && p[1] == '\'' && (b = hexPair(p + 2)) >= 0;
                 p += 4)
                m_pending += char(b);
            m_p = p;
            return true;
        }
        if (!m_pending.empty())
            flushBytes();
        hold(cp);
        // Every escape of four bytes writes at most four: no room is needed beyond the text's.
        char* w = m_w;
        bool shown = false;
        for (int b = 0; m_end - p >= 4 && p[0] == '\\' && p[1] == '\'' && (b = hexPair(p + 2)) >= 0;
             p += 4) {
            const unsigned length = table->length[b];
            if (length == 0)
                continue;
            if (!shown) {
                shown = true;
                if (m_pendingPar) {
                    *w++ = ' ';
                    m_pendingPar = false;
                }
                m_high = 0;
            }
            std::memcpy(w, table->utf8[b], 4);
            w += length;
        }
        m_w = w;
        m_p = p;
        return true;
    }

    // Bytes of a code page of one byte a character are shown at once, but held back until
    // the reader would have shown them: they go if their group turns out not to be text
    // (\* after them), as the reader's waiting bytes do.
    void hold(int codePage) {
        // Bytes of another code page would have ended the reader's waiting ones, as text.
        if (m_held && m_heldCodePage == codePage)
            return;
        m_held = true;
        m_heldCodePage = codePage;
        m_heldFrom = m_w;
        m_heldPendingPar = m_pendingPar;
        m_heldHigh = m_high;
    }
    void commitHeld() { m_held = false; }
    void settleHeld() {
        if (!m_held)
            return;
        m_held = false;
        if (m_st.dest != Dest::Text) {
            m_w = m_heldFrom;
            m_pendingPar = m_heldPendingPar;
            m_high = m_heldHigh;
        }
    }

    // A character decoded from a code page of one byte each (no surrogate, no break), shown.
    void putDecoded(char16_t c) {
        if (!isTextChar(c))
            return;
        if (m_pendingPar) {
            *m_w++ = ' ';
            m_pendingPar = false;
        }
        m_high = 0;
        m_w = putUtf8(m_w, c);
    }

    void openGroup() {
        flushBytes();
        m_skipChars = 0;
        if (int(m_stack.size()) < kMaxDepth)
            m_stack.push_back(m_st);
        else
            ++m_overflowDepth;
    }

    bool closeGroup() {
        flushBytes();
        m_skipChars = 0;
        if (m_overflowDepth > 0) {
            --m_overflowDepth;
            return true;
        }
        if (m_stack.empty())
            return false;
        if (m_st.dest == Dest::FontTable)
            commitFont();
        m_st = m_stack.back();
        m_stack.pop_back();
        return !m_stack.empty();
    }

    void controlWord() {
        if (m_p >= m_end)
            return;
        const char first = *m_p;
        if (!isAsciiLetter(first)) {
            ++m_p;
            controlSymbol(first);
            return;
        }
        const char* start = m_p;
        while (m_p < m_end && isAsciiLetter(*m_p))
            ++m_p;
        const std::size_t length = std::size_t(m_p - start);
        bool hasParam = false;
        long long value = 0;
        bool negative = false;
        if (m_p < m_end && *m_p == '-' && m_p + 1 < m_end && isAsciiDigit(m_p[1])) {
            negative = true;
            ++m_p;
        }
        while (m_p < m_end && isAsciiDigit(*m_p)) {
            hasParam = true;
            if (value < 100000000000LL)
                value = value * 10 + (*m_p - '0');
            ++m_p;
        }
        if (m_p < m_end && *m_p == ' ')
            ++m_p;
        if (negative)
            value = -value;
        value = std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                      std::numeric_limits<int>::max());
        if (length > kMaxWordLength)
            return;
        handleWord(lookup(std::string_view(start, length)), hasParam, int(value));
    }

    void controlSymbol(char c) {
        if (c == '\'') {
            hexByte();
            return;
        }
        if (c == '\r' || c == '\n') {
            handleWord(Keyword{Kw::Par, 0}, false, 0);
            return;
        }
        if (m_skipChars > 0 && c != '*') {
            --m_skipChars;
            return;
        }
        switch (c) {
        case '*':
            m_st.dest = Dest::Skip;
            break;
        case '\\':
        case '{':
        case '}':
            textChar(char16_t(c));
            break;
        case '~':
            textChar(0x00A0);
            break;
        case '-':
            textChar(0x00AD);
            break;
        case '_':
            textChar(0x2011);
            break;
        case '\t':
            textChar(u'\t');
            break;
        default:
            break;
        }
    }

    void hexByte() {
        const int hi = m_p < m_end ? hexValue(m_p[0]) : -1;
        const int lo = m_p + 1 < m_end ? hexValue(m_p[1]) : -1;
        if (hi < 0 || lo < 0)
            return;
        m_p += 2;
        if (m_skipChars > 0) {
            --m_skipChars;
            return;
        }
        if (m_st.dest == Dest::Text)
            queueByte(static_cast<unsigned char>(hi * 16 + lo));
    }

    void unicodeChar(int param) {
        int n = param;
        if (n < 0 && n >= -32768)
            n += 65536;
        m_skipChars = m_st.uc;
        if (n < 0x20 && n != '\t')
            return;
        if (n > 0xFFFF)
            return;
        textChar(char16_t(n));
    }

    void plainByte(unsigned char b) {
        if (m_skipChars > 0) {
            --m_skipChars;
            return;
        }
        switch (m_st.dest) {
        case Dest::Skip:
        case Dest::ColorTable:
            return;
        case Dest::FontTable:
            if (b == ';')
                commitFont();
            return;
        case Dest::Text:
            break;
        }
        if (b >= 0x80) {
            queueByte(b);
            return;
        }
        if (b < 0x20 && b != '\t')
            return;
        flushBytes();
        text(char16_t(b));
    }

    void textChar(char16_t c) {
        if (m_st.dest != Dest::Text)
            return;
        flushBytes();
        text(c);
    }

    void queueByte(unsigned char b) {
        const int cp = currentCodePage();
        if (const ByteTable* table = tableFor(cp)) {
            if (!m_pending.empty())
                flushBytes();
            hold(cp);
            putDecoded(table->character[b]);
            return;
        }
        commitHeld();
        if (!m_pending.empty() && cp != m_pendingCodePage)
            flushBytes();
        m_pending += char(b);
        m_pendingCodePage = cp;
    }

    int currentCodePage() {
        const int f = m_st.font >= 0 ? m_st.font : m_defaultFont;
        if (f != m_cachedFont || m_docCodePage != m_cachedDocCodePage) {
            const auto it = m_fonts.find(f);
            m_cachedCodePage = it != m_fonts.end() && it->second != 0 ? it->second : m_docCodePage;
            m_cachedFont = f;
            m_cachedDocCodePage = m_docCodePage;
        }
        return m_cachedCodePage;
    }

    // The bytes of text gathered so far, decoded together; they are text only when the group
    // still is.
    void flushBytes() {
        settleHeld();
        if (m_pending.empty())
            return;
        const bool shown = m_st.dest == Dest::Text;
        const int cp = m_pendingCodePage;
        if (shown) {
            for (const char b : m_pending)
                m_decoder.append(b, cp);
            const QString decoded = m_decoder.take();
            for (const QChar c : decoded)
                text(c.unicode());
        }
        m_pending.clear();
    }

    const ByteTable* tableFor(int codePage) {
        if (codePage == m_lastTablePage)
            return m_lastTable;
        m_lastTablePage = codePage;
        m_lastTable = findTable(codePage);
        return m_lastTable;
    }

    const ByteTable* findTable(int codePage) {
        if (codePage != 1252 && !isSingleByte(codePage))
            return nullptr;
        auto it = m_tables.find(codePage);
        if (it == m_tables.end()) {
            auto table = std::make_unique<ByteTable>();
            for (int b = 0; b < 256 && table; ++b) {
                QString one;
                if (codePage == 1252) {
                    one = cp1252::toChar(static_cast<unsigned char>(b));
                } else {
                    m_decoder.append(char(b), codePage);
                    one = m_decoder.take();
                }
                // A character the viewer would take as a break, or half of a pair, is left
                // to the reader's way.
                if (one.size() != 1 || one.at(0).isSurrogate() || isBreak(one.at(0).unicode())) {
                    table.reset();
                    break;
                }
                const char16_t c = one.at(0).unicode();
                table->character[b] = c;
                char* end = putUtf8(table->utf8[b], c);
                table->length[b] =
                    isTextChar(c) ? static_cast<unsigned char>(end - table->utf8[b]) : 0;
            }
            it = m_tables.emplace(codePage, std::move(table)).first;
        }
        return it->second.get();
    }

    void handleWord(const Keyword& key, bool hasParam, int param) {
        if (key.kind == Kw::Bin) {
            if (hasParam && param > 0)
                m_p += std::min<long long>(param, m_end - m_p);
            return;
        }
        if (standsInForUnicode(key.kind))
            return;
        if (m_st.dest == Dest::Skip)
            return;
        flushBytes();
        switch (key.kind) {
        case Kw::FontTable:
            m_st.dest = Dest::FontTable;
            return;
        case Kw::ColorTable:
            m_st.dest = Dest::ColorTable;
            return;
        case Kw::SkipDest:
            m_st.dest = Dest::Skip;
            return;
        default:
            break;
        }
        if (m_st.dest == Dest::FontTable) {
            if (key.kind == Kw::Font) {
                commitFont();
                m_fontNum = param;
            } else if (key.kind == Kw::FCharset) {
                m_fontCharset = param;
            } else if (key.kind == Kw::U) {
                unicodeChar(param);
            }
            return;
        }
        if (m_st.dest != Dest::Text)
            return;
        switch (key.kind) {
        case Kw::Par:
            paragraph();
            break;
        case Kw::Line:
            textChar(0x2028);
            break;
        case Kw::Tab:
            textChar(u'\t');
            break;
        case Kw::Char:
            textChar(char16_t(key.value));
            break;
        case Kw::U:
            unicodeChar(param);
            break;
        case Kw::Uc:
            m_st.uc = std::clamp(param, 0, 16);
            break;
        case Kw::Deff:
            m_defaultFont = param;
            break;
        case Kw::AnsiCpg:
            if (param > 0 && param < 100000)
                m_docCodePage = param;
            break;
        case Kw::CodePage:
            m_docCodePage = key.value;
            break;
        case Kw::Plain:
            m_st.font = -1;
            break;
        case Kw::Font:
            m_st.font = std::max(param, 0);
            break;
        default:
            break;
        }
    }

    bool standsInForUnicode(Kw kind) {
        if (m_skipChars <= 0)
            return false;
        switch (kind) {
        case Kw::Par:
        case Kw::Line:
        case Kw::Tab:
        case Kw::Pard:
        case Kw::Plain:
        case Kw::U:
            m_skipChars = 0;
            return false;
        default:
            --m_skipChars;
            return true;
        }
    }

    void commitFont() {
        if (m_fontNum >= 0) {
            m_fonts[m_fontNum] = codePageForCharset(m_fontCharset);
            m_cachedFont = INT_MIN;
        }
        m_fontNum = -1;
        m_fontCharset = -1;
    }

    const char* m_p = nullptr;
    const char* m_end = nullptr;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_capacity = 0;
    char* m_w = nullptr; // where the next byte of text goes

    std::vector<Group> m_stack;
    Group m_st;
    int m_overflowDepth = 0;
    int m_skipChars = 0;

    std::unordered_map<int, int> m_fonts; // font number: code page, 0 for the document's
    int m_fontNum = -1;
    int m_fontCharset = -1;
    int m_defaultFont = -1;
    int m_docCodePage = 1252;
    int m_cachedFont = INT_MIN;
    int m_cachedDocCodePage = 0;
    int m_cachedCodePage = 1252;

    std::string m_pending;
    int m_pendingCodePage = 1252;
    PendingBytes m_decoder;
    std::unordered_map<int, std::unique_ptr<ByteTable>> m_tables;
    int m_lastTablePage = 0;
    const ByteTable* m_lastTable = nullptr;

    bool m_pendingPar = false;
    char16_t m_high = 0;

    bool m_held = false;
    int m_heldCodePage = 0;
    char* m_heldFrom = nullptr;
    bool m_heldPendingPar = false;
    char16_t m_heldHigh = 0;
};

ShownText::ShownText() : m_scanner(std::make_unique<Scanner>()) {}
ShownText::~ShownText() = default;

std::string_view ShownText::read(const char* bytes, std::size_t size) {
    return m_scanner->read(bytes, size);
}

} // namespace platform::rtf
