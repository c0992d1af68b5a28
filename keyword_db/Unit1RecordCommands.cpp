// Record commands of the main window: storing a batch (insert or update), Cancel, Edit
// Record, Delete Record and the enabling of the grid's popup.
#include "keyword_db/Unit1.h"

#include "common/TextMarks.h"
#include "keyword_db/DMUnit.h"
#include "keyword_db/RememberedStatement.h"
#include "platform/core/Dialogs.h"
#include "platform/core/Error.h"
#include "platform/core/HandlerGuard.h"
#include "platform/dataset/Dataset.h"
#include "platform/grid/DBGrid.h"
#include "platform/richtext/RichEdit.h"
#include "platform/widgets/CardPanel.h"
#include "platform/widgets/ControlEvents.h"
#include "platform/widgets/StatusBar.h"

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>

#include <memory>

namespace {
const QString kBrowse = QStringLiteral("BROWSE");
const QString kEdit = QStringLiteral("EDIT");
const QString kUpdateCaption = QStringLiteral("Update");
const QString kAddCaption = QStringLiteral("Add to Database");

const char* const kInsert = "INSERT INTO tblTags (\"Group\", \"Title\", \"Keys\", \"Datum\", "
                            "\"AllKeys\") VALUES (:grupa, :title, :keys, :datum, :allkeys)";
const char* const kNewId = "SELECT last_insert_rowid() AS NewID";
const char* const kUpdate = "Update tblTags SET \"Group\" = :grupa, \"Title\" = :titl, \"Keys\" = "
                            ":kies, \"AllKeys\" = :allkies WHERE \"ID\" = :RecID";
const char* const kDelete = "Delete FROM tblTags WHERE \"ID\" = :ID";

// Puts the summary's RTF into the shared stream, emptied first so that no earlier summary
// is carried along, and rewinds it.
void fillSummaryStream(const QByteArray& rtf) {
    SummaryStream->buffer().clear();
    SummaryStream->seek(0);
    SummaryStream->write(rtf);
    SummaryStream->seek(0);
}

void emptySummaryStream() {
    SummaryStream->buffer().clear();
    SummaryStream->seek(0);
}

int currentId(platform::Query* query) {
    return int(query->FieldByName(QStringLiteral("ID")).asLargeInt());
}

} // namespace

