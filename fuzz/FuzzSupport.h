#pragma once

// What the fuzz targets share: the Qt application object the code under test needs, a check
// that reports the input it failed on, and a view of a rich-text document that two documents
// can be compared by.

#include <QString>
#include <QStringList>

class QTextDocument;

namespace fuzz {

// Made once, on first use; headless unless the environment chooses a platform.
void ensureGuiApplication();

// The input being run, named in failure reports (a file name when replaying).
void setCurrentInput(const QString& name);

[[noreturn]] void fail(const char* file, int line, const char* condition, const QString& detail);

// A document as the RTF writer sees it: its text with "\n" between paragraphs and, for every
// character and paragraph end, the attributes that would be stored (font name, size, styles,
// colours), with the document's defaults filled in.
struct DocumentView {
    QString text;
    QStringList formats;
};
DocumentView viewOf(const QTextDocument& document);

// A short printable form of bytes or text for failure reports.
QString excerpt(const QString& text);

} // namespace fuzz

#define FUZZ_CHECK(condition, detail)                                                              \
    do {                                                                                           \
        if (!(condition))                                                                          \
            ::fuzz::fail(__FILE__, __LINE__, #condition, (detail));                                \
    } while (false)
