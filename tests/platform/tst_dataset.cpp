/*
 * Checks the SQLite-backed dataset layer. A Connection opens a file from name=value parameter
 * lines and applies fixed engine settings. A Query parses named parameters from its text, reads
 * the whole result into memory on Open, and moves through the rows, locates, edits, posts and
 * deletes them. Also covered are the helpers columnCollation, storesUtf8 and firstColumnTexts.
 * Each test gets a fresh DatasetFixture from init, which cleanup discards, so no state crosses
 * tests. The fixture supplies a temporary folder, a connection and helpers: open, openAsNew (which
 * provides tblTags), insert (which returns the new ID), exec, scalar, and errorOf, which yields
 * the text of the error a callable raises.
 */
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetSchema.h"

#include "DatasetFixture.h"

#include <QBuffer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using platform::Connection;
using platform::Query;

// db is a unique_ptr so that init can build a new fixture before each test and cleanup can drop it
// afterwards.
class TestDataset : public QObject {
    Q_OBJECT

    std::unique_ptr<DatasetFixture> db;

private slots:
    // Runs before every test function and every data row; if the temporary folder could not be
    // made, the test stops here.
    void init() {
        db = std::make_unique<DatasetFixture>();
        QVERIFY(db->folder.isValid());
    }
    // Releases the fixture after each test, so the next test builds its own connection and folder.
    void cleanup() { db.reset(); }

    // --- connection -----------------------------------------------------------------

    void connectCreatesMissingFile() {
        // The file does not exist yet, so the test shows that Open creates it rather than finding
        // an earlier one.
        QVERIFY(!QFile::exists(db->path()));
        db->conn.setDatabase(db->path());
        db->conn.Open();
        QVERIFY(db->conn.Connected());
        QVERIFY(QFile::exists(db->path()));
        QCOMPARE(db->conn.database(), db->path());
        // A new file takes UTF-8.
        QCOMPARE(db->scalar(QStringLiteral("PRAGMA encoding")).toString(), QStringLiteral("UTF-8"));
    }

