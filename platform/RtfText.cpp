#include "platform/RtfText.h"

#include "platform/Cp1252.h"
#include "platform/RtfCodePages.h"
#include "platform/RtfReader.h"
#include "platform/RtfShared.h"

#include <QByteArrayView>
#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <climits>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform::rtf {

namespace {

// The reader's limits (RtfReader.cpp): deeper groups share their parent's state, and a longer
// control word is passed over whole.
constexpr int kMaxDepth = 200;
// Only the name's letters count toward this length; a longer word's parameter and delimiter space
// are still consumed, so its digits never show as text.
constexpr std::size_t kMaxWordLength = 32;

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}
// Value of one hex digit in either case, or -1, which makes hexByte leave a malformed \' escape
// unread.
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

// Encodes one code point in one to four bytes; for example U+2014 (\emdash) gives E2 80 94.
// Callers join surrogate pairs first, so the four-byte branch receives code points above 0xFFFF.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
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
// Lookup result: kind says how the scanner treats the word, and value carries the code page for
// Kw::CodePage words or the character for Kw::Char words.
struct Keyword {
    Kw kind = Kw::Other;
    int value = 0;
};

// Built once, on first call, as a function-local static; the string_view keys point into string
// literals, which live for the whole program.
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
        // Splits the space-separated list; emplace keeps the first entry for a name, so a name
        // listed twice keeps its first meaning.
        const std::string_view all(skipped);
        std::size_t from = 0;
        while (from < all.size()) {
            // find returns npos after the last word, so min clamps to the end, and from = to + 1
            // then ends the loop.
            const std::size_t to = std::min(all.find(' ', from), all.size());
            t.emplace(all.substr(from, to - from), Keyword{Kw::SkipDest, 0});
            from = to + 1;
        }
        // sect, page and row end a paragraph like par, and cell separates like tab, so table rows
        // come out as spaces and cells as tabs.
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
        // Document code page words; a later \ansicpg replaces the value they set.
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

Keyword lookup(std::string_view name) {
    const auto& table = keywords();
    const auto it = table.find(name);
    return it == table.end() ? Keyword{} : it->second;
}

