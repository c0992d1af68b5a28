// The batch summary editor of the create card: "Add", search with yellow marks, replace,
// the formatting buttons and the resets of the create card.
#include "ProgramFixture.h"
#include "RichTextProbe.h"

#include "keyword_db/Unit1.h"
#include "platform/richtext/RichEdit.h"
#include "platform/widgets/CardPanel.h"
#include "platform/widgets/Memo.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using probe::Runs;

namespace {

// Starts the program on an empty database and shows the create card; the window must be active for
// the hasFocus checks, and a timeout only warns so that those checks report the failure
// themselves.
void openCreateCard(ProgramFixture& program) {
    program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), {});
    program.start();
    Form1->CardPanel1->setActiveCard(Form1->CreateCard);
    Form1->activateWindow();
    if (!QTest::qWaitFor([] { return Form1->isActiveWindow(); }))
        qWarning("main window did not become active");
}

// Fills the three inputs of one image block: title, description and keywords.
void fillImage(const QString& title, const QString& description, const QString& keywords) {
    Form1->cxTextEdit1->setText(title);
    Form1->cxMemo1->setPlainText(description);
    Form1->cxRichEdit1->setPlainText(keywords);
}

// Focus comes first, so the box still holds it afterwards; the editor acts on the Return key, not
// on setText.
void enterIn(QLineEdit* box, const QString& text) {
    box->setFocus();
    box->setText(text);
    QTest::keyClick(box, Qt::Key_Return);
}

// Character runs of the editor whose format is bold, as {start, length} pairs.
Runs boldRuns(const platform::RichEdit& edit) {
    return probe::runsWhere(edit, [](const QTextCharFormat& f) { return probe::isBold(f); });
}

// Where each line of the text starts.
QList<int> lineStarts(const QString& text) {
    // Each '\n' adds the index after it; for "ab\ncd" the result is {0, 3}, and a trailing line
    // break adds text.size().
    QList<int> starts{0};
    for (int i = 0; i < text.size(); ++i)
        if (text.at(i) == QLatin1Char('\n'))
            starts << i + 1;
    return starts;
}

// Plain text "SKY over the sky and the sky": the first word bold, the second italic and in colour
// 1 of the colour table, blue, the third plain.
const char* kFormatted =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl ;\\red0\\green0\\blue255;}\\f0\\fs20 "
    "\\b SKY\\b0  over the \\i\\cf1 sky\\i0\\cf0  and the sky\\par}";

} // namespace

class TestSummaryEditor : public QObject {
    Q_OBJECT
private slots:
    void addWritesTheBlock() {
        ProgramFixture program;
        openCreateCard(program);
        platform::RichEdit* summary = Form1->cxRichEdit2;
        fillImage("Blue sky", "A clear day", "sky, blue");
        // Add clears the check box text along with the three inputs.
        Form1->cxCheckEdit->setText("xy");
        QTest::mouseClick(Form1->AddBtn, Qt::LeftButton);
        // The title is turned to capitals, and each of the three parts is followed by an empty
        // line.
        QCOMPARE(probe::lines(*summary),
                 QStringList({"BLUE SKY", "", "A clear day", "", "sky, blue", ""}));
        // The bold set before the title covers the title line only.
        QCOMPARE(boldRuns(*summary), Runs({{0, 8}}));

        // The inputs are emptied and the counters follow; the focus is back in the title.
        QCOMPARE(Form1->cxTextEdit1->text(), QString());
        QCOMPARE(Form1->cxMemo1->toPlainText(), QString());
        QCOMPARE(Form1->cxRichEdit1->plainText(), QString());
        QCOMPARE(Form1->cxCheckEdit->text(), QString());
        // Label7, Label12 and Label9 read these values once their inputs are empty.
        QCOMPARE(Form1->Label7->text(), QStringLiteral("80"));
        QCOMPARE(Form1->Label12->text(), QStringLiteral("200"));
        QCOMPARE(Form1->Label9->text(), QStringLiteral("0"));
        QVERIFY(Form1->cxTextEdit1->hasFocus());

        // The next block is separated by an empty line and "-----".
        fillImage("café au lait", "Two\nlines", "cup");
        QTest::mouseClick(Form1->AddBtn, Qt::LeftButton);
        const QStringList expected{"BLUE SKY", "",      "A clear day",  "", "sky, blue",
                                   "",         "-----", "CAFé AU LAIT", "", "Two",
                                   "lines",    "",      "cup",          ""};
        QCOMPARE(probe::lines(*summary), expected);
        const QList<int> starts = lineStarts(summary->plainText());
        // The second title starts the eighth line; its bold run covers the 12 characters of "CAFé
        // AU LAIT", and nothing of the separator is bold.
        QCOMPARE(boldRuns(*summary), Runs({{0, 8}, {starts.at(7), 12}}));
        QVERIFY(program.dialogs.boxes.isEmpty());
    }

