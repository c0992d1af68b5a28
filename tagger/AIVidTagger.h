#pragma once

#include "tagger/TaggerLayout.h"

class QDoubleSpinBox;

// The video tagger: the image tagger's layout with a creativity setting in place of the model
// chooser. It only closes; it keeps no settings.
class TfrmAIVidTagger : public TTaggerLayout {
    Q_OBJECT
public:
    explicit TfrmAIVidTagger(QWidget* owner = nullptr);

    QDoubleSpinBox* Temperature = nullptr;

    void ExitBtnClick();
};

extern TfrmAIVidTagger* frmAIVidTagger;
