#include "platform/Rtf.h"

#include "platform/Cp1252.h"

#include <QColor>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVector>

#include <algorithm>
#include <limits>
#include <memory>

namespace platform::rtf {

namespace {

QChar fromCp1252(uchar b) {
    return cp1252::toChar(b);
}

// The Windows-1252 byte for a character, or -1. C1 controls go out as \u so that no reader
// takes them for the printable characters of the code page.
int toCp1252(char16_t c) {
    return c >= 0x80 && c < 0xA0 ? -1 : cp1252::toByte(c);
}

QString decodeCp1252(QByteArrayView bytes) {
    return cp1252::decode(bytes.data(), bytes.size());
}

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A format's font name once more, as a plain string: the document tells formats apart by it
// (see Reader::buildFormat), and it keeps the name of a font that is not shown as such.
constexpr int kFamilyKeyProperty = QTextFormat::UserProperty + 0x52F1;

// Characters that are not text of a summary: controls other than the tab, and U+FFFC, which
// holds an embedded object's place (objects are not kept). Neither the writer nor the reader
// keeps them, so that what is read is what the next save writes.
bool isTextChar(char16_t c) {
    return c == u'\t' || (c >= 0x20 && c != 0x7F && c != QChar::ObjectReplacementCharacter);
}

// The characters of `text` that the writer puts out: text characters, and surrogates only in
// pairs (the reader drops a lone half). Paragraph separators are the paragraphs themselves.
bool isWritten(QStringView text, qsizetype i) {
    const char16_t c = text.at(i).unicode();
    if (QChar::isHighSurrogate(c))
        return i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
    if (QChar::isLowSurrogate(c))
        return i > 0 && text.at(i - 1).isHighSurrogate();
    return isTextChar(c) && c != QChar::ParagraphSeparator;
}

bool writesAnything(QStringView text, qsizetype from, qsizetype to) {
    for (qsizetype i = from; i < to; ++i) {
        if (isWritten(text, i))
            return true;
    }
    return false;
}

// Unpaired surrogates come only from damaged \u sequences; they would upset the text layout and
// stand for nothing readable, so they go.
void dropLoneSurrogates(QString& s) {
    bool lone = false;
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s.at(i);
        if (c.isHighSurrogate() && i + 1 < n && s.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            lone = true;
    }
    if (!lone)
        return;
    QString out;
    out.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s.at(i);
        if (c.isHighSurrogate() && i + 1 < n && s.at(i + 1).isLowSurrogate()) {
            out += c;
            out += s.at(++i);
        } else if (!c.isSurrogate()) {
            out += c;
        }
    }
    s = out;
}

// ---------------------------------------------------------------------------------------------
// Writer

struct OutProps {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int font = 0;
    int halfPoints = 20;
    int fg = 0; // colour table index, 0 = automatic
    int bg = 0;
};

class Writer {
public:
    explicit Writer(const QTextDocument& doc) : m_doc(doc) {
        const QFont def = doc.defaultFont();
        m_defaultFamily = def.family();
        const qreal pt = def.pointSizeF();
        m_defaultHalfPoints = pt > 0 ? qRound(pt * 2) : 20;
        m_fonts.append(m_defaultFamily);
        m_fontIndex.insert(m_defaultFamily, 0);
    }

    QByteArray run() {
        // First pass: the tables hold only what the text uses.
        for (QTextBlock b = m_doc.begin(); b != m_doc.end(); b = b.next()) {
            const QString text = b.text();
            bool written = false;
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const qsizetype from = it.fragment().position() - b.position();
                if (writesAnything(text, from, from + it.fragment().length())) {
                    propsOf(it.fragment());
                    written = true;
                }
            }
            if (!written)
                propsOf(b.charFormat());
        }

