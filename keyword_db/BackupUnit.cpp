#include "keyword_db/BackupUnit.h"

TBackupForm* BackupForm = nullptr;

TBackupForm::TBackupForm(QWidget* owner)
    : platform::DialogForm(owner, QStringLiteral("Backup and Restore"), QSize(341, 603)) {
    setObjectName(QStringLiteral("BackupForm"));
}
