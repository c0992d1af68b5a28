// The keyboard as a user moves through the windows: Tab and Shift+Tab leave every text box
// instead of typing into it, and walk each window's controls in the order they are seen.
#include "ProgramFixture.h"
#include "WindowsByName.h"

#include "keyword_db/AboutUnit.h"
#include "keyword_db/BackupUnit.h"
#include "keyword_db/GroupUnit.h"
#include "keyword_db/SettingsUnit.h"
#include "keyword_db/Unit1.h"
#include "platform/dataset/Dataset.h"
#include "platform/grid/DBGrid.h"
#include "platform/richtext/RichEdit.h"
#include "platform/widgets/CardPanel.h"
#include "platform/widgets/Memo.h"
#include "platform/widgets/TableView.h"
#include "tagger/AITaggerPro.h"
#include "tagger/AIVidTagger.h"
#include "tagger/DictEditUnit.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

namespace {

// "Deep Vision" off, so that the tagger's model chooser takes part.
const QByteArray kSettings = "[AISettings]\r\nGeminiKey=test-key\r\nAgenticChecked=0\r\n";

QWidget* child(QWidget* window, const QString& name) {
    QWidget* found = window->findChild<QWidget*>(name);
    if (!found)
        qWarning("no control %s", qPrintable(name));
    return found;
}

// The control a focused widget belongs to: itself, or the nearest named widget around it
// (the text field inside a combo or a spin box).
QString controlName(QWidget* focused, QWidget* window) {
    for (QWidget* w = focused; w && w != window; w = w->parentWidget()) {
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
            return w->objectName();
    }
    return QStringLiteral("?");
}

// Presses Tab (or Shift+Tab) where the window's focus is and returns the control it went to.
QString pressTab(QWidget* window, bool back = false) {
    QWidget* focused = window->focusWidget();
    if (!focused)
        return QString();
    if (back)
        QTest::keyClick(focused, Qt::Key_Backtab, Qt::ShiftModifier);
    else
        QTest::keyClick(focused, Qt::Key_Tab);
    return controlName(window->focusWidget(), window);
}

// Tab from `start` until the focus comes back to it: the controls visited, in order.
QStringList tabCycle(QWidget* window, QWidget* start) {
    start->setFocus(Qt::OtherFocusReason);
    const QString first = controlName(start, window);
    QStringList visited{first};
    for (int step = 0; step < 60; ++step) {
        const QString next = pressTab(window);
        if (next == first)
            return visited;
        visited << next;
    }
    visited << QStringLiteral("(no way back)");
    return visited;
}

QString textOf(QWidget* box) {
    if (auto* plain = qobject_cast<QPlainTextEdit*>(box))
        return plain->toPlainText();
    if (auto* rich = qobject_cast<QTextEdit*>(box))
        return rich->toPlainText();
    return QString();
}

} // namespace

