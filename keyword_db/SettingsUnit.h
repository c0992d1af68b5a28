#pragma once

#include "platform/widgets/DialogForm.h"

#include <QColor>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
namespace platform {
class ColorShape;
class LinkLabel;
} // namespace platform

// The colour dialog of the settings window: it opens with the colour it last held.
struct TColorDialog {
    QColor Color = Qt::black;
    // True when the user chose a colour, which Color then holds, made opaque.
    bool Execute();
};

// Edits the application settings the main window holds while the program runs; each group
// applies its own fields only.
class TSettingsFrm : public platform::DialogForm {
    Q_OBJECT
public:
    explicit TSettingsFrm(QWidget* owner = nullptr);

    // Maximum text input values.
    QLabel* cxLabel1 = nullptr;
    QSpinBox* TitleMax = nullptr;
    QSpinBox* DescriptionMax = nullptr;
    QSpinBox* TagsMax = nullptr;
    QPushButton* cxButton5 = nullptr; // Reset to default
    QPushButton* cxButton2 = nullptr; // Apply
    // Style and color settings.
    QLabel* cxLabel5 = nullptr;
    platform::ColorShape* Shape1 = nullptr;
    QPushButton* cxButton4 = nullptr; // Change
    QComboBox* StyleCombo = nullptr;
    QPushButton* cxButton6 = nullptr; // Reset to default
    QPushButton* cxButton3 = nullptr; // Apply
    // Annotation style.
    QSpinBox* FontSizeEdit = nullptr;
    QComboBox* FontStyleEdit = nullptr;
    platform::ColorShape* FontColorShape = nullptr;
    QPushButton* cxButton8 = nullptr; // Change
    QPushButton* cxButton9 = nullptr; // Reset to default
    QPushButton* cxButton7 = nullptr; // Apply
    // AI settings.
    QLineEdit* edtAPIKey = nullptr;
    QPushButton* cxButton10 = nullptr; // Apply
    platform::LinkLabel* LinkLabel1 = nullptr;
    QPushButton* btnResetAICount = nullptr;
    // Window.
    QPushButton* cxButton11 = nullptr; // Help
    QPushButton* cxButton1 = nullptr;  // Close
    TColorDialog dxColorDialog1;

    void FormShow();
    void cxButton5Click();
    void cxButton2Click();
    void cxButton4Click();
    void cxButton3Click();
    void cxButton6Click();
    void cxButton8Click();
    void cxButton9Click();
    void cxButton7Click();
    void cxButton10Click();
    void btnResetAICountClick();
    void LinkLabel1Click();
    void cxButton11Click();
    void cxButton1Click();

    // Where "CLICK HERE" leads: Google's page for Gemini API keys.
    static QString apiKeyPage();
    // The grid's selection colour at start and after "Reset to default".
    static QColor defaultSelectionColor();

protected:
    void showEvent(QShowEvent* event) override;
};

extern TSettingsFrm* SettingsFrm;
