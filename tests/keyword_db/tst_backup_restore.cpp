// Backup and restore: the archive the backup writes, and what a restore puts back.
#include "PostedEvents.h"
#include "ProgramFixture.h"
#include "ZipInspect.h"

#include "keyword_db/BackupUnit.h"
#include "keyword_db/DMUnit.h"
#include "keyword_db/Unit1.h"
#include "platform/core/BackgroundWork.h"
#include "platform/dataset/Dataset.h"
#include "platform/files/Zip.h"
#include "platform/widgets/StatusBar.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>

using platform::BoxKind;

namespace {
// The backup's and restore's message boxes are compared with these texts whole, so any change in
// the program's wording must be made here too. kExtracted keeps the lone "\r" between its two
// sentences, just as the box text carries it.
const QString kNoLocation = QStringLiteral("Please choose backup location first");
const QString kCompleted = QStringLiteral("Backup completed!");
const QString kExtracted = QStringLiteral(
    "Extraction completed successfully!\rPlease choose database you want to open...");

// Makes one row for a fixture database: the group and title as given, a fixed "tags" column, and
// an RTF body that repeats the title. For example, record("Nature", "Fern") gets the body
// "{\rtf1\ansi Fern\par}". Different titles therefore give databases whose bytes differ, so a byte
// comparison can tell which copy of a file ended up where.
FixtureRecord record(const char* group, const char* title) {
    return {QLatin1String(group), QLatin1String(title), QStringLiteral("tags"),
            QByteArray("{\\rtf1\\ansi ") + title + "\\par}"};
}

// Finds a button of BackupForm by object name. The tests use cxButton2 to choose the backup
// location, BackupBtn to write the archive, cxButton3 to restore from one, and cxButton1 to close
// the window.
QPushButton* backupButton(const char* name) {
    return BackupForm->findChild<QPushButton*>(QLatin1String(name));
}

// Reads the label that shows the chosen location. It holds "..." until a location is chosen, and
// after that the path with native separators.
QString location() {
    return BackupForm->findChild<QLabel*>(QStringLiteral("LocationLabel"))->text();
}

// The user data of a program folder as a photographer's installation holds it.
void layUserFiles(const ProgramFixture& program, bool freshInstallation = false) {
    // The settings land in the folder as SpellIni.ini, which is the first entry the backup writes
    // (see kArchiveOrder).
    program.writeSettings("[AISettings]\r\nCounter=3\r\n");
    program.folder.write(QStringLiteral("en_US.dic"), "2\nsunset\nbeach\n");
    program.folder.write(QStringLiteral("en_US.aff"), "SET UTF-8\n");
    // A fresh installation lacks these three user files. The backup then skips them, so its entry
    // list goes straight from en_US.aff to Loose.db.
    if (!freshInstallation) {
        program.folder.write(QStringLiteral("User.dic"), "Quillmark\n");
        program.folder.write(QStringLiteral("GettyDict.txt"), "colour->color\r\n");
        program.folder.write(QStringLiteral("GettyBlackList.txt"), "famous\r\n");
    }
    // Databases sit at the root, directly in DB and two folders deep, and the last one has no
    // rows; text files sit beside them. The archive expected later holds all four .db files and
    // neither .txt file. Loose.db comes first, and the DB files follow in path order.
    program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"),
                           {record("Nature", "Fern"), record("City", "Bridge")});
    program.makeDatabaseAt(QStringLiteral("DB/Archive/2023.db"), {record("Old", "One")});
    program.makeDatabaseAt(QStringLiteral("DB/Zeta/Deeper/z.db"), {});
    program.makeDatabaseAt(QStringLiteral("Loose.db"), {record("Loose", "Two")});
    program.folder.write(QStringLiteral("DB/notes.txt"), "not a database");
    program.folder.write(QStringLiteral("readme.txt"), "not a database either");
}

// Queues the path that the next file dialog will return, then clicks the location button that
// opens that dialog. The queued answer must be in place before the click.
void chooseLocation(ProgramFixture& program, const QString& path) {
    program.dialogs.chooseNextFile(path);
    backupButton("cxButton2")->click();
}

// Chooses an archive that is already there: the location dialog asks before replacing it, and
// the user says yes. The question is forgotten, so that the boxes that follow stand alone.
void chooseExistingLocation(ProgramFixture& program, const QString& path) {
    // The replace question comes up during the location click, so its answer is queued first. The
    // count of one shows that this question, and nothing else, was asked.
    program.dialogs.answerNext(platform::BoxResult::Yes);
    chooseLocation(program, path);
    QCOMPARE(program.dialogs.boxes.size(), 1);
    program.dialogs.clear();
}

// Reads the names back with the program's own reader, in archive order and as stored. This program
// stores backslashes in names, e.g. "DB\Archive\2023.db".
QStringList entryNames(const QString& archive) {
    QStringList names;
    platform::ZipReader reader(archive);
    for (int i = 0; i < reader.count(); ++i)
        names << reader.entry(i).name;
    return names;
}

// The backup's boxes are expected at this point: the left edge of the window frame, halfway down.
// The restore's success box has no set position (restoreOfOwnArchive checks that topLeft is
// empty).
QPoint besideLeftEdge() {
    const QRect frame = BackupForm->frameGeometry();
    return QPoint(frame.left(), frame.top() + frame.height() / 2);
}

// Writes an archive of the given entries (name -> bytes) with the program's ZIP writer.
void writeArchive(const QString& archive, const QList<QPair<QString, QByteArray>>& entries) {
    // addFile takes a source path, so each entry's bytes first go to a scratch file named by its
    // index ("0", "1", ...). The scratch folder lives until the function returns, which is after
    // close() has written the archive.
    QTemporaryDir scratch;
    platform::ZipWriter zip(archive);
    int n = 0;
    for (const auto& [name, bytes] : entries) {
        const QString source = scratch.filePath(QString::number(n++));
        QFile f(source);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        zip.addFile(name, source);
    }
    zip.close();
}

