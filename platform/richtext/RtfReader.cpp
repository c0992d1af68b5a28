#include "platform/richtext/RtfReader.h"

#include "platform/core/Cp1252.h"
#include "platform/richtext/Rtf.h"
#include "platform/richtext/RtfShared.h"

#include <QStringDecoder>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <limits>

namespace platform::rtf {

namespace {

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

// Deeper groups are still balanced but share their parent's state.
constexpr int kMaxDepth = 200;
constexpr int kMaxWordLength = 32;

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

} // namespace

QString plainTextOf(QByteArrayView view) {
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    // Stateless: a sequence cut off at the end is an error like any other, not a character
    // held back for more bytes that never come (which would lose a last Windows-1252 letter).
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(view);
    if (utf8.hasError())
        text = cp1252::decode(view.data(), view.size());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QChar('\r'), QChar('\n'));
    text.removeIf([](QChar c) { return c != QChar('\n') && !isTextChar(c.unicode()); });
    dropLoneSurrogates(text);
    return text;
}

qsizetype rtfStart(QByteArrayView view) {
    qsizetype i = view.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < view.size() &&
           (view[i] == ' ' || view[i] == '\t' || view[i] == '\r' || view[i] == '\n'))
        ++i;
    return view.sliced(i).startsWith("{\\rtf") ? i : -1;
}

Reader::Reader(QByteArrayView bytes, QTextDocument& doc)
    : m_p(bytes.data()), m_end(bytes.data() + bytes.size()), m_builder(doc, m_tables) {}

void Reader::run() {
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
    m_builder.finish();
}

// --- groups ---

void Reader::openGroup() {
    flushBytes();
    m_skipChars = 0;
    if (m_stack.size() < kMaxDepth)
        m_stack.push_back(m_st);
    else
        ++m_overflowDepth;
}

// False when the outermost group has closed: what follows is not part of the document.
bool Reader::closeGroup() {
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

void Reader::controlWord() {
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
    value =
        std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    if (length > kMaxWordLength)
        return;
    handleWord(QByteArrayView(start, length), hasParam, int(value));
}

void Reader::controlSymbol(char c) {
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

void Reader::hexByte() {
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
    case Dest::Text:
        queueByte(b);
        break;
    case Dest::FontTable:
        fontNameChar(cp1252::toChar(b), false);
        break;
    default:
        break;
    }
}

void Reader::unicodeChar(int param) {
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

void Reader::plainByte(uchar b) {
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
            fontNameChar(cp1252::toChar(b), b == ' ' || b == '\t');
        return;
    case Dest::ColorTable:
        if (b == ';')
            commitColor();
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
    textChar(QChar(char16_t(b)));
}

// Bytes of text wait until the run of them ends, so that a character of several bytes is
// decoded whole; a change of code page ends the run.
void Reader::queueByte(uchar b) {
    const int cp = currentCodePage();
    if (!m_pending.isEmpty() && cp != m_pending.codePage())
        flushBytes();
    m_pending.append(char(b), cp);
}

int Reader::currentCodePage() const {
    const int f = m_st.chr.font >= 0 ? m_st.chr.font : m_tables.defaultFont;
    auto it = m_tables.fonts.constFind(f);
    if (it != m_tables.fonts.constEnd() && it->codePage != 0)
        return it->codePage;
    return m_docCodePage;
}

void Reader::flushBytes() {
    if (m_pending.isEmpty())
        return;
    const QString text = m_pending.take();
    if (m_st.dest == Dest::Text)
        m_builder.appendText(text, m_st.chr);
}

void Reader::textChar(QChar c) {
    if (m_st.dest == Dest::FontTable) {
        fontNameChar(c, false);
        return;
    }
    if (m_st.dest != Dest::Text)
        return;
    flushBytes();
    m_builder.appendText(QStringView(&c, 1), m_st.chr);
}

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
