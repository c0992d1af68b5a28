/*
 * Converts text between file bytes and QString, and reads and writes whole text files as lines.
 * decodeText picks the encoding from a byte-order mark, else from whether the bytes are valid
 * UTF-8, else Windows-1252; encodeText writes a text back in the encoding it was read in.
 * toWindows1252 maps each character through cp1252::toByte, then through similarByte, and finally
 * falls back to '?'. readTextLines decodes the whole file before splitLines cuts it;
 * writeTextLines joins lines with CR LF and hands the encoded bytes to writeWholeFile.
 */
#include "platform/files/TextFile.h"

#include "platform/core/Cp1252.h"
#include "platform/files/FileWrite.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace platform {

namespace {

// Characters whose similar form is not found by decomposition.
int bestFitByte(char16_t c) {
    // Returns a byte for a few fixed characters and -1 for every other one, which sends
    // similarByte on to Unicode decomposition.
    switch (c) {
    case 0x0110: // Đ
        return 'D';
    case 0x0111: // đ
    case 0x0221:
        return 'd';
    case 0x0126:
        return 'H';
    case 0x0127:
        return 'h';
    case 0x0131: // dotless i
        return 'i';
    case 0x0141:
        return 'L';
    case 0x0142:
        return 'l';
    case 0x0166:
        return 'T';
    case 0x0167:
        return 't';
    case 0x0180:
        return 'b';
    case 0x01E4:
        return 'G';
    case 0x01E5:
        return 'g';
    case 0x2010: // hyphen
    case 0x2011: // non-breaking hyphen
    case 0x2012: // figure dash
    case 0x2212: // minus
        return '-';
    case 0x2015:
        return 0x97;
    case 0x2032: // prime
    case 0x2035:
        return '\'';
    case 0x2033:
        return '"';
    case 0x2044: // fraction slash
        return '/';
    case 0x2000:
    case 0x2001:
    case 0x2002:
    case 0x2003:
    case 0x2004:
    case 0x2005:
    case 0x2006:
    case 0x2007:
    case 0x2008:
    case 0x2009:
    case 0x200A:
    case 0x202F:
    case 0x205F:
    case 0x3000:
        return ' ';
    default:
        return -1;
    }
}

int similarByte(char16_t c) {
    // The fixed table is tried before decomposition, so its entries win over whatever NFKD would
    // give.
    const int fixed = bestFitByte(c);
    if (fixed >= 0)
        return fixed;
    const QString decomposed = QString(QChar(c)).normalized(QString::NormalizationForm_KD);
    // A compatibility form that decomposes to one other character, e.g. fullwidth U+FF21 to 'A',
    // takes that character's byte when the code page has it.
    if (decomposed.size() == 1 && decomposed.at(0).unicode() != c) {
        const int b = cp1252::toByte(decomposed.at(0).unicode());
        if (b >= 0)
            return b;
    }
    // NFKD of U+0101 is 'a' followed by U+0304, a non-spacing mark, so this branch gives 'a'; a
    // single-character decomposition leaves the loop empty and marksOnly true.
    if (decomposed.size() >= 1) {
        // The base letter of a letter with marks, when the marks are all that is added.
        bool marksOnly = true;
        for (int i = 1; i < decomposed.size(); ++i) {
            if (decomposed.at(i).category() != QChar::Mark_NonSpacing)
                marksOnly = false;
        }
        // An unchanged first character is skipped: the caller reaches this point only after toByte
        // has already failed on it.
        if (marksOnly && decomposed.at(0).unicode() != c) {
            const int b = cp1252::toByte(decomposed.at(0).unicode());
            if (b >= 0)
                return b;
        }
    }
    // -1 makes toWindows1252 write '?'.
    return -1;
}

} // namespace

bool isValidUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    // Any invalid sequence anywhere in the array sets the error, so a single stray Windows-1252
    // byte sends the whole text to Windows-1252.
    return !decoder.hasError();
}

QString fromWindows1252(const QByteArray& bytes) {
    return cp1252::decode(bytes.constData(), bytes.size());
}

QByteArray toWindows1252(const QString& text) {
    QByteArray bytes;
    // Each UTF-16 unit gives at most one byte, and a surrogate pair gives one, so the text's size
    // is an upper bound.
    bytes.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // A character the code page has keeps its own byte; only the others go through surrogate
        // handling and similarByte.
        int b = cp1252::toByte(c);
        if (b < 0 && QChar::isHighSurrogate(c) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            // One replacement for the whole character, not one per half.
            ++i;
            bytes.append('?');
            continue;
        }
        if (b < 0)
            b = similarByte(c);
        bytes.append(b < 0 ? '?' : char(b));
    }
    return bytes;
}

