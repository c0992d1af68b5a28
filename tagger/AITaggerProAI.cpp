// "AI Tagging": one picture and its prompt go to the AI service, and the answer comes back
// into the editors, or into the batch-list row that waits for it.
#include "common/AppPaths.h"
#include "common/TextMarks.h"
#include "tagger/AITaggerPro.h"

#include "platform/core/Error.h"
#include "platform/core/HandlerGuard.h"
#include "platform/network/Http.h"
#include "platform/richtext/RichEdit.h"
#include "platform/widgets/EditListCombo.h"
#include "platform/widgets/ImageBox.h"
#include "platform/widgets/Memo.h"
#include "platform/widgets/ProgressBar.h"
#include "platform/widgets/StatusBar.h"
#include "platform/widgets/TableView.h"
#include "tagger/AIAnswer.h"
#include "tagger/BatchList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSpinBox>

namespace {

// Seeded once, when the program starts.
QRandomGenerator& tagCacheNumbers() {
    // The function-local static makes one generator for the whole program. It is seeded from the
    // system generator on first use.
    static QRandomGenerator generator(QRandomGenerator::system()->generate());
    return generator;
}
// Calling the function during static initialisation creates and seeds the generator at start-up.
// The bool exists only to trigger that call.
[[maybe_unused]] const bool kSeededAtStart = (tagCacheNumbers(), true);

// The fallback copy lies beside the upload picture, in the program's own scratch folder.
QString temporaryFolder() {
    return common::scratchFolder();
}

// A category cell keeps the text as answered; a null or empty value names no category.
QString categoryCellText(const QString& answered) {
    // For example, "null" or "  " gives an empty cell, while "Nature" is kept as answered.
    return tagger::isNoCategoryText(answered) ? QString() : answered;
}

} // namespace

// CloudAI1RequestComplete reads the status and shortfall that CloudAI1Executed stores. It
// therefore relies on Executed running first for the same request.
void TfrmTaggerPro::wireAIHandlers() {
    platform::connectHandler(cxButton5, &QPushButton::clicked, this,
                             &TfrmTaggerPro::cxButton5Click);
    platform::connectHandler(CloudAI1, &platform::CloudAI::Executed, this,
                             &TfrmTaggerPro::CloudAI1Executed);
    platform::connectHandler(CloudAI1, &platform::CloudAI::RequestComplete, this,
                             &TfrmTaggerPro::CloudAI1RequestComplete);
    platform::connectHandler(CloudAI1, &platform::CloudAI::RequestsComplete, this,
                             &TfrmTaggerPro::CloudAI1RequestsComplete);
}

QString TfrmTaggerPro::tagCacheFileName() {
    // bounded(99999u) yields 0 to 99998, written in upper-case hex and padded to four digits. For
    // example, 255 gives "tag_cache_00FF.jpg" and 99998 gives "tag_cache_1869E.jpg".
    const quint32 number = tagCacheNumbers().bounded(99999u);
    return QStringLiteral("tag_cache_") +
           QString::number(number, 16).toUpper().rightJustified(4, QLatin1Char('0')) +
           QStringLiteral(".jpg");
}

QString TfrmTaggerPro::unusableAnswerText(const QString& reason) {
    // The reason is a lower-case clause. For example, "it holds no text" gives "The AI answer
    // could not be used: it holds no text."
    return QStringLiteral("The AI answer could not be used: ") + reason + QLatin1Char('.');
}

QString TfrmTaggerPro::requestErrorText(int httpStatus) {
    switch (httpStatus) {
    case 0:
        return QStringLiteral("Error 0: Connection timeout or Google Free Tier service "
                              "overloaded. Try again later.");
    case platform::kHttpTooManyRequests:
        return QStringLiteral("Error 429: Free Tier API Limit reached. Try again later.");
    case 503:
        return QStringLiteral(
            "Error 503: Google servers overloaded for Free Tier users. Try again later.");
    default:
        // Any other status falls through to this text. For example, 500 gives "AI Analysis failed
        // (Error 500). Tag not counted."
        return QStringLiteral("AI Analysis failed (Error %1). Tag not counted.").arg(httpStatus);
    }
}