        m_out.reserve(m_doc.characterCount() + m_doc.characterCount() / 4 + 512);
        m_out += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat{\\fonttbl";
        for (int i = 0; i < m_fonts.size(); ++i) {
            m_out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 ";
            appendFontName(m_fonts.at(i));
            m_out += ";}";
        }
        m_out += "}\r\n{\\colortbl ;";
        for (QRgb c : std::as_const(m_colors)) {
            m_out += "\\red" + QByteArray::number(qRed(c)) + "\\green" +
                     QByteArray::number(qGreen(c)) + "\\blue" + QByteArray::number(qBlue(c)) + ';';
        }
        m_out +=
            "}\r\n\\viewkind4\\uc1\\pard\\plain\\f0\\fs" + QByteArray::number(m_defaultHalfPoints);
        m_needDelim = true;
        m_cur = OutProps{};
        m_cur.halfPoints = m_defaultHalfPoints;

        // Runs that write no character write no formatting either: a reader would not see
        // it, and the next save would leave it out. A paragraph with no text written carries
        // its own format, as an empty one does.
        for (QTextBlock b = m_doc.begin(); b != m_doc.end(); b = b.next()) {
            // A surrogate pair may be split over two runs, so runs are read in their block.
            const QString text = b.text();
            bool written = false;
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment f = it.fragment();
                const qsizetype from = f.position() - b.position();
                const qsizetype to = from + f.length();
                if (!writesAnything(text, from, to))
                    continue;
                switchTo(propsOf(f));
                appendText(text, from, to);
                written = true;
            }
            if (!written)
                switchTo(propsOf(b.charFormat()));
            // Every paragraph, the last included, is closed as the Windows controls do.
            m_out += "\\par\r\n";
            m_needDelim = false;
        }
        m_out += "}\r\n";
        return m_out;
    }

private:
    int colorIndex(const QColor& c) {
        const QRgb rgb = c.rgb() | 0xFF000000u;
        auto it = m_colorIndex.constFind(rgb);
        if (it != m_colorIndex.constEnd())
            return *it;
        m_colors.append(rgb);
        const int index = int(m_colors.size()); // entry 0 is "automatic"
        m_colorIndex.insert(rgb, index);
        return index;
    }

    // Fragments share a handful of formats; work each out once.
    OutProps propsOf(const QTextFragment& fragment) {
        const int index = fragment.charFormatIndex();
        auto it = m_propsByFormat.constFind(index);
        if (it == m_propsByFormat.constEnd())
            it = m_propsByFormat.insert(index, propsOf(fragment.charFormat()));
        return *it;
    }

    OutProps propsOf(const QTextCharFormat& f) {
        OutProps p;
        p.bold = f.fontWeight() > QFont::Medium;
        p.italic = f.fontItalic();
        const auto ul = f.underlineStyle();
        p.underline = f.fontUnderline() || (ul != QTextCharFormat::NoUnderline &&
                                            ul != QTextCharFormat::SpellCheckUnderline);
        p.strike = f.fontStrikeOut();
        QString family = fontNameOf(f);
        if (family.isEmpty())
            family = m_defaultFamily;
        auto fit = m_fontIndex.constFind(family);
        if (fit == m_fontIndex.constEnd()) {
            fit = m_fontIndex.insert(family, int(m_fonts.size()));
            m_fonts.append(family);
        }
        p.font = *fit;
        const qreal pt = f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : 0;
        p.halfPoints = pt > 0 ? std::clamp(qRound(pt * 2), 1, 3276) : m_defaultHalfPoints;
        if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
            p.fg = colorIndex(f.foreground().color());
        if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
            p.bg = colorIndex(f.background().color());
        return p;
    }

    void word(const char* w) {
        m_out += w;
        m_needDelim = true;
    }
    void word(const char* w, int n) {
        m_out += w;
        m_out += QByteArray::number(n);
        m_needDelim = true;
    }

