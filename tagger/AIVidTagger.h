#pragma once

#include <QWidget>

class TfrmAIVidTagger : public QWidget {
    Q_OBJECT
public:
    explicit TfrmAIVidTagger(QWidget* owner = nullptr);
};

extern TfrmAIVidTagger* frmAIVidTagger;
