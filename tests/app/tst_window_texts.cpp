// Texts as the windows show them at the default font and size: captions whole and clear of
// their edges, long names and paths readable, one selection look, buttons on one line.
#include "ProgramFixture.h"

#include "keyword_db/BackupUnit.h"
#include "keyword_db/GroupUnit.h"
#include "keyword_db/Unit1.h"
#include "platform/dataset/Dataset.h"
#include "platform/grid/DBGrid.h"
#include "platform/widgets/CardPanel.h"
#include "platform/widgets/ElidedLabel.h"
#include "platform/widgets/LookAndFeel.h"
#include "platform/widgets/TableView.h"
#include "tagger/AITaggerPro.h"
#include "tagger/DictEditUnit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Maps the short window keys used in the data tables to the program's forms and gives nullptr for
// any other key, so each row of captionsFit_data must use one of these five keys.
QWidget* windowNamed(const QString& name) {
    if (name == QLatin1String("main"))
        return Form1;
    if (name == QLatin1String("words"))
        return frmDictEditor;
    if (name == QLatin1String("tagger"))
        return frmTaggerPro;
    if (name == QLatin1String("backup"))
        return BackupForm;
    if (name == QLatin1String("groups"))
        return GroupFrm;
    return nullptr;
}

// Room around a caption so that it does not touch its button's edges.
constexpr int kButtonPadding = 6;

// The same constant is seeded into the database in init and searched for in the group combos, so
// changing it here keeps the two in step.
const QString kLongGroup =
    QStringLiteral("Harbour scenes of the Atlantic coast at dawn, with fishing boats");

} // namespace

// Each test function gets a freshly started program through init and cleanup, so a window moved,
// resized or filled by one test does not carry over into the next.
class TestWindowTexts : public QObject {
    Q_OBJECT
private slots:
    // Runs once before any test, so every window built afterwards is measured under this look and
    // feel.
    void initTestCase() { platform::initLookAndFeel(QStringLiteral("Calmness")); }

    void init() {
        // The database and the settings are both written before start(), so the program finds them
        // when it starts.
        m_program = std::make_unique<ProgramFixture>();
        // Two records are seeded, the first under kLongGroup and the second under "Trips", so the
        // group combos hold at least both names.
        m_program->makeDatabaseAt(
            QStringLiteral("DB/KeywordsDB.db"),
            {{kLongGroup, QStringLiteral("Boats"), QStringLiteral("boat"), QByteArray("Boats")},
             {QStringLiteral("Trips"), QStringLiteral("Porto"), QStringLiteral("river"),
              QByteArray("River")}});
        // The settings are given as INI text with CRLF line ends and one key in the [AISettings]
        // section.
        m_program->writeSettings("[AISettings]\r\nGeminiKey=test-key\r\n");
        m_program->start();
    }
    void cleanup() {
        // Other windows are hidden before the fixture is destroyed, so a window shown by one test
        // is not left open for the next.
        ProgramFixture::hideAllButMain();
        m_program.reset();
    }