    void switchTo(const OutProps& p) {
        if (p.bold != m_cur.bold)
            word(p.bold ? "\\b" : "\\b0");
        if (p.italic != m_cur.italic)
            word(p.italic ? "\\i" : "\\i0");
        if (p.underline != m_cur.underline)
            word(p.underline ? "\\ul" : "\\ulnone");
        if (p.strike != m_cur.strike)
            word(p.strike ? "\\strike" : "\\strike0");
        if (p.font != m_cur.font)
            word("\\f", p.font);
        if (p.halfPoints != m_cur.halfPoints)
            word("\\fs", p.halfPoints);
        if (p.fg != m_cur.fg)
            word("\\cf", p.fg);
        if (p.bg != m_cur.bg)
            word("\\highlight", p.bg);
        m_cur = p;
    }

    void appendText(const QString& text, qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            if (!isWritten(text, i))
                continue;
            const char16_t c = text.at(i).unicode();
            if (QChar::isSurrogate(c)) {
                unicodeEscape(c);
                continue;
            }
            if (c >= 0x20 && c < 0x7F) {
                if (m_needDelim) {
                    m_out += ' ';
                    m_needDelim = false;
                }
                if (c == '\\' || c == '{' || c == '}')
                    m_out += '\\';
                m_out += char(c);
                continue;
            }
            switch (c) {
            case '\t':
                word("\\tab");
                continue;
            case 0x2028: // line break inside a paragraph
                word("\\line");
                continue;
            // A control symbol ends the control word before it, so the blank that word
            // would be owed is not written: the reader would keep it as text.
            case 0x00A0:
                m_out += "\\~";
                m_needDelim = false;
                continue;
            case 0x00AD:
                m_out += "\\-";
                m_needDelim = false;
                continue;
            case 0x2011:
                m_out += "\\_";
                m_needDelim = false;
                continue;
            default:
                break;
            }
            const int b = toCp1252(c);
            if (b >= 0)
                hexEscape(b);
            else
                unicodeEscape(c);
        }
    }

    // A font name ends at the first ';' and the reader drops raw blanks around it, so those
    // are escaped; control characters go as \'hh, which the reader keeps in a name.
    void appendFontName(const QString& name) {
        const qsizetype n = name.size();
        qsizetype first = 0;
        qsizetype last = n;
        while (first < n && (name.at(first) == u' ' || name.at(first) == u'\t'))
            ++first;
        while (last > first && (name.at(last - 1) == u' ' || name.at(last - 1) == u'\t'))
            --last;
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = name.at(i).unicode();
            const bool edgeBlank = i < first || i >= last;
            if (c >= 0x20 && c < 0x7F && c != ';' && !edgeBlank) {
                if (c == '\\' || c == '{' || c == '}')
                    m_out += '\\';
                m_out += char(c);
                continue;
            }
            const int b = c < 0x20 || c == 0x7F ? int(c) : toCp1252(c);
            if (b >= 0)
                hexEscape(b);
            else
                unicodeEscape(c);
        }
        m_needDelim = false;
    }

    void hexEscape(int b) {
        static const char hex[] = "0123456789abcdef";
        m_out += "\\'";
        m_out += hex[b >> 4];
        m_out += hex[b & 15];
        m_needDelim = false;
    }

    void unicodeEscape(char16_t c) {
        m_out += "\\u";
        m_out += QByteArray::number(int(qint16(c)));
        m_out += '?';
        m_needDelim = false;
    }

    const QTextDocument& m_doc;
    QString m_defaultFamily;
    int m_defaultHalfPoints = 20;
    QStringList m_fonts;
    QHash<QString, int> m_fontIndex;
    QVector<QRgb> m_colors;
    QHash<QRgb, int> m_colorIndex;
    QHash<int, OutProps> m_propsByFormat;
    QByteArray m_out;
    OutProps m_cur;
    bool m_needDelim = false;
};

// ---------------------------------------------------------------------------------------------
// Reader

struct CharProps {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int font = -1;      // -1: the default font (\deff)
    int halfPoints = 0; // 0: the document's default size
    int fg = -1;        // colour table index; -1 or an "auto" entry: no colour
    int bg = -1;