void TfrmTaggerPro::cxButton5Click() {
    // This test comes before the running test. An empty preview therefore clears the awaited row
    // even while a request is under way.
    if (cxImage1->isEmpty()) {
        // No request follows, so no row may go on waiting for an answer.
        FCurrentBatchRowIndex = -1;
        platform::showMessage(QStringLiteral(
            "Please click on Open Image button first\rand select image for tagging."));
        return;
    }
    // A second click during a request changes nothing, so the awaited row and the buttons stay as
    // they are.
    if (requestRunning())
        return;

    // These stay disabled until returnToIdle or CloudAI1RequestsComplete enables them again.
    cxButton4->setEnabled(false);
    cxButton5->setEnabled(false);
    btnLoadImages->setEnabled(false);
    btnCreateCSV->setEnabled(false);
    // During a batch run the batch button is the run's "Cancel".
    if (!FIsBatchProcessing)
        btnBatchTagging->setEnabled(false);

    try {
        QString uploadFile = FActiveBatchFile;
        // FActiveBatchFile is empty until the first image is loaded. Only then is a fallback copy
        // written.
        if (uploadFile.isEmpty()) {
            // A picture that reached the preview some other way (pasted) goes as it is held.
            BaseTemp = temporaryFolder();
            // The path is kept in TempFile so deleteTagCacheFile can remove the copy once the
            // answer or a failure arrives.
            TempFile = QDir::toNativeSeparators(QDir(BaseTemp).filePath(tagCacheFileName()));
            cxImage1->saveToFile(TempFile);
            uploadFile = TempFile;
        }

        QString status;
        if (FIsBatchProcessing)
            status = FBatchProgressStr;
        else if (!FCurrentFileNameOnly.isEmpty())
            status = QStringLiteral("Analyzing: ") + FCurrentFileNameOnly + QStringLiteral("...");
        else
            status = QStringLiteral("Analyzing image...");
        dxStatusBar1->setPanelText(ActivityPanel, status);
        // The flag is set before anything below can raise. If something does, the catch clears it
        // again through returnToIdle.
        m_requestInFlight = true;
        ProgressBar1->setVisible(true);
        ProgressBar1->setMarquee(true);

        // Clearing first makes each request carry only this picture and this prompt, never those
        // of an earlier request.
        CloudAI1->FilesClear();
        CloudAI1->ContextClear();
        CloudAI1->AddFile(uploadFile, platform::CloudAI::FileType::Image);

        const int From = KeysFrom->value();
        const int To = KeysTo->value();
        const QString concept = common::trimControls(edtConcept->Text());
        QString prompt;
        // For an agency index that is neither StandardAgency nor GettyAgency, the prompt stays
        // empty.
        switch (AgencyCombo->itemIndex()) {
        case StandardAgency:
            prompt = BuildStandardPrompt(From, To, concept, edtAddKeywords->text(),
                                         edtExcludeKeywords->text(), CategoryCheck->isChecked(),
                                         PeopleCheck->isChecked());
            break;
        case GettyAgency:
            prompt = BuildGettyPrompt(From, To, concept, edtAddKeywords->text(),
                                      edtExcludeKeywords->text(), PeopleCheck->isChecked());
            break;
        default:
            break; // a typed agency: the picture goes alone
        }
        CloudAI1->ContextText = prompt;
        // The prompt travels as context text, so Execute receives an empty string.
        CloudAI1->Execute(QString());
    } catch (...) {
        // No request went out, so no event will bring the window back: it is idle again
        // at once, says so, and no row waits for an answer.
        deleteTagCacheFile();
        returnToIdle();
        dxStatusBar1->setPanelText(ActivityPanel, QStringLiteral("Ready ..."));
        FCurrentBatchRowIndex = -1;
        // The exception is rethrown after the window is idle again, so the caller still sees the
        // failure.
        throw;
    }
}

