#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
namespace common {
class MetadataEditor;
}
namespace platform {
class Memo;
class RichEdit;
} // namespace platform

// The AI image tagger: a modeless window of its own.
class TfrmTaggerPro : public QWidget {
    Q_OBJECT
public:
    explicit TfrmTaggerPro(QWidget* owner = nullptr);

    QLineEdit* edtTitle = nullptr;
    QLabel* Label7 = nullptr; // title characters left
    platform::Memo* memDescription = nullptr;
    QLabel* Label12 = nullptr; // description characters left
    platform::RichEdit* memKeywords = nullptr;
    QLabel* Label9 = nullptr;         // keyword count
    QLineEdit* cxCheckEdit = nullptr; // "Add and check:"

    // The title, description and keyword editing, shared with the main window's create card.
    common::MetadataEditor* metadataEditor = nullptr;
    // A key-press handler discards the typed character by setting Key to QChar().
    void edtTitlePropertiesChange();
    void cxMemo1PropertiesChange();
    void cxRichEdit1PropertiesEditValueChanged();
    void memKeywordsKeyPress(QChar& Key);
    void memKeywordsExit();
    void memKeywordsClick();
    void memKeywordsDblClick();
    void cxCheckEditKeyPress(QChar& Key);
    void cxCheckEditPropertiesChange();
    void cxCheckEditKeyUp(int& Key, Qt::KeyboardModifiers Shift);

private:
    void bindMetadataEditor();
};

extern TfrmTaggerPro* frmTaggerPro;
