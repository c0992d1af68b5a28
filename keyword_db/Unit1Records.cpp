// The record store's own commands on the main window: New and the group list refill.
#include "keyword_db/Unit1.h"

#include "common/AppPaths.h"
#include "keyword_db/DMUnit.h"
#include "platform/core/Dialogs.h"
#include "platform/core/Error.h"
#include "platform/core/HandlerGuard.h"
#include "platform/dataset/Dataset.h"
#include "platform/widgets/StatusBar.h"

#include <QComboBox>
#include <QDir>
#include <QSignalBlocker>

namespace {
const QString kEditModeMessage = QStringLiteral(
    "You are in EDIT mode.\rPlease update database or click Cancel button before leaving Create "
    "section!");
}

QString TForm1::editModeMessage() {
    return kEditModeMessage;
}

QString TForm1::databaseFolder() const {
    return common::programFolder() + QStringLiteral("DB") + QDir::separator();
}

void TForm1::NewButtonClick() {
    newDatabase({});
}

void TForm1::newDatabase(std::function<void()> listed) {
    if (editMode() == QStringLiteral("EDIT")) {
        platform::showMessage(kEditModeMessage);
        return;
    }
    QDir().mkpath(databaseFolder());
    SaveDBDialog1.initialDir = databaseFolder();
    SaveDBDialog1.keepCurrentDir = true;
    SaveDBDialog1.title = QStringLiteral("Create new database");
    const QStringList chosen = platform::Dialogs::instance().showFileDialog(SaveDBDialog1);

    // Whatever is still being read belongs to the result this command replaces.
    replaceRunningRead();
    platform::Connection* connection = DM->FDConnection1;
    std::exception_ptr createError;
    if (!chosen.isEmpty()) {
        try {
            connection->setDriverID(QStringLiteral("SQLite"));
            connection->setDatabase(chosen.first());
            connection->Params() << QStringLiteral("LockingMode=Normal")
                                 << QStringLiteral("Synchronous=Full");
            connection->setLoginPrompt(false);
            connection->Open();
            DM->FDQuery1->setSQL(QString::fromLatin1(keyword_db::sql::CreateTable));
            DM->FDQuery1->ExecSQL();
            platform::showMessage(QStringLiteral("Database successfully opened."));
        } catch (...) {
            createError = std::current_exception();
        }
    }

    // The listing and the group list come back in every case, also after a cancel or a
    // failure above; with no database chosen at all there is nothing to list. A failure of
    // the command itself is the one shown.
    const bool hasDatabase = !connection->database().isEmpty();
    const auto finish = [this, createError, hasDatabase, listed](std::exception_ptr reopenError) {
        platform::runGuarded([&] {
            if (!reopenError || platform::isInterrupted(reopenError)) {
                try {
                    if (hasDatabase) {
                        DM->FDQueryGroups->Open();
                        PopuniGroupCombo(GroupCombo);
                    }
                    StatusBar1->setPanelText(DatabasePanel,
                                             common::fileNameOf(DM->FDConnection1->database()));
                    reopenError = nullptr;
                } catch (...) {
                    reopenError = std::current_exception();
                }
            }
            if (listed)
                listed();
            if (createError)
                std::rethrow_exception(createError);
            if (reopenError)
                std::rethrow_exception(reopenError);
        });
    };
    if (!hasDatabase) {
        finish(nullptr);
        return;
    }
    try {
        DM->FDQuery1->setSQL(QString::fromLatin1(keyword_db::sql::ListingAfterNew));
        DM->FDQuery1->openInBackground(this, finish);
    } catch (...) {
        finish(std::current_exception());
    }
}

void TForm1::PopuniGroupCombo(QComboBox* /*comboBox*/) {
    // The typed text is not one of the groups; it survives the refill as it was.
    const QString typed = GroupCombo->currentText();
    const int chosen = GroupCombo->currentIndex();
    {
        const QSignalBlocker block(GroupCombo);
        GroupCombo->clear();
        platform::Query* groups = DM->FDQueryGroups;
        if (groups->Active())
            groups->Refresh();
        else
            groups->Open();
        QStringList names;
        names.reserve(groups->RecordCount());
        for (groups->First(); !groups->Eof(); groups->Next())
            names << groups->FieldByName(QStringLiteral("TagGroup")).asString();
        GroupCombo->addItems(names);
        GroupCombo->setCurrentIndex(-1);
    }
    if (chosen < 0 || GroupCombo->currentText() != typed)
        GroupCombo->setEditText(typed);
}
