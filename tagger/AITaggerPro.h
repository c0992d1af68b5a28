#pragma once

#include "platform/core/Dialogs.h"
#include "platform/network/CloudAI.h"
#include "tagger/TaggerLayout.h"

#include <QImage>
#include <QString>
#include <functional>

class QAction;
class QMenu;

namespace platform {
class IniFile;
class WindowFrame;
} // namespace platform

namespace tagger {
struct PromptInput;
}
namespace common {
class MainWindowLink;
class MetadataEditor;
} // namespace common

// The AI image tagger: a modeless window that tags one image, or a batch list of images, with
// the AI service and hands the results on to the main window and to the agencies' upload files.
class TfrmTaggerPro : public TTaggerLayout {
    Q_OBJECT
public:
    TfrmTaggerPro(QWidget* owner, common::MainWindowLink& mainWindow);

    // The main window's AI counter changed: lblAICount shows it.
    void showAICounter(int count);
    // The main window closed and the program ends: the close handler no longer runs and
    // waiting loops give up.
    void mainWindowClosed();

    // The model chooser of the prompt settings; "Model".
    platform::EditListCombo* ModelCombo = nullptr;
    // The batch list's popup menu.
    QMenu* PopupMenu1 = nullptr;
    QAction* Tagselectedfile1 = nullptr;
    QAction* Copyrowdatatobatchsummary1 = nullptr;
    QAction* Populatebatchsummary1 = nullptr;
    QAction* Deleterowdata1 = nullptr;
    QAction* Cleartagsofselectedfiles1 = nullptr;
    QAction* Cleartags1 = nullptr;
    QAction* Clearlist1 = nullptr;
    // One picture, and several pictures for the batch list.
    platform::FileDialogRequest OpenPictureDialog1;
    platform::FileDialogRequest OpenPictureDialog2;
    // The AI service.
    platform::CloudAI* CloudAI1 = nullptr;

    // State shared by the tagger's commands.
    QString AppLocation;            // program folder, with a trailing separator
    QString FActiveBatchFile;       // the upload image; empty before the first image
    QString FCurrentFileNameOnly;   // file name of the image in the preview
    int FCurrentBatchRowIndex = -1; // grid row whose answer is awaited; -1 for none
    bool FIsBatchProcessing = false;
    bool FStopBatch = false;
    QString FBatchProgressStr;
    int FLastHttpStatusCode = 0;
    QString TempFile; // fallback upload copy
    QString BaseTemp; // the temporary folder it lies in

    // Life of the window.
    void FormCreate();
    void FormShow();
    // Writes the window's settings and deletes the upload image; raises when the settings
    // file cannot be written or the upload image cannot be deleted.
    void FormClose();
    void ExitBtnClick();

    // Rules that keep the prompt settings consistent.
    void AgencyComboPropertiesChange();
    void AgenticComboClick();
    void ModelComboPropertiesChange();
    void KeysToPropertiesEditValueChanged();
    void ShutterCategory1PropertiesChange();
    void ShutterCategory2PropertiesChange();

    void cxButton3Click(); // "Defaults"
    void ClearInputs();
    void ClearInputBtnClick();
    void btnTitleCopyClick();
    void btnDescriptionCopyClick();
    void btnKeywordsCopyClick();
    void btnHelpClick();
    // Sets allowPopup to false on an empty batch list or while a request runs.
    void PopupMenu1Popup(bool& allowPopup);
    void cxImage1PropertiesAssignPicture(const QImage& picture);

    // Results handed on: blocks appended to the main window's batch summary, the agencies'
    // upload files from the batch list, and the Getty word-list editor.
    void AddBtnClick();                     // "Add to Batch Summary"
    void Copyrowdatatobatchsummary1Click(); // "Save row to batch summary"
    void Populatebatchsummary1Click();      // "Save all rows to batch summary"
    void btnCreateCSVClick();               // "Create CSV files"
    void btnOpenGettyEditorClick();         // "Getty Corrections"

    // Prompts of the two agency modes, built from the window's settings, the main window's
    // limits and, for Getty, the word lists on disk.
    QString BuildStandardPrompt(int From, int To, const QString& concept, const QString& include,
                                const QString& exclude, bool categories, bool people);
    QString BuildGettyPrompt(int From, int To, const QString& concept, const QString& include,
                             const QString& exclude, bool people);
    QString ReadGettyDictionaryText();
    QString ReadGettyBlacklistCommaText();

    // The upload image.
    void cxButton4Click(); // "Open Image"
    void LoadImageForTagging(const QString& ImagePath);
    // The upload image's path: "AI_Input_Upload.jpg" in the temporary folder.
    static QString uploadImagePath();
    // The size limit of "Resize (px)": 1024 unless the box shows a whole number.
    int uploadSizeLimit() const;
    // How a batch run makes a row's upload JPEG from the picture file and the size limit
    // (empty when the file cannot be decoded); unset, tagger::makeUploadJpeg. The run calls
    // it on a worker thread, so it touches no widget.
    std::function<QByteArray(const QString& path, int maxSide)> batchUploadMaker;

