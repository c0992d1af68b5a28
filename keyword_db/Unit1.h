#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QWidget>
#include <functional>

#include "common/MainWindowLink.h"
#include "platform/core/Dialogs.h"

class QBuffer;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QDialog;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace common {
class MetadataEditor;
}

namespace platform {
class CardPanel;
class IniFile;
class Memo;
class Ribbon;
class RibbonButton;
class SpellChecker;
class DBGrid;
class DataSource;
class RichEdit;
class StatusBar;
class WindowFrame;
} // namespace platform

namespace keyword_db {
struct ShownResult;
} // namespace keyword_db

// The main window: composes batches on the create card, finds stored ones on the search card.
class TForm1 : public QWidget, public common::MainWindowLink {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The outer size below which the window does not go.
    static constexpr QSize kMinimumFrameSize{1067, 806};

    // Application settings held for the whole run.
    int TitleMax = 0;
    int DescriptionMax = 0;
    int KeywordsMax = 0;
    int RecordID = 0;
    int AICounter = 0;
    QString APIKey;
    quint8 AnnotationFontSize = 0;
    int AnnotationFontColor = 0; // red + 256 * green + 65536 * blue
    QString AnnotationFontStyle;

    // Frame.
    platform::CardPanel* CardPanel1 = nullptr;
    QWidget* CreateCard = nullptr;
    QWidget* SearchCard = nullptr;
    platform::StatusBar* StatusBar1 = nullptr;
    // The panels of StatusBar1, in their order on the bar.
    enum StatusPanel {
        ActivityPanel,      // what the window is doing: "Ready ...", "Searching..."
        ModeLabelPanel,     // "Mode:"
        ModePanel,          // the Edit mode, "BROWSE" or "EDIT"
        DatabaseLabelPanel, // "Database:"
        DatabasePanel,      // file name of the open database
        RecordsLabelPanel,  // "Records:"
        RecordCountPanel,   // rows of the current result
    };
    // Ribbon.
    platform::Ribbon* dxRibbon1 = nullptr;
    platform::RibbonButton* dxBarLargeButton1 = nullptr;  // Create (F1)
    platform::RibbonButton* dxBarLargeButton2 = nullptr;  // Search (F2)
    platform::RibbonButton* dxBarLargeButtonAI = nullptr; // AI Image (F3)
    platform::RibbonButton* dxBarLargeButton13 = nullptr; // AI Video (F4)
    platform::RibbonButton* dxBarSubItem1 = nullptr;      // Database drop-down
    QAction* NewButton = nullptr;
    QAction* dxBarButton2 = nullptr;                      // Open
    QAction* dxBarButton3 = nullptr;                      // Save As
    platform::RibbonButton* dxBarLargeButton8 = nullptr;  // Settings
    platform::RibbonButton* dxBarLargeButton10 = nullptr; // Database Maintenance
    platform::RibbonButton* dxBarLargeButton9 = nullptr;  // Backup and Restore
    platform::RibbonButton* dxBarLargeButton12 = nullptr; // Group Admin
    platform::RibbonButton* dxBarLargeButton11 = nullptr; // Exit (Ctrl+Q)
    platform::RibbonButton* dxBarLargeButton4 = nullptr;  // Info Center
    platform::RibbonButton* dxBarLargeButton5 = nullptr;  // Help
    platform::RibbonButton* dxBarLargeButton7 = nullptr;  // Exit Alt+F4

    // Create card.
    QLineEdit* cxTextEdit1 = nullptr;          // image title
    QLabel* Label7 = nullptr;                  // title characters left
    platform::Memo* cxMemo1 = nullptr;         // image description
    QLabel* Label12 = nullptr;                 // description characters left
    platform::RichEdit* cxRichEdit1 = nullptr; // image keywords
    QLabel* Label9 = nullptr;                  // keyword count
    platform::RichEdit* cxRichEdit2 = nullptr; // batch summary
    QLineEdit* cxTextEdit2 = nullptr;          // batch title
    QLineEdit* cxTextEdit3 = nullptr;          // batch searching tags
    QComboBox* GroupCombo = nullptr;
    QCheckBox* CheckBox1 = nullptr; // spell-check title
    QCheckBox* CheckBox2 = nullptr; // description
    QCheckBox* CheckBox3 = nullptr; // keywords
    QCheckBox* CheckBox4 = nullptr; // batch summary
    QCheckBox* CheckBox5 = nullptr; // batch title
    QCheckBox* CheckBox6 = nullptr; // batch searching tags
    QCheckBox* CheckBox7 = nullptr; // spell as you type
    QPushButton* ExitBtn = nullptr;
    QLineEdit* cxCheckEdit = nullptr; // "Add and check:"
    QPushButton* AddBtn = nullptr;
    QPushButton* ClearInputBtn = nullptr;
    QToolButton* BoldBtn = nullptr;
    QToolButton* ItalicBtn = nullptr;
    QToolButton* StyleBtn = nullptr;     // Apply style
    QToolButton* SpeedButton1 = nullptr; // Clear style
    QLineEdit* SearchEdit2 = nullptr;    // search in the batch summary
    QLineEdit* ReplaceEdit1 = nullptr;
    QLabel* Label20 = nullptr;        // hits of the last summary search
    QPushButton* Button3 = nullptr;   // store: "Add to database" / "Update"
    QPushButton* CancelBtn = nullptr; // "Cancel"
    QPushButton* ExportBtn = nullptr; // "Export to RTF"
    // The title, description and keyword editing with its counters and check field.
    common::MetadataEditor* metadataEditor = nullptr;

