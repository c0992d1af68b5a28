// The dataset under files it did not make: tables without a key of their own, a database that
// another process holds locked, and files whose schema cannot be trusted.

#include "platform/dataset/Dataset.h"

#include "DatasetFixture.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using platform::Query;

namespace {

// An older or hand-made table: no primary key, so two rows can share an ID.
const char* const kKeylessTable =
    "CREATE TABLE tblTags (ID INTEGER, \"Group\" VARCHAR, Title VARCHAR, Keys VARCHAR, "
    "Datum DATE, AllKeys BLOB);"
    "INSERT INTO tblTags (ID, \"Group\", Title, Keys) VALUES (1, 'G', 'one', 'k'), "
    "(2, 'G', 'two', 'k'), (2, 'G', 'twin', 'k'), (3, 'G', 'three', 'k');";

// Every row of a result as one line of text, in the engine's order.
QStringList rowsOf(const Query& q) {
    QStringList rows;
    for (int r = 0; r < q.RecordCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < q.fieldCount(); ++c)
            cells << q.value(r, c).toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

class TestDatasetIntegrity : public QObject {
    Q_OBJECT

    std::unique_ptr<DatasetFixture> db;

    // The file's rows as a fresh query reads them.
    QStringList fileRows() {
        Query fresh(&db->conn);
        fresh.setSQL(QStringLiteral("SELECT * FROM tblTags"));
        fresh.Open();
        return rowsOf(fresh);
    }

private slots:
    void init() {
        db = std::make_unique<DatasetFixture>(QStringLiteral("Old.db"));
        QVERIFY(db->folder.isValid());
        db->open();
    }
    void cleanup() { db.reset(); }

    // Post and Delete keep a change only when it touched exactly the current record's row;
    // otherwise the file is left as it was, the list stays as the file has it, the edit is
    // given up and the reason is raised.
    void changeMustTouchExactlyOneRow_data() {
        QTest::addColumn<bool>("deleting");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QByteArray>("elsewhere"); // run by another program after the open
        QTest::addColumn<QString>("error");
        QTest::newRow("post on an ID two rows share")
            << false << qint64(2) << QByteArray()
            << "2 records in tblTags have the ID 2; none was changed.";
        QTest::newRow("delete on an ID two rows share")
            << true << qint64(2) << QByteArray()
            << "2 records in tblTags have the ID 2; none was deleted.";
        QTest::newRow("post on a row deleted meanwhile")
            << false << qint64(3) << QByteArray("DELETE FROM tblTags WHERE ID = 3")
            << "The record with ID 3 was not found in tblTags; nothing was changed.";
        QTest::newRow("delete on a row deleted meanwhile")
            << true << qint64(3) << QByteArray("DELETE FROM tblTags WHERE ID = 3")
            << "The record with ID 3 was not found in tblTags; nothing was deleted.";
        QTest::newRow("post on a row of its own") << false << qint64(1) << QByteArray() << "";
        QTest::newRow("delete of a row of its own") << true << qint64(1) << QByteArray() << "";
    }
    void changeMustTouchExactlyOneRow() {
        QFETCH(bool, deleting);
        QFETCH(qint64, id);
        QFETCH(QByteArray, elsewhere);
        QFETCH(QString, error);
        db->exec(QString::fromLatin1(kKeylessTable));
        Query q(&db->conn);
        q.setSQL(QStringLiteral("SELECT * FROM tblTags"));
        q.Open();
        QVERIFY(q.Locate(QStringLiteral("ID"), id));
        const QStringList shownBefore = rowsOf(q);
        if (!elsewhere.isEmpty())
            QVERIFY(OtherProgram(db->path()).exec(elsewhere));
        const QStringList fileBefore = fileRows();
        QSignalSpy posted(&q, &Query::AfterPost);
        QSignalSpy deleted(&q, &Query::AfterDelete);

        const QString got = errorOf([&] {
            if (deleting) {
                q.Delete();
            } else {
                q.Edit();
                q.FieldByName(QStringLiteral("Group")).setAsString(QStringLiteral("Moved"));
                q.Post();
            }
        });

        QCOMPARE(q.state(), Query::State::Browse);
        if (!error.isEmpty()) {
            QCOMPARE(got, error);
            QCOMPARE(fileRows(), fileBefore);
            QCOMPARE(rowsOf(q), shownBefore);
            QCOMPARE(posted.count() + deleted.count(), 0);
            // The edit is gone: moving on posts nothing.
            q.First();
            QCOMPARE(fileRows(), fileBefore);
        } else {
            QCOMPARE(got, QStringLiteral("<no error>"));
            QCOMPARE(rowsOf(q), fileRows());
            QCOMPARE(rowsOf(q).size(), deleting ? 3 : 4);
            QCOMPARE(posted.count() + deleted.count(), 1);
        }
        // Nothing is left open: another program can write at once.
        QVERIFY(OtherProgram(db->path()).exec("UPDATE tblTags SET Keys = 'x'"));
    }

    // Another program's lock holds the window up two seconds at most, then the engine's
    // error comes as before.
    void lockedDatabaseGivesTheEnginesError() {
        Query q(&db->conn);
        q.setSQL(QStringLiteral("CREATE TABLE tblTags (ID INTEGER PRIMARY KEY, Title TEXT)"));
        q.ExecSQL();
        q.setSQL(QStringLiteral("PRAGMA busy_timeout"));
        q.Open();
        QCOMPARE(q.value(0, 0).toLongLong(), 2000);
        q.Close();

        OtherProgram other(db->path());
        QVERIFY(other.exec("BEGIN EXCLUSIVE"));
        q.setSQL(QStringLiteral("SELECT * FROM tblTags"));
        QCOMPARE(errorOf([&] { q.Open(); }), QStringLiteral("database is locked"));
        QVERIFY(!q.Active());
        QVERIFY(other.exec("COMMIT"));
        q.Open();
        QVERIFY(q.Active());
    }

    // Files come from elsewhere: their schema may not run functions with side effects, and no
    // statement may write the schema's storage directly.
    void untrustedSchemaCannotBeRewritten() {
        Query q(&db->conn);
        q.setSQL(QStringLiteral("CREATE TABLE tblTags (ID INTEGER PRIMARY KEY, Title TEXT)"));
        q.ExecSQL();
        q.setSQL(QStringLiteral("PRAGMA trusted_schema"));
        q.Open();
        QCOMPARE(q.value(0, 0).toLongLong(), 0);
        q.setSQL(QStringLiteral("PRAGMA writable_schema = ON"));
        q.ExecSQL();
        q.setSQL(QStringLiteral("UPDATE sqlite_master SET sql = 'CREATE TABLE tblTags (x)'"));
        QCOMPARE(errorOf([&] { q.ExecSQL(); }),
                 QStringLiteral("table sqlite_master may not be modified"));
        // The same holds on every later connect.
        db->conn.Close();
        db->conn.Open();
        q.setSQL(QStringLiteral("PRAGMA trusted_schema"));
        q.Open();
        QCOMPARE(q.value(0, 0).toLongLong(), 0);
    }
};

QTEST_MAIN(TestDatasetIntegrity)
#include "tst_dataset_integrity.moc"
