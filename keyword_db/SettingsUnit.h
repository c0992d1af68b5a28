#pragma once

#include "platform/DialogForm.h"

class TSettingsFrm : public platform::DialogForm {
    Q_OBJECT
public:
    explicit TSettingsFrm(QWidget* owner = nullptr);
};

extern TSettingsFrm* SettingsFrm;
