#pragma once

#include <QWidget>

class TfrmDictEditor : public QWidget {
    Q_OBJECT
public:
    explicit TfrmDictEditor(QWidget* owner = nullptr);
};

extern TfrmDictEditor* frmDictEditor;
