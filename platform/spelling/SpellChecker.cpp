/*
 * Checks spelling with Hunspell in one-line boxes, rich text editors and plain text editors.
 * start() reads the word list, the affix file and the user's own words on a worker thread, and the
 * worker posts finishLoad() back to this object; finishLoad() takes the result, empties the answer
 * cache and rechecks every attached editor. Methods that need the dictionary call
 * waitUntilLoaded(), which blocks until that load is collected. Each attached editor has a Watch:
 * a scrolling editor gets a SpellHighlighter and an event filter on its viewport, while a one-line
 * box keeps its underlined ranges in the Watch and has them painted over its own paint. The same
 * event filter puts suggestions, replacement and "Add to dictionary" into the context menu.
 */
#include "platform/spelling/SpellChecker.h"

#include "platform/core/Error.h"
#include "platform/core/HandlerGuard.h"
#include "platform/files/FileWrite.h"
#include "platform/spelling/SpellHighlighter.h"
#include "platform/spelling/SpellWords.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextLayout>

#include <hunspell/hunspell.hxx>

#include <chrono>

namespace platform {

namespace {

// Hunspell offers many candidates for a short word; a menu shows the best few.
constexpr int MaxMenuSuggestions = 8;
// The answer cache only guards against repeated look-ups; a bound keeps it from growing forever.
constexpr int MaxCachedWords = 200000;

// Reads one word per line from the user file as UTF-8, after removing a byte order mark if there
// is one. Blanks around each line are trimmed, so "\r\n" endings work, and empty lines are
// skipped. A file that cannot be opened, including one that does not exist, gives an empty list.
QStringList readUserWords(const QString& path) {
    QStringList words;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return words;
    QByteArray bytes = f.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    for (const QByteArray& line : bytes.split('\n')) {
        const QString word = QString::fromUtf8(line).trimmed();
        if (!word.isEmpty())
            words.append(word);
    }
    return words;
}

} // namespace

// What the worker thread builds and hands over through the future: the Hunspell object (null when
// either dictionary file is missing), the dictionary's encoding name, and the user words as read
// from the file.
struct SpellChecker::LoadResult {
    std::unique_ptr<Hunspell> hunspell;
    QByteArray encoding;
    QStringList userWords;
};

// State for one editor. attach() sets exactly one of line, rich and plain. editor and viewport are
// QPointers, so a destroyed widget reads as null. highlighter exists only for the scrolling
// editors. allowed holds the latest answer of the CheckAsYouTypeStart handlers, and inCheck keeps
// startCheck from running again inside itself.
struct SpellChecker::Watch {
    QPointer<QWidget> editor;
    QLineEdit* line = nullptr;
    QTextEdit* rich = nullptr;
    QPlainTextEdit* plain = nullptr;
    QPointer<QWidget> viewport;
    std::unique_ptr<SpellHighlighter> highlighter;
    bool allowed = true;
    // What the one-line box currently shows underlined.
    QList<QPair<int, int>> lineRanges;
    bool inCheck = false;