    // Fixed captions of status-bar panels are shown whole, and button captions keep some
    // room to their buttons' edges.
    void captionsFit_data() {
        // The row name is the caption being checked; the two columns give the window key and the
        // objectName of the control that shows it.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control");
        QTest::newRow("Dictionary items:") << "words"
                                           << "dxStatusBar1Panel1";
        QTest::newRow("Blacklist items:") << "words"
                                          << "dxStatusBar1Panel3";
        QTest::newRow("Delete record (Ctrl+Del)") << "words"
                                                  << "dxStatusBar1Panel0";
        QTest::newRow("Update blacklist") << "words"
                                          << "btnUpdateBlacklist";
        QTest::newRow("Update dictionary") << "words"
                                           << "btnUpdateSuggest";
        QTest::newRow("Clear input fields") << "main"
                                            << "ClearInputBtn";
        QTest::newRow("Add to database") << "main"
                                         << "Button3";
        QTest::newRow("Database:") << "main"
                                   << "StatusBar1Panel3";
        QTest::newRow("Records:") << "main"
                                  << "StatusBar1Panel5";
        QTest::newRow("tagger's Clear input fields") << "tagger"
                                                     << "ClearInputBtn";
    }
    // A label must hold its whole text inside its contents rect; a button must be as wide as its
    // text plus kButtonPadding on each side, so a caption 100 px wide needs a button of at least
    // 112 px.
    void captionsFit() {
        QFETCH(QString, window);
        QFETCH(QString, control);
        QWidget* shown = windowNamed(window);
        // The main window is switched to its create card before it is shown, so its controls are
        // measured as laid out on that card.
        if (shown == Form1)
            Form1->CardPanel1->setActiveCard(Form1->CreateCard);
        shown->show();
        // Lets the pending show and layout events run, so the sizes read below are final.
        QCoreApplication::processEvents();
        QWidget* widget = shown->findChild<QWidget*>(control);
        QVERIFY(widget);
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            const int needed = label->fontMetrics().horizontalAdvance(label->text());
            QVERIFY2(label->contentsRect().width() >= needed,
                     qPrintable(
                         QStringLiteral("%1 < %2").arg(label->contentsRect().width()).arg(needed)));
        } else {
            // Any control that is not a QLabel must be a QPushButton, or the test fails here.
            auto* button = qobject_cast<QPushButton*>(widget);
            QVERIFY(button);
            const int needed =
                button->fontMetrics().horizontalAdvance(button->text()) + 2 * kButtonPadding;
            QVERIFY2(button->width() >= needed,
                     qPrintable(QStringLiteral("%1 < %2").arg(button->width()).arg(needed)));
        }
    }

    // A long backup location shows its start and its file name with the middle left out;
    // the whole path is in the tooltip and is what the backup uses.
    void longLocationShowsBothEnds() {
        BackupForm->show();
        const QString path =
            QStringLiteral("/home/someone/Pictures/MyQuillmarkBackup_with_a_rather_long_name_"
                           "for_the_archive_folder/Backup_2026.zip");
        // The path is far wider than the label, so the label has to shorten it.
        BackupForm->LocationLabel->setText(path);
        QCoreApplication::processEvents();
        auto* label = qobject_cast<platform::ElidedLabel*>(BackupForm->LocationLabel);
        QVERIFY(label);
        // text() keeps the full path, while shownText() is what the label paints.
        QCOMPARE(label->text(), path);
        const QString shown = label->shownText();
        QVERIFY2(shown != path, qPrintable(shown));
        QVERIFY(shown.startsWith(QStringLiteral("/home/")));
        QVERIFY(shown.endsWith(QStringLiteral("Backup_2026.zip")));
        // The shortened text must still fit inside the label's contents rect.
        QVERIFY(label->fontMetrics().horizontalAdvance(shown) <= label->contentsRect().width());
        // grab() paints the label into a pixmap, and the tooltip is checked only after that paint.
        label->grab(); // drawn once, as on screen
        QCOMPARE(label->toolTip(), path);

        // A short path fits as it is, so it is shown unchanged and the tooltip goes back to empty.
        BackupForm->LocationLabel->setText(QStringLiteral("D:\\Backup.zip"));
        label->grab();
        QCOMPARE(label->shownText(), QStringLiteral("D:\\Backup.zip"));
        QCOMPARE(label->toolTip(), QString());
    }

    // A long group name is listed whole when the list opens, and once chosen the closed
    // combo shows it from its start.
    void longGroupNamesReadWhole_data() {
        QTest::addColumn<QString>("combo");
        QTest::newRow("from") << "FromGroupCombo";
        QTest::newRow("to") << "ToGroupCombo";
    }
    void longGroupNamesReadWhole() {
        QFETCH(QString, combo);
        GroupFrm->show();
        QCoreApplication::processEvents();
        auto* box = GroupFrm->findChild<QComboBox*>(combo);
        QVERIFY(box);
        QVERIFY(box->findText(kLongGroup) >= 0);
        box->showPopup();
        // QTRY_VERIFY keeps processing events until the popup view is visible or its timeout runs
        // out.
        QTRY_VERIFY(box->view()->isVisible());
        const int needed = box->view()->fontMetrics().horizontalAdvance(kLongGroup);
        // The popup's viewport must be at least as wide as the name's advance, so the name is
        // listed without being cut.
        QVERIFY2(box->view()->viewport()->width() >= needed,
                 qPrintable(
                     QStringLiteral("%1 < %2").arg(box->view()->viewport()->width()).arg(needed)));
        box->hidePopup();
        box->setCurrentIndex(box->findText(kLongGroup));
        QCOMPARE(box->currentText(), kLongGroup);
        // lineEdit() is non-null only for an editable combo; a cursor at position 0 means the
        // closed combo shows the name from its first character.
        QCOMPARE(box->lineEdit()->cursorPosition(), 0);
        QCOMPARE(box->toolTip(), kLongGroup);
    }

    // The tagger's batch list selects a row the way the record grid does.
    void oneSelectionLook() {
        // Active and inactive highlight both match the grid's selection colour, so a selected row
        // looks the same whether or not the batch list has focus, and its text keeps the normal
        // text colour.
        const QPalette batch = frmTaggerPro->cxTableView1->palette();
        QCOMPARE(batch.color(QPalette::Active, QPalette::Highlight),
                 Form1->cxGrid1->selectionColor());
        QCOMPARE(batch.color(QPalette::Inactive, QPalette::Highlight),
                 Form1->cxGrid1->selectionColor());
        QCOMPARE(batch.color(QPalette::Active, QPalette::HighlightedText),
                 batch.color(QPalette::Active, QPalette::Text));
    }

    // The create card's "Exit" stands on one line with "Add" and "Add to database".
    void exitStandsOnTheButtonRow_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("designed") << QSize(1072, 767);
        QTest::newRow("larger") << QSize(1400, 900);
    }
    void exitStandsOnTheButtonRow() {
        QFETCH(QSize, size);
        Form1->CardPanel1->setActiveCard(Form1->CreateCard);
        Form1->resize(size);
        QCoreApplication::processEvents();
        // Each button's centre is mapped into Form1's coordinates, so buttons inside different
        // parent widgets are compared in one frame; equal heights mean one row.
        const auto middle = [](const QWidget* w) {
            return w->mapTo(Form1, w->rect().center()).y();
        };
        QCOMPARE(middle(Form1->ExitBtn), middle(Form1->AddBtn));
        QCOMPARE(middle(Form1->Button3), middle(Form1->AddBtn));
    }

private:
    // Created in init and destroyed in cleanup, so it is empty between tests.
    std::unique_ptr<ProgramFixture> m_program;
};

// QTEST_MAIN sets up a QApplication, which the windows need.
QTEST_MAIN(TestWindowTexts)
#include "tst_window_texts.moc"
