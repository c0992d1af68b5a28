#pragma once

#include <QObject>
#include <QString>
#include <QTextCharFormat>
#include <functional>

class QLabel;
class QLineEdit;

namespace platform {
class Memo;
class RichEdit;
} // namespace platform

namespace common {

// The three text limits of the application settings, read afresh at every event so that a
// change made in the settings dialog applies from the next keystroke.
struct TextLimits {
    int title = 0;
    int description = 0;
    int keywords = 0;
};

// Number of keywords in a keyword list: ";" reads as ",", pieces are not trimmed and empty
// ones count ('a,' has 2), and a piece that begins with a double quote runs to its closing
// quote ('""' inside stands for one), so a comma inside it does not separate.
int countKeywords(const QString& keywords);

// The list with `word` appended: the word alone to an empty list, after " " when the list
// ends with ",", otherwise after ", ".
QString appendKeyword(const QString& keywords, const QString& word);

// The editing of one image's title, description and keyword list with their counters and
// the "Add and check" field. Each window binds one to its own controls; it answers their
// events itself, with the operations below, which the windows may also call.
class MetadataEditor : public QObject {
    Q_OBJECT
public:
    struct Controls {
        QLineEdit* title = nullptr;
        platform::Memo* description = nullptr;
        platform::RichEdit* keywords = nullptr;
        QLabel* titleCounter = nullptr;
        QLabel* descriptionCounter = nullptr;
        QLabel* keywordCounter = nullptr;
        QLineEdit* checkField = nullptr;
    };

    MetadataEditor(const Controls& controls, std::function<TextLimits()> limits,
                   QObject* parent = nullptr);

    void UpdateTitleCounter();
    void UpdateDescriptionCounter();
    void UpdateKeywordCount();
    // Discards ",", ":" and ";" while the box holds exactly as many keywords as allowed.
    void BlockSeparatorsAtLimit(QChar& Key);
    void ShowLimitWhenKeywordsEmpty();
    void ClearKeywordHighlights();
    void HighlightClickedKeyword();
    // Discards ",", ".", ":" and ";": a keyword may hold blanks, never a separator.
    static void FilterCheckWordKey(QChar& Key);
    void HighlightCheckWord();
    void AppendCheckedKeyword(int Key);

    // Marks every hit of `word` in the editor red and bold, after clearing earlier marks.
    static void HighlightWord(platform::RichEdit* editor, const QString& word);

    // Key filter of the batch title and tags boxes: ",", ":" and ";" never go in.
    static void filterBatchFieldKey(QChar& Key);

    // The keyword box's own format: what a reset gives the whole text.
    static QTextCharFormat keywordBoxFormat();

signals:
    // The keyword box's plain text changed, by typing, pasting or the program; marking and
    // resetting the format do not count.
    void keywordValueChanged();

private:
    // Resets the whole keyword box to its own format; the caret goes to `caret`.
    void resetKeywordBox(int caret);
    // Connects the controls' events to the operations above.
    void wireControls();
    void setKeywordText(const QString& text);
    static void colourCounter(QLabel* counter, bool red);

    Controls m_controls;
    std::function<TextLimits()> m_limits;
    QString m_lastKeywordText;
};

} // namespace common
