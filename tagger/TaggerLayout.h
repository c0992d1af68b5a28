#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace platform {
class EditListCombo;
class ImageBox;
class Memo;
class ProgressBar;
class RichEdit;
class StatusBar;
class TableColumn;
class TableView;
} // namespace platform

namespace tagger {
class BatchList;
}

// The controls and layout that the image tagger and the video tagger share, control for
// control. Each window adds its own chooser in the model row of the prompt settings.
class TTaggerLayout : public QWidget {
    Q_OBJECT
public:
    // Editing fields of one image.
    QLabel* cxLabel5 = nullptr; // "Title"
    QLineEdit* edtTitle = nullptr;
    QToolButton* btnTitleCopy = nullptr;
    QLabel* Label6 = nullptr;   // "Characters left:"
    QLabel* Label7 = nullptr;   // title characters left
    QLabel* cxLabel6 = nullptr; // "Description"
    platform::Memo* memDescription = nullptr;
    QToolButton* btnDescriptionCopy = nullptr;
    QLabel* Label11 = nullptr;  // "Characters left:"
    QLabel* Label12 = nullptr;  // description characters left
    QLabel* cxLabel7 = nullptr; // "Keywords"
    platform::RichEdit* memKeywords = nullptr;
    QToolButton* btnKeywordsCopy = nullptr;
    QLabel* cxLabel8 = nullptr;  // "Number:"
    QLabel* Label9 = nullptr;    // keyword count
    QLabel* cxLabel10 = nullptr; // "Add and check:"
    QLineEdit* cxCheckEdit = nullptr;

    // Categories.
    QGroupBox* cxGroupBox1 = nullptr;
    QLabel* cxLabel1 = nullptr; // "Adobe:"
    QComboBox* AdobeCategory = nullptr;
    QLabel* cxLabel2 = nullptr; // "Shutterstock:"
    QComboBox* ShutterCategory1 = nullptr;
    QComboBox* ShutterCategory2 = nullptr;

    // Commands under the editors.
    QPushButton* AddBtn = nullptr;
    QPushButton* ClearInputBtn = nullptr;
    QPushButton* btnUpdateGirdRow = nullptr;
    QPushButton* btnOpenGettyEditor = nullptr;
    QPushButton* btnHelp = nullptr;
    QPushButton* ExitBtn = nullptr;

    // Preview.
    platform::ImageBox* cxImage1 = nullptr;
    QLabel* lblFileName = nullptr;

    // Prompt settings.
    QGroupBox* cxGroupBox2 = nullptr;
    QLabel* cxLabel15 = nullptr; // "Stock agency"
    platform::EditListCombo* AgencyCombo = nullptr;
    // AgencyCombo's item indexes; a text typed into the box is none of its items.
    enum Agency { TypedAgency = -1, StandardAgency = 0, GettyAgency = 1 };
    QLabel* cxLabel18 = nullptr;       // caption of the window's own chooser
    QCheckBox* AgenticCombo = nullptr; // "Deep Vision"
    QCheckBox* PeopleCheck = nullptr;
    QCheckBox* CategoryCheck = nullptr;
    QLabel* cxLabel3 = nullptr; // "Keywords range"
    QSpinBox* KeysFrom = nullptr;
    QLabel* cxLabel4 = nullptr; // "->"
    QSpinBox* KeysTo = nullptr;
    QLabel* cxLabel9 = nullptr; // "Resize (px)"
    QComboBox* dsampleCombo = nullptr;
    QLabel* cxLabel11 = nullptr; // "Concept note"
    platform::Memo* edtConcept = nullptr;
    QLabel* cxLabel12 = nullptr; // "Include keywords"
    QLineEdit* edtAddKeywords = nullptr;
    QLabel* cxLabel13 = nullptr; // "Exclude keywords"
    QLineEdit* edtExcludeKeywords = nullptr;
    QLabel* cxLabel17 = nullptr; // "AI Counter:"
    QLabel* lblAICount = nullptr;
    QPushButton* cxButton3 = nullptr; // "Defaults"
    QPushButton* cxButton4 = nullptr; // "Open Image"
    QPushButton* cxButton5 = nullptr; // "AI Tagging"

    // Batch list.
    QWidget* cxGrid1 = nullptr;
    platform::TableView* cxTableView1 = nullptr;
    // The rows the grid shows; its columns are the grid's, in the same order.
    tagger::BatchList* batchList = nullptr;
    platform::TableColumn* colImage = nullptr;
    platform::TableColumn* colTitle = nullptr;
    platform::TableColumn* colDescription = nullptr;
    platform::TableColumn* colKeywords = nullptr;
    platform::TableColumn* colAdobeCat = nullptr;
    platform::TableColumn* colShutter1 = nullptr;
    platform::TableColumn* colShutter2 = nullptr;
    platform::TableColumn* colFileName = nullptr;
    QLabel* cxLabel16 = nullptr; // hint under the grid
    QPushButton* btnClearList = nullptr;
    QPushButton* btnLoadImages = nullptr;
    QPushButton* btnBatchTagging = nullptr;
    QPushButton* btnCreateCSV = nullptr;

    // Status bar: activity text, busy indicator, and an empty panel.
    platform::StatusBar* dxStatusBar1 = nullptr;
    enum StatusPanel {
        ActivityPanel, // progress and the outcome of requests: "Analyzing image...", "Ready ..."
        BusyPanel,     // holds ProgressBar1
    };
    platform::ProgressBar* ProgressBar1 = nullptr;

protected:
    TTaggerLayout(QWidget* owner, const QString& objectName, const QString& caption,
                  int conceptMaxLength);

    // Puts a window's own chooser beside cxLabel18, and in the Tab order where it stands:
    // right after the agency.
    void placeChooser(QWidget* chooser);

private:
    QWidget* buildEditors();
    QWidget* buildMiddle(int conceptMaxLength);
    QWidget* buildBatchList();

    QGridLayout* m_settingsGrid = nullptr;
    int m_modelRow = 0;
};
