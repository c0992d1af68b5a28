/*
 * Keeps the title, description and keyword controls of a metadata editor in step with the text
 * limits. The constructor prepares the keyword box and tracks its last plain text, so
 * keywordValueChanged fires only on real text changes. wireControls then routes edits to the
 * counters, filters separator keys, and highlights a keyword on a double click or when typed into
 * the check field. Enter in the check field appends its word. Limits are fetched through m_limits
 * on every use, so new settings apply at once.
 */
#include "common/MetadataEditor.h"

#include "common/TextMarks.h"
#include "platform/richtext/RichEdit.h"
#include "platform/widgets/ControlEvents.h"
#include "platform/widgets/Memo.h"

#include <QLabel>
#include <QLineEdit>

namespace common {

namespace {
// A counter turns red at or below these numbers of characters or keywords left.
constexpr int kTitleWarning = 9;
// Counters are red at these values or below: for example, 9 title characters left is red, 10 is
// not.
constexpr int kDescriptionWarning = 20;
constexpr int kKeywordsWarning = 5;

QTextCharFormat markFormat() {
    QTextCharFormat f;
    f.setForeground(QColor(255, 0, 0));
    f.setFontWeight(QFont::Bold);
    return f;
}

bool isOneOf(QChar c, const char* set) {
    for (const char* p = set; *p; ++p) {
        if (c == QLatin1Char(*p))
            return true;
    }
    return false;
}
} // namespace

int countKeywords(const QString& keywords) {
    const QChar comma = QLatin1Char(','), quote = QLatin1Char('"');
    QString text = keywords;
    text.replace(QLatin1Char(';'), comma);
    // Semicolons count as commas. For example, "a,\"b,c\",d" gives 3: the quoted piece swallows
    // its comma. "a,,b" also gives 3, "a," gives 2 and "" gives 0. A piece is quoted only when a
    // quote is its first character.
    const qsizetype length = text.size();
    int pieces = 0;
    qsizetype i = 0;
    while (i < length) {
        if (text.at(i) == quote) {
            // A quoted piece ends at a quote that is not doubled, or at the end of the text.
            ++i;
            while (i < length) {
                if (text.at(i) == quote) {
                    if (i + 1 < length && text.at(i + 1) == quote) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
        } else {
            while (i < length && text.at(i) != comma)
                ++i;
        }
        ++pieces;
        if (i < length && text.at(i) == comma) {
            if (i + 1 == length)
                ++pieces; // the empty piece after a trailing comma
            ++i;
        }
    }
    return pieces;
}

QString appendKeyword(const QString& keywords, const QString& word) {
    if (keywords.isEmpty())
        return word;
    if (keywords.endsWith(QLatin1Char(',')))
        return keywords + QLatin1Char(' ') + word;
    return keywords + QStringLiteral(", ") + word;
}

MetadataEditor::MetadataEditor(const Controls& controls, std::function<TextLimits()> limits,
                               QObject* parent)
    : QObject(parent), m_controls(controls), m_limits(std::move(limits)) {
    platform::RichEdit* box = m_controls.keywords;
    // Keywords are read as plain text; pasted formatting would only look like a mark.
    box->setAcceptRichText(false);
    box->setDefaultCharFormat(keywordBoxFormat());
    // Rewrites text already in the box in the default format, so it matches what is typed later.
    box->resetAllToDefaultFormat();
    // Seeded before the connection, so the first format-only change is not mistaken for an edit.
    m_lastKeywordText = box->plainText();
    connect(box, &platform::RichEdit::textChanged, this, [this] {
        // The document also reports format changes; only a change of the text counts.
        QString text = m_controls.keywords->plainText();
        if (text == m_lastKeywordText)
            return;
        m_lastKeywordText = std::move(text);
        emit keywordValueChanged();
    });
    wireControls();
}

void MetadataEditor::wireControls() {
    const Controls& c = m_controls;
    platform::connectHandler(c.title, &QLineEdit::textChanged, this,
                             &MetadataEditor::UpdateTitleCounter);
    platform::connectHandler(c.description, &QPlainTextEdit::textChanged, this,
                             &MetadataEditor::UpdateDescriptionCounter);
    platform::connectHandler(this, &MetadataEditor::keywordValueChanged, this,
                             &MetadataEditor::UpdateKeywordCount);
    platform::onKeyPress(c.keywords, this, &MetadataEditor::BlockSeparatorsAtLimit);
    platform::onExit(c.keywords, this, &MetadataEditor::ShowLimitWhenKeywordsEmpty);
    platform::connectHandler(c.keywords, &platform::RichEdit::clicked, this,
                             &MetadataEditor::ClearKeywordHighlights);
    platform::connectHandler(c.keywords, &platform::RichEdit::doubleClicked, this,
                             &MetadataEditor::HighlightClickedKeyword);
    platform::onKeyPress(c.checkField, this, &MetadataEditor::FilterCheckWordKey);
    platform::connectHandler(c.checkField, &QLineEdit::textChanged, this,
                             &MetadataEditor::HighlightCheckWord);
    platform::onKeyUp(c.checkField, this,
                      [this](int& Key, Qt::KeyboardModifiers) { AppendCheckedKeyword(Key); });
}

QTextCharFormat MetadataEditor::keywordBoxFormat() {
    QFont font(QStringLiteral("Segoe UI"));
    font.setPixelSize(13);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    QTextCharFormat f;
    f.setFont(font);
    return f;
}

void MetadataEditor::colourCounter(QLabel* counter, bool red) {
    if (red) {
        QPalette p = counter->palette();
        p.setColor(QPalette::WindowText, QColor(255, 0, 0));
        counter->setPalette(p);
    } else {
        // Back to the window text colour of whatever palette is in force.
        counter->setPalette(QPalette());
    }
}

void MetadataEditor::UpdateTitleCounter() {
    // Example: limit 200 and a 195-character title leave 5, shown red.
    const int left = m_limits().title - int(m_controls.title->text().size());
    m_controls.titleCounter->setText(QString::number(left));
    colourCounter(m_controls.titleCounter, left <= kTitleWarning);
}

void MetadataEditor::UpdateDescriptionCounter() {
    const int left = m_limits().description - m_controls.description->textLength();
    m_controls.descriptionCounter->setText(QString::number(left));
    colourCounter(m_controls.descriptionCounter, left <= kDescriptionWarning);
}

void MetadataEditor::UpdateKeywordCount() {
    const int count = countKeywords(m_controls.keywords->plainText());
    m_controls.keywordCounter->setText(QString::number(count));
    // Red when five or fewer keywords remain: with a limit of 50, 45 keywords turn it red.
    colourCounter(m_controls.keywordCounter, m_limits().keywords - count <= kKeywordsWarning);
}

// The real number of keywords decides, not the counter: the counter may show the limit
// after the box was left empty.
void MetadataEditor::BlockSeparatorsAtLimit(QChar& Key) {
    if (!isOneOf(Key, ",:;"))
        return;
    // Separators are refused only when the count equals the limit exactly.
    if (countKeywords(m_controls.keywords->plainText()) == m_limits().keywords)
        Key = QChar();
}

void MetadataEditor::ShowLimitWhenKeywordsEmpty() {
    // Runs when focus leaves the keyword box; a blank box shows the full limit as its count.
    if (isBlankOrControl(m_controls.keywords->plainText()))
        m_controls.keywordCounter->setText(QString::number(m_limits().keywords));
}

void MetadataEditor::resetKeywordBox(int caret) {
    platform::RichEdit* box = m_controls.keywords;
    // Repainting stays suspended until the end of this method; the caret is put back at the given
    // position after the formats are reset.
    RepaintSuspended suspended(*box);
    box->resetAllToDefaultFormat();
    box->setSelStart(caret);
}

void MetadataEditor::ClearKeywordHighlights() {
    platform::RichEdit* box = m_controls.keywords;
    // A selection keeps its highlights; only a plain click clears them.
    if (box->SelLength() > 0)
        return;
    resetKeywordBox(box->SelStart());
}

void MetadataEditor::HighlightClickedKeyword() {
    platform::RichEdit* box = m_controls.keywords;
    const int start = box->SelStart();
    const int length = box->SelLength();
    // Selections under three characters clear the marks instead of searching.
    if (length < 3) {
        resetKeywordBox(start);
        return;
    }
    QString word = searchableText(*box).mid(start, length);
    // A double click may take the following space or separator; "ocean " becomes "ocean".
    if (isOneOf(word.back(), " ,:;"))
        word.chop(1);
    m_controls.checkField->setFocus();
    HighlightWord(box, word);
}

void MetadataEditor::FilterCheckWordKey(QChar& Key) {
    // Unlike filterBatchFieldKey, the check field also refuses '.', since its word is appended as
    // a keyword.
    if (isOneOf(Key, ",.:;"))
        Key = QChar();
}

void MetadataEditor::filterBatchFieldKey(QChar& Key) {
    if (isOneOf(Key, ",:;"))
        Key = QChar();
}

void MetadataEditor::HighlightCheckWord() {
    const QString word = m_controls.checkField->text();
    if (word.size() >= 3)
        HighlightWord(m_controls.keywords, word);
    else
        resetKeywordBox(0);
}

void MetadataEditor::AppendCheckedKeyword(int Key) {
    if (Key != Qt::Key_Return && Key != Qt::Key_Enter)
        return;
    const QString word = m_controls.checkField->text();
    if (word.isEmpty())
        return;
    platform::RichEdit* box = m_controls.keywords;
    const QString keywords = box->plainText();
    // The real number of keywords decides, not the counter (see BlockSeparatorsAtLimit).
    if (countKeywords(keywords) >= m_limits().keywords)
        return;
    {
        RepaintSuspended suspended(*box);
        setKeywordText(appendKeyword(keywords, word));
    }
    // Cleared only after a successful append, so a refused word can be edited and retried.
    m_controls.checkField->clear();
}

void MetadataEditor::setKeywordText(const QString& text) {
    platform::RichEdit* box = m_controls.keywords;
    QTextCursor all(box->document());
    // One edit block, so the replacement is a single undo step.
    all.beginEditBlock();
    all.select(QTextCursor::Document);
    // The old highlight formats are reset on the selection and the block, so the new text inherits
    // none of them.
    all.setCharFormat(box->defaultCharFormat());
    all.setBlockCharFormat(box->defaultCharFormat());
    all.insertText(text, box->defaultCharFormat());
    all.endEditBlock();
    // The cursor ends after the inserted text. Changing the text triggers textChanged, which
    // updates the keyword counter.
    box->setTextCursor(all);
}

void MetadataEditor::HighlightWord(platform::RichEdit* editor, const QString& word) {
    if (word.isEmpty())
        return;
    // The caret is saved before the formats are reset and put back after the hits are marked.
    const int caret = editor->SelStart();
    RepaintSuspended suspended(*editor);
    editor->resetAllToDefaultFormat();
    formatRanges(*editor, findHits(searchableText(*editor), word), int(word.size()), markFormat());
    editor->setSelStart(caret);
}

} // namespace common
