// The Getty word-list editor: the window, loading, adding, the keys and Save.
#include "DictEditorDriver.h"
#include "RecordingShell.h"

#include "keyword_db/Unit1.h"
#include "platform/grid/DBGrid.h"
#include "platform/widgets/LookAndFeel.h"
#include "platform/widgets/TableView.h"
#include "tagger/AITaggerPro.h"

#include <QHeaderView>
#include <QImage>
#include <QLabel>

#include <algorithm>
#include <map>

using platform::BoxKind;

// Each slot builds its own DictEditorDriver and acts on the global frmDictEditor window. The
// driver shows the window over the dictionary and blacklist contents it is given and reads the
// files back afterwards. It also keeps the message boxes the program asks for in
// editor.program.dialogs, so every check on boxes covers that one slot only.
class TestDictEditor : public QObject {
    Q_OBJECT
private slots:
    // Checks the fixed face of the window: title, size, captions, button texts, grid headers and
    // the status-bar panels.
    void windowAndItsControls() {
        DictEditorDriver editor;
        editor.show();
        QCOMPARE(frmDictEditor->windowTitle(), QStringLiteral("Getty dictionary editor"));
        QCOMPARE(frmDictEditor->size(), QSize(579, 746));
        // Equal minimum and maximum sizes mean the window cannot be resized, so 579 by 746 is the
        // only size it ever has.
        QCOMPARE(frmDictEditor->minimumSize(), frmDictEditor->maximumSize());
        QVERIFY(!(frmDictEditor->windowFlags() & Qt::WindowSystemMenuHint));
        // Pairs of object name and expected caption. findChild looks each label up by its object
        // name, so renaming a widget in the form makes this lookup find nothing.
        const std::pair<const char*, const char*> captions[] = {
            {"cxLabel1", "List of Getty dictionary corrections:"},
            {"cxLabel2", "List of blacklisted words:"},
            {"cxLabel4", "Word"},
            {"cxLabel5", "Correction"},
            {"cxLabel6", "New blacklisted word"}};
        for (const auto& [name, text] : captions)
            QCOMPARE(frmDictEditor->findChild<QLabel*>(name)->text(), QLatin1String(text));
        const std::pair<const char*, const char*> buttons[] = {
            {"btnUpdateSuggest", "Update dictionary"},
            {"btnAdd", "Add"},
            {"btnUpdateBlacklist", "Update blacklist"},
            {"btnAddBlacklisted", "Add"},
            {"btnHelp", "Help"},
            {"btnClose", "Close"},
            {"btnSave", "Save"}};
        for (const auto& [name, text] : buttons)
            QCOMPARE(frmDictEditor->findChild<QPushButton*>(name)->text(), QLatin1String(text));
        // Only the header of column 1 of tvDict is checked; that is the column that holds the
        // correction.
        QCOMPARE(frmDictEditor->findChild<tagger::WordListView*>("tvDict")->model()->headerData(
                     1, Qt::Horizontal),
                 QVariant(QStringLiteral("Correction")));
        QCOMPARE(frmDictEditor->tvBlackList->model()->headerData(0, Qt::Horizontal),
                 QVariant(QStringLiteral("Blacklisted words")));
        // The panels are read through the form's named panel indices rather than fixed positions.
        // Four of the five panels are named in this file: the hint, the two labels and, further
        // down, BlacklistCountPanel.
        platform::StatusBar* bar = frmDictEditor->dxStatusBar1;
        QCOMPARE(bar->panelCount(), 5);
        QCOMPARE(bar->panelText(TfrmDictEditor::HintPanel),
                 QStringLiteral("Delete record (Ctrl+Del)"));
        QCOMPARE(bar->panelText(TfrmDictEditor::DictionaryLabelPanel),
                 QStringLiteral("Dictionary items:"));
        QCOMPARE(bar->panelText(TfrmDictEditor::BlacklistLabelPanel),
                 QStringLiteral("Blacklist items:"));
    }