// Code pages of one byte per character, decoded a byte at a time from a table; text in any
// other code page is decoded as the reader decodes it.
bool isSingleByte(int codePage) {
    // 1252 is absent because flushBytes decodes it through cp1252 before asking for a table.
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

// Holds the walk's state for one input at a time; reset clears the RTF state before each RTF
// input, while m_tables keeps byte tables for later inputs.
class ShownText::Scanner {
public:
    // out is cleared and becomes the output; a negative rtfStart result sends the bytes to
    // plain(), otherwise the walk starts at that offset.
    void read(const char* bytes, std::size_t size, std::string& out) {
        out.clear();
        m_out = &out;
        const QByteArrayView view(bytes, qsizetype(size));
        const qsizetype start = rtfStart(view);
        if (start < 0) {
            plain(view);
            return;
        }
        reset();
        m_p = bytes + start;
        m_end = bytes + size;
        run();
    }

private:
    // Where a group's characters go: Text is shown, Skip is dropped, FontTable is read for font
    // numbers and charsets, ColorTable is dropped.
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
    }

    // Bytes that are not RTF: ASCII is its own text, anything else goes the reader's way.
    void plain(QByteArrayView view) {
        std::string& out = *m_out;
        const auto* p = reinterpret_cast<const unsigned char*>(view.data());
        const std::size_t n = std::size_t(view.size());
        // All-ASCII input is copied byte by byte: CR, LF and CRLF each become one space, and bytes
        // isTextChar rejects are dropped.
        if (std::all_of(p, p + n, [](unsigned char b) { return b < 0x80; })) {
            out.reserve(n);
            for (std::size_t i = 0; i < n; ++i) {
                const unsigned char b = p[i];
                if (b == '\r' || b == '\n') {
                    out += ' ';
                    if (b == '\r' && i + 1 < n && p[i + 1] == '\n')
                        ++i;
                } else if (isTextChar(b)) {
                    out += char(b);
                }
            }
            return;
        }
        // Other input is decoded whole by plainTextOf; newlines and break characters become
        // spaces, and surrogate pairs are joined into one four-byte sequence.
        const QString text = plainTextOf(view);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text.at(i).unicode();
            if (c == u'\n' || isBreak(c)) {
                out += ' ';
            } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
                       text.at(i + 1).isLowSurrogate()) {
                appendUtf8(out, QChar::surrogateToUcs4(c, text.at(i + 1).unicode()));
                ++i;
            } else {
                appendUtf8(out, c);
            }
        }
    }

    // --- the text as the document builder takes it -------------------------------------------

    // A character that is not a surrogate, shown: a waiting paragraph end comes first.
    void put(char16_t c) {
        if (m_pendingPar) {
            *m_out += ' ';
            m_pendingPar = false;
        }
        // A high surrogate still waiting for its pair is dropped once another character is shown.
        m_high = 0;
        // Break characters show as a blank, matching the search text.
        appendUtf8(*m_out, isBreak(c) ? u' ' : c);
    }

    // One character of text; the halves of a surrogate pair are joined, a lone half goes.
    void text(char16_t c) {
        if (!isTextChar(c))
            return;
        // A high surrogate waits in m_high; a second high one replaces it.
        if (QChar::isHighSurrogate(c)) {
            m_high = c;
            return;
        }
        if (QChar::isLowSurrogate(c)) {
            // A low surrogate with no high one waiting is dropped.
            if (m_high == 0)
                return;
            if (m_pendingPar) {
                *m_out += ' ';
                m_pendingPar = false;
            }
            appendUtf8(*m_out, QChar::surrogateToUcs4(m_high, c));
            m_high = 0;
            return;
        }
        put(c);
    }

    // A \par shows once something follows it.
    void paragraph() {
        m_high = 0;
        // A paragraph already waiting is written now, so "a\par\par b" gives "a", two spaces and
        // "b", while a \par at the very end never shows.
        if (m_pendingPar)
            *m_out += ' ';
        m_pendingPar = true;
    }

    // --- the reader's steps, as in RtfReader.cpp ----------------------------------------------

    static bool isRunByte(char c) {
        // Printable ASCII other than the three RTF specials, plus tab: bytes that stand for
        // themselves in a text group.
        return (c >= 0x20 && c < 0x7F && c != '\\' && c != '{' && c != '}') || c == '\t';
    }

    // One step per byte or per run until the input ends, or until a '}' closes the outermost group
    // or finds none to close.
    void run() {
        while (m_p < m_end) {
            const char c = *m_p;
            if (m_skipChars == 0) {
                // Runs of plain characters, and what a passed-over group holds, a block at a time.
                if (m_st.dest == Dest::Text && isRunByte(c)) {
                    const char* from = m_p;
                    while (m_p < m_end && isRunByte(*m_p))
                        ++m_p;
                    flushBytes();
                    if (m_pendingPar) {
                        *m_out += ' ';
                        m_pendingPar = false;
                    }
                    m_high = 0;
                    // The run is ASCII, so it is already UTF-8 and is copied unchanged.
                    m_out->append(from, std::size_t(m_p - from));
                    continue;
                }
                // A skipped group's contents are passed up to the next backslash or brace, the
                // only bytes that can end the group or change its state.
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
                // Once no group is open, the scan ends, so bytes after the document's final brace
                // are ignored.
                if (!closeGroup())
                    m_p = m_end;
                break;
            case '\\':
                controlWord();
                break;
            // Raw line breaks and NUL are not text in RTF; breaks come from control words or a
            // backslash before a line break.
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

    void openGroup() {
        flushBytes();
        m_skipChars = 0;
        // Beyond kMaxDepth nothing is pushed; the overflow count lets the matching '}' pop
        // nothing, so deeper groups keep changing their parent's state.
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
        // A backslash followed by a non-letter is a control symbol, one character long.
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
        // The single space after a control word belongs to it and is not text.
        if (m_p < m_end && *m_p == ' ')
            ++m_p;
        if (negative)
            value = -value;
        value = std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                      std::numeric_limits<int>::max());
        // Overlong names are consumed with their parameter and then ignored, not looked up.
        if (length > kMaxWordLength)
            return;
        handleWord(lookup(std::string_view(start, length)), hasParam, int(value));
    }

    void controlSymbol(char c) {
        // \' is handled before the fallback check because hexByte does its own counting.
        if (c == '\'') {
            hexByte();
            return;
        }
        // A backslash before a raw line break acts as \par, which also ends any fallback count.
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

    // Needs two hex digits; with fewer, nothing past the quote is consumed and the following bytes
    // are read as usual.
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
        // Escaped bytes outside text groups, such as in the font table, are dropped.
        if (m_st.dest == Dest::Text)
            queueByte(static_cast<unsigned char>(hi * 16 + lo));
    }

    // RTF writes code units above 0x7FFF as negative numbers; adding 65536 maps -3913 to 61623
    // (0xF0B7). The next uc characters are fallback and are dropped, even when the code unit
    // itself is rejected as a control or out of range.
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
            // A literal ';' ends a font table entry and commits its number and charset.
            if (b == ';')
                commitFont();
            return;
        case Dest::Text:
            break;
        }
        // Bytes of 0x80 and above are queued like \' escapes and decoded in the current code page.
        if (b >= 0x80) {
            queueByte(b);
            return;
        }
        if (b < 0x20 && b != '\t')
            return;
        // Pending bytes go out before this character so the order is kept.
        flushBytes();
        text(char16_t(b));
    }

    void textChar(char16_t c) {
        if (m_st.dest != Dest::Text)
            return;
        flushBytes();
        text(c);
    }

    // Bytes of one code page are kept together so a multi-byte character written as several \'
    // escapes decodes as one; a change of code page flushes first.
    void queueByte(unsigned char b) {
        const int cp = currentCodePage();
        if (!m_pending.empty() && cp != m_pendingCodePage)
            flushBytes();
        m_pending += char(b);
        m_pendingCodePage = cp;
    }

    // Code page of the group's font, or of the \deff font when the group sets none; a font with no
    // entry, or entry 0, uses the document code page. The result is cached until the font or
    // document code page changes, or commitFont resets m_cachedFont.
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
        if (m_pending.empty())
            return;
        const bool shown = m_st.dest == Dest::Text;
        const int cp = m_pendingCodePage;
        // 1252, the default, is decoded directly without a table.
        if (shown && cp == 1252) {
            for (const char b : m_pending)
                text(cp1252::toChar(static_cast<unsigned char>(b)).unicode());
        } else if (const std::array<char16_t, 256>* table = shown ? tableFor(cp) : nullptr) {
            for (const char b : m_pending)
                text((*table)[static_cast<unsigned char>(b)]);
        } else if (shown) {
            for (const char b : m_pending)
                m_decoder.append(b, cp);
            const QString decoded = m_decoder.take();
            for (const QChar c : decoded)
                text(c.unicode());
        }
        // Bytes queued while the group is not a text group are dropped here.
        m_pending.clear();
    }

    // Builds a code page's table once by decoding each of the 256 bytes alone; if any byte gives
    // other than one UTF-16 unit the table is dropped and the null is cached, so that code page
    // keeps taking the decoder path.
    const std::array<char16_t, 256>* tableFor(int codePage) {
        if (!isSingleByte(codePage))
            return nullptr;
        auto it = m_tables.find(codePage);
        if (it == m_tables.end()) {
            std::unique_ptr<std::array<char16_t, 256>> table(new std::array<char16_t, 256>);
            for (int b = 0; b < 256 && table; ++b) {
                m_decoder.append(char(b), codePage);
                const QString one = m_decoder.take();
                if (one.size() == 1)
                    (*table)[std::size_t(b)] = one.at(0).unicode();
                else
                    table.reset();
            }
            it = m_tables.emplace(codePage, std::move(table)).first;
        }
        return it->second.get();
    }

    void handleWord(const Keyword& key, bool hasParam, int param) {
        if (key.kind == Kw::Bin) {
            // \bin skips its parameter's count of raw bytes, clamped to the input's end, whatever
            // the destination, so the binary data is not read as RTF.
            if (hasParam && param > 0)
                m_p += std::min<long long>(param, m_end - m_p);
            return;
        }
        if (standsInForUnicode(key.kind))
            return;
        // Nothing in a skipped group changes state, apart from \bin handled above.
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
            // Fallback length kept within 0..16.
            m_st.uc = std::clamp(param, 0, 16);
            break;
        case Kw::Deff:
            m_defaultFont = param;
            break;
        case Kw::AnsiCpg:
            // \ansicpg values outside 1..99999 are ignored.
            if (param > 0 && param < 100000)
                m_docCodePage = param;
            break;
        case Kw::CodePage:
            m_docCodePage = key.value;
            break;
        case Kw::Plain:
            // \plain returns the group to the \deff font.
            m_st.font = -1;
            break;
        case Kw::Font:
            // Negative font numbers become font 0.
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
        // An entry without a \f number is discarded; the charset's code page is stored as given,
        // and 0 makes the font use the document code page.
        if (m_fontNum >= 0) {
            m_fonts[m_fontNum] = codePageForCharset(m_fontCharset);
            m_cachedFont = INT_MIN;
        }
        m_fontNum = -1;
        m_fontCharset = -1;
    }

    const char* m_p = nullptr;
    const char* m_end = nullptr;
    std::string* m_out = nullptr;

    std::vector<Group> m_stack;
    Group m_st;
    // Groups opened past kMaxDepth and not yet closed.
    int m_overflowDepth = 0;
    int m_skipChars = 0;

    std::unordered_map<int, int> m_fonts; // font number: code page, 0 for the document's
    // Font table entry being read: its \f number and \fcharset, -1 until seen.
    int m_fontNum = -1;
    int m_fontCharset = -1;
    int m_defaultFont = -1;
    int m_docCodePage = 1252;
    // Cache keys for currentCodePage; INT_MIN forces a fresh lookup.
    int m_cachedFont = INT_MIN;
    int m_cachedDocCodePage = 0;
    int m_cachedCodePage = 1252;

    // Undecoded high or escaped bytes, all in m_pendingCodePage.
    std::string m_pending;
    int m_pendingCodePage = 1252;
    // Decodes code pages that have no byte table, and builds the tables in tableFor.
    PendingBytes m_decoder;
    std::unordered_map<int, std::unique_ptr<std::array<char16_t, 256>>> m_tables;

    // A paragraph end not yet written.
    bool m_pendingPar = false;
    // High surrogate waiting for its low half, 0 when none.
    char16_t m_high = 0;
};

