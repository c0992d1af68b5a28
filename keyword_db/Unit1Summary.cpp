// The batch summary editor: "Add", search with yellow marks, replace, the formatting buttons
// and the resets of the create card.
#include "keyword_db/Unit1.h"

#include "common/SummaryBlock.h"
#include "common/TextMarks.h"
#include "platform/core/Dialogs.h"
#include "platform/core/HandlerGuard.h"
#include "platform/richtext/RichEdit.h"
#include "platform/widgets/ControlEvents.h"
#include "platform/widgets/Memo.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>

namespace {
// Marks are drawn with a yellow background, and unmarking paints the background white rather than
// removing it.
const QColor kYellow(255, 255, 0);
const QColor kWhite(255, 255, 255);

QTextCharFormat background(const QColor& colour) {
    QTextCharFormat f;
    f.setBackground(colour);
    return f;
}

// The settings keep a colour as red + 256 * green + 65536 * blue.
QColor fromColorValue(int value) {
    // For example, 255 gives red (255, 0, 0), and 65280 gives green (0, 255, 0).
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// Colour, then size, then the style flags, on the summary's selection or insertion point.
void applyStyle(platform::RichEdit* editor, const QColor& colour, int size, bool bold,
                bool italic) {
    // Underline and strike-out are always switched off. Because the format is merged, the font
    // family stays as it was.
    editor->setSelColor(colour);
    editor->setSelSize(size);
    QTextCharFormat style;
    style.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    style.setFontItalic(italic);
    style.setFontUnderline(false);
    style.setFontStrikeOut(false);
    editor->mergeCurrentCharFormat(style);
}

} // namespace

void TForm1::bindSummaryEditor() {
    platform::connectHandler(AddBtn, &QAbstractButton::clicked, this, &TForm1::AddBtnClick);
    platform::connectHandler(ClearInputBtn, &QAbstractButton::clicked, this,
                             &TForm1::ClearInputBtnClick);
    platform::connectHandler(BoldBtn, &QAbstractButton::clicked, this, &TForm1::BoldBtnClick);
    platform::connectHandler(ItalicBtn, &QAbstractButton::clicked, this, &TForm1::ItalicBtnClick);
    platform::connectHandler(StyleBtn, &QAbstractButton::clicked, this, &TForm1::StyleBtnClick);
    platform::connectHandler(SpeedButton1, &QAbstractButton::clicked, this,
                             &TForm1::SpeedButton1Click);
    // Each of these two boxes acts on Enter through its key-press handler.
    platform::onKeyPress(SearchEdit2, this, &TForm1::SearchEdit2KeyPress);
    platform::onKeyPress(ReplaceEdit1, this, &TForm1::ReplaceEdit1KeyPress);
}

// All three fields are required. Once the block has been appended, the inputs and cxCheckEdit are
// cleared and focus returns to the title box, ready for the next entry.
void TForm1::AddBtnClick() {
    common::SummaryBlock block{cxTextEdit1->text(), cxMemo1->toPlainText(),
                               cxRichEdit1->plainText()};
    if (block.title.isEmpty() || block.description.isEmpty() || block.keywords.isEmpty()) {
        platform::showMessage(QStringLiteral("Please enter all fields!"));
        return;
    }
    block.appendTo(common::SummaryWriter(*cxRichEdit2));
    cxRichEdit2->scrollToEnd();
    cxCheckEdit->clear();
    cxRichEdit1->clearAll();
    cxMemo1->clear();
    cxTextEdit1->clear();
    cxTextEdit1->setFocus();
}

void TForm1::SearchEdit2KeyPress(QChar& Key) {
    if (Key != QLatin1Char('\r'))
        return;
    // Clearing Key consumes the Enter, so nothing else handles it.
    Key = QChar();
    if (SearchEdit2->text().isEmpty())
        RemoveYellowRichEdit(cxRichEdit2);
    else
        AddYellowRichEdit(cxRichEdit2);
}

void TForm1::AddYellowRichEdit(platform::RichEdit* RichEdit) {
    const QString word = SearchEdit2->text();
    // A blank word leaves the existing marks and the count as they are.
    if (common::isBlankOrControl(word))
        return;
    {
        common::RepaintSuspended suspended(*RichEdit);
        // MatchPositions holds the positions returned by markWord. ReplaceEdit1KeyPress later
        // replaces at exactly these positions, so they must come from the latest search.
        MatchPositions.clear();
        MatchCount = 0;
        MatchPositions = common::markWord(*RichEdit, word, background(kYellow), background(kWhite));
        MatchCount = int(MatchPositions.size());
        if (MatchCount > 0) {
            YellowActive = true;
            RichEdit->setFocus();
            RichEdit->setSelStart(MatchPositions.first());
            RichEdit->scrollCaretIntoView();
        } else {
            RichEdit->setSelStart(0);
        }
        Label20->setText(QString::number(MatchCount));
    }
    // Shown once the editor paints again, so it is not left frozen behind the box.
    if (MatchCount == 0)
        platform::showMessage(QStringLiteral("The searched word was not found!"));
    SearchEdit2->setFocus();
}

void TForm1::RemoveYellowRichEdit(platform::RichEdit* RichEdit) {
    // The caret is saved and restored so the user's place survives the reformat.
    const int caret = RichEdit->SelStart();
    {
        common::RepaintSuspended suspended(*RichEdit);
        common::formatAll(*RichEdit, background(kWhite));
        RichEdit->setSelStart(caret);
    }
    Label20->setText(QStringLiteral("0"));
    // Once repainting is back on, the viewport is redrawn so the white background shows at once.
    RichEdit->viewport()->update();
}

// Replaces the hits of the last search that still hold the text of "Search" (the summary may
// have been edited since), as one undo step; the first replacement ends up selected.
void TForm1::ReplaceEdit1KeyPress(QChar& Key) {
    if (Key != QLatin1Char('\r'))
        return;
    Key = QChar();
    platform::RichEdit* summary = cxRichEdit2;
    // Destruction runs in reverse order: endEditBlock runs first, then repainting resumes, and
    // this reset runs last, whether the replacement returns normally or throws.
    const auto reset = qScopeGuard([this, summary] {
        RemoveYellowRichEdit(summary);
        SearchEdit2->clear();
        ReplaceEdit1->clear();
        Label20->setText(QStringLiteral("0"));
        SearchEdit2->setFocus();
    });
    common::RepaintSuspended suspended(*summary);
    const QString search = SearchEdit2->text();
    const QString replacement = ReplaceEdit1->text();
    QTextDocument* document = summary->document();
    QTextCursor edit(document);
    // The edit block makes all replacements one undo step.
    edit.beginEditBlock();
    const auto closeEdit = qScopeGuard([&edit] { edit.endEditBlock(); });
    // A negative result means nothing was replaced. Otherwise the replacement is selected: a first
    // hit at 40 with "dog" selects 40 to 43.
    const int firstReplaced = common::replaceHits(*document, MatchPositions, search, replacement);
    if (firstReplaced >= 0) {
        QTextCursor selection(document);
        selection.setPosition(firstReplaced);
        selection.setPosition(firstReplaced + int(replacement.size()), QTextCursor::KeepAnchor);
        summary->setTextCursor(selection);
    }
}

void TForm1::BoldBtnClick() {
    // The toggle follows the current selection: bold text becomes plain, anything else becomes
    // bold.
    cxRichEdit2->setSelBold(!cxRichEdit2->selBold());
}

void TForm1::ItalicBtnClick() {
    cxRichEdit2->setSelItalic(!cxRichEdit2->selItalic());
}

void TForm1::StyleBtnClick() {
    // The style is compared in upper case. "BOLDITALIC" and "BOLD AND ITALIC" give both bold and
    // italic, while "Bold" gives bold only. An unknown style gives plain text.
    const QString style = common::upperCaseAZ(AnnotationFontStyle);
    const bool both =
        style == QStringLiteral("BOLDITALIC") || style == QStringLiteral("BOLD AND ITALIC");
    applyStyle(cxRichEdit2, fromColorValue(AnnotationFontColor), AnnotationFontSize,
               both || style == QStringLiteral("BOLD"), both || style == QStringLiteral("ITALIC"));
}

void TForm1::SpeedButton1Click() {
    // Resets to black, size 10, with no bold or italic.
    applyStyle(cxRichEdit2, QColor(0, 0, 0), 10, false, false);
}

// Clears only the three entry fields, leaving the summary and the other boxes untouched.
void TForm1::ClearInputBtnClick() {
    cxTextEdit1->clear();
    cxMemo1->clear();
    cxRichEdit1->clearAll();
    cxTextEdit1->setFocus();
}

void TForm1::ClearCreateInputs() {
    cxTextEdit1->clear();
    cxMemo1->clear();
    cxRichEdit1->clearAll();
    cxTextEdit2->clear();
    cxTextEdit3->clear();
    // An index of -1 deselects any item, and clearEditText empties the typed text as well.
    GroupCombo->setCurrentIndex(-1);
    GroupCombo->clearEditText();
    SearchEdit2->clear();
    ReplaceEdit1->clear();
}
