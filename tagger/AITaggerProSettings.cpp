// The tagger's settings: read at every showing, written at every close, and the rules that
// keep agency, model, Deep Vision, keyword range and Shutterstock choices consistent.
#include "tagger/AITaggerPro.h"

#include "common/AppPaths.h"
#include "common/MainWindowLink.h"
#include "common/SettingsKeys.h"
#include "platform/core/Error.h"
#include "platform/core/WindowFrame.h"
#include "platform/files/IniFile.h"
#include "platform/network/CloudAI.h"
#include "platform/richtext/RichEdit.h"
#include "platform/widgets/EditListCombo.h"
#include "platform/widgets/ImageBox.h"
#include "platform/widgets/Memo.h"
#include "platform/widgets/ProgressBar.h"
#include "platform/widgets/StatusBar.h"
#include "platform/widgets/TableView.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace settings = common::settings;

namespace {
const QString kFlashModel = QStringLiteral("gemini-3.5-flash");
const QString kLiteModel = QStringLiteral("gemini-3.1-flash-lite");
} // namespace

// Sets up the window at every showing: the input caps once, then geometry and stored choices, then
// cleared inputs, limit labels and the AI counter, and last the Gemini settings, whose model
// follows ModelCombo as readSettings left it.
void TfrmTaggerPro::FormShow() {
    AppLocation = common::programFolder();
    if (!m_capsTaken) {
        // The caps follow the limits as the main window loaded them at start; later changes
        // of the limits do not reach them.
        const common::MainWindowLink::InputCaps caps = m_mainWindow.inputCaps();
        edtTitle->setMaxLength(caps.title);
        memDescription->setMaxLength(caps.description);
        m_capsTaken = true;
    }
    {
        const platform::IniFile ini(common::settingsFilePath(AppLocation));
        // All four stored values describe the frame, title bar and borders included, as the
        // close writes them, so that showing and closing leave them as they were. Without
        // them the client area takes its designed size where the window stands.
        const QSize designed(settings::TaggerWidth.fallback, settings::TaggerHeight.fallback);
        m_frame->setMinimumFrameSize(designed);
        // Only the width key decides; once it exists, left, top and height are read whether or not
        // they were stored.
        if (settings::exists(ini, settings::TaggerWidth)) {
            m_frame->setFrameGeometry(QRect(settings::read(ini, settings::TaggerLeft),
                                            settings::read(ini, settings::TaggerTop),
                                            settings::read(ini, settings::TaggerWidth),
                                            settings::read(ini, settings::TaggerHeight)));
        } else {
            m_frame->setClientSize(designed);
        }
        readSettings(ini);
    }
    ClearInputs();
    const common::TextLimits limits = m_mainWindow.textLimits();
    Label7->setText(QString::number(limits.title));
    Label12->setText(QString::number(limits.description));
    Label9->setText(QStringLiteral("0"));
    // readSettings left the lower count's maximum at the keyword limit; this puts back the
    // two-apart rule, e.g. an upper count of 50 lets the lower one reach 48 at most.
    KeysFrom->setMaximum(KeysTo->value() - 2);
    showAICounter(m_mainWindow.aiCounter());
    if (AgencyCombo->itemIndex() == GettyAgency)
        btnOpenGettyEditor->setEnabled(true);

    const QString key = m_mainWindow.apiKey();
    // A key equal to the setting's fallback counts as none: the message is shown, geminiApiKey
    // keeps whatever it held, and the rest of the setup still runs.
    if (key == QLatin1String(settings::GeminiKey.fallback))
        platform::showMessage(QStringLiteral("You cannot use AI tagging without an API key\rPlease "
                                             "go to the Setting form and enter your API key"));
    else
        CloudAI1->settings.geminiApiKey = key;
    CloudAI1->settings.service = platform::CloudAI::Service::Gemini;
    CloudAI1->settings.geminiModel = ModelCombo->itemIndex() == 0 ? kFlashModel : kLiteModel;
    // 180000 ms is three minutes, for both connecting and reading.
    CloudAI1->settings.connectTimeoutMs = 180000;
    CloudAI1->settings.readTimeoutMs = 180000;
}