namespace {
// Decodes what follows a byte-order mark. The mark is already cut off, so a U+FEFF that
// starts the rest is text and stays (Qt's decoders would drop it as a second mark).
// Half a surrogate pair in UTF-16 is read as U+FFFD, as a bad sequence is in UTF-8; Qt's
// decoder passes it on, and no encoding could write it back.
QString decodeAfterMark(QStringConverter::Encoding encoding, QByteArrayView bytes) {
    QStringDecoder decoder(encoding, QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    // A valid pair is stepped over whole; a lone half becomes U+FFFD. A high surrogate followed by
    // 'a' reads as U+FFFD then 'a'.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            text[i] = QChar(QChar::ReplacementCharacter);
    }
    return text;
}
} // namespace

DecodedText decodeText(const QByteArray& bytes) {
    DecodedText result;
    const QByteArrayView view(bytes);
    // The UTF-8 mark is itself valid UTF-8, so the marks must be tested before isValidUtf8 for
    // Utf8Bom to be chosen.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        result.encoding = TextEncoding::Utf8Bom;
        result.text = decodeAfterMark(QStringConverter::Utf8, view.sliced(3));
    } else if (bytes.startsWith("\xFF\xFE")) {
        result.encoding = TextEncoding::Utf16LE;
        result.text = decodeAfterMark(QStringConverter::Utf16LE, view.sliced(2));
    } else if (bytes.startsWith("\xFE\xFF")) {
        result.encoding = TextEncoding::Utf16BE;
        result.text = decodeAfterMark(QStringConverter::Utf16BE, view.sliced(2));
    } else if (isValidUtf8(bytes)) {
        result.encoding = TextEncoding::Utf8;
        result.text = QString::fromUtf8(bytes);
    } else {
        result.encoding = TextEncoding::Windows1252;
        result.text = fromWindows1252(bytes);
    }
    return result;
}

QByteArray encodeText(const QString& text, TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Utf8:
        // Without a mark, a text that starts with U+FEFF would read as marked and lose it.
        if (text.startsWith(QChar(0xFEFF)))
            return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        return text.toUtf8();
    case TextEncoding::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case TextEncoding::Utf16LE: {
        QStringEncoder encoder(QStringEncoder::Utf16LE);
        return QByteArray("\xFF\xFE") + QByteArray(encoder.encode(text));
    }
    case TextEncoding::Utf16BE: {
        QStringEncoder encoder(QStringEncoder::Utf16BE);
        return QByteArray("\xFE\xFF") + QByteArray(encoder.encode(text));
    }
    case TextEncoding::Windows1252:
        return toWindows1252(text);
    }
    // Reached only for a value outside the enum's five cases.
    return text.toUtf8();
}

// "a\r\nb\n" gives ["a", "b"]; "a\n\nb" gives ["a", "", "b"]; an empty text gives no lines.
QStringList splitLines(const QString& text) {
    QStringList lines;
    int start = 0;
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            lines.append(text.mid(start, i - start));
            // CR LF is one ending; without this step the LF would end an empty line of its own.
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
            start = i + 1;
        }
    }
    // Text after the last break becomes the last line; text ending in a break adds nothing more.
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

bool readTextLines(const QString& path, QStringList* lines, TextEncoding* encoding,
                   QString* error) {
    QFile file(path);
    // On failure only the error is set, and only when a pointer is given; lines and encoding keep
    // their values.
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // The encoding is chosen once for the whole file, so a single invalid UTF-8 byte anywhere
    // decodes every line as Windows-1252.
    const DecodedText decoded = decodeText(file.readAll());
    if (lines)
        *lines = splitLines(decoded.text);
    if (encoding)
        *encoding = decoded.encoding;
    return true;
}

bool writeTextLines(const QString& path, const QStringList& lines, TextEncoding encoding,
                    QString* error) {
    QString text;
    qsizetype size = 0;
    // Two more units per line for the CR LF that follows it, so the text is allocated once.
    for (const QString& line : lines)
        size += line.size() + 2;
    text.reserve(size);
    for (const QString& line : lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    // The last line also ends in CR LF, so reading the file back through splitLines gives the same
    // lines.
    return writeWholeFile(path, encodeText(text, encoding), error);
}

} // namespace platform
