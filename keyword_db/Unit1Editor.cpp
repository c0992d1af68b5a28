// The create card's title, description and keyword editors with their counters and the
// "Add and check" field, and the key filters of the batch title and tags boxes.
#include "keyword_db/Unit1.h"

#include "common/MetadataEditor.h"
#include "platform/ControlEvents.h"
#include "platform/Memo.h"
#include "platform/RichEdit.h"

#include <QLabel>
#include <QLineEdit>

using common::MetadataEditor;

void TForm1::bindMetadataEditor() {
    metadataEditor = new MetadataEditor(
        {cxTextEdit1, cxMemo1, cxRichEdit1, Label7, Label12, Label9, cxCheckEdit},
        [this] {
            return common::TextLimits{TitleMax, DescriptionMax, KeywordsMax};
        },
        this);

    platform::connectHandler(cxTextEdit1, &QLineEdit::textChanged, this,
                             &TForm1::cxTextEdit1PropertiesChange);
    platform::connectHandler(cxMemo1, &QPlainTextEdit::textChanged, this,
                             &TForm1::cxMemo1PropertiesChange);
    platform::connectHandler(metadataEditor, &MetadataEditor::keywordValueChanged, this,
                             &TForm1::cxRichEdit1PropertiesEditValueChanged);
    platform::onKeyPress(cxRichEdit1, this, &TForm1::cxRichEdit1KeyPress);
    platform::onExit(cxRichEdit1, this, &TForm1::cxRichEdit1Exit);
    platform::connectHandler(cxRichEdit1, &platform::RichEdit::clicked, this,
                             &TForm1::cxRichEdit1Click);
    platform::connectHandler(cxRichEdit1, &platform::RichEdit::doubleClicked, this,
                             &TForm1::cxRichEdit1DblClick);
    platform::onKeyPress(cxCheckEdit, this, &TForm1::cxCheckEditKeyPress);
    platform::connectHandler(cxCheckEdit, &QLineEdit::textChanged, this,
                             &TForm1::cxCheckEditPropertiesChange);
    platform::onKeyUp(cxCheckEdit, this, &TForm1::cxCheckEditKeyUp);
    platform::onKeyPress(cxTextEdit2, this, &TForm1::cxTextEdit2KeyPress);
    platform::onKeyPress(cxTextEdit3, this, &TForm1::cxTextEdit3KeyPress);
}

void TForm1::cxTextEdit1PropertiesChange() {
    metadataEditor->UpdateTitleCounter();
}

void TForm1::cxMemo1PropertiesChange() {
    metadataEditor->UpdateDescriptionCounter();
}

void TForm1::cxRichEdit1PropertiesEditValueChanged() {
    metadataEditor->UpdateKeywordCount();
}

void TForm1::cxRichEdit1KeyPress(QChar& Key) {
    metadataEditor->BlockSeparatorsAtLimit(Key);
}

void TForm1::cxRichEdit1Exit() {
    metadataEditor->ShowLimitWhenKeywordsEmpty();
}

void TForm1::cxRichEdit1Click() {
    metadataEditor->ClearKeywordHighlights();
}

void TForm1::cxRichEdit1DblClick() {
    metadataEditor->HighlightClickedKeyword();
}

void TForm1::cxCheckEditKeyPress(QChar& Key) {
    MetadataEditor::FilterCheckWordKey(Key);
}

void TForm1::cxCheckEditPropertiesChange() {
    metadataEditor->HighlightCheckWord();
}

void TForm1::cxCheckEditKeyUp(int& Key, Qt::KeyboardModifiers /*Shift*/) {
    metadataEditor->AppendCheckedKeyword(Key);
}

void TForm1::cxTextEdit2KeyPress(QChar& Key) {
    MetadataEditor::filterBatchFieldKey(Key);
}

void TForm1::cxTextEdit3KeyPress(QChar& Key) {
    MetadataEditor::filterBatchFieldKey(Key);
}