// Holds the archive work when it reaches one file: `during` then runs on the window's thread,
// through its event queue, while the worker waits, and the worker goes on once it has run. So
// `held` is true only when the window's thread handled an event while the work was held; work
// done on the window's thread itself is never held (and `held` stays false). With
// untilCancelled, the worker goes on only once the work has been cancelled.
class HoldAt {
public:
    // Sets a process-wide checkpoint that the work calls for each item, so only one HoldAt should
    // exist at a time. The callback returns at once for other items. It also returns at once on
    // the window's own thread, since waiting there would block the very queue that must run
    // `during`. Otherwise it posts the lambda to qApp, waits on the semaphore for up to 60 000 ms,
    // and with untilCancelled then polls every 1 ms, about 60 s at most, until progress reports
    // cancellation.
    HoldAt(const QString& item, std::function<void()> during, bool untilCancelled = false)
        : m_during(std::move(during)) {
        platform::WorkProgress::setCheckpoint(
            [this, item, untilCancelled](const QString& at, platform::WorkProgress& progress) {
                if (at != item || QThread::currentThread() == qApp->thread())
                    return;
                QMetaObject::invokeMethod(
                    qApp,
                    [this] {
                        // Set before m_during runs, on the window's thread, so a test that reads
                        // `held` after its click sees it whatever m_during did.
                        held = true;
                        m_during();
                        // The release comes only after m_during returns. The worker therefore
                        // stays paused through everything m_during does, including any event loop
                        // it spins, such as the close click that waits for the work.
                        m_go.release();
                    },
                    Qt::QueuedConnection);
                // A window thread that never gets to it fails the test instead of hanging it.
                m_go.tryAcquire(1, 60000);
                // With untilCancelled false the loop condition fails at once, so the worker goes
                // on as soon as the semaphore is acquired.
                for (int i = 0; untilCancelled && !progress.cancelled() && i < 60000; ++i)
                    QThread::msleep(1);
            });
    }
    // Clearing the checkpoint lets later work run unheld. The tests keep each HoldAt in a block
    // that ends only after `held` has been checked, so the hold covers the whole click.
    ~HoldAt() { platform::WorkProgress::setCheckpoint({}); }

    // Atomic because the checkpoint sets it on whichever thread handles the queued call, while the
    // test reads it after the click.
    std::atomic<bool> held{false};

private:
    // Runs on the window's thread while the worker waits. What it captures by reference must
    // therefore outlive the click.
    std::function<void()> m_during;
    QSemaphore m_go;
};

// The order the backup writes layUserFiles' files in.
const QStringList kArchiveOrder = {"SpellIni.ini",      "en_US.dic",
                                   "en_US.aff",         "User.dic",
                                   "GettyDict.txt",     "GettyBlackList.txt",
                                   "Loose.db",          "DB\\Archive\\2023.db",
                                   "DB\\KeywordsDB.db", "DB\\Zeta\\Deeper\\z.db"};
// Seven files come before it in kArchiveOrder: the six fixed files, Loose.db and
// DB\Archive\2023.db. Their sizes are the "before" part of the expected percentage.
const QString kHeldFile = QStringLiteral("DB\\KeywordsDB.db");

// What the dialog showed while the work was held.
struct SeenWhileHeld {
    // Each default is the opposite of what the hold tests expect: false, -1 or true where true, 0
    // or false is wanted. A look() that never ran therefore fails the checks instead of passing
    // them.
    bool eventsDelivered = false;
    QString item;
    int percent = -1;
    bool progressShown = false;
    bool commandsEnabled = true;
    int boxes = -1;
    bool archiveAtLocation = true;
    QString database;
};

// Called from HoldAt's queued call, so it reads the widgets on the window's thread while the
// worker is paused at kHeldFile. commandsEnabled is true if any one of the three buttons is
// enabled, so false means all three were disabled.
SeenWhileHeld look(const ProgramFixture& program, const QString& archive) {
    SeenWhileHeld seen;
    seen.eventsDelivered = postedEventsDelivered();
    seen.item = BackupForm->ProgressLabel->text();
    seen.percent = BackupForm->ProgressBar->value();
    seen.progressShown =
        BackupForm->ProgressBar->isVisible() && BackupForm->ProgressLabel->isVisible();
    seen.commandsEnabled = BackupForm->BackupBtn->isEnabled() ||
                           BackupForm->cxButton3->isEnabled() || BackupForm->cxButton2->isEnabled();
    seen.boxes = int(program.dialogs.boxes.size());
    seen.archiveAtLocation = QFileInfo::exists(archive);
    seen.database = DM->FDConnection1->database();
    return seen;
}

// What the program looked like when the restore clicked "Open".
struct AtOpen {
    // clicks starts at 0 and the other fields at -1 or false, so a handler that never ran shows up
    // in the checks.
    int clicks = 0;
    QString database;
    bool listingOpen = false;
    int groupItems = -1;
    int boxesShown = -1;
};

// Connects to dxBarButton2's triggered signal, which the tests treat as the restore's Open
// command. The lambda takes a snapshot at the moment of the click, before whatever Open goes on to
// do. It captures program and seen by reference, so both must outlive the connection's use in the
// test.
void watchOpen(ProgramFixture& program, AtOpen& seen) {
    QObject::connect(Form1->dxBarButton2, &QAction::triggered, Form1, [&program, &seen] {
        ++seen.clicks;
        seen.database = DM->FDConnection1->database();
        seen.listingOpen = DM->FDQuery1->Active();
        seen.groupItems = Form1->GroupCombo->count();
        seen.boxesShown = int(program.dialogs.boxes.size());
    });
}
} // namespace

class TestBackupRestore : public QObject {
    Q_OBJECT
private slots:
    // Without a location the backup only warns. It shows one plain box beside the window's left
    // edge, and the connection and listing stay as they were.
    void backupBeforeChoosingALocation() {
        ProgramFixture program;
        layUserFiles(program);
        program.start();
        BackupForm->show();
        QCOMPARE(location(), QStringLiteral("..."));
        backupButton("BackupBtn")->click();
        QCOMPARE(program.dialogs.boxTexts(), QStringList{kNoLocation});
        QCOMPARE(program.dialogs.boxes.first().kind, BoxKind::Plain);
        QCOMPARE(program.dialogs.boxes.first().topLeft, std::optional<QPoint>(besideLeftEdge()));
        QVERIFY(DM->FDConnection1->Connected());
        QVERIFY(DM->FDQuery1->Active());
    }

