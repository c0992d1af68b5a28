// The rules that keep the tagger's prompt settings consistent, and the window's small
// commands: "Defaults", "Clear input fields", the copy buttons, the popup guard and the
// file-name label.
#include "FakeGemini.h"
#include "ProgramFixture.h"
#include "TaggerDriver.h"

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

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

namespace {
// Starts the program on an empty keyword database with a settings file holding a key, then shows
// the tagger. extraKeys are appended right after the key line, so they land in [AISettings] and
// each must end in "\r\n". processEvents lets work queued by the showing finish before the test
// reads the window.
void showTagger(ProgramFixture& program, const QByteArray& extraKeys = QByteArray()) {
    program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), {});
    program.writeSettings("[AISettings]\r\nGeminiKey=test-key\r\n" + extraKeys);
    program.start();
    frmTaggerPro->show();
    QCoreApplication::processEvents();
}

// Types into a spin box and confirms with Enter, as the user does.
void typeValue(QSpinBox* spin, int value) {
    // Ctrl+A selects the whole current text, so the typed digits replace the value instead of
    // being inserted into it. Enter then commits the edit as a user would.
    spin->setFocus();
    QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(spin, QString::number(value));
    QTest::keyClick(spin, Qt::Key_Return);
}

// Selects the combo's editable text and types over it key by key, so the line edit's text-change
// handling runs as it does for a user. The combo must be editable, because QComboBox::lineEdit()
// returns null otherwise.
void typeText(QComboBox* combo, const QString& text) {
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), text);
}

} // namespace

using tagger_driver::rightClickOpensMenu;

// Each slot builds its own ProgramFixture and shows the tagger afresh. So no chooser state carries
// over between slots, and every check reads the global frmTaggerPro.
class TestTaggerRules : public QObject {
    Q_OBJECT
private slots:
    // The lighter model forces the Standard agency, which brings categories back.
    void modelAgencyCategoryCascade() {
        // Agency index 1 with Deep Vision off is the one stored state that leaves the model
        // chooser open. That lets the test pick the lighter model while agency 1 is active.
        ProgramFixture program;
        showTagger(program, "AgencyIndex=1\r\nAgenticChecked=0\r\n");
        TfrmTaggerPro* t = frmTaggerPro;
        QVERIFY(t->ModelCombo->isEnabled());
        t->ModelCombo->setCurrentIndex(1); // chosen from the list
        // The chosen item is mapped to the request component's model name, so the check is made on
        // CloudAI1 and not only on the combo.
        QCOMPARE(t->CloudAI1->settings.geminiModel, QStringLiteral("gemini-3.1-flash-lite"));
        QCOMPARE(t->AgencyCombo->itemIndex(), 0);
        QCOMPARE(t->AgencyCombo->currentText(), QStringLiteral("Standard"));
        // Under Standard the category switch is checked and enabled again and the corrections
        // button is disabled. The model chooser stays enabled because Deep Vision is off.
        QVERIFY(t->CategoryCheck->isChecked() && t->CategoryCheck->isEnabled());
        QVERIFY(!t->btnOpenGettyEditor->isEnabled());
        QVERIFY(t->ModelCombo->isEnabled());

        // Back to Getty: the model returns to the full one and is locked.
        t->AgencyCombo->setCurrentIndex(1);
        // Agency 1 resets the model to index 0 even though Deep Vision is off. The request model
        // changes with it, so the lighter model and agency 1 can never be active together.
        QCOMPARE(t->ModelCombo->itemIndex(), 0);
        QVERIFY(!t->ModelCombo->isEnabled());
        QCOMPARE(t->CloudAI1->settings.geminiModel, QStringLiteral("gemini-3.5-flash"));
        // Agency 1 both unchecks and disables the category switch, the reverse of what Standard
        // does.
        QVERIFY(!t->CategoryCheck->isChecked() && !t->CategoryCheck->isEnabled());
        QVERIFY(t->btnOpenGettyEditor->isEnabled());
    }