    // Search card.
    platform::DataSource* DataSource1 = nullptr;
    platform::DBGrid* cxGrid1 = nullptr;
    QLabel* cxDBLabel1 = nullptr;
    QLabel* cxDBLabel2 = nullptr;
    platform::RichEdit* cxDBRichEdit1 = nullptr;
    QLineEdit* SearchEdit1 = nullptr; // "Search word" in the viewer
    QLineEdit* cxTextEdit4 = nullptr; // "Search Title"
    QLineEdit* cxTextEdit5 = nullptr; // "Search Keys"
    QLineEdit* cxTextEdit7 = nullptr; // "Search any word"
    QPushButton* SelectAllBtn = nullptr;
    QMenu* GridPopup = nullptr;
    QAction* EditRecord = nullptr;
    QAction* ExportRecord = nullptr;
    QAction* DeleteRecord = nullptr;

    // Dialogs of the database commands.
    platform::FileDialogRequest SaveDBDialog1;
    platform::FileDialogRequest OpenDBDialog1;
    // The RTF export's save dialog.
    platform::FileDialogRequest SaveDialog1;

    // Handlers.
    void FormCreate();
    void FormShow();
    // Sets canClose; false keeps the window open on the create card.
    void FormCloseQuery(bool& canClose);
    // Writes the settings file; raises when the file cannot be written.
    void FormClose();
    void FormDestroy();
    void ExitBtnClick();
    void NewButtonClick();
    void CheckBox7PropertiesChange();
    void PopuniGroupCombo(QComboBox* comboBox);

    // Ribbon commands.
    void dxBarLargeButton1Click();
    void dxBarLargeButton2Click();
    void dxBarLargeButtonAIClick();
    void dxBarLargeButton13Click();
    void dxBarButton2Click();
    void dxBarButton3Click();
    void dxBarLargeButton8Click();
    void dxBarLargeButton10Click();
    void dxBarLargeButton9Click();
    void dxBarLargeButton12Click();
    void dxBarLargeButton11Click();
    void dxBarLargeButton4Click();
    void dxBarLargeButton5Click();
    void dxBarLargeButton7Click();

    // Key filters of the batch title and tags boxes (metadataEditor answers the keyword
    // editor's own events). Setting Key to QChar() discards the typed character.
    void cxTextEdit2KeyPress(QChar& Key);
    void cxTextEdit3KeyPress(QChar& Key);

    // Batch summary editor.
    void AddBtnClick();
    void SearchEdit2KeyPress(QChar& Key);
    void ReplaceEdit1KeyPress(QChar& Key);
    // Marks the "Search" box's word yellow in the editor and keeps the hits' positions.
    void AddYellowRichEdit(platform::RichEdit* RichEdit);
    // Whitens the editor's background and shows 0 hits; the kept positions stay.
    void RemoveYellowRichEdit(platform::RichEdit* RichEdit);
    void BoldBtnClick();
    void ItalicBtnClick();
    void StyleBtnClick();
    void SpeedButton1Click();
    void ClearInputBtnClick();
    // Empties every input of the create card except the summary and the check field.
    void ClearCreateInputs();

    // Record viewer.
    void SearchEdit1KeyPress(QChar& Key);
    // Marks the "Search word" box's word yellow in the viewer.
    void AddYellowHighlights();
    void RemoveYellowHighlights();
    void cxDBRichEdit1KeyDown(int& Key, Qt::KeyboardModifiers Shift);

    // Record commands.
    void Button3Click();
    void CancelBtnClick();
    void EditRecordClick();
    void DeleteRecordClick();
    void GridPopupPopup();
    void SelectAllBtnClick();
    // The three searches act on Enter only; every other key passes to the box.
    void cxTextEdit4KeyDown(int& Key, Qt::KeyboardModifiers Shift);
    void cxTextEdit5KeyDown(int& Key, Qt::KeyboardModifiers Shift);
    void cxTextEdit7KeyDown(int& Key, Qt::KeyboardModifiers Shift);