    bool operator==(const CharProps& o) const {
        return bold == o.bold && italic == o.italic && underline == o.underline &&
               strike == o.strike && font == o.font && halfPoints == o.halfPoints && fg == o.fg &&
               bg == o.bg;
    }
    bool operator!=(const CharProps& o) const { return !(*this == o); }
};

enum class Dest : unsigned char { Text, Skip, FontTable, ColorTable };

struct GroupState {
    CharProps chr;
    int uc = 1;
    Dest dest = Dest::Text;
};

// Deeper groups are still balanced but share their parent's state.
constexpr int kMaxDepth = 200;
constexpr int kMaxWordLength = 32;
constexpr qsizetype kMaxShownFamilies = 64;

int codePageForCharset(int charset) {
    switch (charset) {
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    default:
        return 0; // the document's code page
    }
}

QByteArray decoderName(int codePage) {
    switch (codePage) {
    case 437:
        return "IBM437";
    case 850:
        return "IBM850";
    case 932:
        return "Shift_JIS";
    case 936:
        return "GBK";
    case 949:
        return "EUC-KR";
    case 950:
        return "Big5";
    case 10000:
        return "macintosh";
    case 65001:
        return "UTF-8";
    default:
        return "windows-" + QByteArray::number(codePage);
    }
}

class Reader {
public:
    Reader(QByteArrayView bytes, QTextDocument& doc)
        : m_p(bytes.data()), m_end(bytes.data() + bytes.size()), m_cursor(&doc) {}

    void run() {
        m_cursor.beginEditBlock();
        while (m_p < m_end) {
            const char c = *m_p++;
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
                plainByte(uchar(c));
                break;
            }
        }
        flushBytes();
        flushRun();
        // A last \par is the document's own end and adds no empty line.
        m_cursor.endEditBlock();
    }