    // With Deep Vision off and ModelIndex=1 stored, the window opens on the lighter model with the
    // chooser enabled. So the forced change to index 0 below can only come from checking Deep
    // Vision.
    void deepVisionLocksTheModel() {
        ProgramFixture program;
        showTagger(program, "AgenticChecked=0\r\nModelIndex=1\r\n");
        TfrmTaggerPro* t = frmTaggerPro;
        QCOMPARE(t->ModelCombo->itemIndex(), 1);
        QVERIFY(t->ModelCombo->isEnabled());
        QCOMPARE(t->CloudAI1->settings.geminiModel, QStringLiteral("gemini-3.1-flash-lite"));
        // click() toggles the check box as a user would, so its change handler runs. Checking it
        // forces model index 0 and locks the chooser.
        t->AgenticCombo->click();
        QVERIFY(t->AgenticCombo->isChecked());
        QCOMPARE(t->ModelCombo->itemIndex(), 0);
        QVERIFY(!t->ModelCombo->isEnabled());
        QCOMPARE(t->CloudAI1->settings.geminiModel, QStringLiteral("gemini-3.5-flash"));
        // Under Standard, unchecking Deep Vision releases the chooser again.
        t->AgenticCombo->click();
        QVERIFY(t->ModelCombo->isEnabled());

        // In Getty mode unchecking leaves the model locked.
        t->AgencyCombo->setCurrentIndex(1);
        t->AgenticCombo->click();
        t->AgenticCombo->click();
        // The chooser stays locked because agency 1 locks it on its own, independent of Deep
        // Vision.
        QVERIFY(!t->AgenticCombo->isChecked());
        QVERIFY(!t->ModelCombo->isEnabled());
    }

    // Leaving Getty mode checks "Detect categories" again, whatever it was before.
    void standardAgencyChecksCategoriesAgain() {
        ProgramFixture program;
        showTagger(program);
        TfrmTaggerPro* t = frmTaggerPro;
        // Unchecking first shows that the check below comes from the agency change and not from
        // the switch's earlier state.
        t->CategoryCheck->setChecked(false);
        t->AgencyCombo->setCurrentIndex(1);
        t->AgencyCombo->setCurrentIndex(0);
        QVERIFY(t->CategoryCheck->isChecked());
        // Choosing the agency it already has runs nothing.
        t->CategoryCheck->setChecked(false);
        t->AgencyCombo->setItemIndex(0);
        // setItemIndex with the index the combo already has emits no change, so the switch keeps
        // the state set just before.
        QVERIFY(!t->CategoryCheck->isChecked());
    }

    void typedAgencyText() {
        ProgramFixture program;
        // AgenticChecked is not stored, so Deep Vision starts checked (the default
        // firstShowingWithoutSettingsFile expects). That is why the model stays locked after the
        // agency leaves index 1.
        showTagger(program, "AgencyIndex=1\r\n");
        TfrmTaggerPro* t = frmTaggerPro;
        typeText(t->AgencyCombo, QStringLiteral("Alamy"));
        // A text matching no item gives index -1 but keeps the typed text. Any agency other than
        // index 1 is handled like Standard: categories on, corrections button off.
        QCOMPARE(t->AgencyCombo->itemIndex(), -1);
        QCOMPARE(t->AgencyCombo->currentText(), QStringLiteral("Alamy"));
        QVERIFY(t->CategoryCheck->isChecked() && t->CategoryCheck->isEnabled());
        QVERIFY(!t->btnOpenGettyEditor->isEnabled());
        // Deep Vision is on, so the model stays locked.
        QVERIFY(!t->ModelCombo->isEnabled());
        // Typing an item's name, in any letter case, chooses that item.
        typeText(t->AgencyCombo, QStringLiteral("getty images"));
        // The match ignores letter case, so "getty images" selects item 1 and its rules apply
        // again.
        QCOMPARE(t->AgencyCombo->itemIndex(), 1);
        QVERIFY(t->btnOpenGettyEditor->isEnabled());
    }

