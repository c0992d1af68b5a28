#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace platform {

// How a text file's bytes stand for its characters.
enum class TextEncoding {
    Utf8,        // no byte-order mark
    Utf8Bom,     // EF BB BF first
    Utf16LE,     // FF FE first
    Utf16BE,     // FE FF first
    Windows1252, // the Windows ANSI code page of Western installations
};

struct DecodedText {
    QString text;
    TextEncoding encoding = TextEncoding::Utf8;
};

// A byte-order mark decides; without one the bytes are UTF-8 when they are valid UTF-8, else
// Windows-1252 (lists and files written by older Windows programs).
DecodedText decodeText(const QByteArray& bytes);

// The bytes of a text in an encoding, with the byte-order mark the encoding carries. A text
// that starts with U+FEFF gets a mark in UTF-8 too, so that it reads back whole.
QByteArray encodeText(const QString& text, TextEncoding encoding);

bool isValidUtf8(const QByteArray& bytes);

// Windows-1252 in both directions. A character the code page lacks is written as a similar
// one where there is one (letters without their accents, typographic dashes and quotes as
// their plain forms, compatibility forms as their plain letters), else as "?".
QString fromWindows1252(const QByteArray& bytes);
QByteArray toWindows1252(const QString& text);

// Lines of a text: a line ends at CR LF, LF or CR; a final line break ends the last line and
// does not start another.
QStringList splitLines(const QString& text);

// Reads a whole text file into lines. False (with the system's reason) when it cannot be read.
bool readTextLines(const QString& path, QStringList* lines, TextEncoding* encoding = nullptr,
                   QString* error = nullptr);

// Writes lines, each followed by CR LF, the last one too, replacing the file through a
// temporary one so that a failed write leaves the old file whole. False (with the system's
// reason) when the file cannot be written.
bool writeTextLines(const QString& path, const QStringList& lines, TextEncoding encoding,
                    QString* error = nullptr);

} // namespace platform
