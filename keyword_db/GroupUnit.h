#pragma once

#include "platform/DialogForm.h"

class TGroupFrm : public platform::DialogForm {
    Q_OBJECT
public:
    explicit TGroupFrm(QWidget* owner = nullptr);
};

extern TGroupFrm* GroupFrm;
