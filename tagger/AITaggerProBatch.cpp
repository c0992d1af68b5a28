// The batch list: one row per picture with its thumbnail, hidden path and answer cells; rows
// are added, tagged one at a time, reviewed, written back from the editors, cleared and
// deleted.
#include "tagger/AITaggerPro.h"

#include "platform/core/HandlerGuard.h"
#include "platform/richtext/RichEdit.h"
#include "platform/widgets/ControlEvents.h"
#include "platform/widgets/EditListCombo.h"
#include "platform/widgets/ImageBox.h"
#include "platform/widgets/Memo.h"
#include "platform/widgets/StatusBar.h"
#include "platform/widgets/TableView.h"
#include "tagger/AIAnswer.h"
#include "tagger/BatchList.h"
#include "tagger/Categories.h"
#include "tagger/Thumbnail.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Shows a row's category text in a category box: the item of that name, the name added to
// the list when the list lacks it, or no selection for an empty text.
void showCategoryText(QComboBox* combo, const QString& text) {
    // A text that tagger::isNoCategoryText accepts leaves the box with no current item, so no item
    // is ever added for it.
    if (tagger::isNoCategoryText(text)) {
        combo->setCurrentIndex(-1);
        return;
    }
    // Both sides go through canonicalCategoryName and are compared case-insensitively, the wanted
    // text trimmed first; for example, " food " is trimmed to "food" and matches an item "Food".
    // The loop stops at the first match.
    const QString wanted = tagger::canonicalCategoryName(text.trimmed());
    int index = -1;
    for (int i = 0; i < combo->count() && index < 0; ++i) {
        if (tagger::canonicalCategoryName(combo->itemText(i))
                .compare(wanted, Qt::CaseInsensitive) == 0)
            index = i;
    }
    // With no match, the untrimmed text is appended and selected, so the box gains one item for
    // each name it has not seen.
    if (index < 0) {
        combo->addItem(text);
        index = combo->count() - 1;
    }
    combo->setCurrentIndex(index);
}

} // namespace

void TfrmTaggerPro::wireBatchHandlers() {
    platform::connectHandler(btnLoadImages, &QPushButton::clicked, this,
                             &TfrmTaggerPro::btnLoadImagesClick);
    platform::connectHandler(btnUpdateGirdRow, &QPushButton::clicked, this,
                             &TfrmTaggerPro::btnUpdateGirdRowClick);
    platform::connectHandler(btnClearList, &QPushButton::clicked, this,
                             &TfrmTaggerPro::btnClearListClick);
    platform::connectHandler(btnBatchTagging, &QPushButton::clicked, this,
                             &TfrmTaggerPro::btnBatchTaggingClick);
    platform::connectHandler(Tagselectedfile1, &QAction::triggered, this,
                             &TfrmTaggerPro::Tagselectedfile1Click);
    platform::connectHandler(Deleterowdata1, &QAction::triggered, this,
                             &TfrmTaggerPro::Deleterowdata1Click);
    platform::connectHandler(Cleartagsofselectedfiles1, &QAction::triggered, this,
                             &TfrmTaggerPro::Cleartagsofselectedfiles1Click);
    platform::connectHandler(Cleartags1, &QAction::triggered, this,
                             &TfrmTaggerPro::Cleartags1Click);
    platform::connectHandler(Clearlist1, &QAction::triggered, this,
                             &TfrmTaggerPro::Clearlist1Click);

    // The grid reports double-clicks with a bool pointer; the lambda dereferences it so the
    // handler can set it through a reference and keep the grid from starting a cell edit.
    platform::connectHandler(cxTableView1, &platform::TableView::cellDblClick, this,
                             [this](int row, int column, bool* handled) {
                                 cxTableView1CellDblClick(row, column, *handled);
                             });
    platform::onKeyPress(cxTableView1, this, &TfrmTaggerPro::cxTableView1KeyPress);
    platform::onKeyDown(cxTableView1, this, &TfrmTaggerPro::cxTableView1KeyDown);
    // Keyboard deleting lets Delete remove rows through the model; cxTableView1KeyDown vetoes it
    // while a request runs, and rowsRemoved below keeps the awaited row in step.
    cxTableView1->setKeyboardDeleting(true);
    // Keeps FCurrentBatchRowIndex naming the same row after removals, so an answer that arrives
    // later is not written to a neighbouring row.
    connect(batchList, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int last) { followAwaitedRow(first, last); });
}

