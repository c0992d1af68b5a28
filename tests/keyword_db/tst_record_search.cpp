// The search card's three searches and Select All.
#include "RecordDriver.h"
#include "RichTextProbe.h"

#include "platform/richtext/RichEdit.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

using driver::panel;
using driver::record;
using driver::sortedResultColumn;
using platform::BoxKind;

namespace {
// The titles of startSearchCard's seven records, already in QStringList::sort order ("C:\\Photos"
// sorts before "Cats" because ':' comes before 'a'). This lets them be compared directly with
// sortedResultColumn and titles() wherever a search or Select All must list every record.
const QStringList kAllTitles{"Birds",        "C:\\Photos", "Cats",        "Dogs only",
                             "Hotdog stand", "It's noon",  "Sale 50% off"};

// Starts the program with seven records chosen for edge cases: "dog" inside a longer word
// (Hotdog), letter case, a percent sign, a backslash, a quote, and an underscore joining two words
// in the keys. Each test calls it on a fresh ProgramFixture, so no search carries over from
// another test.
void startSearchCard(ProgramFixture& program) {
    // Three records match both "cat" and "dog" in their keys: "cat, dog", "hotdog; cats" and
    // "dog_cat". Dogs only matches "dog" alone. The tag-search rows build their expected hits from
    // this.
    driver::startWith(program, {record("Pets", "Cats", "cat, dog"),
                                record("Food", "Hotdog stand", "hotdog; cats"),
                                record("Pets", "Dogs only", "dog"), record("Wild", "Birds", "bird"),
                                record("Shop", "Sale 50% off", "dog_cat"),
                                record("Files", "C:\\Photos", "path"),
                                record("Time", "It's noon", "o'clock")});
}

// A table large enough that a summary search takes many slices of the worker: every fifth
// record's summary holds "lighthouse", in its third line.
QList<FixtureRecord> manyRecords(int count) {
    QList<FixtureRecord> records;
    for (int i = 1; i <= count; ++i) {
        // Each summary opens with a bold "BATCH i" line, so the shown text of every summary
        // differs.
        QByteArray rtf = "{\\rtf1\\ansi\\deff0 {\\b BATCH " + QByteArray::number(i) + "}\\par ";
        for (int line = 0; line < 40; ++line) {
            // The \'e9 sequences are RTF hex escapes, so the raw bytes differ from the shown text
            // that shown_text_like matches against.
            rtf += "harbour, boats, sunset, travel, \\'e9t\\'e9, " + QByteArray::number(line);
            if (line == 2 && i % 5 == 0)
                rtf += ", lighthouse";
            rtf += "\\par ";
        }
        records.append({QStringLiteral("Group %1").arg(i % 3), QStringLiteral("Batch %1").arg(i),
                        QStringLiteral("tags %1").arg(i), rtf + "}"});
    }
    return records;
}

// Titles of every fifth record of manyRecords.
QStringList markedTitles(int count) {
    QStringList titles;
    for (int i = 5; i <= count; i += 5)
        titles << QStringLiteral("Batch %1").arg(i);
    // Sorted as strings, not as numbers: "Batch 10" comes before "Batch 100", which comes before
    // "Batch 15". This matches the order of sortedResultColumn.
    titles.sort();
    return titles;
}

// Starts the summary search for "lighthouse" over manyRecords with a worker that cannot end
// its statement unless the window's thread turns, and returns with the search running.
void startPacedSummarySearch(ProgramFixture& program, int count) {
    driver::startWith(program, manyRecords(count));
    // Set before Enter so that the statement started below runs with this pace.
    DM->FDQuery1->setBackgroundPace(20);
    Form1->cxTextEdit7->setText(QStringLiteral("lighthouse"));
    // Enter is the only key that starts a search (see onlyEnterSearches). keyClick returns once
    // the handler has, so the caller sees the search still busy.
    QTest::keyClick(Form1->cxTextEdit7, Qt::Key_Return);
}

QStringList titles(const QString& list) {
    // Without this, split would turn "" into one empty title instead of no hits.
    if (list.isEmpty())
        return {};
    QStringList values = list.split(QLatin1Char('|'));
    values.sort();
    return values;
}
} // namespace

