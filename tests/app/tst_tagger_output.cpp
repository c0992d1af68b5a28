// The tagger's results in the main window's batch summary: "Add to Batch Summary" from the
// editors, and "Save row" and "Save all rows" from the batch list, line by line and with the
// bold ranges the user sees.
#include "BatchRows.h"
#include "ProgramFixture.h"
#include "RichTextProbe.h"

#include "keyword_db/Unit1.h"
#include "platform/richtext/RichEdit.h"
#include "platform/widgets/CardPanel.h"
#include "platform/widgets/EditListCombo.h"
#include "platform/widgets/Memo.h"
#include "platform/widgets/StatusBar.h"
#include "platform/widgets/TableView.h"
#include "tagger/AITaggerPro.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using platform::BoxKind;

namespace {

// Typed stands for an agency typed into the combo that matches no list entry; Standard and Getty
// are item indexes passed straight to setItemIndex, so their values must follow the combo's item
// order.
enum Agency { Typed = -1, Standard = 0, Getty = 1 };

// For Typed, the combo's edit text is selected and overtyped with "Alamy", and the index is then
// checked to be -1, so the agency is free text. Otherwise the value is taken as an item index.
void chooseAgency(int agency) {
    TfrmTaggerPro* t = frmTaggerPro;
    if (agency == Typed) {
        t->AgencyCombo->lineEdit()->selectAll();
        QTest::keyClicks(t->AgencyCombo->lineEdit(), QStringLiteral("Alamy"));
        QCOMPARE(t->AgencyCombo->itemIndex(), -1);
    } else {
        t->AgencyCombo->setItemIndex(agency);
    }
}

// An empty text clears the combo to index -1, which the rows use for "no category". Any other text
// is looked up with findText. If it is not in the list, findText gives -1 and QVERIFY2 fails with
// the missing text as its message.
void choose(QComboBox* combo, const QString& text) {
    combo->setCurrentIndex(text.isEmpty() ? -1 : combo->findText(text));
    if (!text.isEmpty())
        QVERIFY2(combo->currentIndex() >= 0, qPrintable(text));
}

// The main window's batch summary box. Every block written by "Add to Batch Summary", "Save row"
// and "Save all rows" is checked here.
platform::RichEdit* summary() {
    return Form1->cxRichEdit2;
}

// The bold pieces of the summary's text, in text order.
QStringList boldTexts() {
    // Each bold run gives a start and a length, which cut the piece out of the plain text. A label
    // such as "Adobe Category: " and the value after it therefore show as one bold piece, while
    // the value stays out of the list.
    const QString text = summary()->plainText();
    QStringList pieces;
    for (const auto& [start, length] : probe::runsWhere(*summary(), probe::isBold))
        pieces << text.mid(start, length);
    return pieces;
}

// Adding a block is expected to bring the main window to its create card. The tests compare before
// and after the action to see whether that switch happened.
bool onCreateCard() {
    return Form1->CardPanel1->ActiveCard() == Form1->CreateCard;
}

// Puts text into the summary and selects a part of it in bold, italic and underline.
void summaryWithStyledSelection() {
    // Gives the summary "Hello world" plus a line break, then selects offsets 6 to 11 ("world")
    // and merges bold, italic and underline into that selection. The selection is left in place,
    // so a later action's effect on selected text can be read through formatOfWorld.
    summary()->clearAll();
    summary()->appendLine(QStringLiteral("Hello world"));
    summary()->setSelStart(6);
    summary()->setSelLength(5);
    QTextCharFormat styled;
    styled.setFontWeight(QFont::Bold);
    styled.setFontItalic(true);
    styled.setFontUnderline(true);
    summary()->mergeCurrentCharFormat(styled);
}

// Position 6 is the first letter of "world". With no format found, an empty QTextCharFormat is
// returned, which reads as not bold, not italic and not underlined.
QTextCharFormat formatOfWorld() {
    return probe::formatAt(*summary(), 6).value_or(QTextCharFormat());
}

// An invalid QVariant becomes an empty Cell, meaning no value. A valid one becomes a Cell with its
// text, even an empty string. saveRow relies on this: "" and none in the category cells give
// different output. Every row gets the same image path.
BatchRow rowFrom(const QVariantList& cells) {
    const auto cell = [&cells](int i) -> Cell {
        return cells.at(i).isValid() ? Cell(cells.at(i).toString()) : Cell();
    };
    return BatchRow{
        QStringLiteral("/photos/a.jpg"), cell(0), cell(1), cell(2), cell(3), cell(4), cell(5)};
}

// A default QVariant is invalid, so rowFrom turns it into a cell with no value.
const QVariant none;

} // namespace

