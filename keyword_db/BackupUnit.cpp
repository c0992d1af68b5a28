#include "keyword_db/BackupUnit.h"

#include "common/AppPaths.h"
#include "common/SettingsKeys.h"
#include "keyword_db/DMUnit.h"
#include "keyword_db/Unit1.h"
#include "platform/core/BackgroundWork.h"
#include "platform/core/Error.h"
#include "platform/core/HandlerGuard.h"
#include "platform/dataset/Dataset.h"
#include "platform/files/Zip.h"
#include "platform/widgets/ElidedLabel.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <exception>
#include <memory>

TBackupForm* BackupForm = nullptr;

namespace {
const QString kNoLocation = QStringLiteral("...");

// The settings file, the spelling dictionaries and the Getty word lists, in archive order.
const char* const kFixedFiles[] = {
    common::SettingsFileName,         common::SpellWordsFileName,
    common::SpellAffixFileName,       common::UserDictionaryFileName,
    common::GettyCorrectionsFileName, common::GettyBlacklistFileName,
};

QDir::SortFlags listingOrder() {
    // Windows file systems list names alphabetically without regard to letter case.
    return QDir::Name | QDir::IgnoreCase;
}

// Every "*.db" file below a folder, walking the listing in order and descending into a
// sub-folder where the listing meets it. Linked folders are not followed, so a link that
// points back up cannot make the walk endless.
void addDatabaseTree(platform::ZipWriter& zip, const QString& folder, const QString& entryPrefix) {
    QDir dir(folder);
    dir.setNameFilters({QStringLiteral("*.db")});
    dir.setFilter(QDir::Files | QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
    dir.setSorting(listingOrder());
    for (const QFileInfo& info : dir.entryInfoList()) {
        if (info.isDir()) {
            if (!info.isSymLink())
                addDatabaseTree(zip, info.filePath(),
                                entryPrefix + info.fileName() + QLatin1Char('\\'));
        } else {
            zip.addFile(entryPrefix + info.fileName(), info.filePath());
        }
    }
}

// Empties a combo's list and keeps the text the user sees.
void clearItemsKeepingText(QComboBox* combo) {
    const QString text = combo->currentText();
    const QSignalBlocker block(combo);
    combo->clear();
    if (combo->isEditable())
        combo->setEditText(text);
}

QPushButton* button(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QLabel* wrappedLabel(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Opens the listing with its statement on the engine's worker and waits for its rows with the
// event loop running: over a large file the read takes longer than a frame.
void openInBackgroundAndWait(QObject* context, platform::Query* query) {
    bool ended = false;
    std::exception_ptr error;
    QEventLoop loop;
    query->openInBackground(context, [&](std::exception_ptr e) {
        error = e;
        ended = true;
        loop.quit();
    });
    if (!ended)
        loop.exec();
    // The loop also ends when the program is quitting; the rows are then waited for here.
    if (!ended)
        query->finishBackground();
    if (error)
        std::rethrow_exception(error);
}
} // namespace

TBackupForm::TBackupForm(QWidget* owner)
    : platform::DialogForm(owner, QStringLiteral("Backup and Restore"), QSize(341, 603)) {
    setObjectName(QStringLiteral("BackupForm"));

    auto* root = new QVBoxLayout(this);

    auto* backup = new QGroupBox(QStringLiteral("Backup"), this);
    auto* backupLayout = new QVBoxLayout(backup);
    cxLabel1 = wrappedLabel(
        QStringLiteral("Backup all necessary files and save them to the selected location "),
        "cxLabel1", backup);
    cxButton2 = button(QStringLiteral("Choose location"), "cxButton2", backup);
    // A long path is shortened in its middle, so that both its folder and its file name
    // show; the whole path is in the tooltip.
    LocationLabel = new platform::ElidedLabel(kNoLocation, backup);
    LocationLabel->setObjectName(QStringLiteral("LocationLabel"));
    QFont bold = LocationLabel->font();
    bold.setBold(true);
    LocationLabel->setFont(bold);
    BackupBtn = button(QStringLiteral("Backup"), "BackupBtn", backup);
    backupLayout->addWidget(cxLabel1);
    backupLayout->addWidget(cxButton2);
    backupLayout->addWidget(LocationLabel);
    backupLayout->addStretch(1);
    backupLayout->addWidget(BackupBtn);

    auto* restore = new QGroupBox(QStringLiteral("Restore"), this);
    auto* restoreLayout = new QVBoxLayout(restore);
    cxLabel2 = wrappedLabel(QStringLiteral("Restore data from a previously created backup "
                                           "archive. Click the Restore button and select archive "
                                           "file."),
                            "cxLabel2", restore);
    cxButton3 = button(QStringLiteral("Restore"), "cxButton3", restore);
    restoreLayout->addWidget(cxLabel2);
    restoreLayout->addStretch(1);
    restoreLayout->addWidget(cxButton3);

    btnHelp = button(QStringLiteral("Help"), "btnHelp", this);
    cxButton1 = button(QStringLiteral("Close"), "cxButton1", this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnHelp);
    buttons->addStretch(1);
    buttons->addWidget(cxButton1);

    ProgressLabel = new platform::ElidedLabel(QString(), this);
    ProgressLabel->setObjectName(QStringLiteral("ProgressLabel"));
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    ProgressBar->setFormat(QStringLiteral("%p%"));
    ProgressLabel->hide();
    ProgressBar->hide();

    root->addWidget(backup, 3);
    root->addWidget(restore, 2);
    root->addWidget(ProgressLabel);
    root->addWidget(ProgressBar);
    root->addLayout(buttons);

    // The location names the archive the backup will write: a save dialog, so that a typed
    // name gets ".zip" (the restore lists only those) and replacing an archive is asked first.
    BackupDialog.mode = platform::FileDialogRequest::Mode::Save;
    BackupDialog.overwritePrompt = true;
    BackupDialog.fileName = QStringLiteral("Backup");
    BackupDialog.filter = QStringLiteral("Backup (*.zip)");
    RestoreDialog1.mode = platform::FileDialogRequest::Mode::Open;
    RestoreDialog1.filter = QStringLiteral("Backup Archive (*.zip)");

    platform::connectHandler(cxButton2, &QPushButton::clicked, this, &TBackupForm::cxButton2Click);
    platform::connectHandler(BackupBtn, &QPushButton::clicked, this, &TBackupForm::BackupBtnClick);
    platform::connectHandler(cxButton3, &QPushButton::clicked, this, &TBackupForm::cxButton3Click);
    platform::connectHandler(btnHelp, &QPushButton::clicked, this, &TBackupForm::btnHelpClick);
    platform::connectHandler(cxButton1, &QPushButton::clicked, this, &TBackupForm::cxButton1Click);
}

void TBackupForm::showEvent(QShowEvent* event) {
    platform::DialogForm::showEvent(event);
    FormShow();
}

void TBackupForm::FormShow() {
    // The size is pinned by the dialog frame; the chosen location stays for the whole run.
}

QString TBackupForm::placeholderDatabase() {
    return common::programFolder() + QLatin1String(common::ReopenPlaceholderFileName);
}

QPoint TBackupForm::messagePosition() const {
    const QRect frame = frameGeometry();
    return QPoint(frame.left(), frame.top() + frame.height() / 2);
}

void TBackupForm::cxButton2Click() {
    BackupDialog.initialDir = common::programFolder();
    const QStringList chosen = platform::Dialogs::instance().showFileDialog(BackupDialog);
    if (!chosen.isEmpty())
        LocationLabel->setText(QDir::toNativeSeparators(chosen.first()));
}

void TBackupForm::CreateBackupArchive(const QString& folder, const QString& archivePath,
                                      platform::WorkProgress* progress) {
    platform::ZipWriter zip(archivePath, progress);
    // A fresh installation has no user dictionary or word lists yet; a missing one is left
    // out rather than costing the user the backup of their databases.
    for (const char* name : kFixedFiles) {
        const QString path = folder + QLatin1String(name);
        if (QFileInfo(path).isFile())
            zip.addFile(QLatin1String(name), path);
    }

    QDir top(folder);
    top.setNameFilters({QStringLiteral("*.db")});
    top.setFilter(QDir::Files | QDir::Hidden);
    top.setSorting(listingOrder());
    for (const QFileInfo& info : top.entryInfoList())
        zip.addFile(info.fileName(), info.filePath());

    const QString dbFolder = folder + QStringLiteral("DB");
    if (QFileInfo(dbFolder).isDir())
        addDatabaseTree(zip, dbFolder, QStringLiteral("DB\\"));
    zip.close();
}

void TBackupForm::reject() {
    if (!m_busy) {
        platform::DialogForm::reject();
        return;
    }
    m_closeWhenDone = true;
    if (m_work)
        m_work->cancel();
}

void TBackupForm::endCommand() {
    m_busy = false;
    if (m_closeWhenDone) {
        m_closeWhenDone = false;
        close();
    }
}

void TBackupForm::setCommandsEnabled(bool enabled) {
    for (QPushButton* b : {cxButton2, BackupBtn, cxButton3})
        b->setEnabled(enabled);
}

void TBackupForm::showProgress(qint64 done, qint64 total, const QString& item) {
    ProgressLabel->setText(item);
    ProgressBar->setValue(total > 0 ? int(qBound(qint64(0), done * 100 / total, qint64(100))) : 0);
}

void TBackupForm::runWork(platform::WorkProgress& progress,
                          const std::function<void(platform::WorkProgress&)>& work) {
    showProgress(0, 0, QString());
    ProgressLabel->show();
    ProgressBar->show();
    progress.onChanged(this, [this](const platform::WorkProgress::State& state) {
        showProgress(state.done, state.total, state.item);
    });
    m_work = &progress;
    // A close asked for before the work started stops it at once.
    if (m_closeWhenDone)
        progress.cancel();
    const auto shown = qScopeGuard([&] {
        m_work = nullptr;
        progress.onChanged(nullptr, {});
        ProgressLabel->hide();
        ProgressBar->hide();
    });
    platform::runOnWorker(progress, work);
}

void TBackupForm::BackupBtnClick() {
    if (m_busy)
        return;
    if (LocationLabel->text() == kNoLocation) {
        platform::showMessage(QStringLiteral("Please choose backup location first"),
                              messagePosition());
        return;
    }
    m_busy = true;
    setCommandsEnabled(false);
    const auto ended = qScopeGuard([this] {
        setCommandsEnabled(true);
        endCommand();
    });
    platform::Query* records = DM->FDQuery1;
    records->DisableControls();
    platform::WorkProgress writing;
    std::exception_ptr archiveError;
    try {
        DM->FDConnection1->Close();
        records->Close();
        DM->FDQueryGroups->Close();
        const QString folder = common::programFolder();
        const QString archive = LocationLabel->text();
        runWork(writing, [folder, archive](platform::WorkProgress& progress) {
            CreateBackupArchive(folder, archive, &progress);
        });
    } catch (...) {
        archiveError = std::current_exception();
    }
    // The database comes back whether or not the archive could be written: a failed backup
    // must not leave the user without their records.
    std::exception_ptr reopenError;
    try {
        records->setSQL(QString::fromLatin1(keyword_db::sql::ListingDesign));
        openInBackgroundAndWait(this, records);
        DM->FDQueryGroups->Open();
        DM->FDConnection1->Open();
    } catch (...) {
        reopenError = std::current_exception();
    }
    records->EnableControls();
    // A backup the user stopped has no archive to report; the old one, if any, is untouched.
    if (archiveError && writing.cancelled())
        archiveError = nullptr;
    else if (!archiveError && !reopenError)
        platform::showMessage(QStringLiteral("Backup completed!"), messagePosition());
    if (archiveError)
        std::rethrow_exception(archiveError);
    if (reopenError)
        std::rethrow_exception(reopenError);
}

void TBackupForm::cxButton3Click() {
    if (m_busy)
        return;
    const QStringList chosen = platform::Dialogs::instance().showFileDialog(RestoreDialog1);
    if (chosen.isEmpty())
        return;
    m_busy = true;
    setCommandsEnabled(false);
    const auto ended = qScopeGuard([this] {
        setCommandsEnabled(true);
        endCommand();
    });
    const QString folder = common::programFolder();

    // An archive that would write far more than it holds, or more than the disk can take, is
    // refused before anything changes: the database stays open and the program folder as it
    // was. An archive that cannot be read at all fails below, where extraction starts.
    std::unique_ptr<platform::ZipReader> zip;
    std::exception_ptr extractError;
    platform::WorkProgress checking;
    runWork(checking, [&](platform::WorkProgress&) {
        try {
            zip = std::make_unique<platform::ZipReader>(chosen.first());
        } catch (...) {
            extractError = std::current_exception();
        }
        if (zip)
            zip->checkBeforeExtracting(folder);
    });
    // Stopped while the archive was being checked: nothing has changed yet.
    if (m_closeWhenDone)
        return;

    platform::Connection* connection = DM->FDConnection1;
    platform::Query* records = DM->FDQuery1;
    records->Close();
    DM->FDQueryGroups->Close();
    connection->Close();

    connection->setDriverID(QStringLiteral("SQLite"));
    connection->setDatabase(placeholderDatabase());
    connection->Params() << QStringLiteral("LockingMode=Normal")
                         << QStringLiteral("Synchronous=Full");
    connection->setLoginPrompt(false);
    connection->Open();
    records->setSQL(QString::fromLatin1(keyword_db::sql::PlaceholderTable));
    records->ExecSQL();
    records->setSQL(QString::fromLatin1(keyword_db::sql::ListingDesign));
    records->Open();
    while (records->ControlsDisabled())
        records->EnableControls();
    clearItemsKeepingText(Form1->GroupCombo);

    platform::WorkProgress extracting;
    if (zip) {
        try {
            runWork(extracting, [&](platform::WorkProgress& progress) {
                progress.setTotal(zip->declaredTotal());
                const int count = zip->count();
                for (int i = 0; i < count; ++i) {
                    if (progress.cancelled())
                        throw platform::Error(QStringLiteral("The restore was stopped"));
                    zip->extractTo(i, folder, &progress);
                }
            });
        } catch (...) {
            extractError = std::current_exception();
        }
        zip->close();
    }
    if (!extractError)
        platform::showMessage(QStringLiteral(
            "Extraction completed successfully!\rPlease choose database you want to open..."));
    // The user chooses the database to work with, also after a failed or stopped extraction.
    Form1->dxBarButton2->trigger();
    // A restore the user stopped keeps what it wrote, each file whole; that is no failure.
    if (extractError && !extracting.cancelled())
        std::rethrow_exception(extractError);
}

void TBackupForm::btnHelpClick() {
    Form1->ShowHTMLHelp(QStringLiteral("Backup_and_Restore"));
}

void TBackupForm::cxButton1Click() {
    close();
}
