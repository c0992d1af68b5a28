// The tagger's settings: read at every showing, written at every close, and the rules that
// keep agency, model, Deep Vision, keyword range and Shutterstock choices consistent.
#include "tagger/AITaggerPro.h"

#include "common/AppPaths.h"
#include "keyword_db/Unit1.h"
#include "platform/CloudAI.h"
#include "platform/EditListCombo.h"
#include "platform/Errors.h"
#include "platform/ImageBox.h"
#include "platform/IniFile.h"
#include "platform/Memo.h"
#include "platform/ProgressBar.h"
#include "platform/RichEdit.h"
#include "platform/StatusBar.h"
#include "platform/TableView.h"
#include "platform/WindowFrame.h"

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

namespace {
const QString kWindowSection = QStringLiteral("frmAITagger");
const QString kAISection = QStringLiteral("AISettings");
const QString kFlashModel = QStringLiteral("gemini-3.5-flash");
const QString kLiteModel = QStringLiteral("gemini-3.1-flash-lite");
constexpr int kDesignedWidth = 1049;
constexpr int kDesignedHeight = 855;

QString settingsPath(const QString& folder) {
    return (folder.isEmpty() ? common::programFolder() : folder) + QStringLiteral("SpellIni.ini");
}
} // namespace

void TfrmTaggerPro::FormShow() {
    AppLocation = common::programFolder();
    if (!m_capsTaken && Form1) {
        // The caps follow the limits as the main window loaded them at start, which its own
        // editors carry from then on; later changes of the limits do not reach them.
        edtTitle->setMaxLength(Form1->cxTextEdit1->maxLength());
        memDescription->setMaxLength(Form1->cxMemo1->maxLength());
        m_capsTaken = true;
    }
    {
        const platform::IniFile ini(settingsPath(AppLocation));
        // All four stored values describe the frame, title bar and borders included, as the
        // close writes them, so that showing and closing leave them as they were. Without
        // them the client area takes its designed size where the window stands.
        const QSize designed(kDesignedWidth, kDesignedHeight);
        m_frame->setMinimumFrameSize(designed);
        if (ini.ValueExists(kWindowSection, QStringLiteral("Width"))) {
            m_frame->setFrameGeometry(
                QRect(ini.ReadInteger(kWindowSection, QStringLiteral("Left"), 10),
                      ini.ReadInteger(kWindowSection, QStringLiteral("Top"), 10),
                      ini.ReadInteger(kWindowSection, QStringLiteral("Width"), kDesignedWidth),
                      ini.ReadInteger(kWindowSection, QStringLiteral("Height"), kDesignedHeight)));
        } else {
            m_frame->setClientSize(designed);
        }
        readSettings(ini);
    }
    ClearInputs();
    if (Form1) {
        Label7->setText(QString::number(Form1->TitleMax));
        Label12->setText(QString::number(Form1->DescriptionMax));
    }
    Label9->setText(QStringLiteral("0"));
    KeysFrom->setMaximum(KeysTo->value() - 2);
    lblAICount->setText(QString::number(Form1 ? Form1->AICounter : 0));
    if (AgencyCombo->itemIndex() == 1)
        btnOpenGettyEditor->setEnabled(true);

    const QString key = Form1 ? Form1->APIKey : QStringLiteral("No");
    if (key == QStringLiteral("No"))
        platform::showMessage(QStringLiteral("You cannot use AI tagging without an API key\rPlease "
                                             "go to the Setting form and enter your API key"));
    else
        CloudAI1->settings.geminiApiKey = key;
    CloudAI1->settings.service = platform::CloudAI::Service::Gemini;
    CloudAI1->settings.geminiModel = ModelCombo->itemIndex() == 0 ? kFlashModel : kLiteModel;
    CloudAI1->settings.connectTimeoutMs = 180000;
    CloudAI1->settings.readTimeoutMs = 180000;
}

// Every assignment that changes a control runs its rule at once.
void TfrmTaggerPro::readSettings(const platform::IniFile& ini) {
    AgencyCombo->setItemIndex(ini.ReadInteger(kAISection, QStringLiteral("AgencyIndex"), 0));
    AgenticCombo->setChecked(ini.ReadBool(kAISection, QStringLiteral("AgenticChecked"), true));
    ModelCombo->setItemIndex(ini.ReadInteger(kAISection, QStringLiteral("ModelIndex"), 0));
    if (AgenticCombo->isChecked()) {
        ModelCombo->setItemIndex(0);
        ModelCombo->setEnabled(false);
    } else {
        ModelCombo->setEnabled(true);
    }
    PeopleCheck->setChecked(ini.ReadBool(kAISection, QStringLiteral("PeopleCheck"), true));
    CategoryCheck->setChecked(ini.ReadBool(kAISection, QStringLiteral("CategoryCheck"), true));
    assignKeysFrom(ini.ReadInteger(kAISection, QStringLiteral("KeysFrom"), 39));
    // The keyword limit is applied right below, so the stored value is judged against the
    // limit of this showing, not of the last one.
    assignKeysTo(ini.ReadInteger(kAISection, QStringLiteral("KeysTo"), 42), true);
    colImage->setWidth(ini.ReadInteger(kAISection, QStringLiteral("ImageColumnWidth"), 64));
    const int limit = Form1 ? Form1->KeywordsMax : 50;
    KeysFrom->setMaximum(std::max(limit, KeysFrom->minimum()));
    KeysTo->setMaximum(std::max(limit, KeysTo->minimum()));
}

