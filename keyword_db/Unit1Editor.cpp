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

    connect(cxTextEdit1, &QLineEdit::textChanged, this, [this] { cxTextEdit1PropertiesChange(); });
    connect(cxMemo1, &QPlainTextEdit::textChanged, this, [this] { cxMemo1PropertiesChange(); });
    connect(metadataEditor, &MetadataEditor::keywordValueChanged, this,
            [this] { cxRichEdit1PropertiesEditValueChanged(); });
    platform::onKeyPress(cxRichEdit1, [this](QChar& Key) { cxRichEdit1KeyPress(Key); });
    platform::onExit(cxRichEdit1, [this] { cxRichEdit1Exit(); });
    connect(cxRichEdit1, &platform::RichEdit::clicked, this, [this] { cxRichEdit1Click(); });
    connect(cxRichEdit1, &platform::RichEdit::doubleClicked, this,
            [this] { cxRichEdit1DblClick(); });
    platform::onKeyPress(cxCheckEdit, [this](QChar& Key) { cxCheckEditKeyPress(Key); });
    connect(cxCheckEdit, &QLineEdit::textChanged, this, [this] { cxCheckEditPropertiesChange(); });
    platform::onKeyUp(cxCheckEdit, [this](int& Key, Qt::KeyboardModifiers Shift) {
        cxCheckEditKeyUp(Key, Shift);
    });
    platform::onKeyPress(cxTextEdit2, [this](QChar& Key) { cxTextEdit2KeyPress(Key); });
    platform::onKeyPress(cxTextEdit3, [this](QChar& Key) { cxTextEdit3KeyPress(Key); });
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
    MetadataEditor::FilterBatchFieldKey(Key);
}

void TForm1::cxTextEdit3KeyPress(QChar& Key) {
    MetadataEditor::FilterBatchFieldKey(Key);
}