private:
    // --- groups ---

    void openGroup() {
        flushBytes();
        m_skipChars = 0;
        if (m_stack.size() < kMaxDepth)
            m_stack.push_back(m_st);
        else
            ++m_overflowDepth;
    }

    // False when the outermost group has closed: what follows is not part of the document.
    bool closeGroup() {
        flushBytes();
        m_skipChars = 0;
        if (m_overflowDepth > 0) {
            --m_overflowDepth;
            return true;
        }
        if (m_stack.isEmpty())
            return false;
        if (m_st.dest == Dest::FontTable)
            commitFont();
        m_st = m_stack.takeLast();
        return !m_stack.isEmpty();
    }

    // --- control words and symbols ---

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
        const qsizetype length = m_p - start;
        bool hasParam = false;
        qint64 value = 0;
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
        value = std::clamp<qint64>(value, std::numeric_limits<int>::min(),
                                   std::numeric_limits<int>::max());
        if (length > kMaxWordLength)
            return;
        handleWord(QByteArrayView(start, length), hasParam, int(value));
    }

    void controlSymbol(char c) {
        if (c == '\'') {
            hexByte();
            return;
        }
        if (c == '\r' || c == '\n') { // a backslash before a line end stands for \par
            handleWord("par", false, 0);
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
            textChar(QChar(char16_t(c)));
            break;
        case '~':
            textChar(QChar(0x00A0));
            break;
        case '-':
            textChar(QChar(0x00AD));
            break;
        case '_':
            textChar(QChar(0x2011));
            break;
        case '\t':
            textChar(QChar('\t'));
            break;
        default:
            break;
        }
    }

    void hexByte() {
        const int hi = m_p < m_end ? hexValue(m_p[0]) : -1;
        const int lo = m_p + 1 < m_end ? hexValue(m_p[1]) : -1;
        if (hi < 0 || lo < 0)
            return; // damaged escape: what follows is read as ordinary text
        m_p += 2;
        if (m_skipChars > 0) {
            --m_skipChars;
            return;
        }
        const uchar b = uchar(hi * 16 + lo);
        switch (m_st.dest) {
        case Dest::Text: {
            const int cp = currentCodePage();
            if (!m_bytes.isEmpty() && cp != m_bytesCodePage)
                flushBytes();
            m_bytesCodePage = cp;
            m_bytes.append(char(b));
            break;
        }
        case Dest::FontTable:
            fontNameChar(fromCp1252(b), false);
            break;
        default:
            break;
        }
    }

    enum class Kw : unsigned char {
        Unknown,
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
        Bold,
        Italic,
        Strike,
        UnderlineOn,
        UnderlineOff,
        Font,
        FontSize,
        Fg,
        Bg,
        Deff,
        AnsiCpg,
        CodePage,
        FCharset,
        Red,
        Green,
        Blue,
        Char
    };
    struct Keyword {
        Kw kind = Kw::Unknown;
        int value = 0; // a character for Char, a code page for CodePage
    };

    static Keyword lookup(QByteArrayView w) {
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
            const QByteArray underlines =
                "ul uld uldash uldashd uldashdd uldb ulhwave ulldash ulth "
                "ulthd ulthdash ulthdashd ulthdashdd ulthldash "
                "ululdbwave ulw ulwave";
            for (const QByteArray& n : underlines.split(' '))
                t.insert(n, {Kw::UnderlineOn});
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
            t.insert("ansi", {Kw::CodePage, 1252});
            t.insert("mac", {Kw::CodePage, 10000});
            t.insert("pc", {Kw::CodePage, 437});
            t.insert("pca", {Kw::CodePage, 850});
            const std::pair<const char*, char16_t> chars[] = {
                {"emdash", 0x2014},    {"endash", 0x2013},  {"bullet", 0x2022},
                {"lquote", 0x2018},    {"rquote", 0x2019},  {"ldblquote", 0x201C},
                {"rdblquote", 0x201D}, {"emspace", 0x2003}, {"enspace", 0x2002},
                {"qmspace", 0x2005},   {"zwj", 0x200D},     {"zwnj", 0x200C}};
            for (const auto& [n, c] : chars)
                t.insert(n, {Kw::Char, c});
            return t;
        }();
        return table.value(QByteArray::fromRawData(w.data(), w.size()));
    }

    void handleWord(QByteArrayView w, bool hasParam, int param) {
        const Keyword key = lookup(w);
        if (key.kind == Kw::Bin) {
            // Binary data is never text, whatever the destination.
            if (hasParam && param > 0)
                m_p += std::min<qint64>(param, m_end - m_p);
            return;
        }
        if (m_skipChars > 0) {
            switch (key.kind) {
            case Kw::Par:
            case Kw::Line:
            case Kw::Tab:
            case Kw::Pard:
            case Kw::Plain:
            case Kw::U:
                // Structure is never a stand-in for a character; nor is the next \u.
                m_skipChars = 0;
                break;
            default:
                --m_skipChars;
                return;
            }
        }
        if (m_st.dest == Dest::Skip)
            return;
        flushBytes();

        switch (key.kind) {
        case Kw::FontTable:
            m_st.dest = Dest::FontTable;
            return;
        case Kw::ColorTable:
            m_st.dest = Dest::ColorTable;
            m_colors.clear();
            m_formatCache.clear();
            resetColor();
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
        if (m_st.dest == Dest::ColorTable) {
            if (key.kind == Kw::Red)
                m_red = std::clamp(param, 0, 255);
            else if (key.kind == Kw::Green)
                m_green = std::clamp(param, 0, 255);
            else if (key.kind == Kw::Blue)
                m_blue = std::clamp(param, 0, 255);
            return;
        }

        const bool on = !hasParam || param != 0;
        CharProps& c = m_st.chr;
        switch (key.kind) {
        case Kw::Par:
            paragraph();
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
            c.font = std::max(param, 0);
            break;
        case Kw::FontSize:
            c.halfPoints = std::clamp(param, 0, 3276);
            break;
        case Kw::Fg:
            c.fg = param;
            break;
        case Kw::Bg:
            c.bg = param;
            break;
        case Kw::Deff:
            m_deff = param;
            m_formatCache.clear();
            break;
        case Kw::AnsiCpg:
            if (param > 0 && param < 100000)
                m_docCodePage = param;
            break;
        case Kw::CodePage:
            m_docCodePage = key.value;
            break;
        default:
            break;
        }
    }
    void unicodeChar(int param) {
        int n = param;
        if (n < 0 && n >= -32768)
            n += 65536;
        m_skipChars = m_st.uc;
        if (n < 0x20 && n != '\t')
            return; // out of range or a control character: nothing readable
        if (n > 0xFFFF)
            return;
        if (m_st.dest == Dest::FontTable)
            fontNameChar(QChar(char16_t(n)), false);
        else
            textChar(QChar(char16_t(n)));
    }

    // --- plain text ---

    void plainByte(uchar b) {
        if (m_skipChars > 0) {
            --m_skipChars;
            return;
        }
        switch (m_st.dest) {
        case Dest::Skip:
            return;
        case Dest::FontTable:
            if (b == ';')
                commitFont();
            else
                fontNameChar(fromCp1252(b), b == ' ' || b == '\t');
            return;
        case Dest::ColorTable:
            if (b == ';')
                commitColor();
            return;
        case Dest::Text:
            break;
        }
        if (b >= 0x80) {
            const int cp = currentCodePage();
            if (!m_bytes.isEmpty() && cp != m_bytesCodePage)
                flushBytes();
            m_bytesCodePage = cp;
            m_bytes.append(char(b));
            return;
        }
        if (b < 0x20 && b != '\t')
            return;
        flushBytes();
        textChar(QChar(char16_t(b)));
    }

    int currentCodePage() const {
        const int f = m_st.chr.font >= 0 ? m_st.chr.font : m_deff;
        auto it = m_fonts.constFind(f);
        if (it != m_fonts.constEnd() && it->codePage != 0)
            return it->codePage;
        return m_docCodePage;
    }

    void flushBytes() {
        if (m_bytes.isEmpty())
            return;
        QString text;
        if (m_bytesCodePage == 1252) {
            text = decodeCp1252(m_bytes);
        } else {
            QStringDecoder* dec = decoderFor(m_bytesCodePage);
            text = dec ? dec->decode(m_bytes) : decodeCp1252(m_bytes);
            if (dec)
                dec->resetState();
        }
        m_bytes.clear();
        if (m_st.dest == Dest::Text)
            appendText(text);
    }

    QStringDecoder* decoderFor(int codePage) {
        auto it = m_decoders.find(codePage);
        if (it == m_decoders.end()) {
            // A byte-order mark inside the text is a character like any other.
            auto dec = std::make_shared<QStringDecoder>(
                decoderName(codePage).constData(),
                QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
            it = m_decoders.insert(codePage, dec->isValid() ? dec : nullptr);
        }
        return it->get();
    }

    void textChar(QChar c) {
        if (m_st.dest == Dest::FontTable) {
            fontNameChar(c, false);
            return;
        }
        if (m_st.dest != Dest::Text)
            return;
        flushBytes();
        appendText(QStringView(&c, 1));
    }

    void appendText(QStringView s) {
        QString kept;
        if (!std::all_of(s.begin(), s.end(), [](QChar c) { return isTextChar(c.unicode()); })) {
            kept = s.toString();
            kept.removeIf([](QChar c) { return !isTextChar(c.unicode()); });
            s = kept;
            if (s.isEmpty())
                return;
        }
        // The halves of a surrogate pair may come in two runs of their own: a high half waits
        // for the next character; a half without its partner stands for nothing and goes.
        qsizetype start = 0;
        for (qsizetype i = 0; i < s.size(); ++i) {
            const QChar c = s.at(i);
            if (!c.isSurrogate())
                continue;
            emitText(s.sliced(start, i - start), m_st.chr);
            start = i + 1;
            if (c.isHighSurrogate()) {
                m_highSurrogate = c;
                m_highProps = m_st.chr;
            } else if (!m_highSurrogate.isNull()) {
                const QChar high = m_highSurrogate;
                emitText(QStringView(&high, 1), m_highProps);
                emitText(QStringView(&c, 1), m_st.chr);
            }
        }
        emitText(s.sliced(start), m_st.chr);
    }

    void emitText(QStringView s, const CharProps& props) {
        if (s.isEmpty())
            return;
        if (!s.at(0).isLowSurrogate())
            m_highSurrogate = QChar();
        if (m_pendingPar) {
            flushRun();
            m_cursor.insertBlock(QTextBlockFormat(), formatFor(props));
            m_pendingPar = false;
        }
        if (m_runProps != props) {
            flushRun();
            m_runProps = props;
        }
        m_run.append(s);
        if (s.back().isLowSurrogate())
            m_highSurrogate = QChar();
    }

    // A \par takes effect once something follows it, so that the closing \par that the Windows
    // controls write after the last paragraph does not become an empty line.
    void paragraph() {
        m_highSurrogate = QChar();
        if (m_pendingPar) {
            flushRun();
            m_cursor.insertBlock(QTextBlockFormat(), formatFor(m_st.chr));
        }
        m_pendingPar = true;
    }

    void flushRun() {
        if (m_run.isEmpty())
            return;
        m_cursor.insertText(m_run, formatFor(m_runProps));
        m_run.clear();
    }

    // Handing the document the same format object again spares it hashing the properties.
    QTextCharFormat formatFor(const CharProps& p) {
        for (const auto& [props, format] : std::as_const(m_formatCache)) {
            if (props == p)
                return format;
        }
        const QTextCharFormat f = buildFormat(p);
        if (m_formatCache.size() >= 64)
            m_formatCache.removeFirst();
        m_formatCache.append({p, f});
        return f;
    }

    QTextCharFormat buildFormat(const CharProps& p) {
        QTextCharFormat f;
        if (p.bold)
            f.setFontWeight(QFont::Bold);
        if (p.italic)
            f.setFontItalic(true);
        if (p.underline)
            f.setFontUnderline(true);
        if (p.strike)
            f.setFontStrikeOut(true);
        auto font = m_fonts.constFind(p.font >= 0 ? p.font : m_deff);
        if (font != m_fonts.constEnd() && !font->name.isEmpty()) {
            // The document files formats by a hash that sees every family list alike, and
            // searches formats of equal hash one by one: with thousands of fonts each insert
            // would compare against all of them. The name as plain text tells them apart.
            f.setProperty(kFamilyKeyProperty, font->name);
            // Laying out text looks every family up among the installed fonts, which costs
            // far more per family than reading it. A summary uses a few fonts; past that
            // many, text keeps its font's name for saving but shows in the default font.
            if (m_shownFamilies.contains(font->name) ||
                m_shownFamilies.size() < kMaxShownFamilies) {
                m_shownFamilies.insert(font->name);
                f.setFontFamilies({font->name});
            }
        }
        if (p.halfPoints > 0)
            f.setFontPointSize(p.halfPoints / 2.0);
        if (p.fg >= 0 && p.fg < m_colors.size() && m_colors.at(p.fg).isValid())
            f.setForeground(m_colors.at(p.fg));
        if (p.bg >= 0 && p.bg < m_colors.size() && m_colors.at(p.bg).isValid())
            f.setBackground(m_colors.at(p.bg));
        return f;
    }

    // --- tables ---

    // Blanks written as such around a name are layout; escaped ones belong to the name.
    void fontNameChar(QChar c, bool rawBlank) {
        if (rawBlank && m_fontName.isEmpty())
            return;
        m_fontName.append(c);
        if (!rawBlank)
            m_fontNameEnd = m_fontName.size();
    }

    void commitFont() {
        if (m_fontNum >= 0) {
            Font font;
            font.name = m_fontName.left(m_fontNameEnd);
            font.codePage = codePageForCharset(m_fontCharset);
            m_fonts.insert(m_fontNum, font);
            m_formatCache.clear();
        }
        m_fontNum = -1;
        m_fontCharset = -1;
        m_fontName.clear();
        m_fontNameEnd = 0;
    }

    void resetColor() { m_red = m_green = m_blue = -1; }

    void commitColor() {
        m_formatCache.clear();
        if (m_red < 0 && m_green < 0 && m_blue < 0)
            m_colors.append(QColor()); // "automatic"
        else
            m_colors.append(QColor(std::max(m_red, 0), std::max(m_green, 0), std::max(m_blue, 0)));
        resetColor();
    }

    struct Font {
        QString name;
        int codePage = 0;
    };

    const char* m_p;
    const char* m_end;
    QTextCursor m_cursor;

    QVector<GroupState> m_stack;
    GroupState m_st;
    int m_overflowDepth = 0;
    int m_skipChars = 0;

    QHash<int, Font> m_fonts;
    int m_deff = -1;
    int m_fontNum = -1;
    int m_fontCharset = -1;
    QString m_fontName;
    qsizetype m_fontNameEnd = 0;
    QSet<QString> m_shownFamilies;

    QVector<QColor> m_colors;
    int m_red = -1;
    int m_green = -1;
    int m_blue = -1;

    int m_docCodePage = 1252;
    QByteArray m_bytes;
    int m_bytesCodePage = 1252;
    QHash<int, std::shared_ptr<QStringDecoder>> m_decoders;

    QString m_run;
    CharProps m_runProps;
    QChar m_highSurrogate; // null when no high half waits
    CharProps m_highProps;
    QVector<std::pair<CharProps, QTextCharFormat>> m_formatCache;
    bool m_pendingPar = false;
};

QString plainTextOf(const QByteArray& bytes) {
    QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8.decode(view);
    if (utf8.hasError())
        text = decodeCp1252(view);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QChar('\r'), QChar('\n'));
    text.removeIf([](QChar c) { return c != QChar('\n') && !isTextChar(c.unicode()); });
    dropLoneSurrogates(text);
    return text;
}

} // namespace