// --- following rows --------------------------------------------------------------------------

int TfrmTaggerPro::selectedBatchRow() const {
    // A focused row counts only when it is also selected; focused but unselected gives -1, so the
    // clear and delete commands do nothing.
    const int row = cxTableView1->focusedRecordIndex();
    if (row < 0 || !cxTableView1->selectionModel() ||
        !cxTableView1->selectionModel()->isRowSelected(row, QModelIndex()))
        return -1;
    return row;
}

// A negative index means no row is awaited. Example: awaited row 5, rows 1 to 2 removed, so 5 > 2
// and it becomes 5 - 2 = 3; rows 4 to 6 removed covers 5, so it becomes kAwaitedRowRemoved;
// removals after row 5 leave it unchanged.
void TfrmTaggerPro::followAwaitedRow(int first, int last) {
    if (FCurrentBatchRowIndex < 0)
        return;
    if (FCurrentBatchRowIndex > last)
        FCurrentBatchRowIndex -= last - first + 1;
    else if (FCurrentBatchRowIndex >= first)
        FCurrentBatchRowIndex = kAwaitedRowRemoved;
}

// --- filling the list -----------------------------------------------------------------------

void TfrmTaggerPro::btnLoadImagesClick() {
    const QStringList files = platform::Dialogs::instance().showFileDialog(OpenPictureDialog2);
    // A cancelled dialog returns an empty list and leaves the status bar as it was.
    if (files.isEmpty())
        return;
    const int total = int(files.size());
    // n counts from 1 so the status reads "1 of N" up to "N of N".
    for (int n = 1; n <= total; ++n) {
        const QString& path = files.at(n - 1);
        // A picture that cannot be read ends the command here, before it leaves a row without
        // a picture or a path behind.
        const QImage thumbnail = tagger::MakeThumbnail(path, 128);
        batchList->appendPicture(thumbnail, path);
        dxStatusBar1->setPanelText(
            ActivityPanel, QStringLiteral("Adding images in process (%1 of %2)").arg(n).arg(total));
        // Lets the grid and status bar repaint between pictures of a long selection.
        QCoreApplication::processEvents();
    }
    dxStatusBar1->setPanelText(ActivityPanel, QStringLiteral("Ready ..."));
}

// --- one row ----------------------------------------------------------------------------------

void TfrmTaggerPro::cxTableView1CellDblClick(int ARow, int /*AColumn*/, bool& AHandled) {
    // Double-clicking a row tags it; the grid never starts editing a cell on it.
    AHandled = true;
    // While a request runs, the double-click is swallowed and the editors keep their contents.
    if (requestRunning())
        return;
    // The editors and category boxes are cleared before the file is checked, so a row whose file
    // is missing leaves them empty.
    edtTitle->clear();
    memDescription->clear();
    memKeywords->clearAll();
    AdobeCategory->setCurrentIndex(-1);
    ShutterCategory1->setCurrentIndex(-1);
    ShutterCategory2->setCurrentIndex(-1);

    const tagger::BatchRowTexts row = batchList->row(ARow);
    if (row.fileName.isEmpty() || !QFileInfo::exists(row.fileName))
        return;
    fillEditors(row.title, row.description, row.keywords);
    tagger::SelectCategoryItem(AdobeCategory, row.adobeCategory);
    tagger::SelectCategoryItem(ShutterCategory1, row.shutterCategory1);
    tagger::SelectCategoryItem(ShutterCategory2, row.shutterCategory2);

    // Marks a single-row tag and records which row the answer belongs to.
    FIsBatchProcessing = false;
    FCurrentBatchRowIndex = ARow;
    LoadImageForTagging(row.fileName);
    QCoreApplication::processEvents();
    cxButton5Click();
}

void TfrmTaggerPro::Tagselectedfile1Click() {
    // Unlike the clear and delete commands, this one needs only a focused row, not a selected one;
    // the handled flag is discarded.
    const int row = cxTableView1->focusedRecordIndex();
    if (row < 0) {
        platform::showMessage(QStringLiteral("Please select a file in the list first."));
        return;
    }
    bool handled = false;
    cxTableView1CellDblClick(row, 0, handled);
}

