#pragma once

#include "platform/core/Dialogs.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
namespace tagger {
class WordListView;
}
namespace common {
class MainWindowLink;
}
namespace platform {
class StatusBar;
}

// The Getty word-list editor: the corrections list and the blacklist side by side, adding
// with duplicate checks, Save, and merging another text file into either list.
class TfrmDictEditor : public QWidget {
    Q_OBJECT
public:
    TfrmDictEditor(QWidget* owner, common::MainWindowLink& mainWindow);

    // Columns of the two grids.
    static constexpr int colOld = 0;
    static constexpr int colGetty = 1;
    static constexpr int colBlacklistWord = 0;

    QLabel* cxLabel1 = nullptr;
    QWidget* cxGrid1 = nullptr;
    tagger::WordListView* tvDict = nullptr;
    QLabel* cxLabel2 = nullptr;
    QWidget* cxGrid2 = nullptr;
    tagger::WordListView* tvBlackList = nullptr;
    QLabel* cxLabel4 = nullptr;
    QLineEdit* edtWord = nullptr;
    QLabel* cxLabel5 = nullptr;
    QLineEdit* edtWordCorrect = nullptr;
    QLabel* cxLabel6 = nullptr;
    QLineEdit* edtBlacklisted = nullptr;
    QPushButton* btnUpdateSuggest = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnUpdateBlacklist = nullptr;
    QPushButton* btnAddBlacklisted = nullptr;
    QPushButton* btnHelp = nullptr;
    QPushButton* btnClose = nullptr;
    QPushButton* btnSave = nullptr;
    platform::StatusBar* dxStatusBar1 = nullptr;
    // The panels of dxStatusBar1, in their order on the bar.
    enum StatusPanel {
        HintPanel,            // "Delete record (Ctrl+Del)"
        DictionaryLabelPanel, // "Dictionary items:"
        DictionaryCountPanel, // entries of the corrections list
        BlacklistLabelPanel,  // "Blacklist items:"
        BlacklistCountPanel,  // entries of the blacklist
    };
    platform::FileDialogRequest OpenFileDialog1;

    void FormShow();
    void btnAddClick();
    void btnAddBlacklistedClick();
    void btnSaveClick();
    void btnUpdateSuggestClick();
    void btnUpdateBlacklistClick();
    void btnCloseClick();
    void btnHelpClick();
    // Enter arrives as '\r'; setting Key to QChar() consumes it.
    void edtWordKeyPress(QChar& Key);
    void edtWordCorrectKeyPress(QChar& Key);
    void edtBlacklistedKeyPress(QChar& Key);

    void ShowListCounts();
    void LoadDictionary();
    void SaveDictionary();
    void LoadBlacklist();
    void SaveBlacklist();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void mergeInto(bool corrections);

    common::MainWindowLink& m_mainWindow;
};

extern TfrmDictEditor* frmDictEditor;
