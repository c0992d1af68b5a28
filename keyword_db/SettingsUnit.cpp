#include "keyword_db/SettingsUnit.h"

TSettingsFrm* SettingsFrm = nullptr;

TSettingsFrm::TSettingsFrm(QWidget* owner)
    : platform::DialogForm(owner, QStringLiteral("Settings"), QSize(594, 517)) {
    setObjectName(QStringLiteral("SettingsFrm"));
}
