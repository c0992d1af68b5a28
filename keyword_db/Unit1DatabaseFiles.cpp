// The database file commands: opening another file, saving a copy and maintenance.
#include "keyword_db/Unit1.h"

#include "common/AppPaths.h"
#include "keyword_db/DMUnit.h"
#include "keyword_db/RememberedStatement.h"
#include "platform/core/Dialogs.h"
#include "platform/core/Error.h"
#include "platform/core/HandlerGuard.h"
#include "platform/dataset/Dataset.h"
#include "platform/grid/DBGrid.h"
#include "platform/widgets/CardPanel.h"
#include "platform/widgets/StatusBar.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace {
const QString kEdit = QStringLiteral("EDIT");

// Resumes the grid and the viewer when the scope ends, also when a step failed.
class ControlsResumed {
public:
    explicit ControlsResumed(platform::Query* query) : m_query(query) {}
    ~ControlsResumed() { m_query->EnableControls(); }
    ControlsResumed(const ControlsResumed&) = delete;
    ControlsResumed& operator=(const ControlsResumed&) = delete;

private:
    platform::Query* m_query;
};

bool sameFile(const QString& a, const QString& b) {
    const QFileInfo first(a);
    const QFileInfo second(b);
    if (first.exists() && second.exists())
        return first.canonicalFilePath() == second.canonicalFilePath();
    return first.absoluteFilePath() == second.absoluteFilePath();
}

// The restore's placeholder goes once another database is open. While it is itself the
// open database it stays: removing a file the engine still writes to would lose what is
// written to it.
void removePlaceholder() {
    const QString placeholder =
        common::programFolder() + QLatin1String(common::ReopenPlaceholderFileName);
    if (!QFileInfo::exists(placeholder))
        return;
    const QString open = DM->FDConnection1->database();
    if (!open.isEmpty() && sameFile(open, placeholder))
        return;
    QFile::remove(placeholder);
}

// Runs the maintenance statements on the worker one after the other, from `next` on; `done`
// follows the last of them, or the first that fails.
void runMaintenance(QObject* context, platform::Query* records, std::size_t next,
                    std::function<void(std::exception_ptr)> done) {
    static const char* const statements[] = {"ANALYZE;", "REINDEX;", "VACUUM;"};
    if (next == std::size(statements)) {
        done(nullptr);
        return;
    }
    try {
        records->setSQL(QString::fromLatin1(statements[next]));
        records->execInBackground(context,
                                  [context, records, next, done](std::exception_ptr error) {
                                      if (error) {
                                          done(error);
                                          return;
                                      }
                                      runMaintenance(context, records, next + 1, done);
                                  });
    } catch (...) {
        done(std::current_exception());
    }
}

// The open database as the user sees it: the file, the listing with its current record, and
// whether the group list was open.
struct OpenDatabase {
    QString path;
    keyword_db::RememberedStatement listing;
    bool listingOpen = false;
    qint64 currentId = -1;
    bool groupsOpen = false;

    static OpenDatabase of(platform::Connection* connection, platform::Query* records,
                           platform::Query* groups) {
        OpenDatabase open{connection->database(), keyword_db::RememberedStatement::of(records),
                          records->Active(), -1, groups->Active()};
        if (open.listingOpen && !records->IsEmpty() && records->RecNo() >= 0)
            open.currentId = records->FieldByName(QStringLiteral("ID")).asLargeInt();
        return open;
    }

    // Connects to the file again and brings back what was shown; the listing is read on a
    // worker, as Open reads it, and `then` follows once it is shown (or a search took its
    // place). The failure that made us come back is the one to report, so a failure here only
    // leaves less shown.
    void reopen(QObject* context, platform::Connection* connection, platform::Query* records,
                platform::Query* groups, std::function<void()> refillGroupList,
                std::function<void()> then) const {
        records->DisableControls();
        const auto resumed = std::make_shared<bool>(false);
        const bool refill = groupsOpen;
        const auto finish = [records, groups, refill, refillGroupList, then, resumed] {
            if (refill) {
                try {
                    groups->Open();
                    refillGroupList();
                } catch (const std::exception&) {
                }
            }
            if (!*resumed) {
                *resumed = true;
                records->EnableControls();
            }
            if (then)
                then();
        };
        try {
            connection->Close();
            connection->setDatabase(path);
            listing.restoreTo(records);
            if (path.isEmpty()) {
                if (!*resumed) {
                    *resumed = true;
                    records->EnableControls();
                }
                if (then)
                    then();
                return;
            }
            connection->Open();
            if (listingOpen) {
                const qint64 id = currentId;
                records->openInBackground(context, [records, id, finish](std::exception_ptr error) {
                    if (!error && id != -1) {
                        try {
                            records->Locate(QStringLiteral("ID"), id);
                        } catch (const std::exception&) {
                        }
                    }
                    finish();
                });
                return;
            }
        } catch (const std::exception&) {
        }
        finish();
    }
};
} // namespace

