// Group administration: the lists, the enabling rules, moving and deleting whole groups.
#include "ProgramFixture.h"

#include "keyword_db/DMUnit.h"
#include "keyword_db/GroupUnit.h"
#include "keyword_db/Unit1.h"
#include "platform/dataset/Dataset.h"
#include "platform/widgets/StatusBar.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <sqlite3.h>

using platform::BoxKind;
using platform::BoxResult;

namespace {
// Box texts are compared exactly; kAsk holds a carriage return where the box breaks its line.
const QString kWrong = QStringLiteral("Wrong destination group!");
const QString kChanged = QStringLiteral("Groups successfully changed");
const QString kAsk = QStringLiteral(
    "All records in selected group will be deleted!\rAre you sure you want to proceed?");

// Builds one fixture record with the fixed keys tags and an RTF body holding the title, so
// record("Nature", "Fern") gives a one-paragraph body reading Fern.
FixtureRecord record(const char* group, const char* title) {
    return {QLatin1String(group), QLatin1String(title), QStringLiteral("tags"),
            QByteArray("{\\rtf1\\ansi ") + title + "\\par}"};
}

// Four rows in three groups, Nature twice; sorted, the group lists read City, Nature, Travel, and
// by ID the rows read Fern, Moss, Bridge, Rome.
const QList<FixtureRecord> kLibrary = {record("Nature", "Fern"), record("Nature", "Moss"),
                                       record("City", "Bridge"), record("Travel", "Rome")};

QString dbPath(const ProgramFixture& program) {
    return program.folder.file(QStringLiteral("DB/KeywordsDB.db"));
}

// The database must exist before start, and GroupFrm is shown last because showing it is what
// fills its two lists.
void startWith(ProgramFixture& program, const QList<FixtureRecord>& records) {
    program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), records);
    program.start();
    GroupFrm->show();
}

// Reads every entry in order, so the comparisons also check that the lists come sorted.
QStringList items(const QComboBox* combo) {
    QStringList list;
    for (int i = 0; i < combo->count(); ++i)
        list << combo->itemText(i);
    return list;
}

// Title -> group, as stored.
QStringList storedGroups(const ProgramFixture& program) {
    // ORDER BY ID keeps insertion order, giving entries such as Fern=Nature; Group is quoted
    // because GROUP is an SQL keyword.
    return ProgramFixture::queryColumn(
        dbPath(program),
        QStringLiteral("SELECT Title || '=' || \"Group\" FROM tblTags ORDER BY ID"));
}

