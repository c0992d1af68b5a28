#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <vector>

namespace platform {

// A Windows-style INI file read and written key by key.
//
// The file is read once, when the object is made; a missing or unreadable file reads like an
// empty one. Section and key names match without regard to letter case. A value is the text
// after the first '=' with the blanks around it removed and nothing else touched: quotes,
// backslashes, commas and ';' stay as written. When a section or a key occurs twice, the first
// one counts. Lines that are neither a "[section]" header nor a "name=value" line are kept as
// they are and otherwise ignored.
//
// Each line is read as UTF-8 when its bytes are valid UTF-8 and as Windows-1252 otherwise, so
// older files written on Windows read right beside lines in UTF-8. A byte-order mark counts
// only at the very start of the file; U+FEFF anywhere else belongs to its name or value.
//
// Every write goes to disk at once and changes the bytes of one key only; everything else in
// the file, line endings and unreadable bytes included, stays as it was. The written line keeps
// its encoding while that can carry the value and still reads as the same encoding; otherwise
// the whole line goes over to UTF-8, so that every key of the file reads as before. New lines
// are UTF-8. Each write replaces the whole file in one step (platform/files/FileWrite.h). A refused
// write raises platform::Error "Unable to write to <path>", a line break and the system's
// reason, and leaves the file untouched.
class IniFile {
public:
    explicit IniFile(const QString& path);

    QString path() const { return m_path; }

    bool SectionExists(const QString& section) const;
    // A key holding an empty value is present.
    bool ValueExists(const QString& section, const QString& key) const;

    QString ReadString(const QString& section, const QString& key,
                       const QString& defaultValue) const;
    // A decimal whole number with an optional minus sign in the 32-bit range; any other value
    // (empty included) reads as the default.
    int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
    // A number: on when not 0, off when 0; a value that is not a number reads as the default.
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;

    // A line break in the value would split its line, so each one is written as a blank.
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    // Writes "1" or "0".
    void WriteBool(const QString& section, const QString& key, bool value);

private:
    struct Line {
        QByteArray text; // without its line ending
        QByteArray eol;  // "\r\n", "\n", or empty for a last line without an ending
        bool utf8 = true;
    };
    struct Key {
        int line = -1;
        int valueBegin = 0; // byte range of the value within the line's text
        int valueEnd = 0;
        QString value;
    };
    struct Section {
        int header = -1;
        int lastKey = -1; // the section's last name=value line; -1 when it has none
        QHash<QString, Key> keys;
    };
    struct Content {
        bool bom = false;
        QByteArray eol = QByteArrayLiteral("\r\n"); // ending for lines we add
        std::vector<Line> lines;
        QHash<QString, Section> sections;
    };

    static Content parse(const QByteArray& bytes);
    static QByteArray serialize(const Content& content);
    const Key* find(const QString& section, const QString& key) const;
    bool readFromDisk(QByteArray* bytes, QString* reason = nullptr) const;
    void saveToDisk(const QByteArray& bytes) const;

    QString m_path;
    Content m_content;
};

} // namespace platform
