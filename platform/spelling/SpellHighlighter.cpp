#include "platform/spelling/SpellHighlighter.h"

#include "platform/spelling/SpellChecker.h"

#include <QTextDocument>
#include <QTextLayout>

namespace platform {

namespace {

// Time spent checking within one turn of the event loop before the rest waits for idle time.
constexpr qint64 BudgetMs = 8;

class SpellBlockData : public QTextBlockUserData {
public:
    QList<QPair<int, int>> ranges; // within the block
    size_t textHash = 0;
    int generation = 0; // the highlighter generation the ranges were found in; 0: pending
};

SpellBlockData* dataOf(const QTextBlock& block) {
    return static_cast<SpellBlockData*>(block.userData());
}

} // namespace

SpellHighlighter::SpellHighlighter(QTextDocument* document, SpellChecker* checker,
                                   std::function<QTextBlock()> firstVisible)
    : QSyntaxHighlighter(static_cast<QObject*>(nullptr)), m_checker(checker),
      m_firstVisible(std::move(firstVisible)) {
    m_format.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    m_format.setUnderlineColor(Qt::red);
    m_format.setProperty(MarkerProperty, true);
    m_idle.setSingleShot(true);
    m_idle.setInterval(0);
    QObject::connect(&m_idle, &QTimer::timeout, this, [this] { processIdle(); });
    // Set after construction: the highlighter must exist fully before the document asks it.
    attachTo(document);
}

void SpellHighlighter::attachTo(QTextDocument* document) {
    setDocument(document);
    // Taking a document queues a full pass for the next turn of the event loop, which would
    // reach the editor as a change of its text. One quiet pass now (nothing is active yet, so
    // it is cheap) takes its place.
    m_active = false;
    rehighlightQuietly(QTextBlock());
}

void SpellHighlighter::rehighlightQuietly(const QTextBlock& block) {
    // New formats need no change notice: the document layout hears of them directly. Without
    // the blocker the editor would report our underlines as edits (textChanged).
    const QSignalBlocker quiet(document());
    if (block.isValid())
        rehighlightBlock(block);
    else
        rehighlight();
}

void SpellHighlighter::setActive(bool active) {
    if (active == m_active)
        return;
    if (active) {
        m_active = true;
        recheckAll();
    } else {
        clearAll();
    }
}

void SpellHighlighter::recheckAll() {
    if (!m_active || !document())
        return;
    ++m_generation;
    m_hasWork = true;
    const QTextBlock top = m_firstVisible ? m_firstVisible() : QTextBlock();
    m_resume = top.isValid() ? top.blockNumber() : 0;
    // Small documents are done at once; big ones go on in idle time.
    processIdle();
}

void SpellHighlighter::clearAll() {
    m_active = false;
    m_hasWork = false;
    m_idle.stop();
    if (!document())
        return;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        SpellBlockData* data = dataOf(b);
        if (data && !data->ranges.isEmpty())
            rehighlightQuietly(b);
        else if (data)
            data->generation = 0;
    }
}

bool SpellHighlighter::budgetLeft() {
    if (!m_turnOpen) {
        m_turnOpen = true;
        m_turnStart = m_checker->idleClockNow();
        QTimer::singleShot(0, this, [this] { m_turnOpen = false; });
    }
    return m_checker->idleClockNow() - m_turnStart < BudgetMs;
}

void SpellHighlighter::scheduleIdle() {
    m_hasWork = true;
    if (!m_idle.isActive())
        m_idle.start();
}

void SpellHighlighter::highlightBlock(const QString& text) {
    auto* data = static_cast<SpellBlockData*>(currentBlockUserData());
    if (!data) {
        data = new SpellBlockData;
        setCurrentBlockUserData(data);
    }
    if (!m_active) {
        data->ranges.clear();
        data->generation = 0;
        return;
    }
    const size_t hash = qHash(text);
    if (data->generation == m_generation && data->textHash == hash) {
        // Already checked in this very form (a neighbour's change brought us here).
    } else if (m_checker->isLoaded() && (m_forced || budgetLeft())) {
        data->ranges = m_checker->misspelledIn(text);
        data->generation = m_generation;
    } else {
        // Keep showing what was found for this very text; anything else is stale.
        if (data->textHash != hash)
            data->ranges.clear();
        data->generation = 0;
        scheduleIdle();
    }
    data->textHash = hash;
    for (const auto& r : std::as_const(data->ranges))
        setFormat(r.first, r.second, m_format);
}

void SpellHighlighter::processIdle() {
    QTextDocument* doc = document();
    if (!m_active || !doc || !m_checker->isLoaded()) {
        m_hasWork = m_active && doc;
        return;
    }
    const qint64 start = m_checker->idleClockNow();
    QTextBlock b = doc->findBlockByNumber(m_resume);
    const bool fromStart = !b.isValid() || m_resume == 0;
    if (!b.isValid())
        b = doc->begin();
    for (; b.isValid(); b = b.next()) {
        const SpellBlockData* data = dataOf(b);
        if (data && data->generation == m_generation)
            continue;
        m_forced = true;
        rehighlightQuietly(b);
        m_forced = false;
        if (m_checker->idleClockNow() - start >= BudgetMs && b.next().isValid()) {
            m_resume = b.blockNumber() + 1;
            m_idle.start();
            return;
        }
    }
    // Reached the end: blocks above the starting point may still wait.
    if (!fromStart) {
        m_resume = 0;
        m_idle.start();
        return;
    }
    m_hasWork = m_idle.isActive();
}

QList<QPair<int, int>> SpellHighlighter::underlinedRanges() const {
    QList<QPair<int, int>> out;
    if (!document())
        return out;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        const QTextLayout* layout = b.layout();
        if (!layout)
            continue;
        for (const QTextLayout::FormatRange& r : layout->formats())
            if (r.format.hasProperty(MarkerProperty))
                out.append({b.position() + r.start, r.length});
    }
    return out;
}

QPair<int, int> SpellHighlighter::underlinedWordAt(int position) const {
    if (!document())
        return {-1, 0};
    const QTextBlock b = document()->findBlock(position);
    if (!b.isValid() || !b.layout())
        return {-1, 0};
    const int inBlock = position - b.position();
    for (const QTextLayout::FormatRange& r : b.layout()->formats())
        if (r.format.hasProperty(MarkerProperty) && inBlock >= r.start &&
            inBlock <= r.start + r.length)
            return {b.position() + r.start, r.length};
    return {-1, 0};
}

} // namespace platform