void TfrmTaggerPro::FormClose() {
    platform::IniFile ini(settingsPath(AppLocation));
    const QRect frame = m_frame->frameGeometry();
    ini.WriteInteger(kWindowSection, QStringLiteral("Width"), frame.width());
    ini.WriteInteger(kWindowSection, QStringLiteral("Height"), frame.height());
    ini.WriteInteger(kWindowSection, QStringLiteral("Left"), frame.x());
    ini.WriteInteger(kWindowSection, QStringLiteral("Top"), frame.y());
    ini.WriteInteger(kAISection, QStringLiteral("AgencyIndex"), AgencyCombo->itemIndex());
    ini.WriteBool(kAISection, QStringLiteral("AgenticChecked"), AgenticCombo->isChecked());
    ini.WriteInteger(kAISection, QStringLiteral("ModelIndex"), ModelCombo->itemIndex());
    ini.WriteBool(kAISection, QStringLiteral("PeopleCheck"), PeopleCheck->isChecked());
    ini.WriteBool(kAISection, QStringLiteral("CategoryCheck"), CategoryCheck->isChecked());
    ini.WriteInteger(kAISection, QStringLiteral("KeysFrom"), KeysFrom->value());
    ini.WriteInteger(kAISection, QStringLiteral("KeysTo"), KeysTo->value());
    ini.WriteInteger(kAISection, QStringLiteral("ImageColumnWidth"), colImage->width());

    if (!FActiveBatchFile.isEmpty() && QFileInfo::exists(FActiveBatchFile)) {
        QFile upload(FActiveBatchFile);
        if (!upload.remove())
            throw platform::Error(QStringLiteral("Cannot delete file \"%1\". %2")
                                      .arg(FActiveBatchFile, upload.errorString()));
    }
}

void TfrmTaggerPro::AgencyComboPropertiesChange() {
    if (AgencyCombo->itemIndex() == 1) {
        CategoryCheck->setChecked(false);
        CategoryCheck->setEnabled(false);
        btnOpenGettyEditor->setEnabled(true);
        ModelCombo->setItemIndex(0);
        ModelCombo->setEnabled(false);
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
    } else if (AgencyCombo->itemIndex() == 0) {
        ModelCombo->setEnabled(true);
    }
}

void TfrmTaggerPro::ModelComboPropertiesChange() {
    if (ModelCombo->itemIndex() == 0) {
        CloudAI1->settings.geminiModel = kFlashModel;
    } else {
        CloudAI1->settings.geminiModel = kLiteModel;
        AgencyCombo->setItemIndex(0);
    }
}

void TfrmTaggerPro::KeysToPropertiesEditValueChanged() {
    const int highestFrom = KeysTo->value() - 2;
    if (highestFrom < KeysFrom->value())
        KeysFrom->setValue(highestFrom);
    KeysFrom->setMaximum(highestFrom);
}

// A value assigned by the program may lie above the lower count's present maximum, which
// only reflects the upper count; it is taken as far as the upper count's own maximum allows,
// and the upper count's rule brings the two in line again.
void TfrmTaggerPro::assignKeysFrom(int value) {
    if (value > KeysFrom->maximum())
        KeysFrom->setMaximum(std::max(KeysFrom->maximum(), std::min(value, KeysTo->maximum() - 2)));
    KeysFrom->setValue(value);
}

void TfrmTaggerPro::assignKeysTo(int value, bool mayRaiseMaximum) {
    if (mayRaiseMaximum && value > KeysTo->maximum())
        KeysTo->setMaximum(value);
    KeysTo->setValue(value);
}

void TfrmTaggerPro::ShutterCategory1PropertiesChange() {
    const int index = ShutterCategory1->currentIndex();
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
    assignKeysFrom(39);
    assignKeysTo(42, false);
    dsampleCombo->setCurrentIndex(0);
    edtConcept->clear();
    edtAddKeywords->clear();
    edtExcludeKeywords->clear();
}

void TfrmTaggerPro::ClearInputs() {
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
    dxStatusBar1->setPanelText(0, QStringLiteral("Ready ..."));
    if (Form1) {
        Label7->setText(QString::number(Form1->TitleMax));
        Label12->setText(QString::number(Form1->DescriptionMax));
    }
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
    Form1->ShowHTMLHelp(QStringLiteral("AI_Tagging"));
}

void TfrmTaggerPro::PopupMenu1Popup(bool& allowPopup) {
    if (cxTableView1->recordCount() == 0 || requestRunning())
        allowPopup = false;
}

void TfrmTaggerPro::cxImage1PropertiesAssignPicture(const QImage& picture) {
    lblFileName->setText(picture.isNull() ? QString() : FCurrentFileNameOnly);
}
