/*
 * Splits text into the words the spell checker looks up and converts those words to and from a
 * dictionary's byte encoding. spellWords steps through the text by code point and keeps runs of
 * letters, numbers and combining marks, joined across single apostrophes. It skips any run that
 * holds a number. normalizedSpellWord makes the look-up form of a word. DictionaryEncoding picks
 * its conversion from the encoding name once: UTF-8 and Latin-1 are converted directly, and every
 * other name goes through iconv.
 */
#include "platform/spelling/SpellWords.h"

#include <QChar>
#include <cerrno>
#include <iconv.h>

namespace platform {

namespace {

bool isApostrophe(char32_t c) {
    return c == U'\'' || c == U'\u2019';
}

// Reads one code point at i (surrogate pairs as one), and how many units it took.
char32_t codePointAt(QStringView text, qsizetype i, int& units) {
    // units tells the caller how far to step; an unpaired surrogate comes back alone as one unit.
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        units = 2;
        return QChar::surrogateToUcs4(c, text[i + 1]);
    }
    units = 1;
    return c.unicode();
}

bool isWordCore(char32_t c) {
    // Marks count as word characters so combining accents stay inside their word.
    return QChar::isLetterOrNumber(c) || QChar::isMark(c);
}

// Runs one conversion through iconv; false when a character has no place in the target.
bool iconvConvert(const char* to, const char* from, const char* in, size_t inLen,
                  std::string& out) {
    iconv_t cd = iconv_open(to, from);
    // An encoding name that iconv does not know fails the conversion.
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    out.clear();
    char buffer[256];
    char* src = const_cast<char*>(in);
    bool ok = true;
    while (inLen > 0) {
        char* dst = buffer;
        size_t room = sizeof buffer;
        const size_t r = iconv(cd, &src, &inLen, &dst, &room);
        out.append(buffer, static_cast<size_t>(dst - buffer));
        // E2BIG only means the buffer filled up: its bytes are already appended, and the loop goes
        // on from where iconv stopped.
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            ok = false;
            break;
        }
    }
    iconv_close(cd);
    return ok;
}

} // namespace

QList<SpellWord> spellWords(QStringView text) {
    QList<SpellWord> words;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        int units = 1;
        char32_t c = codePointAt(text, i, units);
        if (!isWordCore(c)) {
            i += units;
            continue;
        }
        // A word: letters, digits and marks, joined by single apostrophes between them.
        const qsizetype start = i;
        bool hasDigit = false;
        qsizetype end = i;
        while (i < n) {
            c = codePointAt(text, i, units);
            if (isWordCore(c)) {
                hasDigit = hasDigit || QChar::isNumber(c);
                i += units;
                end = i;
            } else if (isApostrophe(c) && i + 1 < n) {
                int nextUnits = 1;
                if (!isWordCore(codePointAt(text, i + 1, nextUnits)))
                    break;
                i += units;
            } else {
                break;
            }
        }
        // A run with any number, such as "mp3" at 0 with length 3, is stepped over without being
        // added.
        if (!hasDigit)
            words.append({int(start), int(end - start)});
        i = end;
    }
    return words;
}

QString normalizedSpellWord(QStringView word) {
    QString w = word.toString();
    // Only U+2019 is mapped; other quote characters stay as they are.
    w.replace(QChar(0x2019), QLatin1Char('\''));
    return w;
}

DictionaryEncoding::DictionaryEncoding(const QByteArray& name) : m_name(name.trimmed()) {
    const QByteArray n = m_name.toUpper();
    // A blank name or one made only of spaces trims to empty and counts as UTF-8.
    if (n.isEmpty() || n == "UTF-8" || n == "UTF8")
        m_kind = Kind::Utf8;
    else if (n == "ISO8859-1" || n == "ISO-8859-1" || n == "LATIN1")
        m_kind = Kind::Latin1;
    else
        m_kind = Kind::Iconv;
}

bool DictionaryEncoding::encode(const QString& word, std::string& out) const {
    switch (m_kind) {
    case Kind::Utf8:
        out = word.toStdString();
        return true;
    case Kind::Latin1:
        // Each UTF-16 unit is checked first, so no character is replaced during the Latin-1
        // conversion.
        for (const QChar c : word)
            if (c.unicode() > 0xFF)
                return false;
        out = word.toLatin1().toStdString();
        return true;
    case Kind::Iconv: {
        const QByteArray utf8 = word.toUtf8();
        return iconvConvert(m_name.constData(), "UTF-8", utf8.constData(),
                            static_cast<size_t>(utf8.size()), out);
    }
    }
    return false;
}

QString DictionaryEncoding::decode(const std::string& bytes) const {
    switch (m_kind) {
    case Kind::Utf8:
        return QString::fromStdString(bytes);
    case Kind::Latin1:
        return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
    case Kind::Iconv: {
        std::string utf8;
        // A failed conversion decodes to an empty string.
        if (!iconvConvert("UTF-8", m_name.constData(), bytes.data(), bytes.size(), utf8))
            return QString();
        return QString::fromStdString(utf8);
    }
    }
    return QString();
}

} // namespace platform
