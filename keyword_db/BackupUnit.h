#pragma once

#include "platform/DialogForm.h"

class TBackupForm : public platform::DialogForm {
    Q_OBJECT
public:
    explicit TBackupForm(QWidget* owner = nullptr);
};

extern TBackupForm* BackupForm;
