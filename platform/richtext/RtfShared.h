#pragma once

#include <QChar>
#include <QTextFormat>

// What the RTF writer (RtfWriter.cpp) and reader (RtfReader.h) must agree on.
namespace platform::rtf {

// A format's font name once more, as a plain string: the document tells formats apart by it
// (see DocumentBuilder::buildFormat), and it keeps the name of a font that is not shown as such.
constexpr int kFamilyKeyProperty = QTextFormat::UserProperty + 0x52F1;

// Characters that are not text of a summary: controls other than the tab, and U+FFFC, which
// holds an embedded object's place (objects are not kept). Neither the writer nor the reader
// keeps them, so that what is read is what the next save writes.
inline bool isTextChar(char16_t c) {
    return c == u'\t' || (c >= 0x20 && c != 0x7F && c != QChar::ObjectReplacementCharacter);
}

} // namespace platform::rtf
