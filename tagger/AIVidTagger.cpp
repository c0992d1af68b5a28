#include "tagger/AIVidTagger.h"

TfrmAIVidTagger* frmAIVidTagger = nullptr;

TfrmAIVidTagger::TfrmAIVidTagger(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("frmAIVidTagger"));
    setWindowTitle(QStringLiteral("AI Video Tagger"));
}
