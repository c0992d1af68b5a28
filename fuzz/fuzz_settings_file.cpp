// The settings file: any file on disk, then one write of one key. Only that key's line may
// change (or lines be added for a new key or section), the written value must read back, and
// every other key must read as it did, whatever the encoding of its line.

#include "FuzzSupport.h"

#include "platform/core/Cp1252.h"
#include "platform/core/Error.h"
#include "platform/files/IniFile.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

// Names every file is asked about besides those its own lines suggest.
const char* const kNames[] = {
    "MainForm", "Width", "AISettings", "GeminiKey", "Database", "FileName", "S", "K",
};

// UTF-8 as written, a leading U+FEFF included (QString::fromUtf8 would drop it).
QString fromUtf8(const QByteArray& bytes) {
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                    QStringConverter::Flag::ConvertInitialBom);
    return utf8.decode(bytes);
}

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r';
}

QString trimBlanks(const QString& s) {
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && isBlank(s.at(b)))
        ++b;
    while (e > b && isBlank(s.at(e - 1)))
        --e;
    return s.mid(b, e - b);
}

QString nameId(const QString& s) {
    return s.trimmed().toCaseFolded();
}

// Every way a piece of a line could read as a name: as UTF-8 when it is, and as Windows-1252.
void addDecodings(QSet<QString>& out, const QByteArray& bytes) {
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                    QStringConverter::Flag::ConvertInitialBom);
    const QString asUtf8 = utf8.decode(bytes);
    if (!utf8.hasError())
        out.insert(trimBlanks(asUtf8));
    out.insert(trimBlanks(platform::cp1252::decode(bytes.constData(), bytes.size())));
}

struct Names {
    QStringList sections;
    QStringList keys;
};

// Section and key names as the lines of the file suggest them, read independently of IniFile.
Names namesIn(const QByteArray& file) {
    QSet<QString> sections;
    QSet<QString> keys;
    for (QByteArray line : file.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const QByteArray t = line.trimmed();
        if (t.startsWith('[')) {
            const qsizetype close = t.indexOf(']');
            if (close > 0)
                addDecodings(sections, t.mid(1, close - 1));
        }
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            addDecodings(keys, line.left(eq));
    }
    sections.remove(QString());
    keys.remove(QString());
    Names names;
    for (const char* n : kNames) {
        sections.insert(QLatin1String(n));
        keys.insert(QLatin1String(n));
    }
    names.sections = QStringList(sections.begin(), sections.end());
    names.keys = QStringList(keys.begin(), keys.end());
    names.sections.sort();
    names.keys.sort();
    return names;
}

// Names a new line can carry: one line, a key that starts no header or comment and holds no
// '=', a section name without ']'.
bool canAddSection(const QString& s) {
    return !trimBlanks(s).isEmpty() && !s.contains(u']') && !s.contains(u'\n') &&
           !s.contains(u'\r');
}
bool canAddKey(const QString& k) {
    const QString t = trimBlanks(k);
    return !t.isEmpty() && !k.contains(u'=') && !k.contains(u'\n') && !k.contains(u'\r') &&
           !t.startsWith(u'[') && !t.startsWith(u';');
}

struct Reading {
    bool present;
    QString value;
    bool operator==(const Reading& o) const { return present == o.present && value == o.value; }
};

// The lines without their endings. A CR before the end of a line is a blank to the reader,
// and a write that ends the file's last line may turn its CR into part of a CR LF.
QList<QByteArray> linesOf(const QByteArray& bytes) {
    QList<QByteArray> lines = bytes.split('\n');
    for (QByteArray& line : lines) {
        while (line.endsWith('\r'))
            line.chop(1);
    }
    return lines;
}

QString show(const QByteArray& bytes) {
    QString out;
    for (const char c : bytes) {
        const uchar b = uchar(c);
        if (b >= 0x20 && b < 0x7F)
            out += QChar(b);
        else
            out += QStringLiteral("\\x%1").arg(b, 2, 16, QLatin1Char('0'));
    }
    return out;
}

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

} // namespace

// The input: the section, key and value of the write in UTF-8, each ended by a NUL byte, then
// the bytes of the file as it is on disk before the write.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 8192)
        return 0;
    using platform::IniFile;
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    QByteArrayList fields;
    qsizetype from = 0;
    for (int i = 0; i < 3; ++i) {
        const qsizetype nul = input.indexOf('\0', from);
        if (nul < 0)
            return 0;
        fields << input.mid(from, nul - from);
        from = nul + 1;
    }
    const QString section = fromUtf8(fields[0]);
    const QString key = fromUtf8(fields[1]);
    const QString value = fromUtf8(fields[2]);
    const QByteArray before = input.mid(from);

    const QString path = folder().filePath(QStringLiteral("SpellIni.ini"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(before) != before.size())
            fuzz::fail(__FILE__, __LINE__, "file written", path);
    }

    Names names = namesIn(before);
    names.sections << section;
    names.keys << key;

    QHash<QPair<QString, QString>, Reading> old;
    {
        const IniFile ini(path);
        for (const QString& s : names.sections)
            for (const QString& k : names.keys)
                old.insert({s, k}, {ini.ValueExists(s, k), ini.ReadString(s, k, QString())});
        // A name the format cannot carry goes only where the file has it already.
        if (!ini.ValueExists(section, key) &&
            (!canAddKey(key) || (!ini.SectionExists(section) && !canAddSection(section))))
            return 0;
    }

    try {
        IniFile(path).WriteString(section, key, value);
    } catch (const platform::Error& e) {
        fuzz::fail(__FILE__, __LINE__, "write accepted", e.message());
    }

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fuzz::fail(__FILE__, __LINE__, "file readable", path);
    const QByteArray after = file.readAll();
    const QString context = QStringLiteral("[%1] %2 := %3\nbefore: %4\nafter:  %5")
                                .arg(fuzz::excerpt(section), fuzz::excerpt(key),
                                     fuzz::excerpt(value), show(before), show(after));

    const IniFile ini(path);
    QString expected = value;
    expected.replace(u'\r', u' ').replace(u'\n', u' ');
    expected = trimBlanks(expected);
    FUZZ_CHECK(ini.ValueExists(section, key), context);
    FUZZ_CHECK(ini.ReadString(section, key, QString()) == expected,
               QStringLiteral("read back: %1\n%2")
                   .arg(fuzz::excerpt(ini.ReadString(section, key, QString())), context));
    for (auto it = old.constBegin(); it != old.constEnd(); ++it) {
        const auto& [s, k] = it.key();
        if (nameId(s) == nameId(section) && nameId(k) == nameId(key))
            continue;
        const Reading now{ini.ValueExists(s, k), ini.ReadString(s, k, QString())};
        FUZZ_CHECK(now == it.value(),
                   QStringLiteral("[%1] %2 was %3 '%4', is %5 '%6'\n%7")
                       .arg(fuzz::excerpt(s), fuzz::excerpt(k))
                       .arg(it.value().present ? "present" : "absent",
                            fuzz::excerpt(it.value().value), now.present ? "present" : "absent",
                            fuzz::excerpt(now.value), context));
    }

    // Only the key's own line changed, or lines came in at one place.
    const QList<QByteArray> a = linesOf(before);
    const QList<QByteArray> b = linesOf(after);
    qsizetype head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head])
        ++head;
    qsizetype tail = 0;
    while (tail < a.size() - head && tail < b.size() - head &&
           a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
        ++tail;
    const qsizetype removed = a.size() - head - tail;
    const qsizetype added = b.size() - head - tail;
    FUZZ_CHECK(removed <= 1 && added <= 4 && added >= removed, context);
    return 0;
}
