// The tagger window as the user meets it: its controls, what a showing reads from the
// settings file, what a close writes back, and the video tagger beside it.
#include "ProgramFixture.h"
#include "RecordingShell.h"

#include "keyword_db/Unit1.h"
#include "platform/network/CloudAI.h"
#include "platform/richtext/RichEdit.h"
#include "platform/widgets/EditListCombo.h"
#include "platform/widgets/ImageBox.h"
#include "platform/widgets/Memo.h"
#include "platform/widgets/ProgressBar.h"
#include "platform/widgets/StatusBar.h"
#include "platform/widgets/TableView.h"
#include "tagger/AITaggerPro.h"
#include "tagger/AIVidTagger.h"
#include "tagger/Categories.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

namespace {
// The smallest settings file that stores a key, with no section for the window's own keys.
const QByteArray kWithKey = "[AISettings]\r\nGeminiKey=test-key\r\n";
// The text of the box shown when no usable key is stored. Its two lines are joined by a lone "\r".
const QString kNoKeyMessage = QStringLiteral(
    "You cannot use AI tagging without an API key\rPlease go to the Setting form and enter your "
    "API key");

// Starts the program on an empty database with these settings (none when empty) and shows
// the tagger as the ribbon does.
void showTagger(ProgramFixture& program, const QByteArray& settings = kWithKey) {
    program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), {});
    // With empty settings no file is written at all, which is how the first-run tests reach the
    // built-in defaults.
    if (!settings.isEmpty())
        program.writeSettings(settings);
    program.start();
    frmTaggerPro->show();
    QCoreApplication::processEvents();
}

// Returns the visible text of a label, any QAbstractButton (push, tool or check button) or a group
// box. Other types, and the null a failed findChild gives (qobject_cast passes null through),
// yield "<no caption>". So a missing control fails the comparison instead of crashing.
QString captionOf(const QObject* object) {
    if (const auto* label = qobject_cast<const QLabel*>(object))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(object))
        return button->text();
    if (const auto* group = qobject_cast<const QGroupBox*>(object))
        return group->title();
    return QStringLiteral("<no caption>");
}

QStringList itemsOf(const QComboBox* combo) {
    // Item texts in combo order, so the comparisons also check the order.
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// The [frmAITagger] and [AISettings] lines a close writes, from the window as it stands.
QByteArray taggerKeys(const QString& agency, const QString& agentic, const QString& model,
                      const QString& people, const QString& category, int from, int to,
                      int imageWidth) {
    // Builds the text a close is expected to write from the window's current frame geometry. Call
    // it only after the window has its final geometry. The [frmAITagger] header and position come
    // first and the [AISettings] keys follow at once, so callers cut or rewrite the result at
    // "AgencyIndex" to place those keys in their own section.
    const QRect frame = frmTaggerPro->frameGeometry();
    return QStringLiteral("[frmAITagger]\r\nWidth=%1\r\nHeight=%2\r\nLeft=%3\r\nTop=%4\r\n")
               .arg(frame.width())
               .arg(frame.height())
               .arg(frame.x())
               .arg(frame.y())
               .toLatin1() +
           QStringLiteral("AgencyIndex=%1\r\nAgenticChecked=%2\r\nModelIndex=%3\r\nPeopleCheck=%4"
                          "\r\nCategoryCheck=%5\r\nKeysFrom=%6\r\nKeysTo=%7\r\n"
                          "ImageColumnWidth=%8\r\n")
               .arg(agency, agentic, model, people, category)
               .arg(from)
               .arg(to)
               .arg(imageWidth)
               .toLatin1();
}
} // namespace

