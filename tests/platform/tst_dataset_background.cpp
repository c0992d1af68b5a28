// Statements on a worker thread: a read that a later command stops, and a write that it
// waits for. Either way nothing is left half done: no rows of a stopped read are shown, a
// write is whole, and the connection serves the next statement at once.

#include "platform/core/Error.h"
#include "platform/dataset/Dataset.h"

#include "DatasetFixture.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using platform::Query;

namespace {

constexpr int kRecords = 300;
// Engine steps between two turns of the event loop the worker waits for: the statements
// below cannot end before the test lets them.
constexpr int kPace = 20;

// What a statement in the background reported when it ended.
struct Ended {
    int calls = 0;
    std::exception_ptr error;

    std::function<void(std::exception_ptr)> done() {
        return [this](std::exception_ptr e) {
            ++calls;
            error = e;
        };
    }
};

// Lets the event loop turn a few times, so that a paced worker gets some steps further.
void turn(int times) {
    for (int i = 0; i < times; ++i)
        QCoreApplication::processEvents();
}

} // namespace

class TestDatasetBackground : public QObject {
    Q_OBJECT

    std::unique_ptr<DatasetFixture> db;

private slots:
    void init() {
        db = std::make_unique<DatasetFixture>();
        QVERIFY(db->folder.isValid());
        db->openAsNew();
        db->exec(QStringLiteral("BEGIN"));
        for (int i = 1; i <= kRecords; ++i)
            db->insert(QStringLiteral("G%1").arg(i % 4), QStringLiteral("Title %1").arg(i));
        db->exec(QStringLiteral("COMMIT"));
    }
    void cleanup() { db.reset(); }

    // A read stopped part way shows none of its rows, reports the stop to its command, and
    // lets the next statement on the connection run at once and whole.
    void interruptedReadShowsNothing_data() {
        QTest::addColumn<int>("turns");
        QTest::newRow("before the first row") << 0;
        QTest::newRow("part way through the rows") << 40;
    }
    void interruptedReadShowsNothing() {
        QFETCH(int, turns);
        Query query(&db->conn);
        query.setBackgroundPace(kPace);
        query.setSQL(QStringLiteral("SELECT * FROM tblTags"));
        QSignalSpy opened(&query, &Query::AfterOpen);
        Ended ended;
        query.openInBackground(nullptr, ended.done());
        turn(turns);
        QVERIFY(query.isBusy());

        query.interruptBackground();
        QVERIFY(!query.isBusy());
        QCOMPARE(ended.calls, 1);
        QVERIFY(platform::isInterrupted(ended.error));
        QVERIFY(!query.Active());
        QCOMPARE(query.RecordCount(), 0);
        QCOMPARE(opened.count(), 0);

        // The connection is free and no stop lingers on it.
        QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM tblTags")).toInt(), kRecords);
        query.setBackgroundPace(0);
        Ended again;
        query.openInBackground(nullptr, again.done());
        QTRY_VERIFY(!query.isBusy());
        QCOMPARE(again.calls, 1);
        QVERIFY(!again.error);
        QCOMPARE(query.RecordCount(), kRecords);
        QCOMPARE(opened.count(), 1);

        // The stopped read never comes back later.
        QTest::qWait(50);
        QCOMPARE(ended.calls, 1);
        QCOMPARE(opened.count(), 1);
        QCOMPARE(query.RecordCount(), kRecords);
    }

    // A read on another query of the connection is stopped the same way.
    void interruptStopsTheConnectionsRead() {
        Query reading(&db->conn);
        reading.setBackgroundPace(kPace);
        reading.setSQL(QStringLiteral("SELECT * FROM tblTags"));
        Ended ended;
        reading.openInBackground(nullptr, ended.done());
        turn(10);
        Query other(&db->conn);
        other.interruptBackground();
        QVERIFY(!reading.isBusy());
        QVERIFY(platform::isInterrupted(ended.error));
        QVERIFY(!reading.Active());
    }

    // A write is never stopped: asked to, the query waits until all of it is in the file.
    void writeIsWaitedForWhole() {
        Query query(&db->conn);
        query.setBackgroundPace(kPace);
        query.setSQL(QStringLiteral("UPDATE tblTags SET Title = Title || '!'"));
        Ended ended;
        query.execInBackground(nullptr, ended.done());
        turn(10);
        QVERIFY(query.isBusy());

        query.interruptBackground();
        QVERIFY(!query.isBusy());
        QCOMPARE(ended.calls, 1);
        QVERIFY(!ended.error);
        QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM tblTags WHERE Title LIKE '%!'"))
                     .toInt(),
                 kRecords);
    }

    // A write that fails is reported to its command and leaves the file as it was.
    void failedWriteLeavesTheFile() {
        db->exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON tblTags WHEN NEW.ID = "
                                "250 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        Query query(&db->conn);
        query.setSQL(QStringLiteral("UPDATE tblTags SET Title = Title || '!'"));
        Ended ended;
        query.execInBackground(nullptr, ended.done());
        QTRY_VERIFY(!query.isBusy());
        QCOMPARE(ended.calls, 1);
        QVERIFY(ended.error);
        QVERIFY(!platform::isInterrupted(ended.error));
        QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM tblTags WHERE Title LIKE '%!'"))
                     .toInt(),
                 0);
    }
};

QTEST_MAIN(TestDatasetBackground)
#include "tst_dataset_background.moc"
