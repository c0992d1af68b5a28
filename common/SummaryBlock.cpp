#include "common/SummaryBlock.h"

#include "common/TextMarks.h"
#include "platform/RichEdit.h"

#include <QTextCursor>
#include <QTextDocument>

namespace common {

void SummaryWriter::appendLine(const QString& line) {
    m_summary.appendLine(line);
}

void SummaryWriter::separator() {
    if (m_summary.document()->characterCount() <= 1)
        return;
    appendLine(QString());
    appendLine(QStringLiteral("-----"));
}

void SummaryWriter::setBold(bool on) {
    m_summary.setSelBold(on);
}

void SummaryWriter::setNormal() {
    QTextCharFormat f;
    f.setFontWeight(QFont::Normal);
    f.setFontItalic(false);
    f.setFontUnderline(false);
    f.setFontStrikeOut(false);
    m_summary.mergeCurrentCharFormat(f);
}

void SummaryWriter::caretToEnd() {
    QTextCursor c = m_summary.textCursor();
    c.movePosition(QTextCursor::End);
    m_summary.setTextCursor(c);
}

void SummaryWriter::insert(const QString& text) {
    QTextCursor c = m_summary.textCursor();
    c.insertText(text, m_summary.currentCharFormat());
    m_summary.setTextCursor(c);
}

void SummaryWriter::categoryLine(const QString& label, const QString& name) {
    appendLine(QString());
    caretToEnd();
    setBold(true);
    insert(label);
    setNormal();
    insert(name);
}

QString SummaryBlock::titleLine(const QString& title, bool upperCase) {
    return upperCase ? upperCaseAZ(title) : title;
}

void SummaryBlock::appendTo(platform::RichEdit& summary) const {
    SummaryWriter out(summary);
    out.separator();
    out.setBold(true);
    out.appendLine(titleLine(title));
    out.setBold(false);
    out.appendLine(QString());
    out.appendLine(description);
    out.appendLine(QString());
    out.appendLine(keywords);
}

} // namespace common
