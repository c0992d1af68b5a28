// The RTF writer on documents the editor can hold, built from the input: text with every kind
// of character the writer treats specially, in runs of any mix of styles, sizes, colours and
// font names. Saving and loading must give back the text (less what RTF cannot carry) and its
// attributes, and saving again the same bytes.

#include "FuzzSupport.h"

#include "platform/richtext/Rtf.h"

#include <QTextCursor>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>

namespace {

// Characters the writer escapes, replaces by control words or symbols, encodes, or drops.
const char16_t kChars[] = {
    u'a',   u'Z',   u'0',   u' ',   u'\\',  u'{',   u'}',   u';',   u'?',   u'\t',  0x2028, 0x00A0,
    0x00AD, 0x2011, 0x00E9, 0x20AC, 0x03B1, 0x0081, 0x00FF, 0xFFFC, 0x0001, 0x007F, 0xD83D, 0xDE00,
    0x4E2D, 0x200D, 0xFEFF, 0x2029, u'\'',  u'*',   u'-',   u'_',   u'~',   u'\n',
};

const char* const kFonts[] = {
    "",
    "DejaVu Serif",
    "Foo;Bar",
    " Lead",
    "Trail ",
    "Tab\tName",
    "Ctl\x01x",
    "Back\\{}",
    "Caf\xc3\xa9",
    "\xe2\x82\xac",
    "Semi;",
    "Obj\xef\xbf\xbc",
    "a b  c",
    "\\par x",
    "\\'41",
    "\xf0\x9f\x98\x80",
};

// Characters that RTF, as this program writes it, does not carry.
bool dropped(const QString& text, qsizetype i) {
    // Tab and newline are kept, other controls, DEL and U+FFFC are dropped, and a surrogate
    // survives only as half of a pair: D83D DE00 keeps both units, while D83D followed by 'a'
    // drops D83D.
    const char16_t c = text.at(i).unicode();
    if (c == u'\t' || c == u'\n')
        return false;
    if (c < 0x20 || c == 0x7F || c == 0xFFFC)
        return true;
    if (QChar::isHighSurrogate(c))
        return !(i + 1 < text.size() && text.at(i + 1).isLowSurrogate());
    if (QChar::isLowSurrogate(c))
        return !(i > 0 && text.at(i - 1).isHighSurrogate());
    return false;
}

// Hands out the input one byte at a time and yields 0 once the bytes run out, so an operation cut
// short by the end still completes with zeros.
class Input {
public:
    Input(const uint8_t* data, size_t size) : m_p(data), m_end(data + size) {}
    bool atEnd() const { return m_p >= m_end; }
    int next() { return m_p < m_end ? *m_p++ : 0; }

private:
    const uint8_t* m_p;
    const uint8_t* m_end;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::ensureGuiApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024)
        return 0;
    fuzz::ensureGuiApplication();
    using namespace platform;

