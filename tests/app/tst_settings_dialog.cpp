// The settings dialog: what it shows, what each group's Apply and Reset change, and where.
#include "ProgramFixture.h"
#include "RecordingShell.h"

#include "keyword_db/SettingsUnit.h"
#include "keyword_db/Unit1.h"
#include "platform/dataset/Dataset.h"
#include "platform/grid/DBGrid.h"
#include "platform/widgets/ColorShape.h"
#include "platform/widgets/LinkLabel.h"
#include "platform/widgets/LookAndFeel.h"
#include "tagger/AITaggerPro.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace {
// The selection-row colour in force on a fresh start with the Calmness style; the style reset
// returns both the grid and the dialog's swatch to it.
const QColor kDefaultRow(206, 223, 214);

// Like the ribbon tests' start, but it also shows the settings dialog. The dialog's fields are
// filled from the values in force each time it is shown.
void startWith(ProgramFixture& program, const QByteArray& settings = QByteArray()) {
    program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), {});
    if (!settings.isEmpty())
        program.writeSettings(settings);
    program.start();
    SettingsFrm->show();
}

// Looks up a control of type T by object name inside the settings dialog. A missing name ends the
// whole run through qFatal instead of returning null.
template <typename T> T* control(const char* name) {
    T* found = SettingsFrm->findChild<T*>(QLatin1String(name));
    if (!found)
        qFatal("control %s is missing", name);
    return found;
}

QPushButton* button(const char* name) {
    return control<QPushButton>(name);
}

// Replaces a spin box's value the way a user would: select all, type the digits, then Tab so focus
// leaves and the box takes the typed text. For example, typing 100 over 80 leaves 100.
void typeNumber(QSpinBox* box, int value) {
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QString::number(value));
    QTest::keyClick(box, Qt::Key_Tab);
}

// Rebuilds the colour from red, green and blue only, so comparisons ignore alpha and colour spec.
QColor rgb(const QColor& c) {
    return QColor(c.red(), c.green(), c.blue());
}
} // namespace

class TestSettingsDialog : public QObject {
    Q_OBJECT
private slots:
    // The look and feel is set up once for the run. The palette is reset to Calmness before each
    // test, so a style applied in one test does not reach the next.
    void initTestCase() { platform::initLookAndFeel(QStringLiteral("Calmness")); }
    void init() { platform::setSkinPalette(QStringLiteral("Calmness")); }

    void showsTheSettingsInForce() {
        ProgramFixture program;
        startWith(program, "[AISettings]\r\nGeminiKey=secret-key\r\n");
        QCOMPARE(control<QSpinBox>("TitleMax")->value(), 80);
        QCOMPARE(control<QSpinBox>("DescriptionMax")->value(), 200);
        QCOMPARE(control<QSpinBox>("TagsMax")->value(), 50);
        QCOMPARE(control<QComboBox>("StyleCombo")->currentText(), QStringLiteral("Calmness"));
        QCOMPARE(rgb(control<platform::ColorShape>("Shape1")->color()), kDefaultRow);
        QCOMPARE(control<QSpinBox>("FontSizeEdit")->value(), 10);
        QCOMPARE(control<QComboBox>("FontStyleEdit")->currentText(), QStringLiteral("Regular"));
        QCOMPARE(rgb(control<platform::ColorShape>("FontColorShape")->color()), QColor(0, 0, 0));
        // The stored key is in force, but the key field is shown empty.
        QVERIFY(control<QLineEdit>("edtAPIKey")->text().isEmpty());
        QCOMPARE(control<QComboBox>("StyleCombo")->count(), 4);
        QCOMPARE(control<QComboBox>("StyleCombo")->itemText(2), QStringLiteral("Office Colorful"));
    }

