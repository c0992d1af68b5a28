// Start-up and close of the main window: the settings file is read at the first showing
// and written at close.
#include "keyword_db/Unit1.h"

#include "common/AppPaths.h"
#include "common/SettingsKeys.h"
#include "common/TextMarks.h"
#include "keyword_db/DMUnit.h"
#include "platform/core/Error.h"
#include "platform/core/HandlerGuard.h"
#include "platform/core/WindowFrame.h"
#include "platform/dataset/Dataset.h"
#include "platform/files/IniFile.h"
#include "platform/grid/DBGrid.h"
#include "platform/ribbon/Ribbon.h"
#include "platform/richtext/RichEdit.h"
#include "platform/widgets/CardPanel.h"
#include "platform/widgets/Memo.h"
#include "platform/widgets/StatusBar.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShowEvent>

namespace settings = common::settings;

namespace {
QString settingsPath() {
    return common::settingsFilePath(AppFolder);
}

// The whole-number conversion of the [TextMax] texts; its message is what the user sees.
int toWholeNumber(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok || text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        throw platform::Error(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}
} // namespace

void TForm1::FormCreate() {
    SummaryStream = new QBuffer;
    SummaryStream->open(QIODevice::ReadWrite);
    qApp->setProperty("HelpFile", common::programFolder() + QLatin1String(common::HelpFileName));
    APIKey = QString();
    setWindowTitle(QStringLiteral("Quillmark"));
    dxBarLargeButtonAI->setVisible(true);
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    FormShow();
}

void TForm1::FormShow() {
    CardPanel1->setActiveCard(SearchCard);
    AICounter = 0;
    YellowActive = false;

    AppFolder = common::programFolder();
    const platform::IniFile ini(settingsPath());

    if (settings::exists(ini, settings::GeminiKey))
        APIKey = settings::read(ini, settings::GeminiKey);
    else
        APIKey = QLatin1String(settings::GeminiKey.fallback);

    // Database: the default file in the DB folder unless the settings name another one.
    QString dbPath = databaseFolder() + QLatin1String(common::DefaultDatabaseFileName);
    if (settings::exists(ini, settings::DatabaseFileName)) {
        const QString stored = settings::read(ini, settings::DatabaseFileName);
        if (!stored.isEmpty())
            dbPath = common::isAbsoluteStoredPath(stored)
                         ? stored
                         : common::joinStoredPath(AppFolder, stored);
    }
    // The record to make current once the listing is in.
    if (settings::exists(ini, settings::ActiveRecordID))
        RecordID = settings::read(ini, settings::ActiveRecordID);
    // The listing is read on a worker, so that the window paints and answers meanwhile; the
    // steps that need it (the group list, the current record) follow when it is in.
    if (QFileInfo::exists(dbPath)) {
        const bool started = platform::runGuarded([&] {
            DM->FDConnection1->setDatabase(dbPath);
            DM->FDConnection1->Open();
            StatusBar1->setPanelText(DatabasePanel, common::fileNameOf(dbPath));
            DM->FDQuery1->Close();
            DM->FDQuery1->setSQL(QString::fromLatin1(keyword_db::sql::ListingStartup));
            // A search given before the listing arrives takes its place; the group list is
            // filled all the same.
            recordsInBackground([this] { startListed(); },
                                [this](std::exception_ptr error) {
                                    if (platform::isInterrupted(error))
                                        listStartGroups();
                                });
        });
        if (!started)
            startListed();
    } else {
        platform::showMessage(QStringLiteral(
            "The database file does not exist! Create a new or open an existing database."));
        platform::runGuarded([&] { newDatabase([this] { startListed(); }); });
    }

    // Geometry only when the file has it. All four values describe the frame, title bar and
    // borders included, so that what the close writes is what the next start puts back. A
    // size the file lacks is the client size the window takes first (1051 x 725), read as an
    // outer size; the outer minimum holds in any case.
    if (settings::exists(ini, settings::MainFormWidth)) {
        m_frame->setMinimumFrameSize(kMinimumFrameSize);
        m_frame->setFrameGeometry(QRect(settings::read(ini, settings::MainFormLeft),
                                        settings::read(ini, settings::MainFormTop),
                                        settings::read(ini, settings::MainFormWidth),
                                        settings::read(ini, settings::MainFormHeight)));
    }

    // A limit that is not a whole number is reported and falls back to its default, so the
    // counters and input caps are always in place.
    const auto readLimit = [&](const settings::LimitKey& key) {
        int value = key.fallback;
        platform::runGuarded([&] { value = toWholeNumber(settings::read(ini, key)); });
        return value;
    };
    TitleMax = readLimit(settings::TitleLimit);
    DescriptionMax = readLimit(settings::DescriptionLimit);
    KeywordsMax = readLimit(settings::KeywordsLimit);
    Label7->setText(QString::number(TitleMax));
    Label12->setText(QString::number(DescriptionMax));
    // A cap of zero or less means no cap, as an editor's length limit of 0 always has.
    cxTextEdit1->setMaxLength(TitleMax > 0 ? TitleMax : 32767);
    cxMemo1->setMaxLength(DescriptionMax > 0 ? DescriptionMax : 0);

    applyRibbonLayoutSetting(ini);

    CheckBox7->setChecked(settings::read(ini, settings::SpellAsYouType));
    CheckBox7PropertiesChange();
    CheckBox1->setChecked(settings::read(ini, settings::SpellTitle));
    CheckBox2->setChecked(settings::read(ini, settings::SpellDesc));
    CheckBox3->setChecked(settings::read(ini, settings::SpellKeys));
    CheckBox4->setChecked(settings::read(ini, settings::SpellSummary));
    CheckBox5->setChecked(settings::read(ini, settings::SpellBatchTitle));
    CheckBox6->setChecked(settings::read(ini, settings::SpellBatchKeys));

    AnnotationFontSize = quint8(settings::read(ini, settings::AnnotationFontSize));
    AnnotationFontStyle = settings::read(ini, settings::AnnotationFontStyle);
    AnnotationFontColor = settings::read(ini, settings::AnnotationFontColor);

    AICounter = settings::read(ini, settings::AICounter);

    cxGrid1->setFocus();
    qApp->setProperty("HelpFile",
                      QFileInfo(common::programFolder() + QLatin1String(common::HelpFileName))
                          .absoluteFilePath());
}

void TForm1::listStartGroups() {
    if (!DM->FDConnection1->Connected())
        return;
    platform::runGuarded([&] {
        DM->FDQueryGroups->Open();
        PopuniGroupCombo(GroupCombo);
        GroupCombo->setCurrentIndex(-1);
    });
}

void TForm1::startListed() {
    // Without an open listing there is no group list to read; its error was shown already.
    if (DM->FDQuery1->Active())
        listStartGroups();
    if (RecordID != -1 && DM->FDQuery1->Active())
        DM->FDQuery1->Locate(QStringLiteral("ID"), RecordID);
}

bool TForm1::summaryMayBeLost() {
    if (common::trimControls(cxRichEdit2->plainText()).isEmpty())
        return true;
    return platform::askYesNo(
        QStringLiteral("Data in BatchSummary field will be lost if you close application before "
                       "you save.\r\nDo you want to exit without saving?"),
        platform::BoxKind::Confirmation);
}

void TForm1::FormCloseQuery(bool& canClose) {
    canClose = summaryMayBeLost();
    if (!canClose)
        CardPanel1->setActiveCard(CreateCard);
}

void TForm1::FormClose() {
    platform::IniFile ini(settingsPath());
    const QRect frame = m_frame->frameGeometry();
    settings::write(ini, settings::MainFormWidth, frame.width());
    settings::write(ini, settings::MainFormHeight, frame.height());
    settings::write(ini, settings::MainFormLeft, frame.x());
    settings::write(ini, settings::MainFormTop, frame.y());

    platform::Query* query = DM->FDQuery1;
    RecordID = (query->Active() && !query->IsEmpty() && query->RecNo() >= 0)
                   ? int(query->FieldByName(QStringLiteral("ID")).asLargeInt())
                   : -1;
    settings::write(ini, settings::ActiveRecordID, RecordID);

    settings::write(ini, settings::RibbonLayout, ribbonLayout());

    const std::pair<const settings::TrueFalseKey&, QCheckBox*> switches[] = {
        {settings::SpellAsYouType, CheckBox7}, {settings::SpellTitle, CheckBox1},
        {settings::SpellDesc, CheckBox2},      {settings::SpellKeys, CheckBox3},
        {settings::SpellSummary, CheckBox4},   {settings::SpellBatchTitle, CheckBox5},
        {settings::SpellBatchKeys, CheckBox6}};
    for (const auto& [key, box] : switches)
        settings::write(ini, key, box->isChecked());

    settings::write(ini, settings::AnnotationFontSize, AnnotationFontSize);
    settings::write(ini, settings::AnnotationFontStyle, AnnotationFontStyle);
    settings::write(ini, settings::AnnotationFontColor, AnnotationFontColor);

    settings::write(ini, settings::AICounter, AICounter);
    if (APIKey != QLatin1String(settings::GeminiKey.fallback))
        settings::write(ini, settings::GeminiKey, APIKey);

    // With no database chosen this run, the file keeps naming the one it named before.
    const QString dbPath = DM->FDConnection1->database();
    if (!dbPath.isEmpty())
        settings::write(ini, settings::DatabaseFileName,
                        QStringLiteral("DB\\") + common::fileNameOf(dbPath));
}

void TForm1::closeEvent(QCloseEvent* event) {
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose) {
        event->ignore();
        return;
    }
    // Settings that cannot be written are reported; the user asked to leave, so the program
    // still ends rather than trapping them in a window that cannot close.
    platform::runGuarded([this] { FormClose(); });
    DM->FDQuery1->Close();
    event->accept();
    emit closed();
}

void TForm1::FormDestroy() {
    delete SummaryStream;
    SummaryStream = nullptr;
}
