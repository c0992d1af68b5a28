#pragma once

#include <QWidget>

class QLineEdit;
class QPlainTextEdit;
namespace platform {
class RichEdit;
}

// The AI image tagger: a modeless window of its own.
class TfrmTaggerPro : public QWidget {
    Q_OBJECT
public:
    explicit TfrmTaggerPro(QWidget* owner = nullptr);

    QLineEdit* edtTitle = nullptr;
    QPlainTextEdit* memDescription = nullptr;
    platform::RichEdit* memKeywords = nullptr;
};

extern TfrmTaggerPro* frmTaggerPro;
