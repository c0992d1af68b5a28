#pragma once

#include <QList>
#include <QPair>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTimer>
#include <functional>

namespace platform {

class SpellChecker;

// Underlines misspelt words of one document through the layout's additional formats, so the
// document's own character formats, its modified flag and its undo stack stay untouched.
//
// Checking a block costs a dictionary look-up per new word, so a big document is not checked
// in one go: each turn of the event loop spends a small time budget (measured by the
// checker's idle clock), blocks beyond it are marked pending and checked on idle time, the
// visible part first. Typing re-checks only the blocks that changed.
class SpellHighlighter : public QSyntaxHighlighter {
public:
    // firstVisible tells which block the editor shows at its top; idle checking starts there.
    SpellHighlighter(QTextDocument* document, SpellChecker* checker,
                     std::function<QTextBlock()> firstVisible);

    // Moves to another document (the editor was given a new one); call instead of setDocument.
    void attachTo(QTextDocument* document);
    void setActive(bool active);
    bool isActive() const { return m_active; }
    // Every block is checked again (dictionary changed, editor newly allowed); old underlines
    // stay until their block has been looked at again.
    void recheckAll();
    // Removes every underline at once.
    void clearAll();
    bool hasPending() const { return m_hasWork; }
    // Document positions and lengths of the underlined words, as the layout shows them.
    QList<QPair<int, int>> underlinedRanges() const;
    // The underlined word covering a document position, or {-1, 0}.
    QPair<int, int> underlinedWordAt(int position) const;

    // The mark our underline format carries, so our ranges are told from anybody else's.
    static constexpr int MarkerProperty = QTextFormat::UserProperty + 0x5E11;

protected:
    void highlightBlock(const QString& text) override;

private:
    bool budgetLeft();
    void rehighlightQuietly(const QTextBlock& block);
    void processIdle();
    void scheduleIdle();

    SpellChecker* m_checker;
    std::function<QTextBlock()> m_firstVisible;
    QTextCharFormat m_format;
    QTimer m_idle;
    qint64 m_turnStart = 0;
    bool m_turnOpen = false;
    bool m_active = false;
    bool m_forced = false;
    bool m_hasWork = false;
    int m_generation = 1;
    int m_resume = 0;
};

} // namespace platform
