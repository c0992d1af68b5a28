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

    platform::connectHandler(edtTitle, &QLineEdit::textChanged, this,
                             &TfrmTaggerPro::edtTitlePropertiesChange);
    platform::connectHandler(memDescription, &QPlainTextEdit::textChanged, this,
                             &TfrmTaggerPro::cxMemo1PropertiesChange);
    platform::connectHandler(metadataEditor, &MetadataEditor::keywordValueChanged, this,
                             &TfrmTaggerPro::cxRichEdit1PropertiesEditValueChanged);
    platform::onKeyPress(memKeywords, this, &TfrmTaggerPro::memKeywordsKeyPress);
    platform::onExit(memKeywords, this, &TfrmTaggerPro::memKeywordsExit);
    platform::connectHandler(memKeywords, &platform::RichEdit::clicked, this,
                             &TfrmTaggerPro::memKeywordsClick);
    platform::connectHandler(memKeywords, &platform::RichEdit::doubleClicked, this,
                             &TfrmTaggerPro::memKeywordsDblClick);
    platform::onKeyPress(cxCheckEdit, this, &TfrmTaggerPro::cxCheckEditKeyPress);
    platform::connectHandler(cxCheckEdit, &QLineEdit::textChanged, this,
                             &TfrmTaggerPro::cxCheckEditPropertiesChange);
    platform::onKeyUp(cxCheckEdit, this, &TfrmTaggerPro::cxCheckEditKeyUp);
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
