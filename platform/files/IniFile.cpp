/*
 * Reads an INI file into a Content that keeps every line as its original bytes, with its own line
 * ending and a flag for whether it decoded as UTF-8, plus a map from folded section names to their
 * keys. Each key records its line and the byte offsets of its value. Reads answer from that parsed
 * map. Each write reads the file from disk again, splices new bytes into the affected line or
 * appends lines, serializes, saves through writeWholeFile, and then parses the written bytes so
 * the map matches the disk. Untouched lines go back out byte for byte, and a failed read or write
 * throws an Error.
 */
#include "platform/files/IniFile.h"

#include "platform/core/Cp1252.h"
#include "platform/core/Error.h"
#include "platform/files/FileWrite.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <limits>

namespace platform {

namespace {

const QByteArray kBom = QByteArrayLiteral("\xEF\xBB\xBF");

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// Strict check: overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
bool isValidUtf8(const char* data, qsizetype size) {
    const auto* s = reinterpret_cast<const unsigned char*>(data);
    qsizetype i = 0;
    while (i < size) {
        const unsigned c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int length;
        char32_t cp;
        char32_t smallest;
        if ((c & 0xE0) == 0xC0) {
            length = 2;
            cp = c & 0x1F;
            smallest = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3;
            cp = c & 0x0F;
            smallest = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4;
            cp = c & 0x07;
            smallest = 0x10000;
        } else {
            return false;
        }
        // A sequence cut off by the end of the data is invalid.
        if (size - i < length)
            return false;
        for (int k = 1; k < length; ++k) {
            const unsigned cc = s[i + k];
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (cp < smallest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

// Only the file's first bytes can be a byte-order mark; anywhere else U+FEFF is part of a name
// or value and is kept.
QString decode(const QByteArray& bytes, bool utf8) {
    if (!utf8)
        return cp1252::decode(bytes.constData(), bytes.size());
    // Any BOM at the start of the file was already stripped by parse, so ConvertInitialBom keeps a
    // leading U+FEFF on a line as a character instead of dropping it.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                       QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

// The bytes of a line whose value is replaced. A line keeps the encoding it was read in, so
// the rest of it reads as before: UTF-8 stays UTF-8; a Windows-1252 line takes the value in
// Windows-1252. Only when that cannot be (the code page lacks a character, or the bytes would
// then pass for UTF-8 and read differently) does the whole line go over to UTF-8, which reads
// back as the same text.
QByteArray replacedLine(const QByteArray& head, const QString& value, const QByteArray& tail,
                        bool utf8) {
    if (utf8)
        return head + value.toUtf8() + tail;
    QByteArray bytes = head;
    bool fits = true;
    for (const QChar ch : value) {
        const int b = cp1252::toByte(ch.unicode());
        if (b < 0) {
            fits = false;
            break;
        }
        bytes += char(b);
    }
    bytes += tail;
    // Pure ASCII reads the same under either encoding, so it can always stay as it is.
    bool ascii = true;
    for (const char c : std::as_const(bytes))
        ascii = ascii && uchar(c) < 0x80;
    // parse picks a line's encoding by whether its bytes are valid UTF-8. For example, the value
    // "Ã©" in Windows-1252 is C3 A9, which would read back as "é", so that line must switch to
    // UTF-8.
    if (fits && (ascii || !isValidUtf8(bytes.constData(), bytes.size())))
        return bytes;
    // Head and tail are converted from Windows-1252 so the whole line becomes consistent UTF-8.
    return decode(head, false).toUtf8() + value.toUtf8() + decode(tail, false).toUtf8();
}

// Names compare trimmed and case-folded, so "[ Main ]" and "[main]" name the same section.
QString nameId(const QString& name) {
    return name.trimmed().toCaseFolded();
}

// Accepts only an optional '-' followed by digits; there is no '+' and no spaces. An empty string
// or a lone "-" fails. The magnitude may reach INT_MAX + 1, so "-2147483648" parses, while
// "2147483648" is rejected by the positive check below. The bail-out inside the loop keeps qint64
// from overflowing on long digit runs.
bool parseInteger(const QString& text, int* out) {
    qsizetype i = 0;
    const bool negative = !text.isEmpty() && text.at(0) == QLatin1Char('-');
    if (negative)
        i = 1;
    if (i >= text.size())
        return false;
    qint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        const char16_t ch = text.at(i).unicode();
        if (ch < u'0' || ch > u'9')
            return false;
        magnitude = magnitude * 10 + (ch - u'0');
        if (magnitude > qint64(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    const qint64 value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<int>::max())
        return false;
    *out = int(value);
    return true;
}

// A value cannot span lines in this format; a line break in it would start a new line.
QString singleLine(const QString& value) {
    QString result = value;
    result.replace(QLatin1Char('\r'), QLatin1Char(' '));
    result.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return result;
}

// The message is "Unable to write to <path>", then CRLF, then the system's reason.
Error refused(const QString& path, const QString& reason) {
    return Error(QStringLiteral("Unable to write to ") + path + QStringLiteral("\r\n") + reason);
}

} // namespace

// A file that is missing or unreadable leaves the content empty, and every read then returns its
// default.
IniFile::IniFile(const QString& path) : m_path(path) {
    QByteArray bytes;
    if (readFromDisk(&bytes))
        m_content = parse(bytes);
}

// A missing file counts as success with no bytes, so the first write creates it. Only a directory
// or an open or read error fails.
bool IniFile::readFromDisk(QByteArray* bytes, QString* reason) const {
    bytes->clear();
    const QFileInfo info(m_path);
    if (!info.exists())
        return true;
    if (info.isDir()) {
        if (reason)
            *reason = QStringLiteral("Is a directory");
        return false;
    }
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (reason)
            *reason = file.errorString();
        return false;
    }
    *bytes = file.readAll();
    if (file.error() == QFileDevice::NoError)
        return true;
    if (reason)
        *reason = file.errorString();
    return false;
}

// Splits the bytes into lines and indexes them. Only lines inside the first occurrence of a
// section header feed the key map.
IniFile::Content IniFile::parse(const QByteArray& bytes) {
    Content content;
    qsizetype pos = 0;
    if (bytes.startsWith(kBom)) {
        content.bom = true;
        pos = kBom.size();
    }
    // New lines take the first line's break style: a bare "\n" when the first break has no '\r',
    // otherwise Content's default eol stays.
    const qsizetype firstBreak = bytes.indexOf('\n', pos);
    if (firstBreak >= 0 && !(firstBreak > pos && bytes.at(firstBreak - 1) == '\r'))
        content.eol = QByteArrayLiteral("\n");

    QString current; // id of the section the lines belong to
    bool inSection = false;
    while (pos < bytes.size()) {
        Line line;
        const qsizetype lineBreak = bytes.indexOf('\n', pos);
        if (lineBreak < 0) {
            line.text = bytes.mid(pos);
            pos = bytes.size();
        } else {
            qsizetype textEnd = lineBreak;
            if (textEnd > pos && bytes.at(textEnd - 1) == '\r')
                --textEnd;
            line.text = bytes.mid(pos, textEnd - pos);
            // eol holds "\r\n", "\n", or nothing for a final line without a break, so serialize
            // reproduces the file exactly.
            line.eol = bytes.mid(textEnd, lineBreak + 1 - textEnd);
            pos = lineBreak + 1;
        }
        // The encoding is decided per line, so a file may mix UTF-8 and Windows-1252 lines.
        line.utf8 = isValidUtf8(line.text.constData(), line.text.size());
        const int index = int(content.lines.size());
        content.lines.push_back(line);

        const QByteArray& text = line.text;
        int begin = 0;
        int end = int(text.size());
        while (begin < end && isBlank(text.at(begin)))
            ++begin;
        while (end > begin && isBlank(text.at(end - 1)))
            --end;
        // Blank lines and ';' comments stay in lines, so they survive rewriting, but carry no
        // data.
        if (begin == end || text.at(begin) == ';')
            continue;

        if (text.at(begin) == '[') {
            const int close = int(text.indexOf(']', begin + 1));
            if (close < 0)
                continue; // not a header: the lines below stay in the section above
            current = nameId(decode(text.mid(begin + 1, close - begin - 1), line.utf8));
            // A repeated header starts a block that lookups never see; the first one counts.
            inSection = !content.sections.contains(current);
            if (inSection)
                content.sections.insert(current, Section{index, -1, {}});
            continue;
        }

        // A line without '=' is ignored, and so is one before any header or under a repeated
        // header.
        const int equals = int(text.indexOf('=', begin));
        if (equals < 0 || !inSection)
            continue;
        int nameEnd = equals;
        while (nameEnd > begin && isBlank(text.at(nameEnd - 1)))
            --nameEnd;
        if (nameEnd == begin)
            continue;
        Section& section = content.sections[current];
        // lastKey moves even for duplicate keys, so inserted keys land after the section's last
        // key-like line.
        section.lastKey = index;
        const QString key = nameId(decode(text.mid(begin, nameEnd - begin), line.utf8));
        // The first occurrence of a key wins; later duplicates are kept as text only.
        if (section.keys.contains(key))
            continue;
        int valueBegin = equals + 1;
        while (valueBegin < end && isBlank(text.at(valueBegin)))
            ++valueBegin;
        const int valueEnd = qMax(valueBegin, end);
        // Offsets are byte positions in line.text. Trailing blanks fall after valueEnd, so a
        // replacement keeps them in the tail.
        section.keys.insert(key,
                            Key{index, valueBegin, valueEnd,
                                decode(text.mid(valueBegin, valueEnd - valueBegin), line.utf8)});
    }
    return content;
}

// With an unchanged Content this returns exactly the bytes parse was given.
QByteArray IniFile::serialize(const Content& content) {
    QByteArray bytes;
    if (content.bom)
        bytes += kBom;
    for (const Line& line : content.lines) {
        bytes += line.text;
        bytes += line.eol;
    }
    return bytes;
}

const IniFile::Key* IniFile::find(const QString& section, const QString& key) const {
    const auto s = m_content.sections.constFind(nameId(section));
    if (s == m_content.sections.constEnd())
        return nullptr;
    const auto k = s->keys.constFind(nameId(key));
    return k == s->keys.constEnd() ? nullptr : &*k;
}

bool IniFile::SectionExists(const QString& section) const {
    return m_content.sections.contains(nameId(section));
}

bool IniFile::ValueExists(const QString& section, const QString& key) const {
    return find(section, key) != nullptr;
}

QString IniFile::ReadString(const QString& section, const QString& key,
                            const QString& defaultValue) const {
    const Key* found = find(section, key);
    return found ? found->value : defaultValue;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const {
    const Key* found = find(section, key);
    int value = 0;
    return found && parseInteger(found->value, &value) ? value : defaultValue;
}

// Any nonzero integer is true; text such as "true" is not an integer and gives the default.
bool IniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const {
    const Key* found = find(section, key);
    int value = 0;
    return found && parseInteger(found->value, &value) ? value != 0 : defaultValue;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    // Start from what is on disk now, so that keys another writer stored since we read the
    // file are not lost.
    QByteArray current;
    QString reason;
    if (!readFromDisk(&current, &reason))
        throw refused(m_path, reason);
    Content content = parse(current);
    const QString text = singleLine(value);
    auto& lines = content.lines;

    const auto s = content.sections.constFind(nameId(section));
    if (s != content.sections.constEnd()) {
        const auto k = s->keys.constFind(nameId(key));
        if (k != s->keys.constEnd()) {
            // Only the value's bytes change, so the key's spelling, the spacing around '=' and the
            // trailing blanks stay as they were.
            Line& line = lines[k->line];
            line.text = replacedLine(line.text.left(k->valueBegin), text,
                                     line.text.mid(k->valueEnd), line.utf8);
        } else {
            // A new key goes after the section's last key line, or right after the header when the
            // section has none yet.
            const int after = s->lastKey >= 0 ? s->lastKey : s->header;
            // If that line ended the file without a break, it gets one, so the new line does not
            // join it.
            if (lines[after].eol.isEmpty())
                lines[after].eol = content.eol;
            lines.insert(lines.begin() + after + 1,
                         Line{key.toUtf8() + '=' + text.toUtf8(), content.eol, true});
        }
    } else {
        // A new section goes at the end, preceded by a blank line unless the last line is already
        // blank.
        if (!lines.empty()) {
            if (lines.back().eol.isEmpty())
                lines.back().eol = content.eol;
            if (!lines.back().text.trimmed().isEmpty())
                lines.push_back(Line{QByteArray(), content.eol, true});
        }
        lines.push_back(Line{'[' + section.toUtf8() + ']', content.eol, true});
        lines.push_back(Line{key.toUtf8() + '=' + text.toUtf8(), content.eol, true});
    }

    const QByteArray bytes = serialize(content);
    saveToDisk(bytes);
    // Parsing again rebuilds the line indexes, which an insertion shifts.
    m_content = parse(bytes);
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value) {
    WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value) {
    // Written as "1" or "0", which ReadBool reads back through parseInteger.
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::saveToDisk(const QByteArray& bytes) const {
    QString reason;
    // A failed save leaves the file on disk unchanged and m_content as it was before this write.
    if (!writeWholeFile(m_path, bytes, &reason))
        throw refused(m_path, reason);
}

} // namespace platform
