// Start-up and close of the main window: the settings file is read at the first showing
// and written at close.
#include "keyword_db/Unit1.h"

#include "common/AppPaths.h"
#include "common/TextMarks.h"
#include "keyword_db/DMUnit.h"
#include "platform/CardPanel.h"
#include "platform/DBGrid.h"
#include "platform/Dataset.h"
#include "platform/Errors.h"
#include "platform/IniFile.h"
#include "platform/Memo.h"
#include "platform/Ribbon.h"
#include "platform/RichEdit.h"
#include "platform/StatusBar.h"
#include "platform/WindowFrame.h"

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

namespace {
const QString kTrue = QStringLiteral("True");
const QString kFalse = QStringLiteral("False");

QString settingsPath() {
    return AppFolder + QStringLiteral("SpellIni.ini");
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
    qApp->setProperty("HelpFile", common::programFolder() + QStringLiteral("Help.chm"));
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

    const QString aiSection = QStringLiteral("AISettings");
    if (ini.ValueExists(aiSection, QStringLiteral("GeminiKey")))
        APIKey = ini.ReadString(aiSection, QStringLiteral("GeminiKey"), QStringLiteral("No"));
    else
        APIKey = QStringLiteral("No");

    // Database: the default file in the DB folder unless the settings name another one.
    QString dbPath = databaseFolder() + QStringLiteral("KeywordsDB.db");
    if (ini.ValueExists(QStringLiteral("Database"), QStringLiteral("FileName"))) {
        const QString stored =
            ini.ReadString(QStringLiteral("Database"), QStringLiteral("FileName"), QString());
        if (!stored.isEmpty())
            dbPath = common::isAbsoluteStoredPath(stored)
                         ? stored
                         : common::joinStoredPath(AppFolder, stored);
    }
    if (QFileInfo::exists(dbPath)) {
        platform::runGuarded([&] {
            DM->FDConnection1->setDatabase(dbPath);
            DM->FDConnection1->Open();
            StatusBar1->setPanelText(4, common::fileNameOf(dbPath));
            DM->FDQuery1->Close();
            DM->FDQuery1->setSQL(QString::fromLatin1(sql::ListingStartup));
            DM->FDQuery1->Open();
        });
    } else {
        platform::showMessage(QStringLiteral(
            "The database file does not exist! Create a new or open an existing database."));
        platform::runGuarded([&] { NewButtonClick(); });
    }

    // Geometry only when the file has it. All four values describe the frame, title bar and
    // borders included, so that what the close writes is what the next start puts back. A
    // size the file lacks is the client size the window takes first (1051 x 725), read as an
    // outer size; the outer minimum holds in any case.
    const QString mainSection = QStringLiteral("MainForm");
    if (ini.ValueExists(mainSection, QStringLiteral("Width"))) {
        m_frame->setMinimumFrameSize(QSize(1067, 806));
        m_frame->setFrameGeometry(
            QRect(ini.ReadInteger(mainSection, QStringLiteral("Left"), 10),
                  ini.ReadInteger(mainSection, QStringLiteral("Top"), 10),
                  ini.ReadInteger(mainSection, QStringLiteral("Width"), 1051),
                  ini.ReadInteger(mainSection, QStringLiteral("Height"), 725)));
    }

    // A limit that is not a whole number is reported and falls back to its default, so the
    // counters and input caps are always in place.
    const QString textMax = QStringLiteral("TextMax");
    const auto readLimit = [&](const char* key, int fallback) {
        int value = fallback;
        platform::runGuarded([&] {
            value = toWholeNumber(
                ini.ReadString(textMax, QLatin1String(key), QString::number(fallback)));
        });
        return value;
    };
    TitleMax = readLimit("Title", 80);
    DescriptionMax = readLimit("Description", 200);
    KeywordsMax = readLimit("Keywords", 50);
    Label7->setText(QString::number(TitleMax));
    Label12->setText(QString::number(DescriptionMax));
    // A cap of zero or less means no cap, as an editor's length limit of 0 always has.
    cxTextEdit1->setMaxLength(TitleMax > 0 ? TitleMax : 32767);
    cxMemo1->setMaxLength(DescriptionMax > 0 ? DescriptionMax : 0);

    applyRibbonLayoutSetting(ini);

    const QString spell = QStringLiteral("SpellCheck");
    const auto readSwitch = [&](const char* key) {
        return ini.ReadString(spell, QLatin1String(key), kTrue) == kTrue;
    };
    CheckBox7->setChecked(readSwitch("SpellAsYouType"));
    CheckBox7PropertiesChange();
    CheckBox1->setChecked(readSwitch("SpellTitle"));
    CheckBox2->setChecked(readSwitch("SpellDesc"));
    CheckBox3->setChecked(readSwitch("SpellKeys"));
    CheckBox4->setChecked(readSwitch("SpellSummary"));
    CheckBox5->setChecked(readSwitch("SpellBatchTitle"));
    CheckBox6->setChecked(readSwitch("SpellBatchKeys"));

    const QString annotation = QStringLiteral("Annotation");
    AnnotationFontSize = quint8(ini.ReadInteger(annotation, QStringLiteral("FontSize"), 10));
    AnnotationFontStyle =
        ini.ReadString(annotation, QStringLiteral("FontStyle"), QStringLiteral("Regular"));
    AnnotationFontColor = ini.ReadInteger(annotation, QStringLiteral("FontColor"), 0);

    AICounter = ini.ReadInteger(aiSection, QStringLiteral("Counter"), 0);

    // Without an open listing there is no group list to read; its error was shown already.
    if (DM->FDConnection1->Connected() && DM->FDQuery1->Active()) {
        platform::runGuarded([&] {
            DM->FDQueryGroups->Open();
            PopuniGroupCombo(GroupCombo);
            GroupCombo->setCurrentIndex(-1);
        });
    }
    if (ini.ValueExists(QStringLiteral("ActiveRecord"), QStringLiteral("ID")))
        RecordID = ini.ReadInteger(QStringLiteral("ActiveRecord"), QStringLiteral("ID"), 0);
    if (RecordID != -1 && DM->FDQuery1->Active())
        DM->FDQuery1->Locate(QStringLiteral("ID"), RecordID);

    cxGrid1->setFocus();
    qApp->setProperty(
        "HelpFile",
        QFileInfo(common::programFolder() + QStringLiteral("Help.chm")).absoluteFilePath());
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
    const QString mainSection = QStringLiteral("MainForm");
    const QRect frame = m_frame->frameGeometry();
    ini.WriteInteger(mainSection, QStringLiteral("Width"), frame.width());
    ini.WriteInteger(mainSection, QStringLiteral("Height"), frame.height());
    ini.WriteInteger(mainSection, QStringLiteral("Left"), frame.x());
    ini.WriteInteger(mainSection, QStringLiteral("Top"), frame.y());

    platform::Query* query = DM->FDQuery1;
    RecordID = (query->Active() && !query->IsEmpty() && query->RecNo() >= 0)
                   ? int(query->FieldByName(QStringLiteral("ID")).asLargeInt())
                   : -1;
    ini.WriteInteger(QStringLiteral("ActiveRecord"), QStringLiteral("ID"), RecordID);

    ini.WriteInteger(QStringLiteral("Ribbon"), QStringLiteral("Layout"), ribbonLayout());

    const QString spell = QStringLiteral("SpellCheck");
    const std::pair<const char*, QCheckBox*> switches[] = {
        {"SpellAsYouType", CheckBox7}, {"SpellTitle", CheckBox1},   {"SpellDesc", CheckBox2},
        {"SpellKeys", CheckBox3},      {"SpellSummary", CheckBox4}, {"SpellBatchTitle", CheckBox5},
        {"SpellBatchKeys", CheckBox6}};
    for (const auto& [key, box] : switches)
        ini.WriteString(spell, QLatin1String(key), box->isChecked() ? kTrue : kFalse);

    const QString annotation = QStringLiteral("Annotation");
    ini.WriteInteger(annotation, QStringLiteral("FontSize"), AnnotationFontSize);
    ini.WriteString(annotation, QStringLiteral("FontStyle"), AnnotationFontStyle);
    ini.WriteInteger(annotation, QStringLiteral("FontColor"), AnnotationFontColor);

    const QString aiSection = QStringLiteral("AISettings");
    ini.WriteInteger(aiSection, QStringLiteral("Counter"), AICounter);
    if (APIKey != QStringLiteral("No"))
        ini.WriteString(aiSection, QStringLiteral("GeminiKey"), APIKey);

    // With no database chosen this run, the file keeps naming the one it named before.
    const QString dbPath = DM->FDConnection1->database();
    if (!dbPath.isEmpty())
        ini.WriteString(QStringLiteral("Database"), QStringLiteral("FileName"),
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
