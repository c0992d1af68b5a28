// The tagger's title, description and keyword editing: the keyword editor of the main
// window's create card, bound a second time to this window's controls.
#include "tagger/AITaggerPro.h"

#include "common/MainWindowLink.h"
#include "common/MetadataEditor.h"
#include "platform/ControlEvents.h"
#include "platform/Memo.h"
#include "platform/RichEdit.h"

#include <QLabel>
#include <QLineEdit>

using common::MetadataEditor;

void TfrmTaggerPro::bindMetadataEditor() {
    // The limits are the main window's, read at every event.
    metadataEditor = new MetadataEditor(
        {edtTitle, memDescription, memKeywords, Label7, Label12, Label9, cxCheckEdit},
        [this] { return m_mainWindow.textLimits(); }, this);

    connect(edtTitle, &QLineEdit::textChanged, this, [this] { edtTitlePropertiesChange(); });
    connect(memDescription, &QPlainTextEdit::textChanged, this,
            [this] { cxMemo1PropertiesChange(); });
    connect(metadataEditor, &MetadataEditor::keywordValueChanged, this,
            [this] { cxRichEdit1PropertiesEditValueChanged(); });
    platform::onKeyPress(memKeywords, [this](QChar& Key) { memKeywordsKeyPress(Key); });
    platform::onExit(memKeywords, [this] { memKeywordsExit(); });
    connect(memKeywords, &platform::RichEdit::clicked, this, [this] { memKeywordsClick(); });
    connect(memKeywords, &platform::RichEdit::doubleClicked, this,
            [this] { memKeywordsDblClick(); });
    platform::onKeyPress(cxCheckEdit, [this](QChar& Key) { cxCheckEditKeyPress(Key); });
    connect(cxCheckEdit, &QLineEdit::textChanged, this, [this] { cxCheckEditPropertiesChange(); });
    platform::onKeyUp(cxCheckEdit, [this](int& Key, Qt::KeyboardModifiers Shift) {
        cxCheckEditKeyUp(Key, Shift);
    });
}

void TfrmTaggerPro::edtTitlePropertiesChange() {
    metadataEditor->UpdateTitleCounter();
}

void TfrmTaggerPro::cxMemo1PropertiesChange() {
    metadataEditor->UpdateDescriptionCounter();
}

void TfrmTaggerPro::cxRichEdit1PropertiesEditValueChanged() {
    metadataEditor->UpdateKeywordCount();
}

void TfrmTaggerPro::memKeywordsKeyPress(QChar& Key) {
    metadataEditor->BlockSeparatorsAtLimit(Key);
}

void TfrmTaggerPro::memKeywordsExit() {
    metadataEditor->ShowLimitWhenKeywordsEmpty();
}

void TfrmTaggerPro::memKeywordsClick() {
    metadataEditor->ClearKeywordHighlights();
}

void TfrmTaggerPro::memKeywordsDblClick() {
    metadataEditor->HighlightClickedKeyword();
}

void TfrmTaggerPro::cxCheckEditKeyPress(QChar& Key) {
    MetadataEditor::FilterCheckWordKey(Key);
}

void TfrmTaggerPro::cxCheckEditPropertiesChange() {
    metadataEditor->HighlightCheckWord();
}

void TfrmTaggerPro::cxCheckEditKeyUp(int& Key, Qt::KeyboardModifiers /*Shift*/) {
    metadataEditor->AppendCheckedKeyword(Key);
}