    // Starts at edtWord and presses Tab eight times, so nine names are recorded. The last name is
    // edtWord again, which shows that the cycle holds exactly eight widgets. The grids, Close and
    // Save are never reached by Tab.
    void tabMovesThroughFieldsAndButtons() {
        DictEditorDriver editor;
        editor.show();
        frmDictEditor->edtWord->setFocus();
        QStringList visited{QApplication::focusWidget()->objectName()};
        for (int i = 0; i < 8; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited, QStringList({"edtWord", "edtWordCorrect", "btnAdd", "edtBlacklisted",
                                       "btnAddBlacklisted", "btnUpdateSuggest",
                                       "btnUpdateBlacklist", "btnHelp", "edtWord"}));
    }

    // With nothing to load, both grids are empty and the counts read "0/0", in the form dictionary
    // rows / blacklist rows.
    void noFilesGiveEmptyGridsAndSaveWritesEmptyFiles() {
        DictEditorDriver editor;
        editor.show();
        QVERIFY(DictEditorDriver::corrections().isEmpty());
        QVERIFY(DictEditorDriver::blacklist().isEmpty());
        QCOMPARE(DictEditorDriver::counts(), QStringLiteral("0/0"));
        // Taken before the click, while the window is still shown. It is then compared with the
        // position the information box was asked to appear at.
        const QPoint boxAt = DictEditorDriver::besideCentre();
        QTest::mouseClick(frmDictEditor->btnSave, Qt::LeftButton);
        // Save creates both files even when the lists are empty, and writes zero bytes to each,
        // not even a line break.
        QVERIFY(editor.exists("GettyDict.txt"));
        QVERIFY(editor.exists("GettyBlackList.txt"));
        QCOMPARE(editor.file("GettyDict.txt"), QByteArray());
        QCOMPARE(editor.file("GettyBlackList.txt"), QByteArray());
        // A successful Save asks for exactly one box, an Information one, and then hides the
        // window.
        QCOMPARE(editor.program.dialogs.boxes.size(), 1);
        const platform::BoxRequest box = editor.program.dialogs.boxes.first();
        QCOMPARE(box.kind, BoxKind::Information);
        QCOMPARE(box.text, QStringLiteral("Lists successfully saved"));
        QCOMPARE(box.topLeft, std::optional<QPoint>(boxAt));
        QVERIFY(!frmDictEditor->isVisible());
    }

    // What loading keeps of each line, and how Save writes it back: trimmed, whole lines
    // sorted without regard to case, in UTF-8, lines without an entry gone. The grid orders
    // by the word alone.
    void loadThenSave() {
        // Trace of the dictionary lines. "no arrow here" and the blank line yield no row.
        // "->kitten" keeps a row with an empty word. "  Cat  ->  Feline  " is trimmed on both
        // sides. "a->b->c" splits at the first arrow into a and b->c. The Latin-1 byte after caf
        // loads as é.
        DictEditorDriver editor;
        editor.show("dog->hound\r\nno arrow here\r\n->kitten\r\n  Cat  ->  Feline  \r\n"
                    "a->b->c\r\nDog->Canine\r\n\r\ncaf\xE9->coffee\r\n",
                    "tree\r\n   \r\n red car \r\nCar\r\n");
        // The grid orders rows by word without regard to case. The empty word comes first, and dog
        // and Dog, which tie, keep their file order.
        QCOMPARE(DictEditorDriver::corrections(),
                 QStringList({"|kitten", "a|b->c", QStringLiteral("café|coffee"), "Cat|Feline",
                              "dog|hound", "Dog|Canine"}));
        // The blacklist drops the blank line and trims " red car ", leaving three rows. Together
        // with the six dictionary rows, including the empty-word one, this gives the "6/3" count.
        QCOMPARE(DictEditorDriver::blacklist(), QStringList({"Car", "red car", "tree"}));
        QCOMPARE(DictEditorDriver::counts(), QStringLiteral("6/3"));

        QTest::mouseClick(frmDictEditor->btnSave, Qt::LeftButton);
        // The saved order compares whole lines, so Dog->Canine comes before dog->hound because c
        // sorts before h. ->kitten is left out, and é is written as two UTF-8 bytes.
        QCOMPARE(editor.file("GettyDict.txt"),
                 QByteArray("a->b->c\r\ncaf\xC3\xA9->coffee\r\nCat->Feline\r\nDog->Canine\r\n"
                            "dog->hound\r\n"));
        QCOMPARE(editor.file("GettyBlackList.txt"), QByteArray("Car\r\nred car\r\ntree\r\n"));
    }

