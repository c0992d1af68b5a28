// The create card's title, description and keyword editors with their counters and the
// "Add and check" field, and the key filters of the batch title and tags boxes.
#include "keyword_db/Unit1.h"

#include "common/MetadataEditor.h"
#include "platform/richtext/RichEdit.h"
#include "platform/widgets/ControlEvents.h"
#include "platform/widgets/Memo.h"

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

    platform::onKeyPress(cxTextEdit2, this, &TForm1::cxTextEdit2KeyPress);
    platform::onKeyPress(cxTextEdit3, this, &TForm1::cxTextEdit3KeyPress);
}

void TForm1::cxTextEdit2KeyPress(QChar& Key) {
    MetadataEditor::filterBatchFieldKey(Key);
}

void TForm1::cxTextEdit3KeyPress(QChar& Key) {
    MetadataEditor::filterBatchFieldKey(Key);
}
