// The spell checker sits on the main window and decides, editor by editor, what is checked.
#include "keyword_db/Unit1.h"

#include "common/AppPaths.h"
#include "platform/core/HandlerGuard.h"
#include "platform/richtext/RichEdit.h"
#include "platform/spelling/SpellChecker.h"
#include "platform/widgets/Memo.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

void TForm1::buildSpellChecker() {
    dxSpellChecker1 = new platform::SpellChecker(common::programFolder(), this);
    dxSpellChecker1->setObjectName(QStringLiteral("dxSpellChecker1"));
    dxSpellChecker1->setDictionaryFiles(QLatin1String(common::SpellWordsFileName),
                                        QLatin1String(common::SpellAffixFileName));
    dxSpellChecker1->setUserDictionaryFile(QLatin1String(common::UserDictionaryFileName));
    // The handler fills in an out-argument, so it must run inside the emit.
    platform::connectHandler(dxSpellChecker1, &platform::SpellChecker::CheckAsYouTypeStart, this,
                             &TForm1::dxSpellChecker1CheckAsYouTypeStart, Qt::DirectConnection);
    dxSpellChecker1->setCheckAsYouType(CheckBox7->isChecked());
    dxSpellChecker1->start();
}

// Every editor the user types text into is watched; the start-of-check handler then decides
// per editor. Boxes that only show text, and the text parts of choosers and number boxes,
// are left alone.
void TForm1::attachSpellChecker(const QList<QWidget*>& windows) {
    const auto watch = [this](QWidget* editor, bool readOnly) {
        if (!readOnly)
            dxSpellChecker1->attach(editor);
    };
    for (QWidget* window : windows) {
        if (!window)
            continue;
        for (QLineEdit* edit : window->findChildren<QLineEdit*>()) {
            QWidget* owner = edit->parentWidget();
            if (!qobject_cast<QComboBox*>(owner) && !qobject_cast<QAbstractSpinBox*>(owner))
                watch(edit, edit->isReadOnly());
        }
        for (QPlainTextEdit* memo : window->findChildren<QPlainTextEdit*>())
            watch(memo, memo->isReadOnly());
        for (QTextEdit* rich : window->findChildren<QTextEdit*>())
            watch(rich, rich->isReadOnly());
    }
}

void TForm1::dxSpellChecker1CheckAsYouTypeStart(platform::SpellChecker* /*Sender*/,
                                                QWidget* AControl, bool& AAllow) {
    const std::pair<QWidget*, QCheckBox*> switches[] = {
        {cxTextEdit1, CheckBox1}, {cxMemo1, CheckBox2},     {cxRichEdit1, CheckBox3},
        {cxRichEdit2, CheckBox4}, {cxTextEdit2, CheckBox5}, {cxTextEdit3, CheckBox6}};
    for (const auto& [editor, box] : switches) {
        if (editor && editor == AControl) {
            AAllow = box->isChecked();
            return;
        }
    }
    for (const QPointer<QWidget>& editor : std::as_const(m_titleFollowers)) {
        if (editor && editor == AControl) {
            AAllow = CheckBox1->isChecked();
            return;
        }
    }
}

void TForm1::followTitleSwitch(QWidget* editor) {
    m_titleFollowers << editor;
}

void TForm1::CheckBox7PropertiesChange() {
    if (dxSpellChecker1)
        dxSpellChecker1->setCheckAsYouType(CheckBox7->isChecked());
}