    // Values from the settings file outside a field's range are shown within it.
    void settingsOutsideTheRangesAreShownWithinThem() {
        ProgramFixture program;
        // Title 5 lies below its field's range and Description 900 above it. Size 12 is shown as
        // 10, and the lower-case "bold" is matched to "Bold".
        startWith(program, "[TextMax]\r\nTitle=5\r\nDescription=900\r\n[Annotation]\r\n"
                           "FontSize=12\r\nFontStyle=bold\r\nFontColor=1122867\r\n");
        // The main window keeps the raw 5 until Apply, which then writes the value shown, 10.
        QCOMPARE(Form1->TitleMax, 5);
        QCOMPARE(control<QSpinBox>("TitleMax")->value(), 10);
        QCOMPARE(control<QSpinBox>("DescriptionMax")->value(), 500);
        QCOMPARE(control<QSpinBox>("FontSizeEdit")->value(), 10);
        QCOMPARE(control<QComboBox>("FontStyleEdit")->currentText(), QStringLiteral("Bold"));
        // 1122867 is 0x112233, read with red in the lowest byte, giving red 0x33, green 0x22 and
        // blue 0x11.
        QCOMPARE(rgb(control<platform::ColorShape>("FontColorShape")->color()),
                 QColor(0x33, 0x22, 0x11));
        // cxButton2 applies the limits group.
        button("cxButton2")->click();
        QCOMPARE(Form1->TitleMax, 10);
        QCOMPARE(Form1->DescriptionMax, 500);
    }

    void limitsApplyToTheCounters() {
        ProgramFixture program;
        startWith(program);
        Form1->cxTextEdit1->setText(QStringLiteral("Old harbour"));
        typeNumber(control<QSpinBox>("TitleMax"), 100);
        typeNumber(control<QSpinBox>("DescriptionMax"), 300);
        typeNumber(control<QSpinBox>("TagsMax"), 40);
        QCOMPARE(Form1->TitleMax, 80); // nothing applies before Apply
        button("cxButton2")->click();
        QCOMPARE(Form1->TitleMax, 100);
        QCOMPARE(Form1->DescriptionMax, 300);
        QCOMPARE(Form1->KeywordsMax, 40);
        // The counter labels show the applied maxima.
        QCOMPARE(Form1->Label7->text(), QStringLiteral("100"));
        QCOMPARE(Form1->Label12->text(), QStringLiteral("300"));
        QCOMPARE(Form1->Label9->text(), QStringLiteral("40"));
        QCOMPARE(Form1->cxTextEdit1->maxLength(), 80); // the input cap stays as loaded

        // "Reset to default" puts the defaults into the fields only.
        button("cxButton5")->click();
        QCOMPARE(control<QSpinBox>("TitleMax")->value(), 80);
        QCOMPARE(control<QSpinBox>("DescriptionMax")->value(), 200);
        QCOMPARE(control<QSpinBox>("TagsMax")->value(), 50);
        // The reset touched only the fields, so the applied 100 stays in force.
        QCOMPARE(Form1->TitleMax, 100);

        // Unapplied edits are gone at the next showing.
        SettingsFrm->close();
        // Showing again refills every field from the values in force, so the reset defaults are
        // gone.
        SettingsFrm->show();
        QCOMPARE(control<QSpinBox>("TitleMax")->value(), 100);
    }

    void styleApplyReachesEveryWindow() {
        ProgramFixture program;
        startWith(program);
        // The fixture's colour dialog will return this colour, alpha 128 included; the swatch then
        // holds it without the alpha.
        program.dialogs.chooseNextColor(QColor(10, 20, 30, 128));
        button("cxButton4")->click();
        QCOMPARE(control<platform::ColorShape>("Shape1")->color(), QColor(10, 20, 30));
        QCOMPARE(rgb(Form1->cxGrid1->selectionColor()), kDefaultRow); // not applied yet
        control<QComboBox>("StyleCombo")->setCurrentText(QStringLiteral("Office White"));
        // cxButton3 applies the style group, setting the palette name and the grid's selection
        // colour together.
        button("cxButton3")->click();

        QCOMPARE(platform::skinPaletteName(), QStringLiteral("Office White"));
        QCOMPARE(Form1->cxGrid1->selectionColor(), QColor(10, 20, 30));
        // Read straight after Apply, this is the new application palette.
        const QColor window = QApplication::palette().color(QPalette::Window);
        // Windows take the new palette as soon as the event loop runs after the click.
        QCoreApplication::processEvents();
        QCOMPARE(Form1->palette().color(QPalette::Window), window);
        QCOMPARE(frmTaggerPro->palette().color(QPalette::Window), window);
        QCOMPARE(SettingsFrm->palette().color(QPalette::Window), window);

        // A second Apply from an already changed style still switches the palette.
        control<QComboBox>("StyleCombo")->setCurrentText(QStringLiteral("Office Colorful"));
        button("cxButton3")->click();
        QCOMPARE(platform::skinPaletteName(), QStringLiteral("Office Colorful"));
    }