    // A cancelled file dialog leaves the label at "...". A chosen path is shown with native
    // separators, and the dialog was asked to open in the program folder with the default name
    // "Backup" and a *.zip filter.
    void chooseLocationShowsThePathAndKeepsIt() {
        ProgramFixture program;
        layUserFiles(program);
        program.start();
        BackupForm->show();
        program.dialogs.cancelNextFileDialog();
        backupButton("cxButton2")->click();
        QCOMPARE(location(), QStringLiteral("..."));

        QTemporaryDir target;
        const QString path = target.filePath(QStringLiteral("Backup.zip"));
        chooseLocation(program, path);
        QCOMPARE(location(), QDir::toNativeSeparators(path));
        const platform::FileDialogRequest& asked = program.dialogs.fileDialogs.last();
        QCOMPARE(asked.initialDir, program.folder.path());
        QCOMPARE(asked.fileName, QStringLiteral("Backup"));
        QVERIFY(asked.filter.contains(QStringLiteral("*.zip")));

        // Closed and shown again, the window still knows where to write.
        BackupForm->close();
        // Reopening the same form shows the kept path, so the location lasts beyond one showing of
        // the window.
        BackupForm->show();
        QCOMPARE(location(), QDir::toNativeSeparators(path));
    }

    // The listing is first narrowed by a filter. The checks after the backup show that the backup
    // reopens the whole table with the plain SQL rather than restoring this filter.
    void backupArchiveHoldsTheUserFilesInOrder() {
        ProgramFixture program;
        layUserFiles(program);
        program.start();
        DM->FDQuery1->setSQL(QStringLiteral("Select * FROM tblTags WHERE \"Title\" LIKE 'F%'"));
        DM->FDQuery1->Open();
        BackupForm->show();
        QTemporaryDir target;
        const QString archive = target.filePath(QStringLiteral("Backup.zip"));
        chooseLocation(program, archive);
        backupButton("BackupBtn")->click();

        // Exactly one box: the success message, placed beside the window's left edge like the
        // warning.
        QCOMPARE(program.dialogs.boxTexts(), QStringList{kCompleted});
        QCOMPARE(program.dialogs.boxes.first().topLeft, std::optional<QPoint>(besideLeftEdge()));
        const QStringList expected = {"SpellIni.ini",      "en_US.dic",
                                      "en_US.aff",         "User.dic",
                                      "GettyDict.txt",     "GettyBlackList.txt",
                                      "Loose.db",          "DB\\Archive\\2023.db",
                                      "DB\\KeywordsDB.db", "DB\\Zeta\\Deeper\\z.db"};
        QCOMPARE(entryNames(archive), expected);
        for (const InspectedEntry& raw : inspectZip(archive)) {
            // The ZIP standard's method 8 is deflate, and flag bit 0x0800 marks names stored as
            // UTF-8. Every entry must use both.
            QCOMPARE(raw.method, quint16(8));
            QVERIFY(raw.flags & 0x0800);
        }
        platform::ZipReader reader(archive);
        // Entry i must hold the same bytes as the file named at expected[i]. This checks content
        // as well as order.
        for (int i = 0; i < reader.count(); ++i)
            QCOMPARE(reader.read(i), program.folder.read(expected.at(i)));

        int exitCode = -1;
        QString output;
        // The external check only takes effect when unzipTest returns true; otherwise the test
        // goes on without it.
        if (unzipTest(archive, &exitCode, &output))
            QVERIFY2(output.contains(QStringLiteral("No errors detected")), qPrintable(output));

        // The same database is open again, with the whole table listed.
        QCOMPARE(DM->FDConnection1->database(),
                 program.folder.file(QStringLiteral("DB/KeywordsDB.db")));
        QVERIFY(DM->FDConnection1->Connected());
        QCOMPARE(DM->FDQuery1->SQL(), QStringLiteral("Select * FROM tblTags"));
        QCOMPARE(DM->FDQuery1->RecordCount(), 2);
        // The record-count panel of the main form's status bar must show the reopened count, "2".
        QCOMPARE(Form1->StatusBar1->panelText(TForm1::RecordCountPanel), QStringLiteral("2"));
        QVERIFY(!DM->FDQuery1->ControlsDisabled());
        QVERIFY(DM->FDQueryGroups->Active());
    }

    // With the three user files absent, the backup still completes. The archive simply moves on to
    // the databases, with no box about the missing files.
    void freshInstallationIsBackedUpWithoutTheMissingFiles() {
        ProgramFixture program;
        layUserFiles(program, /*freshInstallation=*/true);
        program.start();
        BackupForm->show();
        QTemporaryDir target;
        const QString archive = target.filePath(QStringLiteral("Backup.zip"));
        chooseLocation(program, archive);
        backupButton("BackupBtn")->click();
        QCOMPARE(program.dialogs.boxTexts(), QStringList{kCompleted});
        const QStringList names = entryNames(archive);
        QCOMPARE(names.mid(0, 4),
                 QStringList({"SpellIni.ini", "en_US.dic", "en_US.aff", "Loose.db"}));
        QVERIFY(names.contains(QStringLiteral("DB\\KeywordsDB.db")));
    }

    // A typed location becomes a ".zip" archive, which the restore's filter lists; choosing
    // an archive that exists asks before it is replaced.
    void typedLocationGetsZip() {
        ProgramFixture program;
        layUserFiles(program);
        program.start();
        BackupForm->show();
        QTemporaryDir target;
        // The typed name "bk1" has no extension, so it becomes "bk1.zip" in the label and in the
        // written archive. No file named plain "bk1" is made.
        chooseLocation(program, target.filePath(QStringLiteral("bk1")));
        const QString archive = target.filePath(QStringLiteral("bk1.zip"));
        QCOMPARE(location(), QDir::toNativeSeparators(archive));
        backupButton("BackupBtn")->click();
        QCOMPARE(program.dialogs.boxTexts(), QStringList{kCompleted});
        QVERIFY(entryNames(archive).contains(QStringLiteral("SpellIni.ini")));
        QVERIFY(!QFileInfo::exists(target.filePath(QStringLiteral("bk1"))));

        // Choosing "bk1" again maps to the existing bk1.zip, so the replace question is asked. The
        // queued answers are used in order: the chosen name, "No" for the question, then a cancel
        // for the file dialog that follows. The location stays as it was.
        program.dialogs.chooseNextFile(target.filePath(QStringLiteral("bk1")));
        program.dialogs.answerNext(platform::BoxResult::No);
        program.dialogs.cancelNextFileDialog();
        backupButton("cxButton2")->click();
        QCOMPARE(program.dialogs.boxTexts().last(),
                 QStringLiteral("bk1.zip already exists.\r\nDo you want to replace it?"));
        QCOMPARE(location(), QDir::toNativeSeparators(archive));
    }

