#include "keyword_db/AboutUnit.h"

TAboutFrm* AboutFrm = nullptr;

TAboutFrm::TAboutFrm(QWidget* owner)
    : platform::DialogForm(owner, QStringLiteral("About"), QSize(397, 516)) {
    setObjectName(QStringLiteral("AboutFrm"));
}
