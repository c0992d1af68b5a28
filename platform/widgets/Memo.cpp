/*
 * Plain-text box that counts each line break as two characters and reports its text with CRLF
 * breaks. When m_maxLength is above zero, typed characters, pastes and drops, and committed
 * input-method text pass through insertCapped, which trims what would exceed the cap; other edits
 * reach QPlainTextEdit unchanged.
 */
#include "platform/widgets/Memo.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>

namespace platform {

namespace {
// Each newline counts twice, once more for the carriage return it gains in Text().
int windowsLength(const QString& text) {
    return int(text.size() + text.count(QLatin1Char('\n')));
}
} // namespace

Memo::Memo(QWidget* parent) : QPlainTextEdit(parent) {
    // Tab moves on to the next control, as in every box of the program; a pasted tab stays.
    setTabChangesFocus(true);
}

QString Memo::Text() const {
    QString text = toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

int Memo::textLength() const {
    return windowsLength(toPlainText());
}

int Memo::room() const {
    const QString selected = textCursor().selection().toPlainText();
    // The selection is added back because the insertion replaces it.
    return m_maxLength - textLength() + windowsLength(selected);
}

void Memo::insertCapped(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (m_maxLength > 0) {
        int fit = room();
        QString kept;
        // Example: cap 10 and text "abc", break, "de" counts 7, so room is 3; pasting "xy", break,
        // "z" keeps "xy", since the break needs 2 of the 1 left.
        for (const QChar c : text) {
            const int cost = c == QLatin1Char('\n') ? 2 : 1;
            if (fit < cost)
                break;
            kept += c;
            fit -= cost;
        }
        text = kept;
        // When nothing fits, the selection stays in place rather than being deleted by an empty
        // insertion.
        if (text.isEmpty() && textCursor().hasSelection())
            return;
    }
    QTextCursor cursor = textCursor();
    cursor.insertText(text);
    setTextCursor(cursor);
    ensureCursorVisible();
}

void Memo::keyPressEvent(QKeyEvent* event) {
    if (m_maxLength > 0 && !event->text().isEmpty()) {
        const bool isBreak = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        const QChar first = event->text().front();
        const bool printable = isBreak || (first.isPrint() || first == QLatin1Char('\t'));
        // Ctrl and Alt combinations stay shortcuts and go to QPlainTextEdit.
        if (printable && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            insertCapped(isBreak ? QStringLiteral("\n") : event->text());
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void Memo::insertFromMimeData(const QMimeData* source) {
    if (m_maxLength > 0 && source && source->hasText()) {
        insertCapped(source->text());
        return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}

void Memo::inputMethodEvent(QInputMethodEvent* event) {
    // Only finished input-method text is capped; while a pre-edit is shown the event goes to
    // QPlainTextEdit untouched.
    if (m_maxLength > 0 && !event->commitString().isEmpty() && event->preeditString().isEmpty()) {
        insertCapped(event->commitString());
        event->accept();
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

} // namespace platform