    void typedModelText() {
        ProgramFixture program;
        // Deep Vision is off, so the model chooser is enabled and can be typed into while agency 1
        // is active.
        showTagger(program, "AgencyIndex=1\r\nAgenticChecked=0\r\n");
        TfrmTaggerPro* t = frmTaggerPro;
        QVERIFY(t->ModelCombo->isEnabled());
        // Under agency 1 the model starts as gemini-3.5-flash. Typing "gemini-x" matches no item,
        // giving index -1. The request then gets the lighter model name and, as with picking that
        // model from the list, the agency is pulled back to 0.
        typeText(t->ModelCombo, QStringLiteral("gemini-x"));
        QCOMPARE(t->ModelCombo->itemIndex(), -1);
        QCOMPARE(t->CloudAI1->settings.geminiModel, QStringLiteral("gemini-3.1-flash-lite"));
        QCOMPARE(t->AgencyCombo->itemIndex(), 0);
        QVERIFY(t->CategoryCheck->isChecked() && t->CategoryCheck->isEnabled());
        // Every further change of the typed text applies the rule again.
        t->AgencyCombo->setItemIndex(-1);
        QTest::keyClick(t->ModelCombo->lineEdit(), Qt::Key_Y);
        QCOMPARE(t->AgencyCombo->itemIndex(), 0);
    }

    void keysToLoweredAndRaised() {
        ProgramFixture program;
        showTagger(program);
        TfrmTaggerPro* t = frmTaggerPro;
        // KeysFrom's maximum is always KeysTo minus 2. Typing 20 sets the maximum to 18 and pulls
        // the default lower count of 39 down to 18.
        typeValue(t->KeysTo, 20);
        QCOMPARE(t->KeysTo->value(), 20);
        QCOMPARE(t->KeysFrom->value(), 18);
        QCOMPARE(t->KeysFrom->maximum(), 18);
        // Up at the maximum cannot go past 18.
        QTest::keyClick(t->KeysFrom, Qt::Key_Up);
        QCOMPARE(t->KeysFrom->value(), 18);
        // Raising KeysTo to 30 lifts the maximum to 28 but leaves the lower count at 18. The bound
        // only ever lowers it.
        typeValue(t->KeysTo, 30);
        QCOMPARE(t->KeysFrom->value(), 18);
        QCOMPARE(t->KeysFrom->maximum(), 28);
        typeValue(t->KeysFrom, 25);
        QCOMPARE(t->KeysFrom->value(), 25);
        // The upper count cannot pass the keyword limit.
        typeValue(t->KeysTo, 45);
        QCOMPARE(t->KeysTo->value(), 45);
        // PageUp in a QSpinBox steps by ten single steps: 45 + 10 would be 55, so the value is
        // held at the maximum of 50.
        QTest::keyClick(t->KeysTo, Qt::Key_PageUp);
        QCOMPARE(t->KeysTo->value(), 50);
    }

    void shutterstockPairRule_data() {
        // batch sets FIsBatchProcessing before the last change. changeSecond picks which of the
        // two paired combos is changed to match the other.
        QTest::addColumn<bool>("batch");
        QTest::addColumn<bool>("changeSecond");
        QTest::newRow("second follows first") << false << true;
        QTest::newRow("first follows second") << false << false;
        QTest::newRow("during a batch") << true << true;
    }
    void shutterstockPairRule() {
        QFETCH(bool, batch);
        QFETCH(bool, changeSecond);
        ProgramFixture program;
        showTagger(program);
        TfrmTaggerPro* t = frmTaggerPro;
        QComboBox* kept = changeSecond ? t->ShutterCategory1 : t->ShutterCategory2;
        QComboBox* changed = changeSecond ? t->ShutterCategory2 : t->ShutterCategory1;
        // Both combos first get different categories (15 and 3), so the only duplicate is the one
        // made below.
        kept->setCurrentIndex(15);
        changed->setCurrentIndex(3);
        QCOMPARE(changed->currentIndex(), 3);
        // The flag is set after the first two selections, so only the final, duplicating change
        // sees it.
        t->FIsBatchProcessing = batch;
        changed->setCurrentIndex(15);
        QCOMPARE(kept->currentIndex(), 15);
        // Outside a batch, choosing the category the other combo holds clears the changed combo to
        // -1 while the kept one is untouched. During a batch the duplicate is accepted.
        QCOMPARE(changed->currentIndex(), batch ? 15 : -1);
    }