    // Edits made through the grid models are trimmed when saved, just as loaded lines are.
    void editsInTheGridAreSavedTrimmed() {
        DictEditorDriver editor;
        editor.show("bird->avian\r\n", "tree\r\n");
        QAbstractItemModel* shown = frmDictEditor->tvDict->model();
        // colGetty is the column that holds the correction, as the saved line bird->Fowl shows.
        // setData must report success for the edit to count.
        QVERIFY(shown->setData(shown->index(0, TfrmDictEditor::colGetty), " Fowl "));
        // Blanking the only blacklist entry to spaces leaves nothing to write, so the blacklist
        // file is empty.
        frmDictEditor->tvBlackList->model()->setData(
            frmDictEditor->tvBlackList->model()->index(0, 0), "   ");
        QTest::mouseClick(frmDictEditor->btnSave, Qt::LeftButton);
        QCOMPARE(editor.file("GettyDict.txt"), QByteArray("bird->Fowl\r\n"));
        QCOMPARE(editor.file("GettyBlackList.txt"), QByteArray());
    }

    // Adding trims the word: "  dog " is added as dog. The new row sorts after the existing dog
    // row, because rows with the same word keep the order they were added in.
    void addCorrection() {
        DictEditorDriver editor;
        editor.show("dog->hound\r\nzebra->equine\r\n");
        DictEditorDriver::addCorrection(QStringLiteral("  dog "), QStringLiteral("canine"));
        QCOMPARE(DictEditorDriver::corrections(),
                 QStringList({"dog|hound", "dog|canine", "zebra|equine"}));
        QCOMPARE(DictEditorDriver::counts(), QStringLiteral("3/0"));
        // The focus goes to the first row with that word, not necessarily to the row just added.
        QCOMPARE(frmDictEditor->tvDict->focusedShownRow(), 0); // the first row for dog
        // After a successful add both fields are cleared and the focus returns to edtWord, ready
        // for the next pair.
        QVERIFY(frmDictEditor->edtWord->text().isEmpty());
        QVERIFY(frmDictEditor->edtWordCorrect->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), frmDictEditor->edtWord);
        QVERIFY(editor.program.dialogs.boxes.isEmpty());
        // Adding only changes the grid; the file stays as loaded until Save.
        QCOMPARE(editor.file("GettyDict.txt"), QByteArray("dog->hound\r\nzebra->equine\r\n"));
    }

    // The same word and correction, in any case of A to Z, is a duplicate; a row loaded
    // from the file in capitals counts too.
    void duplicateCorrection_data() {
        // Each row gives a file to load and a word and correction to type. The third row shows
        // that blanks around either field are ignored when duplicates are compared.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("correction");
        QTest::newRow("typed twice") << QByteArray("dog->canine\r\n") << "dog"
                                     << "canine";
        QTest::newRow("capitals in the file") << QByteArray("Dog->Canine\r\n") << "dog"
                                              << "canine";
        QTest::newRow("blanks in the fields") << QByteArray("dog->canine\r\n") << " dog"
                                              << "canine ";
    }
    // After a duplicate, the grid is unchanged and the word field keeps what was typed, blanks
    // included. Only the correction is cleared, and the focus moves to it so a different
    // correction can be typed.
    void duplicateCorrection() {
        QFETCH(QByteArray, file);
        QFETCH(QString, word);
        QFETCH(QString, correction);
        DictEditorDriver editor;
        editor.show(file);
        const QStringList before = DictEditorDriver::corrections();
        DictEditorDriver::addCorrection(word, correction);
        QCOMPARE(editor.program.dialogs.boxTexts(BoxKind::Information),
                 QStringList{"Duplicate Entry: This suggestion already exists in the dictionary."});
        // Duplicate boxes are placed at the same point beside the window centre as the save box.
        QCOMPARE(editor.program.dialogs.boxes.first().topLeft,
                 std::optional<QPoint>(DictEditorDriver::besideCentre()));
        QCOMPARE(DictEditorDriver::corrections(), before);
        QCOMPARE(frmDictEditor->edtWord->text(), word);
        QVERIFY(frmDictEditor->edtWordCorrect->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), frmDictEditor->edtWordCorrect);
    }

    // A field that is empty or holds only blanks counts as missing.
    void correctionNeedsBothFields_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("correction");
        QTest::newRow("no word") << ""
                                 << "canine";
        QTest::newRow("blank word") << "   "
                                    << "canine";
        QTest::newRow("no correction") << "dog"
                                       << "";
    }
    // Missing input asks for a Plain box with no position, unlike the Information boxes placed
    // beside the centre. Both fields are left exactly as typed so they can be corrected.
    void correctionNeedsBothFields() {
        QFETCH(QString, word);
        QFETCH(QString, correction);
        DictEditorDriver editor;
        editor.show();
        DictEditorDriver::addCorrection(word, correction);
        QCOMPARE(editor.program.dialogs.boxes.size(), 1);
        const platform::BoxRequest box = editor.program.dialogs.boxes.first();
        QCOMPARE(box.kind, BoxKind::Plain);
        QCOMPARE(box.text,
                 QStringLiteral("Please enter both the original word and the correction."));
        QVERIFY(!box.topLeft);
        QVERIFY(DictEditorDriver::corrections().isEmpty());
        QCOMPARE(frmDictEditor->edtWord->text(), word);
        QCOMPARE(frmDictEditor->edtWordCorrect->text(), correction);
    }

    // Typing through the driver lowers every letter, accented capitals included: "Dog ÉTÉ" becomes
    // "dog été". Each of the three entry fields does this.
    void typedLettersBecomeLowerCase() {
        DictEditorDriver editor;
        editor.show();
        DictEditorDriver::type(frmDictEditor->edtWord, QStringLiteral("Dog ÉTÉ"));
        DictEditorDriver::type(frmDictEditor->edtWordCorrect, QStringLiteral("CANINE"));
        DictEditorDriver::type(frmDictEditor->edtBlacklisted, QStringLiteral("Red Car"));
        QCOMPARE(frmDictEditor->edtWord->text(), QStringLiteral("dog été"));
        QCOMPARE(frmDictEditor->edtWordCorrect->text(), QStringLiteral("canine"));
        QCOMPARE(frmDictEditor->edtBlacklisted->text(), QStringLiteral("red car"));
    }

    // Each row gives the dictionary file, the blacklist file, the typed word and whether a row
    // should be added. cartoon does not block car, so matches are on whole entries. A dictionary
    // word blocks the same blacklisted word, but a correction text does not. An existing entry in
    // capitals blocks " car " once its blanks are gone.
    void addBlacklisted_data() {
        QTest::addColumn<QByteArray>("dictionary");
        QTest::addColumn<QByteArray>("blacklist");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("added");
        QTest::newRow("car beside cartoon")
            << QByteArray() << QByteArray("cartoon\r\n") << "car" << true;
        QTest::newRow("word of a correction")
            << QByteArray("car->automobile\r\n") << QByteArray() << "car" << false;
        QTest::newRow("correction text is no word")
            << QByteArray("automobile->car\r\n") << QByteArray() << "car" << true;
        QTest::newRow("already blacklisted in capitals")
            << QByteArray() << QByteArray("Car\r\n") << " car " << false;
    }
    // In both outcomes the focus ends in edtBlacklisted.
    void addBlacklisted() {
        QFETCH(QByteArray, dictionary);
        QFETCH(QByteArray, blacklist);
        QFETCH(QString, typed);
        QFETCH(bool, added);
        DictEditorDriver editor;
        editor.show(dictionary, blacklist);
        const int before = frmDictEditor->tvBlackList->shownRowCount();
        DictEditorDriver::addBlacklisted(typed);
        QCOMPARE(QApplication::focusWidget(), frmDictEditor->edtBlacklisted);
        if (added) {
            QVERIFY(editor.program.dialogs.boxes.isEmpty());
            QCOMPARE(frmDictEditor->tvBlackList->shownRowCount(), before + 1);
            // The added row is found again by its text in column 0 and must be the focused row.
            // The count panel moves on by one at once.
            const int row = frmDictEditor->tvBlackList->findShown(0, QStringLiteral("car"));
            QCOMPARE(frmDictEditor->tvBlackList->focusedShownRow(), row);
            QVERIFY(frmDictEditor->edtBlacklisted->text().isEmpty());
            QCOMPARE(frmDictEditor->dxStatusBar1->panelText(TfrmDictEditor::BlacklistCountPanel),
                     QString::number(before + 1));
        } else {
            // A refused word is kept in the field as typed, blanks included, so the user can see
            // and change it.
            QCOMPARE(editor.program.dialogs.boxTexts(BoxKind::Information),
                     QStringList{"Word already exists."});
            QCOMPARE(editor.program.dialogs.boxes.first().topLeft,
                     std::optional<QPoint>(DictEditorDriver::besideCentre()));
            QCOMPARE(frmDictEditor->tvBlackList->shownRowCount(), before);
            QCOMPARE(frmDictEditor->edtBlacklisted->text(), typed);
        }
    }

    // A blank blacklisted word is ignored silently, unlike a blank correction, which asks for a
    // box.
    void emptyBlacklistedWordDoesNothing() {
        DictEditorDriver editor;
        editor.show();
        DictEditorDriver::addBlacklisted(QStringLiteral("   "));
        QVERIFY(editor.program.dialogs.boxes.isEmpty());
        QVERIFY(DictEditorDriver::blacklist().isEmpty());
        QCOMPARE(DictEditorDriver::counts(), QStringLiteral("0/0"));
    }

    // Enter finds the word, moves on to the correction, then to Add, which Enter presses.
    void enterWalksThroughACorrection() {
        // The rows sort as ant, cat, Cat. Enter with "cat" focuses row 1, the first row for that
        // word, and leaves the typed word in place.
        DictEditorDriver editor;
        editor.show("ant->insect\r\ncat->feline\r\nCat->kitty\r\n");
        DictEditorDriver::type(frmDictEditor->edtWord, QStringLiteral("cat"));
        QTest::keyClick(frmDictEditor->edtWord, Qt::Key_Return);
        QCOMPARE(frmDictEditor->tvDict->focusedShownRow(), 1);
        QCOMPARE(frmDictEditor->edtWord->text(), QStringLiteral("cat"));
        QCOMPARE(QApplication::focusWidget(), frmDictEditor->edtWordCorrect);
        QTest::keyClicks(frmDictEditor->edtWordCorrect, QStringLiteral("moggy"));
        QTest::keyClick(frmDictEditor->edtWordCorrect, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), frmDictEditor->btnAdd);
        // Moving through the fields adds nothing: the count is still 3 until Add is pressed.
        QCOMPARE(DictEditorDriver::counts(), QStringLiteral("3/0"));
        QTest::keyClick(frmDictEditor->btnAdd, Qt::Key_Return);
        // Enter on the focused Add button adds cat|moggy after the two existing rows for cat.
        QCOMPARE(DictEditorDriver::corrections(),
                 QStringList({"ant|insect", "cat|feline", "Cat|kitty", "cat|moggy"}));
        QCOMPARE(DictEditorDriver::counts(), QStringLiteral("4/0"));
    }

    // The current index is cleared first, so a row focused by a search would show up as something
    // other than -1. Keypad Enter in an empty word field searches nothing and only moves on to the
    // correction.
    void enterInEmptyWordFieldOnlyMovesOn() {
        DictEditorDriver editor;
        editor.show("ant->insect\r\n");
        frmDictEditor->tvDict->setCurrentIndex(QModelIndex());
        frmDictEditor->edtWord->setFocus();
        QTest::keyClick(frmDictEditor->edtWord, Qt::Key_Enter);
        QCOMPARE(QApplication::focusWidget(), frmDictEditor->edtWordCorrect);
        QCOMPARE(frmDictEditor->tvDict->focusedShownRow(), -1);
        QVERIFY(editor.program.dialogs.boxes.isEmpty());
    }

    // Return in the blacklisted field adds the word at once, with no Add button in between, and
    // clears the field.
    void enterAddsABlacklistedWord() {
        DictEditorDriver editor;
        editor.show();
        DictEditorDriver::type(frmDictEditor->edtBlacklisted, QStringLiteral("logo"));
        QTest::keyClick(frmDictEditor->edtBlacklisted, Qt::Key_Return);
        QCOMPARE(DictEditorDriver::blacklist(), QStringList{"logo"});
        QVERIFY(frmDictEditor->edtBlacklisted->text().isEmpty());
    }

    // Ctrl+Del takes the focused row away at once; the counts wait for the next addition.
    void ctrlDelDeletesTheFocusedRow() {
        DictEditorDriver editor;
        editor.show("ant->insect\r\ncat->feline\r\n", "logo\r\ntree\r\n");
        // Row 1 of the dictionary grid is cat|feline, which Ctrl+Del removes.
        tagger::WordListView* grid = frmDictEditor->tvDict;
        grid->setFocus();
        grid->focusShownRow(1);
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(DictEditorDriver::corrections(), QStringList{"ant|insect"});
        QTest::keyClick(grid, Qt::Key_Delete); // alone it deletes nothing
        QCOMPARE(DictEditorDriver::corrections(), QStringList{"ant|insect"});
        frmDictEditor->tvBlackList->setFocus();
        frmDictEditor->tvBlackList->focusShownRow(0);
        QTest::keyClick(frmDictEditor->tvBlackList, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(DictEditorDriver::blacklist(), QStringList{"tree"});
        QVERIFY(editor.program.dialogs.boxes.isEmpty());
        // Each grid has lost a row, yet the counts still read 2/2, because the panels are only
        // refreshed by an addition.
        QCOMPARE(DictEditorDriver::counts(), QStringLiteral("2/2"));
        QTest::mouseClick(frmDictEditor->btnSave, Qt::LeftButton);
        QCOMPARE(editor.file("GettyDict.txt"), QByteArray("ant->insect\r\n"));
        QCOMPARE(editor.file("GettyBlackList.txt"), QByteArray("tree\r\n"));
    }

    // Clicking 10 pixels into the first header section turns the blacklist into descending order.
    // The same click on the dictionary header leaves its order alone.
    void onlyTheBlacklistHeaderResorts() {
        DictEditorDriver editor;
        editor.show("ant->insect\r\ncat->feline\r\n", "logo\r\ntree\r\n");
        const auto clickHeader = [](tagger::WordListView* grid) {
            QHeaderView* header = grid->horizontalHeader();
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(0) + 10, 5));
        };
        clickHeader(frmDictEditor->tvBlackList);
        QCOMPARE(DictEditorDriver::blacklist(), QStringList({"tree", "logo"}));
        clickHeader(frmDictEditor->tvDict);
        QCOMPARE(DictEditorDriver::corrections(), QStringList({"ant|insect", "cat|feline"}));
    }

    // Closing keeps nothing: the next showing starts again from the files.
    void closeDropsUnsavedEdits() {
        // The added row is still in the grid while the window is hidden, as the check after Close
        // shows. Only showing the window again reloads both lists from the files.
        DictEditorDriver editor;
        editor.show("ant->insect\r\n");
        DictEditorDriver::addCorrection(QStringLiteral("bee"), QStringLiteral("insect"));
        QTest::mouseClick(frmDictEditor->btnClose, Qt::LeftButton);
        QVERIFY(!frmDictEditor->isVisible());
        QCOMPARE(DictEditorDriver::corrections(), QStringList({"ant|insect", "bee|insect"}));
        QCOMPARE(editor.file("GettyDict.txt"), QByteArray("ant->insect\r\n"));
        frmDictEditor->show();
        QCOMPARE(DictEditorDriver::corrections(), QStringList{"ant|insect"});
        QCOMPARE(DictEditorDriver::counts(), QStringLiteral("1/0"));
    }

    void saveThatFailsKeepsTheWindowOpen() {
        DictEditorDriver editor;
        editor.show("ant->insect\r\n");
        // Creating GettyBlackList.txt/x makes GettyBlackList.txt a folder, so the blacklist cannot
        // be written there.
        QDir(editor.program.folder.path()).mkpath(QStringLiteral("GettyBlackList.txt/x"));
        QTest::mouseClick(frmDictEditor->btnSave, Qt::LeftButton);
        // A failed Save asks for one Error box naming the file. It neither hides the window nor
        // drops the rows, so the user can try again.
        QCOMPARE(editor.program.dialogs.boxes.size(), 1);
        QCOMPARE(editor.program.dialogs.boxes.first().kind, BoxKind::Error);
        QVERIFY(editor.program.dialogs.boxes.first().text.contains(
            QStringLiteral("GettyBlackList.txt")));
        QVERIFY(frmDictEditor->isVisible());
        QCOMPARE(DictEditorDriver::corrections(), QStringList{"ant|insect"});
    }

    void helpOpensItsTopic() {
        DictEditorDriver editor;
        // RecordingShell records the targets the program asks to open. The help page is written
        // into the program folder before the window is shown.
        RecordingShell shell;
        editor.program.folder.write(QStringLiteral("Help/Getty_Dictionary_Editor/index.html"),
                                    "<html></html>");
        editor.show();
        QTest::mouseClick(frmDictEditor->btnHelp, Qt::LeftButton);
        // Help opens that page by its full path in the program folder, with no box.
        QCOMPARE(shell.targets, QStringList{editor.program.folder.file(
                                    QStringLiteral("Help/Getty_Dictionary_Editor/index.html"))});
        QVERIFY(editor.program.dialogs.boxes.isEmpty());
    }

    // The editor's grids show their selected row as every grid of the program does: the one
    // selection colour behind dark text, whether or not the grid has the focus.
    void gridsSelectLikeEveryGrid() {
        DictEditorDriver editor;
        editor.show("dog->hound\r\ncat->feline\r\n", "tree\r\ncar\r\n");
        // The main form's grid and the tagger's table are checked first, so that both editor grids
        // are compared against a colour shared across the program.
        const QColor selection = platform::gridSelectionColor();
        QCOMPARE(Form1->cxGrid1->selectionColor(), selection);
        QCOMPARE(frmTaggerPro->cxTableView1->palette().color(QPalette::Active, QPalette::Highlight),
                 selection);
        for (tagger::WordListView* grid : {frmDictEditor->tvDict, frmDictEditor->tvBlackList}) {
            for (const bool focused : {true, false}) {
                if (focused)
                    grid->setFocus();
                else
                    frmDictEditor->edtWord->setFocus();
                // Row 0 is selected after the focus is placed, once with the grid focused and once
                // with edtWord focused.
                grid->selectRow(0);
                const QRect row = grid->visualRect(grid->model()->index(0, 0));
                // The viewport is drawn onto an image filled with black, and one scan line through
                // the middle of row 0 is sampled.
                QImage shot(grid->viewport()->size(), QImage::Format_RGB32);
                shot.fill(Qt::black);
                grid->viewport()->render(&shot);
                std::map<QRgb, int> counts;
                // Two pixels are skipped at each end of the row. Each colour on the line is
                // counted, so the background, which covers most of the row, is the most frequent
                // colour.
                for (int x = row.left() + 2; x < row.right() - 2; ++x)
                    counts[shot.pixel(x, row.center().y())]++;
                const auto most = std::max_element(
                    counts.begin(), counts.end(),
                    [](const auto& a, const auto& b) { return a.second < b.second; });
                QCOMPARE(QColor(most->first), selection);
                // qGray runs from 0 for black to 255 for white. Text drawn in a dark colour pulls
                // the darkest pixel below 100, while light text on the selection would leave it
                // high.
                int darkest = 255;
                for (const auto& [rgb, count] : counts)
                    darkest = std::min(darkest, qGray(rgb));
                QVERIFY2(
                    darkest < 100,
                    qPrintable(
                        QStringLiteral("%1: text grey %2").arg(grid->objectName()).arg(darkest)));
            }
        }
    }
};

// QTEST_MAIN creates the application and runs the private slots. The moc include is needed because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestDictEditor)
#include "tst_dict_editor.moc"