class TestTaggerWindow : public QObject {
    Q_OBJECT
private slots:
    void controlsCarryTheirCaptions_data() {
        // Each row pairs an object name with its expected caption. The name also serves as the
        // row's tag.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        const std::pair<const char*, const char*> rows[] = {
            {"cxLabel5", "Title"},
            {"Label6", "Characters left:"},
            {"cxLabel6", "Description"},
            {"Label11", "Characters left:"},
            {"cxLabel7", "Keywords"},
            {"cxLabel8", "Number:"},
            {"cxLabel10", "Add and check:"},
            {"cxGroupBox1", "Categories"},
            {"cxLabel1", "Adobe:"},
            {"cxLabel2", "Shutterstock:"},
            {"AddBtn", "Add to Batch Summary"},
            {"ClearInputBtn", "Clear input fields"},
            {"btnUpdateGirdRow", "Update Batch File"},
            {"btnOpenGettyEditor", "Getty Corrections"},
            {"btnHelp", "Help"},
            {"ExitBtn", "Exit"},
            {"cxGroupBox2", "Prompt settings"},
            {"cxLabel15", "Stock agency"},
            {"cxLabel18", "Model"},
            {"AgenticCombo", "Deep Vision"},
            {"PeopleCheck", "Include number of people"},
            {"CategoryCheck", "Detect categories"},
            {"cxLabel3", "Keywords range"},
            {"cxLabel4", "->"},
            {"cxLabel9", "Resize (px)"},
            {"cxLabel11", "Concept note"},
            {"cxLabel12", "Include keywords"},
            {"cxLabel13", "Exclude keywords"},
            {"cxLabel17", "AI Counter:"},
            {"cxButton3", "Defaults"},
            {"cxButton4", "Open Image"},
            {"cxButton5", "AI Tagging"},
            {"cxLabel16", "Enter on row to review and edit  |  Double-click to tag it separately"},
            {"btnClearList", "Clear List"},
            {"btnLoadImages", "Open Images"},
            {"btnBatchTagging", "Batch Tagging"},
            {"btnCreateCSV", "Create CSV files"},
        };
        for (const auto& [name, caption] : rows)
            QTest::newRow(name) << name << caption;
    }
    void controlsCarryTheirCaptions() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        ProgramFixture program;
        // create() is used without writing settings or showing the tagger, so the captions checked
        // are those the window is built with.
        program.create();
        QCOMPARE(captionOf(frmTaggerPro->findChild<QObject*>(name)), caption);
        // The video tagger repeats the layout with the same names.
        const QString videoCaption = name == QStringLiteral("cxLabel18") ? "Creativity" : caption;
        QCOMPARE(captionOf(frmAIVidTagger->findChild<QObject*>(name)), videoCaption);
    }

    void choosersHoldTheirItems() {
        ProgramFixture program;
        program.create();
        TfrmTaggerPro* t = frmTaggerPro;
        QCOMPARE(t->windowTitle(), QStringLiteral("AI Image Tagger"));
        QCOMPARE(itemsOf(t->AgencyCombo), QStringList({"Standard", "Getty Images"}));
        QCOMPARE(itemsOf(t->ModelCombo), QStringList({"3.5 Flash", "3.1 Flash Lite"}));
        QCOMPARE(itemsOf(t->dsampleCombo), QStringList({"1024", "1536", "3072"}));
        QVERIFY(t->AgencyCombo->isEditable() && t->ModelCombo->isEditable());
        QVERIFY(!t->AdobeCategory->isEditable() && !t->ShutterCategory1->isEditable());
        QCOMPARE(t->KeysFrom->minimum(), 8);
        QCOMPARE(t->KeysTo->minimum(), 10);
        QCOMPARE(t->edtConcept->maxLength(), 200);
        QVERIFY(t->btnOpenGettyEditor->isEnabled() == false);
        QCOMPARE(t->memKeywords->focusPolicy(), Qt::ClickFocus);
        QCOMPARE(t->ClearInputBtn->focusPolicy(), Qt::ClickFocus);
        QCOMPARE(t->ExitBtn->focusPolicy(), Qt::ClickFocus);
        // Before any showing the status reads "Ready..." without a space. A showing replaces it
        // with "Ready ...", as the later tests expect.
        QCOMPARE(t->dxStatusBar1->panelText(TfrmTaggerPro::ActivityPanel),
                 QStringLiteral("Ready..."));
        QCOMPARE(t->dxStatusBar1->panel(TfrmTaggerPro::ActivityPanel)->width(), 464);
        QCOMPARE(t->dxStatusBar1->panel(TfrmTaggerPro::BusyPanel)->width(), 119);
        QCOMPARE(t->ProgressBar1->parentWidget(), t->dxStatusBar1->panel(TfrmTaggerPro::BusyPanel));
        // The window offers a minimize button but no maximize button.
        QVERIFY(!(t->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(t->windowFlags() & Qt::WindowMinimizeButtonHint);

        QStringList columns;
        // Columns are listed as name=caption, with " hidden" added for invisible ones. The
        // file-name column has an empty caption and is hidden.
        for (const platform::TableColumn* column : t->cxTableView1->columns())
            columns << column->objectName() + '=' + column->caption() +
                           (column->isVisible() ? "" : " hidden");
        QCOMPARE(columns,
                 QStringList({"colImage=Image", "colTitle=Title", "colDescription=Description",
                              "colKeywords=Keywords", "colAdobeCat=Adobe Category",
                              "colShutter1=Shutter Category 1", "colShutter2=Shutter Category 2",
                              "colFileName= hidden"}));
        QStringList menu;
        // Separators are written as "-", so the comparison checks where the menu is divided as
        // well as the item texts.
        for (const QAction* action : t->PopupMenu1->actions())
            menu << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(menu,
                 QStringList({"Tag selected file", "-", "Save row to batch summary",
                              "Save all rows to batch summary", "-", "Delete selected row", "-",
                              "Clear tags for selected file", "Clear all tags", "Clear list"}));
        QCOMPARE(t->OpenPictureDialog2.title, QStringLiteral("Choose images"));
        QVERIFY(t->OpenPictureDialog2.multiSelect);
        // The request component starts at temperature 0.75, and FCurrentBatchRowIndex starts at
        // -1.
        QCOMPARE(t->CloudAI1->settings.temperature, 0.75);
        QCOMPARE(t->FCurrentBatchRowIndex, -1);
    }

    // The agencies' own names; Shutterstock knows its symbols category as "Signs/Symbols".
    void categoryListsAsDelivered() {
        ProgramFixture program;
        program.create();
        const QStringList adobe = itemsOf(frmTaggerPro->AdobeCategory);
        // 21 items in the first category list and 26 in each paired list, with fixed entries at
        // the ends and at a few inner positions.
        QCOMPARE(adobe.size(), 21);
        QCOMPARE(adobe.front(), QStringLiteral("Animals"));
        QCOMPARE(adobe.at(4), QStringLiteral("The Environment"));
        QCOMPARE(adobe.back(), QStringLiteral("Travel"));
        // The video tagger's second paired combo is checked too, so both windows carry the
        // corrected spelling.
        for (QComboBox* combo : {frmTaggerPro->ShutterCategory1, frmTaggerPro->ShutterCategory2,
                                 frmAIVidTagger->ShutterCategory2}) {
            const QStringList shutter = itemsOf(combo);
            QCOMPARE(shutter.size(), 26);
            QCOMPARE(shutter.at(9), QStringLiteral("Food and Drink"));
            QCOMPARE(shutter.at(21), QStringLiteral("Signs/Symbols"));
            // The misspelled form must not appear as an item.
            QVERIFY(!shutter.contains(QStringLiteral("Sings/Symbols")));
            QCOMPARE(shutter.back(), QStringLiteral("Vintage"));
        }
        QCOMPARE(itemsOf(frmAIVidTagger->AdobeCategory), adobe);
        // Texts stored or answered with the old spelling name the same category.
        for (const char* old : {"Sings/Symbols", "sings/symbols", " Sings/Symbols "})
            QCOMPARE(tagger::canonicalCategoryName(QLatin1String(old)),
                     QStringLiteral("Signs/Symbols"));
        // The mapping covers only the old spelling, with trimming and any letter case as the three
        // inputs show. A text that only shares a prefix, such as "Signs", is returned unchanged.
        QCOMPARE(tagger::canonicalCategoryName(QStringLiteral("Signs")), QStringLiteral("Signs"));
    }

    void firstShowingWithoutSettingsFile() {
        ProgramFixture program;
        // No settings file: everything below is a built-in default. Deep Vision on locks the model
        // at index 0, the range is 39..42 with maxima 40 and 50, the image column is 64 wide, and
        // the window is 1049x855 at 0,0.
        showTagger(program, QByteArray());
        TfrmTaggerPro* t = frmTaggerPro;
        QCOMPARE(t->AgencyCombo->itemIndex(), 0);
        QCOMPARE(t->AgencyCombo->currentText(), QStringLiteral("Standard"));
        QVERIFY(t->AgenticCombo->isChecked());
        QCOMPARE(t->ModelCombo->itemIndex(), 0);
        QVERIFY(!t->ModelCombo->isEnabled());
        QCOMPARE(t->CloudAI1->settings.geminiModel, QStringLiteral("gemini-3.5-flash"));
        QVERIFY(t->PeopleCheck->isChecked());
        QVERIFY(t->CategoryCheck->isChecked() && t->CategoryCheck->isEnabled());
        QCOMPARE(t->KeysFrom->value(), 39);
        QCOMPARE(t->KeysTo->value(), 42);
        QCOMPARE(t->KeysFrom->maximum(), 40);
        QCOMPARE(t->KeysTo->maximum(), 50);
        QCOMPARE(t->colImage->width(), 64);
        QCOMPARE(t->size(), QSize(1049, 855));
        QCOMPARE(t->pos(), QPoint(0, 0));
        QCOMPARE(t->dxStatusBar1->panelText(TfrmTaggerPro::ActivityPanel),
                 QStringLiteral("Ready ..."));
        for (QComboBox* combo : {t->AdobeCategory, t->ShutterCategory1, t->ShutterCategory2})
            QCOMPARE(combo->currentIndex(), -1);
        QVERIFY(!t->btnOpenGettyEditor->isEnabled());
        QCOMPARE(t->Label7->text(), QStringLiteral("80"));
        QCOMPARE(t->Label12->text(), QStringLiteral("200"));
        QCOMPARE(t->Label9->text(), QStringLiteral("0"));
        QCOMPARE(t->lblAICount->text(), QStringLiteral("0"));
        // AppLocation is the fixture's program folder, so files relative to it land in the test's
        // folder.
        QCOMPARE(t->AppLocation, program.folder.path());
        // Both request timeouts are 180000 ms, that is three minutes.
        QCOMPARE(t->CloudAI1->settings.connectTimeoutMs, 180000);
        QCOMPARE(t->CloudAI1->settings.readTimeoutMs, 180000);
        // No key stored: the message, and requests are not blocked otherwise.
        QCOMPARE(program.dialogs.boxTexts(), QStringList{kNoKeyMessage});
    }

    void storedSettingsAreShown() {
        ProgramFixture program;
        // The stored Left, Top, Width and Height are compared with frameGeometry, so they describe
        // the outer window including its frame.
        showTagger(program, kWithKey + "Counter=7\r\nPeopleCheck=0\r\nKeysFrom=20\r\nKeysTo=30\r\n"
                                       "ImageColumnWidth=90\r\n[frmAITagger]\r\nWidth=1200\r\n"
                                       "Height=900\r\nLeft=30\r\nTop=40\r\n");
        TfrmTaggerPro* t = frmTaggerPro;
        QCOMPARE(t->frameGeometry(), QRect(30, 40, 1200, 900));
        QVERIFY(!t->PeopleCheck->isChecked());
        QCOMPARE(t->KeysFrom->value(), 20);
        QCOMPARE(t->KeysTo->value(), 30);
        // 30 - 2 = 28, the same bound the spin boxes keep when edited.
        QCOMPARE(t->KeysFrom->maximum(), 28);
        QCOMPARE(t->colImage->width(), 90);
        // The stored Counter is shown as the AI counter. Because a key is stored, no box appears.
        QCOMPARE(t->lblAICount->text(), QStringLiteral("7"));
        QCOMPARE(t->CloudAI1->settings.geminiApiKey, QStringLiteral("test-key"));
        QVERIFY(program.dialogs.boxes.isEmpty());
    }

    // Stored values outside what the window allows are brought within it.
    void storedValuesOutOfRange_data() {
        // Traced rows, with a keyword limit of 50. KeysTo 70 is held at 50 and KeysFrom 45 fits
        // under 48. KeysFrom 45 above KeysTo 42 is held at 40. 2 and 3 rise to the minima 8 and
        // 10, and a width of 10 gives 64. Text that does not parse falls back to 39 and 42.
        QTest::addColumn<QByteArray>("keys");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("imageWidth");
        QTest::newRow("upper count above the keyword limit")
            << QByteArray("KeysFrom=45\r\nKeysTo=70\r\n") << 45 << 50 << 64;
        QTest::newRow("lower count above the upper one")
            << QByteArray("KeysFrom=45\r\nKeysTo=42\r\n") << 40 << 42 << 64;
        QTest::newRow("below the minima")
            << QByteArray("KeysFrom=2\r\nKeysTo=3\r\nImageColumnWidth=10\r\n") << 8 << 10 << 64;
        QTest::newRow("not numbers")
            << QByteArray("KeysFrom=many\r\nKeysTo=\r\n") << 39 << 42 << 64;
    }
    void storedValuesOutOfRange() {
        QFETCH(QByteArray, keys);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, imageWidth);
        ProgramFixture program;
        showTagger(program, kWithKey + keys);
        QCOMPARE(frmTaggerPro->KeysFrom->value(), from);
        QCOMPARE(frmTaggerPro->KeysTo->value(), to);
        // In every row the lower maximum is the final upper count minus 2.
        QCOMPARE(frmTaggerPro->KeysFrom->maximum(), to - 2);
        QCOMPARE(frmTaggerPro->colImage->width(), imageWidth);
    }

    // Stored Getty agency, with and without Deep Vision and with the category switch stored on.
    void storedGettyAgency_data() {
        QTest::addColumn<QByteArray>("keys");
        QTest::addColumn<bool>("modelEnabled");
        QTest::addColumn<bool>("categoryChecked");
        QTest::newRow("with Deep Vision")
            << QByteArray("AgencyIndex=1\r\nCategoryCheck=0\r\n") << false << false;
        QTest::newRow("without Deep Vision")
            << QByteArray("AgencyIndex=1\r\nAgenticChecked=0\r\nCategoryCheck=0\r\n") << true
            << false;
        QTest::newRow("categories stored on")
            << QByteArray("AgencyIndex=1\r\nAgenticChecked=0\r\nCategoryCheck=1\r\n") << true
            << true;
    }
    // With agency 1 the category switch is always disabled, but its check comes from the stored
    // CategoryCheck. The model is always index 0 and gemini-3.5-flash, locked only when Deep
    // Vision is on, which is the default when AgenticChecked is absent.
    void storedGettyAgency() {
        QFETCH(QByteArray, keys);
        QFETCH(bool, modelEnabled);
        QFETCH(bool, categoryChecked);
        ProgramFixture program;
        showTagger(program, kWithKey + keys);
        TfrmTaggerPro* t = frmTaggerPro;
        QCOMPARE(t->AgencyCombo->itemIndex(), 1);
        QVERIFY(!t->CategoryCheck->isEnabled());
        QCOMPARE(t->CategoryCheck->isChecked(), categoryChecked);
        QVERIFY(t->btnOpenGettyEditor->isEnabled());
        QCOMPARE(t->ModelCombo->itemIndex(), 0);
        QCOMPARE(t->ModelCombo->isEnabled(), modelEnabled);
        QCOMPARE(t->CloudAI1->settings.geminiModel, QStringLiteral("gemini-3.5-flash"));
    }

    void apiKeyOnEveryShowing_data() {
        // No key, or the word "No", shows the box and leaves the component's earlier key in place.
        // An empty key shows no box and replaces the component key with an empty one. Any other
        // value is passed on as is.
        QTest::addColumn<QByteArray>("keys");
        QTest::addColumn<bool>("message");
        QTest::addColumn<QString>("componentKey");
        QTest::newRow("no key stored") << QByteArray() << true << "earlier";
        QTest::newRow("key stored as No")
            << QByteArray("[AISettings]\r\nGeminiKey=No\r\n") << true << "earlier";
        QTest::newRow("empty key") << QByteArray("[AISettings]\r\nGeminiKey=\r\n") << false << "";
        QTest::newRow("a key") << QByteArray("[AISettings]\r\nGeminiKey=abc\r\n") << false << "abc";
    }
    void apiKeyOnEveryShowing() {
        QFETCH(QByteArray, keys);
        QFETCH(bool, message);
        QFETCH(QString, componentKey);
        ProgramFixture program;
        program.create();
        // The component key is set before the showing, so each row can tell whether the showing
        // overwrote it.
        frmTaggerPro->CloudAI1->settings.geminiApiKey = QStringLiteral("earlier");
        showTagger(program, keys);
        QCOMPARE(program.dialogs.boxTexts(), message ? QStringList{kNoKeyMessage} : QStringList{});
        QCOMPARE(frmTaggerPro->CloudAI1->settings.geminiApiKey, componentKey);
        // A key entered in the settings dialog applies from the next showing.
        frmTaggerPro->close();
        Form1->APIKey = QStringLiteral("entered-later");
        frmTaggerPro->show();
        QCOMPARE(frmTaggerPro->CloudAI1->settings.geminiApiKey, QStringLiteral("entered-later"));
    }

    // The caps are the limits loaded at start; the counters follow the limits of the moment.
    void editorCapsKeepTheLimitsLoadedAtStart() {
        ProgramFixture program;
        program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), {});
        program.writeSettings(kWithKey + "[TextMax]\r\nTitle=100\r\nDescription=150\r\n");
        program.start();
        Form1->TitleMax = 60; // changed in the settings dialog before the tagger is opened
        Form1->DescriptionMax = 120;
        frmTaggerPro->show();
        // Field caps keep the [TextMax] values read at start (100 and 150), while the counters
        // show Form1's current limits (60 and 120).
        QCOMPARE(frmTaggerPro->edtTitle->maxLength(), 100);
        QCOMPARE(frmTaggerPro->memDescription->maxLength(), 150);
        QCOMPARE(frmTaggerPro->Label7->text(), QStringLiteral("60"));
        QCOMPARE(frmTaggerPro->Label12->text(), QStringLiteral("120"));
        frmTaggerPro->close();
        Form1->TitleMax = 40;
        frmTaggerPro->show();
        // After another showing with TitleMax 40, the cap is still 100 but the counter follows the
        // new limit of 40.
        QCOMPARE(frmTaggerPro->edtTitle->maxLength(), 100);
        QCOMPARE(frmTaggerPro->Label7->text(), QStringLiteral("40"));
    }

    void closeWritesEveryKeyInOrder() {
        ProgramFixture program;
        // The file starts with a comment line and two keys. The close must keep both, add the
        // tagger's keys after them in [AISettings], and put [frmAITagger] last.
        showTagger(program, "; my notes\r\n[AISettings]\r\nGeminiKey=k\r\nCounter=3\r\n");
        TfrmTaggerPro* t = frmTaggerPro;
        t->AgenticCombo->setChecked(false);
        t->PeopleCheck->setChecked(false);
        t->KeysTo->setValue(30);
        t->colImage->setWidth(100);
        t->ExitBtn->click();
        QVERIFY(!t->isVisible());
        QCOMPARE(
            program.settings(), QByteArray("; my notes\r\n[AISettings]\r\nGeminiKey=k\r\n"
                                           "Counter=3\r\n") +
                                    [] {
                                        // The values read back as agency 0, Deep Vision 0, model
                                        // 0, people 0, categories 1, KeysFrom 28 (39 held at 30 -
                                        // 2 once KeysTo is 30), KeysTo 30 and width 100.
                                        QByteArray keys =
                                            taggerKeys("0", "0", "0", "0", "1", 28, 30, 100);
                                        // [AISettings] keys join their section; the
                                        // window's own section comes last.
                                        const int split = keys.indexOf("AgencyIndex");
                                        // The part from "AgencyIndex" on goes into [AISettings]. A
                                        // blank line follows, then the [frmAITagger] header with
                                        // the geometry.
                                        return keys.mid(split) + "\r\n" + keys.left(split);
                                    }());
    }

    void closeWritesIntoANewFile() {
        ProgramFixture program;
        showTagger(program, QByteArray());
        frmTaggerPro->close();
        // With no file, the close writes [frmAITagger] first, then a blank line and a new
        // [AISettings] section holding the defaults. No key line is written.
        QCOMPARE(program.settings(),
                 taggerKeys("0", "1", "0", "1", "1", 39, 42, 64)
                     .replace("AgencyIndex", "\r\n[AISettings]\r\nAgencyIndex"));
    }

    // Typed texts are no items; a close keeps -1 and the next showing reads it back.
    void typedChooserTextsAreStoredAsMinusOne() {
        ProgramFixture program;
        showTagger(program, kWithKey + "AgenticChecked=0\r\n");
        TfrmTaggerPro* t = frmTaggerPro;
        // Deep Vision is off, so the typed agency text changes only the agency and not the model,
        // which is saved as 0.
        t->AgencyCombo->lineEdit()->selectAll();
        QTest::keyClicks(t->AgencyCombo->lineEdit(), QStringLiteral("Alamy"));
        t->close();
        const QByteArray saved = program.settings();
        QVERIFY(saved.contains("AgencyIndex=-1\r\n"));
        QVERIFY(saved.contains("ModelIndex=0\r\n"));
        t->show();
        // Only the index is stored, so the reopened chooser has index -1 and no text. The typed
        // word itself is not kept.
        QCOMPARE(t->AgencyCombo->itemIndex(), -1);
        QCOMPARE(t->AgencyCombo->currentText(), QString());
    }

    void closeDeletesTheUploadImage() {
        ProgramFixture program;
        showTagger(program);
        const QString upload = TfrmTaggerPro::uploadImagePath();
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QVERIFY(picture.save(program.folder.file(QStringLiteral("leaf.jpg"))));
        // Loading an image makes the upload copy at uploadImagePath(), which the close then
        // deletes after writing the settings.
        frmTaggerPro->LoadImageForTagging(program.folder.file(QStringLiteral("leaf.jpg")));
        QVERIFY(QFile::exists(upload));
        frmTaggerPro->close();
        QVERIFY(!QFile::exists(upload));
        QVERIFY(program.settings().contains("[frmAITagger]"));
        // Closing again with the file gone deletes nothing and reports nothing.
        frmTaggerPro->show();
        frmTaggerPro->close();
        QVERIFY(program.dialogs.boxTexts(platform::BoxKind::Error).isEmpty());
    }

    // A settings file that cannot be written is reported; the window closes all the same and
    // the upload image, which the failed step came before, stays.
    void closeWithUnwritableSettings() {
        ProgramFixture program;
        showTagger(program);
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        QVERIFY(picture.save(program.folder.file(QStringLiteral("rock.png"))));
        frmTaggerPro->LoadImageForTagging(program.folder.file(QStringLiteral("rock.png")));
        // A directory with the settings file's name makes the write fail, which also shows the
        // settings live in SpellIni.ini in the program folder.
        QVERIFY(QFile::remove(program.folder.file(QStringLiteral("SpellIni.ini"))));
        QVERIFY(QDir(program.folder.path()).mkdir(QStringLiteral("SpellIni.ini")));
        frmTaggerPro->ExitBtn->click();
        QVERIFY(!frmTaggerPro->isVisible());
        const QStringList errors = program.dialogs.boxTexts(platform::BoxKind::Error);
        // Exactly one error box appears for the failed write.
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors.front().startsWith(QStringLiteral("Unable to write to ")));
        QVERIFY(QFile::exists(TfrmTaggerPro::uploadImagePath()));
    }

    // When the program ends with the tagger open, the tagger keeps its keys and its upload
    // image as they were, even if the platform closes every window on its way out.
    void programEndingWithTheTaggerOpen() {
        ProgramFixture program;
        showTagger(program);
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkBlue);
        QVERIFY(picture.save(program.folder.file(QStringLiteral("sea.png"))));
        frmTaggerPro->LoadImageForTagging(program.folder.file(QStringLiteral("sea.png")));
        QVERIFY(program.close());
        QApplication::closeAllWindows();
        // Neither the window's section nor its [AISettings] keys appear. So after the program has
        // ended, the close that closeAllWindows brings writes nothing.
        QVERIFY(!program.settings().contains("frmAITagger"));
        QVERIFY(!program.settings().contains("AgencyIndex"));
        QVERIFY(QFile::exists(TfrmTaggerPro::uploadImagePath()));
    }

    void helpOpensTheTaggingPage() {
        ProgramFixture program;
        // The shell records each target it is asked to open. After the click it must hold only the
        // path of the help index file.
        RecordingShell shell;
        program.folder.write(QStringLiteral("Help/AI_Tagging/index.html"), "<html></html>");
        showTagger(program);
        frmTaggerPro->btnHelp->click();
        QCOMPARE(shell.targets,
                 QStringList{program.folder.file(QStringLiteral("Help/AI_Tagging/index.html"))});
    }

    void numberFormatIsSetForTheProgram() {
        ProgramFixture program;
        program.create();
        // The program sets the default locale to use "." as the decimal point and "," for
        // grouping. For example, 1234567.25 with two decimals gives "1,234,567.25".
        QCOMPARE(QLocale().decimalPoint(), QStringLiteral("."));
        QCOMPARE(QLocale().groupSeparator(), QStringLiteral(","));
        QCOMPARE(QLocale().toString(1234567.25, 'f', 2), QStringLiteral("1,234,567.25"));
    }

    void videoTaggerOnlyCloses() {
        ProgramFixture program;
        program.create();
        TfrmAIVidTagger* v = frmAIVidTagger;
        QCOMPARE(v->windowTitle(), QStringLiteral("AI Video Tagger"));
        // The temperature runs from 0.7 to 0.85 in steps of 0.01 and starts at 0.75, the same
        // temperature the image tagger's component uses.
        QCOMPARE(v->Temperature->minimum(), 0.7);
        QCOMPARE(v->Temperature->maximum(), 0.85);
        QCOMPARE(v->Temperature->singleStep(), 0.01);
        QCOMPARE(v->Temperature->value(), 0.75);
        QCOMPARE(v->Temperature->decimals(), 2);
        QCOMPARE(v->edtConcept->maxLength(), 150);
        // The video tagger has no model chooser, no popup menu and no request component.
        QVERIFY(!v->findChild<QObject*>(QStringLiteral("ModelCombo")));
        QVERIFY(!v->findChild<QObject*>(QStringLiteral("PopupMenu1")));
        QVERIFY(!v->findChild<QObject*>(QStringLiteral("CloudAI1")));
        // Eight columns with the file-name column hidden, matching the image tagger's table.
        QCOMPARE(v->cxTableView1->columns().size(), 8);
        QVERIFY(!v->colFileName->isVisible());

        v->show();
        QVERIFY(v->isVisible());
        // Nothing reacts but the platform itself: choosing Getty changes nothing else.
        v->AgencyCombo->setItemIndex(1);
        QVERIFY(v->CategoryCheck->isEnabled() && v->CategoryCheck->isChecked());
        QVERIFY(!v->btnOpenGettyEditor->isEnabled());
        v->ExitBtn->click();
        QVERIFY(!v->isVisible());
        // Showing and closing the video tagger writes no settings file and shows no box.
        QVERIFY(!program.folder.exists(QStringLiteral("SpellIni.ini")));
        QVERIFY(program.dialogs.boxes.isEmpty());
    }
};

// QTEST_MAIN supplies main() for this test class. The moc include is required because the Q_OBJECT
// class is defined in this .cpp file.
QTEST_MAIN(TestTaggerWindow)
#include "tst_tagger_window.moc"