// Every assignment that changes a control runs its rule at once.
void TfrmTaggerPro::readSettings(const platform::IniFile& ini) {
    // The agency goes first because a stored model index of 1, applied next, switches it to the
    // standard agency through the model rule; in the other order a stored Getty agency would win.
    AgencyCombo->setItemIndex(settings::read(ini, settings::AgencyIndex));
    AgenticCombo->setChecked(settings::read(ini, settings::AgenticChecked));
    ModelCombo->setItemIndex(settings::read(ini, settings::ModelIndex));
    // Agentic mode overrides the stored model: a stored index 1 with agentic checked ends at index
    // 0 with the chooser disabled.
    if (AgenticCombo->isChecked()) {
        ModelCombo->setItemIndex(0);
        ModelCombo->setEnabled(false);
    } else {
        ModelCombo->setEnabled(true);
    }
    // Read after the agency, so a stored unchecked category box outlasts the agency rule, which
    // checks it for every agency but Getty.
    PeopleCheck->setChecked(settings::read(ini, settings::PeopleCheck));
    CategoryCheck->setChecked(settings::read(ini, settings::CategoryCheck));
    assignKeysFrom(settings::read(ini, settings::KeysFrom));
    // The keyword limit is applied right below, so the stored value is judged against the
    // limit of this showing, not of the last one.
    assignKeysTo(settings::read(ini, settings::KeysTo), true);
    colImage->setWidth(settings::read(ini, settings::ImageColumnWidth));
    const int limit = m_mainWindow.textLimits().keywords;
    // The maximum never drops below the minimum, so a keyword limit under a spin box's minimum
    // leaves that minimum as the only choice.
    KeysFrom->setMaximum(std::max(limit, KeysFrom->minimum()));
    KeysTo->setMaximum(std::max(limit, KeysTo->minimum()));
}

// Writes the frame geometry, the same four values FormShow reads back, then removes the upload
// picture; every setting is handed to the ini before a failed removal raises.
void TfrmTaggerPro::FormClose() {
    platform::IniFile ini(common::settingsFilePath(AppLocation));
    const QRect frame = m_frame->frameGeometry();
    settings::write(ini, settings::TaggerWidth, frame.width());
    settings::write(ini, settings::TaggerHeight, frame.height());
    settings::write(ini, settings::TaggerLeft, frame.x());
    settings::write(ini, settings::TaggerTop, frame.y());
    settings::write(ini, settings::AgencyIndex, AgencyCombo->itemIndex());
    settings::write(ini, settings::AgenticChecked, AgenticCombo->isChecked());
    settings::write(ini, settings::ModelIndex, ModelCombo->itemIndex());
    settings::write(ini, settings::PeopleCheck, PeopleCheck->isChecked());
    settings::write(ini, settings::CategoryCheck, CategoryCheck->isChecked());
    settings::write(ini, settings::KeysFrom, KeysFrom->value());
    settings::write(ini, settings::KeysTo, KeysTo->value());
    settings::write(ini, settings::ImageColumnWidth, colImage->width());

    // FActiveBatchFile names the upload picture the last load wrote; an empty name or a file
    // already gone is passed over.
    if (!FActiveBatchFile.isEmpty() && QFileInfo::exists(FActiveBatchFile)) {
        QFile upload(FActiveBatchFile);
        if (!upload.remove())
            throw platform::Error(QStringLiteral("Cannot delete file \"%1\". %2")
                                      .arg(FActiveBatchFile, upload.errorString()));
    }
}

// Getty allows no categories, turns the Getty editor on and holds the model at Flash; any other
// agency checks and enables the category box, turns the editor off, and enables the chooser only
// when agentic mode is off.
void TfrmTaggerPro::AgencyComboPropertiesChange() {
    if (AgencyCombo->itemIndex() == GettyAgency) {
        CategoryCheck->setChecked(false);
        CategoryCheck->setEnabled(false);
        btnOpenGettyEditor->setEnabled(true);
        ModelCombo->setItemIndex(0);
        ModelCombo->setEnabled(false);
        // Set directly because an index already at 0 raises no change and so would not run the
        // model rule.
        CloudAI1->settings.geminiModel = kFlashModel;
    } else {
        CategoryCheck->setChecked(true);
        CategoryCheck->setEnabled(true);
        btnOpenGettyEditor->setEnabled(false);
        if (!AgenticCombo->isChecked())
            ModelCombo->setEnabled(true);
    }
}

void TfrmTaggerPro::AgenticComboClick() {
    if (AgenticCombo->isChecked()) {
        CloudAI1->settings.geminiModel = kFlashModel;
        ModelCombo->setItemIndex(0);
        ModelCombo->setEnabled(false);
    } else if (AgencyCombo->itemIndex() == StandardAgency) {
        ModelCombo->setEnabled(true);
    }
}

void TfrmTaggerPro::ModelComboPropertiesChange() {
    if (ModelCombo->itemIndex() == 0) {
        CloudAI1->settings.geminiModel = kFlashModel;
    } else {
        CloudAI1->settings.geminiModel = kLiteModel;
        // The lite model does not stay with Getty: this switches to the standard agency, whose
        // rule sets no model index, so the two rules do not call each other back.
        AgencyCombo->setItemIndex(StandardAgency);
    }
}