// Defined here, where Scanner is complete, so the unique_ptr can destroy it.
ShownText::ShownText() : m_scanner(std::make_unique<Scanner>()) {}
ShownText::~ShownText() = default;

void ShownText::read(const char* bytes, std::size_t size, std::string& out) {
    m_scanner->read(bytes, size, out);
}

namespace {

// A connection is used by one thread at a time, so one scanner and one buffer serve it.
struct FunctionState {
    ShownText scanner;
    std::string text;
};

void shownTextFunction(sqlite3_context* context, int /*argc*/, sqlite3_value** argv) {
    sqlite3_value* value = argv[0];
    const char* bytes = nullptr;
    // NULL gives NULL; blobs are read as raw bytes, other values through their text form, which
    // SQLite gives as UTF-8.
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        sqlite3_result_null(context);
        return;
    case SQLITE_BLOB:
        bytes = static_cast<const char*>(sqlite3_value_blob(value));
        break;
    default:
        bytes = reinterpret_cast<const char*>(sqlite3_value_text(value));
        break;
    }
    // Taken after the pointer call so the byte count matches the form just fetched.
    const int size = sqlite3_value_bytes(value);
    // A byte of plain Windows-1252 text may take three in UTF-8.
    if (size > std::numeric_limits<int>::max() / 3) {
        sqlite3_result_error_toobig(context);
        return;
    }
    auto* state = static_cast<FunctionState*>(sqlite3_user_data(context));
    try {
        // A null pointer, as an empty value can give, is read as empty input.
        state->scanner.read(bytes ? bytes : "", std::size_t(std::max(size, 0)), state->text);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(context);
        return;
    }
    // SQLITE_TRANSIENT makes SQLite copy the text, as the buffer is reused by the next call.
    sqlite3_result_text(context, state->text.data(), int(state->text.size()), SQLITE_TRANSIENT);
}

} // namespace

void registerShownText(sqlite3* db) {
    // SQLite owns the state from here and deletes it through the destroy callback when the
    // function is replaced or the connection closes.
    auto* state = new FunctionState;
    // SQLITE_DETERMINISTIC declares that the same argument always gives the same result, which
    // lets SQLite use the function in indexed expressions.
    sqlite3_create_function_v2(db, "shown_text", 1,
                               SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, state,
                               shownTextFunction, nullptr, nullptr,
                               [](void* p) { delete static_cast<FunctionState*>(p); });
}

} // namespace platform::rtf