    // lines are the connection's parameter lines, and lockingMode is the locking mode expected
    // after Open.
    void connectAppliesSettings_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("lockingMode");
        // Normal is the result with no lines. "Synchronous=Off" still leaves synchronous at full.
        // With two LockingMode lines, the first one (Exclusive) decides.
        QTest::newRow("no lines") << QStringList{} << "normal";
        QTest::newRow("as New writes them")
            << QStringList{"LockingMode=Normal", "Synchronous=Full"} << "normal";
        QTest::newRow("synchronous off is not honoured")
            << QStringList{"Synchronous=Off"} << "normal";
        QTest::newRow("first line in force")
            << QStringList{"LockingMode=Exclusive", "LockingMode=Normal"} << "exclusive";
    }
    void connectAppliesSettings() {
        QFETCH(QStringList, lines);
        QFETCH(QString, lockingMode);
        db->conn.Params() = lines;
        db->conn.setDatabase(db->path());
        db->conn.Open();
        // These four checks are the same for every row, so Open sets synchronous 2, cache_size
        // 10000, journal mode delete and foreign keys on whatever the lines say; only locking mode
        // follows them.
        QCOMPARE(db->scalar(QStringLiteral("PRAGMA synchronous")).toLongLong(), 2);
        QCOMPARE(db->scalar(QStringLiteral("PRAGMA cache_size")).toLongLong(), 10000);
        QCOMPARE(db->scalar(QStringLiteral("PRAGMA journal_mode")).toString(),
                 QStringLiteral("delete"));
        QCOMPARE(db->scalar(QStringLiteral("PRAGMA foreign_keys")).toLongLong(), 1);
        QCOMPARE(db->scalar(QStringLiteral("PRAGMA locking_mode")).toString(), lockingMode);
    }

    void paramLinesFirstInForce() {
        // The key is spelled in two cases; database() returns the first line's value, so keys
        // match without regard to case and the first match wins.
        db->conn.Params() << "Database=/first.db"
                          << "database=/second.db";
        QCOMPARE(db->conn.database(), QStringLiteral("/first.db"));
        db->conn.setDatabase(db->path());
        QCOMPARE(db->conn.database(), db->path());
        // setDatabase rewrote the first matching line in place; the size stays 2.
        QCOMPARE(db->conn.Params().size(), 2); // the line in force was replaced, not added
        db->conn.setDriverID(QStringLiteral("SQLite"));
        // A lookup with the key in upper case finds the value setDriverID stored.
        QCOMPARE(db->conn.paramValue(QStringLiteral("DRIVERID")), QStringLiteral("SQLite"));
    }

    void connectFailsWithEngineText_data() {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        // Builds a non-empty file that is not in the SQLite format, so opening it yields "file is
        // not a database".
        QByteArray text;
        for (int i = 0; i < 200; ++i)
            text += "This is a text file, not a database.\r\n";
        QTest::newRow("text file") << "Notes.db" << text << "file is not a database";
        // Empty content means nothing is written; the engine cannot create a file inside a folder
        // that does not exist.
        QTest::newRow("missing folder")
            << "NoSuchFolder/Keys.db" << QByteArray() << "unable to open database file";
    }
    void connectFailsWithEngineText() {
        QFETCH(QString, relative);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        if (!content.isEmpty())
            db->folder.write(relative, content);
        db->conn.setDatabase(db->folder.file(relative));
        // AfterConnect is counted so the test can show that a failed open never emits it.
        QSignalSpy connected(&db->conn, &Connection::AfterConnect);
        // The error text is the engine's own message.
        QCOMPARE(errorOf([&] { db->conn.Open(); }), message);
        QVERIFY(!db->conn.Connected());
        QCOMPARE(connected.count(), 0);
        if (!content.isEmpty())
            QCOMPARE(db->folder.read(relative), content); // the file is left as it was
        // The same connection then connects elsewhere: nothing of the failure lingers.
        db->conn.setDatabase(db->path());
        // Reusing the connection after the failure must succeed.
        db->conn.Open();
        QVERIFY(db->conn.Connected());
    }

    // --- schema questions ------------------------------------------------------------

    void columnCollation_data() {
        QTest::addColumn<QString>("declaration");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("collation");
        QTest::newRow("none named") << "\"Group\" VARCHAR"
                                    << "Group"
                                    << "BINARY";
        QTest::newRow("named") << "\"Group\" VARCHAR COLLATE NOCASE"
                               << "Group"
                               << "NOCASE";
        // A missing column gives an empty string, just as the missing table checked below does. A
        // column declared without COLLATE gives "BINARY".
        QTest::newRow("column missing") << "Other VARCHAR"
                                        << "Group"
                                        << "";
    }
    void columnCollation() {
        QFETCH(QString, declaration);
        QFETCH(QString, column);
        QFETCH(QString, collation);
        db->open();
        db->exec(
            QStringLiteral("CREATE TABLE tblTags (ID INTEGER PRIMARY KEY, %1)").arg(declaration));
        // The table and column names go in as UTF-8 C strings.
        QCOMPARE(
            platform::columnCollation(db->conn.handle(), "tblTags", column.toUtf8().constData()),
            collation);
        QCOMPARE(platform::columnCollation(db->conn.handle(), "NoSuchTable", "Group"), QString());
    }

    void storesUtf8FollowsTheFile() {
        db->open();
        QVERIFY(platform::storesUtf8(db->conn.handle()));
        // The encoding of a file is fixed when its first table is made.
        DatasetFixture wide(QStringLiteral("Wide.db"));
        wide.open();
        wide.exec(QStringLiteral("PRAGMA encoding = 'UTF-16le'"));
        wide.exec(QStringLiteral("CREATE TABLE t (x)"));
        QVERIFY(!platform::storesUtf8(wide.conn.handle()));
    }

    void firstColumnTextsReadsEveryRowOrRaises() {
        db->open();
        db->exec(QStringLiteral("CREATE TABLE t (a, b)"));
        // Mixes value types in column a: the integer 2 comes back as "2", and the accented text
        // must come back through UTF-8.
        db->exec(QStringLiteral("INSERT INTO t VALUES ('one', 1), (2, 'x'), ('dr\u00e9i', 3)"));
        QCOMPARE(platform::firstColumnTexts(db->conn.handle(), "SELECT a FROM t ORDER BY rowid"),
                 (QStringList{QStringLiteral("one"), QStringLiteral("2"),
                              QString::fromUtf8("dr\u00e9i")}));
        // A query with no rows gives an empty list, not an error.
        QCOMPARE(platform::firstColumnTexts(db->conn.handle(), "SELECT a FROM t WHERE 0"),
                 QStringList());
        // A statement that cannot be prepared raises the engine's text.
        QCOMPARE(
            errorOf([&] { platform::firstColumnTexts(db->conn.handle(), "SELECT a FROM nope"); }),
            QStringLiteral("no such table: nope"));
        // A statement that fails while it runs, after rows were read.
        QCOMPARE(errorOf([&] {
                     // Row 1 has b = 1 and yields a. Row 2 evaluates abs(-9223372036854775807 -
                     // 1), the absolute value of the smallest 64-bit integer, which overflows. So
                     // the call raises instead of returning the rows read so far.
                     platform::firstColumnTexts(db->conn.handle(),
                                                "SELECT CASE WHEN b = 1 THEN a "
                                                "ELSE abs(-9223372036854775807 - 1) END FROM t");
                 }),
                 QStringLiteral("integer overflow"));
    }

    void queryOpensClosedConnection() {
        db->openAsNew();
        // Closing first shows that Query::Open reopens the connection itself.
        db->conn.Close();
        Query q(&db->conn);
        q.setSQL(QStringLiteral("SELECT * FROM tblTags"));
        q.Open();
        QVERIFY(db->conn.Connected());
        QVERIFY(q.Active());
    }

    void closingConnectionClosesQueries() {
        db->openAsNew();
        db->insert("A", "one");
        Query first(&db->conn), second(&db->conn);
        first.setSQL(QStringLiteral("SELECT * FROM tblTags"));
        second.setSQL(QStringLiteral("SELECT * FROM tblTags"));
        first.Open();
        second.Open();
        // Connected after both opens, so only the reset caused by Close is counted.
        QSignalSpy reset(&first, &Query::dataReset);
        db->conn.Close();
        QVERIFY(!first.Active());
        QVERIFY(!second.Active());
        QVERIFY(first.IsEmpty());
        // One dataReset for first, and both queries are closed and empty.
        QCOMPARE(reset.count(), 1);

        // Re-pointing a connected connection closes it and its queries too.
        db->conn.Open();
        first.Open();
        // Pointing a connected connection at another file closes the connection and the queries on
        // it.
        db->conn.setDatabase(db->folder.file(QStringLiteral("Other.db")));
        QVERIFY(!db->conn.Connected());
        QVERIFY(!first.Active());
    }

    // --- statement and parameters -------------------------------------------------

    void parsesParameterNames_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("names");
        // Names come back in order of appearance, spelled as written.
        QTest::newRow("update") << "Update tblTags SET \"Group\" = :grupa, \"Title\" = :titl, "
                                   "\"Keys\" = :kies, \"AllKeys\" = :allkies WHERE \"ID\" = :RecID"
                                << QStringList{"grupa", "titl", "kies", "allkies", "RecID"};
        QTest::newRow("tag search") << "SELECT * FROM tblTags WHERE Keys LIKE :word0 AND Keys "
                                       "LIKE :word1"
                                    << QStringList{"word0", "word1"};
        // Skips ':no' in a string literal, "a:b" and [c:d] in identifiers, and :line and :block in
        // comments. :real and :REAL count as one name, spelled as first seen.
        QTest::newRow("quoted, bracketed, comments")
            << "SELECT ':no', \"a:b\", [c:d] FROM t WHERE x = :real -- :line\n"
               " AND y = :REAL /* :block */ AND z = 'it''s :no'"
            << QStringList{"real"};
        // A double colon is a cast, not a parameter.
        QTest::newRow("cast is not a parameter") << "SELECT x::text FROM t" << QStringList{};
        QTest::newRow("group list") << "SELECT DISTINCT [Group] AS TagGroup\nFROM tblTags\n"
                                       "ORDER BY TagGroup;"
                                    << QStringList{};
    }
    void parsesParameterNames() {
        QFETCH(QString, sql);
        QFETCH(QStringList, names);
        // The static parser and a query given the same text must agree.
        QCOMPARE(Query::parseParamNames(sql), names);
        Query q;
        q.setSQL(sql);
        QCOMPARE(q.paramNames(), names);
    }

    void bindsParametersByNameIgnoringCase() {
        db->openAsNew();
        Query q(&db->conn);
        // The engine tells :Value and :value apart; our names do not.
        q.setSQL(QStringLiteral("SELECT :Value AS v, :value || '!' AS w, :n + 1 AS n"));
        QCOMPARE(q.paramCount(), 2);
        q.ParamByName(QStringLiteral("VALUE")).setAsString(QStringLiteral("abc"));
        // 5000000000 does not fit in 32 bits, so the test shows the value keeps 64 bits: :n + 1
        // gives 5000000001.
        q.ParamByName(QStringLiteral("N")).setAsLargeInt(Q_INT64_C(5000000000));
        q.Open();
        QCOMPARE(q.FieldByName(QStringLiteral("v")).asString(), QStringLiteral("abc"));
        // Field lookup ignores case as well: "W" finds column w.
        QCOMPARE(q.FieldByName(QStringLiteral("W")).asString(), QStringLiteral("abc!"));
        QCOMPARE(q.FieldByName(QStringLiteral("n")).asLargeInt(), Q_INT64_C(5000000001));

        // Asking for an unknown parameter raises an error naming it.
        QCOMPARE(errorOf([&] { q.ParamByName(QStringLiteral("missing")); }),
                 QStringLiteral("Parameter 'missing' not found"));
    }

    void sameTextKeepsParamsNewTextResets() {
        db->openAsNew();
        db->insert("Birds", "one");
        db->insert("Cats", "two");
        const QString byGroup =
            QStringLiteral("SELECT * FROM tblTags WHERE \"Group\" = :GroupValue");
        Query q(&db->conn);
        q.setSQL(byGroup);
        q.ParamByName(QStringLiteral("GroupValue")).setAsString(QStringLiteral("Cats"));
        q.Open();
        QCOMPARE(q.RecordCount(), 1);

        // Setting identical text closes the query but keeps the bound "Cats", so reopening finds
        // the same row.
        q.setSQL(byGroup); // closes, keeps the value
        QVERIFY(!q.Active());
        q.Open();
        QCOMPARE(q.RecordCount(), 1);
        QCOMPARE(q.FieldByName(QStringLiteral("Title")).asString(), QStringLiteral("two"));

        // Another text naming the same parameter starts unbound: NULL matches nothing.
        q.setSQL(QStringLiteral("Select * FROM tblTags WHERE \"Group\" = :GroupValue"));
        // The new text differs from byGroup only in the case of "Select", and that is enough to
        // count as new text and drop the value.
        QVERIFY(q.ParamByName(QStringLiteral("GroupValue")).isNull());
        q.Open();
        QVERIFY(q.IsEmpty());
    }

    void emptyTextIsAValueNotNull() {
        db->openAsNew();
        // Three empty strings are stored as values; the count query matches all three columns with
        // = ''.
        db->insert(QString(""), QString(""), QString(""));
        QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM tblTags WHERE Title = '' AND "
                                           "\"Group\" = '' AND Keys = ''"))
                     .toLongLong(),
                 1);
        // An unbound parameter is NULL, which the NOT NULL columns refuse.
        Query q(&db->conn);
        // title is left unbound, so it is NULL and the insert is refused.
        q.setSQL(kInsertRecord);
        q.ParamByName(QStringLiteral("grupa")).setAsString(QStringLiteral("g"));
        q.ParamByName(QStringLiteral("keys")).setAsString(QStringLiteral("k"));
        QCOMPARE(errorOf([&] { q.ExecSQL(); }),
                 QStringLiteral("NOT NULL constraint failed: TblTags.Title"));
    }

    // --- results --------------------------------------------------------------------

    void openReadsWholeResultWithTypes() {
        db->openAsNew();
        // RTF bytes with escape sequences, stored as a blob in AllKeys.
        const QByteArray rtf("{\\rtf1\\ansi Gr\\'fc\\'dfe}");
        const qint64 first = db->insert(QStringLiteral("Grüße"), QStringLiteral("日本 – one"),
                                        QStringLiteral("a, b"), rtf);
        db->insert("B", "two");
        db->insert("C", "three");
        Query q(&db->conn);
        QSignalSpy opened(&q, &Query::AfterOpen);
        // Adds a real column and a NULL column, so the types of computed values are checked too.
        q.setSQL(QStringLiteral("SELECT *, 1.5 AS Ratio, NULL AS NoValue FROM tblTags"));
        q.Open();
        QCOMPARE(opened.count(), 1);
        // Open reads all three rows and stands on the first; RecNo counts from 0.
        QCOMPARE(q.RecordCount(), 3);
        QCOMPARE(q.RecNo(), 0);
        QCOMPARE(q.fieldNames(), (QStringList{"ID", "Group", "Title", "Keys", "Datum", "AllKeys",
                                              "Selected", "Ratio", "NoValue"}));

        // Storage classes map as follows: integer to LongLong, text to QString, blob to QByteArray
        // and real to Double. NULL reads as a null field whose asString is empty.
        QCOMPARE(q.FieldByName("ID").value().typeId(), QMetaType::LongLong);
        QCOMPARE(q.FieldByName("ID").asLargeInt(), first);
        // The lowercase "group" finds the Group column.
        QCOMPARE(q.FieldByName("group").asString(), QStringLiteral("Grüße"));
        QCOMPARE(q.FieldByName("Title").value().typeId(), QMetaType::QString);
        QCOMPARE(q.FieldByName("Title").asString(), QStringLiteral("日本 – one"));
        QCOMPARE(q.FieldByName("Datum").asString(), QStringLiteral("2024-05-06"));
        QCOMPARE(q.FieldByName("AllKeys").value().typeId(), QMetaType::QByteArray);
        QCOMPARE(q.FieldByName("AllKeys").asBytes(), rtf);
        QCOMPARE(q.FieldByName("Selected").asInteger(), 0);
        QCOMPARE(q.FieldByName("Ratio").value().typeId(), QMetaType::Double);
        QVERIFY(q.FieldByName("NoValue").isNull());
        QCOMPARE(q.FieldByName("NoValue").asString(), QString());

        int seen = 0;
        // Visits all three rows. After Eof, RecNo stays on the last index, 2, rather than moving
        // past it.
        for (q.First(); !q.Eof(); q.Next())
            ++seen;
        QCOMPARE(seen, 3);
        QCOMPARE(q.RecNo(), 2);

        // Open on an open query changes nothing.
        q.setRecNo(1);
        // Open on an active query keeps the position at 1 and does not emit AfterOpen again.
        q.Open();
        QCOMPARE(q.RecNo(), 1);
        QCOMPARE(opened.count(), 1);
        QCOMPARE(errorOf([&] { q.FieldByName("NoSuchColumn"); }),
                 QStringLiteral("Field 'NoSuchColumn' not found"));
    }

    void emptyAndClosedResults() {
        db->openAsNew();
        Query q(&db->conn);
        q.setSQL(QStringLiteral("SELECT * FROM tblTags"));
        // A closed query counts as empty.
        QVERIFY(q.IsEmpty()); // closed
        q.Open();
        QVERIFY(q.Active());
        QVERIFY(q.IsEmpty());
        QVERIFY(q.Eof());
        // An open query with no rows has RecNo -1, FieldByName gives a null field rather than
        // raising, and Locate fails.
        QCOMPARE(q.RecNo(), -1);
        QVERIFY(q.FieldByName("Title").isNull());
        QVERIFY(!q.Locate("ID", 1));
    }

    void insertThenNewID() {
        db->openAsNew();
        db->insert("A", "first");
        Query q(&db->conn);
        q.setSQL(kInsertRecord);
        q.ParamByName("grupa").setAsString("G");
        q.ParamByName("title").setAsString("T");
        q.ParamByName("keys").setAsString("K");
        q.ParamByName("datum").setAsDate(QDate(2025, 1, 31));
        q.ParamByName("allkeys").setAsBlob("rtf");
        q.ExecSQL();
        // ExecSQL leaves the query inactive.
        QVERIFY(!q.Active());
        q.setSQL(QStringLiteral("SELECT last_insert_rowid() AS NewID"));
        q.Open();
        const qint64 newId = q.FieldByName("NewID").asLargeInt();
        // One row existed before on this same connection, so the new ID is 2.
        QCOMPARE(newId, 2);
        q.Close();
        // The date was stored as ISO text.
        QCOMPARE(db->scalar(QStringLiteral("SELECT Datum FROM tblTags WHERE ID = 2")).toString(),
                 QStringLiteral("2025-01-31"));
    }

    void maintenanceStatementsRun() {
        db->openAsNew();
        db->insert("A", "x");
        Query q(&db->conn);
        // Statements with no result run through ExecSQL. VACUUM succeeds only when no transaction
        // is open around it.
        for (const char* sql : {"ANALYZE;", "REINDEX;", "VACUUM;"}) {
            q.setSQL(QString::fromLatin1(sql));
            q.ExecSQL();
            QVERIFY(!q.Active());
        }
        // The row survives all three statements.
        QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM tblTags")).toLongLong(), 1);
    }

    void duplicateColumnNames() {
        db->openAsNew();
        const qint64 id = db->insert("A", "x");
        Query q(&db->conn);
        q.setSQL(QStringLiteral("SELECT ID, * FROM tblTags"));
        q.Open();
        // "ID, *" gives ID twice: 1 + 7 table columns = 8 fields.
        QCOMPARE(q.fieldCount(), 8);
        QCOMPARE(q.fieldNames().mid(0, 3), (QStringList{"ID", "ID", "Group"}));
        // The first of two same-named fields wins; value(row, column) reaches the second one
        // directly.
        QCOMPARE(q.FieldByName("ID").index(), 0);
        QCOMPARE(q.FieldByName("ID").asLargeInt(), id);
        QCOMPARE(q.value(0, 1).toLongLong(), id);
    }

    void locate_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("expectedRow"); // -1: not found
        // The third row, ID 3, is at index 2. An int and a qint64 both match the stored integer.
        // Title matching is exact and case-sensitive, and a prefix does not match.
        QTest::newRow("ID as int") << "ID" << QVariant(3) << 2;
        QTest::newRow("ID as qint64") << "id" << QVariant(qint64(2)) << 1;
        QTest::newRow("missing ID") << "ID" << QVariant(99) << -1;
        QTest::newRow("title exact") << "Title" << QVariant("Beta") << 1;
        QTest::newRow("title other case") << "Title" << QVariant("beta") << -1;
        QTest::newRow("title prefix") << "Title" << QVariant("Bet") << -1;
    }
    void locate() {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(int, expectedRow);
        db->openAsNew();
        db->insert("A", "Alpha");
        db->insert("A", "Beta");
        db->insert("B", "Gamma");
        Query q(&db->conn);
        q.setSQL(QStringLiteral("SELECT * FROM tblTags"));
        q.Open();
        // Starting on the last row lets the test see that a failed Locate leaves the position at
        // 2.
        q.Last();
        QSignalSpy moved(&q, &Query::currentChanged);
        const bool found = q.Locate(field, value);
        QCOMPARE(found, expectedRow >= 0);
        QCOMPARE(q.RecNo(), found ? expectedRow : 2);
        // currentChanged fires only when the position moves: finding ID 3 while standing on row 2
        // emits nothing.
        QCOMPARE(moved.count(), found && expectedRow != 2 ? 1 : 0);
    }

    void refreshKeepsCurrentRecord() {
        db->openAsNew();
        db->insert("A", "one");
        const qint64 two = db->insert("A", "two");
        Query q(&db->conn);
        // Descending order, so a newly inserted, higher ID lands in front.
        q.setSQL(QStringLiteral("SELECT * FROM tblTags ORDER BY ID DESC"));
        q.Open();
        QVERIFY(q.Locate("ID", two));
        QCOMPARE(q.RecNo(), 0);
        db->insert("A", "three"); // lands in front of it
        // Refresh rereads three rows and returns to the row with the same ID, now at index 1.
        q.Refresh();
        QCOMPARE(q.RecordCount(), 3);
        QCOMPARE(q.FieldByName("ID").asLargeInt(), two);
        QCOMPARE(q.RecNo(), 1);
    }

    // --- editing --------------------------------------------------------------------

    void groupMovePostsEachRowByID() {
        db->openAsNew();
        db->insert("Old", "a");
        db->insert("Other", "untouched");
        db->insert("Old", "b");
        db->insert("Old", "c");
        // Taken before the edits, so the difference counts only what the posts wrote.
        const qint64 changesBefore =
            db->scalar(QStringLiteral("SELECT total_changes()")).toLongLong();

        Query q(&db->conn);
        QSignalSpy posted(&q, &Query::AfterPost);
        QList<int> countsAtPost;
        // AfterPost passes the query. RecordCount stays 3, so a posted row that no longer matches
        // the WHERE stays in memory.
        connect(&q, &Query::AfterPost, this, [&](Query* ds) { countsAtPost << ds->RecordCount(); });
        q.setSQL(QStringLiteral("SELECT * FROM tblTags WHERE \"Group\" = :GroupValue"));
        q.ParamByName("GroupValue").setAsString("Old");
        q.Open();
        q.First();
        while (!q.Eof()) {
            q.Edit();
            q.FieldByName("Group").setAsString(QStringLiteral("New group"));
            // The new value reads back before Post.
            QCOMPARE(q.FieldByName("Group").asString(), QStringLiteral("New group"));
            q.Post();
            q.Next();
        }
        QCOMPARE(posted.count(), 3);
        QCOMPARE(countsAtPost, (QList<int>{3, 3, 3}));
        // The rows in memory hold what was written.
        for (int r = 0; r < 3; ++r)
            QCOMPARE(q.value(r, q.fieldIndex("Group")).toString(), QStringLiteral("New group"));

        // One row per post, nothing else touched.
        QCOMPARE(db->scalar(QStringLiteral("SELECT total_changes()")).toLongLong() - changesBefore,
                 3);
        QCOMPARE(db->scalar(QStringLiteral("SELECT group_concat(Title, ',') FROM (SELECT "
                                           "Title FROM tblTags WHERE \"Group\" = 'New group' "
                                           "ORDER BY ID)"))
                     .toString(),
                 QStringLiteral("a,b,c"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT \"Group\" FROM tblTags WHERE Title = "
                                           "'untouched'"))
                     .toString(),
                 QStringLiteral("Other"));
        // All four rows, the three posted ones included, still hold the same blob, so a post
        // leaves unedited columns as they were.
        QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM tblTags WHERE AllKeys = "
                                           "CAST('{\\rtf1 x}' AS BLOB)"))
                     .toLongLong(),
                 4);
    }

    void editRules() {
        db->openAsNew();
        db->insert("A", "x");
        Query q(&db->conn);
        // Table names are matched without regard to case by the engine, so tbltags finds tblTags.
        q.setSQL(QStringLiteral("Select * FROM tbltags"));
        q.Open();
        // Setting a field outside edit mode raises.
        QCOMPARE(errorOf([&] { q.FieldByName("Title").setAsString("y"); }),
                 QStringLiteral("The dataset is not in edit mode"));
        q.Edit();
        q.FieldByName("Title").setAsString("changed");
        // Cancel restores the value read from the file.
        q.Cancel();
        QCOMPARE(q.FieldByName("Title").asString(), QStringLiteral("x"));
        // Moving on from an edited record writes it, as a Post would.
        QSignalSpy posted(&q, &Query::AfterPost);
        q.Edit();
        q.FieldByName("Title").setAsString("moved on");
        // Moving to another record while editing posts the edit and emits AfterPost.
        q.First();
        QCOMPARE(posted.count(), 1);
        QCOMPARE(db->scalar("SELECT Title FROM tblTags").toString(), QStringLiteral("moved on"));
        // A failing post raises the engine's text and gives the edit up: the row shown keeps
        // what the file holds, and moving on does not post it again.
        q.Edit();
        // An invalid QVariant writes NULL.
        q.setFieldValue("Title", QVariant());
        QCOMPARE(errorOf([&] { q.Post(); }),
                 QStringLiteral("NOT NULL constraint failed: TblTags.Title"));
        // After the failed post the query is back in Browse, showing the stored "moved on", and
        // the First below posts nothing.
        QCOMPARE(q.state(), Query::State::Browse);
        QCOMPARE(q.FieldByName("Title").asString(), QStringLiteral("moved on"));
        q.First();
        QCOMPARE(posted.count(), 1);
    }

    void deleteRemovesCurrentRow() {
        db->openAsNew();
        db->insert("A", "one");
        const qint64 two = db->insert("A", "two");
        db->insert("A", "three");
        Query q(&db->conn);
        QSignalSpy deleted(&q, &Query::AfterDelete);
        q.setSQL(QStringLiteral("SELECT * FROM tblTags"));
        q.Open();
        QVERIFY(q.Locate("ID", two));
        // Deletes "two"; the current row becomes the next one, "three", and AfterDelete fires
        // once.
        q.Delete();
        QCOMPARE(deleted.count(), 1);
        QCOMPARE(q.RecordCount(), 2);
        QCOMPARE(q.FieldByName("Title").asString(), QStringLiteral("three"));
        QCOMPARE(db->scalar("SELECT group_concat(Title, ',') FROM tblTags").toString(),
                 QStringLiteral("one,three"));
    }

    // --- failures -------------------------------------------------------------------

    void failingStatementLeavesQueryClosed_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("message");
        // Rows with open set to true fail in Open. The others go through ExecSQL, where the syntax
        // error and the NOT NULL constraint are raised.
        QTest::newRow("missing table")
            << "SELECT * FROM NoSuchTable" << true << "no such table: NoSuchTable";
        QTest::newRow("missing column")
            << "Select * FROM tblTags WHERE Nope LIKE :x" << true << "no such column: Nope";
        QTest::newRow("syntax") << "SELEC * FROM tblTags" << false
                                << "near \"SELEC\": syntax error";
        QTest::newRow("constraint on exec") << "INSERT INTO tblTags (Title) VALUES ('t')" << false
                                            << "NOT NULL constraint failed: TblTags.Group";
    }
    void failingStatementLeavesQueryClosed() {
        QFETCH(QString, sql);
        QFETCH(bool, open);
        QFETCH(QString, message);
        db->openAsNew();
        db->insert("A", "x");
        Query q(&db->conn);
        q.setSQL(QStringLiteral("SELECT * FROM tblTags"));
        // Opened first on a good statement, so the test shows that the failing one leaves the
        // query closed rather than still showing the old rows.
        q.Open();
        QSignalSpy opened(&q, &Query::AfterOpen);
        q.setSQL(sql);
        QCOMPARE(errorOf([&] {
                     if (open)
                         q.Open();
                     else
                         q.ExecSQL();
                 }),
                 message);
        QVERIFY(!q.Active());
        QVERIFY(q.IsEmpty());
        // The text is kept as set even though it failed.
        QCOMPARE(q.SQL(), sql);
        // The spy was made after the first Open, so it counts only the failed attempt.
        QCOMPARE(opened.count(), 0);
        // Nothing is left half-run: the listing opens again on the same connection.
        q.setSQL(QStringLiteral("SELECT * FROM tblTags"));
        q.Open();
        QCOMPARE(q.RecordCount(), 1);
    }

    // --- bound controls -------------------------------------------------------------

    void disableControlsNests() {
        db->openAsNew();
        db->insert("A", "x");
        Query q(&db->conn);
        QSignalSpy reset(&q, &Query::dataReset);
        QSignalSpy current(&q, &Query::currentChanged);
        QSignalSpy opened(&q, &Query::AfterOpen);
        // Two disables nest: one EnableControls below leaves the controls still disabled.
        q.DisableControls();
        q.DisableControls();
        q.setSQL(QStringLiteral("SELECT * FROM tblTags"));
        q.Open();
        q.Close();
        q.Open();
        q.EnableControls();
        QVERIFY(q.ControlsDisabled());
        QCOMPARE(reset.count(), 0);
        QCOMPARE(current.count(), 0);
        // AfterOpen still fires while controls are disabled; dataReset and currentChanged are held
        // back.
        QCOMPARE(opened.count(), 2); // events still fire
        q.EnableControls();
        QVERIFY(!q.ControlsDisabled());
        // The final enable sends a single dataReset and currentChanged for row 0, however many
        // opens and closes came before it.
        QCOMPARE(reset.count(), 1);
        QCOMPARE(current.count(), 1);
        QCOMPARE(current.at(0).at(0).toInt(), 0);
        q.EnableControls(); // an extra enable does not underflow
        q.Close();
        // The Close emits its reset at once, so the extra enable left the controls enabled, not
        // owing another enable.
        QCOMPARE(reset.count(), 2);
    }

    // --- blobs ----------------------------------------------------------------------

    void blobRoundTrip_data() {
        QTest::addColumn<QByteArray>("bytes");
        QByteArray all;
        // 768 bytes, with each value from 0 to 255 three times, zeros included.
        for (int i = 0; i < 3 * 256; ++i)
            all.append(char(i % 256));
        QTest::newRow("every byte, zeros included") << all;
        // An empty but non-null array; it must come back as an empty blob, not NULL.
        QTest::newRow("empty") << QByteArray("");
    }
    void blobRoundTrip() {
        QFETCH(QByteArray, bytes);
        db->openAsNew();
        QBuffer stream;
        stream.open(QIODevice::ReadWrite);
        // The stream's position is left at the end after writing, yet loadFromStream still takes
        // all of its content.
        stream.write(bytes); // left at its end: the whole stream is still taken
        Query q(&db->conn);
        q.setSQL(kInsertRecord);
        for (const char* p : {"grupa", "title", "keys"})
            q.ParamByName(p).setAsString("v");
        q.ParamByName("datum").setAsDate(QDate(2024, 1, 2));
        q.ParamByName("allkeys").loadFromStream(stream);
        q.ExecSQL();
        // Stored as a blob even when it is empty.
        QCOMPARE(db->scalar("SELECT typeof(AllKeys) FROM tblTags").toString(),
                 QStringLiteral("blob"));
        q.setSQL(QStringLiteral("SELECT * FROM tblTags"));
        q.Open();
        QCOMPARE(q.FieldByName("AllKeys").asBytes(), bytes);
        QVERIFY(!q.FieldByName("AllKeys").isNull());
    }

    // --- volume ---------------------------------------------------------------------

    // Correctness at volume; how long it takes is measured in bench/.
    void readsLargeResult() {
        db->openAsNew();
        Query q(&db->conn);
        // A recursive CTE makes 50000 rows in one statement, each with a 2048-byte random blob;
        // the groups cycle from G0 to G6.
        q.setSQL(QStringLiteral(
            "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 50000) "
            "INSERT INTO tblTags (\"Group\", Title, Keys, Datum, AllKeys) "
            "SELECT 'G' || (x % 7), 'Title ' || x, 'k1, k2, k3', '2024-01-01', randomblob(2048) "
            "FROM c"));
        q.ExecSQL();
        q.setSQL(QStringLiteral("SELECT * FROM tblTags"));
        q.Open();
        QCOMPARE(q.RecordCount(), 50000);
        // The last row, index 49999, keeps all 2048 bytes.
        QCOMPARE(q.value(49999, q.fieldIndex("AllKeys")).toByteArray().size(), 2048);
        // On a fresh table the IDs run from 1 to 50000 in insert order, so ID 49000 is the row
        // titled "Title 49000".
        QVERIFY(q.Locate("ID", 49000));
        QCOMPARE(q.FieldByName("Title").asString(), QStringLiteral("Title 49000"));
    }
};

// Runs the tests with a core application only; no widgets are created.
QTEST_GUILESS_MAIN(TestDataset)
#include "tst_dataset.moc"
