// The tagger's commands on files outside the window: the agencies' upload files written from
// the batch list, and the editor of the Getty word lists.
#include "tagger/AITaggerPro.h"

#include "platform/Dialogs.h"
#include "platform/TableView.h"
#include "tagger/CsvUpload.h"
#include "tagger/DictEditUnit.h"

#include <QDate>

void TfrmTaggerPro::btnCreateCSVClick() {
    const platform::TableView* grid = cxTableView1;
    const auto text = [grid](int row, const platform::TableColumn* column) {
        return grid->value(row, column).toString();
    };
    QList<CsvUploadRow> rows;
    rows.reserve(grid->recordCount());
    for (int row = 0; row < grid->recordCount(); ++row) {
        rows << CsvUploadRow{text(row, colFileName),    text(row, colTitle),
                             text(row, colDescription), text(row, colKeywords),
                             text(row, colAdobeCat),    text(row, colShutter1),
                             text(row, colShutter2)};
    }
    // An empty list writes nothing and says nothing; a file that cannot be written raises.
    if (!WriteCsvUploadFiles(rows, QDate::currentDate()))
        return;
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
