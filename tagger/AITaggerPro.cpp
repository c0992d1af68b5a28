#include "tagger/AITaggerPro.h"

#include "keyword_db/Unit1.h"
#include "platform/RichEdit.h"
#include "platform/SpellChecker.h"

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

    // The main window's spell checker watches this window's editors too.
    if (Form1 && Form1->dxSpellChecker1)
        for (QWidget* editor :
             std::initializer_list<QWidget*>{edtTitle, memDescription, memKeywords})
            Form1->dxSpellChecker1->attach(editor);
}
