#include "platform/richtext/Rtf.h"

#include "platform/core/Cp1252.h"
#include "platform/richtext/RtfShared.h"

#include <QColor>
#include <QHash>
#include <QTextBlock>
#include <QTextDocument>
#include <QVector>

#include <algorithm>

namespace platform::rtf {

namespace {

// The Windows-1252 byte for a character, or -1. C1 controls go out as \u so that no reader
// takes them for the printable characters of the code page.
int toCp1252(char16_t c) {
    return c >= 0x80 && c < 0xA0 ? -1 : cp1252::toByte(c);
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

// Writes a document in two passes: the first builds the font and colour tables from what the
// text uses, the second writes the tables and then the text, switching formats between runs.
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

} // namespace platform::rtf