class TestTabKeys : public QObject {
    Q_OBJECT
private slots:
    void init() {
        m_program = std::make_unique<ProgramFixture>();
        m_program->makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"),
                                  {{QStringLiteral("Trips"), QStringLiteral("Lisbon"),
                                    QStringLiteral("tram"), QByteArray("Tram")},
                                   {QStringLiteral("Trips"), QStringLiteral("Porto"),
                                    QStringLiteral("river"), QByteArray("River")}});
        m_program->writeSettings(kSettings);
        m_program->start();
    }
    void cleanup() {
        ProgramFixture::hideAllButMain();
        m_program.reset();
    }

    // Tab and Shift+Tab take the focus out of a multi-line box; they type nothing, so its
    // text and the counters beside it stay as they were.
    void tabLeavesTheBox_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("counter"); // empty: none
        QTest::addColumn<QString>("count");   // what the counter reads afterwards
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("previous");
        const auto row = [](const char* name, const QStringList& v) {
            QTest::newRow(name) << v[0] << v[1] << v[2] << v[3] << v[4] << v[5] << v[6];
        };
        row("description",
            {"create", "cxMemo1", "sea", "Label12", "197", "cxRichEdit1", "cxTextEdit1"});
        row("keywords",
            {"create", "cxRichEdit1", "sea, sky", "Label9", "2", "cxCheckEdit", "cxMemo1"});
        row("batch summary",
            {"create", "cxRichEdit2", "A batch", "", "", "cxTextEdit2", "ClearInputBtn"});
        row("tagger description", {"tagger", "memDescription", "sea", "Label12", "197",
                                   "btnKeywordsCopy", "btnDescriptionCopy"});
        // An empty keyword box shows the limit once it is left, whichever way; a typed tab
        // would have counted as one keyword.
        row("tagger keywords, empty",
            {"tagger", "memKeywords", "", "Label9", "50", "cxCheckEdit", "btnKeywordsCopy"});
        row("tagger keywords",
            {"tagger", "memKeywords", "sea, sky", "Label9", "2", "cxCheckEdit", "btnKeywordsCopy"});
        row("concept note",
            {"tagger", "edtConcept", "Harbour at dawn", "", "", "edtAddKeywords", "dsampleCombo"});
    }
    void tabLeavesTheBox() {
        QFETCH(QString, window);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, counter);
        QFETCH(QString, count);
        QFETCH(QString, next);
        QFETCH(QString, previous);
        QWidget* shown = showWindow(window);
        QWidget* edit = child(shown, box);
        QVERIFY(edit);
        auto* label = counter.isEmpty() ? nullptr : shown->findChild<QLabel*>(counter);
        edit->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(edit, typed);
        QCOMPARE(textOf(edit), typed);

        QCOMPARE(pressTab(shown), next);
        QCOMPARE(textOf(edit), typed);
        edit->setFocus(Qt::MouseFocusReason);
        QCOMPARE(pressTab(shown, true), previous);
        QCOMPARE(textOf(edit), typed);
        if (label)
            QCOMPARE(label->text(), count);
    }

    // A tab that comes with pasted text is kept: only the key moves on.
    void pastedTabStays_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("box");
        QTest::newRow("description") << "create"
                                     << "cxMemo1";
        QTest::newRow("keywords") << "create"
                                  << "cxRichEdit1";
        QTest::newRow("batch summary") << "create"
                                       << "cxRichEdit2";
        QTest::newRow("tagger description") << "tagger"
                                            << "memDescription";
        QTest::newRow("tagger keywords") << "tagger"
                                         << "memKeywords";
        QTest::newRow("concept note") << "tagger"
                                      << "edtConcept";
    }
    void pastedTabStays() {
        QFETCH(QString, window);
        QFETCH(QString, box);
        QWidget* shown = showWindow(window);
        QWidget* edit = child(shown, box);
        QVERIFY(edit);
        edit->setFocus(Qt::MouseFocusReason);
        QApplication::clipboard()->setText(QStringLiteral("sea\tsky"));
        QMetaObject::invokeMethod(edit, "paste");
        QCOMPARE(textOf(edit), QStringLiteral("sea\tsky"));
    }

    // Tab walks every window's controls in the order they are seen: row by row, left to
    // right, within each panel, and back to the first. Controls that are no Tab stop (the
    // tagger's keyword box, "Clear input fields" and "Exit", the word-list editor's grids,
    // "Close" and "Save", the summary's search and replace) are passed over.
    void tabOrderFollowsTheWindow_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("cycle");
        QTest::newRow("create card")
            << "create" << QStringList{"cxTextEdit1", "cxMemo1",       "cxRichEdit1", "cxCheckEdit",
                                       "AddBtn",      "ClearInputBtn", "cxRichEdit2", "cxTextEdit2",
                                       "cxTextEdit3", "GroupCombo",    "Button3",     "CancelBtn",
                                       "ExportBtn",   "CheckBox1",     "CheckBox2",   "CheckBox3",
                                       "CheckBox4",   "CheckBox5",     "CheckBox6",   "ExitBtn"};
        QTest::newRow("search card")
            << "search" << QStringList{"cxTextEdit4",  "cxTextEdit5", "cxTextEdit7",
                                       "SelectAllBtn", "cxGrid1",     "SearchEdit1"};
        const QStringList taggerCycle{"btnTitleCopy",
                                      "edtTitle",
                                      "btnDescriptionCopy",
                                      "memDescription",
                                      "btnKeywordsCopy",
                                      "cxCheckEdit",
                                      "AdobeCategory",
                                      "ShutterCategory1",
                                      "ShutterCategory2",
                                      "AddBtn",
                                      "btnUpdateGirdRow",
                                      "btnHelp",
                                      "cxButton4",
                                      "cxButton5",
                                      "AgencyCombo",
                                      "ModelCombo",
                                      "AgenticCombo",
                                      "PeopleCheck",
                                      "CategoryCheck",
                                      "KeysFrom",
                                      "KeysTo",
                                      "dsampleCombo",
                                      "edtConcept",
                                      "edtAddKeywords",
                                      "edtExcludeKeywords",
                                      "cxButton3",
                                      "cxTableView1",
                                      "btnClearList",
                                      "btnLoadImages",
                                      "btnBatchTagging",
                                      "btnCreateCSV"};
        QTest::newRow("tagger") << "tagger" << taggerCycle;
        QStringList videoCycle = taggerCycle;
        videoCycle.replace(videoCycle.indexOf(QStringLiteral("ModelCombo")),
                           QStringLiteral("Temperature"));
        QTest::newRow("video tagger") << "video" << videoCycle;
        QTest::newRow("word lists") << "words" << QStringList{"edtWord",
                                                              "edtWordCorrect",
                                                              "btnAdd",
                                                              "edtBlacklisted",
                                                              "btnAddBlacklisted",
                                                              "btnUpdateSuggest",
                                                              "btnUpdateBlacklist",
                                                              "btnHelp"};
        QTest::newRow("backup") << "backup"
                                << QStringList{"cxButton2", "BackupBtn", "cxButton3", "btnHelp",
                                               "cxButton1"};
        QTest::newRow("groups") << "groups"
                                << QStringList{"FromGroupCombo", "ToGroupCombo", "deleteBtn",
                                               "MoveBtn",        "btnHelp",      "CloseBtn"};
        QTest::newRow("settings") << "settings"
                                  << QStringList{"TitleMax",     "DescriptionMax",  "TagsMax",
                                                 "cxButton5",    "cxButton2",       "cxButton4",
                                                 "StyleCombo",   "cxButton6",       "cxButton3",
                                                 "FontSizeEdit", "FontStyleEdit",   "cxButton8",
                                                 "cxButton9",    "cxButton7",       "edtAPIKey",
                                                 "cxButton10",   "btnResetAICount", "cxButton11",
                                                 "cxButton1"};
    }
    void tabOrderFollowsTheWindow() {
        QFETCH(QString, window);
        QFETCH(QStringList, cycle);
        QWidget* shown = showWindow(window);
        if (window == QLatin1String("groups")) {
            // A listed group as the source enables both commands.
            auto* from = shown->findChild<QComboBox*>(QStringLiteral("FromGroupCombo"));
            QVERIFY(from);
            from->setEditText(QStringLiteral("Trips"));
        }
        QWidget* first = child(shown, cycle.first());
        QVERIFY(first);
        QCOMPARE(tabCycle(shown, first).join(QStringLiteral(", ")),
                 cycle.join(QStringLiteral(", ")));
        // Shift+Tab walks the same way back.
        QStringList back{cycle.first()};
        for (qsizetype i = cycle.size() - 1; i > 0; --i)
            back << pressTab(shown, true);
        QStringList expectedBack{cycle.first()};
        for (qsizetype i = cycle.size() - 1; i > 0; --i)
            expectedBack << cycle.at(i);
        QCOMPARE(back.join(QStringLiteral(", ")), expectedBack.join(QStringLiteral(", ")));
    }

    // On the search card the record grid is one of the stops; there the arrow keys move from
    // record to record.
    void gridIsReachedByTab() {
        QWidget* shown = showWindow(QStringLiteral("search"));
        Form1->SelectAllBtn->setFocus(Qt::OtherFocusReason);
        QCOMPARE(pressTab(shown), QStringLiteral("cxGrid1"));
        QVERIFY(Form1->cxGrid1->hasFocus() || Form1->cxGrid1->isAncestorOf(shown->focusWidget()));
        const QString before = Form1->cxDBLabel1->text();
        QTest::keyClick(shown->focusWidget(), Qt::Key_Down);
        QVERIFY(Form1->cxDBLabel1->text() != before);
        QTest::keyClick(shown->focusWidget(), Qt::Key_Up);
        QCOMPARE(Form1->cxDBLabel1->text(), before);
        QCOMPARE(pressTab(shown), QStringLiteral("SearchEdit1"));
        QCOMPARE(pressTab(shown, true), QStringLiteral("cxGrid1"));
    }

    // With the keyboard in the grid its current row is marked, so the user sees Tab land.
    void focusedGridMarksItsRow() {
        QWidget* shown = showWindow(QStringLiteral("search"));
        shown->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(shown));
        platform::DBGrid* grid = Form1->cxGrid1;
        Form1->SearchEdit1->setFocus(Qt::OtherFocusReason);
        QVERIFY(!grid->hasFocus());
        const QModelIndex current = grid->currentIndex();
        QVERIFY(current.isValid());
        const QRect row = grid->visualRect(current.siblingAtColumn(0))
                              .united(grid->visualRect(current.siblingAtColumn(
                                  grid->model()->columnCount(current.parent()) - 1)));
        const QImage away = grid->viewport()->grab().toImage();
        Form1->SelectAllBtn->setFocus(Qt::OtherFocusReason);
        QCOMPARE(pressTab(shown), QStringLiteral("cxGrid1"));
        QVERIFY(grid->hasFocus());
        QCoreApplication::processEvents();
        const QImage in = grid->viewport()->grab().toImage();
        const qreal ratio = in.devicePixelRatio();
        const QRect pixels(row.topLeft() * ratio, row.size() * ratio);
        QVERIFY(in.copy(pixels) != away.copy(pixels));
    }

    // Tab leaves the tagger's batch list for the buttons under it instead of walking its
    // cells; the arrow keys stay for the rows.
    void tabLeavesTheBatchList() {
        QWidget* shown = showWindow(QStringLiteral("tagger"));
        for (int i = 0; i < 2; ++i)
            frmTaggerPro->cxTableView1->appendRecord();
        frmTaggerPro->cxTableView1->setFocus(Qt::OtherFocusReason);
        frmTaggerPro->cxTableView1->setFocusedRecordIndex(0);
        QCOMPARE(pressTab(shown), QStringLiteral("btnClearList"));
        QCOMPARE(pressTab(shown, true), QStringLiteral("cxTableView1"));
        QTest::keyClick(shown->focusWidget(), Qt::Key_Down);
        QCOMPARE(frmTaggerPro->cxTableView1->focusedRecordIndex(), 1);
    }

private:
    std::unique_ptr<ProgramFixture> m_program;
};

QTEST_MAIN(TestTabKeys)
#include "tst_tab_keys.moc"