    void resetStyleAppliesAtOnce() {
        ProgramFixture program;
        startWith(program);
        program.dialogs.chooseNextColor(QColor(200, 0, 0));
        button("cxButton4")->click();
        control<QComboBox>("StyleCombo")->setCurrentText(QStringLiteral("Clearness"));
        button("cxButton3")->click();
        QCOMPARE(platform::skinPaletteName(), QStringLiteral("Clearness"));

        // Unlike the limits reset, cxButton6 applies at once: the palette, the grid colour, the
        // swatch and the combo all return to Calmness and the default row.
        button("cxButton6")->click();
        QCOMPARE(platform::skinPaletteName(), QStringLiteral("Calmness"));
        QCOMPARE(rgb(Form1->cxGrid1->selectionColor()), kDefaultRow);
        QCOMPARE(rgb(control<platform::ColorShape>("Shape1")->color()), kDefaultRow);
        QCOMPARE(control<QComboBox>("StyleCombo")->currentText(), QStringLiteral("Calmness"));
    }

    void changedColourWithoutApplyIsForgotten() {
        ProgramFixture program;
        startWith(program);
        program.dialogs.chooseNextColor(QColor(1, 2, 3));
        button("cxButton4")->click();
        // cxButton1 closes the dialog without applying, so the grid keeps its colour and the
        // chosen swatch colour is not shown at the next showing.
        button("cxButton1")->click();
        QVERIFY(!SettingsFrm->isVisible());
        QCOMPARE(rgb(Form1->cxGrid1->selectionColor()), kDefaultRow);
        SettingsFrm->show();
        QCOMPARE(rgb(control<platform::ColorShape>("Shape1")->color()), kDefaultRow);
    }

    // The grid colour's dialog opens with the colour it last held; the annotation's with the
    // annotation colour being edited.
    void colourDialogPresets() {
        ProgramFixture program;
        startWith(program, "[Annotation]\r\nFontColor=255\r\n");
        program.dialogs.chooseNextColor(QColor(0, 128, 0));
        button("cxButton4")->click();
        // std::nullopt makes the dialog return no colour. colorDialogs records each dialog's
        // preset in opening order: entry 1 is the green chosen by the first, and entry 2 is stored
        // colour 255, which is red in the lowest byte, opaque.
        program.dialogs.chooseNextColor(std::nullopt);
        button("cxButton4")->click();
        program.dialogs.chooseNextColor(std::nullopt);
        button("cxButton8")->click();
        QCOMPARE(program.dialogs.colorDialogs.size(), 3);
        QCOMPARE(program.dialogs.colorDialogs.at(1), QColor(0, 128, 0));
        QCOMPARE(program.dialogs.colorDialogs.at(2), QColor(255, 0, 0));
        QCOMPARE(program.dialogs.colorDialogs.at(2).alpha(), 255);
        // The cancelled annotation dialog leaves the swatch at the stored red.
        QCOMPARE(rgb(control<platform::ColorShape>("FontColorShape")->color()), QColor(255, 0, 0));
    }

