// Database files made to hurt: a tblTags that is an endless view, a virtual table, a table that
// computes huge columns as they are read, and triggers that run endless work at the program's
// own writes, through a view or without one. Each runs in a child process whose memory and file
// sizes are bounded, so that a program that reads forever ends there instead of filling the
// machine; the child reports what the user saw, and how much memory it held is the kernel's count.
#include "ChildRun.h"
#include "RecordDriver.h"

#include "platform/richtext/RichEdit.h"
#include "platform/widgets/CardPanel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QPushButton>

#include <sqlite3.h>
#include <sys/resource.h>

#include <cstring>

using driver::record;

namespace {

const QList<FixtureRecord> kGood{record("Trips", "Lisbon", "tram"),
                                 record("Trips", "Porto", "river")};

// An endless query: it never runs out of rows.
const char* const kEndless =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT i FROM n";

void run(const QString& path, const QByteArray& statements) {
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    char* error = nullptr;
    if (sqlite3_exec(db, statements.constData(), nullptr, nullptr, &error) != SQLITE_OK)
        qFatal("cannot make the hostile file: %s", error);
    sqlite3_close(db);
}

// The hostile file of one case at `path`.
void makeHostile(const QString& kind, const QString& path) {
    if (kind == QLatin1String("view") || kind == QLatin1String("view in capitals")) {
        const QByteArray name = kind == QLatin1String("view") ? "tblTags" : "TBLTAGS";
        run(path, "CREATE VIEW " + name +
                      " AS SELECT i AS ID, 'Loop' AS \"Group\", 'row ' || i AS Title, "
                      "'k' AS Keys, NULL AS Datum, NULL AS AllKeys, 0 AS Selected FROM (" +
                      kEndless + ");");
    } else if (kind == QLatin1String("virtual table")) {
        run(path, "CREATE VIRTUAL TABLE tblTags USING fts4(\"Group\", Title, Keys, Datum, "
                  "AllKeys, Selected); INSERT INTO tblTags VALUES ('g', 't', 'k', NULL, NULL, 0);");
    } else if (kind == QLatin1String("computed columns")) {
        // A few bytes on disk, 300 MB for every title read.
        run(path, "CREATE TABLE tblTags (ID INTEGER PRIMARY KEY AUTOINCREMENT, \"Group\" VARCHAR "
                  "NOT NULL, Title VARCHAR AS (printf('%.*c', 300000000, 'x')), Keys VARCHAR NOT "
                  "NULL, Datum DATE, AllKeys BLOB, Selected BOOLEAN DEFAULT FALSE);"
                  "INSERT INTO tblTags (\"Group\", Keys) VALUES ('g', 'a'), ('g', 'b'), "
                  "('g', 'c');");
    } else if (kind == QLatin1String("trigger")) {
        ProgramFixture::makeDatabase(path, kGood);
        run(path, QByteArray("CREATE TABLE spill (i); CREATE VIEW endless AS ") + kEndless +
                      "; CREATE TRIGGER grow AFTER INSERT ON tblTags BEGIN INSERT INTO spill "
                      "SELECT i FROM endless; END;");
    } else if (kind == QLatin1String("recursive trigger")) {
        // No view: the endless query is the trigger's own, and it writes nothing, so that
        // neither memory nor the file grows while it runs.
        ProgramFixture::makeDatabase(path, kGood);
        run(path, QByteArray("CREATE TRIGGER spin AFTER INSERT ON tblTags BEGIN SELECT count(*) "
                             "FROM (") +
                      kEndless + "); END;");
    } else if (kind == QLatin1String("cross join trigger")) {
        // 100 rows joined eight times over: 10^16 rows, no recursion and no view.
        ProgramFixture::makeDatabase(path, kGood);
        run(path, "CREATE TABLE hundred (i); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT "
                  "i + 1 FROM n WHERE i < 100) INSERT INTO hundred SELECT i FROM n; CREATE "
                  "TRIGGER spin AFTER INSERT ON tblTags BEGIN SELECT count(*) FROM hundred a, "
                  "hundred b, hundred c, hundred d, hundred e, hundred f, hundred g, hundred h; "
                  "END;");
    } else if (kind == QLatin1String("check constraint")) {
        // A constraint that formats 900 MB of text at every write; the file's own rows are
        // written without it.
        run(path, "PRAGMA ignore_check_constraints = ON; CREATE TABLE tblTags (ID INTEGER PRIMARY "
                  "KEY AUTOINCREMENT, \"Group\" VARCHAR "
                  "NOT NULL, Title VARCHAR NOT NULL CHECK (length(printf('%.*c', 900000000, "
                  "'x')) > 0), Keys VARCHAR NOT NULL, Datum DATE, AllKeys BLOB, Selected BOOLEAN "
                  "DEFAULT FALSE); INSERT INTO tblTags (\"Group\", Title, Keys) VALUES "
                  "('Trips', 'Lisbon', 'tram'), ('Trips', 'Porto', 'river');");
    } else if (kind == QLatin1String("self join trigger")) {
        // The same with the keyword table itself, filled to 100 rows.
        ProgramFixture::makeDatabase(path, kGood);
        run(path, "WITH RECURSIVE n(i) AS (SELECT 3 UNION ALL SELECT i + 1 FROM n WHERE i < 100) "
                  "INSERT INTO tblTags (\"Group\", Title, Keys) SELECT 'Fill', 'fill ' || i, 'k' "
                  "FROM n; CREATE TRIGGER spin AFTER INSERT ON tblTags BEGIN SELECT count(*) FROM "
                  "tblTags a, tblTags b, tblTags c, tblTags d, tblTags e, tblTags f, tblTags g, "
                  "tblTags h; END;");
    }
}

void say(const char* key, const QString& value) {
    printf("%s=%s\n", key, value.toUtf8().constData());
}

// What the user sees of the database once the case has run.
void sayWhatIsShown(const ProgramFixture& program) {
    say("boxes", program.dialogs.boxTexts(platform::BoxKind::Error).join(QLatin1Char('|')));
    say("others", QString::number(program.dialogs.boxes.size() -
                                  program.dialogs.boxTexts(platform::BoxKind::Error).size()));
    say("database", QFileInfo(DM->FDConnection1->database()).fileName());
    say("connected", DM->FDConnection1->Connected() ? QStringLiteral("yes") : QStringLiteral("no"));
    say("panel", driver::panel(TForm1::DatabasePanel));
    say("titles", driver::sortedResultColumn("Title").join(QLatin1Char(',')));
}

// Statements of the record query may run in the background; the child waits for them as the
// user would, a bounded while.
void waitForTheListing() {
    for (int waited = 0; DM->FDQuery1->isBusy() && waited < 60000; waited += 10)
        QTest::qWait(10);
}

void openThroughTheRibbon(ProgramFixture& program, const QString& path) {
    program.dialogs.chooseNextFile(path);
    Form1->dxBarButton2->trigger();
    waitForTheListing();
}

// The child: one case, at start or through Open, then what the user sees; after a refusal at
// start, a good file is opened to show that the program is still usable.
int hostileChild(const QString& kind, const QString& where) {
    // A program that reads or writes forever ends here, soon, instead of taking the machine.
    const rlimit memory{1024ul << 20, 1024ul << 20};
    const rlimit fileSize{256ul << 20, 256ul << 20};
    // Processor time, not the clock: one that computes forever without growing ends too.
    const rlimit processor{120, 120};
    setrlimit(RLIMIT_DATA, &memory);
    setrlimit(RLIMIT_FSIZE, &fileSize);
    setrlimit(RLIMIT_CPU, &processor);

    ProgramFixture program;
    const QString hostile = program.folder.file(QStringLiteral("DB/Hostile.db"));
    QDir().mkpath(QFileInfo(hostile).absolutePath());
    makeHostile(kind, hostile);
    if (where == QLatin1String("start")) {
        program.writeSettings("[Database]\r\nFileName=DB\\Hostile.db\r\n");
        program.start();
        QCoreApplication::processEvents();
        say("refusal", program.dialogs.boxTexts(platform::BoxKind::Error).join(QLatin1Char('|')));
        program.dialogs.clear();
        const QString good = program.folder.file(QStringLiteral("DB/Good.db"));
        ProgramFixture::makeDatabase(good, kGood);
        openThroughTheRibbon(program, good);
    } else if (where == QLatin1String("open")) {
        driver::startWith(program, kGood);
        openThroughTheRibbon(program, hostile);
    } else if (where == QLatin1String("store")) {
        program.writeSettings("[Database]\r\nFileName=DB\\Hostile.db\r\n");
        program.start();
        Form1->CardPanel1->setActiveCard(Form1->CreateCard);
        Form1->cxRichEdit2->appendLine(QStringLiteral("SUNSET"));
        Form1->cxTextEdit2->setText(QStringLiteral("Evening"));
        Form1->cxTextEdit3->setText(QStringLiteral("sun"));
        Form1->GroupCombo->setEditText(QStringLiteral("Coast"));
        Form1->Button3->click();
        waitForTheListing();
        say("stored", ProgramFixture::queryColumn(hostile, QStringLiteral("SELECT count(*) FROM "
                                                                          "tblTags"))
                          .join(QString()));
        say("size", QString::number(QFileInfo(hostile).size()));
    }
    waitForTheListing();
    sayWhatIsShown(program);
    fflush(stdout);
    return 0;
}

QMap<QString, QString> said(const QByteArray& output) {
    QMap<QString, QString> values;
    for (const QByteArray& line : output.split('\n')) {
        const int eq = int(line.indexOf('='));
        if (eq > 0)
            values.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    return values;
}

const QString kRefused = QStringLiteral("This file cannot be opened as a keyword database: ");

} // namespace

class TestHostileDatabase : public QObject {
    Q_OBJECT
private slots:
    // Refused with a box that says why; the program stays well under 512 MB and usable: after
    // Open the database that was open before is back with its listing, and after a refusal at
    // start another file opens.
    void refused_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("reason");
        const QString notAView = QStringLiteral("tblTags must be a table, not a view.");
        QTest::newRow("endless view at start") << "view"
                                               << "start" << notAView;
        QTest::newRow("endless view through Open") << "view"
                                                   << "open" << notAView;
        QTest::newRow("endless view in capitals through Open") << "view in capitals"
                                                               << "open" << notAView;
        QTest::newRow("virtual table through Open")
            << "virtual table"
            << "open" << QStringLiteral("tblTags must be a table, not a virtual table.");
        const QString computes =
            QStringLiteral("the columns of tblTags must hold their values, but it computes Title.");
        QTest::newRow("computed columns at start") << "computed columns"
                                                   << "start" << computes;
        QTest::newRow("computed columns through Open") << "computed columns"
                                                       << "open" << computes;
    }
    void refused() {
        QFETCH(QString, kind);
        QFETCH(QString, where);
        QFETCH(QString, reason);
        const ChildOutcome child = runSelf({QStringLiteral("--hostile-child"), kind, where});
        QVERIFY2(child.ok, child.said.constData());
        QVERIFY2(child.peakRssMb < 512, qPrintable(QString::number(child.peakRssMb)));
        const QMap<QString, QString> shown = said(child.said);
        if (where == QLatin1String("start")) {
            QCOMPARE(shown.value(QStringLiteral("refusal")), kRefused + reason);
            QCOMPARE(shown.value(QStringLiteral("boxes")), QString());
        } else {
            QCOMPARE(shown.value(QStringLiteral("boxes")), kRefused + reason);
        }
        QCOMPARE(shown.value(QStringLiteral("others")), QStringLiteral("0"));
        // At start the good file was opened after the refusal; through Open the database of
        // before is back.
        const QString open = where == QLatin1String("start") ? QStringLiteral("Good.db")
                                                             : QStringLiteral("KeywordsDB.db");
        QCOMPARE(shown.value(QStringLiteral("database")), open);
        QCOMPARE(shown.value(QStringLiteral("connected")), QStringLiteral("yes"));
        QCOMPARE(shown.value(QStringLiteral("panel")), open);
        QCOMPARE(shown.value(QStringLiteral("titles")), QStringLiteral("Lisbon,Porto"));
    }

