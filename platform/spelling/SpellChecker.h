#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPoint>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <future>
#include <memory>
#include <unordered_map>

class Hunspell;
class QMenu;
class QWidget;

namespace platform {

class DictionaryEncoding;

// The spell checker of the windows: a Hunspell dictionary plus the user's own word list,
// underlining misspelt words as the user types in the editors attached to it (one-line boxes,
// memos and rich editors) and offering suggestions on right-click.
//
// File names are bare and resolved in the folder given at creation (the program folder). The
// dictionary is loaded on a worker thread once the checker starts, so creating a window never
// waits for it; a call that needs an answer (isCorrect, suggestions, addToUserDictionary) waits
// for the load instead. A missing dictionary file leaves the checker quiet: every word counts as
// correct and nothing is underlined.
class SpellChecker : public QObject {
    Q_OBJECT
public:
    explicit SpellChecker(const QString& folder, QObject* parent = nullptr);
    ~SpellChecker() override;

    // Before start(): the word list and affix file, and the user dictionary.
    void setDictionaryFiles(const QString& wordList, const QString& affixFile);
    void setUserDictionaryFile(const QString& fileName);
    QString userDictionaryPath() const;

    // Begins loading the dictionaries in the background; later calls do nothing.
    void start();
    // Waits for the load that start() began (starting it when needed).
    void waitUntilLoaded();
    bool isLoaded() const { return m_loaded; }
    // Loaded, and both dictionary files were there.
    bool isAvailable();

    bool isCorrect(const QString& word);
    QStringList suggestions(const QString& word);
    // Appends the word to the user dictionary (created on the first word), teaches it to the
    // loaded dictionary and re-checks every attached editor.
    void addToUserDictionary(const QString& word);
    // Positions and lengths of the misspelt words of a text.
    QList<QPair<int, int>> misspelledIn(const QString& text);

    void setCheckAsYouType(bool on);
    bool checkAsYouType() const { return m_checkAsYouType; }

    // Watches a QLineEdit, QPlainTextEdit or QTextEdit (other widgets are ignored) until it is
    // destroyed or detached.
    void attach(QWidget* editor);
    void detach(QWidget* editor);
    bool isAttached(QWidget* editor) const;
    // Starts checking the editor again, asking CheckAsYouTypeStart afresh.
    void recheck(QWidget* editor);
    void recheckAll();

    // Check as you type is on, the dictionary is usable, the editor is attached and the last
    // CheckAsYouTypeStart let it be checked.
    bool isChecked(QWidget* editor) const;
    // Start and length of every word shown underlined in the editor.
    QList<QPair<int, int>> misspelledRanges(QWidget* editor) const;
    // A big text is still being checked in idle time.
    bool hasPendingChecks(QWidget* editor) const;

    // Big texts are checked a slice of a few milliseconds at a time, each turn of the event
    // loop; this clock (milliseconds from any origin) measures the slices. It is the monotonic
    // clock unless set; tests set one they drive.
    void setIdleClock(std::function<qint64()> clock);
    qint64 idleClockNow() const;

    // The menu a right-click at pos (editor coordinates; viewport coordinates for the
    // scrolling editors) shows: the suggestions and "Add to dictionary" for a misspelt word,
    // above the editor's standard actions. Null when no underlined word is there. The caller
    // owns the menu.
    QMenu* createContextMenu(QWidget* editor, const QPoint& pos);

signals:
    // Asked each time checking starts on an editor during typing (attach, focus, a change of
    // its text, recheck). allow arrives true; a handler that sets it false keeps the editor
    // unchecked. Connect it directly: handlers run on the UI thread and write through allow.
    void CheckAsYouTypeStart(platform::SpellChecker* sender, QWidget* control, bool& allow);
    void loaded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Watch;
    struct LoadResult;

    void finishLoad();
    bool lookUp(const QString& normalized);
    void startCheck(Watch* w, bool full);
    bool activeFor(const Watch* w) const;
    void refreshLine(Watch* w);
    void paintLineUnderlines(Watch* w);
    Watch* watchOf(QObject* object) const;
    bool showContextMenu(Watch* w, const QPoint& pos, const QPoint& globalPos);
    QPair<int, int> wordAt(Watch* w, const QPoint& pos) const;
    void replaceWord(QWidget* editor, int start, int length, const QString& expected,
                     const QString& replacement);

    // Where the dictionary files are, with or without a trailing separator.
    QString m_folder;
    QString m_wordList = QStringLiteral("en_US.dic");
    QString m_affixFile = QStringLiteral("en_US.aff");
    QString m_userFile = QStringLiteral("User.dic");

    std::future<std::shared_ptr<LoadResult>> m_pending;
    std::unique_ptr<Hunspell> m_hunspell;
    std::unique_ptr<DictionaryEncoding> m_encoding;
    QSet<QString> m_userWords;
    QHash<QString, bool> m_cache;
    bool m_started = false;
    bool m_loaded = false;
    bool m_checkAsYouType = true;
    std::function<qint64()> m_idleClock;

    std::unordered_map<QWidget*, std::unique_ptr<Watch>> m_watches;
    QHash<QObject*, QWidget*> m_viewports;
};

} // namespace platform
