#include "tagger/AITaggerPro.h"

#include "platform/Memo.h"
#include "platform/RichEdit.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

TfrmTaggerPro* frmTaggerPro = nullptr;

TfrmTaggerPro::TfrmTaggerPro(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("frmTaggerPro"));
    setWindowTitle(QStringLiteral("AI Image Tagger"));
    resize(1049, 855);

    auto* form = new QFormLayout(this);
    edtTitle = new QLineEdit(this);
    edtTitle->setObjectName(QStringLiteral("edtTitle"));
    memDescription = new platform::Memo(this);
    memDescription->setObjectName(QStringLiteral("memDescription"));
    memKeywords = new platform::RichEdit(this);
    memKeywords->setObjectName(QStringLiteral("memKeywords"));
    memKeywords->setFocusPolicy(Qt::ClickFocus);
    Label7 = new QLabel(QStringLiteral("80"), this);
    Label7->setObjectName(QStringLiteral("Label7"));
    Label12 = new QLabel(QStringLiteral("200"), this);
    Label12->setObjectName(QStringLiteral("Label12"));
    Label9 = new QLabel(QStringLiteral("0"), this);
    Label9->setObjectName(QStringLiteral("Label9"));
    cxCheckEdit = new QLineEdit(this);
    cxCheckEdit->setObjectName(QStringLiteral("cxCheckEdit"));
    const auto counterRow = [this](const QString& caption, QLabel* counter) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(caption, this));
        row->addWidget(counter);
        row->addStretch(1);
        return row;
    };
    form->addRow(QStringLiteral("Title"), edtTitle);
    form->addRow(QString(), counterRow(QStringLiteral("Characters left:"), Label7));
    form->addRow(QStringLiteral("Description"), memDescription);
    form->addRow(QString(), counterRow(QStringLiteral("Characters left:"), Label12));
    form->addRow(QStringLiteral("Keywords"), memKeywords);
    form->addRow(QString(), counterRow(QStringLiteral("Number:"), Label9));
    form->addRow(QStringLiteral("Add and check:"), cxCheckEdit);

    bindMetadataEditor();
}