    // The second click reuses the kept location: there is still only one file dialog, no replace
    // question comes up, and the archive is written anew, so the database added in between appears
    // in it.
    void secondBackupReplacesTheArchiveWithoutAsking() {
        ProgramFixture program;
        layUserFiles(program);
        program.start();
        BackupForm->show();
        QTemporaryDir target;
        const QString archive = target.filePath(QStringLiteral("Backup.zip"));
        chooseLocation(program, archive);
        backupButton("BackupBtn")->click();
        QVERIFY(!entryNames(archive).contains(QStringLiteral("DB\\New.db")));

        program.makeDatabaseAt(QStringLiteral("DB/New.db"), {});
        backupButton("BackupBtn")->click();
        QCOMPARE(program.dialogs.fileDialogs.size(), 1);
        QCOMPARE(program.dialogs.boxTexts(), QStringList({kCompleted, kCompleted}));
        QVERIFY(entryNames(archive).contains(QStringLiteral("DB\\New.db")));
    }

    // A location inside folders that don't exist makes the backup fail with one error box and no
    // success box. The database and its listing are open again afterwards, as after a successful
    // backup.
    void failedBackupGivesTheDatabaseBack() {
        ProgramFixture program;
        layUserFiles(program);
        program.start();
        BackupForm->show();
        QTemporaryDir target;
        chooseLocation(program, target.filePath(QStringLiteral("no/such/folder/Backup.zip")));
        backupButton("BackupBtn")->click();

        QCOMPARE(program.dialogs.boxTexts(BoxKind::Error).size(), 1);
        QVERIFY(!program.dialogs.boxTexts().contains(kCompleted));
        QVERIFY(DM->FDConnection1->Connected());
        QVERIFY(DM->FDQuery1->Active());
        QCOMPARE(DM->FDQuery1->RecordCount(), 2);
        QVERIFY(!DM->FDQuery1->ControlsDisabled());
        QVERIFY(DM->FDQueryGroups->Active());
    }

