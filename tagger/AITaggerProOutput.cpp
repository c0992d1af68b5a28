// The tagger's results into the main window's batch summary: one block from the editors, one
// from the focused row of the batch list, or one for every complete row of the list.
#include "tagger/AITaggerPro.h"

#include "common/MainWindowLink.h"
#include "common/SummaryBlock.h"
#include "common/TextMarks.h"
#include "platform/core/HandlerGuard.h"
#include "platform/richtext/RichEdit.h"
#include "platform/widgets/EditListCombo.h"
#include "platform/widgets/Memo.h"
#include "platform/widgets/TableView.h"
#include "tagger/BatchList.h"

#include <QAction>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

#include <tuple>
#include <utility>

namespace {

bool hasSelectedRow(const platform::TableView* grid) {
    const QItemSelectionModel* selection = grid->selectionModel();
    return selection && selection->hasSelection();
}

// A row worth a block: each of its title, description and keywords holds more than blanks and
// control characters.
bool holdsBlockTexts(const tagger::BatchList& rows, int row) {
    const tagger::BatchRowTexts texts = rows.row(row);
    return !common::isBlankOrControl(texts.title) && !common::isBlankOrControl(texts.description) &&
           !common::isBlankOrControl(texts.keywords);
}

// One row's block, shaped by the agency chosen. The summary editor stands on the create card;
// a block should land where the user sees it.
void appendRowBlock(const TfrmTaggerPro& form, common::MainWindowLink& mainWindow,
                    common::SummaryWriter& out, int row) {
    const tagger::BatchList& rows = *form.batchList;
    const tagger::BatchRowTexts texts = rows.row(row);
    const int agency = form.AgencyCombo->itemIndex();
    out.separator();
    mainWindow.showCreateCard();
    out.setBold();
    // A typed agency text is neither of the known agencies: the block goes without a title.
    if (agency == TfrmTaggerPro::StandardAgency)
        out.appendLine(common::SummaryBlock::titleLine(texts.title, true));
    else if (agency == TfrmTaggerPro::GettyAgency)
        out.appendLine(common::SummaryBlock::titleLine(texts.title, false));
    out.appendLine(QString());
    out.setNormal();
    out.appendLine(texts.description);
    out.appendLine(QString());
    out.setNormal();
    out.appendLine(texts.keywords);

    // Categories belong to the agencies of the Standard mode; Getty has none.
    if (agency != TfrmTaggerPro::StandardAgency)
        return;
    using Column = tagger::BatchList::Column;
    const std::tuple<const char*, Column, const QString&> categories[] = {
        {common::AdobeCategoryLabel, Column::AdobeCategoryColumn, texts.adobeCategory},
        {common::ShutterPrimaryLabel, Column::ShutterCategory1Column, texts.shutterCategory1},
        {common::ShutterSecondaryLabel, Column::ShutterCategory2Column, texts.shutterCategory2},
    };
    for (const auto& [label, column, name] : categories) {
        if (rows.holds(row, column))
            out.categoryLine(QLatin1String(label), name);
    }
    out.appendLine(QString());
}

} // namespace

void TfrmTaggerPro::wireOutputHandlers() {
    platform::connectHandler(AddBtn, &QPushButton::clicked, this, &TfrmTaggerPro::AddBtnClick);
    platform::connectHandler(Copyrowdatatobatchsummary1, &QAction::triggered, this,
                             &TfrmTaggerPro::Copyrowdatatobatchsummary1Click);
    platform::connectHandler(Populatebatchsummary1, &QAction::triggered, this,
                             &TfrmTaggerPro::Populatebatchsummary1Click);
    platform::connectHandler(btnCreateCSV, &QPushButton::clicked, this,
                             &TfrmTaggerPro::btnCreateCSVClick);
    platform::connectHandler(btnOpenGettyEditor, &QPushButton::clicked, this,
                             &TfrmTaggerPro::btnOpenGettyEditorClick);
}

void TfrmTaggerPro::AddBtnClick() {
    const QString title = edtTitle->text();
    const QString description = memDescription->toPlainText();
    const QString keywords = memKeywords->plainText();
    // Blanks are text here; only a field without a single character is missing.
    if (title.isEmpty() || description.isEmpty() || keywords.isEmpty()) {
        platform::showMessage(QStringLiteral("Please enter all fields!"));
        return;
    }

    common::SummaryWriter out = m_mainWindow.batchSummaryWriter();
    out.separator();
    m_mainWindow.showCreateCard();
    out.setBold();
    // Getty keeps titles as written; the other agencies take them in capitals.
    out.appendLine(
        common::SummaryBlock::titleLine(title, AgencyCombo->itemIndex() == StandardAgency));
    // The bold covers the title line only, as in the main window's own blocks.
    out.setBold(false);
    out.appendLine(QString());
    out.appendLine(description);
    out.appendLine(QString());
    out.appendLine(keywords);

    const std::pair<const char*, const QComboBox*> categories[] = {
        {common::AdobeCategoryLabel, AdobeCategory},
        {common::ShutterPrimaryLabel, ShutterCategory1},
        {common::ShutterSecondaryLabel, ShutterCategory2},
    };
    for (const auto& [label, combo] : categories) {
        if (combo->currentIndex() >= 0)
            out.categoryLine(QLatin1String(label), combo->currentText());
    }
    if (ShutterCategory2->currentIndex() >= 0)
        out.appendLine(QString());

    ClearInputs();
}

void TfrmTaggerPro::Copyrowdatatobatchsummary1Click() {
    const platform::TableView* grid = cxTableView1;
    if (!hasSelectedRow(grid))
        return;
    const int row = grid->focusedRecordIndex();
    common::SummaryWriter out = m_mainWindow.batchSummaryWriter();
    using Column = tagger::BatchList::Column;
    if (batchList->holds(row, Column::TitleColumn) &&
        batchList->holds(row, Column::DescriptionColumn) &&
        batchList->holds(row, Column::KeywordsColumn))
        appendRowBlock(*this, m_mainWindow, out, row);
    // Also without a block: the summary's current selection then loses its bold, italic,
    // underline and strike-through.
    out.setNormal();
}

void TfrmTaggerPro::Populatebatchsummary1Click() {
    platform::TableView* grid = cxTableView1;
    if (grid->recordCount() == 0) {
        platform::showMessage(QStringLiteral("Grid is empty. Nothing to populate."));
        return;
    }

    const int focused = grid->focusedRecordIndex();
    grid->beginUpdate();
    {
        // The user's row gets its focus back, and the grid its drawing, also when a block
        // fails halfway.
        const auto restore = qScopeGuard([grid, focused] {
            grid->setFocusedRecordIndex(focused);
            if (focused < 0)
                grid->clearSelection();
            grid->endUpdate();
        });
        for (int row = 0; row < grid->recordCount(); ++row) {
            if (!holdsBlockTexts(*batchList, row))
                continue;
            grid->setFocusedRecordIndex(row);
            Copyrowdatatobatchsummary1Click();
        }
    }
    platform::showInformation(QStringLiteral("Batch summary population complete."),
                              platform::boxBesideCentre(this));
}