QString fontNameOf(const QTextCharFormat& format) {
    // A family set since the read (by the user or a paste) wins over the name kept from it.
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty())
        return families.first();
    return format.stringProperty(kFamilyKeyProperty);
}

QByteArray write(const QTextDocument& document) {
    return Writer(document).run();
}

namespace {

// Where the RTF group starts, or -1 when the bytes are not RTF.
qsizetype rtfStart(QByteArrayView view) {
    qsizetype i = view.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < view.size() &&
           (view[i] == ' ' || view[i] == '\t' || view[i] == '\r' || view[i] == '\n'))
        ++i;
    return view.sliced(i).startsWith("{\\rtf") ? i : -1;
}

} // namespace

bool looksLikeRtf(const QByteArray& bytes) {
    return rtfStart(bytes) >= 0;
}

void read(const QByteArray& bytes, QTextDocument& document) {
    const bool undo = document.isUndoRedoEnabled();
    // Loading is not an edit the user can undo, and the undo records would double the work.
    document.setUndoRedoEnabled(false);
    // Emptying inside the same edit block makes the whole load one replacement of the content,
    // which an editor's layout then does lazily instead of all at once.
    QTextCursor block(&document);
    block.beginEditBlock();
    document.clear();
    try {
        const qsizetype start = rtfStart(bytes);
        if (start >= 0) {
            Reader(QByteArrayView(bytes).sliced(start), document).run();
        } else {
            QTextCursor cursor(&document);
            cursor.insertText(plainTextOf(bytes));
        }
    } catch (...) {
        // Out of memory on absurd input: keep whatever was built.
    }
    block.endEditBlock();
    document.setUndoRedoEnabled(undo);
}

} // namespace platform::rtf