// Each test builds its own ProgramFixture and shows the tagger, so the summary, the batch list and
// the recorded message boxes start fresh in every test.
class TestTaggerOutput : public QObject {
    Q_OBJECT
private slots:
    // The first five expected lines are shared: title, empty line, description, empty line,
    // keywords. A trailing "" in the lines column means the last line ends with a line break. In
    // these rows that happens when the secondary category or no category comes last.
    void addToBatchSummary_data() {
        QTest::addColumn<int>("agency");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("categories"); // Adobe, primary, secondary
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("bold");
        const QStringList block{QStringLiteral("BLUE SKY"), "", "A clear day", "", "sky, blue"};
        const QString sky = QStringLiteral("Blue sky");
        QTest::newRow("standard, three categories")
            << int(Standard) << sky << QStringList{"Landscape", "Nature", "Backgrounds/Textures"}
            << block + QStringList{"", "Adobe Category: Landscape", "Shutterstock Primary: Nature",
                                   "Shutterstock Secondary: Backgrounds/Textures", ""}
            << QStringList{"BLUE SKY", "Adobe Category: ", "Shutterstock Primary: ",
                           "Shutterstock Secondary: "};
        // The last category line stays open: no line break after it.
        QTest::newRow("standard, Adobe only")
            << int(Standard) << sky << QStringList{"Landscape", "", ""}
            << block + QStringList{"", "Adobe Category: Landscape"}
            << QStringList{"BLUE SKY", "Adobe Category: "};
        // When the block ends on the Adobe or primary category line, that line stays open, so no
        // "" follows it.
        QTest::newRow("standard, Adobe and primary")
            << int(Standard) << sky << QStringList{"Landscape", "Nature", ""}
            << block + QStringList{"", "Adobe Category: Landscape", "Shutterstock Primary: Nature"}
            << QStringList{"BLUE SKY", "Adobe Category: ", "Shutterstock Primary: "};
        // With only the secondary category chosen, the block skips the empty Adobe and primary
        // lines and ends with a line break, hence the final "".
        QTest::newRow("standard, secondary only")
            << int(Standard) << sky << QStringList{"", "", "Nature"}
            << block + QStringList{"", "Shutterstock Secondary: Nature", ""}
            << QStringList{"BLUE SKY", "Shutterstock Secondary: "};
        // With no category, the keyword line is closed by a break and nothing follows it.
        QTest::newRow("standard, no category")
            << int(Standard) << sky << QStringList{"", "", ""} << block + QStringList{""}
            << QStringList{"BLUE SKY"};
        // Only the letters a to z are upper-cased: "café au lait" becomes "CAFé AU LAIT", and é is
        // kept as it was.
        QTest::newRow("only a to z upper-cased")
            << int(Standard) << QStringLiteral("café au lait") << QStringList{"", "", ""}
            << QStringList{"CAFé AU LAIT", "", "A clear day", "", "sky, blue", ""}
            << QStringList{"CAFé AU LAIT"};
        // Getty titles stay as typed; chosen categories are written in any agency.
        QTest::newRow("getty") << int(Getty) << sky
                               << QStringList{"Landscape", "Nature", "Backgrounds/Textures"}
                               << QStringList{"Blue sky",
                                              "",
                                              "A clear day",
                                              "",
                                              "sky, blue",
                                              "",
                                              "Adobe Category: Landscape",
                                              "Shutterstock Primary: Nature",
                                              "Shutterstock Secondary: Backgrounds/Textures",
                                              ""}
                               << QStringList{"Blue sky", "Adobe Category: ",
                                              "Shutterstock Primary: ", "Shutterstock Secondary: "};
        // A typed agency keeps the title as typed, like Getty. No category lines appear only
        // because none was chosen in this row.
        QTest::newRow("typed agency")
            << int(Typed) << sky << QStringList{"", "", ""}
            << QStringList{"Blue sky", "", "A clear day", "", "sky, blue", ""}
            << QStringList{"Blue sky"};
    }
    // The activity panel is set to "Done" first, so the test can see Add reset it to "Ready ...".
    // The checks cover the summary text, the bold pieces, the card switch, the absence of any
    // message box, and the cleared editors.
    void addToBatchSummary() {
        QFETCH(int, agency);
        QFETCH(QString, title);
        QFETCH(QStringList, categories);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, bold);
        ProgramFixture program;
        showTagger(program);
        TfrmTaggerPro* t = frmTaggerPro;
        // Before Add, the main window must not already be on the create card; otherwise the later
        // onCreateCard check would prove nothing.
        QVERIFY(!onCreateCard());
        chooseAgency(agency);
        t->edtTitle->setText(title);
        t->memDescription->setPlainText(QStringLiteral("A clear day"));
        t->memKeywords->setPlainText(QStringLiteral("sky, blue"));
        choose(t->AdobeCategory, categories.at(0));
        choose(t->ShutterCategory1, categories.at(1));
        choose(t->ShutterCategory2, categories.at(2));
        t->dxStatusBar1->setPanelText(TfrmTaggerPro::ActivityPanel, QStringLiteral("Done"));