// Unlike cxButton5Click, this always enables btnBatchTagging, including during a batch run.
void TfrmTaggerPro::returnToIdle() {
    m_requestInFlight = false;
    ProgressBar1->setVisible(false);
    ProgressBar1->setMarquee(false);
    cxButton4->setEnabled(true);
    cxButton5->setEnabled(true);
    btnLoadImages->setEnabled(true);
    btnCreateCSV->setEnabled(true);
    btnBatchTagging->setEnabled(true);
}

void TfrmTaggerPro::deleteTagCacheFile() {
    // TempFile keeps its value after the file is removed. Later calls then find no file and do
    // nothing, which is why both answer handlers can call this.
    if (!TempFile.isEmpty() && QFileInfo::exists(TempFile))
        QFile::remove(TempFile); // a file that stays behind harms nothing
}

void TfrmTaggerPro::fillEditors(const QString& title, const QString& description,
                                const QString& keywords) {
    edtTitle->setText(title);
    memDescription->setPlainText(description);
    // The editor is cleared first. The keywords are then inserted with the editor's default
    // character format, not whatever format the cursor holds.
    memKeywords->clearAll();
    if (!keywords.isEmpty())
        memKeywords->textCursor().insertText(keywords, memKeywords->defaultCharFormat());
}

void TfrmTaggerPro::CloudAI1Executed(const platform::CloudAI::Response* AResponse,
                                     int AHttpStatusCode, const QString& /*AHttpResult*/) {
    FLastHttpStatusCode = AHttpStatusCode;
    ProgressBar1->setVisible(false);
    // The shortfall is cleared first so an earlier request's text cannot be reported for this one.
    m_answerShortfall.clear();
    // A 200 status without a response records a shortfall. A non-200 status records none, and its
    // error text comes from CloudAI1RequestComplete.
    if (AHttpStatusCode == 200 && !AResponse)
        m_answerShortfall = unusableAnswerText(QStringLiteral("it holds no text"));
    if (AHttpStatusCode != 200 || !AResponse) {
        FCurrentBatchRowIndex = -1;
        return;
    }
    const bool getty = AgencyCombo->itemIndex() == GettyAgency;
    // The prompt asks for categories in the Standard mode with detection on.
    const bool categoriesAsked =
        AgencyCombo->itemIndex() == StandardAgency && CategoryCheck->isChecked();

    try {
        // The first "{" up to the last "}" is cut out and parsed. For example, "Sure!
        // {\"title\":\"Sea\"} Done" gives {"title":"Sea"}.
        const QString json = tagger::ExtractJsonObjectText(AResponse->Text);
        tagger::JsonReplyObject reply;
        const bool parsed = tagger::parseJsonReplyObject(json, reply);
        // Only the first problem found is reported, checked in this order: no object, an
        // unreadable object, then missing parts. An object with missing parts still fills whatever
        // it has.
        if (json.isEmpty())
            m_answerShortfall = unusableAnswerText(QStringLiteral("it holds no JSON object"));
        else if (!parsed)
            m_answerShortfall =
                unusableAnswerText(QStringLiteral("its JSON object could not be read"));
        else if (const QStringList missing = tagger::missingAnswerParts(reply, categoriesAsked);
                 !missing.isEmpty())
            m_answerShortfall = QStringLiteral("The AI answer could not be used in full: ") +
                                missing.join(QStringLiteral(", ")) + QLatin1Char('.');
        // An unparsed reply leaves the editors and the awaited row untouched.
        if (parsed) {
            const QString title =
                tagger::FindJsonValue(reply, QStringLiteral("title"), QStringLiteral("Title"));
            const QString description = tagger::FindJsonValue(reply, QStringLiteral("description"),
                                                              QStringLiteral("Description"));
            const QString adobe = tagger::FindJsonValue(reply, QStringLiteral("adobe_category"),
                                                        QStringLiteral("Adobe_Category"));
            const QString shutter1 = tagger::FindJsonValue(
                reply, QStringLiteral("shutterstock_category_1"), QStringLiteral("Shutter1"));
            const QString shutter2 = tagger::FindJsonValue(
                reply, QStringLiteral("shutterstock_category_2"), QStringLiteral("Shutter2"));
            // For example, the array ["sea", "sky"] gives "sea, sky". If keywords is not an array,
            // the result is empty.
            const QString keywords = tagger::jsonKeywordsText(reply);

            // During a batch run the editors and status line are left alone, and the answer goes
            // only into the awaited row.
            if (!FIsBatchProcessing) {
                fillEditors(title, description, keywords);
                // SelectCategoryItem appends an unknown category text as a new item. Skipping this
                // block in GettyAgency mode or without detection leaves the category boxes as they
                // were.
                if (!getty && CategoryCheck->isChecked()) {
                    tagger::SelectCategoryItem(AdobeCategory, adobe);
                    tagger::SelectCategoryItem(ShutterCategory1, shutter1);
                    tagger::SelectCategoryItem(ShutterCategory2, shutter2);
                }
                dxStatusBar1->setPanelText(ActivityPanel, QStringLiteral("Tagging Complete."));
            }

            const int row = FCurrentBatchRowIndex;
            // The bounds test covers a row index that is -1, kAwaitedRowRemoved, or stale after
            // rows were removed. In those cases the answer is written nowhere.
            if (row >= 0 && row < batchList->rowCount()) {
                cxTableView1->beginUpdate();
                batchList->setAnswer(row,
                                     {title, description, keywords, !getty, categoryCellText(adobe),
                                      categoryCellText(shutter1), categoryCellText(shutter2)});
                cxTableView1->endUpdate();
            }
        }
    } catch (...) {
        // What was filled stays; the answer still counts.
        FCurrentBatchRowIndex = -1;
    }

    deleteTagCacheFile();
    // Every path through an answer ends with no row waiting, so a later request cannot write into
    // this row.
    FCurrentBatchRowIndex = -1;
}