    QTextDocument* document() const {
        if (rich)
            return rich->document();
        if (plain)
            return plain->document();
        return nullptr;
    }
};

SpellChecker::SpellChecker(const QString& folder, QObject* parent)
    : QObject(parent), m_folder(folder) {}

SpellChecker::~SpellChecker() {
    // The worker posts its hand-over to this object; it must be done before we go.
    if (m_pending.valid())
        m_pending.wait();
    // The editors are gathered first because detach() erases entries from m_watches while the loop
    // runs.
    std::vector<QWidget*> keys;
    for (const auto& entry : m_watches)
        keys.push_back(entry.first);
    for (QWidget* editor : keys)
        detach(editor);
}

void SpellChecker::setDictionaryFiles(const QString& wordList, const QString& affixFile) {
    m_wordList = wordList;
    m_affixFile = affixFile;
}

void SpellChecker::setUserDictionaryFile(const QString& fileName) {
    m_userFile = fileName;
}

QString SpellChecker::userDictionaryPath() const {
    return QDir(m_folder).filePath(m_userFile);
}

// Runs once; a second call returns at once. The paths are built on the calling thread and copied
// into the task, so file names changed after this call do not affect the load. User words are
// normalised and added to Hunspell in the dictionary's encoding. A word that encoding cannot
// express stays out of Hunspell but is still kept in the list.
void SpellChecker::start() {
    if (m_started)
        return;
    m_started = true;
    const QString dic = QDir(m_folder).filePath(m_wordList);
    const QString aff = QDir(m_folder).filePath(m_affixFile);
    const QString user = userDictionaryPath();
    m_pending = std::async(std::launch::async, [dic, aff, user, this] {
        auto result = std::make_shared<LoadResult>();
        result->userWords = readUserWords(user);
        if (QFileInfo(dic).isFile() && QFileInfo(aff).isFile()) {
            result->hunspell = std::make_unique<Hunspell>(QFile::encodeName(aff).constData(),
                                                          QFile::encodeName(dic).constData());
            result->encoding = QByteArray(result->hunspell->get_dic_encoding());
            const DictionaryEncoding encoding(result->encoding);
            for (const QString& word : std::as_const(result->userWords)) {
                std::string bytes;
                if (encoding.encode(normalizedSpellWord(word), bytes))
                    result->hunspell->add(bytes);
            }
        }
        // The destructor waits for this task, so the object is still there to receive it.
        QMetaObject::invokeMethod(
            this, [this] { finishLoad(); }, Qt::QueuedConnection);
        return result;
    });
}

// Starts the load if needed and then collects it. The first call can block for the whole load,
// because finishLoad() waits in future::get; later calls return at once.
void SpellChecker::waitUntilLoaded() {
    start();
    finishLoad();
}

// Runs from the call queued by the worker or from waitUntilLoaded(), whichever comes first, and
// the guard makes the other call do nothing. A std::future can be read only once, so the guard
// must come before get(). Emptying the cache and rechecking every editor make the new word list
// apply everywhere, and loaded() is emitted before that recheck.
void SpellChecker::finishLoad() {
    if (m_loaded || !m_pending.valid())
        return;
    const std::shared_ptr<LoadResult> result = m_pending.get();
    m_hunspell = std::move(result->hunspell);
    m_encoding = std::make_unique<DictionaryEncoding>(result->encoding);
    for (const QString& word : std::as_const(result->userWords))
        m_userWords.insert(normalizedSpellWord(word));
    m_cache.clear();
    m_loaded = true;
    emit loaded();
    recheckAll();
}

bool SpellChecker::isAvailable() {
    waitUntilLoaded();
    return m_hunspell != nullptr;
}

// Answers from the cache when it can, otherwise asks Hunspell in the dictionary's encoding. A word
// that cannot be encoded counts as correct. When the cache reaches MaxCachedWords it is emptied
// whole, not trimmed, before the new answer is stored, so it never holds more than that many
// entries.
bool SpellChecker::lookUp(const QString& normalized) {
    const auto hit = m_cache.constFind(normalized);
    if (hit != m_cache.constEnd())
        return hit.value();
    bool correct = true; // a word the dictionary cannot even spell out is not its to judge
    std::string bytes;
    if (m_hunspell && m_encoding->encode(normalized, bytes))
        correct = m_hunspell->spell(bytes);
    if (m_cache.size() >= MaxCachedWords)
        m_cache.clear();
    m_cache.insert(normalized, correct);
    return correct;
}

// Returns true when there is no dictionary, for an empty or blank word, and for any word holding a
// number character, such as "mp3" or "2nd". Any other word is trimmed, normalised and looked up.
bool SpellChecker::isCorrect(const QString& word) {
    waitUntilLoaded();
    const QString w = word.trimmed();
    if (!m_hunspell || w.isEmpty())
        return true;
    for (const QChar c : w)
        if (c.isNumber())
            return true;
    return lookUp(normalizedSpellWord(w));
}

// Hunspell's candidates decoded back to text, in Hunspell's order, without empty results or
// repeats, since two byte strings may decode to the same text. The list is empty when there is no
// dictionary or the word cannot be encoded.
QStringList SpellChecker::suggestions(const QString& word) {
    waitUntilLoaded();
    QStringList out;
    std::string bytes;
    if (!m_hunspell || !m_encoding->encode(normalizedSpellWord(word.trimmed()), bytes))
        return out;
    for (const std::string& s : m_hunspell->suggest(bytes)) {
        const QString text = m_encoding->decode(s);
        if (!text.isEmpty() && !out.contains(text))
            out.append(text);
    }
    return out;
}

// Splits the text with spellWords() and returns (start, length) pairs, in positions of the text,
// for each word lookUp() rejects. The list is empty when there is no dictionary.
QList<QPair<int, int>> SpellChecker::misspelledIn(const QString& text) {
    waitUntilLoaded();
    QList<QPair<int, int>> out;
    if (!m_hunspell)
        return out;
    for (const SpellWord& w : spellWords(text))
        if (!lookUp(normalizedSpellWord(QStringView(text).mid(w.start, w.length))))
            out.append({w.start, w.length});
    return out;
}

// Writes the normalised word to the user file only when it is not yet known, but adds it to the
// running Hunspell and rechecks every editor in either case. A failed read or write throws Error
// with the path and the reason, and then the word reaches neither m_userWords nor Hunspell.
// Example: a file holding "foo" with no line end becomes "foo\r\nbar\r\n" after "bar" is added.
void SpellChecker::addToUserDictionary(const QString& word) {
    const QString w = normalizedSpellWord(word.trimmed());
    if (w.isEmpty())
        return;
    waitUntilLoaded();
    if (!m_userWords.contains(w)) {
        const QString path = userDictionaryPath();
        // The file is written anew with the word at its end, so that a full disk never leaves
        // half a word in it.
        QByteArray bytes;
        QString reason;
        QFile f(path);
        if (f.exists()) {
            if (!f.open(QIODevice::ReadOnly))
                throw Error(QStringLiteral("Unable to write to ") + path + QStringLiteral("\r\n") +
                            f.errorString());
            bytes = f.readAll();
            f.close();
        }
        // A file edited by hand may lack the last line end; the new word needs a line of its own.
        if (!bytes.isEmpty() && !bytes.endsWith('\n'))
            bytes += "\r\n";
        bytes += w.toUtf8() + "\r\n";
        if (!writeWholeFile(path, bytes, &reason))
            throw Error(QStringLiteral("Unable to write to ") + path + QStringLiteral("\r\n") +
                        reason);
        m_userWords.insert(w);
    }
    std::string bytes;
    if (m_hunspell && m_encoding->encode(w, bytes))
        m_hunspell->add(bytes);
    // The new word also covers its capitalised forms, so every cached answer may be stale.
    m_cache.clear();
    for (const auto& entry : m_watches)
        startCheck(entry.second.get(), true);
}

// Switching rechecks every editor, so highlighters go off or on at once.
void SpellChecker::setCheckAsYouType(bool on) {
    if (on == m_checkAsYouType)
        return;
    m_checkAsYouType = on;
    recheckAll();
}

// Takes only a QLineEdit, QTextEdit or QPlainTextEdit and ignores null, any other widget, or an
// editor already attached. For a scrolling editor the viewport is mapped back to its editor in
// m_viewports, because mouse and context menu events arrive on the viewport. The highlighter gets
// a function that finds the block at the top of the visible area; it returns an empty block once
// the area is gone. Attaching also starts the load and runs a full check.
void SpellChecker::attach(QWidget* editor) {
    if (!editor || m_watches.count(editor))
        return;
    auto w = std::make_unique<Watch>();
    w->editor = editor;
    w->line = qobject_cast<QLineEdit*>(editor);
    w->rich = qobject_cast<QTextEdit*>(editor);
    w->plain = qobject_cast<QPlainTextEdit*>(editor);
    if (!w->line && !w->rich && !w->plain)
        return;
    Watch* watch = w.get();
    m_watches.emplace(editor, std::move(w));

    // The editor is looked up again when the signal comes instead of keeping the Watch pointer,
    // because the Watch may be gone by then.
    auto onTextChanged = [this, editor] {
        if (Watch* wt = watchOf(editor))
            startCheck(wt, false);
    };
    if (watch->line) {
        connect(watch->line, &QLineEdit::textChanged, this, onTextChanged);
    } else {
        QAbstractScrollArea* area = watch->rich ? static_cast<QAbstractScrollArea*>(watch->rich)
                                                : static_cast<QAbstractScrollArea*>(watch->plain);
        watch->viewport = area->viewport();
        m_viewports.insert(area->viewport(), editor);
        area->viewport()->installEventFilter(this);
        QPointer<QAbstractScrollArea> guard(area);
        auto top = [guard, watch]() -> QTextBlock {
            if (!guard)
                return {};
            return watch->rich ? watch->rich->cursorForPosition(QPoint(0, 0)).block()
                               : watch->plain->cursorForPosition(QPoint(0, 0)).block();
        };
        watch->highlighter = std::make_unique<SpellHighlighter>(watch->document(), this, top);
        if (watch->rich)
            connect(watch->rich, &QTextEdit::textChanged, this, onTextChanged);
        else
            connect(watch->plain, &QPlainTextEdit::textChanged, this, onTextChanged);
    }
    editor->installEventFilter(this);
    // When the editor is destroyed its entries go without detach(): the Watch, with its
    // highlighter, is erased, and the viewport mapping is found by its value, the editor.
    connect(editor, &QObject::destroyed, this, [this, editor] {
        m_viewports.remove(m_viewports.key(editor));
        m_watches.erase(editor);
    });
    start();
    startCheck(watch, true);
}

// Removes both event filters and every connection from the editor to this object. A one-line box
// that shows underlines is repainted so they disappear. Nothing happens for an editor that is not
// attached.
void SpellChecker::detach(QWidget* editor) {
    auto it = m_watches.find(editor);
    if (it == m_watches.end())
        return;
    Watch* w = it->second.get();
    if (w->editor) {
        w->editor->removeEventFilter(this);
        disconnect(w->editor, nullptr, this, nullptr);
        if (w->line && !w->lineRanges.isEmpty())
            w->line->update();
    }
    if (w->viewport) {
        w->viewport->removeEventFilter(this);
        m_viewports.remove(w->viewport);
    }
    // The highlighter takes its underlines with it, without the editor reporting an edit.
    const QSignalBlocker quiet(w->document());
    m_watches.erase(it);
}

bool SpellChecker::isAttached(QWidget* editor) const {
    return m_watches.count(editor) > 0;
}

void SpellChecker::recheck(QWidget* editor) {
    if (Watch* w = watchOf(editor))
        startCheck(w, true);
}

void SpellChecker::recheckAll() {
    std::vector<QWidget*> editors;
    for (const auto& entry : m_watches)
        editors.push_back(entry.first);
    for (QWidget* editor : editors)
        recheck(editor); // a handler may detach editors while we go
}

bool SpellChecker::activeFor(const Watch* w) const {
    // Until the load has finished, an allowed editor counts as checked: it is, once words come.
    return m_checkAsYouType && w->allowed && (!m_loaded || m_hunspell);
}

// While check as you type is on, the CheckAsYouTypeStart handlers are asked whether this editor
// may be checked, and the answer is kept in allowed. A one-line box is worked out again in full
// each time. A scrolling editor's highlighter is turned off when inactive and turned on when it
// was off; it is asked to recheck everything only when full is set, so a plain edit leaves the
// work to the highlighter.
void SpellChecker::startCheck(Watch* w, bool full) {
    if (w->inCheck || !w->editor)
        return;
    QScopedValueRollback<bool> busy(w->inCheck, true);
    if (m_checkAsYouType) {
        bool allow = true;
        emit CheckAsYouTypeStart(this, w->editor, allow);
        w->allowed = allow;
        if (!watchOf(w->editor)) // the handler detached it
            return;
    }
    const bool active = activeFor(w);
    if (w->line) {
        refreshLine(w);
        return;
    }
    SpellHighlighter* hl = w->highlighter.get();
    if (hl->document() != w->document()) // the editor was given another document
        hl->attachTo(w->document());
    if (!active)
        hl->setActive(false);
    else if (!hl->isActive())
        hl->setActive(true);
    else if (full)
        hl->recheckAll();
}

// Ranges are found only when the box is active, the dictionary is loaded and the box shows its
// text as typed, so boxes that hide or mask their text are never checked. The box is repainted
// when the ranges changed or when there are any, since an edit can move words under underlines
// that look the same.
void SpellChecker::refreshLine(Watch* w) {
    QList<QPair<int, int>> ranges;
    if (activeFor(w) && m_loaded && w->line->echoMode() == QLineEdit::Normal)
        ranges = misspelledIn(w->line->text());
    if (ranges != w->lineRanges || !ranges.isEmpty())
        w->line->update();
    w->lineRanges = ranges;
}

void SpellChecker::paintLineUnderlines(Watch* w) {
    // A QLineEdit keeps its text layout to itself, so the words are measured on a layout of
    // our own with the box's font, anchored where the box shows its cursor. The box paints
    // the text; we only add the wavy lines, so its text and history never change.
    QLineEdit* line = w->line;
    const QString text = line->text();
    QTextLayout layout(text, line->font());
    QTextOption option;
    option.setTextDirection(line->layoutDirection());
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine textLine = layout.createLine();
    layout.endLayout();
    if (!textLine.isValid())
        return;
    const QRect cursor = line->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    // Offset from our layout to the box: where the box shows its cursor minus where our layout
    // puts the same cursor position. Adding it to any x from our layout gives the box's x, and so
    // it follows the box's scrolling.
    const qreal shift = cursor.center().x() + 0.5 - textLine.cursorToX(line->cursorPosition());
    const qreal y = cursor.top() + textLine.ascent() + 2.0;

    QPainter p(line);
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRect(line->contentsRect().adjusted(1, 1, -1, -1));
    p.setPen(QPen(Qt::red, 1.0));
    for (const auto& r : std::as_const(w->lineRanges)) {
        // Ranges worked out for older text may run past the current end; those are skipped.
        if (r.first + r.second > text.size())
            continue;
        qreal x1 = shift + textLine.cursorToX(r.first);
        qreal x2 = shift + textLine.cursorToX(r.first + r.second);
        if (x2 < x1)
            std::swap(x1, x2);
        QPainterPath wave(QPointF(x1, y));
        bool up = true;
        // The wave moves 2 pixels across each step and swings one pixel above and below y. For x1
        // = 0 and x2 = 10 it goes through x = 2, 4, 6, 8, 10, so it ends at the word's right edge.
        for (qreal x = x1 + 2.0; x < x2 + 1.0; x += 2.0, up = !up)
            wave.lineTo(QPointF(x, up ? y - 1.0 : y + 1.0));
        p.drawPath(wave);
    }
}

// A viewport is mapped to its editor first, so events on either find the same Watch. Returns null
// for objects that are not widgets and for widgets that are not attached.
SpellChecker::Watch* SpellChecker::watchOf(QObject* object) const {
    if (!object || !object->isWidgetType())
        return nullptr;
    QWidget* widget = static_cast<QWidget*>(object);
    if (QWidget* owner = m_viewports.value(object))
        widget = owner;
    const auto it = m_watches.find(widget);
    return it == m_watches.end() ? nullptr : it->second.get();
}

bool SpellChecker::isChecked(QWidget* editor) const {
    const auto it = m_watches.find(editor);
    return it != m_watches.end() && activeFor(it->second.get());
}

QList<QPair<int, int>> SpellChecker::misspelledRanges(QWidget* editor) const {
    const auto it = m_watches.find(editor);
    if (it == m_watches.end())
        return {};
    const Watch* w = it->second.get();
    if (w->line)
        return w->lineRanges;
    return w->highlighter->underlinedRanges();
}

// While the load runs, every active editor counts as pending. After the load, a one-line box has
// no highlighter and is never pending.
bool SpellChecker::hasPendingChecks(QWidget* editor) const {
    const auto it = m_watches.find(editor);
    if (it == m_watches.end())
        return false;
    const Watch* w = it->second.get();
    if (!activeFor(w))
        return false;
    if (!m_loaded)
        return true;
    return w->highlighter && w->highlighter->hasPending();
}

void SpellChecker::setIdleClock(std::function<qint64()> clock) {
    m_idleClock = std::move(clock);
}

// Milliseconds from the clock given to setIdleClock, or else from the steady clock; only
// differences between two values mean anything.
qint64 SpellChecker::idleClockNow() const {
    if (m_idleClock)
        return m_idleClock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// In a one-line box, a point whose cursor index falls inside an underlined range, or just after
// its last letter, picks that range; any other point gives {-1, 0}. In the other editors the
// highlighter answers for the document position under the point.
QPair<int, int> SpellChecker::wordAt(Watch* w, const QPoint& pos) const {
    if (w->line) {
        const int index = w->line->cursorPositionAt(pos);
        for (const auto& r : std::as_const(w->lineRanges))
            if (index >= r.first && index <= r.first + r.second)
                return r;
        return {-1, 0};
    }
    const QTextCursor c =
        w->rich ? w->rich->cursorForPosition(pos) : w->plain->cursorForPosition(pos);
    return w->highlighter->underlinedWordAt(c.position());
}

// Returns null, so the editor keeps its own menu, when checking is off for it, when it is
// read-only, or when no underlined word lies under the point. Otherwise the editor's standard menu
// gets up to eight suggestions in bold, or a disabled "(no suggestions)", then "Add to dictionary"
// and a separator, all above its first action. The caller owns the menu.
QMenu* SpellChecker::createContextMenu(QWidget* editor, const QPoint& pos) {
    const auto it = m_watches.find(editor);
    if (it == m_watches.end() || !activeFor(it->second.get()))
        return nullptr;
    Watch* w = it->second.get();
    if (w->line ? w->line->isReadOnly() : w->rich ? w->rich->isReadOnly() : w->plain->isReadOnly())
        return nullptr;
    const QPair<int, int> range = wordAt(w, pos);
    if (range.first < 0)
        return nullptr;
    const QString text = w->line ? w->line->text() : w->document()->toPlainText();
    const QString word = text.mid(range.first, range.second);

    QMenu* menu = nullptr;
    if (w->line) {
        menu = w->line->createStandardContextMenu();
    } else if (w->rich) {
        const QPoint scroll(w->rich->horizontalScrollBar()->value(),
                            w->rich->verticalScrollBar()->value());
        // The point is in viewport coordinates, and QTextEdit builds this menu from document
        // coordinates, so the scroll offset is added.
        menu = w->rich->createStandardContextMenu(pos + scroll);
    } else {
        menu = w->plain->createStandardContextMenu(pos);
    }
    QAction* first = menu->actions().value(0);
    QPointer<QWidget> target(editor);
    const QStringList candidates = suggestions(word).mid(0, MaxMenuSuggestions);
    for (const QString& s : candidates) {
        auto* a = new QAction(s, menu);
        QFont f = a->font();
        f.setBold(true);
        a->setFont(f);
        // Each action keeps the range and the word as they were when the menu was built, so
        // replaceWord() can check that the text still holds them.
        connect(a, &QAction::triggered, this, [this, target, range, word, s] {
            if (target)
                replaceWord(target, range.first, range.second, word, s);
        });
        menu->insertAction(first, a);
    }
    if (candidates.isEmpty()) {
        auto* none = new QAction(tr("(no suggestions)"), menu);
        none->setEnabled(false);
        menu->insertAction(first, none);
    }
    auto* add = new QAction(tr("Add to dictionary"), menu);
    connectHandler(add, &QAction::triggered, this, [this, word] { addToUserDictionary(word); });
    menu->insertAction(first, add);
    if (first)
        menu->insertSeparator(first);
    return menu;
}

void SpellChecker::replaceWord(QWidget* editor, int start, int length, const QString& expected,
                               const QString& replacement) {
    Watch* w = watchOf(editor);
    if (!w)
        return;
    if (w->line) {
        // The text may have changed while the menu was open; then the word is no longer there.
        if (w->line->text().mid(start, length) != expected)
            return;
        w->line->setSelection(start, length);
        w->line->insert(replacement);
        return;
    }
    QTextCursor c(w->document());
    c.setPosition(start);
    c.setPosition(start + length, QTextCursor::KeepAnchor);
    if (c.selectedText() != expected)
        return;
    // The replacement takes the look of the word's first letter (a bold word stays bold).
    QTextCursor firstLetter(w->document());
    // A position one past the start lies after the word's first letter, and a cursor's character
    // format is that of the character before it.
    firstLetter.setPosition(start + 1);
    c.insertText(replacement, firstLetter.charFormat());
    if (w->rich)
        w->rich->setTextCursor(c);
    else
        w->plain->setTextCursor(c);
}

// Takes over only when the editor uses the default context menu policy. The QPointer turns the
// delete into a no-op if the menu was already deleted while exec ran.
bool SpellChecker::showContextMenu(Watch* w, const QPoint& pos, const QPoint& globalPos) {
    QWidget* editor = w->editor;
    if (editor->contextMenuPolicy() != Qt::DefaultContextMenu)
        return false;
    QPointer<QMenu> menu(createContextMenu(editor, pos));
    if (!menu)
        return false;
    menu->exec(globalPos);
    delete menu.data();
    return true;
}

// Focus entering an editor runs a light check, which picks up a changed handler answer or a new
// document. Returning true ends the event here.
bool SpellChecker::eventFilter(QObject* watched, QEvent* event) {
    Watch* w = watchOf(watched);
    if (!w || !w->editor)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        if (watched == w->editor)
            startCheck(w, false);
        break;
    case QEvent::Paint:
        if (w->line && watched == w->line && !w->lineRanges.isEmpty()) {
            // The box paints first, the underlines go on top.
            watched->event(event);
            paintLineUnderlines(w);
            return true;
        }
        break;
    case QEvent::ContextMenu: {
        // The scrolling editors get the event on their viewport, the one-line box on itself.
        const bool ours = w->line ? watched == w->line : watched == w->viewport;
        if (!ours)
            break;
        auto* ce = static_cast<QContextMenuEvent*>(event);
        if (showContextMenu(w, ce->pos(), ce->globalPos()))
            return true;
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace platform