    void addIntoASummaryOfOneLineBreak() {
        ProgramFixture program;
        openCreateCard(program);
        // A summary that is one line break: the separator still adds its empty line before
        // "-----", giving "\n\n-----\n".
        Form1->cxRichEdit2->setPlainText("\n");
        fillImage("t", "d", "k");
        // AddBtnClick is called directly, not through a mouse click.
        Form1->AddBtnClick();
        QCOMPARE(Form1->cxRichEdit2->plainText(), QStringLiteral("\n\n-----\nT\n\nd\n\nk\n"));
    }

    // Each of the three inputs is required; blanks count as text.
    void addNeedsAllThreeInputs_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("keywords");
        QTest::addColumn<bool>("added");
        QTest::newRow("no title") << ""
                                  << "d"
                                  << "k" << false;
        QTest::newRow("no description") << "t"
                                        << ""
                                        << "k" << false;
        QTest::newRow("no keywords") << "t"
                                     << "d"
                                     << "" << false;
        // A description of one blank is text and passes the check; an empty input does not.
        QTest::newRow("blank description passes") << "t"
                                                  << " "
                                                  << "k" << true;
    }
    void addNeedsAllThreeInputs() {
        QFETCH(QString, title);
        QFETCH(QString, description);
        QFETCH(QString, keywords);
        QFETCH(bool, added);
        ProgramFixture program;
        openCreateCard(program);
        Form1->cxRichEdit2->setPlainText("earlier");
        fillImage(title, description, keywords);
        QTest::mouseClick(Form1->AddBtn, Qt::LeftButton);
        if (added) {
            QVERIFY(program.dialogs.boxes.isEmpty());
            // The empty line of the separator closes the open last line.
            QCOMPARE(Form1->cxRichEdit2->plainText(),
                     QStringLiteral("earlier\n-----\nT\n\n \n\nk\n"));
            return;
        }
        // A missing input shows one plain box and changes nothing: the summary and all three
        // inputs keep their text.
        QCOMPARE(program.dialogs.boxTexts(platform::BoxKind::Plain),
                 QStringList{"Please enter all fields!"});
        QCOMPARE(Form1->cxRichEdit2->plainText(), QStringLiteral("earlier"));
        QCOMPARE(Form1->cxTextEdit1->text(), title);
        QCOMPARE(Form1->cxMemo1->toPlainText(), description);
        QCOMPARE(Form1->cxRichEdit1->plainText(), keywords);
    }

    // Letters A to Z match in either case; a line break reads as a blank; the caret stands
    // at the first hit and the focus returns to the "Search" box.
    void searchMarksEveryHit_data() {
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QList<int>>("hits");
        QTest::addColumn<Runs>("marked"); // a line break shows no mark of its own
        // "Sky\n" is 4 characters and "blue " 5, so "SKY" starts at 9 and "skyline" at 4 + 9 = 13.
        QTest::newRow("case and longer words")
            << "Sky\nblue SKY\nskyline"
            << "sky" << QList<int>{0, 9, 13} << Runs({{0, 3}, {9, 3}, {13, 3}});
        QTest::newRow("hit after several lines") << "one\ntwo\n\nthree\nblue sky here"
                                                 << "sky" << QList<int>{20} << Runs({{20, 3}});
        // The line break before the second "sky" reads as a blank, so " sky" hits at 3 while its
        // mark starts at 4; at 13 the blank is a real space and the mark spans all 4 characters.
        QTest::newRow("leading blank") << "sky\nsky, blue sky\nxsky"
                                       << " sky" << QList<int>{3, 13} << Runs({{4, 3}, {13, 4}});
        // The line break at 5 serves as the trailing blank, so the first mark covers only "sky";
        // the hit at 8 ends in a real space and is marked for 4.
        QTest::newRow("trailing blank") << "a sky\nb sky c"
                                        << "sky " << QList<int>{2, 8} << Runs({{2, 3}, {8, 4}});
    }
    void searchMarksEveryHit() {
        QFETCH(QString, summary);
        QFETCH(QString, word);
        QFETCH(QList<int>, hits);
        QFETCH(Runs, marked);
        ProgramFixture program;
        openCreateCard(program);
        platform::RichEdit* edit = Form1->cxRichEdit2;
        edit->setPlainText(summary);
        enterIn(Form1->SearchEdit2, word);
        QCOMPARE(probe::yellowRuns(*edit), marked);
        QCOMPARE(Form1->Label20->text(), QString::number(hits.size()));
        // MatchPositions, MatchCount and YellowActive are program-wide state that the replace step
        // reads later.
        QCOMPARE(MatchPositions, hits);
        QCOMPARE(MatchCount, int(hits.size()));
        QVERIFY(YellowActive);
        // The caret stands at the first hit, with nothing selected.
        QCOMPARE(edit->SelStart(), hits.first());
        QCOMPARE(edit->SelLength(), 0);
        QVERIFY(Form1->SearchEdit2->hasFocus());
        QVERIFY(program.dialogs.boxes.isEmpty());
    }

    void searchWithoutHit() {
        ProgramFixture program;
        openCreateCard(program);
        platform::RichEdit* edit = Form1->cxRichEdit2;
        edit->setPlainText("blue sky");
        enterIn(Form1->SearchEdit2, "sky");
        // Moving the caret first shows that the failed search puts it back to 0.
        edit->setSelStart(7);
        enterIn(Form1->SearchEdit2, "sea");
        QCOMPARE(program.dialogs.boxTexts(platform::BoxKind::Plain),
                 QStringList{"The searched word was not found!"});
        QCOMPARE(probe::yellowRuns(*edit), Runs{}); // the earlier marks are whitened
        QCOMPARE(Form1->Label20->text(), QStringLiteral("0"));
        QVERIFY(MatchPositions.isEmpty());
        QCOMPARE(edit->SelStart(), 0);
        QVERIFY(Form1->SearchEdit2->hasFocus());
    }

    // A box of blanks changes nothing; an empty box removes the marks but keeps the hits.
    void blankAndEmptySearchBox() {
        ProgramFixture program;
        openCreateCard(program);
        platform::RichEdit* edit = Form1->cxRichEdit2;
        edit->setPlainText("sky sky");
        enterIn(Form1->SearchEdit2, "sky");
        const Runs marked = probe::yellowRuns(*edit);
        QCOMPARE(marked.size(), 2);
        // Blanks only: the earlier marks and the count of 2 stay.
        enterIn(Form1->SearchEdit2, "   ");
        QCOMPARE(probe::yellowRuns(*edit), marked);
        QCOMPARE(Form1->Label20->text(), QStringLiteral("2"));

        edit->setSelStart(5);
        enterIn(Form1->SearchEdit2, "");
        QCOMPARE(probe::yellowRuns(*edit), Runs{});
        QCOMPARE(Form1->Label20->text(), QStringLiteral("0"));
        // The positions of the last search remain for a later replace.
        QCOMPARE(MatchPositions, QList<int>({0, 4}));
        QVERIFY(YellowActive); // only the viewer's mark removal lowers it
        // The caret moved to 5 beforehand stays there.
        QCOMPARE(edit->SelStart(), 5);
        // The whitening is an explicit white background, stored with the summary.
        QVERIFY(probe::hasBackground(*probe::formatAt(*edit, 1), QColor(255, 255, 255)));
        QVERIFY(program.dialogs.boxes.isEmpty());
    }

    void replaceEveryHit_data() {
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("result");
        // Replace works on the positions kept by the last search, then empties both boxes, removes
        // the marks and sets Label20 to 0.
        QTest::newRow("same length") << "sky and sky"
                                     << "sky"
                                     << "sea"
                                     << "sea and sea";
        // Hits match regardless of case, and "skyline" loses its "sky" as well.
        QTest::newRow("longer") << "Sky and SKY\nskyline"
                                << "sky"
                                << "heaven"
                                << "heaven and heaven\nheavenline";
        QTest::newRow("empty deletes") << "a sky b sky"
                                       << "sky"
                                       << ""
                                       << "a  b ";
        // The line break counts as a blank, so "e s" matches "e\ns" and the line break is replaced
        // with the rest.
        QTest::newRow("across a line break") << "blue\nsky"
                                             << "e s"
                                             << "-"
                                             << "blu-ky";
    }
    void replaceEveryHit() {
        QFETCH(QString, summary);
        QFETCH(QString, search);
        QFETCH(QString, replacement);
        QFETCH(QString, result);
        ProgramFixture program;
        openCreateCard(program);
        platform::RichEdit* edit = Form1->cxRichEdit2;
        edit->setPlainText(summary);
        // The search must come first: it stores the positions that the replace works on.
        enterIn(Form1->SearchEdit2, search);
        enterIn(Form1->ReplaceEdit1, replacement);
        QCOMPARE(edit->plainText(), result);
        QCOMPARE(probe::yellowRuns(*edit), Runs{});
        QCOMPARE(Form1->SearchEdit2->text(), QString());
        QCOMPARE(Form1->ReplaceEdit1->text(), QString());
        QCOMPARE(Form1->Label20->text(), QStringLiteral("0"));
        QVERIFY(Form1->SearchEdit2->hasFocus());
    }

    // Each replacement keeps the style and colour of the hit it replaces.
    void replaceKeepsEachHitsFormat() {
        ProgramFixture program;
        openCreateCard(program);
        platform::RichEdit* edit = Form1->cxRichEdit2;
        edit->loadRtf(kFormatted);
        QCOMPARE(edit->plainText(), QStringLiteral("SKY over the sky and the sky"));
        enterIn(Form1->SearchEdit2, "sky");
        enterIn(Form1->ReplaceEdit1, "ocean");
        // Each "ocean" takes the format of the hit it replaced: bold at 0, and at 15, after the 5
        // + 1 + 4 + 1 + 3 + 1 characters of "ocean over the ", italic and blue.
        QCOMPARE(edit->plainText(), QStringLiteral("ocean over the ocean and the ocean"));
        QCOMPARE(boldRuns(*edit), Runs({{0, 5}}));
        const auto italic = [](const QTextCharFormat& f) { return f.fontItalic(); };
        QCOMPARE(probe::runsWhere(*edit, italic), Runs({{15, 5}}));
        const auto blue = [](const QTextCharFormat& f) {
            return probe::hasForeground(f, QColor(0, 0, 255));
        };
        QCOMPARE(probe::runsWhere(*edit, blue), Runs({{15, 5}}));
    }

    // The kept positions may have gone stale through edits since the search: a position
    // that no longer holds the "Search" text is left alone, and nothing is inserted.
    void replaceLeavesStalePositions_data() {
        QTest::addColumn<QString>("edited");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("result");
        // Position 4 now holds "sun" and is left; 0 and 8 are replaced.
        QTest::newRow("a hit was overtyped") << "sky sun sky"
                                             << "sky"
                                             << "sea sun sea";
        // Position 8 lies beyond the end of the 7 characters and is skipped.
        QTest::newRow("the text got shorter") << "sky sky"
                                              << "sky"
                                              << "sea sea";
        // The text shifted by two, so none of 0, 4 and 8 starts a "sky" and nothing changes.
        QTest::newRow("everything moved") << "xxsky sky sky"
                                          << "sky"
                                          << "xxsky sky sky";
        // With an empty Search box nothing is replaced, yet both boxes are still emptied.
        QTest::newRow("search box emptied") << "sky sky sky"
                                            << ""
                                            << "sky sky sky";
        // Each kept position is compared with the box's current text: only 8 holds "skyl", which
        // becomes "seal".
        QTest::newRow("search box holds a longer word") << "sky sky skyline"
                                                        << "skyl"
                                                        << "sky sky sealine";
    }
    void replaceLeavesStalePositions() {
        QFETCH(QString, edited);
        QFETCH(QString, search);
        QFETCH(QString, result);
        ProgramFixture program;
        openCreateCard(program);
        platform::RichEdit* edit = Form1->cxRichEdit2;
        edit->setPlainText("sky sky sky");
        enterIn(Form1->SearchEdit2, "sky");
        // The search on the original text stores 0, 4 and 8.
        QCOMPARE(MatchPositions, QList<int>({0, 4, 8}));
        edit->setPlainText(edited);
        // setText without Return starts no new search, so the stale positions stay in force.
        Form1->SearchEdit2->setText(search);
        enterIn(Form1->ReplaceEdit1, search == "skyl" ? "seal" : "sea");
        QCOMPARE(edit->plainText(), result);
        QCOMPARE(Form1->SearchEdit2->text(), QString());
        QCOMPARE(Form1->ReplaceEdit1->text(), QString());
    }

    void replaceWithoutASearch() {
        ProgramFixture program;
        openCreateCard(program);
        // MatchPositions is global and may still hold positions from an earlier test of this run;
        // clearing it leaves no search on record.
        MatchPositions.clear();
        platform::RichEdit* edit = Form1->cxRichEdit2;
        edit->setPlainText("sky");
        Form1->SearchEdit2->setText("sky");
        enterIn(Form1->ReplaceEdit1, "sea");
        // With no kept positions nothing is replaced, though both boxes are emptied.
        QCOMPARE(edit->plainText(), QStringLiteral("sky"));
        QCOMPARE(Form1->SearchEdit2->text(), QString());
        QCOMPARE(Form1->ReplaceEdit1->text(), QString());
    }

    // Bold and italic toggle one flag each and leave the others; the buttons leave the
    // focus and the selection in the summary.
    void boldAndItalicToggle() {
        ProgramFixture program;
        openCreateCard(program);
        platform::RichEdit* edit = Form1->cxRichEdit2;
        // Text "bold italic plain": "bold italic" spans 0 to 10 in bold italic, a blank at 11, and
        // "plain" at 12 to 16 with neither.
        edit->loadRtf("{\\rtf1\\ansi\\b\\i bold italic\\b0\\i0  plain\\par}");
        edit->setFocus();
        edit->setSelStart(0);
        edit->setSelLength(4);
        // Bold is turned off for "bold" while italic stays; the click leaves the focus and the
        // 4-character selection in the editor.
        QTest::mouseClick(Form1->BoldBtn, Qt::LeftButton);
        QVERIFY(edit->hasFocus());
        QCOMPARE(edit->SelLength(), 4);
        QVERIFY(!edit->selBold());
        QVERIFY(edit->selItalic());
        QTest::mouseClick(Form1->ItalicBtn, Qt::LeftButton);
        QVERIFY(!edit->selItalic());
        QVERIFY(!edit->selBold());

        edit->setSelStart(12);
        edit->setSelLength(5);
        QTest::mouseClick(Form1->BoldBtn, Qt::LeftButton);
        QTest::mouseClick(Form1->ItalicBtn, Qt::LeftButton);
        QVERIFY(edit->selBold());
        QVERIFY(edit->selItalic());
        // "bold" lost its bold, leaving " italic" at 4 for 7 characters, and "plain" gained it at
        // 12 for 5.
        QCOMPARE(boldRuns(*edit), Runs({{4, 7}, {12, 5}}));
    }

    void styleButtons_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("style");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        const QColor annotation(0x12, 0x34, 0x56);
        // StyleBtn applies the annotation font: its colour, size 14 and the style named in
        // AnnotationFontStyle, matched without regard to case.
        QTest::newRow("Bold") << "StyleBtn"
                              << "Bold" << annotation << 14 << true << false;
        QTest::newRow("Italic") << "StyleBtn"
                                << "Italic" << annotation << 14 << false << true;
        QTest::newRow("Bold and Italic any case")
            << "StyleBtn"
            << "bOLD AND italic" << annotation << 14 << true << true;
        QTest::newRow("BoldItalic") << "StyleBtn"
                                    << "BoldItalic" << annotation << 14 << true << true;
        QTest::newRow("Regular") << "StyleBtn"
                                 << "Regular" << annotation << 14 << false << false;
        // A style name it does not know gives neither bold nor italic.
        QTest::newRow("unknown") << "StyleBtn"
                                 << "Heavy" << annotation << 14 << false << false;
        // SpeedButton1 ignores the annotation settings and sets black, 10 points and neither bold
        // nor italic.
        QTest::newRow("Clear style") << "SpeedButton1"
                                     << "Bold" << QColor(0, 0, 0) << 10 << false << false;
    }
    void styleButtons() {
        QFETCH(QString, button);
        QFETCH(QString, style);
        QFETCH(QColor, colour);
        QFETCH(int, size);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        ProgramFixture program;
        openCreateCard(program);
        Form1->AnnotationFontStyle = style;
        Form1->AnnotationFontSize = 14;
        // The colour is packed with red in the low byte, then green, then blue: 0x12 + 0x34 * 256
        // + 0x56 * 65536 is QColor(0x12, 0x34, 0x56).
        Form1->AnnotationFontColor = 0x12 + 0x34 * 256 + 0x56 * 65536;
        platform::RichEdit* edit = Form1->cxRichEdit2;
        // "marked" starts red, 12 points (\fs24 is in half points), bold, italic and underlined; "
        // rest" is plain.
        edit->loadRtf("{\\rtf1\\ansi{\\colortbl ;\\red255\\green0\\blue0;}\\fs24\\b\\i\\ul\\cf1 "
                      "marked\\b0\\i0\\ulnone\\cf0  rest\\par}");
        edit->setSelStart(0);
        edit->setSelLength(6);
        // The button is looked up by the object name from the data row.
        QTest::mouseClick(Form1->findChild<QToolButton*>(button), Qt::LeftButton);
        for (int pos = 0; pos < 6; ++pos) {
            const QTextCharFormat f = *probe::formatAt(*edit, pos);
            QCOMPARE(f.foreground().color(), colour);
            QCOMPARE(f.fontPointSize(), qreal(size));
            QCOMPARE(probe::isBold(f), bold);
            QCOMPARE(f.fontItalic(), italic);
            // Both buttons remove the underline in every row.
            QVERIFY(!f.fontUnderline());
        }
        QCOMPARE(boldRuns(*edit), bold ? Runs({{0, 6}}) : Runs{}); // the rest is untouched
    }

    void clearInputFields() {
        ProgramFixture program;
        openCreateCard(program);
        fillImage("t", "d", "k1, k2");
        Form1->cxCheckEdit->setText("chk");
        Form1->cxTextEdit2->setText("batch");
        Form1->cxRichEdit2->setPlainText("summary");
        Form1->cxCheckEdit->setFocus();
        // Clear Input empties only the title, description and keywords and resets their counters;
        // the check box, cxTextEdit2 and the summary keep their text, and the focus goes to the
        // title.
        QTest::mouseClick(Form1->ClearInputBtn, Qt::LeftButton);
        QCOMPARE(Form1->cxTextEdit1->text(), QString());
        QCOMPARE(Form1->cxMemo1->toPlainText(), QString());
        QCOMPARE(Form1->cxRichEdit1->plainText(), QString());
        QCOMPARE(Form1->Label9->text(), QStringLiteral("0"));
        QCOMPARE(Form1->Label7->text(), QStringLiteral("80"));
        QCOMPARE(Form1->cxCheckEdit->text(), QStringLiteral("chk"));
        QCOMPARE(Form1->cxTextEdit2->text(), QStringLiteral("batch"));
        QCOMPARE(Form1->cxRichEdit2->plainText(), QStringLiteral("summary"));
        QVERIFY(Form1->cxTextEdit1->hasFocus());
    }

    void clearCreateInputs() {
        ProgramFixture program;
        // One record in the group "Travel", so the group combo has an entry to select.
        program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"),
                               {{"Travel", "Alps", "snow", QByteArray()}});
        program.start();
        fillImage("t", "d", "k");
        Form1->cxCheckEdit->setText("chk");
        Form1->cxTextEdit2->setText("batch");
        Form1->cxTextEdit3->setText("tags");
        Form1->GroupCombo->setCurrentIndex(0);
        QCOMPARE(Form1->GroupCombo->currentText(), QStringLiteral("Travel"));
        Form1->cxRichEdit2->setPlainText("summary");
        Form1->SearchEdit2->setText("s");
        Form1->ReplaceEdit1->setText("r");
        Form1->Label20->setText("4");
        // ClearCreateInputs is called directly, without showing the create card first.
        Form1->ClearCreateInputs();
        for (QLineEdit* box : {Form1->cxTextEdit1, Form1->cxTextEdit2, Form1->cxTextEdit3,
                               Form1->SearchEdit2, Form1->ReplaceEdit1})
            QVERIFY2(box->text().isEmpty(), qPrintable(box->objectName()));
        QCOMPARE(Form1->cxMemo1->toPlainText(), QString());
        QCOMPARE(Form1->cxRichEdit1->plainText(), QString());
        // The combo is left with no selection and no text.
        QCOMPARE(Form1->GroupCombo->currentIndex(), -1);
        QCOMPARE(Form1->GroupCombo->currentText(), QString());
        // The check box text, the summary and the hit count in Label20 are kept.
        QCOMPARE(Form1->cxCheckEdit->text(), QStringLiteral("chk"));
        QCOMPARE(Form1->cxRichEdit2->plainText(), QStringLiteral("summary"));
        QCOMPARE(Form1->Label20->text(), QStringLiteral("4"));
    }
};

QTEST_MAIN(TestSummaryEditor)
#include "tst_summary_editor.moc"
