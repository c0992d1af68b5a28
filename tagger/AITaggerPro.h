#pragma once

#include "platform/Dialogs.h"
#include "tagger/TaggerLayout.h"

#include <QImage>
#include <QString>

class QAction;
class QMenu;

namespace platform {
class CloudAI;
class IniFile;
} // namespace platform

namespace tagger {
struct PromptInput;
}
namespace common {
class MetadataEditor;
}

// The AI image tagger: a modeless window that tags one image, or a batch list of images, with
// the AI service and hands the results on to the main window and to the agencies' upload files.
class TfrmTaggerPro : public TTaggerLayout {
    Q_OBJECT
public:
    explicit TfrmTaggerPro(QWidget* owner = nullptr);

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

    // The title, description and keyword editing, shared with the main window's create card.
    common::MetadataEditor* metadataEditor = nullptr;
    // A key-press handler discards the typed character by setting Key to QChar().
    void edtTitlePropertiesChange();
    void cxMemo1PropertiesChange();
    void cxRichEdit1PropertiesEditValueChanged();
    void memKeywordsKeyPress(QChar& Key);
    void memKeywordsExit();
    void memKeywordsClick();
    void memKeywordsDblClick();
    void cxCheckEditKeyPress(QChar& Key);
    void cxCheckEditPropertiesChange();
    void cxCheckEditKeyUp(int& Key, Qt::KeyboardModifiers Shift);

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

    bool m_capsTaken = false;
    bool m_programEnding = false;

    // Connections of the output commands.
    void wireOutputHandlers();
};

extern TfrmTaggerPro* frmTaggerPro;

// Decodes a picture file, scales it down to MaxSide, encodes it as the upload JPEG and puts it
// into the image box; an undecodable file leaves the box as it is and reports "Skip: " with
// its name in the tagger's status bar.
void PrepareUploadImage(const QString& ImagePath, int MaxSide, platform::ImageBox* Image);