    // A file whose table is sound opens, but its trigger runs endless work of its own at every
    // insert, with no view to refuse: the store fails in one box that says why and writes
    // nothing, and the program goes on with the file open.
    void triggerWorkIsNotRun_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("rows");
        QTest::newRow("recursive query") << "recursive trigger"
                                         << "2";
        QTest::newRow("cross join") << "cross join trigger"
                                    << "2";
        QTest::newRow("keyword table joined to itself") << "self join trigger"
                                                        << "100";
    }
    void triggerWorkIsNotRun() {
        QFETCH(QString, kind);
        QFETCH(QString, rows);
        const ChildOutcome child =
            runSelf({QStringLiteral("--hostile-child"), kind, QStringLiteral("store")});
        QVERIFY2(child.ok, child.said.constData());
        QVERIFY2(child.peakRssMb < 512, qPrintable(QString::number(child.peakRssMb)));
        const QMap<QString, QString> shown = said(child.said);
        QCOMPARE(shown.value(QStringLiteral("boxes")),
                 QStringLiteral("The change was not made: the database file has a trigger "
                                "\"spin\" that does more than check the change, and this "
                                "program runs a file's trigger only when it checks."));
        QCOMPARE(shown.value(QStringLiteral("others")), QStringLiteral("0"));
        QCOMPARE(shown.value(QStringLiteral("stored")), rows);
        QCOMPARE(shown.value(QStringLiteral("database")), QStringLiteral("Hostile.db"));
        QCOMPARE(shown.value(QStringLiteral("connected")), QStringLiteral("yes"));
    }

    // A constraint of the file that makes a huge value at every write: the store fails with a
    // box, and the program's memory stays well under 512 MB.
    void constraintThatMakesAHugeValue() {
        const ChildOutcome child =
            runSelf({QStringLiteral("--hostile-child"), QStringLiteral("check constraint"),
                     QStringLiteral("store")});
        QVERIFY2(child.ok, child.said.constData());
        QVERIFY2(child.peakRssMb < 512, qPrintable(QString::number(child.peakRssMb)));
        const QMap<QString, QString> shown = said(child.said);
        QCOMPARE(shown.value(QStringLiteral("boxes")).count(QLatin1Char('|')), 0);
        QVERIFY(!shown.value(QStringLiteral("boxes")).isEmpty());
        QCOMPARE(shown.value(QStringLiteral("others")), QStringLiteral("0"));
        QCOMPARE(shown.value(QStringLiteral("stored")), QStringLiteral("2"));
        QCOMPARE(shown.value(QStringLiteral("connected")), QStringLiteral("yes"));
    }

    // A file whose table is sound opens, but its trigger reads an endless view at every
    // insert: the store fails in one error box and writes nothing, instead of writing without
    // end.
    void triggerOverAnEndlessViewWritesNothing() {
        const ChildOutcome child = runSelf({QStringLiteral("--hostile-child"),
                                            QStringLiteral("trigger"), QStringLiteral("store")});
        QVERIFY2(child.ok, child.said.constData());
        QVERIFY2(child.peakRssMb < 512, qPrintable(QString::number(child.peakRssMb)));
        const QMap<QString, QString> shown = said(child.said);
        // The engine's own text, which names the view's query.
        QCOMPARE(shown.value(QStringLiteral("boxes")).count(QLatin1Char('|')), 0);
        QVERIFY(!shown.value(QStringLiteral("boxes")).isEmpty());
        QCOMPARE(shown.value(QStringLiteral("stored")), QStringLiteral("2"));
        QVERIFY2(shown.value(QStringLiteral("size")).toLongLong() < 64 * 1024,
                 qPrintable(shown.value(QStringLiteral("size"))));
        QCOMPARE(shown.value(QStringLiteral("database")), QStringLiteral("Hostile.db"));
        QCOMPARE(shown.value(QStringLiteral("connected")), QStringLiteral("yes"));
    }
};

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--hostile-child") == 0) {
        QApplication app(argc, argv);
        return hostileChild(QString::fromUtf8(argv[2]), QString::fromUtf8(argv[3]));
    }
    QApplication app(argc, argv);
    TestHostileDatabase test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_hostile_database.moc"
