// The tagger's commands on files outside the window: the agencies' upload files written from
// the batch list, and the editor of the Getty word lists.
#include "tagger/AITaggerPro.h"

#include "platform/core/Dialogs.h"
#include "tagger/BatchList.h"
#include "tagger/CsvUpload.h"
#include "tagger/DictEditUnit.h"

#include <QDate>

void TfrmTaggerPro::btnCreateCSVClick() {
    const QList<tagger::BatchRowTexts> rows = batchList->rows();
    // An empty list writes nothing and says nothing; a file that cannot be written raises.
    if (!tagger::writeCsvUploadFiles(rows, QDate::currentDate()))
        return;
    // A name the Getty file changed would never match its picture: the user has to hear which.
    const QList<tagger::InexactGettyName> inexact = tagger::inexactGettyNames(rows);
    if (!inexact.isEmpty()) {
        platform::showWarning(tagger::inexactGettyNamesText(inexact),
                              platform::boxBesideCentre(this));
        return;
    }
    platform::showInformation(QStringLiteral("All CSVs created successfully!"),
                              platform::boxBesideCentre(this));
}

void TfrmTaggerPro::btnOpenGettyEditorClick() {
    if (!frmDictEditor)
        return;
    // Modeless: a second click only brings the open editor forward, its unsaved edits kept.
    frmDictEditor->show();
    frmDictEditor->raise();
    frmDictEditor->activateWindow();
}
