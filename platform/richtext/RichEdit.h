#pragma once

#include <QByteArray>
#include <QColor>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>

#include <memory>

namespace platform {

struct PendingDisplay;
struct DisplayReaders;

// The rich-text editor of the windows: the batch summary, the keyword box and the read-only
// record viewer. Positions count a line break as one character, as the document does.
// Content is stored as RTF through platform/richtext/Rtf.h.
class RichEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit RichEdit(QWidget* parent = nullptr);
    // Waits for the readers of long texts that this editor started.
    ~RichEdit() override;

    // --- selection ---
    int SelStart() const;
    // Collapses the selection at `position` (clamped to the text).
    void setSelStart(int position);
    int SelLength() const;
    // Selects `length` characters from SelStart (clamped to the text).
    void setSelLength(int length);
    // The selected text with each line break as "\r\n".
    QString SelText() const;

    // --- character attributes of the selection (or of the insertion point) ---
    // With a selection, the format of its first character; otherwise the format that typed
    // text would get.
    QTextCharFormat selAttributes() const;
    bool selBold() const;
    bool selItalic() const;
    // The effective colour: black (the palette's text colour) where none is set.
    QColor selColor() const;
    void setSelBold(bool on);
    void setSelItalic(bool on);
    void setSelColor(const QColor& color);
    void setSelBackground(const QColor& color);
    void setSelSize(int points);

    // Merges `format` into `length` characters from `start` without touching the visible
    // selection.
    void setRangeFormat(int start, int length, const QTextCharFormat& format);

    // The format of text that carries no formatting of its own (after clearAll, typed into an
    // empty editor, and what resetAllToDefaultFormat gives the whole text).
    QTextCharFormat defaultCharFormat() const { return m_defaultFormat; }
    void setDefaultCharFormat(const QTextCharFormat& format);
    void resetAllToDefaultFormat();

    // --- text ---
    // Appends one line: an empty text or one that ends with a line break gets `line` and a line
    // break; otherwise a line break and `line`. Line breaks inside `line` start further lines.
    // The new text takes the format at the selection (or insertion point), and the caret
    // ends after it keeping that format, so a style set before one line carries on.
    void appendLine(const QString& line);
    // Plain text with each line break as "\r\n".
    QString Text() const;
    // Plain text with each line break as "\n": positions equal editor positions.
    QString plainText() const;
    void clearAll();

    // --- repainting and scrolling ---
    // Nested: repainting resumes at the endUpdate matching the first beginUpdate.
    void beginUpdate();
    void endUpdate();
    bool isUpdating() const { return m_updateDepth > 0; }
    void scrollCaretIntoView();
    // Shows the last line; neither the caret nor the keyboard focus moves.
    void scrollToEnd();

    // --- storage ---
    QByteArray saveRtf() const;
    // Replaces the content; plain text that is not RTF is loaded as text. Never throws.
    void loadRtf(const QByteArray& rtf);

    // --- showing stored text read-only (RichEditDisplay.cpp) ---
    // Replaces the content like loadRtf, for a viewer. A long text (a summary of a megabyte)
    // is read on a worker thread and then appended in slices between events, so the window
    // never waits on it; the top of the text shows first. `displayed` is emitted once the
    // whole text is in place (at once for a short text). plainText, Text and saveRtf put the
    // whole text in place first; code that works on the document itself (search marks, a
    // cursor of its own) calls finishDisplay first.
    void displayRtf(const QByteArray& rtf);
    // Whether a text given to displayRtf is not wholly in place yet.
    bool displayPending() const;
    // Puts the whole pending text in place now (waiting for the worker when needed).
    void finishDisplay();
    // Readers of long texts, of every editor, started and not ended yet.
    static int displayReadersRunning();

signals:
    // A left click in the text, once the button is up and the caret or selection is set.
    // The release that ends a double-click does not count as a click.
    void clicked();
    // A left double-click in the text, after the editor has selected the word under it.
    void doubleClicked();
    // The whole text given to displayRtf is in place.
    void displayed();

protected:
    bool event(QEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void mergeSelectionFormat(const QTextCharFormat& format);
    QRect selectionBarRect() const;
    void selectBarLines(int fromY, int toY);

    void startStream(std::shared_ptr<PendingDisplay> pending);
    // Appends the next blocks of the text being shown; all of them when `all`.
    void streamSlice(bool all);
    void stopDisplay();

    std::shared_ptr<PendingDisplay> m_pendingDisplay; // being read on a worker
    std::shared_ptr<DisplayReaders> m_displayReaders; // every worker still reading for us
    QTextDocument* m_streamSource = nullptr;          // read, being appended
    int m_streamBlock = 0;
    class QTimer* m_streamTimer = nullptr;
    QTextCharFormat m_defaultFormat;
    int m_updateDepth = 0;
    bool m_viewportWasEnabled = true;
    bool m_barSelecting = false;
    int m_barAnchorY = 0;
    bool m_releaseEndsDoubleClick = false;
};

// What the editor does to its text, done on a document and a caret of one's own, so that a
// writer or a test needs no editor. The caret stands for the editor's: its position, its
// selection and the format that text inserted there gets.

// Plain text with each line break as "\n": positions equal document positions.
QString plainText(const QTextDocument& document);
// With a selection, the format of its first character; otherwise the caret's format.
QTextCharFormat selectionFormat(const QTextCursor& caret);
// Merges `format` into `length` characters from `start`, both clamped to the text.
void setRangeFormat(QTextDocument& document, int start, int length, const QTextCharFormat& format);
// RichEdit::appendLine on the caret's document: the new text takes selectionFormat(caret),
// and the caret ends after it, no longer selecting, with that format.
void appendLine(QTextCursor& caret, const QString& line);

} // namespace platform