    void annotationStyleApplyAndReset() {
        ProgramFixture program;
        startWith(program);
        typeNumber(control<QSpinBox>("FontSizeEdit"), 8);
        control<QComboBox>("FontStyleEdit")->setCurrentText(QStringLiteral("Bold and Italic"));
        program.dialogs.chooseNextColor(QColor(10, 20, 30));
        button("cxButton8")->click();
        QCOMPARE(Form1->AnnotationFontSize, quint8(10)); // not applied yet
        button("cxButton7")->click();
        QCOMPARE(Form1->AnnotationFontSize, quint8(8));
        QCOMPARE(Form1->AnnotationFontStyle, QStringLiteral("Bold and Italic"));
        // The colour is stored as red + green*256 + blue*65536: 10 + 5120 + 1966080 = 1971210, the
        // value the close writes.
        QCOMPARE(Form1->AnnotationFontColor, 10 + 20 * 256 + 30 * 65536);

        // cxButton9 resets only the annotation fields; the applied size 8 stays in force.
        button("cxButton9")->click();
        QCOMPARE(control<QSpinBox>("FontSizeEdit")->value(), 10);
        QCOMPARE(control<QComboBox>("FontStyleEdit")->currentText(), QStringLiteral("Regular"));
        QCOMPARE(rgb(control<platform::ColorShape>("FontColorShape")->color()), QColor(0, 0, 0));
        QCOMPARE(Form1->AnnotationFontSize, quint8(8));

        // The applied style is what the close writes.
        SettingsFrm->close();
        // close() returns true once the program has closed and written its settings.
        QVERIFY(program.close());
        const QByteArray ini = program.settings();
        QVERIFY(ini.contains("FontSize=8"));
        QVERIFY(ini.contains("FontStyle=Bold and Italic"));
        QVERIFY(ini.contains("FontColor=1971210"));
    }

    void apiKeyIsTakenAsTypedAndNeverShownBack() {
        ProgramFixture program;
        startWith(program, "[AISettings]\r\nGeminiKey=stored-key\r\n");
        QLineEdit* key = control<QLineEdit>("edtAPIKey");
        key->setFocus();
        // Leading and trailing spaces are kept in the applied key.
        QTest::keyClicks(key, QStringLiteral("  new key "));
        button("cxButton10")->click();
        QCOMPARE(Form1->APIKey, QStringLiteral("  new key "));

        SettingsFrm->close();
        SettingsFrm->show();
        QCOMPARE(key->text(), QStringLiteral("  new key ")); // what was typed, not the stored one

        // Clearing the field and applying empties the key, and the close then writes the key with
        // no value.
        key->clear();
        button("cxButton10")->click();
        QCOMPARE(Form1->APIKey, QString());
        SettingsFrm->close();
        QVERIFY(program.close());
        QVERIFY(program.settings().contains("GeminiKey=\r\n"));
    }

    void resetAICounterReachesTheTagger() {
        ProgramFixture program;
        startWith(program, "[AISettings]\r\nCounter=41\r\n");
        QCOMPARE(Form1->AICounter, 41);
        auto* counter = frmTaggerPro->findChild<QLabel*>(QStringLiteral("lblAICount"));
        QVERIFY(counter);
        // What the tagger showed at its last showing.
        counter->setText(QStringLiteral("41"));
        // The reset zeroes the counter and rewrites the tagger's label even though the tagger
        // stays hidden.
        button("btnResetAICount")->click();
        QCOMPARE(Form1->AICounter, 0);
        QVERIFY(!frmTaggerPro->isVisible());
        QCOMPARE(counter->text(), QStringLiteral("0"));
    }

    void linkOpensTheKeyPageSilently() {
        ProgramFixture program;
        RecordingShell shell;
        startWith(program);
        auto* link = control<platform::LinkLabel>("LinkLabel1");
        QCOMPARE(link->text(), QStringLiteral("CLICK HERE"));
        QTest::mouseClick(link, Qt::LeftButton);
        QCOMPARE(shell.targets, QStringList{TSettingsFrm::apiKeyPage()});
        // The page is a static https address on the settings form.
        QVERIFY(TSettingsFrm::apiKeyPage().startsWith(QStringLiteral("https://")));

        // With the shell failing, the link is still requested a second time, and no box appears.
        shell.failWith(31);
        QTest::mouseClick(link, Qt::LeftButton);
        QCOMPARE(shell.targets.size(), 2);
        QVERIFY(program.dialogs.boxes.isEmpty());
    }
};

QTEST_MAIN(TestSettingsDialog)
#include "tst_settings_dialog.moc"