class TestRecordSearch : public QObject {
    Q_OBJECT
private slots:
    void titleSearch_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("hits");
        // LIKE here ignores letter case, so "dog" hits both "Hotdog" and "Dogs".
        QTest::newRow("inside a word") << "dog"
                                       << "Hotdog stand|Dogs only";
        QTest::newRow("letter case") << "CATS"
                                     << "Cats";
        // A blank hits exactly the four titles that contain a space.
        QTest::newRow("a single blank") << " "
                                        << "Hotdog stand|Dogs only|Sale 50% off|It's noon";
        // The typed text is not escaped. "%" becomes "%%%" and matches every title, and "_"
        // matches any title of at least one character.
        QTest::newRow("percent is a wildcard") << "%" << kAllTitles.join('|');
        QTest::newRow("underscore is a wildcard") << "_" << kAllTitles.join('|');
        QTest::newRow("percent after digits") << "50%"
                                              << "Sale 50% off";
        QTest::newRow("quote") << "it's"
                               << "It's noon";
        // There is no ESCAPE clause, so a backslash in the pattern matches only a literal
        // backslash.
        QTest::newRow("backslash") << "\\"
                                   << "C:\\Photos";
        QTest::newRow("no hit") << "zebra"
                                << "";
    }
    void titleSearch() {
        QFETCH(QString, typed);
        QFETCH(QString, hits);
        ProgramFixture program;
        startSearchCard(program);
        driver::enterIn(Form1->cxTextEdit4, typed);
        // The typed text goes in as a bound parameter, never into the statement's text. This is
        // why quotes and backslashes reach the engine unchanged.
        QCOMPARE(DM->FDQuery1->SQL(),
                 QStringLiteral("Select * FROM tblTags WHERE \"Title\" LIKE :titleword"));
        QCOMPARE(DM->FDQuery1->ParamByName(QStringLiteral("titleword")).asString(),
                 QLatin1Char('%') + typed + QLatin1Char('%'));
        QCOMPARE(sortedResultColumn("Title"), titles(hits));
        QCOMPARE(panel(TForm1::ActivityPanel), QStringLiteral("Ready"));
        // The count panel shows the number of hits. For "dog" that is 2.
        QCOMPARE(panel(TForm1::RecordCountPanel), QString::number(titles(hits).size()));
        QVERIFY(program.dialogs.boxes.isEmpty());
    }

    void tagSearch_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("conditions");
        QTest::addColumn<QString>("hits");
        const QString catDog = QStringLiteral("Cats|Hotdog stand|Sale 50% off");
        const QString dog = QStringLiteral("Cats|Dogs only|Hotdog stand|Sale 50% off");
        QTest::newRow("cat dog") << "cat dog"
                                 << "Keys LIKE :word0 AND Keys LIKE :word1" << catDog;
        QTest::newRow("dog cat") << "dog cat"
                                 << "Keys LIKE :word0 AND Keys LIKE :word1" << catDog;
        QTest::newRow("letter case") << "CAT Dog"
                                     << "Keys LIKE :word0 AND Keys LIKE :word1" << catDog;
        // Pieces are numbered by their position after splitting on separators. The empty piece
        // between the two commas is position 1 and gets no condition, so dog keeps number 2.
        QTest::newRow("gap keeps numbers") << "cat,,dog"
                                           << "Keys LIKE :word0 AND Keys LIKE :word2" << catDog;
        QTest::newRow("every separator") << "cat.dog:cat;dog"
                                         << "Keys LIKE :word0 AND Keys LIKE :word1 AND Keys LIKE "
                                            ":word2 AND Keys LIKE :word3"
                                         << catDog;
        // A leading separator makes an empty piece 0, so dog becomes word1.
        QTest::newRow("leading separator") << ";dog"
                                           << "Keys LIKE :word1" << dog;
        QTest::newRow("trailing separator") << "dog;"
                                            << "Keys LIKE :word0" << dog;
        // Leading and trailing blanks make no empty piece, unlike a leading ';'. Here dog stays
        // word0.
        QTest::newRow("blanks around") << "  dog \t"
                                       << "Keys LIKE :word0" << dog;
        QTest::newRow("quote") << "o'clock"
                               << "Keys LIKE :word0"
                               << "It's noon";
        // The tag box does not escape wildcards either, so "_" matches every record's keys.
        QTest::newRow("underscore is a wildcard") << "_"
                                                  << "Keys LIKE :word0" << kAllTitles.join('|');
    }
    void tagSearch() {
        QFETCH(QString, typed);
        QFETCH(QString, conditions);
        QFETCH(QString, hits);
        ProgramFixture program;
        startSearchCard(program);
        driver::enterIn(Form1->cxTextEdit5, typed);
        // There is one "Keys LIKE" condition per non-empty piece, joined with AND, so every piece
        // must appear in the keys.
        QCOMPARE(DM->FDQuery1->SQL(), QStringLiteral("SELECT * FROM tblTags WHERE ") + conditions);
        QCOMPARE(sortedResultColumn("Title"), titles(hits));
        QCOMPARE(panel(TForm1::ActivityPanel), QStringLiteral("Ready"));
        QCOMPARE(panel(TForm1::RecordCountPanel), QString::number(titles(hits).size()));
        // A tag search leaves its box as typed. Only Select All and an empty summary search empty
        // the boxes.
        QCOMPARE(Form1->cxTextEdit5->text(), typed);
    }

    void tagSearchBindsEachPieceByItsNumber() {
        ProgramFixture program;
        startSearchCard(program);
        driver::enterIn(Form1->cxTextEdit5, QStringLiteral("cat,,dog"));
        // The empty piece gets no parameter at all. Each remaining piece is bound wrapped in '%',
        // under its own number.
        QCOMPARE(DM->FDQuery1->paramNames(), QStringList({"word0", "word2"}));
        QCOMPARE(DM->FDQuery1->ParamByName(QStringLiteral("word0")).asString(),
                 QStringLiteral("%cat%"));
        QCOMPARE(DM->FDQuery1->ParamByName(QStringLiteral("word2")).asString(),
                 QStringLiteral("%dog%"));
    }

    void tagSearchWithoutWordsListsAll_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << "";
        QTest::newRow("separators only") << ",;:.";
        QTest::newRow("blanks only") << "   ";
    }
    void tagSearchWithoutWordsListsAll() {
        QFETCH(QString, typed);
        ProgramFixture program;
        startSearchCard(program);
        // A title search first narrows the listing, so the word-less tag search must be what
        // brings all seven back.
        driver::enterIn(Form1->cxTextEdit4, QStringLiteral("dog"));
        driver::enterIn(Form1->cxTextEdit5, typed);
        // This is the upper-case "SELECT" statement, not the button's "Select" spelling. The exact
        // string compare tells the two paths apart.
        QCOMPARE(DM->FDQuery1->SQL(), QStringLiteral("SELECT * FROM tblTags"));
        QCOMPARE(sortedResultColumn("Title"), kAllTitles);
        QCOMPARE(panel(TForm1::ActivityPanel), QStringLiteral("Ready"));
    }

    // An empty title box goes back to Select All's listing; nothing else changes.
    void emptyTitleSearch() {
        ProgramFixture program;
        startSearchCard(program);
        driver::enterIn(Form1->cxTextEdit5, QStringLiteral("dog"));
        // Real searches set this panel to Ready. Setting it to something else shows that the empty
        // title search does not touch it.
        Form1->StatusBar1->setPanelText(TForm1::ActivityPanel, QStringLiteral("untouched"));
        Form1->cxTextEdit7->setText(QStringLiteral("kept"));
        driver::enterIn(Form1->cxTextEdit4, QString());
        QCOMPARE(DM->FDQuery1->SQL(), QStringLiteral("Select * FROM tblTags"));
        QCOMPARE(sortedResultColumn("Title"), kAllTitles);
        QCOMPARE(panel(TForm1::ActivityPanel), QStringLiteral("untouched"));
        // The other boxes keep their text, unlike a click on Select All.
        QCOMPARE(Form1->cxTextEdit5->text(), QStringLiteral("dog"));
        QCOMPARE(Form1->cxTextEdit7->text(), QStringLiteral("kept"));
    }

    void onlyEnterSearches() {
        ProgramFixture program;
        startSearchCard(program);
        // Every reopening of the listing emits AfterOpen, so a count of zero proves that no box
        // searched.
        QSignalSpy opened(DM->FDQuery1, &platform::Query::AfterOpen);
        for (QLineEdit* box : {Form1->cxTextEdit4, Form1->cxTextEdit5, Form1->cxTextEdit7}) {
            box->setFocus();
            QTest::keyClicks(box, QStringLiteral("dog"));
            // Tab only moves focus. Leaving a box with text in it must not search.
            QTest::keyClick(box, Qt::Key_Tab);
            QCOMPARE(box->text(), QStringLiteral("dog"));
        }
        QCOMPARE(opened.count(), 0);
        QCOMPARE(DM->FDQuery1->SQL(), QStringLiteral("SELECT * FROM tblTags"));
    }

    // The summary search matches the summary's shown text and marks the word in the current
    // record.
    void summarySearchMarksTheViewer() {
        ProgramFixture program;
        startSearchCard(program);
        driver::enterIn(Form1->cxTextEdit7, QStringLiteral("dog"));
        // shown_text_like runs inside the statement over the AllKeys column, with the typed word
        // bound as a '%'-wrapped parameter.
        QCOMPARE(DM->FDQuery1->SQL(),
                 QStringLiteral(
                     "Select * FROM tblTags WHERE shown_text_like(:allkeysword, \"AllKeys\")"));
        QCOMPARE(DM->FDQuery1->ParamByName(QStringLiteral("allkeysword")).asString(),
                 QStringLiteral("%dog%"));
        // Cats has "dog" in its keys but is not a hit, so the summary search does not look at
        // Keys.
        QCOMPARE(sortedResultColumn("Title"), QStringList({"Dogs only", "Hotdog stand"}));
        QCOMPARE(panel(TForm1::ActivityPanel), QStringLiteral("Ready"));
        QCOMPARE(panel(TForm1::RecordCountPanel), QStringLiteral("2"));
        // The word is copied into SearchEdit1, the viewer's own search box.
        QCOMPARE(Form1->SearchEdit1->text(), QStringLiteral("dog"));
        const QString shown = Form1->cxDBRichEdit1->plainText();
        const int at = shown.indexOf(QStringLiteral("dog"), 0, Qt::CaseInsensitive);
        // The current record's viewer gets exactly one yellow run, three characters long, starting
        // where "dog" first appears in its shown text.
        QCOMPARE(probe::yellowRuns(*Form1->cxDBRichEdit1), probe::Runs({{at, 3}}));
        QVERIFY(YellowActive);
    }

    void summarySearchWithoutHits() {
        ProgramFixture program;
        startSearchCard(program);
        // Preset so that a search without hits can be seen to leave this box alone.
        Form1->SearchEdit1->setText(QStringLiteral("before"));
        driver::enterIn(Form1->cxTextEdit7, QStringLiteral("zebra"));
        QCOMPARE(panel(TForm1::RecordCountPanel), QStringLiteral("0"));
        QCOMPARE(Form1->SearchEdit1->text(), QStringLiteral("before"));
        // With no hits there is no current record, so the viewer is empty. Zero hits also raise no
        // dialog.
        QVERIFY(Form1->cxDBRichEdit1->plainText().isEmpty());
        QVERIFY(program.dialogs.boxes.isEmpty());
    }

    void emptySummarySearchIsSelectAll() {
        ProgramFixture program;
        startSearchCard(program);
        driver::enterIn(Form1->cxTextEdit4, QStringLiteral("dog"));
        Form1->cxTextEdit5->setText(QStringLiteral("x"));
        Form1->SearchEdit1->setText(QStringLiteral("y"));
        Form1->StatusBar1->setPanelText(TForm1::ActivityPanel, QStringLiteral("untouched"));
        // An empty summary search acts like Select All and empties all four boxes. An empty title
        // search empties none of them.
        driver::enterIn(Form1->cxTextEdit7, QString());
        QCOMPARE(DM->FDQuery1->SQL(), QStringLiteral("Select * FROM tblTags"));
        QCOMPARE(sortedResultColumn("Title"), kAllTitles);
        for (QLineEdit* box :
             {Form1->cxTextEdit4, Form1->cxTextEdit5, Form1->cxTextEdit7, Form1->SearchEdit1})
            QVERIFY(box->text().isEmpty());
        QCOMPARE(panel(TForm1::ActivityPanel), QStringLiteral("untouched"));
    }

    // Select All reopens only when another statement is in force, then empties the boxes.
    void selectAll() {
        ProgramFixture program;
        startSearchCard(program);
        // The program starts with the upper-case statement. After the title search, the button
        // opens the "Select" spelling.
        QCOMPARE(DM->FDQuery1->SQL(), QStringLiteral("SELECT * FROM tblTags"));
        driver::enterIn(Form1->cxTextEdit4, QStringLiteral("dog"));
        Form1->cxTextEdit5->setText(QStringLiteral("a"));
        Form1->cxTextEdit7->setText(QStringLiteral("b"));
        Form1->SearchEdit1->setText(QStringLiteral("c"));
        Form1->StatusBar1->setPanelText(TForm1::ActivityPanel, QStringLiteral("untouched"));
        Form1->SelectAllBtn->click();
        QCOMPARE(DM->FDQuery1->SQL(), QStringLiteral("Select * FROM tblTags"));
        QCOMPARE(sortedResultColumn("Title"), kAllTitles);
        // Reopening makes the first record current.
        QCOMPARE(driver::currentId(), 1);
        for (QLineEdit* box :
             {Form1->cxTextEdit4, Form1->cxTextEdit5, Form1->cxTextEdit7, Form1->SearchEdit1})
            QVERIFY(box->text().isEmpty());
        QCOMPARE(panel(TForm1::ActivityPanel), QStringLiteral("untouched"));

        // Locate moves the current record without reopening. With Select All's statement already
        // in force, the second click must not reopen and must not move back to record 1.
        QVERIFY(DM->FDQuery1->Locate(QStringLiteral("ID"), 4));
        QSignalSpy opened(DM->FDQuery1, &platform::Query::AfterOpen);
        Form1->SelectAllBtn->click();
        QCOMPARE(opened.count(), 0);
        QCOMPARE(driver::currentId(), 4);
    }

    // A search that the engine refuses: the error is shown, the panel says Ready and the
    // listing stays closed until Select All.
    void failedSearch() {
        ProgramFixture program;
        startSearchCard(program);
        {
            // A second connection renames the table behind the program's back. The block closes it
            // before the search, so the next statement fails with "no such table".
            platform::Connection other;
            other.setDatabase(driver::databasePath(program));
            platform::Query rename(&other);
            rename.setSQL(QStringLiteral("ALTER TABLE tblTags RENAME TO Elsewhere"));
            rename.ExecSQL();
        }
        driver::enterIn(Form1->cxTextEdit5, QStringLiteral("dog"));
        const QStringList errors = program.dialogs.boxTexts(BoxKind::Error);
        // One failure gives exactly one error box, and the box carries the engine's own message.
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains(QStringLiteral("no such table")),
                 qPrintable(errors.first()));
        QCOMPARE(panel(TForm1::ActivityPanel), QStringLiteral("Ready"));
        QVERIFY(!DM->FDQuery1->Active());
        // The listing is closed, so no record is current and the title label is empty.
        QVERIFY(Form1->cxDBLabel1->text().isEmpty());
    }

    // The summary search reads on a worker: the Enter handler returns at once, the window's
    // event loop turns while the statement runs (the worker waits for it at every slice, so
    // the count of turns does not depend on speed) and typing elsewhere is answered. The result
    // that comes in is the one the statement gives, shown as it always is.
    void summarySearchKeepsTheWindowTurning() {
        ProgramFixture program;
        int turnsWhileBusy = 0;
        // A zero-interval timer fires once on each turn of the event loop. The count therefore
        // records the turns made while the query is busy.
        QTimer tick;
        tick.setInterval(0);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            // DM is checked because the timer is started before the program, and it can fire while
            // startup processes events.
            if (DM && DM->FDQuery1->isBusy())
                ++turnsWhileBusy;
        });
        tick.start();
        startPacedSummarySearch(program, 300);
        QVERIFY(DM->FDQuery1->isBusy());
        QCOMPARE(panel(TForm1::ActivityPanel), QStringLiteral("Searching..."));

        Form1->cxTextEdit4->setFocus();
        // The keystrokes are handled while the worker still runs, as the isBusy check after them
        // shows.
        QTest::keyClicks(Form1->cxTextEdit4, QStringLiteral("typed meanwhile"));
        QCOMPARE(Form1->cxTextEdit4->text(), QStringLiteral("typed meanwhile"));
        QVERIFY(DM->FDQuery1->isBusy());

        QTRY_VERIFY_WITH_TIMEOUT(!DM->FDQuery1->isBusy(), 120000);
        QVERIFY2(turnsWhileBusy >= 10, qPrintable(QString::number(turnsWhileBusy)));
        QCOMPARE(panel(TForm1::ActivityPanel), QStringLiteral("Ready"));
        // 60 is 300 records divided by 5, the hits of manyRecords.
        QCOMPARE(panel(TForm1::RecordCountPanel), QStringLiteral("60"));
        QCOMPARE(sortedResultColumn("Title"), markedTitles(300));
        QCOMPARE(Form1->SearchEdit1->text(), QStringLiteral("lighthouse"));
        QVERIFY(YellowActive);
        const QString shown = Form1->cxDBRichEdit1->plainText();
        QCOMPARE(probe::yellowRuns(*Form1->cxDBRichEdit1),
                 probe::Runs({{int(shown.indexOf(QStringLiteral("lighthouse"))), 10}}));
        QCOMPARE(Form1->cxTextEdit4->text(), QStringLiteral("typed meanwhile"));
        QVERIFY(program.dialogs.boxes.isEmpty());
    }

    // A search or Select All given while a search runs stops it and takes its place: the last
    // one asked for is what is shown, and nothing of the stopped one (its hits, its marks, its
    // word in the viewer). Closing the window waits for the search and keeps its record.
    void commandsDuringASearchTakeItsPlace_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("Select All") << "select all";
        QTest::newRow("another search") << "title search";
        QTest::newRow("close the window") << "close";
    }
    void commandsDuringASearchTakeItsPlace() {
        QFETCH(QString, command);
        ProgramFixture program;
        startPacedSummarySearch(program, 100);
        // The spy starts after the search has begun. For Select All and the title search, the one
        // open it expects comes from the command that replaced the search. For close, it comes
        // from the search finishing.
        QSignalSpy opened(DM->FDQuery1, &platform::Query::AfterOpen);
        QVERIFY(DM->FDQuery1->isBusy());

        if (command == QLatin1String("select all")) {
            Form1->SelectAllBtn->click();
            // Select All's reopening is waited for before the listing is checked.
            ProgramFixture::waitForRecords();
            // The yellow marks of the stopped search must be gone from the viewer.
            QVERIFY(!YellowActive);
            QCOMPARE(DM->FDQuery1->SQL(), QStringLiteral("Select * FROM tblTags"));
            QCOMPARE(opened.count(), 1);
            QCOMPARE(panel(TForm1::RecordCountPanel), QStringLiteral("100"));
            QVERIFY(Form1->SearchEdit1->text().isEmpty());
            QVERIFY(Form1->cxTextEdit7->text().isEmpty());
        } else if (command == QLatin1String("title search")) {
            driver::enterIn(Form1->cxTextEdit4, QStringLiteral("Batch 1"));
            QVERIFY(!YellowActive);
            QVERIFY(Form1->SearchEdit1->text().isEmpty());
            QCOMPARE(opened.count(), 1);
            // Batch 1, 10 to 19 and 100.
            QCOMPARE(panel(TForm1::RecordCountPanel), QStringLiteral("12"));
            QCOMPARE(driver::sortedResultColumn("Title").size(), 12);
        } else {
            // close returns only after the running search has finished, so its result is what gets
            // saved.
            QVERIFY(program.close());
            QCOMPARE(opened.count(), 1);
            // The record the search made current (its first hit, record 5) is written down.
            QVERIFY(program.settings().contains("[ActiveRecord]\r\nID=5\r\n"));
        }
        QCOMPARE(panel(TForm1::ActivityPanel), QStringLiteral("Ready"));
        QVERIFY(program.dialogs.boxes.isEmpty());
    }

    // "Searching..." is on screen before the statement holds the thread.
    void searchingIsPaintedFirst_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("statement");
        QTest::newRow("title") << "cxTextEdit4"
                               << "Select * FROM tblTags WHERE \"Title\"";
        QTest::newRow("tags") << "cxTextEdit5"
                              << "SELECT * FROM tblTags WHERE Keys";
        QTest::newRow("summary") << "cxTextEdit7"
                                 << "Select * FROM tblTags WHERE shown_text_like(";
    }
    void searchingIsPaintedFirst() {
        QFETCH(QString, box);
        QFETCH(QString, statement);
        ProgramFixture program;
        startSearchCard(program);
        // Pending paints from startup are flushed first, so the watch sees only what the search
        // paints.
        QCoreApplication::processEvents();
        driver::StatementWatch watch;
        driver::enterIn(Form1->findChild<QLineEdit*>(box), QStringLiteral("dog"));
        // The data rows hold the start of each search's statement. paintedWhen looks up the
        // activity panel text on screen when that statement began, which must already be
        // "Searching...".
        QCOMPARE(watch.paintedWhen(statement), QStringLiteral("Searching..."));
        // Once the statement has finished, the panel goes back to Ready.
        QCOMPARE(panel(TForm1::ActivityPanel), QStringLiteral("Ready"));
    }
};

QTEST_MAIN(TestRecordSearch)
#include "tst_record_search.moc"