    // The title, description and keyword editing, shared with the main window's create card;
    // it answers the events of this window's editors itself.
    common::MetadataEditor* metadataEditor = nullptr;

    // --- One request to the AI service and its answer ---
    void cxButton5Click(); // "AI Tagging"
    void CloudAI1Executed(const platform::CloudAI::Response* AResponse, int AHttpStatusCode,
                          const QString& AHttpResult);
    void CloudAI1RequestComplete(const platform::CloudAI::RequestResult& ARequestResult);
    void CloudAI1RequestsComplete();
    // A request is under way from the moment "AI Tagging" starts it until its completion
    // (also with the window hidden, and whatever a showing does to the busy bar).
    bool requestRunning() const { return m_requestInFlight; }
    // The status text of a request that failed with this HTTP status (0: no answer).
    static QString requestErrorText(int httpStatus);
    // The status text of a 200 answer that filled nothing, and why.
    static QString unusableAnswerText(const QString& reason);
    // A fresh name for the fallback upload file: "tag_cache_", at least four upper-case
    // hexadecimal digits of a number below 99999, ".jpg".
    static QString tagCacheFileName();
    // FCurrentBatchRowIndex while an answer is awaited for a row that has been removed from
    // the batch list meanwhile: the answer is written nowhere.
    static constexpr int kAwaitedRowRemoved = -2;

    // --- The batch list ---
    void btnLoadImagesClick(); // "Open Images"
    void cxTableView1CellDblClick(int ARow, int AColumn, bool& AHandled);
    void Tagselectedfile1Click();
    // Enter arrives as '\r'; setting Key to QChar() swallows it.
    void cxTableView1KeyPress(QChar& Key);
    // Setting Key to 0 swallows the key.
    void cxTableView1KeyDown(int& Key, Qt::KeyboardModifiers Shift);
    void btnUpdateGirdRowClick(); // "Update Batch File"
    void btnClearListClick();
    void Deleterowdata1Click();
    void Cleartagsofselectedfiles1Click();
    void Cleartags1Click();
    void Clearlist1Click();

    // The focused row when it is selected, else -1.
    int selectedBatchRow() const;

    // --- The batch run ---
    void btnBatchTaggingClick(); // "Batch Tagging", and "Cancel" while a run goes

signals:
    // A request was answered successfully; the main window counts it.
    void aiRequestCounted();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void bindMetadataEditor();
    void wireHandlers();
    void readSettings(const platform::IniFile& ini);
    tagger::PromptInput promptInput(int From, int To, const QString& concept,
                                    const QString& include, const QString& exclude,
                                    bool people) const;
    // Values the program assigns to the keyword range (see the rules).
    void assignKeysFrom(int value);
    void assignKeysTo(int value, bool mayRaiseMaximum);

    // Requests, answers, the batch list and the batch run.
    void wireAIHandlers();
    void wireBatchHandlers();
    void returnToIdle();
    void deleteTagCacheFile();
    void fillEditors(const QString& title, const QString& description, const QString& keywords);
    // Keeps the awaited row's index right when rows are removed from the batch list.
    void followAwaitedRow(int first, int last);
    // Lets pending events run once; false once the program is ending.
    bool pumpEvents();
    // Lets events run, looking every 10 ms, until done() holds; false when the program
    // began to end first.
    bool waitUntil(const std::function<bool()>& done);
    void runBatch(int rowCount, int untagged);
    void endBatch();

    // The upload image's steps around the picture's preparation.
    bool beginLoad(const QString& ImagePath);
    void finishLoad();
    enum class LoadOutcome {
        Done,       // as LoadImageForTagging leaves it
        Superseded, // another load came while the picture was prepared: this one left no trace
        Abandoned,  // the program began to end while the picture was prepared
    };
    // LoadImageForTagging with the picture prepared on a worker thread while events run.
    LoadOutcome loadImageAway(const QString& ImagePath);
    // Counts loads that got past the existence test.
    int m_loadSerial = 0;

    common::MainWindowLink& m_mainWindow;
    bool m_capsTaken = false;
    bool m_programEnding = false;
    // Set when "AI Tagging" starts a request and cleared when it completes or fails to start;
    // nothing else changes it.
    bool m_requestInFlight = false;
    // What the last 200 answer lacked, as the status line says it once the request is
    // complete; empty when it filled everything.
    QString m_answerShortfall;
    // The stored place and size are the frame's, title bar included.
    platform::WindowFrame* m_frame = nullptr;

    // Connections of the output commands.
    void wireOutputHandlers();
    // The batch run's last request was refused for the rate limit (its text then stays at the
    // end).
    bool m_lastBatchAnswerTooManyRequests = false;
};

extern TfrmTaggerPro* frmTaggerPro;

// Decodes a picture file, scales it down to MaxSide, encodes it as the upload JPEG and puts it
// into the image box; an undecodable file leaves the box as it is and reports "Skip: " with
// its name in the tagger's status bar.
namespace tagger {
void PrepareUploadImage(const QString& ImagePath, int MaxSide, platform::ImageBox* Image);
}
