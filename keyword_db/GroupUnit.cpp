#include "keyword_db/GroupUnit.h"

TGroupFrm* GroupFrm = nullptr;

TGroupFrm::TGroupFrm(QWidget* owner)
    : platform::DialogForm(owner, QStringLiteral("Group Administration"), QSize(371, 232)) {
    setObjectName(QStringLiteral("GroupFrm"));
}
