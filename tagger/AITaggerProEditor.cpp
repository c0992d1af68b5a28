// The tagger's title, description and keyword editing: the keyword editor of the main
// window's create card, bound a second time to this window's controls.
#include "tagger/AITaggerPro.h"

#include "common/MainWindowLink.h"
#include "common/MetadataEditor.h"
#include "platform/richtext/RichEdit.h"
#include "platform/widgets/Memo.h"

#include <QLabel>
#include <QLineEdit>

using common::MetadataEditor;

void TfrmTaggerPro::bindMetadataEditor() {
    // The limits are the main window's, read at every event.
    metadataEditor = new MetadataEditor(
        {edtTitle, memDescription, memKeywords, Label7, Label12, Label9, cxCheckEdit},
        [this] { return m_mainWindow.textLimits(); }, this);
}