void TForm1::bindRecordCommands() {
    platform::connectHandler(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    platform::connectHandler(CancelBtn, &QPushButton::clicked, this, &TForm1::CancelBtnClick);
    platform::connectHandler(ExportBtn, &QPushButton::clicked, this, &TForm1::ExportBtnClick);
    platform::connectHandler(SelectAllBtn, &QPushButton::clicked, this, &TForm1::SelectAllBtnClick);
    platform::connectHandler(EditRecord, &QAction::triggered, this, &TForm1::EditRecordClick);
    platform::connectHandler(ExportRecord, &QAction::triggered, this, &TForm1::ExportRecordClick);
    platform::connectHandler(DeleteRecord, &QAction::triggered, this, &TForm1::DeleteRecordClick);
    platform::connectHandler(GridPopup, &QMenu::aboutToShow, this, &TForm1::GridPopupPopup);
    platform::onKeyDown(cxTextEdit4, this, &TForm1::cxTextEdit4KeyDown);
    platform::onKeyDown(cxTextEdit5, this, &TForm1::cxTextEdit5KeyDown);
    platform::onKeyDown(cxTextEdit7, this, &TForm1::cxTextEdit7KeyDown);
}

// The statements run on a worker and the window goes on meanwhile; what the user sees
// changes in the order of the steps. Once a write has succeeded the create card is emptied
// at once, so that a second click cannot store the batch twice while the listing is read. A
// write that fails keeps everything typed (and an update its mode, to be tried again) and
// puts back the result that was shown: the database is as it was.
void TForm1::Button3Click() {
    // The button is off while a store or an update is being written: a second click would
    // find the card as it was before the first one ended, and store it again.
    if (!Button3->isEnabled())
        return;
    platform::Query* query = DM->FDQuery1;

    if (editMode() != kEdit) {
        if (common::trimControls(cxRichEdit2->plainText()).isEmpty() ||
            common::trimControls(cxTextEdit2->text()).isEmpty() ||
            common::trimControls(cxTextEdit3->text()).isEmpty() ||
            common::trimControls(GroupCombo->currentText()).isEmpty()) {
            platform::showMessage(QStringLiteral(
                "Batch Summary, Batch Title and Batch Searching Tags and Category must be "
                "entered!"));
            return;
        }
        // The listing reopens after the insert; a search still being read is not waited for.
        replaceRunningRead();
        const keyword_db::ShownResult shown = keyword_db::ShownResult::of(query);
        // Search marks are display only; they never reach the database.
        RemoveYellowRichEdit(cxRichEdit2);
        fillSummaryStream(cxRichEdit2->saveRtf());

        // Values are stored as typed: the check above trims, the record does not.
        query->setSQL(QString::fromLatin1(kInsert));
        query->ParamByName(QStringLiteral("grupa")).setAsString(GroupCombo->currentText());
        query->ParamByName(QStringLiteral("title")).setAsString(cxTextEdit2->text());
        query->ParamByName(QStringLiteral("keys")).setAsString(cxTextEdit3->text());
        query->ParamByName(QStringLiteral("datum")).setAsDate(QDate::currentDate());
        query->ParamByName(QStringLiteral("allkeys")).loadFromStream(*SummaryStream);
        Button3->setEnabled(false);
        query->execInBackground(this, [this, shown](std::exception_ptr error) {
            Button3->setEnabled(true);
            if (error) {
                reopenInBackground(shown, [error] {
                    platform::runGuarded([&] { std::rethrow_exception(error); });
                });
                return;
            }
            platform::runGuarded([this] { insertStored(); });
        });
        return;
    }

    // Update of the record being edited. The search card, where another record could be
    // chosen, cannot be reached while editing, so the current record is the edited one.
    replaceRunningRead();
    const keyword_db::ShownResult shown = keyword_db::ShownResult::of(query);
    RemoveYellowRichEdit(cxRichEdit2);
    fillSummaryStream(cxRichEdit2->saveRtf());
    RecordID = currentId(query);
    query->setSQL(QString::fromLatin1(kUpdate));
    query->ParamByName(QStringLiteral("RecID")).setAsInteger(RecordID);
    query->ParamByName(QStringLiteral("grupa")).setAsString(GroupCombo->currentText());
    query->ParamByName(QStringLiteral("titl")).setAsString(cxTextEdit2->text());
    query->ParamByName(QStringLiteral("kies")).setAsString(cxTextEdit3->text());
    query->ParamByName(QStringLiteral("allkies")).loadFromStream(*SummaryStream);
    Button3->setEnabled(false);
    query->execInBackground(this, [this, shown](std::exception_ptr error) {
        Button3->setEnabled(true);
        if (error) {
            // The edited record stays current, so that Update can be tried again.
            reopenInBackground(
                shown, [error] { platform::runGuarded([&] { std::rethrow_exception(error); }); });
            return;
        }
        // The edit has ended; the group list is not refilled by an update.
        ClearCreateInputs();
        cxRichEdit2->clearAll();
        Button3->setText(kAddCaption);
        GroupCombo->setCurrentIndex(-1);
        GroupCombo->clearEditText();
        emptySummaryStream();
        StatusBar1->setPanelText(ModePanel, kBrowse);
        showStoredRecord();
        DM->FDQuery1->setSQL(QString::fromLatin1(keyword_db::sql::ListingDesign));
        const int id = RecordID;
        recordsInBackground([id] { DM->FDQuery1->Locate(QStringLiteral("ID"), id); });
    });
}

// The insert has been written: its ID is read, the create card emptied, and the listing
// reopened with the new record current.
void TForm1::insertStored() {
    platform::Query* query = DM->FDQuery1;
    // The batch is stored: even if its ID cannot be read below, the card must not offer it
    // for storing a second time.
    emptySummaryStream();
    cxRichEdit2->clearAll();
    ClearCreateInputs();

    query->setSQL(QString::fromLatin1(kNewId));
    query->Open();
    const qint64 newId = query->FieldByName(QStringLiteral("NewID")).asLargeInt();
    query->Close();

    cxTextEdit1->setFocus();
    StatusBar1->setPanelText(ModePanel, kBrowse);
    showStoredRecord();

    query->setSQL(QString::fromLatin1(keyword_db::sql::ListingAfterInsert));
    // A group typed for the first time is listed from now on, also when a search takes the
    // listing's place before it is read: the group list comes from the database, not from
    // the listing.
    recordsInBackground([newId] { DM->FDQuery1->Locate(QStringLiteral("ID"), newId); },
                        [this](std::exception_ptr error) {
                            if (!error || platform::isInterrupted(error))
                                PopuniGroupCombo(GroupCombo);
                        });
}

// The stored record is the current row of the search card; the focus follows it there.
void TForm1::showStoredRecord() {
    CardPanel1->setActiveCard(SearchCard);
    cxGrid1->setFocus();
}

void TForm1::CancelBtnClick() {
    if (Button3->text() == kUpdateCaption) {
        Button3->setText(kAddCaption);
        StatusBar1->setPanelText(ModePanel, kBrowse);
    }
    cxRichEdit2->clearAll();
    ClearCreateInputs();
    cxTextEdit1->setFocus();
}

void TForm1::EditRecordClick() {
    platform::Query* query = DM->FDQuery1;
    // The menu item is disabled on an empty result; without a record there is nothing to
    // take into the create card.
    if (!query->Active() || query->IsEmpty() || query->RecNo() < 0)
        return;
    // A batch being composed would be replaced by the stored one; the user decides, as when
    // closing the program. The record already being edited is not asked about.
    if (editMode() != kEdit && !summaryMayBeLost())
        return;
    StatusBar1->setPanelText(ModePanel, kEdit);
    // The viewer's marks must not be carried into the summary.
    if (YellowActive)
        RemoveYellowHighlights();
    cxRichEdit2->loadRtf(cxDBRichEdit1->saveRtf());
    cxTextEdit2->setText(cxDBLabel1->text());
    cxTextEdit3->setText(cxDBLabel2->text());
    GroupCombo->setEditText(query->FieldByName(QStringLiteral("Group")).asString());
    Button3->setText(kUpdateCaption);
    CardPanel1->setActiveCard(CreateCard);
}

void TForm1::DeleteRecordClick() {
    if (!platform::askYesNo(QStringLiteral("Selected record will be permanently removed from "
                                           "database!\rDo you wish to continue?"),
                            platform::BoxKind::Warning))
        return;
    platform::Query* query = DM->FDQuery1;
    query->DisableControls();
    // The grid and the viewer resume once, when the command has ended, also when a step
    // failed or a later command stopped the listing.
    const auto resumed = std::make_shared<bool>(false);
    const auto resume = [query, resumed](std::exception_ptr) {
        if (!*resumed) {
            *resumed = true;
            query->EnableControls();
        }
    };
    // A search that takes the listing's place leaves it unread; whether nothing is left is
    // then asked of the group list, which the database gives.
    const auto resumeOnFailure = [this, resume](std::exception_ptr error) {
        if (!error)
            return;
        resume(error);
        if (platform::isInterrupted(error))
            platform::runGuarded([this] {
                platform::Query* groups = DM->FDQueryGroups;
                if (groups->Active())
                    groups->Refresh();
                else
                    groups->Open();
                if (groups->IsEmpty())
                    PopuniGroupCombo(GroupCombo);
            });
    };
    try {
        RecordID = currentId(query);
        const keyword_db::ShownResult shown = keyword_db::ShownResult::of(query);
        query->Close();
        query->setSQL(QString::fromLatin1(kDelete));
        query->ParamByName(QStringLiteral("ID")).setAsInteger(RecordID);
        // The delete and its commit, which waits for the disk, run on the worker; then the
        // listing is read there too. A delete the file refuses leaves the record shown where
        // it was.
        query->execInBackground(this, [this, shown, resume,
                                       resumeOnFailure](std::exception_ptr error) {
            if (error) {
                reopenInBackground(shown, [resume, error] {
                    resume(nullptr);
                    platform::runGuarded([&] { std::rethrow_exception(error); });
                });
                return;
            }
            platform::runGuarded([&] {
                try {
                    DM->FDQuery1->setSQL(QString::fromLatin1(keyword_db::sql::ListingAfterDelete));
                    recordsInBackground(
                        [this, resume] {
                            const auto last = qScopeGuard([resume] { resume(nullptr); });
                            afterDeleteListed();
                        },
                        resumeOnFailure);
                } catch (...) {
                    resume(nullptr);
                    throw;
                }
            });
        });
    } catch (...) {
        resume(nullptr);
        throw;
    }
}

// A group whose last record went stays listed until the next refill, unless nothing is left
// at all.
void TForm1::afterDeleteListed() {
    if (!DM->FDQuery1->IsEmpty())
        return;
    GroupCombo->setUpdatesEnabled(false);
    const auto repaint = qScopeGuard([this] { GroupCombo->setUpdatesEnabled(true); });
    PopuniGroupCombo(GroupCombo);
}

void TForm1::GridPopupPopup() {
    platform::Query* query = DM->FDQuery1;
    const bool hasRecords = query->Active() && !query->IsEmpty();
    EditRecord->setEnabled(hasRecords);
    ExportRecord->setEnabled(hasRecords);
    DeleteRecord->setEnabled(hasRecords);
}
