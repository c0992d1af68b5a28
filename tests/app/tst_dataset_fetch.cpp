// How a query fetches its rows: a listing holds the fields a grid shows and reads a record's
// summary from the file when it is asked for. Proved from outside: a second connection changes
// the file after the listing is open, and what the query then reports shows what it held.
#include "platform/core/Error.h"
#include "platform/dataset/Dataset.h"

#include "DatasetFixture.h"
#include "keyword_db/DMUnit.h"

#include <QFile>
#include <QTest>

#include <memory>

using platform::Query;

namespace {

QByteArray summaryOf(int id) {
    return "{\\rtf1\\ansi summary of record " + QByteArray::number(id) + "\\par}";
}

double residentMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

} // namespace

class TestDatasetFetch : public QObject {
    Q_OBJECT

    std::unique_ptr<DatasetFixture> db;

    // Records 1..count in the groups A and B, titles "Title <n>", written by another program.
    static void fill(const QString& path, int count, int summaryBytes = 0) {
        OtherProgram outside(path);
        outside.exec(keyword_db::sql::CreateTable);
        outside.exec("BEGIN");
        for (int i = 1; i <= count; ++i) {
            outside.exec("INSERT INTO tblTags (\"Group\", Title, Keys, Datum) VALUES ('" +
                         QByteArray(i % 2 ? "A" : "B") + "', 'Title " + QByteArray::number(i) +
                         "', 'cat dog " + QByteArray::number(i) + "', '2024-05-06')");
            QByteArray summary = summaryOf(i);
            if (summaryBytes > summary.size())
                summary.append(QByteArray(summaryBytes - summary.size(), 'x'));
            outside.setSummary(i, summary);
        }
        outside.exec("COMMIT");
    }

    std::unique_ptr<Query> listing(const QString& sql) {
        auto q = std::make_unique<Query>(&db->conn);
        q->setHeldFields({QStringLiteral("ID"), QStringLiteral("Group"), QStringLiteral("Title"),
                          QStringLiteral("Keys")});
        q->setSQL(sql);
        return q;
    }

private slots:
    void init() {
        db = std::make_unique<DatasetFixture>();
        QVERIFY(db->folder.isValid());
        fill(db->path(), 5);
        db->open();
    }
    void cleanup() { db.reset(); }