        QTest::mouseClick(t->AddBtn, Qt::LeftButton);

        QCOMPARE(probe::lines(*summary()), lines);
        QCOMPARE(boldTexts(), bold);
        QVERIFY(onCreateCard());
        // A successful add shows no message box at all.
        QVERIFY(program.dialogs.boxes.isEmpty());
        // The tagger's editing fields are cleared for the next image.
        QCOMPARE(t->edtTitle->text(), QString());
        QCOMPARE(t->memDescription->toPlainText(), QString());
        QCOMPARE(t->memKeywords->plainText(), QString());
        QCOMPARE(t->AdobeCategory->currentIndex(), -1);
        QCOMPARE(t->ShutterCategory1->currentIndex(), -1);
        QCOMPARE(t->ShutterCategory2->currentIndex(), -1);
        QCOMPARE(t->dxStatusBar1->panelText(TfrmTaggerPro::ActivityPanel),
                 QStringLiteral("Ready ..."));
    }

    // The separator follows the summary's end: an open category line is closed by it, a
    // closed line gets an empty line first.
    void blocksFollowOneAnother() {
        ProgramFixture program;
        showTagger(program);
        TfrmTaggerPro* t = frmTaggerPro;
        // Add clears the editors each time, so every call fills title, description and keywords
        // again. Only the first call picks an Adobe category; choose with an empty text leaves the
        // others at -1.
        const auto add = [t](const QString& title, const QString& adobe) {
            t->edtTitle->setText(title);
            t->memDescription->setPlainText(QStringLiteral("d"));
            t->memKeywords->setPlainText(QStringLiteral("k"));
            choose(t->AdobeCategory, adobe);
            QTest::mouseClick(t->AddBtn, Qt::LeftButton);
        };
        add(QStringLiteral("one"), QStringLiteral("Landscape"));
        add(QStringLiteral("two"), QString());
        add(QStringLiteral("three"), QString());
        // Block one ends open on its Adobe line, so "-----" follows on the very next line. Block
        // two ends with a break after "k", which leaves one empty line before the next "-----".
        // Block three ends the same way.
        QCOMPARE(probe::lines(*summary()),
                 QStringList({"ONE",   "",      "d", "",  "k", "",  "Adobe Category: Landscape",
                              "-----", "TWO",   "",  "d", "",  "k", "",
                              "-----", "THREE", "",  "d", "",  "k", ""}));
        QCOMPARE(boldTexts(), QStringList({"ONE", "Adobe Category: ", "TWO", "THREE"}));
    }

    // Each row leaves exactly one of the three texts empty, while the other two are filled.
    void addNeedsAllThreeTexts_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("keywords");
        QTest::newRow("no title") << ""
                                  << "d"
                                  << "k";
        QTest::newRow("no description") << "t"
                                        << ""
                                        << "k";
        QTest::newRow("no keywords") << "t"
                                     << "d"
                                     << "";
    }
    void addNeedsAllThreeTexts() {
        QFETCH(QString, title);
        QFETCH(QString, description);
        QFETCH(QString, keywords);
        ProgramFixture program;
        showTagger(program);
        TfrmTaggerPro* t = frmTaggerPro;
        // "kept" is already in the summary, so a refused Add can be shown to append nothing.
        // appendLine adds a break, which gives the expected lines "kept" and "".
        summary()->appendLine(QStringLiteral("kept"));
        t->edtTitle->setText(title);
        t->memDescription->setPlainText(description);
        t->memKeywords->setPlainText(keywords);
        choose(t->AdobeCategory, QStringLiteral("Travel"));

        QTest::mouseClick(t->AddBtn, Qt::LeftButton);

        // The refusal is one plain message box with no position recorded (an empty optional).
        QCOMPARE(program.dialogs.boxTexts(), QStringList{"Please enter all fields!"});
        QCOMPARE(program.dialogs.boxes.first().kind, BoxKind::Plain);
        QCOMPARE(program.dialogs.boxes.first().topLeft, std::optional<QPoint>());
        QCOMPARE(probe::lines(*summary()), QStringList({"kept", ""}));
        QVERIFY(!onCreateCard());
        QCOMPARE(t->edtTitle->text(), title);
        QCOMPARE(t->memDescription->toPlainText(), description);
        QCOMPARE(t->memKeywords->plainText(), keywords);
        // Refusal leaves every input, including the chosen category, as the user set it.
        QCOMPARE(t->AdobeCategory->currentText(), QStringLiteral("Travel"));
    }

    // A single space counts as text for Add: no message box appears and the spaces are written as
    // they are. Compare saveAllRowsWithoutCompleteRow, where rows holding only blanks are skipped.
    void blanksAreText() {
        ProgramFixture program;
        showTagger(program);
        TfrmTaggerPro* t = frmTaggerPro;
        t->edtTitle->setText(QStringLiteral(" "));
        t->memDescription->setPlainText(QStringLiteral(" "));
        t->memKeywords->setPlainText(QStringLiteral(" "));
        QTest::mouseClick(t->AddBtn, Qt::LeftButton);
        QVERIFY(program.dialogs.boxes.isEmpty());
        QCOMPARE(probe::lines(*summary()), QStringList({" ", "", " ", "", " ", ""}));
    }

    // The description "A fox\nin snow" comes out as two summary lines. The category cells are
    // either texts (possibly "") or none, and rowFrom keeps these two apart.
    void saveRow_data() {
        QTest::addColumn<int>("agency");
        QTest::addColumn<QVariantList>("cells"); // title, description, keywords, 3 categories
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("bold");
        const QVariantList answered{"Red fox", "A fox\nin snow",   "fox, snow",
                                    "Animals", "Animals/Wildlife", "Nature"};
        const QStringList block{"RED FOX", "", "A fox", "in snow", "", "fox, snow"};
        QTest::newRow("standard with categories")
            << int(Standard) << answered
            << block + QStringList{"", "Adobe Category: Animals",
                                   "Shutterstock Primary: Animals/Wildlife",
                                   "Shutterstock Secondary: Nature", ""}
            << QStringList{"RED FOX", "Adobe Category: ", "Shutterstock Primary: ",
                           "Shutterstock Secondary: "};
        // Tagged with "Detect categories" off: the category cells hold empty texts.
        QTest::newRow("standard, empty category texts")
            << int(Standard) << QVariantList{"Red fox", "A fox\nin snow", "fox, snow", "", "", ""}
            << block + QStringList{"", "Adobe Category: ", "Shutterstock Primary: ",
                                   "Shutterstock Secondary: ", ""}
            << QStringList{"RED FOX", "Adobe Category: ", "Shutterstock Primary: ",
                           "Shutterstock Secondary: "};
        // When no category cell has a value, no category line is written. The block still ends
        // with two empty lines after the keywords.
        QTest::newRow("standard, categories without value")
            << int(Standard)
            << QVariantList{"Red fox", "A fox\nin snow", "fox, snow", none, none, none}
            << block + QStringList{"", ""} << QStringList{"RED FOX"};
        QTest::newRow("standard, secondary only")
            << int(Standard)
            << QVariantList{"Red fox", "A fox\nin snow", "fox, snow", none, none, "Nature"}
            << block + QStringList{"", "Shutterstock Secondary: Nature", ""}
            << QStringList{"RED FOX", "Shutterstock Secondary: "};
        // For Getty, the row's category cells are left out even though they hold values, whereas
        // Add from the editors does write chosen categories for Getty.
        QTest::newRow("getty: title as stored, no categories")
            << int(Getty) << answered
            << QStringList{"Red fox", "", "A fox", "in snow", "", "fox, snow", ""}
            << QStringList{"Red fox"};
        // With a typed agency, the title line is empty, so the block starts with "" and nothing is
        // bold.
        QTest::newRow("typed agency: no title line")
            << int(Typed) << answered << QStringList{"", "A fox", "in snow", "", "fox, snow", ""}
            << QStringList{};
        // Empty texts still count as values here: the title, description and keyword lines are all
        // written empty, giving seven empty lines in total.
        QTest::newRow("empty texts are values")
            << int(Standard) << QVariantList{"", "", "", none, none, none}
            << QStringList{"", "", "", "", "", "", ""} << QStringList{};
    }
    // The "Other" row is appended first, so the row under test sits at index 1 and not at the
    // default first record. A click on its title cell focuses it before the "Save row" action is
    // triggered.
    void saveRow() {
        QFETCH(int, agency);
        QFETCH(QVariantList, cells);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, bold);
        ProgramFixture program;
        showTagger(program);
        TfrmTaggerPro* t = frmTaggerPro;
        chooseAgency(agency);
        appendBatchRow(rowFrom({"Other", "o", "o", none, none, none}));
        const int row = appendBatchRow(rowFrom(cells));
        // The user picks the row with the mouse before opening the popup menu.
        platform::TableView* grid = t->cxTableView1;
        // colTitle's index gives the model column of the title cell, and its visual rect gives the
        // point to click.
        const QRect cell = grid->visualRect(grid->model()->index(row, t->colTitle->index()));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(grid->focusedRecordIndex(), row);

        t->Copyrowdatatobatchsummary1->trigger();

        QCOMPARE(probe::lines(*summary()), lines);
        QCOMPARE(boldTexts(), bold);
        QVERIFY(onCreateCard());
        QVERIFY(program.dialogs.boxes.isEmpty());
        // The editors and the row stay as they were.
        QCOMPARE(grid->recordCount(), 2);
        QCOMPARE(grid->focusedRecordIndex(), row);
    }

    // A row block without category values ends with an empty line, so the next separator
    // stands after two empty lines; the style ends normal for what the user types next.
    void saveRowTwice() {
        // The row has no category values, so each block ends with two empty lines, and the second
        // "-----" comes after them.
        ProgramFixture program;
        showTagger(program);
        TfrmTaggerPro* t = frmTaggerPro;
        const int row = appendBatchRow(rowFrom({"Red fox", "d", "k", none, none, none}));
        t->cxTableView1->setFocusedRecordIndex(row);
        t->Copyrowdatatobatchsummary1->trigger();
        t->Copyrowdatatobatchsummary1->trigger();
        QCOMPARE(probe::lines(*summary()),
                 QStringList({"RED FOX", "", "d", "", "k", "", "", "-----", "RED FOX", "", "d", "",
                              "k", "", ""}));
        QCOMPARE(boldTexts(), QStringList({"RED FOX", "RED FOX"}));
        // Text typed after the last block must come out not bold, so the list of bold pieces stays
        // the same.
        QTest::keyClicks(summary(), QStringLiteral("typed"));
        QCOMPARE(boldTexts(), QStringList({"RED FOX", "RED FOX"}));
    }

    // A row without description appends nothing, but the summary's selected text loses its
    // styles; without any selected row nothing at all happens.
    void saveRowThatAppendsNothing_data() {
        // rowSelected picks between focusing the incomplete row and having no row at all.
        // styledAfterwards is whether "world" keeps its styles.
        QTest::addColumn<bool>("rowSelected");
        QTest::addColumn<bool>("styledAfterwards");
        QTest::newRow("incomplete row") << true << false;
        QTest::newRow("no selected row") << false << true;
    }
    void saveRowThatAppendsNothing() {
        QFETCH(bool, rowSelected);
        QFETCH(bool, styledAfterwards);
        ProgramFixture program;
        showTagger(program);
        TfrmTaggerPro* t = frmTaggerPro;
        platform::TableView* grid = t->cxTableView1;
        appendBatchRow(rowFrom({"Complete", "d", "k", none, none, none}));
        // The second row lacks a description (none) though it has a category; it is the incomplete
        // row.
        const int row = appendBatchRow(rowFrom({"Red fox", none, "k", "Animals", none, none}));
        if (rowSelected) {
            grid->setFocusedRecordIndex(row);
        } else {
            // An invalid current index plus a cleared selection leaves the batch list with no
            // selected row.
            grid->setCurrentIndex(QModelIndex());
            grid->clearSelection();
        }
        summaryWithStyledSelection();
        // The styles must be in place before the action; otherwise a later "not bold" result would
        // prove nothing.
        QVERIFY(probe::isBold(formatOfWorld()));

        t->Copyrowdatatobatchsummary1->trigger();

        // In both cases the summary text stays "Hello world" and its break; only the styles
        // differ.
        QCOMPARE(probe::lines(*summary()), QStringList({"Hello world", ""}));
        const QTextCharFormat world = formatOfWorld();
        QCOMPARE(probe::isBold(world), styledAfterwards);
        QCOMPARE(world.fontItalic(), styledAfterwards);
        QCOMPARE(world.fontUnderline(), styledAfterwards);
        QVERIFY(!onCreateCard());
        QVERIFY(program.dialogs.boxes.isEmpty());
    }

    // The focused row index before "Save all rows": 1 is the row that gets skipped, 2 is the last
    // row, and -1 means no row.
    void saveAllRows_data() {
        QTest::addColumn<int>("focusedBefore");
        QTest::newRow("focus on the skipped row") << 1;
        QTest::newRow("focus on the last row") << 2;
        QTest::newRow("no focused row") << -1;
    }
    void saveAllRows() {
        QFETCH(int, focusedBefore);
        ProgramFixture program;
        showTagger(program);
        TfrmTaggerPro* t = frmTaggerPro;
        platform::TableView* grid = t->cxTableView1;
        appendBatchRow(rowFrom({"First", "d1", "k1", "Travel", none, none}));
        // The keywords hold only a space, a tab and a space, so "Save all rows" skips this row.
        appendBatchRow(rowFrom({"Second", "d2", " \t ", none, none, none}));
        appendBatchRow(rowFrom({"Third", "d3", "k3", none, none, none}));
        grid->setFocusedRecordIndex(focusedBefore);
        if (focusedBefore < 0)
            grid->clearSelection();
        // The expected message box position is taken before the action. The box is checked to
        // appear at this point beside the tagger's centre.
        const QPoint boxAt = besideCentreOf(t);

        t->Populatebatchsummary1->trigger();

        // Rows one and three are written and row two leaves no trace. Row one's Adobe line is
        // followed by an empty line, then one "-----", then row three, which ends with two empty
        // lines.
        QCOMPARE(probe::lines(*summary()),
                 QStringList({"FIRST", "", "d1", "", "k1", "", "Adobe Category: Travel", "",
                              "-----", "THIRD", "", "d3", "", "k3", "", ""}));
        QCOMPARE(boldTexts(), QStringList({"FIRST", "Adobe Category: ", "THIRD"}));
        // The focused row and the presence of a selection end up as they were before, and grid
        // updates are enabled again afterwards.
        QCOMPARE(grid->focusedRecordIndex(), focusedBefore);
        QCOMPARE(grid->selectionModel()->hasSelection(), focusedBefore >= 0);
        QVERIFY(grid->updatesEnabled());
        QVERIFY(onCreateCard());
        QCOMPARE(program.dialogs.boxTexts(), QStringList{"Batch summary population complete."});
        QCOMPARE(program.dialogs.boxes.first().kind, BoxKind::Information);
        QCOMPARE(program.dialogs.boxes.first().topLeft, std::optional<QPoint>(boxAt));
    }

    // Rows without a value, or with only blanks and control characters, in any of the three
    // texts are passed over; the completion message comes all the same.
    void saveAllRowsWithoutCompleteRow() {
        // Each row fails in a different text: a title with no value, a description holding only a
        // control character, and an empty title.
        ProgramFixture program;
        showTagger(program);
        TfrmTaggerPro* t = frmTaggerPro;
        appendBatchRow(rowFrom({none, "d", "k", "Travel", none, none}));
        appendBatchRow(rowFrom({"t", QString(QChar(1)), "k", none, none, none}));
        appendBatchRow(rowFrom({"", "d", "k", none, none, none}));
        t->cxTableView1->setFocusedRecordIndex(0);

        t->Populatebatchsummary1->trigger();

        // With nothing written, the summary stays empty, the card does not switch, and the focus
        // stays on row 0. The information box still appears.
        QCOMPARE(summary()->plainText(), QString());
        QVERIFY(!onCreateCard());
        QCOMPARE(t->cxTableView1->focusedRecordIndex(), 0);
        QCOMPARE(program.dialogs.boxTexts(BoxKind::Information),
                 QStringList{"Batch summary population complete."});
    }

    // An empty batch list gives a plain box with its own text instead of the completion message,
    // and nothing is written.
    void saveAllRowsOnEmptyList() {
        ProgramFixture program;
        showTagger(program);
        frmTaggerPro->Populatebatchsummary1->trigger();
        QCOMPARE(program.dialogs.boxTexts(), QStringList{"Grid is empty. Nothing to populate."});
        QCOMPARE(program.dialogs.boxes.first().kind, BoxKind::Plain);
        QCOMPARE(summary()->plainText(), QString());
    }

    // The blocks do not look at the main window's mode: in an edit they join that summary.
    void blocksGoIntoTheSummaryBeingEdited() {
        // With the main window in "EDIT" mode and "STORED" already in the summary, the row block
        // is still appended to that text.
        ProgramFixture program;
        showTagger(program);
        TfrmTaggerPro* t = frmTaggerPro;
        Form1->StatusBar1->setPanelText(TForm1::ModePanel, QStringLiteral("EDIT"));
        summary()->appendLine(QStringLiteral("STORED"));
        appendBatchRow(rowFrom({"New", "d", "k", none, none, none}));
        t->cxTableView1->setFocusedRecordIndex(0);
        t->Copyrowdatatobatchsummary1->trigger();
        // "STORED" ends with a break, so the separator comes after one empty line, followed by the
        // row's block ending in two empty lines.
        QCOMPARE(probe::lines(*summary()),
                 QStringList({"STORED", "", "-----", "NEW", "", "d", "", "k", "", ""}));
        QVERIFY(program.dialogs.boxes.isEmpty());
    }
};

QTEST_MAIN(TestTaggerOutput)
#include "tst_tagger_output.moc"