    void defaultsInGettyMode() {
        ProgramFixture program;
        // Agency 1 with Deep Vision and people counting off, so the test can tell which settings
        // "Defaults" resets and which it leaves alone.
        showTagger(program, "AgencyIndex=1\r\nAgenticChecked=0\r\nPeopleCheck=0\r\n");
        TfrmTaggerPro* t = frmTaggerPro;
        typeValue(t->KeysTo, 20);
        t->dsampleCombo->setCurrentIndex(2);
        t->edtConcept->setPlainText(QStringLiteral("wedding"));
        t->edtAddKeywords->setText(QStringLiteral("bride"));
        t->edtExcludeKeywords->setText(QStringLiteral("groom"));
        // cxButton3 is "Defaults". It checks people counting, sets the range 39..42 (so KeysFrom's
        // maximum becomes 40) and the resize to 1024, and empties the concept, include and exclude
        // fields.
        t->cxButton3->click();
        QVERIFY(t->PeopleCheck->isChecked());
        QVERIFY(t->CategoryCheck->isChecked());
        // The category switch is checked but stays disabled, because agency 1 is kept.
        QVERIFY(!t->CategoryCheck->isEnabled());
        QCOMPARE(t->KeysFrom->value(), 39);
        QCOMPARE(t->KeysTo->value(), 42);
        QCOMPARE(t->KeysFrom->maximum(), 40);
        QCOMPARE(t->dsampleCombo->currentText(), QStringLiteral("1024"));
        QVERIFY(t->edtConcept->toPlainText().isEmpty());
        QVERIFY(t->edtAddKeywords->text().isEmpty() && t->edtExcludeKeywords->text().isEmpty());
        // Agency, Deep Vision and model are not part of the reset.
        QCOMPARE(t->AgencyCombo->itemIndex(), 1);
        QVERIFY(!t->AgenticCombo->isChecked());
        QCOMPARE(t->ModelCombo->itemIndex(), 0);
    }