    QTextDocument original;
    QFont defaultFont(QStringLiteral("DejaVu Sans"));
    defaultFont.setPointSize(10);
    original.setDefaultFont(defaultFont);
    QTextCursor cursor(&original);
    QTextCharFormat format;
    Input in(data, size);
    while (!in.atEnd()) {
        // Each op byte picks one edit: 0 to 2 insert a run (three chances in eight), 3 toggles a
        // style, 4 sets the size, 5 and 6 set the colours, and 7 sets the font. The format
        // persists across later runs until changed.
        const int op = in.next();
        switch (op % 8) {
        case 0:
        case 1:
        case 2: { // a run of text
            QString run;
            // Runs hold 1 to 12 characters; a '\n' or U+2029 among them starts a new paragraph.
            const int length = 1 + in.next() % 12;
            for (int i = 0; i < length; ++i)
                run += QChar(kChars[in.next() % std::size(kChars)]);
            cursor.insertText(run, format);
            break;
        }
        case 3: {
            const int which = in.next() % 4;
            if (which == 0)
                format.setFontWeight(format.fontWeight() > QFont::Medium ? QFont::Normal
                                                                         : QFont::Bold);
            else if (which == 1)
                format.setFontItalic(!format.fontItalic());
            else if (which == 2)
                format.setFontUnderline(!format.fontUnderline());
            else
                format.setFontStrikeOut(!format.fontStrikeOut());
            break;
        }
        case 4: {
            // Two bytes give 0 to 2047 half points: bytes 3 and 5 give 3*8+5 = 29, which is 14.5
            // pt. Zero clears the size, leaving the 10 pt default.
            const int halfPoints = in.next() * 8 + in.next() % 8;
            if (halfPoints == 0)
                format.clearProperty(QTextFormat::FontPointSize);
            else
                format.setFontPointSize(halfPoints / 2.0);
            break;
        }
        case 5:
        case 6: {
            const int property =
                op % 8 == 5 ? QTextFormat::ForegroundBrush : QTextFormat::BackgroundBrush;
            // One value in four clears the brush; otherwise three more bytes give red, green and
            // blue.
            if (in.next() % 4 == 0)
                format.clearProperty(property);
            else
                format.setProperty(property, QBrush(QColor(in.next(), in.next(), in.next())));
            break;
        }
        case 7: {
            const QString name = QString::fromUtf8(kFonts[in.next() % std::size(kFonts)]);
            if (name.isEmpty())
                format.clearProperty(QTextFormat::FontFamilies);
            else
                format.setFontFamilies({name});
            break;
        }
        }
    }

    const QByteArray saved = rtf::write(original);
    QTextDocument copy;
    // The copy gets the same default font as the original, so the defaults that viewOf fills in
    // match on both sides.
    copy.setDefaultFont(defaultFont);
    rtf::read(saved, copy);

    // What is expected back: the original less the characters RTF does not carry.
    const fuzz::DocumentView source = fuzz::viewOf(original);
    fuzz::DocumentView expected;
    for (qsizetype i = 0; i < source.text.size(); ++i) {
        if (dropped(source.text, i))
            continue;
        expected.text += source.text.at(i);
    }
    // Formats are listed per character, a paragraph end adding "|" after its block's.
    qsizetype f = 0;
    // f walks source.formats, which has one entry per character plus one per paragraph end, and i
    // runs to size to take the last block's end. For example, text "a<U+0001>\nb" has formats [a,
    // 01, end, b, end] and gives [a, end, b, end].
    for (qsizetype i = 0; i <= source.text.size(); ++i) {
        if (i == source.text.size() || source.text.at(i) == u'\n') {
            expected.formats << source.formats.value(f++);
            continue;
        }
        if (!dropped(source.text, i))
            expected.formats << source.formats.value(f);
        ++f;
    }

    const fuzz::DocumentView got = fuzz::viewOf(copy);
    FUZZ_CHECK(got.text == expected.text,
               QStringLiteral("expected: %1\ngot: %2\nsaved: %3")
                   .arg(fuzz::excerpt(expected.text), fuzz::excerpt(got.text),
                        QString::fromLatin1(saved.left(600))));
    if (got.formats != expected.formats) {
        // Finds the first index where the lists differ, so the report names where the attributes
        // diverged.
        qsizetype i = 0;
        while (i < got.formats.size() && i < expected.formats.size() &&
               got.formats[i] == expected.formats[i])
            ++i;
        fuzz::fail(__FILE__, __LINE__, "got.formats == expected.formats",
                   QStringLiteral("at %1: expected %2, got %3\ntext: %4\nsaved: %5")
                       .arg(i)
                       .arg(expected.formats.value(i), got.formats.value(i),
                            fuzz::excerpt(expected.text), QString::fromLatin1(saved.left(600))));
    }
    // Writing what was read back must reproduce the first save byte for byte, so that a reloaded
    // summary saves unchanged.
    const QByteArray again = rtf::write(copy);
    FUZZ_CHECK(again == saved, QStringLiteral("first save: %1\nsecond save: %2")
                                   .arg(QString::fromLatin1(saved.left(600)),
                                        QString::fromLatin1(again.left(600))));
    return 0;
}