void TfrmTaggerPro::CloudAI1RequestComplete(
    const platform::CloudAI::RequestResult& ARequestResult) {
    deleteTagCacheFile();
    // After a rate-limit status "Ready ..." is not written. A failed request still gets its error
    // text below.
    if (FLastHttpStatusCode != platform::kHttpTooManyRequests)
        dxStatusBar1->setPanelText(ActivityPanel, QStringLiteral("Ready ..."));
    returnToIdle();
    if (ARequestResult.Success) {
        // The count goes up on any successful request, even when the answer filled nothing. The
        // shortfall text then replaces "Ready ...".
        emit aiRequestCounted();
        // The service answered, so the request counts; but an answer that filled nothing, or
        // not everything, must not read as a success.
        if (!m_answerShortfall.isEmpty())
            dxStatusBar1->setPanelText(ActivityPanel, m_answerShortfall);
    }
    // Said once: a later request whose answer is not read must not repeat it.
    m_answerShortfall.clear();
    if (!ARequestResult.Success) {
        // For example, a status of 503 shows the 503 text, and a status of 0 shows the text for no
        // answer.
        dxStatusBar1->setPanelText(ActivityPanel, requestErrorText(FLastHttpStatusCode));
    }
}

void TfrmTaggerPro::CloudAI1RequestsComplete() {
    // This enables the same buttons as returnToIdle, but it neither clears m_requestInFlight nor
    // hides the progress bar.
    cxButton4->setEnabled(true);
    cxButton5->setEnabled(true);
    btnLoadImages->setEnabled(true);
    btnBatchTagging->setEnabled(true);
    btnCreateCSV->setEnabled(true);
}
