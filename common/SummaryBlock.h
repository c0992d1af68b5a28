#pragma once

#include <QString>

class QTextCharFormat;
class QTextCursor;

namespace platform {
class RichEdit;
}

namespace common {

// Labels of the category lines that the tagger adds to its blocks.
inline constexpr char AdobeCategoryLabel[] = "Adobe Category: ";
inline constexpr char ShutterPrimaryLabel[] = "Shutterstock Primary: ";
inline constexpr char ShutterSecondaryLabel[] = "Shutterstock Secondary: ";

// The batch summary seen as a sequence of lines, with the operations from which every
// writer of a block builds it. Styles act on the caret's selection, or on the insertion
// point when nothing is selected, and carry on into what is appended next.
class SummaryWriter {
public:
    // Writes into the caret's document. The caret stands for an editor's: its position, its
    // selection and the format that text inserted there gets.
    explicit SummaryWriter(QTextCursor& caret) : m_caret(&caret) {}
    // Writes into the editor through the editor's own caret.
    explicit SummaryWriter(platform::RichEdit& summary) : m_summary(&summary) {}

    // Appends a line: after a text that is empty or ends with a line break, the line and a
    // line break; otherwise a line break and the line. Line breaks inside start new lines.
    void appendLine(const QString& line);
    // The separator before a block: an empty line and "-----", only when the summary holds
    // any text at all (blanks and line breaks count).
    void separator();
    void setBold(bool on = true);
    // No bold, italic, underline or strike-through.
    void setNormal();
    void caretToEnd();
    // Inserts at the caret with the style of the insertion point.
    void insert(const QString& text);
    // An empty line appended, the caret at the end, the label in bold and the name after it
    // in normal style; the line stays open until something else is appended.
    void categoryLine(const QString& label, const QString& name);

private:
    // The caret as it stands, and the two ways of changing it. On an editor they are the
    // editor's own calls: a moved caret is scrolled into view, a style change scrolls nothing.
    QTextCursor caret() const;
    void placeCaret(const QTextCursor& caret);
    void mergeFormat(const QTextCharFormat& format);

    QTextCursor* m_caret = nullptr;
    platform::RichEdit* m_summary = nullptr;
};

// One image's block of the batch summary: its title line, an empty line, the description,
// an empty line and the keywords.
struct SummaryBlock {
    QString title;
    QString description;
    QString keywords;

    // The title as its line shows it: letters a to z upper-cased, or as typed.
    static QString titleLine(const QString& title, bool upperCase = true);

    // The main window's block: the separator, then the title line upper-cased in bold (the
    // bold ends with the title line), then the other lines. No line follows the keywords;
    // the summary ends with the line break that closes them.
    void appendTo(SummaryWriter out) const;
};

} // namespace common
