#include "platform/richtext/RtfReader.h"

#include <QByteArray>
#include <QHash>

#include <algorithm>
#include <utility>

namespace platform::rtf {

// The words the reader acts on, by name: the destinations it reads or passes over, the
// structure and formatting it keeps, and characters written as words.
Reader::Keyword Reader::lookup(QByteArrayView w) {
    // A function-local static, so the table is built once, on the first lookup.
    static const QHash<QByteArray, Keyword> table = [] {
        QHash<QByteArray, Keyword> t;
        const QByteArray skipped =
            "stylesheet info pict object objdata header headerl headerr headerf footer "
            "footerl footerr footerf footnote annotation fldinst listtable listoverridetable "
            "revtbl rsidtbl generator themedata colorschememapping latentstyles datastore "
            "xmlnstbl filetbl bkmkstart bkmkend shp shpinst nonshppict template private atnid "
            "atnauthor xe tc rxe pgdsctbl listpicture mmathPr author operator title subject "
            "keywords comment doccomm company";
        for (const QByteArray& n : skipped.split(' '))
            t.insert(n, {Kw::SkipDest});
        const QByteArray underlines = "ul uld uldash uldashd uldashdd uldb ulhwave ulldash ulth "
                                      "ulthd ulthdash ulthdashd ulthdashdd ulthldash "
                                      "ululdbwave ulw ulwave";
        for (const QByteArray& n : underlines.split(' '))
            t.insert(n, {Kw::UnderlineOn});
        // Several words share one meaning. \sect, \page and \row end a paragraph like \par. \cell
        // is read as a tab. \highlight, \cb and \chcbpat all set the background.
        const std::pair<const char*, Kw> words[] = {{"bin", Kw::Bin},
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
                                                    {"b", Kw::Bold},
                                                    {"i", Kw::Italic},
                                                    {"strike", Kw::Strike},
                                                    {"striked", Kw::Strike},
                                                    {"ulnone", Kw::UnderlineOff},
                                                    {"f", Kw::Font},
                                                    {"fs", Kw::FontSize},
                                                    {"cf", Kw::Fg},
                                                    {"highlight", Kw::Bg},
                                                    {"cb", Kw::Bg},
                                                    {"chcbpat", Kw::Bg},
                                                    {"deff", Kw::Deff},
                                                    {"ansicpg", Kw::AnsiCpg},
                                                    {"fcharset", Kw::FCharset},
                                                    {"red", Kw::Red},
                                                    {"green", Kw::Green},
                                                    {"blue", Kw::Blue}};
        for (const auto& [n, k] : words)
            t.insert(n, {k});
        // These words carry their code page in the value, which textWord's CodePage case copies
        // into m_docCodePage.
        t.insert("ansi", {Kw::CodePage, 1252});
        t.insert("mac", {Kw::CodePage, 10000});
        t.insert("pc", {Kw::CodePage, 437});
        t.insert("pca", {Kw::CodePage, 850});
        // The value is the single UTF-16 character the word stands for.
        const std::pair<const char*, char16_t> chars[] = {
            {"emdash", 0x2014},  {"endash", 0x2013},    {"bullet", 0x2022},    {"lquote", 0x2018},
            {"rquote", 0x2019},  {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"emspace", 0x2003},
            {"enspace", 0x2002}, {"qmspace", 0x2005},   {"zwj", 0x200D},       {"zwnj", 0x200C}};
        for (const auto& [n, c] : chars)
            t.insert(n, {Kw::Char, c});
        return t;
    }();
    // A name not in the table gives a default Keyword, whose kind is Unknown.
    return table.value(QByteArray::fromRawData(w.data(), w.size()));
}

// A control word goes through these steps in turn; the first that takes it ends its way.
void Reader::handleWord(QByteArrayView name, bool hasParam, int param) {
    const Keyword key = lookup(name);
    // \bin is handled before every other step, even inside skipped destinations. Otherwise a '{'
    // or '}' among its bytes would unbalance the groups.
    if (key.kind == Kw::Bin) {
        skipBinary(hasParam, param);
        return;
    }
    if (standsInForUnicode(key.kind))
        return;
    if (m_st.dest == Dest::Skip)
        return;
    // Bytes already queued go out in the formatting in effect before this word. In "\'e9\b x", the
    // é stays non-bold.
    flushBytes();
    if (enterDestination(key.kind))
        return;
    switch (m_st.dest) {
    case Dest::FontTable:
        fontTableWord(key.kind, param);
        break;
    case Dest::ColorTable:
        colorTableWord(key.kind, param);
        break;
    default:
        textWord(key, hasParam, param);
        break;
    }
}

// Binary data is never text, whatever the destination.
void Reader::skipBinary(bool hasParam, int param) {
    // A missing, zero or negative count skips nothing. A count past the end stops at m_end: \bin5
    // with three bytes left moves three.
    if (hasParam && param > 0)
        m_p += std::min<qint64>(param, m_end - m_p);
}

// After \uN come \ucN characters for readers that do not know \u, and a control word counts
// as one of them. Structure is never a stand-in for a character, nor is the next \u: they
// end the stand-ins and are read.
bool Reader::standsInForUnicode(Kw kind) {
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

// The tables and the destinations passed over take what follows in their group.
bool Reader::enterDestination(Kw kind) {
    switch (kind) {
    case Kw::FontTable:
        m_st.dest = Dest::FontTable;
        return true;
    case Kw::ColorTable:
        m_st.dest = Dest::ColorTable;
        // A new colour table replaces the old one whole. Cached formats refer to the old indexes,
        // and a half-read colour must not carry over.
        m_tables.colors.clear();
        m_builder.forgetFormats();
        resetColor();
        return true;
    case Kw::SkipDest:
        m_st.dest = Dest::Skip;
        return true;
    default:
        return false;
    }
}

// \fN starts an entry of the font table, \fcharsetN gives its code page, and \uN is a
// character of its name.
void Reader::fontTableWord(Kw kind, int param) {
    if (kind == Kw::Font) {
        // An entry not closed by ';' is still saved when the next \f starts.
        commitFont();
        m_fontNum = param;
    } else if (kind == Kw::FCharset) {
        m_fontCharset = param;
    } else if (kind == Kw::U) {
        unicodeChar(param);
    }
}

void Reader::colorTableWord(Kw kind, int param) {
    // Components wait until ';' commits the colour; \red300 is kept as 255.
    if (kind == Kw::Red)
        m_red = std::clamp(param, 0, 255);
    else if (kind == Kw::Green)
        m_green = std::clamp(param, 0, 255);
    else if (kind == Kw::Blue)
        m_blue = std::clamp(param, 0, 255);
}

// Characters, paragraph ends and document settings; the rest is character formatting.
void Reader::textWord(const Keyword& key, bool hasParam, int param) {
    switch (key.kind) {
    case Kw::Par:
        // The paragraph mark takes the current character formatting.
        m_builder.paragraph(m_st.chr);
        break;
    case Kw::Line:
        textChar(QChar(QChar::LineSeparator));
        break;
    case Kw::Tab:
        textChar(QChar('\t'));
        break;
    case Kw::Char:
        textChar(QChar(char16_t(key.value)));
        break;
    case Kw::U:
        unicodeChar(param);
        break;
    case Kw::Uc:
        m_st.uc = std::clamp(param, 0, 16);
        break;
    case Kw::Deff:
        m_tables.defaultFont = param;
        // Formats built for font -1 used the old default font.
        m_builder.forgetFormats();
        break;
    case Kw::AnsiCpg:
        // Values out of range leave the earlier code page in place.
        if (param > 0 && param < 100000)
            m_docCodePage = param;
        break;
    case Kw::CodePage:
        m_docCodePage = key.value;
        break;
    default:
        formatWord(key.kind, hasParam, param);
        break;
    }
}

// A style word without a parameter, or with one other than 0, turns its style on.
void Reader::formatWord(Kw kind, bool hasParam, int param) {
    // \b turns bold on, \b0 turns it off, and \b1 or \b2 turn it on.
    const bool on = !hasParam || param != 0;
    CharProps& c = m_st.chr;
    switch (kind) {
    case Kw::Bold:
        c.bold = on;
        break;
    case Kw::Italic:
        c.italic = on;
        break;
    case Kw::Strike:
        c.strike = on;
        break;
    case Kw::UnderlineOn:
        c.underline = on;
        break;
    case Kw::UnderlineOff:
        c.underline = false;
        break;
    case Kw::Plain:
        c = CharProps{};
        break;
    case Kw::Font:
        // A negative \f becomes font 0, not the default font (-1).
        c.font = std::max(param, 0);
        break;
    case Kw::FontSize:
        // \fs24 becomes 12 points in buildFormat. The bound keeps the size within 1638 points, and
        // 0 falls back to the document's default size.
        c.halfPoints = std::clamp(param, 0, 3276);
        break;
    case Kw::Fg:
        // The index is not checked here; buildFormat ignores indexes outside the colour table.
        c.fg = param;
        break;
    case Kw::Bg:
        c.bg = param;
        break;
    default:
        break;
    }
}

// --- tables ---

// Blanks written as such around a name are layout; escaped ones belong to the name.
void Reader::fontNameChar(QChar c, bool rawBlank) {
    // Raw blanks before a name are dropped. Trailing raw blanks are appended but leave
    // m_fontNameEnd behind, so commitFont cuts them off. A blank inside the name is kept once a
    // later character moves the end past it, so " Times New Roman ;" gives "Times New Roman".
    if (rawBlank && m_fontName.isEmpty())
        return;
    m_fontName.append(c);
    if (!rawBlank)
        m_fontNameEnd = m_fontName.size();
}

void Reader::commitFont() {
    // An entry with no \f number is discarded.
    if (m_fontNum >= 0) {
        DocumentTables::Font font;
        font.name = m_fontName.left(m_fontNameEnd);
        // With no \fcharset, -1 maps to 0, so the font's text uses the document's code page.
        font.codePage = codePageForCharset(m_fontCharset);
        // A repeated font number replaces the earlier entry.
        m_tables.fonts.insert(m_fontNum, font);
        m_builder.forgetFormats();
    }
    m_fontNum = -1;
    m_fontCharset = -1;
    m_fontName.clear();
    m_fontNameEnd = 0;
}

void Reader::resetColor() {
    m_red = m_green = m_blue = -1;
}

void Reader::commitColor() {
    m_builder.forgetFormats();
    // A bare ';', as in "\colortbl;", adds an invalid colour that buildFormat skips, so its index
    // gives no colour. Missing components become 0: "\red255;" gives (255, 0, 0).
    if (m_red < 0 && m_green < 0 && m_blue < 0)
        m_tables.colors.append(QColor()); // "automatic"
    else
        m_tables.colors.append(
            QColor(std::max(m_red, 0), std::max(m_green, 0), std::max(m_blue, 0)));
    resetColor();
}

} // namespace platform::rtf