void TForm1::dxBarButton2Click() {
    if (editMode() == kEdit) {
        platform::showMessage(editModeMessage());
        return;
    }
    OpenDBDialog1.initialDir = databaseFolder();
    const QStringList chosen = platform::Dialogs::instance().showFileDialog(OpenDBDialog1);
    if (chosen.isEmpty()) {
        removePlaceholder();
        return;
    }
    // Whatever is still being read belongs to the database this command replaces.
    replaceRunningRead();
    const QString path = chosen.first();
    platform::Connection* connection = DM->FDConnection1;
    platform::Query* records = DM->FDQuery1;
    const OpenDatabase previous = OpenDatabase::of(connection, records, DM->FDQueryGroups);
    // A file that cannot be the keyword database must not stay the open one: the close would
    // store it and the next start would fail on it. The error is still shown.
    // The error is told once the previous database is shown again.
    const auto fallBack = [this, previous](std::exception_ptr error) {
        previous.reopen(
            this, DM->FDConnection1, DM->FDQuery1, DM->FDQueryGroups,
            [this] { PopuniGroupCombo(GroupCombo); },
            [error] { platform::runGuarded([&] { std::rethrow_exception(error); }); });
    };
    try {
        records->DisableControls();
        {
            ControlsResumed resume(records);
            connection->Close();
            connection->setDatabase(path);
            connection->Open();
        }
        records->setSQL(QString::fromLatin1(keyword_db::sql::ListingDesign));
        // The listing is read on the worker; a search given meanwhile takes its place, and
        // the file stays the open one.
        records->openInBackground(this, [this, path, fallBack](std::exception_ptr error) {
            platform::runGuarded([&] {
                try {
                    if (error && !platform::isInterrupted(error))
                        std::rethrow_exception(error);
                    DM->FDQueryGroups->Open();
                    PopuniGroupCombo(GroupCombo);
                } catch (...) {
                    fallBack(std::current_exception());
                    return;
                }
                StatusBar1->setPanelText(DatabasePanel, common::fileNameOf(path));
                removePlaceholder();
            });
        });
    } catch (...) {
        fallBack(std::current_exception());
    }
}

void TForm1::dxBarButton3Click() {
    if (editMode() == kEdit) {
        platform::showMessage(editModeMessage());
        return;
    }
    SaveDBDialog1.initialDir = databaseFolder();
    SaveDBDialog1.title = QStringLiteral("Save database");
    const QStringList chosen = platform::Dialogs::instance().showFileDialog(SaveDBDialog1);
    if (chosen.isEmpty())
        return;

    platform::Connection* connection = DM->FDConnection1;
    platform::Query* records = DM->FDQuery1;
    // Setting the same text again keeps the bound values, so a search comes back as it was.
    const QString statement = records->SQL();
    const QString source = connection->database();
    const QString target = chosen.first();

    records->DisableControls();
    {
        ControlsResumed resume(records);
        // Copied while disconnected, so the copy is a complete file. An existing file, the open
        // database itself included, is never replaced.
        connection->Close();
        QString failure;
        if (QFileInfo::exists(target)) {
            failure = QStringLiteral("The specified file already exists");
        } else {
            QFile file(source);
            if (!file.copy(target))
                failure = file.errorString();
        }
        if (!failure.isEmpty())
            platform::showMessage(QStringLiteral("Error copying file: ") + failure);

        connection->setDatabase(source);
        connection->Open();
        records->setSQL(statement);
    }
    // The listing is read on the worker, as Open reads it; a search given meanwhile takes
    // its place.
    records->openInBackground(this, [](std::exception_ptr error) {
        platform::runGuarded([&] {
            if (error && !platform::isInterrupted(error))
                std::rethrow_exception(error);
            DM->FDQueryGroups->Open();
        });
    });
}

void TForm1::dxBarLargeButton10Click() {
    if (editMode() == kEdit) {
        platform::showMessage(editModeMessage());
        return;
    }
    platform::Query* records = DM->FDQuery1;
    // The current result decides: after a search without hits there is nothing to keep.
    if (!records->Active() || records->IsEmpty()) {
        RecordID = -1;
        platform::showMessage(QStringLiteral("Database is empty. Maintenance is not required."));
        return;
    }
    RecordID = int(records->FieldByName(QStringLiteral("ID")).asLargeInt());
    // A search's parameter values come back with its statement, so the same result returns.
    const keyword_db::RememberedStatement remembered = keyword_db::RememberedStatement::of(records);

    showActivity(QStringLiteral("Database maintenance..."));
    records->DisableControls();
    // The statements run on the worker, the rewrite of a large file taking long; then the
    // result comes back there too, and the outcome is told in the same order as before.
    runMaintenance(this, records, 0, [this, remembered](std::exception_ptr maintenanceError) {
        platform::runGuarded([&] {
            if (!maintenanceError)
                platform::showMessage(
                    QStringLiteral("Database maintenance completed successfully."));
            const auto finish = [this, maintenanceError](std::exception_ptr reopenError) {
                platform::runGuarded([&] {
                    DM->FDQuery1->EnableControls();
                    StatusBar1->setPanelText(ActivityPanel, QStringLiteral("Ready ..."));
                    if (maintenanceError)
                        std::rethrow_exception(maintenanceError);
                    if (reopenError && !platform::isInterrupted(reopenError))
                        std::rethrow_exception(reopenError);
                });
            };
            try {
                remembered.restoreTo(DM->FDQuery1);
                DM->FDQuery1->openInBackground(this, [this, finish](std::exception_ptr error) {
                    if (!error) {
                        try {
                            if (RecordID != -1 &&
                                DM->FDQuery1->Locate(QStringLiteral("ID"), RecordID) &&
                                CardPanel1->ActiveCard() == SearchCard)
                                cxGrid1->setFocus();
                        } catch (...) {
                            error = std::current_exception();
                        }
                    }
                    finish(error);
                });
            } catch (...) {
                finish(std::current_exception());
            }
        });
    });
}
