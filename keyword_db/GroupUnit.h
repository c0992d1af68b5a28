#pragma once

#include "platform/widgets/DialogForm.h"

class QComboBox;
class QLabel;
class QPushButton;

// Group administration: moves every record of one group into another group, or deletes them.
class TGroupFrm : public platform::DialogForm {
    Q_OBJECT
public:
    explicit TGroupFrm(QWidget* owner = nullptr);

    QLabel* cxLabel1 = nullptr;
    QLabel* cxLabel2 = nullptr;
    QComboBox* FromGroupCombo = nullptr;
    QLabel* cxLabel4 = nullptr;
    QLabel* cxLabel3 = nullptr;
    QComboBox* ToGroupCombo = nullptr;
    QPushButton* deleteBtn = nullptr;
    QPushButton* MoveBtn = nullptr;
    QPushButton* btnHelp = nullptr;
    QPushButton* CloseBtn = nullptr;

    // Refills a combo's items from the group query, run again.
    void FillGroupCombo(QComboBox* combo);
    void FormShow();
    void FromGroupComboPropertiesChange();
    void ToGroupComboPropertiesChange();
    void deleteBtnClick();
    void MoveBtnClick();
    void FormClose();
    void btnHelpClick();
    void CloseBtnClick();

    // The position of the item that a combo's text selects (exactly, letter case counting),
    // -1 when it selects none.
    static int itemIndex(const QComboBox* combo);

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void copyToFromGroupCombo();
};

extern TGroupFrm* GroupFrm;
