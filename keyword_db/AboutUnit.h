#pragma once

#include "platform/DialogForm.h"

class TAboutFrm : public platform::DialogForm {
    Q_OBJECT
public:
    explicit TAboutFrm(QWidget* owner = nullptr);
};

extern TAboutFrm* AboutFrm;