void TfrmTaggerPro::cxTableView1KeyPress(QChar& Key) {
    if (Key != QLatin1Char('\r'))
        return;
    // Commits a cell still being typed in, so the row read below holds the user's latest text.
    cxTableView1->commitPendingEdit();
    const int row = cxTableView1->focusedRecordIndex();
    if (row < 0)
        return;
    // A review during a batch run must not send the run's answers into the editors.
    const bool wasBatchProcessing = FIsBatchProcessing;
    // The flag is restored and Key cleared on both the normal and the exception path, so Enter
    // goes no further either way.
    FIsBatchProcessing = true;
    try {
        const tagger::BatchRowTexts texts = batchList->row(row);
        LoadImageForTagging(texts.fileName);
        fillEditors(texts.title, texts.description, texts.keywords);
        // Unlike the double-click, a category name the box lacks is added and shown rather than
        // left unselected.
        showCategoryText(AdobeCategory, texts.adobeCategory);
        showCategoryText(ShutterCategory1, texts.shutterCategory1);
        showCategoryText(ShutterCategory2, texts.shutterCategory2);
    } catch (...) {
        FIsBatchProcessing = wasBatchProcessing;
        Key = QChar();
        throw;
    }
    FIsBatchProcessing = wasBatchProcessing;
    Key = QChar();
}

void TfrmTaggerPro::cxTableView1KeyDown(int& Key, Qt::KeyboardModifiers /*Shift*/) {
    // Zeroing Key cancels the deletion, so the row awaiting an answer cannot be removed from the
    // keyboard mid-request.
    if (Key == Qt::Key_Delete && requestRunning())
        Key = 0;
}

void TfrmTaggerPro::btnUpdateGirdRowClick() {
    // The target row is found by the file name shown in lblFileName; if that picture is not in the
    // list, nothing is written.
    const int target = batchList->findFileName(lblFileName->text());
    if (target < 0) {
        platform::showMessage(QStringLiteral("Edited image does not exist in the batch list!"));
        return;
    }
    cxTableView1->beginUpdate();
    cxTableView1->setFocusedRecordIndex(target);
    // The fourth field is true for every agency index except GettyAgency, including a typed agency
    // text.
    batchList->setAnswer(target,
                         {edtTitle->text(), memDescription->toPlainText(), memKeywords->plainText(),
                          AgencyCombo->itemIndex() != GettyAgency, AdobeCategory->currentText(),
                          ShutterCategory1->currentText(), ShutterCategory2->currentText()});
    cxTableView1->endUpdate();
}

// --- clearing and deleting --------------------------------------------------------------------

void TfrmTaggerPro::btnClearListClick() {
    // Clearlist1Click does the same clear behind a different question; both remove the rows, not
    // just their answers.
    if (!platform::askYesNo(QStringLiteral("Do you really want to delete all rows in batch list?")))
        return;
    cxTableView1->beginUpdate();
    batchList->clear();
    cxTableView1->endUpdate();
}

void TfrmTaggerPro::Clearlist1Click() {
    if (!platform::askYesNo(QStringLiteral("Are you sure you want to clear ALL images?")))
        return;
    cxTableView1->beginUpdate();
    batchList->clear();
    cxTableView1->endUpdate();
}

void TfrmTaggerPro::Cleartags1Click() {
    if (!platform::askYesNo(
            QStringLiteral("Are you sure you want to clear all metadata tags for this batch?")))
        return;
    cxTableView1->beginUpdate();
    // Rows and pictures stay; only the answer cells are emptied.
    batchList->clearAnswers();
    cxTableView1->endUpdate();
}

void TfrmTaggerPro::Cleartagsofselectedfiles1Click() {
    const int row = selectedBatchRow();
    if (row < 0)
        return;
    cxTableView1->beginUpdate();
    batchList->clearAnswer(row);
    cxTableView1->endUpdate();
}

void TfrmTaggerPro::Deleterowdata1Click() {
    const int row = selectedBatchRow();
    // An empty list and a missing selection get the same message.
    if (batchList->rowCount() == 0 || row < 0) {
        platform::showMessage(QStringLiteral("No selected record in list."));
        return;
    }
    // The removal fires rowsRemoved, which adjusts FCurrentBatchRowIndex through followAwaitedRow.
    batchList->removeRows(row, 1);
}