    // RTF export of the current record's summary and of the summary being composed.
    void ExportRecordClick();
    void ExportBtnClick();

    // Opens Help/<TopicFolder>/index.html of the program folder with the desktop's handler.
    void ShowHTMLHelp(const QString& TopicFolder) override;

    // What the tagger's windows ask of this window.
    common::TextLimits textLimits() const override;
    InputCaps inputCaps() const override;
    QString apiKey() const override;
    int aiCounter() const override;
    common::SummaryWriter batchSummaryWriter() override;
    void showCreateCard() override;

    // One more successful AI request; aiCounterChanged tells the tagger.
    void countAIRequest();
    // "Reset AI Counter": the count starts again at 0; aiCounterChanged tells the tagger.
    void resetAICounter();

    // Spell checking.
    platform::SpellChecker* dxSpellChecker1 = nullptr;
    // Watches every editable text box of these windows.
    void attachSpellChecker(const QList<QWidget*>& windows);
    // Another window's title editor, checked as typed in only while the "Title" box is on.
    void followTitleSwitch(QWidget* editor);
    void dxSpellChecker1CheckAsYouTypeStart(platform::SpellChecker* Sender, QWidget* AControl,
                                            bool& AAllow);

    // Binds the record query to the grid and the viewer once the data module exists.
    void attachDataModule();

    QString editMode() const;
    QString databaseFolder() const;
    static QString editModeMessage();
    // The ribbon's layout number: 0 default, 1 classic, 2 simplified.
    int ribbonLayout() const;

signals:
    // The close went through; the program ends.
    void closed();
    // "AI Image (F3)" and "AI Video (F4)": the tagger windows are to be shown, modeless.
    void taggerRequested();
    void videoTaggerRequested();
    // AICounter changed by a successful request or by a reset.
    void aiCounterChanged(int count);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildFrame();
    void buildRibbon();
    void buildSpellChecker();
    // Shows a dialog modally while the mode is BROWSE, else the edit-mode message.
    void showGuarded(QDialog* dialog);
    QWidget* buildCreateCard();
    QWidget* buildSearchCard();
    void showCurrentRecord();
    void applyRibbonLayoutSetting(const platform::IniFile& ini);
    void bindMetadataEditor();
    void bindSummaryEditor();
    void bindRecordViewer();
    void bindRecordCommands();
    void showStoredRecord();
    void insertStored();
    // New; `listed` runs once its listing and group list are back, or have failed.
    void newDatabase(std::function<void()> listed);
    // The first showing's steps that need the listing: the group list and the current record.
    // The group list at start, read from the database whatever the listing became.
    void listStartGroups();
    void startListed();
    void afterDeleteListed();
    // Shows an activity text in status panel 0 and paints it at once, so it is seen while a
    // long statement holds the thread.
    void showActivity(const QString& text);
    // Opens the record query's search statement in the background (panel 0 reads
    // "Searching..."); "Ready" follows when it has ended, then `then` when it succeeded.
    void searchInBackground(std::function<void()> then);
    // The record query's statement opened in the background. When it has ended, `ended` runs in
    // every case, with the error (null after success); then `then` after success, or else the
    // failure reaches the error box as any command's would. A statement that a later command
    // interrupted shows no error.
    void recordsInBackground(std::function<void()> then,
                             std::function<void(std::exception_ptr)> ended = {});
    // Puts a result back after a command failed part way, so that the window still shows
    // the database as it is: the statement reopened in the background, its current record
    // found again; then `then` runs (the command's own failure is reported there).
    void reopenInBackground(const keyword_db::ShownResult& shown, std::function<void()> then);
    // Stops a search or listing still being read: the command that calls it takes its place.
    void replaceRunningRead();
    // Writes a summary to an RTF file the user names, then rewrites it line by line.
    void exportSummary(const QByteArray& rtf);
    // Asks before the batch summary's text would be lost; true when it holds nothing but
    // blanks and control characters, or the user answers Yes.
    bool summaryMayBeLost();

    bool m_shown = false;
    // Title editors of other windows that follow the "Title" box.
    QList<QPointer<QWidget>> m_titleFollowers;
    // The outer frame the settings file stores: position and size with the title bar.
    platform::WindowFrame* m_frame = nullptr;
};

extern TForm1* Form1;

// Unit-level state shared by the main window's commands.
extern QString AppFolder;
extern QBuffer* SummaryStream;
extern bool YellowActive;
extern int MatchCount;
extern QList<int> MatchPositions;
