#pragma once

#include "platform/richtext/RichEdit.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QList>
#include <QPair>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>

#include <functional>
#include <optional>

// Reads back what the user sees of a rich-text editor: the format of each character and the
// runs of characters that carry a mark.
namespace probe {

using Runs = QList<QPair<int, int>>; // start, length

// The format of the character at `pos`; null for a line break.
inline std::optional<QTextCharFormat> formatAt(const QTextDocument& document, int pos) {
    const QTextBlock block = document.findBlock(pos);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (f.contains(pos))
            return f.charFormat();
    }
    return std::nullopt;
}
inline std::optional<QTextCharFormat> formatAt(const platform::RichEdit& edit, int pos) {
    return formatAt(*edit.document(), pos);
}

inline bool isBold(const QTextCharFormat& f) {
    return f.fontWeight() > QFont::Medium;
}

inline bool hasBackground(const QTextCharFormat& f, const QColor& c) {
    return f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush &&
           f.background().color() == c;
}

inline bool hasForeground(const QTextCharFormat& f, const QColor& c) {
    return f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush &&
           f.foreground().color() == c;
}

// Runs of characters whose format satisfies `test`; line breaks end a run.
inline Runs runsWhere(const QTextDocument& document,
                      const std::function<bool(const QTextCharFormat&)>& test) {
    Runs runs;
    const int count = document.characterCount() - 1;
    int start = -1;
    for (int pos = 0; pos <= count; ++pos) {
        const auto f = pos < count ? formatAt(document, pos) : std::nullopt;
        const bool in = f && test(*f);
        if (in && start < 0)
            start = pos;
        if (!in && start >= 0) {
            runs.append({start, pos - start});
            start = -1;
        }
    }
    return runs;
}
inline Runs runsWhere(const platform::RichEdit& edit,
                      const std::function<bool(const QTextCharFormat&)>& test) {
    return runsWhere(*edit.document(), test);
}

// Keyword marks: red and bold.
inline Runs redBoldRuns(const platform::RichEdit& edit) {
    return runsWhere(edit, [](const QTextCharFormat& f) {
        return isBold(f) && hasForeground(f, QColor(255, 0, 0));
    });
}

inline Runs yellowRuns(const platform::RichEdit& edit) {
    return runsWhere(
        edit, [](const QTextCharFormat& f) { return hasBackground(f, QColor(255, 255, 0)); });
}

// Lines of the editor's plain text.
inline QStringList lines(const platform::RichEdit& edit) {
    return edit.plainText().split(QLatin1Char('\n'));
}

// The colour a label's text is drawn in.
inline QColor textColour(const QLabel* label) {
    return label->palette().color(QPalette::WindowText);
}

} // namespace probe