    // Every statement of the catalogue that returns records lists them with the right rows,
    // keeps its text, and reads the summary of a record as the file holds it when asked.
    void catalogueStatementsReadSummariesWhenAsked_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("param");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("rows");
        QTest::newRow("start-up listing") << "SELECT * FROM tblTags"
                                          << ""
                                          << "" << 5;
        QTest::newRow("design listing") << "Select * FROM tblTags"
                                        << ""
                                        << "" << 5;
        QTest::newRow("after new") << "Select * FROM TblTags"
                                   << ""
                                   << "" << 5;
        QTest::newRow("after group move") << "Select * FROM tbltags"
                                          << ""
                                          << "" << 5;
        QTest::newRow("after insert, ID twice") << "SELECT ID, * FROM tblTags"
                                                << ""
                                                << "" << 5;
        QTest::newRow("title search") << "Select * FROM tblTags WHERE \"Title\" LIKE :titleword"
                                      << "titleword"
                                      << "%le 3%" << 1;
        QTest::newRow("tag search")
            << "SELECT * FROM tblTags WHERE Keys LIKE :word0 AND Keys LIKE :word2"
            << "word0"
            << "%cat%" << 5;
        QTest::newRow("group selection") << "SELECT * FROM tblTags WHERE \"Group\" = :GroupValue"
                                         << "GroupValue"
                                         << "B" << 2;
        QTest::newRow("trailing semicolon and comment") << "SELECT * FROM tblTags -- all of them\n;"
                                                        << ""
                                                        << "" << 5;
    }
    void catalogueStatementsReadSummariesWhenAsked() {
        QFETCH(QString, sql);
        QFETCH(QString, param);
        QFETCH(QString, value);
        QFETCH(int, rows);
        auto q = listing(sql);
        if (!param.isEmpty()) {
            q->ParamByName(param).setAsString(value);
            if (sql.contains(QLatin1String(":word2")))
                q->ParamByName(QStringLiteral("word2")).setAsString(QStringLiteral("%dog%"));
        }
        q->Open();
        QCOMPARE(q->SQL(), sql);
        QCOMPARE(q->RecordCount(), rows);

        // The file changes under the open listing: the summary shows the change, the held
        // title does not.
        const qint64 id = q->FieldByName(QStringLiteral("ID")).asLargeInt();
        const QString title = q->FieldByName(QStringLiteral("Title")).asString();
        OtherProgram outside(db->path());
        outside.setSummary(id, "{\\rtf1 changed\\par}");
        outside.exec("UPDATE tblTags SET Title = 'renamed', Datum = '1999-01-01'");
        QCOMPARE(q->FieldByName(QStringLiteral("AllKeys")).asBytes(),
                 QByteArray("{\\rtf1 changed\\par}"));
        QCOMPARE(q->FieldByName(QStringLiteral("Datum")).asString(), QStringLiteral("1999-01-01"));
        QCOMPARE(q->FieldByName(QStringLiteral("Title")).asString(), title);
        QCOMPARE(q->fieldNames().count(QStringLiteral("ID")), sql.contains("ID, *") ? 2 : 1);
    }

    // Each record's summary is its own: moving through the rows reads each one's.
    void everyRowReadsItsOwnSummary() {
        auto q = listing(QStringLiteral("SELECT ID, * FROM tblTags"));
        q->Open();
        for (q->First(); !q->Eof(); q->Next()) {
            const int id = q->FieldByName(QStringLiteral("ID")).asInteger();
            QCOMPARE(q->FieldByName(QStringLiteral("AllKeys")).asBytes(), summaryOf(id));
        }
        QVERIFY(q->Locate(QStringLiteral("ID"), 4));
        QCOMPARE(q->FieldByName(QStringLiteral("AllKeys")).asBytes(), summaryOf(4));
    }

    // Without held fields named, only blobs stay in the file.
    void withoutHeldFieldsOnlyBlobsWait() {
        Query q(&db->conn);
        q.setSQL(QStringLiteral("SELECT * FROM tblTags"));
        q.Open();
        OtherProgram outside(db->path());
        outside.setSummary(1, "new");
        outside.exec("UPDATE tblTags SET Datum = '1999-01-01'");
        QCOMPARE(q.FieldByName(QStringLiteral("AllKeys")).asBytes(), QByteArray("new"));
        QCOMPARE(q.FieldByName(QStringLiteral("Datum")).asString(), QStringLiteral("2024-05-06"));
    }

    // A result without the table's key has nothing to read a value back by: it holds all.
    void resultWithoutKeyHoldsEverything() {
        auto q = listing(QStringLiteral("SELECT Title, AllKeys FROM tblTags"));
        q->Open();
        OtherProgram(db->path()).setSummary(1, "new");
        QCOMPARE(q->FieldByName(QStringLiteral("AllKeys")).asBytes(), summaryOf(1));
    }

    // The group move edits the group of a listed record: the summary it never read must stay.
    void postingAGroupKeepsTheSummary() {
        auto q = listing(QStringLiteral("SELECT * FROM tblTags WHERE \"Group\" = :GroupValue"));
        q->ParamByName(QStringLiteral("GroupValue")).setAsString(QStringLiteral("B"));
        q->Open();
        for (q->First(); !q->Eof(); q->Next()) {
            q->Edit();
            q->FieldByName(QStringLiteral("Group")).setAsString(QStringLiteral("C"));
            q->Post();
        }
        OtherProgram outside(db->path());
        QCOMPARE(outside.summary(2), summaryOf(2));
        QCOMPARE(outside.summary(4), summaryOf(4));
        QCOMPARE(q->FieldByName(QStringLiteral("AllKeys")).asBytes(), summaryOf(4));
    }

    // A record deleted by someone else since the listing reads as empty; a table gone makes
    // the read fail as an error the command reports, and the grid's read stays quiet.
    void vanishedRecordAndTable() {
        auto q = listing(QStringLiteral("SELECT * FROM tblTags"));
        q->Open();
        OtherProgram outside(db->path());
        outside.exec("DELETE FROM tblTags WHERE ID = 1");
        QVERIFY(q->FieldByName(QStringLiteral("AllKeys")).isNull());
        QCOMPARE(q->FieldByName(QStringLiteral("Title")).asString(), QStringLiteral("Title 1"));

        q->Next();
        outside.exec("DROP TABLE tblTags");
        const int column = q->fieldIndex(QStringLiteral("AllKeys"));
        QVERIFY(!q->value(q->RecNo(), column).isValid());
        QVERIFY_THROWS_EXCEPTION(platform::Error,
                                 q->FieldByName(QStringLiteral("AllKeys")).asBytes());
    }

    // The listing reads with a small page cache; the connection's own size is back after.
    void connectionCacheSizeIsKept() {
        auto q = listing(QStringLiteral("SELECT * FROM tblTags"));
        q->Open();
        Query pragma(&db->conn);
        pragma.setSQL(QStringLiteral("PRAGMA cache_size"));
        pragma.Open();
        QCOMPARE(pragma.value(0, 0).toLongLong(), 10000);
    }

    // The point of it all: a listing of many large summaries does not hold them. 200 records
    // of 256 KB are 50 MB; held, they would show in the process's resident memory.
    void largeListingDoesNotHoldSummaries() {
        const QString large = db->folder.file(QStringLiteral("Large.db"));
        fill(large, 200, 256 * 1024);
        db->conn.setDatabase(large);
        db->conn.Open();
        auto q = listing(QStringLiteral("SELECT * FROM tblTags"));
        const double before = residentMb();
        q->Open();
        const double grown = residentMb() - before;
        QCOMPARE(q->RecordCount(), 200);
        QVERIFY2(grown < 20, qPrintable(QStringLiteral("grew by %1 MB").arg(grown)));
        q->setRecNo(150);
        const QByteArray expected = summaryOf(151);
        QCOMPARE(q->FieldByName(QStringLiteral("AllKeys")).asBytes().left(expected.size()),
                 expected);
    }
};

QTEST_GUILESS_MAIN(TestDatasetFetch)
#include "tst_dataset_fetch.moc"
