// "Batch Tagging": every row of the batch list without keywords is tagged in turn, one
// request at a time, while the window stays usable; the same button cancels the run.
#include "tagger/AITaggerPro.h"

#include "common/AppPaths.h"
#include "platform/network/Http.h"
#include "platform/richtext/RichEdit.h"
#include "platform/widgets/ImageBox.h"
#include "platform/widgets/Memo.h"
#include "platform/widgets/StatusBar.h"
#include "platform/widgets/TableView.h"
#include "tagger/BatchList.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QPushButton>
#include <QTimer>

namespace {
const QString kCancelCaption = QStringLiteral("Cancel");
const QString kBatchCaption = QStringLiteral("Batch Tagging");
} // namespace

bool TfrmTaggerPro::pumpEvents() {
    QCoreApplication::processEvents();
    return !m_programEnding;
}

bool TfrmTaggerPro::waitUntil(const std::function<bool()>& done) {
    while (!done()) {
        if (m_programEnding)
            return false;
        // Sleeps in the event loop itself: events are served the moment they come, and the
        // condition is looked at again every 10 ms without keeping the processor busy.
        QEventLoop loop;
        bool looked = false;
        QTimer::singleShot(10, &loop, [&] {
            looked = true;
            loop.quit();
        });
        loop.exec();
        // The application ends every event loop when it quits, and refuses new ones then.
        if (!looked)
            return false;
    }
    return true;
}

void TfrmTaggerPro::btnBatchTaggingClick() {
    edtTitle->clear();
    memDescription->clear();
    memKeywords->clearAll();
    AdobeCategory->setCurrentIndex(-1);
    ShutterCategory1->setCurrentIndex(-1);
    ShutterCategory2->setCurrentIndex(-1);

    if (btnBatchTagging->text() == kCancelCaption) {
        FStopBatch = true;
        btnBatchTagging->setEnabled(false);
        dxStatusBar1->setPanelText(
            ActivityPanel, QStringLiteral("Stopping... Waiting for current request to finish."));
        return;
    }

    const int rowCount = batchList->rowCount();
    if (rowCount == 0)
        return;
    int untagged = 0;
    for (int row = 0; row < rowCount; ++row) {
        if (batchList->keywordsEmpty(row))
            ++untagged;
    }
    if (untagged == 0) {
        dxStatusBar1->setPanelText(ActivityPanel, QStringLiteral("No empty rows found."));
        return;
    }

    FIsBatchProcessing = true;
    FStopBatch = false;
    btnBatchTagging->setText(kCancelCaption);
    btnLoadImages->setEnabled(false);
    cxButton4->setEnabled(false);
    cxButton5->setEnabled(false);
    m_lastBatchAnswerTooManyRequests = false;
    try {
        runBatch(rowCount, untagged);
    } catch (...) {
        endBatch();
        throw;
    }
    endBatch();
}

void TfrmTaggerPro::runBatch(int rowCount, int untagged) {
    const tagger::BatchList* model = batchList;
    // Rows are followed by identity, not by position: the list stays editable during the run.
    QPersistentModelIndex lastTaken;
    int taken = 0;
    int i = 0;
    while (i < rowCount) {
        if (!pumpEvents() || FStopBatch)
            return;
        if (i >= batchList->rowCount())
            return; // rows were removed: this index names none any more
        if (requestRunning()) {
            // A double-click tags a row of its own between two of ours; its answer first.
            if (!waitUntil([this] { return !requestRunning(); }))
                return;
            FIsBatchProcessing = true;
            continue;
        }
        if (!batchList->keywordsEmpty(i)) {
            ++i;
            continue;
        }

        const QPersistentModelIndex row(model->index(i, 0));
        const QPersistentModelIndex following(model->index(i + 1, 0));
        const auto nextIndex = [&] {
            if (row.isValid())
                return row.row() + 1;
            return following.isValid() ? following.row() : batchList->rowCount();
        };
        // Meanwhile another row was tagged or shown, or this one was removed: once that is
        // done, the row is taken up afresh so that its own picture goes out.
        const auto takeUpAfresh = [&] {
            if (!waitUntil([this] { return !requestRunning(); }))
                return false;
            FIsBatchProcessing = true;
            FCurrentBatchRowIndex = -1;
            i = row.isValid() ? row.row() : nextIndex();
            return true;
        };
        if (row != lastTaken) {
            ++taken;
            lastTaken = row;
        }
        FBatchProgressStr = QStringLiteral("Processing %1 of %2...").arg(taken).arg(untagged);
        dxStatusBar1->setPanelText(ActivityPanel, FBatchProgressStr);
        cxTableView1->setFocusedRecordIndex(i);
        FCurrentBatchRowIndex = i;
        const QString path = batchList->row(i).fileName;
        // A large picture takes a while to decode and encode; the window stays responsive
        // meanwhile, as it does while an answer is awaited.
        const LoadOutcome loaded = loadImageAway(path);
        if (loaded == LoadOutcome::Abandoned)
            return;
        if (loaded == LoadOutcome::Superseded) {
            if (!takeUpAfresh())
                return;
            continue;
        }
        if (!QFileInfo::exists(path) || cxImage1->isEmpty()) {
            FCurrentBatchRowIndex = -1; // passed over: missing or not a picture
            i = nextIndex();
            continue;
        }

        if (!pumpEvents() || FStopBatch)
            return;
        if (requestRunning() || !FIsBatchProcessing || !row.isValid() ||
            FCurrentBatchRowIndex != row.row() || cxImage1->isEmpty() ||
            FCurrentFileNameOnly != common::fileNameOf(path)) {
            if (!takeUpAfresh())
                return;
            continue;
        }

        cxButton5Click();
        // Every request ends in an answer event at the latest when the component's
        // time-outs run out; a cancel waits for it, so its answer is written too.
        if (!waitUntil([this] { return FCurrentBatchRowIndex == -1; }))
            return;
        m_lastBatchAnswerTooManyRequests = FLastHttpStatusCode == platform::kHttpTooManyRequests;
        i = nextIndex();
    }
}

void TfrmTaggerPro::endBatch() {
    FIsBatchProcessing = false;
    btnBatchTagging->setText(kBatchCaption);
    btnBatchTagging->setEnabled(true);
    btnLoadImages->setEnabled(true);
    cxButton4->setEnabled(true);
    cxButton5->setEnabled(true);
    btnCreateCSV->setEnabled(true);
    if (FStopBatch)
        dxStatusBar1->setPanelText(ActivityPanel, QStringLiteral("Batch tagging stopped by user."));
    else if (!(m_lastBatchAnswerTooManyRequests &&
               FLastHttpStatusCode == platform::kHttpTooManyRequests))
        dxStatusBar1->setPanelText(ActivityPanel, QStringLiteral("Ready..."));
    FCurrentBatchRowIndex = -1;
}
