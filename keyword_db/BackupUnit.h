#pragma once

#include "platform/core/Dialogs.h"
#include "platform/widgets/DialogForm.h"

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace platform {
class WorkProgress;
}

// Backup of the user's data files into one ZIP archive, and the restore of such an archive
// into the program folder.
class TBackupForm : public platform::DialogForm {
    Q_OBJECT
public:
    explicit TBackupForm(QWidget* owner = nullptr);

    QLabel* cxLabel1 = nullptr;
    QPushButton* cxButton2 = nullptr; // Choose location
    QLabel* LocationLabel = nullptr;  // "..." until a location is chosen
    QPushButton* BackupBtn = nullptr;
    QLabel* cxLabel2 = nullptr;
    QPushButton* cxButton3 = nullptr; // Restore
    QPushButton* btnHelp = nullptr;
    QPushButton* cxButton1 = nullptr; // Close
    platform::FileDialogRequest BackupDialog;
    platform::FileDialogRequest RestoreDialog1;
    // Shown while an archive is written or read: the file at hand and how much of all files
    // is done.
    QLabel* ProgressLabel = nullptr;
    QProgressBar* ProgressBar = nullptr;

    void FormShow();
    void cxButton2Click();
    void BackupBtnClick();
    void cxButton3Click();
    void btnHelpClick();
    void cxButton1Click();

    // Writes the archive of the user's data files below folder (the program folder, with its
    // trailing separator) to archivePath, reporting to progress when given. Raises
    // platform::Error when it cannot be written or the progress is cancelled.
    static void CreateBackupArchive(const QString& folder, const QString& archivePath,
                                    platform::WorkProgress* progress = nullptr);
    // The database a restore keeps open while it replaces the real ones.
    static QString placeholderDatabase();

    // Whether a backup or a restore is under way.
    bool busy() const { return m_busy; }

protected:
    void showEvent(QShowEvent* event) override;
    // Closing the window (Close, Escape, the frame) while a command works stops its archive
    // work; the window closes once the command has ended.
    void reject() override;

private:
    QPoint messagePosition() const;
    // Runs work on a worker while the window shows its progress and goes on painting.
    void runWork(platform::WorkProgress& progress,
                 const std::function<void(platform::WorkProgress&)>& work);
    void showProgress(qint64 done, qint64 total, const QString& item);
    void setCommandsEnabled(bool enabled);
    // After a command: closes the window when the user asked to meanwhile.
    void endCommand();

    bool m_busy = false;
    bool m_closeWhenDone = false;
    platform::WorkProgress* m_work = nullptr;
};

extern TBackupForm* BackupForm;