void TfrmTaggerPro::KeysToPropertiesEditValueChanged() {
    // The lower count stays at least two below the upper: with an upper count of 10 the lower can
    // reach 8, and a lower value of 9 is cut to 8 before the maximum drops.
    const int highestFrom = KeysTo->value() - 2;
    if (highestFrom < KeysFrom->value())
        KeysFrom->setValue(highestFrom);
    KeysFrom->setMaximum(highestFrom);
}

// A value assigned by the program may lie above the lower count's present maximum, which
// only reflects the upper count; it is taken as far as the upper count's own maximum allows,
// and the upper count's rule brings the two in line again.
void TfrmTaggerPro::assignKeysFrom(int value) {
    // E.g. lower maximum 8, upper maximum 50, value 30: the maximum rises to max(8, min(30, 48)) =
    // 30 and the value is taken whole.
    if (value > KeysFrom->maximum())
        KeysFrom->setMaximum(std::max(KeysFrom->maximum(), std::min(value, KeysTo->maximum() - 2)));
    KeysFrom->setValue(value);
}

void TfrmTaggerPro::assignKeysTo(int value, bool mayRaiseMaximum) {
    // readSettings passes true so a stored count above the present maximum is kept; the reset
    // passes false and leaves the maximum as it stands.
    if (mayRaiseMaximum && value > KeysTo->maximum())
        KeysTo->setMaximum(value);
    KeysTo->setValue(value);
}

void TfrmTaggerPro::ShutterCategory1PropertiesChange() {
    const int index = ShutterCategory1->currentIndex();
    // The two Shutterstock categories must differ: choosing the name already in the other box
    // empties this one, -1 being no selection; during batch processing the check is skipped.
    if (!FIsBatchProcessing && index != -1 && index == ShutterCategory2->currentIndex())
        ShutterCategory1->setCurrentIndex(-1);
}

void TfrmTaggerPro::ShutterCategory2PropertiesChange() {
    const int index = ShutterCategory2->currentIndex();
    if (!FIsBatchProcessing && index != -1 && index == ShutterCategory1->currentIndex())
        ShutterCategory2->setCurrentIndex(-1);
}

void TfrmTaggerPro::cxButton3Click() {
    PeopleCheck->setChecked(true);
    CategoryCheck->setChecked(true);
    assignKeysFrom(settings::KeysFrom.fallback);
    assignKeysTo(settings::KeysTo.fallback, false);
    dsampleCombo->setCurrentIndex(0);
    edtConcept->clear();
    edtAddKeywords->clear();
    edtExcludeKeywords->clear();
}

void TfrmTaggerPro::ClearInputs() {
    // The marquee is stopped only for a visible bar.
    if (ProgressBar1->isVisible()) {
        ProgressBar1->setVisible(false);
        ProgressBar1->setMarquee(false);
    }
    cxImage1->clear();
    lblFileName->clear();
    AdobeCategory->setCurrentIndex(-1);
    ShutterCategory1->setCurrentIndex(-1);
    ShutterCategory2->setCurrentIndex(-1);
    cxCheckEdit->clear();
    memKeywords->clearAll();
    memDescription->clear();
    edtTitle->clear();
    dxStatusBar1->setPanelText(ActivityPanel, QStringLiteral("Ready ..."));
    const common::TextLimits limits = m_mainWindow.textLimits();
    Label7->setText(QString::number(limits.title));
    Label12->setText(QString::number(limits.description));
    Label9->setText(QStringLiteral("0"));
    edtTitle->setFocus();
}

void TfrmTaggerPro::ClearInputBtnClick() {
    ClearInputs();
}

void TfrmTaggerPro::btnTitleCopyClick() {
    QApplication::clipboard()->setText(edtTitle->text());
}

void TfrmTaggerPro::btnDescriptionCopyClick() {
    QApplication::clipboard()->setText(memDescription->toPlainText());
}

void TfrmTaggerPro::btnKeywordsCopyClick() {
    QApplication::clipboard()->setText(memKeywords->plainText());
}

void TfrmTaggerPro::btnHelpClick() {
    m_mainWindow.ShowHTMLHelp(QStringLiteral("AI_Tagging"));
}

void TfrmTaggerPro::PopupMenu1Popup(bool& allowPopup) {
    // No context menu while the grid is empty or a request is running.
    if (cxTableView1->recordCount() == 0 || requestRunning())
        allowPopup = false;
}

// A null picture empties the file-name label; any other picture shows the current file name,
// whichever picture was assigned.
void TfrmTaggerPro::cxImage1PropertiesAssignPicture(const QImage& picture) {
    lblFileName->setText(picture.isNull() ? QString() : FCurrentFileNameOnly);
}
