#include "tagger/DictEditUnit.h"

TfrmDictEditor* frmDictEditor = nullptr;

TfrmDictEditor::TfrmDictEditor(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("frmDictEditor"));
    setWindowTitle(QStringLiteral("Getty dictionary editor"));
}