    // Our own archive restored into another installation: every file back in place, the
    // placeholder open, then the Open command.
    void restoreOfOwnArchive() {
        // The archive is made by the static CreateBackupArchive from a fixture that is never
        // started. The original bytes are read by entry name inside the block, while that
        // fixture's folder still exists.
        QTemporaryDir source;
        QTemporaryDir target;
        const QString archive = target.filePath(QStringLiteral("Backup.zip"));
        QMap<QString, QByteArray> original;
        {
            ProgramFixture first;
            layUserFiles(first);
            TBackupForm::CreateBackupArchive(first.folder.path(), archive);
            for (const QString& name : entryNames(archive))
                original.insert(name, first.folder.read(name));
        }
        // Ten entries: the same files as kArchiveOrder.
        QCOMPARE(original.size(), 10);

        ProgramFixture program;
        // The second installation has its own database, a stale GettyDict.txt and a file that is
        // not in the archive. The restore overwrites the archived files and leaves Untouched.txt
        // as it is.
        program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), {record("Mine", "Current")});
        program.folder.write(QStringLiteral("GettyDict.txt"), "stale->list\r\n");
        program.folder.write(QStringLiteral("Untouched.txt"), "stays");
        program.start();
        // Text typed into the group combo survives the restore, even though the combo has no items
        // when Open is clicked.
        Form1->GroupCombo->setEditText(QStringLiteral("typed"));
        AtOpen seen;
        watchOpen(program, seen);
        BackupForm->show();
        program.dialogs.chooseNextFile(archive);
        backupButton("cxButton3")->click();

        for (auto it = original.cbegin(); it != original.cend(); ++it)
            QCOMPARE(program.folder.read(it.key()), it.value());
        QCOMPARE(program.folder.read(QStringLiteral("Untouched.txt")), QByteArray("stays"));
        QCOMPARE(program.dialogs.boxTexts(), QStringList{kExtracted});
        QCOMPARE(program.dialogs.boxes.first().kind, BoxKind::Plain);
        QVERIFY(!program.dialogs.boxes.first().topLeft);

        // When Open is clicked, the connection points at TempReopenDB.db in the program folder,
        // with the listing open, no groups loaded and the success box already shown. The
        // placeholder file stays, with a tblTags table of five columns.
        const QString placeholder = program.folder.file(QStringLiteral("TempReopenDB.db"));
        QCOMPARE(seen.clicks, 1);
        QCOMPARE(seen.database, placeholder);
        QVERIFY(seen.listingOpen);
        QCOMPARE(seen.groupItems, 0);
        QCOMPARE(seen.boxesShown, 1); // after the success message
        QVERIFY(QFileInfo::exists(placeholder));
        QCOMPARE(ProgramFixture::queryColumn(
                     placeholder, QStringLiteral("SELECT name FROM pragma_table_info('tblTags')")),
                 QStringList({"ID", "Group", "Title", "Keys", "AllKeys"}));
        QCOMPARE(Form1->GroupCombo->currentText(), QStringLiteral("typed"));
        // After the restore the connection's parameters include "Synchronous=Full".
        QVERIFY(DM->FDConnection1->Params().contains(QStringLiteral("Synchronous=Full")));
    }

    // Cancelling the archive dialog ends the restore at once. There is no Open, no box and no
    // placeholder, the original database stays connected, and the combo keeps its one group.
    void cancelledRestoreChangesNothing() {
        ProgramFixture program;
        program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), {record("Mine", "Current")});
        program.start();
        AtOpen seen;
        watchOpen(program, seen);
        BackupForm->show();
        program.dialogs.cancelNextFileDialog();
        backupButton("cxButton3")->click();
        QCOMPARE(seen.clicks, 0);
        QVERIFY(program.dialogs.boxes.isEmpty());
        QVERIFY(!program.folder.exists(QStringLiteral("TempReopenDB.db")));
        QCOMPARE(DM->FDConnection1->database(),
                 program.folder.file(QStringLiteral("DB/KeywordsDB.db")));
        QCOMPARE(Form1->GroupCombo->count(), 1);
    }

    // Archives a restore cannot take whole: extraction stops at the bad entry, what came
    // before stays, Open still runs, then the error is shown.
    void restoreOfABadArchive_data() {
        // "extracted" lists the archive files expected in the program folder afterwards. "named"
        // is a text the single error box must contain; it is empty for rows where any error text
        // will do.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("extracted");
        QTest::addColumn<QString>("named"); // text the error names, if any
        QTest::newRow("not a zip") << "text" << QStringList() << QString();
        QTest::newRow("empty file") << "empty" << QStringList() << QString();
        QTest::newRow("truncated") << "truncated" << QStringList() << QString();
        QTest::newRow("damaged entry") << "damaged" << QStringList{"SpellIni.ini"} << "DB\\big.db";
        QTest::newRow("entry runs past its declared size")
            << "lying" << QStringList{"SpellIni.ini"} << "DB\\big.db";
        QTest::newRow("leads out") << "dotdot" << QStringList{"SpellIni.ini"} << "..\\evil.txt";
        QTest::newRow("absolute") << "absolute" << QStringList{"SpellIni.ini"} << "/tmp/evil.txt";
    }
    // Each row builds one faulty archive outside the program folder, restores it, and checks that
    // Open ran once before the error box, that nothing from the bad entry or after it was written,
    // and that the open database file kept its bytes.
    void restoreOfABadArchive() {
        QFETCH(QString, kind);
        QFETCH(QStringList, extracted);
        QFETCH(QString, named);
        ProgramFixture program;
        program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), {record("Mine", "Current")});
        program.start();

        QTemporaryDir outside;
        const QString archive = outside.filePath(QStringLiteral("bad.zip"));
        const QByteArray settings = "[AISettings]\r\nCounter=9\r\n";
        QByteArray big;
        // 3000 lines of about 28 bytes each, roughly 85 KB. That makes an entry whose compressed
        // data is long enough for the damage and size limits below to fall inside it.
        for (int i = 0; i < 3000; ++i)
            big += "keyword " + QByteArray::number(i) + ", travel, sunset\r\n";
        if (kind == QLatin1String("text")) {
            QFile f(archive);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("definitely not an archive");
        } else if (kind == QLatin1String("empty")) {
            QFile f(archive);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else if (kind == QLatin1String("truncated")) {
            writeArchive(archive, {{QStringLiteral("SpellIni.ini"), settings},
                                   {QStringLiteral("DB\\big.db"), big}});
            QFile f(archive);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Cutting the file in half removes the central directory at its end. No entry can be
            // listed, so nothing is extracted, not even SpellIni.ini.
            f.resize(f.size() / 2);
        } else if (kind == QLatin1String("damaged")) {
            writeArchive(archive, {{QStringLiteral("SpellIni.ini"), settings},
                                   {QStringLiteral("DB\\big.db"), big},
                                   {QStringLiteral("after.txt"), "after"}});
            QFile f(archive);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QByteArray bytes = f.readAll();
            // A ZIP local header starts with "PK\x03\x04". Searching from offset 4 skips the first
            // entry's header at offset 0 and finds the second one, DB\big.db.
            const qint64 second = bytes.indexOf(QByteArray("PK\x03\x04", 4), 4);
            // The bytes from 80 to 139 past that header lie beyond its fixed 30-byte part and
            // 9-byte name, so XOR with 0x33 spoils the entry's data rather than its header.
            for (qint64 i = second + 80; i < second + 140; ++i)
                bytes[i] = char(bytes[i] ^ 0x33);
            f.seek(0);
            f.write(bytes);
        } else if (kind == QLatin1String("lying")) {
            QFile f(archive);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // DB\big.db is declared as 100 bytes while its data is far longer, so reading it runs
            // past its declared size.
            f.write(craftZip(
                {{"SpellIni.ini", settings}, {"DB\\big.db", big, 100}, {"after.txt", "after"}}));
        } else {
            // The second entry's name either climbs out of the program folder with "..\" or is an
            // absolute path. Only SpellIni.ini, which comes before it, may be written.
            const QString bad = kind == QLatin1String("dotdot") ? QStringLiteral("..\\evil.txt")
                                                                : QStringLiteral("/tmp/evil.txt");
            writeArchive(archive, {{QStringLiteral("SpellIni.ini"), settings},
                                   {bad, "evil"},
                                   {QStringLiteral("after.txt"), "after"}});
        }
        // Read after start(), so the comparison at the end shows the restore left the open
        // database file byte for byte as it was.
        const QByteArray databaseBefore = program.folder.read(QStringLiteral("DB/KeywordsDB.db"));

        AtOpen seen;
        watchOpen(program, seen);
        BackupForm->show();
        program.dialogs.chooseNextFile(archive);
        backupButton("cxButton3")->click();

        // Open runs once even when extraction fails, and before any box (boxesShown 0). After it
        // comes exactly one box, the error.
        QCOMPARE(seen.clicks, 1);
        QCOMPARE(seen.boxesShown, 0); // no success message before Open
        const QStringList errors = program.dialogs.boxTexts(BoxKind::Error);
        QCOMPARE(errors.size(), 1);
        QCOMPARE(program.dialogs.boxTexts().size(), 1);
        if (!named.isEmpty())
            QVERIFY2(errors.first().contains(named), qPrintable(errors.first()));
        QCOMPARE(program.folder.exists(QStringLiteral("SpellIni.ini")),
                 extracted.contains(QStringLiteral("SpellIni.ini")));
        QVERIFY(!program.folder.exists(QStringLiteral("after.txt")));
        QVERIFY(!QFileInfo::exists(outside.filePath(QStringLiteral("evil.txt"))));
        // /tmp/evil.txt is only aimed at by the "absolute" row, so for the other rows this check
        // passes without looking.
        QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/evil.txt")) ||
                kind != QLatin1String("absolute"));
        QCOMPARE(program.folder.read(QStringLiteral("DB/KeywordsDB.db")), databaseBefore);
        // Even after a failed extraction, the connection is left on the placeholder, as after a
        // successful restore.
        QCOMPARE(DM->FDConnection1->database(),
                 program.folder.file(QStringLiteral("TempReopenDB.db")));
    }

    // Archives that would write far more than they hold, or more than the disk can take, are
    // refused before the restore changes anything: the program folder stays as it was and the
    // open database stays open.
    void restoreRefusesAnArchiveBeforeChangingAnything_data() {
        // The two rows trip the two checks made before extraction: entries whose output far
        // exceeds the archive, and output larger than the reported free space. "reason" is a word
        // the error must contain.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason"); // a word the error gives
        QTest::newRow("entries share one body") << "overlap"
                                                << "overlap";
        QTest::newRow("more than the disk can take") << "large"
                                                     << "free";
    }
    void restoreRefusesAnArchiveBeforeChangingAnything() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        ProgramFixture program;
        layUserFiles(program);
        program.start();
        QTemporaryDir outside;
        const QString archive = outside.filePath(QStringLiteral("hostile.zip"));
        QList<CraftedEntry> entries{{"SpellIni.ini", "[AISettings]\r\nCounter=9\r\n"}};
        if (kind == QLatin1String("overlap")) {
            // The twenty copies share one body, as the row's name says. Together with the 256 KiB
            // entry, that would write 21 × 256 KiB = 5.25 MiB from a single stored body.
            entries << CraftedEntry{"DB\\KeywordsDB.db", QByteArray(256 * 1024, '\0')};
            for (int i = 0; i < 20; ++i)
                entries << CraftedEntry{"DB\\copy" + QByteArray::number(i) + ".db", {}, -1, 1};
        } else {
            // The probe reports the extraction margin plus 200 KiB. The 300 KiB entry alone
            // exceeds that 200 KiB, so the free-space check refuses the archive.
            entries << CraftedEntry{"DB\\KeywordsDB.db", QByteArray(300 * 1024, 'k')};
            platform::setFreeSpaceProbe(
                [](const QString&) { return platform::kExtractionMargin + 200 * 1024; });
        }
        // The scope guard puts the real probe back even when a QCOMPARE returns early, so later
        // tests see the real disk.
        const auto realDisk = qScopeGuard([] { platform::setFreeSpaceProbe({}); });
        {
            QFile f(archive);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(craftZip(entries));
        }
        // A snapshot of every file under the program folder. Comparing it afterwards shows that
        // the refusal came before any write.
        const QMap<QString, QByteArray> before = filesBelow(program.folder.path());

        AtOpen seen;
        watchOpen(program, seen);
        BackupForm->show();
        program.dialogs.chooseNextFile(archive);
        backupButton("cxButton3")->click();

        const QStringList errors = program.dialogs.boxTexts(BoxKind::Error);
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains(reason), qPrintable(errors.first()));
        QCOMPARE(program.dialogs.boxTexts().size(), 1);
        // The refusal happens before Open: no click, the original database still connected, and
        // its listing still holding 2 rows.
        QCOMPARE(seen.clicks, 0);
        QCOMPARE(filesBelow(program.folder.path()), before);
        QCOMPARE(DM->FDConnection1->database(),
                 program.folder.file(QStringLiteral("DB/KeywordsDB.db")));
        QVERIFY(DM->FDConnection1->Connected());
        QVERIFY(DM->FDQuery1->Active());
        QCOMPARE(DM->FDQuery1->RecordCount(), 2);
    }

    void restoreWithAPlaceholderLeftOverStopsBeforeExtracting() {
        ProgramFixture program;
        program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), {record("Mine", "Current")});
        program.start();
        QTemporaryDir outside;
        const QString archive = outside.filePath(QStringLiteral("Backup.zip"));
        writeArchive(archive, {{QStringLiteral("SpellIni.ini"), "[A]\r\n"}});
        AtOpen seen;
        watchOpen(program, seen);
        BackupForm->show();

        // The first restore's Open is cancelled: the placeholder stays with its table.
        program.dialogs.chooseNextFile(archive);
        // The restore goes through once, creating the placeholder. SpellIni.ini is then changed so
        // the second attempt can show whether anything was extracted.
        backupButton("cxButton3")->click();
        QCOMPARE(seen.clicks, 1);
        program.folder.write(QStringLiteral("SpellIni.ini"), "changed since");

        // Clearing the recorded boxes leaves only the second attempt's boxes to count.
        program.dialogs.clear();
        program.dialogs.chooseNextFile(archive);
        // The leftover placeholder stops the second restore before extraction. Open is not clicked
        // again, one error box names it as already existing, SpellIni.ini keeps the text written
        // after the first restore, and the listing stays closed.
        backupButton("cxButton3")->click();
        QCOMPARE(seen.clicks, 1);
        QCOMPARE(program.dialogs.boxTexts(BoxKind::Error).size(), 1);
        QVERIFY2(program.dialogs.boxTexts(BoxKind::Error)
                     .first()
                     .contains(QStringLiteral("already exists")),
                 qPrintable(program.dialogs.boxTexts().join('|')));
        QCOMPARE(program.folder.read(QStringLiteral("SpellIni.ini")), QByteArray("changed since"));
        QVERIFY(!DM->FDQuery1->Active());
    }

    // A backup taken while a placeholder was left over holds it; the restore replaces the file
    // (the open placeholder keeps its own copy) and goes on with the databases after it.
    void restoreOfAnArchiveHoldingThePlaceholder() {
        ProgramFixture program;
        program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), {record("Mine", "Current")});
        // With no user files laid, the archive holds only the placeholder, which comes first, and
        // the database. The placeholder is then removed and the database rewritten, so the restore
        // has both to put back.
        program.makeDatabaseAt(QStringLiteral("TempReopenDB.db"), {});
        QTemporaryDir outside;
        const QString archive = outside.filePath(QStringLiteral("Backup.zip"));
        TBackupForm::CreateBackupArchive(program.folder.path(), archive);
        QCOMPARE(entryNames(archive), QStringList({"TempReopenDB.db", "DB\\KeywordsDB.db"}));
        const QByteArray saved = program.folder.read(QStringLiteral("DB/KeywordsDB.db"));
        QFile::remove(program.folder.file(QStringLiteral("TempReopenDB.db")));
        program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), {record("Later", "Other")});

        program.start();
        BackupForm->show();
        program.dialogs.chooseNextFile(archive);
        backupButton("cxButton3")->click();
        QCOMPARE(program.dialogs.boxTexts(), QStringList{kExtracted});
        // The database comes back byte for byte as it was saved, even though the placeholder entry
        // came before it in the archive.
        QCOMPARE(program.folder.read(QStringLiteral("DB/KeywordsDB.db")), saved);
        QVERIFY(DM->FDQuery1->Active());
        // Reopening reads the connected file again. Zero rows matches the empty placeholder the
        // connection is on, not the one "Mine" row in the restored database.
        DM->FDQuery1->Close();
        DM->FDQuery1->Open();
        QCOMPARE(DM->FDQuery1->RecordCount(), 0);
    }

    void restoreTakesBothSeparatorsAndMakesFolders() {
        ProgramFixture program;
        program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), {});
        program.start();
        QTemporaryDir outside;
        const QString archive = outside.filePath(QStringLiteral("other.zip"));
        // One name uses '/', one uses '\', and one ends in '\' with no data. Both separators must
        // lead to nested folders, and the last name must become an empty folder.
        writeArchive(archive, {{QStringLiteral("DB/From Elsewhere/a.db"), "slash"},
                               {QStringLiteral("DB\\Backslash\\b.db"), "backslash"},
                               {QStringLiteral("Empty\\Folder\\"), QByteArray()}});
        BackupForm->show();
        program.dialogs.chooseNextFile(archive);
        backupButton("cxButton3")->click();
        QCOMPARE(program.dialogs.boxTexts(), QStringList{kExtracted});
        QCOMPARE(program.folder.read(QStringLiteral("DB/From Elsewhere/a.db")),
                 QByteArray("slash"));
        QCOMPARE(program.folder.read(QStringLiteral("DB/Backslash/b.db")), QByteArray("backslash"));
        QVERIFY(QFileInfo(program.folder.file(QStringLiteral("Empty/Folder"))).isDir());
    }

    // The archive is written and read on a worker: while it is held at a file, the window's
    // thread still handles events, and the dialog shows that file and how much is done.
    void workRunsBesideTheWindowWithProgress_data() {
        // The same hold check runs for the backup, which writes the archive, and for the restore,
        // which reads it.
        QTest::addColumn<bool>("restore");
        QTest::newRow("backup") << false;
        QTest::newRow("restore") << true;
    }
    void workRunsBesideTheWindowWithProgress() {
        QFETCH(bool, restore);
        ProgramFixture program;
        layUserFiles(program);
        // The percentage is expected by bytes, not by file count: the size of the files before
        // kHeldFile over the size of all ten, with integer division. For example, 4,000 bytes
        // before out of 16,000 gives 25.
        qint64 before = 0;
        qint64 total = 0;
        for (const QString& name : kArchiveOrder) {
            const qint64 size = QFileInfo(program.folder.file(name)).size();
            before += kArchiveOrder.indexOf(name) < kArchiveOrder.indexOf(kHeldFile) ? size : 0;
            total += size;
        }
        QTemporaryDir target;
        const QString archive = target.filePath(QStringLiteral("Backup.zip"));
        // Taken before GettyDict.txt is changed, so after the restore every archived file can be
        // compared with its state at backup time.
        const QMap<QString, QByteArray> original = filesBelow(program.folder.path());
        if (restore) {
            TBackupForm::CreateBackupArchive(program.folder.path(), archive);
            program.folder.write(QStringLiteral("GettyDict.txt"), "changed since->the backup\r\n");
        }
        program.start();
        BackupForm->show();
        QVERIFY(!BackupForm->ProgressBar->isVisible());
        if (restore)
            program.dialogs.chooseNextFile(archive);
        else
            chooseLocation(program, archive);

        SeenWhileHeld seen;
        {
            // The click returns only once the work is over, so `held` can be checked right after
            // it. The block ends the hold before the results are read.
            HoldAt hold(kHeldFile, [&] { seen = look(program, archive); });
            backupButton(restore ? "cxButton3" : "BackupBtn")->click();
            QVERIFY(hold.held);
        }
        QVERIFY(seen.eventsDelivered);
        QCOMPARE(seen.item, kHeldFile);
        QCOMPARE(seen.percent, int(before * 100 / total));
        QVERIFY(seen.progressShown);
        QVERIFY(!seen.commandsEnabled);
        QCOMPARE(seen.boxes, 0);
        if (restore) {
            // While the restore is held, the connection is already on the placeholder. While the
            // backup is held, it still names the program's own database.
            QCOMPARE(seen.database, program.folder.file(QStringLiteral("TempReopenDB.db")));
        } else {
            // Nothing stands at the location until the archive is whole.
            QVERIFY(!seen.archiveAtLocation);
            QCOMPARE(seen.database, program.folder.file(QStringLiteral("DB/KeywordsDB.db")));
        }

        QCOMPARE(program.dialogs.boxTexts(), QStringList{restore ? kExtracted : kCompleted});
        QVERIFY(!BackupForm->ProgressBar->isVisible());
        // After the work, the progress bar is hidden again, the commands are enabled, and the
        // window stays open.
        QVERIFY(BackupForm->BackupBtn->isEnabled() && BackupForm->cxButton3->isEnabled());
        QVERIFY(BackupForm->isVisible());
        if (restore) {
            QVERIFY(program.folder.read(QStringLiteral("GettyDict.txt")) !=
                    QByteArray("changed since->the backup\r\n"));
            for (const QString& name : kArchiveOrder) {
                // Archive names use '\', while the snapshot's keys use '/'.
                const QString path = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'));
                QCOMPARE(program.folder.read(path), original.value(path));
            }
        } else {
            QCOMPARE(entryNames(archive), kArchiveOrder);
            platform::ZipReader reader(archive);
            for (int i = 0; i < reader.count(); ++i)
                QCOMPARE(reader.read(i), program.folder.read(kArchiveOrder.at(i)));
            QCOMPARE(DM->FDQuery1->RecordCount(), 2);
            QVERIFY(DM->FDQueryGroups->Active());
            QVERIFY(!DM->FDQuery1->ControlsDisabled());
        }
    }

    // Closing the window while the work runs stops it: a backup leaves the archive that was
    // there before and no part of the new one; a restore keeps the files it had put back, each
    // whole, leaves the rest as they were, and goes on to let the user choose a database. No
    // error is reported for what the user asked for, and the window closes.
    void closingTheWindowStopsTheWork_data() {
        // Each row closes the window through cxButton1 while the work is held at kHeldFile.
        QTest::addColumn<bool>("restore");
        QTest::newRow("backup") << false;
        QTest::newRow("restore") << true;
    }
    void closingTheWindowStopsTheWork() {
        QFETCH(bool, restore);
        ProgramFixture program;
        layUserFiles(program);
        QTemporaryDir target;
        const QString archive = target.filePath(QStringLiteral("Backup.zip"));
        if (restore) {
            // Three files are changed after the archive is made: GettyDict.txt comes before the
            // held file, KeywordsDB.db is the held file, and z.db comes after it. The restore must
            // put back only the first and leave the other two as changed.
            TBackupForm::CreateBackupArchive(program.folder.path(), archive);
            program.folder.write(QStringLiteral("GettyDict.txt"), "before the held file\r\n");
            program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), {record("Now", "Held")});
            program.makeDatabaseAt(QStringLiteral("DB/Zeta/Deeper/z.db"), {record("Now", "After")});
        } else {
            // A previous archive stands at the location, so the replace question must be answered
            // (chooseExistingLocation), and its bytes must survive the stopped backup.
            QFile previous(archive);
            QVERIFY(previous.open(QIODevice::WriteOnly));
            previous.write("the archive of an earlier backup");
        }
        const QMap<QString, QByteArray> current = filesBelow(program.folder.path());
        program.start();
        AtOpen seenOpen;
        watchOpen(program, seenOpen);
        BackupForm->show();
        if (restore)
            program.dialogs.chooseNextFile(archive);
        else
            chooseExistingLocation(program, archive);

        bool stillShownAfterClose = false;
        {
            HoldAt hold(kHeldFile, [&] {
                // The close click happens on the window's thread while the worker is paused at the
                // held file.
                backupButton("cxButton1")->click();
                // The window waits for the work to stop before it goes.
                stillShownAfterClose = BackupForm->isVisible();
            });
            backupButton(restore ? "cxButton3" : "BackupBtn")->click();
            QVERIFY(hold.held);
        }
        QVERIFY(stillShownAfterClose);
        QVERIFY(!BackupForm->isVisible());
        QVERIFY(program.dialogs.boxTexts().isEmpty());
        if (restore) {
            QMap<QString, QByteArray> expected = current;
            expected.insert(QStringLiteral("GettyDict.txt"),
                            platform::ZipReader(archive).read(4)); // put back before the hold
            const QMap<QString, QByteArray> now = filesBelow(program.folder.path());
            QStringList names = expected.keys();
            // The restore also leaves the placeholder behind, as the only file added beside the
            // expected ones.
            names << QStringLiteral("TempReopenDB.db");
            names.sort();
            QCOMPARE(QStringList(now.keys()), names);
            for (auto it = expected.cbegin(); it != expected.cend(); ++it)
                QCOMPARE(now.value(it.key()), it.value());
            QCOMPARE(seenOpen.clicks, 1);
        } else {
            // Listing hidden files too shows that no partial or temporary file is left beside the
            // old archive.
            QCOMPARE(QDir(target.path()).entryList(QDir::Files | QDir::Hidden),
                     QStringList{QStringLiteral("Backup.zip")});
            QFile previous(archive);
            QVERIFY(previous.open(QIODevice::ReadOnly));
            QCOMPARE(previous.readAll(), QByteArray("the archive of an earlier backup"));
            QCOMPARE(filesBelow(program.folder.path()), current);
            QVERIFY(DM->FDConnection1->Connected());
            QCOMPARE(DM->FDQuery1->RecordCount(), 2);
            QVERIFY(!DM->FDQuery1->ControlsDisabled());
            QCOMPARE(seenOpen.clicks, 0);
        }
    }

    // The program told to end while a backup writes (its event loop asked to quit): the work
    // stops, the archive that was there stays, no part of the new one is left, and the
    // database is open again for the program's own end.
    void quittingWhileABackupRunsLeavesNoHalfArchive() {
        // The earlier archive written here must outlast the stopped backup unchanged.
        ProgramFixture program;
        layUserFiles(program);
        QTemporaryDir target;
        const QString archive = target.filePath(QStringLiteral("Backup.zip"));
        {
            QFile previous(archive);
            QVERIFY(previous.open(QIODevice::WriteOnly));
            previous.write("the archive of an earlier backup");
        }
        program.start();
        BackupForm->show();
        chooseExistingLocation(program, archive);

        bool clicked = false;
        {
            // With untilCancelled, the worker stays paused after the exit request until the work
            // is cancelled, so the backup cannot finish before the quit is seen.
            HoldAt hold(
                kHeldFile, [] { QCoreApplication::exit(0); }, /*untilCancelled=*/true);
            // The click is made from inside exec's event loop, so the exit requested during the
            // hold reaches that loop. The exit after the click ends exec even when the hold was
            // never reached.
            QTimer::singleShot(0, BackupForm, [&] {
                backupButton("BackupBtn")->click();
                clicked = true;
                QCoreApplication::exit(0); // also when the hold was never reached
            });
            QCoreApplication::exec();
            QVERIFY(hold.held);
        }
        // The click returned and exec ended. What follows shows that the quit left no partial
        // archive, no box, and a reopened listing of 2 rows.
        QVERIFY(clicked);
        QCOMPARE(QDir(target.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("Backup.zip")});
        QFile previous(archive);
        QVERIFY(previous.open(QIODevice::ReadOnly));
        QCOMPARE(previous.readAll(), QByteArray("the archive of an earlier backup"));
        QVERIFY(program.dialogs.boxTexts().isEmpty());
        QVERIFY(DM->FDConnection1->Connected());
        QVERIFY(DM->FDQuery1->Active());
        QCOMPARE(DM->FDQuery1->RecordCount(), 2);
        QVERIFY(!DM->FDQuery1->ControlsDisabled());
    }
};

// QTEST_MAIN creates the application object that qApp and QCoreApplication::exec use. It runs the
// private slots in turn, feeding each test the rows of its _data slot.
QTEST_MAIN(TestBackupRestore)
#include "tst_backup_restore.moc"
