/*
 * Supplies the search, marking and replacement used on the editors' documents, where an index in
 * the searchable string equals a document position. findHits scans the text that searchableText
 * yields, and markWord clears and then marks all hits as one edit. replaceHits checks each stored
 * hit again with holdsWordAt before rewriting it. The RichEdit overloads forward to the document
 * ones, some of them after finishDisplay, and RepaintSuspended ties beginUpdate and endUpdate to a
 * scope.
 */
#include "common/TextMarks.h"

#include "platform/richtext/RichEdit.h"

#include <QTextCursor>
#include <QTextDocument>

namespace common {

namespace {
QChar foldAZ(QChar c) {
    const char16_t u = c.unicode();
    // Adds 32 to A to Z only, so 'G' (71) becomes 'g' (103) and other characters stay as they are;
    // folding never changes a string's length.
    return (u >= u'A' && u <= u'Z') ? QChar(char16_t(u + 32)) : c;
}

QString foldedAZ(QString text) {
    for (QChar& c : text)
        c = foldAZ(c);
    return text;
}

bool isLineBreak(QChar c) {
    const char16_t u = c.unicode();
    // Each of these counts as a line break, so holdsWordAt matches it against a blank, as
    // searchableText does.
    return u == u'\n' || u == u'\r' || u == QChar::ParagraphSeparator ||
           u == QChar::LineSeparator || u == 0xFDD0 || u == 0xFDD1;
}
} // namespace

QString upperCaseAZ(QString text) {
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u >= u'a' && u <= u'z')
            c = QChar(char16_t(u - 32));
    }
    return text;
}

bool isBlankOrControl(const QString& text) {
    for (const QChar c : text) {
        // Any code above 32 is visible text, and an empty string passes the loop and counts as
        // blank.
        if (c.unicode() > 32)
            return false;
    }
    return true;
}

QString trimControls(const QString& text) {
    int start = 0;
    int end = int(text.size());
    // Both loops stop when start meets end, so an all-blank text gives an empty string.
    while (start < end && text.at(start).unicode() <= 32)
        ++start;
    while (end > start && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(start, end - start);
}

QString searchableText(const QTextDocument& document) {
    QString text = platform::plainText(document);
    for (QChar& c : text) {
        // Swapping one character for one keeps every index at the same place in the string.
        if (c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    }
    return text;
}

QList<int> findHits(const QString& text, const QString& word) {
    QList<int> hits;
    if (word.isEmpty())
        return hits;
    // Both sides are folded and then compared case-sensitively, so only A to Z ignore case; for
    // example, "cat" in "A CAT" is found at 2.
    const QString haystack = foldedAZ(text);
    const QString needle = foldedAZ(word);
    qsizetype from = 0;
    while (true) {
        const qsizetype at = haystack.indexOf(needle, from, Qt::CaseSensitive);
        if (at < 0)
            break;
        hits.append(int(at));
        from = at + needle.size();
    }
    return hits;
}

bool holdsWordAt(const QTextDocument& document, int position, const QString& word) {
    if (word.isEmpty() || position < 0)
        return false;
    // The last character of a document is its own end mark, never text.
    if (position + word.size() > document.characterCount() - 1)
        return false;
    for (qsizetype i = 0; i < word.size(); ++i) {
        QChar c = document.characterAt(position + int(i));
        if (isLineBreak(c))
            c = QLatin1Char(' ');
        if (foldAZ(c) != foldAZ(word.at(i)))
            return false;
    }
    return true;
}

void formatRanges(QTextDocument& document, const QList<int>& starts, int length,
                  const QTextCharFormat& format) {
    if (starts.isEmpty() || length <= 0)
        return;
    // One edit block: the layout, the spell checker and the views hear of one change.
    QTextCursor block(&document);
    block.beginEditBlock();
    for (const int start : starts)
        platform::setRangeFormat(document, start, length, format);
    block.endEditBlock();
}

void formatAll(QTextDocument& document, const QTextCharFormat& format) {
    // Inside an edit block the cursor does not lay the document out to find its end.
    QTextCursor all(&document);
    all.beginEditBlock();
    all.setPosition(0);
    // The selection stops before the end mark, so only text receives the format.
    all.setPosition(document.characterCount() - 1, QTextCursor::KeepAnchor);
    all.mergeCharFormat(format);
    all.endEditBlock();
}

QList<int> markWord(QTextDocument& document, const QString& word, const QTextCharFormat& mark,
                    const QTextCharFormat& clear) {
    const QString text = searchableText(document);
    QTextCursor edit(&document);
    edit.beginEditBlock();
    // The text was taken before this call, and marking changes formats only, so the hit positions
    // stay valid.
    formatAll(document, clear);
    const QList<int> hits = findHits(text, word);
    formatRanges(document, hits, int(word.size()), mark);
    edit.endEditBlock();
    return hits;
}

int replaceHits(QTextDocument& document, const QList<int>& positions, const QString& search,
                const QString& replacement) {
    int firstReplaced = -1;
    for (auto it = positions.crbegin(); it != positions.crend(); ++it) {
        const int position = *it;
        if (!holdsWordAt(document, position, search))
            continue;
        QTextCursor hit(&document);
        // A cursor's charFormat is that of the character before it, so position + 1 yields the
        // hit's first character, which holdsWordAt has just shown to exist.
        hit.setPosition(position + 1);
        const QTextCharFormat format = hit.charFormat(); // the hit's first character
        hit.setPosition(position);
        hit.setPosition(position + int(search.size()), QTextCursor::KeepAnchor);
        hit.insertText(replacement, format);
        // Because the loop runs backwards, the value left here is the smallest position replaced.
        firstReplaced = position;
    }
    return firstReplaced;
}

QString searchableText(platform::RichEdit& editor) {
    editor.finishDisplay();
    return searchableText(*editor.document());
}

void formatRanges(platform::RichEdit& editor, const QList<int>& starts, int length,
                  const QTextCharFormat& format) {
    formatRanges(*editor.document(), starts, length, format);
}

void formatAll(platform::RichEdit& editor, const QTextCharFormat& format) {
    formatAll(*editor.document(), format);
}

QList<int> markWord(platform::RichEdit& editor, const QString& word, const QTextCharFormat& mark,
                    const QTextCharFormat& clear) {
    editor.finishDisplay();
    return markWord(*editor.document(), word, mark, clear);
}

RepaintSuspended::RepaintSuspended(platform::RichEdit& editor) : m_editor(editor) {
    // Each object makes one beginUpdate, matched by one endUpdate in the destructor, and copying
    // is deleted so that no pair is doubled.
    m_editor.beginUpdate();
}

RepaintSuspended::~RepaintSuspended() {
    m_editor.endUpdate();
}

} // namespace common
