#include "tagger/AITaggerPro.h"

#include "platform/RichEdit.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

TfrmTaggerPro* frmTaggerPro = nullptr;

TfrmTaggerPro::TfrmTaggerPro(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("frmTaggerPro"));
    setWindowTitle(QStringLiteral("AI Image Tagger"));
    resize(1049, 855);

    auto* form = new QFormLayout(this);
    edtTitle = new QLineEdit(this);
    edtTitle->setObjectName(QStringLiteral("edtTitle"));
    memDescription = new QPlainTextEdit(this);
    memDescription->setObjectName(QStringLiteral("memDescription"));
    memKeywords = new platform::RichEdit(this);
    memKeywords->setObjectName(QStringLiteral("memKeywords"));
    memKeywords->setFocusPolicy(Qt::ClickFocus);
    form->addRow(QStringLiteral("Title"), edtTitle);
    form->addRow(QStringLiteral("Description"), memDescription);
    form->addRow(QStringLiteral("Keywords"), memKeywords);
}
