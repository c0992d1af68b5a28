#include "platform/richtext/RtfDocumentBuilder.h"

#include "platform/richtext/RtfShared.h"

#include <QTextBlockFormat>
#include <QTextDocument>

#include <algorithm>

namespace platform::rtf {

namespace {

constexpr qsizetype kMaxShownFamilies = 64;

} // namespace

DocumentBuilder::DocumentBuilder(QTextDocument& doc, const DocumentTables& tables)
    : m_tables(tables), m_cursor(&doc) {
    m_cursor.beginEditBlock();
}

void DocumentBuilder::appendText(QStringView s, const CharProps& props) {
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
        emitText(s.sliced(start, i - start), props);
        start = i + 1;
        if (c.isHighSurrogate()) {
            m_highSurrogate = c;
            m_highProps = props;
        } else if (!m_highSurrogate.isNull()) {
            const QChar high = m_highSurrogate;
            emitText(QStringView(&high, 1), m_highProps);
            emitText(QStringView(&c, 1), props);
        }
    }
    emitText(s.sliced(start), props);
}

void DocumentBuilder::emitText(QStringView s, const CharProps& props) {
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
void DocumentBuilder::paragraph(const CharProps& props) {
    m_highSurrogate = QChar();
    if (m_pendingPar) {
        flushRun();
        m_cursor.insertBlock(QTextBlockFormat(), formatFor(props));
    }
    m_pendingPar = true;
}

void DocumentBuilder::flushRun() {
    if (m_run.isEmpty())
        return;
    m_cursor.insertText(m_run, formatFor(m_runProps));
    m_run.clear();
}

// Handing the document the same format object again spares it hashing the properties.
QTextCharFormat DocumentBuilder::formatFor(const CharProps& p) {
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

QTextCharFormat DocumentBuilder::buildFormat(const CharProps& p) {
    QTextCharFormat f;
    if (p.bold)
        f.setFontWeight(QFont::Bold);
    if (p.italic)
        f.setFontItalic(true);
    if (p.underline)
        f.setFontUnderline(true);
    if (p.strike)
        f.setFontStrikeOut(true);
    auto font = m_tables.fonts.constFind(p.font >= 0 ? p.font : m_tables.defaultFont);
    if (font != m_tables.fonts.constEnd() && !font->name.isEmpty()) {
        // The document files formats by a hash that sees every family list alike, and
        // searches formats of equal hash one by one: with thousands of fonts each insert
        // would compare against all of them. The name as plain text tells them apart.
        f.setProperty(kFamilyKeyProperty, font->name);
        // Laying out text looks every family up among the installed fonts, which costs
        // far more per family than reading it. A summary uses a few fonts; past that
        // many, text keeps its font's name for saving but shows in the default font.
        if (m_shownFamilies.contains(font->name) || m_shownFamilies.size() < kMaxShownFamilies) {
            m_shownFamilies.insert(font->name);
            f.setFontFamilies({font->name});
        }
    }
    if (p.halfPoints > 0)
        f.setFontPointSize(p.halfPoints / 2.0);
    if (p.fg >= 0 && p.fg < m_tables.colors.size() && m_tables.colors.at(p.fg).isValid())
        f.setForeground(m_tables.colors.at(p.fg));
    if (p.bg >= 0 && p.bg < m_tables.colors.size() && m_tables.colors.at(p.bg).isValid())
        f.setBackground(m_tables.colors.at(p.bg));
    return f;
}

void DocumentBuilder::finish() {
    flushRun();
    // A last \par is the document's own end and adds no empty line.
    m_cursor.endEditBlock();
}

} // namespace platform::rtf
