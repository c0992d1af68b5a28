#pragma once

#include <QList>
#include <QString>

class QTextCharFormat;
class QTextDocument;

namespace platform {
class RichEdit;
}

// Searching and marking text in the rich-text editors. The program's own searches ignore the
// case of the letters A to Z only, and a line break counts as one position, as in the editor.
namespace common {

// Letters a to z become A to Z; every other character stays as it is.
QString upperCaseAZ(QString text);

// True for an empty text and for one of blanks and control characters only (codes up to 32).
bool isBlankOrControl(const QString& text);

// The text without the blanks and control characters (codes up to 32) at both ends.
QString trimControls(const QString& text);

// The document's plain text with each line break turned into one blank, so that a position
// in it is the document's own character position.
QString searchableText(const QTextDocument& document);

// Start positions of the hits of `word` in `text`. The scan goes on right after the end of
// each hit, so hits never overlap ('aa' is found once in 'aaa'). An empty word has no hits.
QList<int> findHits(const QString& text, const QString& word);

// Whether the document holds `word` at `position`, compared as findHits compares (a line
// break matches a blank).
bool holdsWordAt(const QTextDocument& document, int position, const QString& word);

// Merges `format` into `length` characters from each start, as one edit of the document.
void formatRanges(QTextDocument& document, const QList<int>& starts, int length,
                  const QTextCharFormat& format);
// Merges `format` into the whole text.
void formatAll(QTextDocument& document, const QTextCharFormat& format);

// Search marks: `clear` merged into the whole text, then `mark` into every hit of `word`, as
// one edit of the document. Returns the hits' start positions.
QList<int> markWord(QTextDocument& document, const QString& word, const QTextCharFormat& mark,
                    const QTextCharFormat& clear);

// Replaces the hits at `positions` by `replacement`, from the last to the first, so that a
// replacement of another length never moves a position still to come. A position is
// replaced only while it still holds `search` (the text may have been edited since), and
// each replacement takes the format of the hit's first character. Returns the first
// position replaced, -1 when none was. Callers wanting one undo step open an edit block.
int replaceHits(QTextDocument& document, const QList<int>& positions, const QString& search,
                const QString& replacement);

// The same on an editor's document. searchableText and markWord first put in place a text
// still arriving for a viewer; formatRanges and formatAll take the document as it stands.
QString searchableText(platform::RichEdit& editor);
void formatRanges(platform::RichEdit& editor, const QList<int>& starts, int length,
                  const QTextCharFormat& format);
void formatAll(platform::RichEdit& editor, const QTextCharFormat& format);
QList<int> markWord(platform::RichEdit& editor, const QString& word, const QTextCharFormat& mark,
                    const QTextCharFormat& clear);

// Suspends an editor's repainting for the life of the object, also when an error ends the
// operation early; it is redrawn once when the outermost suspension ends.
class RepaintSuspended {
public:
    explicit RepaintSuspended(platform::RichEdit& editor);
    ~RepaintSuspended();
    RepaintSuspended(const RepaintSuspended&) = delete;
    RepaintSuspended& operator=(const RepaintSuspended&) = delete;

private:
    platform::RichEdit& m_editor;
};

} // namespace common
