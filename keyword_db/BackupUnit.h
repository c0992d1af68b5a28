#pragma once

#include "platform/DialogForm.h"
#include "platform/Dialogs.h"

class QLabel;
class QPushButton;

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

    void FormShow();
    void cxButton2Click();
    void BackupBtnClick();
    void cxButton3Click();
    void btnHelpClick();
    void cxButton1Click();

    // Writes the archive of the user's data files below folder (the program folder, with its
    // trailing separator) to archivePath. Raises platform::Error when it cannot be written.
    static void CreateBackupArchive(const QString& folder, const QString& archivePath);
    // The database a restore keeps open while it replaces the real ones.
    static QString placeholderDatabase();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPoint messagePosition() const;
};

extern TBackupForm* BackupForm;
