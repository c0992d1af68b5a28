/*
 * Builds the batch summary line by line through a writer that acts either on an editor or on a
 * caller's cursor. Each operation that moves the caret copies it, changes the copy and puts it
 * back, so the editor's caret, or the caller's cursor, stands where the last step left it. A block
 * writes the separator, then its title in bold, then its other lines, always in that order. Bold
 * is switched off before the line break that follows the title.
 */
#include "common/SummaryBlock.h"

#include "common/TextMarks.h"
#include "platform/richtext/RichEdit.h"

#include <QTextCursor>
#include <QTextDocument>

namespace common {

QTextCursor SummaryWriter::caret() const {
    // Each constructor sets only one of the two pointers, and the editor is used when it is set.
    return m_summary ? m_summary->textCursor() : *m_caret;
}

void SummaryWriter::placeCaret(const QTextCursor& caret) {
    if (m_summary)
        m_summary->setTextCursor(caret);
    else
        *m_caret = caret;
}

void SummaryWriter::mergeFormat(const QTextCharFormat& format) {
    if (m_summary)
        m_summary->mergeCurrentCharFormat(format);
    else
        m_caret->mergeCharFormat(format);
}

void SummaryWriter::appendLine(const QString& line) {
    QTextCursor c = caret();
    platform::appendLine(c, line);
    placeCaret(c);
}

void SummaryWriter::separator() {
    // characterCount includes the document's end mark, so 1 means an empty document, while a
    // summary holding only a blank counts 2 and gets the separator.
    if (caret().document()->characterCount() <= 1)
        return;
    appendLine(QString());
    appendLine(QStringLiteral("-----"));
}

void SummaryWriter::setBold(bool on) {
    QTextCharFormat f;
    f.setFontWeight(on ? QFont::Bold : QFont::Normal);
    mergeFormat(f);
}

void SummaryWriter::setNormal() {
    QTextCharFormat f;
    f.setFontWeight(QFont::Normal);
    f.setFontItalic(false);
    f.setFontUnderline(false);
    f.setFontStrikeOut(false);
    mergeFormat(f);
}

void SummaryWriter::caretToEnd() {
    QTextCursor c = caret();
    c.movePosition(QTextCursor::End);
    placeCaret(c);
}

void SummaryWriter::insert(const QString& text) {
    QTextCursor c = caret();
    // Inserting with the caret's own format carries the weight merged just before into the new
    // text.
    c.insertText(text, c.charFormat());
    placeCaret(c);
}

void SummaryWriter::categoryLine(const QString& label, const QString& name) {
    appendLine(QString());
    // The caret goes to the document's end before the style is set, so the bold label lands after
    // the empty line just appended.
    caretToEnd();
    setBold(true);
    insert(label);
    setNormal();
    insert(name);
}

QString SummaryBlock::titleLine(const QString& title, bool upperCase) {
    return upperCase ? upperCaseAZ(title) : title;
}

void SummaryBlock::appendTo(SummaryWriter out) const {
    out.separator();
    out.setBold(true);
    // titleLine upper-cases by default, so the letters a to z of the title show as capitals here.
    out.appendLine(titleLine(title));
    // Bold is turned off before the next line starts, so the empty line, the description and the
    // keywords are written in normal weight.
    out.setBold(false);
    out.appendLine(QString());
    out.appendLine(description);
    out.appendLine(QString());
    out.appendLine(keywords);
}

} // namespace common