    // With a keyword limit below the default range, "Defaults" stays within the limit.
    void defaultsUnderALowKeywordLimit() {
        ProgramFixture program;
        program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), {});
        // A [TextMax] Keywords limit of 30 caps KeysTo. When "Defaults" asks for 39..42, KeysTo is
        // held at 30, the lower bound becomes 30 - 2 = 28, and 39 is held at 28.
        program.writeSettings("[AISettings]\r\nGeminiKey=k\r\nKeysFrom=12\r\nKeysTo=20\r\n"
                              "[TextMax]\r\nKeywords=30\r\n");
        program.start();
        frmTaggerPro->show();
        frmTaggerPro->cxButton3->click();
        QCOMPARE(frmTaggerPro->KeysTo->value(), 30);
        QCOMPARE(frmTaggerPro->KeysFrom->value(), 28);
        QCOMPARE(frmTaggerPro->KeysFrom->maximum(), 28);
    }

    void clearInputs() {
        ProgramFixture program;
        showTagger(program);
        TfrmTaggerPro* t = frmTaggerPro;
        // The name is set before the image because the file-name label shows FCurrentFileNameOnly
        // when a picture arrives. That gives the clear a non-empty label to empty.
        t->FCurrentFileNameOnly = QStringLiteral("boat.jpg");
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        t->cxImage1->setImage(picture);
        t->edtTitle->setText(QStringLiteral("Boat"));
        t->memDescription->setPlainText(QStringLiteral("A boat"));
        t->memKeywords->setPlainText(QStringLiteral("boat, sea"));
        t->cxCheckEdit->setText(QStringLiteral("sea"));
        t->AdobeCategory->setCurrentIndex(1);
        t->ShutterCategory1->setCurrentIndex(1);
        t->ShutterCategory2->setCurrentIndex(2);
        // The counter labels get non-default texts so that their reset is visible.
        t->Label7->setText(QStringLiteral("76"));
        t->Label9->setText(QStringLiteral("2"));
        t->ProgressBar1->setVisible(true);
        t->ProgressBar1->setMarquee(true);
        // A visible progress bar with its marquee running and a busy status text must all be
        // undone by the clear.
        t->dxStatusBar1->setPanelText(TfrmTaggerPro::ActivityPanel,
                                      QStringLiteral("Analyzing image..."));
        t->KeysTo->setValue(30);
        t->cxTableView1->appendRecord();

        t->ClearInputBtn->click();
        QVERIFY(t->cxImage1->isEmpty());
        QCOMPARE(t->lblFileName->text(), QString());
        QVERIFY(t->edtTitle->text().isEmpty() && t->memDescription->toPlainText().isEmpty());
        QVERIFY(t->memKeywords->plainText().isEmpty() && t->cxCheckEdit->text().isEmpty());
        for (QComboBox* combo : {t->AdobeCategory, t->ShutterCategory1, t->ShutterCategory2})
            QCOMPARE(combo->currentIndex(), -1);
        QVERIFY(!t->ProgressBar1->isVisible());
        QVERIFY(!t->ProgressBar1->marqueeRunning());
        QCOMPARE(t->dxStatusBar1->panelText(TfrmTaggerPro::ActivityPanel),
                 QStringLiteral("Ready ..."));
        // The counters return to the texts a fresh showing gives (80, 200 and 0, as
        // firstShowingWithoutSettingsFile also expects), and focus moves to the title field.
        QCOMPARE(t->Label7->text(), QStringLiteral("80"));
        QCOMPARE(t->Label12->text(), QStringLiteral("200"));
        QCOMPARE(t->Label9->text(), QStringLiteral("0"));
        QCOMPARE(t->focusWidget(), static_cast<QWidget*>(t->edtTitle));
        // Prompt settings and the batch list stay.
        QCOMPARE(t->KeysTo->value(), 30);
        QCOMPARE(t->cxTableView1->recordCount(), 1);
    }

    // Every showing clears the editing fields, also while a request is under way, and keeps
    // the batch list.
    void showingAgainClearsTheEditors() {
        ProgramFixture program;
        showTagger(program);
        TfrmTaggerPro* t = frmTaggerPro;
        // A batch row is added before the window is hidden, to show that a later showing keeps it.
        t->cxTableView1->appendRecord();
        t->close();
        // The fields are changed while the window is hidden, so only the showing itself can have
        // emptied them.
        t->edtTitle->setText(QStringLiteral("left over"));
        t->ProgressBar1->setVisible(true);
        t->ProgressBar1->setMarquee(true);
        t->show();
        QVERIFY(t->edtTitle->text().isEmpty());
        QVERIFY(!t->ProgressBar1->isVisible());
        QCOMPARE(t->cxTableView1->recordCount(), 1);
    }

    void copyButtons_data() {
        // Each row names a copy button by object name, the text put into its field, and the
        // expected clipboard text. The empty rows check that copying an empty field still replaces
        // the earlier clipboard text.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("clipboard");
        QTest::newRow("title") << "btnTitleCopy"
                               << "Red boat"
                               << "Red boat";
        QTest::newRow("description") << "btnDescriptionCopy"
                                     << "A red boat.\nOn the sea."
                                     << "A red boat.\nOn the sea.";
        QTest::newRow("keywords") << "btnKeywordsCopy"
                                  << "boat, red, sea"
                                  << "boat, red, sea";
        QTest::newRow("empty title") << "btnTitleCopy"
                                     << ""
                                     << "";
        QTest::newRow("empty keywords") << "btnKeywordsCopy"
                                        << ""
                                        << "";
    }
    void copyButtons() {
        QFETCH(QString, button);
        QFETCH(QString, text);
        QFETCH(QString, clipboard);
        ProgramFixture program;
        showTagger(program);
        TfrmTaggerPro* t = frmTaggerPro;
        // Only the field under test gets the row's text and the others get "other", so a button
        // that copied the wrong field would fail the comparison.
        t->edtTitle->setText(button == "btnTitleCopy" ? text : QStringLiteral("other"));
        t->memDescription->setPlainText(button == "btnDescriptionCopy" ? text : "other");
        t->memKeywords->setPlainText(button == "btnKeywordsCopy" ? text : "other");
        t->memKeywords->selectAll();
        t->memKeywords->setSelBold(true); // marks are not copied
        // The clipboard is preset, so the empty rows can see it being overwritten.
        QApplication::clipboard()->setText(QStringLiteral("stale"));
        t->findChild<QToolButton*>(button)->click();
        QCOMPARE(QApplication::clipboard()->text(), clipboard);
        // The copy is plain text only, with no HTML part, so the bold marking set in memKeywords
        // does not travel.
        QVERIFY(!QApplication::clipboard()->mimeData()->hasHtml());
    }

    void popupGuard() {
        // The fake reply is held back, so the request stays in flight until release() and the menu
        // can be checked while it runs.
        FakeGemini gemini(GeminiReply::text(QStringLiteral("{}")).heldBack());
        ProgramFixture program;
        showTagger(program);
        TfrmTaggerPro* t = frmTaggerPro;
        QVERIFY(!rightClickOpensMenu(t)); // empty list
        t->cxTableView1->appendRecord();
        // The batch list's menu opens only once the list has a row.
        QVERIFY(rightClickOpensMenu(t));
        QImage picture(20, 10, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        t->cxImage1->setImage(picture);
        // cxButton5 is "AI Tagging". With an image loaded it starts a request.
        t->cxButton5->click();
        QVERIFY(!rightClickOpensMenu(t)); // a request runs
        // Waits, for up to 60 s, until the fake has received the request. Releasing any earlier
        // could not hold it back.
        QTRY_COMPARE_WITH_TIMEOUT(gemini.heldCount(), 1, 60000);
        gemini.release();
        QTRY_VERIFY_WITH_TIMEOUT(!t->requestRunning(), 60000);
        QVERIFY(rightClickOpensMenu(t));
        // The whole run, including the held request, shows no message box.
        QVERIFY(program.dialogs.boxes.isEmpty());
    }

    void fileNameLabelFollowsThePicture() {
        ProgramFixture program;
        showTagger(program);
        TfrmTaggerPro* t = frmTaggerPro;
        // The label shows FCurrentFileNameOnly whenever the image box receives a picture. It is
        // emptied both by a null image and by clear().
        t->FCurrentFileNameOnly = QStringLiteral("harbour.png");
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        t->cxImage1->setImage(picture);
        QCOMPARE(t->lblFileName->text(), QStringLiteral("harbour.png"));
        t->cxImage1->setImage(QImage());
        QCOMPARE(t->lblFileName->text(), QString());
        t->cxImage1->setImage(picture);
        t->cxImage1->clear();
        QCOMPARE(t->lblFileName->text(), QString());
    }
};

// QTEST_MAIN supplies main(), creating the QApplication and running every private slot. The moc
// include is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestTaggerRules)
#include "tst_tagger_rules.moc"
