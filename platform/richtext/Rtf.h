#pragma once

#include <QByteArray>
#include <QString>

class QTextCharFormat;
class QTextDocument;

// RTF of our own for the rich-text editors: enough to store a batch summary (paragraphs, line
// breaks, tabs, bold, italic, underline, strike, size, font, text and background colour) and to
// read it back, including summaries that old databases hold in the dialect of the Windows
// rich-edit controls.
namespace platform::rtf {

// The document as RTF: 7-bit ASCII, lines ended by CR LF, colours and fonts in tables built
// from what the document uses. Every paragraph, the last one included, ends with \par, as the
// Windows controls write it; the reader takes that last \par as the document's own end.
QByteArray write(const QTextDocument& document);

// Replaces the content of `document` by the RTF in `bytes`. Bytes that are not RTF at all are
// loaded as plain text (UTF-8 when valid, else Windows-1252). Damaged RTF is read as far as it
// makes sense; this never throws and never loops on bad input.
void read(const QByteArray& bytes, QTextDocument& document);

// The font name stored for text of this format; empty for the document's default font. Past
// a few dozen fonts, text read from RTF shows in the default font but keeps its font's name
// for saving, and this gives that name.
QString fontNameOf(const QTextCharFormat& format);

// True when the bytes start (after blanks or a UTF-8 byte-order mark) with "{\rtf".
bool looksLikeRtf(const QByteArray& bytes);

} // namespace platform::rtf