// Changes the file through its own connection beside the program's; a failing QCOMPARE returns
// only from this helper, and the calling test goes on.
void runOn(const QString& db, const char* statement) {
    sqlite3* handle = nullptr;
    sqlite3_open(QFile::encodeName(db).constData(), &handle);
    QCOMPARE(sqlite3_exec(handle, statement, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(handle);
}

// Focus comes first so the key clicks reach the combo; the old text is cleared, then each
// character is typed, so every edit passes through the text-change handling as it would for a
// user.
void typeInto(QComboBox* combo, const QString& text) {
    combo->setFocus();
    combo->clearEditText();
    QTest::keyClicks(combo, text);
}
} // namespace

class TestGroupAdmin : public QObject {
    Q_OBJECT
private slots:
    void showingFillsBothListsAndDisablesTheButtons() {
        ProgramFixture program;
        startWith(program, kLibrary);
        const QStringList groups = {"City", "Nature", "Travel"};
        QCOMPARE(items(GroupFrm->ToGroupCombo), groups);
        QCOMPARE(items(GroupFrm->FromGroupCombo), groups);
        // The lists are filled, yet the source combo starts with no text, so both buttons start
        // disabled.
        QVERIFY(GroupFrm->FromGroupCombo->currentText().isEmpty());
        QVERIFY(!GroupFrm->deleteBtn->isEnabled());
        QVERIFY(!GroupFrm->MoveBtn->isEnabled());

        // Texts left from the previous showing are cleared.
        typeInto(GroupFrm->FromGroupCombo, QStringLiteral("City"));
        // Closing and showing again must clear the typed City and disable Move again.
        GroupFrm->close();
        GroupFrm->show();
        QVERIFY(GroupFrm->FromGroupCombo->currentText().isEmpty());
        QVERIFY(!GroupFrm->MoveBtn->isEnabled());
    }

    void emptyTableGivesEmptyLists() {
        ProgramFixture program;
        startWith(program, {});
        QCOMPARE(GroupFrm->ToGroupCombo->count(), 0);
        QCOMPARE(GroupFrm->FromGroupCombo->count(), 0);
        // With no groups listed no typed name can match, so Move stays disabled.
        typeInto(GroupFrm->FromGroupCombo, QStringLiteral("Nature"));
        QVERIFY(!GroupFrm->MoveBtn->isEnabled());
    }

    // The buttons follow whether the source text is exactly one of the listed groups.
    void sourceTextEnablesTheButtons_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("listed") << "Nature" << true;
        QTest::newRow("prefix") << "Natu" << false;
        QTest::newRow("other case") << "nature" << false;
        QTest::newRow("trailing blank") << "Nature " << false;
        QTest::newRow("unknown") << "Mountains" << false;
    }
    void sourceTextEnablesTheButtons() {
        QFETCH(QString, typed);
        QFETCH(bool, enabled);
        ProgramFixture program;
        startWith(program, kLibrary);
        // Set without typing: the enabling follows the text change itself, not key events.
        GroupFrm->FromGroupCombo->setEditText(typed);
        QCOMPARE(GroupFrm->FromGroupCombo->currentText(), typed);
        // Both buttons are judged by an exact, case-sensitive match against the listed groups, so
        // Natu, nature and Nature with a trailing blank all leave them disabled.
        QCOMPARE(GroupFrm->MoveBtn->isEnabled(), enabled);
        QCOMPARE(GroupFrm->deleteBtn->isEnabled(), enabled);
    }

    void destinationChangeSetsOnlyDelete() {
        ProgramFixture program;
        startWith(program, kLibrary);
        typeInto(GroupFrm->FromGroupCombo, QStringLiteral("Nature"));
        QVERIFY(GroupFrm->MoveBtn->isEnabled());
        // A move refused for its destination leaves the buttons as they were.
        GroupFrm->ToGroupCombo->setEditText(QStringLiteral("Nature"));
        // Source and destination are both Nature, so the move is refused with kWrong.
        GroupFrm->MoveBtn->click();
        QCOMPARE(program.dialogs.boxTexts(), QStringList{kWrong});
        GroupFrm->FromGroupCombo->setEditText(QStringLiteral("Nowhere"));
        QVERIFY(!GroupFrm->MoveBtn->isEnabled());
        // Signals are blocked so City becomes the source text without the source handler running;
        // Move stays disabled from the Nowhere text.
        GroupFrm->FromGroupCombo->blockSignals(true);
        GroupFrm->FromGroupCombo->setEditText(QStringLiteral("City"));
        GroupFrm->FromGroupCombo->blockSignals(false);
        // A destination change then enables Delete and leaves Move disabled, though City is
        // listed.
        GroupFrm->ToGroupCombo->setEditText(QStringLiteral("Travel"));
        QVERIFY(GroupFrm->deleteBtn->isEnabled());
        QVERIFY(!GroupFrm->MoveBtn->isEnabled());
    }

    void moveIntoANewGroup() {
        ProgramFixture program;
        startWith(program, kLibrary);
        // Main-window text set beforehand shows that a successful move clears that combo too.
        Form1->GroupCombo->setEditText(QStringLiteral("Travel"));
        typeInto(GroupFrm->FromGroupCombo, QStringLiteral("Nature"));
        typeInto(GroupFrm->ToGroupCombo, QStringLiteral("Wildlife"));
        GroupFrm->MoveBtn->click();

        QCOMPARE(program.dialogs.boxTexts(), QStringList{kChanged});
        // The success box is plain and is given no position.
        QCOMPARE(program.dialogs.boxes.first().kind, BoxKind::Plain);
        QVERIFY(!program.dialogs.boxes.first().topLeft);
        // Only the two Nature rows change; their IDs and the other rows stay.
        QCOMPARE(storedGroups(program),
                 QStringList({"Fern=Wildlife", "Moss=Wildlife", "Bridge=City", "Rome=Travel"}));
        const QStringList groups = {"City", "Travel", "Wildlife"};
        QCOMPARE(items(GroupFrm->ToGroupCombo), groups);
        QCOMPARE(items(GroupFrm->FromGroupCombo), groups);
        QCOMPARE(items(Form1->GroupCombo), groups);
        // After success each of the three combos has no current item and an empty text, so both
        // buttons go disabled.
        for (QComboBox* combo :
             {GroupFrm->FromGroupCombo, GroupFrm->ToGroupCombo, Form1->GroupCombo}) {
            QCOMPARE(combo->currentIndex(), -1);
            QVERIFY(combo->currentText().isEmpty());
        }
        QVERIFY(!GroupFrm->MoveBtn->isEnabled());
        QVERIFY(!GroupFrm->deleteBtn->isEnabled());
        // The move leaves the record query on this exact text, lower-case table name included,
        // with all four rows counted in the status bar and its controls enabled again.
        QCOMPARE(DM->FDQuery1->SQL(), QStringLiteral("Select * FROM tbltags"));
        QCOMPARE(DM->FDQuery1->RecordCount(), 4);
        QCOMPARE(Form1->StatusBar1->panelText(TForm1::RecordCountPanel), QStringLiteral("4"));
        QVERIFY(!DM->FDQuery1->ControlsDisabled());
    }

    // Destinations written differently from the source are other groups; nothing is trimmed.
    void moveKeepsTheDestinationAsTyped_data() {
        // Each row gives the source, the destination as typed and the sorted list expected after
        // the move.
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("groups");
        // NATURE and Nature with a leading blank differ from Nature, so each becomes a new group;
        // the leading blank sorts before City.
        QTest::newRow("other case") << "Nature"
                                    << "NATURE" << QStringList({"City", "NATURE", "Travel"});
        QTest::newRow("leading blank") << "Nature"
                                       << " Nature" << QStringList({" Nature", "City", "Travel"});
        // Moving City into an existing group merges the two, and City leaves the list.
        QTest::newRow("merge into existing") << "City"
                                             << "Nature" << QStringList({"Nature", "Travel"});
    }
    void moveKeepsTheDestinationAsTyped() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, groups);
        ProgramFixture program;
        startWith(program, kLibrary);
        GroupFrm->FromGroupCombo->setEditText(from);
        GroupFrm->ToGroupCombo->setEditText(to);
        GroupFrm->MoveBtn->click();
        QCOMPARE(program.dialogs.boxTexts(), QStringList{kChanged});
        QCOMPARE(items(GroupFrm->ToGroupCombo), groups);
        // No row may still carry the source group after the move.
        QCOMPARE(
            ProgramFixture::queryColumn(
                dbPath(program),
                QStringLiteral("SELECT count(*) FROM tblTags WHERE \"Group\" = '%1'").arg(from)),
            QStringList{"0"});
    }

    // Typed with the keyboard and left with the focus (the click on the command takes it), a
    // group name keeps the letter case the user typed; a listed name written otherwise is
    // another group.
    void typedNamesKeepTheirLetterCase_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QStringList>("stored");
        // Rows as the fixture stores them, in ID order, for the cases that change nothing.
        const QStringList unchanged = {"Fern=Nature", "Moss=Nature", "Wave=Sea"};
        // Matching against listed groups is case-sensitive: sea is not Sea, so the Nature rows go
        // to a new group sea while Wave keeps Sea.
        QTest::newRow("listed group in other case")
            << "Nature"
            << "sea" << QStringList{kChanged} << QStringList({"Fern=sea", "Moss=sea", "Wave=Sea"});
        QTest::newRow("own name in other case")
            << "Nature"
            << "nature" << QStringList{kChanged}
            << QStringList({"Fern=nature", "Moss=nature", "Wave=Sea"});
        QTest::newRow("listed group as written")
            << "Nature"
            << "Sea" << QStringList{kChanged} << QStringList({"Fern=Sea", "Moss=Sea", "Wave=Sea"});
        // Only the exact own name is refused with kWrong; written as nature it passes, as the row
        // above shows.
        QTest::newRow("own name as written") << "Nature"
                                             << "Nature" << QStringList{kWrong} << unchanged;
        // A source in other case is no listed group: the move stays disabled.
        QTest::newRow("source in other case") << "nature"
                                              << "Sea" << QStringList() << unchanged;
    }
    void typedNamesKeepTheirLetterCase() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, boxes);
        QFETCH(QStringList, stored);
        ProgramFixture program;
        startWith(program,
                  {record("Nature", "Fern"), record("Nature", "Moss"), record("Sea", "Wave")});
        // The window must be active so typed keys and the mouse click arrive as they would for a
        // user.
        GroupFrm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(GroupFrm));
        QTRY_VERIFY(GroupFrm->isActiveWindow());
        typeInto(GroupFrm->FromGroupCombo, from);
        typeInto(GroupFrm->ToGroupCombo, to);
        // Checks that the source text is exactly what was typed before the click.
        QCOMPARE(GroupFrm->FromGroupCombo->currentText(), from);
        QTest::mouseClick(GroupFrm->MoveBtn, Qt::LeftButton);
        QCOMPARE(program.dialogs.boxTexts(), boxes);
        QCOMPARE(storedGroups(program), stored);
        // Texts are kept unless the move succeeded, since success clears them as moveIntoANewGroup
        // shows.
        if (boxes != QStringList{kChanged}) {
            QCOMPARE(GroupFrm->FromGroupCombo->currentText(), from);
            QCOMPARE(GroupFrm->ToGroupCombo->currentText(), to);
        }
    }

    void wrongDestination_data() {
        QTest::addColumn<QString>("to");
        // The same name, nothing, or only blanks and a tab all count as no destination.
        QTest::newRow("same") << "Nature";
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "   ";
        QTest::newRow("tab and blank") << "\t ";
    }
    void wrongDestination() {
        QFETCH(QString, to);
        ProgramFixture program;
        startWith(program, kLibrary);
        GroupFrm->FromGroupCombo->setEditText(QStringLiteral("Nature"));
        GroupFrm->ToGroupCombo->setEditText(to);
        // Snapshot of the rows, to show that a refused move writes nothing.
        const QStringList before = storedGroups(program);
        GroupFrm->MoveBtn->click();
        QCOMPARE(program.dialogs.boxTexts(), QStringList{kWrong});
        QCOMPARE(storedGroups(program), before);
        // After the refusal Move stays enabled and the source text stays, so the user can correct
        // the destination and try again.
        QVERIFY(GroupFrm->MoveBtn->isEnabled());
        QCOMPARE(GroupFrm->FromGroupCombo->currentText(), QStringLiteral("Nature"));
    }

    void deleteAsksFirst() {
        ProgramFixture program;
        startWith(program, kLibrary);
        GroupFrm->FromGroupCombo->setEditText(QStringLiteral("Nature"));
        // answerNext queues the reply to the next box; No leaves all four rows.
        program.dialogs.answerNext(BoxResult::No);
        GroupFrm->deleteBtn->click();
        QCOMPARE(program.dialogs.boxTexts(), QStringList{kAsk});
        QCOMPARE(program.dialogs.boxes.first().kind, BoxKind::Warning);
        QCOMPARE(program.dialogs.boxes.first().buttons, platform::BoxButtons::YesNo);
        // The question box is centred on the frame of GroupFrm.
        QCOMPARE(program.dialogs.boxes.first().topLeft,
                 std::optional<QPoint>(GroupFrm->frameGeometry().center()));
        QCOMPARE(storedGroups(program).size(), 4);

        program.dialogs.answerNext(BoxResult::Yes);
        GroupFrm->deleteBtn->click();
        QCOMPARE(program.dialogs.boxTexts(), QStringList({kAsk, kAsk}));
        QCOMPARE(storedGroups(program), QStringList({"Bridge=City", "Rome=Travel"}));
        QCOMPARE(items(GroupFrm->ToGroupCombo), QStringList({"City", "Travel"}));
        QCOMPARE(items(GroupFrm->FromGroupCombo), QStringList({"City", "Travel"}));
        // After deleting, Nature is gone from the lists yet stays the source text, and both
        // buttons stay enabled though that text is no longer listed.
        QCOMPARE(GroupFrm->FromGroupCombo->currentText(), QStringLiteral("Nature"));
        QVERIFY(GroupFrm->deleteBtn->isEnabled());
        QVERIFY(GroupFrm->MoveBtn->isEnabled());
        // The delete leaves the record query on tblTags as written here, unlike the lower-case
        // text a move leaves, with two rows in the status bar.
        QCOMPARE(DM->FDQuery1->SQL(), QStringLiteral("Select * FROM tblTags"));
        QCOMPARE(Form1->StatusBar1->panelText(TForm1::RecordCountPanel), QStringLiteral("2"));

        // The main window hears of the new list when the window closes.
        QCOMPARE(items(Form1->GroupCombo), QStringList({"City", "Nature", "Travel"}));
        // Closing refreshes the main window's list but keeps the text typed in it.
        Form1->GroupCombo->setEditText(QStringLiteral("typed"));
        GroupFrm->CloseBtn->click();
        QVERIFY(!GroupFrm->isVisible());
        QCOMPARE(items(Form1->GroupCombo), QStringList({"City", "Travel"}));
        QCOMPARE(Form1->GroupCombo->currentText(), QStringLiteral("typed"));
    }

    // A database that refuses writes part-way: the rows posted so far stay moved, the listing
    // comes back, and the error is shown instead of the success message.
    void moveFailingPartWay() {
        ProgramFixture program;
        startWith(program, kLibrary);
        // The trigger aborts any update once one row is in Wildlife: the update of Fern sees a
        // count of 0 and passes, the update of Moss sees 1 and is aborted.
        runOn(dbPath(program),
              "CREATE TRIGGER refuse BEFORE UPDATE ON tblTags WHEN (SELECT count(*) FROM tblTags "
              "WHERE \"Group\" = 'Wildlife') >= 1 BEGIN SELECT RAISE(ABORT, 'attempt to write a "
              "readonly database'); END");
        GroupFrm->FromGroupCombo->setEditText(QStringLiteral("Nature"));
        GroupFrm->ToGroupCombo->setEditText(QStringLiteral("Wildlife"));
        GroupFrm->MoveBtn->click();

        // The error box shows the engine's message unchanged, and the success box is not shown.
        QCOMPARE(program.dialogs.boxTexts(BoxKind::Error),
                 QStringList{"attempt to write a readonly database"});
        QVERIFY(!program.dialogs.boxTexts().contains(kChanged));
        QCOMPARE(storedGroups(program),
                 QStringList({"Fern=Wildlife", "Moss=Nature", "Bridge=City", "Rome=Travel"}));
        // The record query is open again with its move text and enabled controls, and Move is
        // disabled.
        QVERIFY(DM->FDQuery1->Active());
        QCOMPARE(DM->FDQuery1->SQL(), QStringLiteral("Select * FROM tbltags"));
        QVERIFY(!DM->FDQuery1->ControlsDisabled());
        QVERIFY(!GroupFrm->MoveBtn->isEnabled());
        // The lists are not refilled after a failed move.
        QCOMPARE(items(GroupFrm->ToGroupCombo), QStringList({"City", "Nature", "Travel"}));
        // The destination text stays as typed after the failure.
        QCOMPARE(GroupFrm->ToGroupCombo->currentText(), QStringLiteral("Wildlife"));
    }

    void failedDeleteGivesTheListingBack() {
        ProgramFixture program;
        startWith(program, kLibrary);
        // Every delete is aborted, so the confirmed delete of City must fail.
        runOn(dbPath(program), "CREATE TRIGGER refuse BEFORE DELETE ON tblTags BEGIN SELECT "
                               "RAISE(ABORT, 'deleting is refused'); END");
        GroupFrm->FromGroupCombo->setEditText(QStringLiteral("City"));
        program.dialogs.answerNext(BoxResult::Yes);
        GroupFrm->deleteBtn->click();
        QCOMPARE(program.dialogs.boxTexts(BoxKind::Error), QStringList{"deleting is refused"});
        // All four rows remain, and the record query is open again with all of them.
        QCOMPARE(storedGroups(program).size(), 4);
        QVERIFY(DM->FDQuery1->Active());
        QCOMPARE(DM->FDQuery1->RecordCount(), 4);
        QVERIFY(!DM->FDQuery1->ControlsDisabled());
    }

    void failedMoveBeforeItsFirstRowGivesTheListingBack() {
        ProgramFixture program;
        startWith(program, kLibrary);
        // The group selection cannot run on a table that is gone.
        runOn(dbPath(program), "ALTER TABLE tblTags RENAME TO gone");
        GroupFrm->FromGroupCombo->setEditText(QStringLiteral("City"));
        GroupFrm->ToGroupCombo->setEditText(QStringLiteral("Town"));
        GroupFrm->MoveBtn->click();
        // One error box, whose text contains the engine's no such table message; the record
        // query's controls are enabled again.
        QCOMPARE(program.dialogs.boxTexts(BoxKind::Error).size(), 1);
        QVERIFY(program.dialogs.boxTexts(BoxKind::Error).first().contains("no such table"));
        QVERIFY(!DM->FDQuery1->ControlsDisabled());
        // With the table back, opening the record query shows it kept its text and lists all four
        // rows.
        runOn(dbPath(program), "ALTER TABLE gone RENAME TO tblTags");
        DM->FDQuery1->Open();
        QCOMPARE(DM->FDQuery1->SQL(), QStringLiteral("Select * FROM tbltags"));
        QCOMPARE(DM->FDQuery1->RecordCount(), 4);
    }

    // The group list closed (a restore whose Open was cancelled) is opened again; a database
    // without the table gives empty lists and no message.
    void listsWhenTheGroupQueryIsClosedOrCannotRun() {
        ProgramFixture program;
        program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), kLibrary);
        program.start();
        // The group query is closed before the window shows; showing must open it again to fill
        // the lists.
        DM->FDQueryGroups->Close();
        GroupFrm->show();
        QCOMPARE(items(GroupFrm->ToGroupCombo), QStringList({"City", "Nature", "Travel"}));
        GroupFrm->close();

        // A zero-length file opens in SQLite as an empty database, so it has no tblTags.
        program.folder.write(QStringLiteral("DB/Bare.db"), QByteArray());
        DM->FDConnection1->setDatabase(program.folder.file(QStringLiteral("DB/Bare.db")));
        DM->FDConnection1->Open();
        // Boxes recorded so far are dropped, so the check below covers only this showing.
        program.dialogs.clear();
        GroupFrm->show();
        QCOMPARE(GroupFrm->ToGroupCombo->count(), 0);
        QCOMPARE(GroupFrm->FromGroupCombo->count(), 0);
        QVERIFY(program.dialogs.boxes.isEmpty());
    }
};

QTEST_MAIN(TestGroupAdmin)
#include "tst_group_admin.moc"
