// The record listing of the main window at size: the listing holds what the grid and the labels
// show, and a record's summary is read from the file when that record becomes current.
#include "DatasetFixture.h"
#include "ProgramFixture.h"

#include "keyword_db/DMUnit.h"
#include "keyword_db/Unit1.h"
#include "platform/dataset/Dataset.h"
#include "platform/grid/DBGrid.h"
#include "platform/richtext/RichEdit.h"
#include "platform/spelling/SpellChecker.h"
#include "platform/widgets/StatusBar.h"

#include <QLabel>
#include <QTest>
#include <QThreadPool>

#include <malloc.h>

namespace {

QByteArray summaryRtf(const QByteArray& text, int bytes = 0) {
    QByteArray body = text;
    while (body.size() < bytes)
        body += "\\par river, mist, dawn, boat, " + text;
    return "{\\rtf1\\ansi " + body + "\\par}";
}

// Makes the record with that ID current the way the user does: a click on its grid row.
void clickRecord(int id) {
    platform::Query* query = DM->FDQuery1;
    const int column = query->fieldIndex(QStringLiteral("ID"));
    int row = -1;
    for (int r = 0; r < query->RecordCount() && row < 0; ++r)
        if (query->value(r, column).toInt() == id)
            row = r;
    QVERIFY(row >= 0);
    platform::DBGrid* grid = Form1->cxGrid1;
    const QModelIndex index = grid->viewIndexOf(row);
    grid->scrollTo(index);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
}

// Fills the table with `count` records of a few dozen bytes each in one statement.
void fillTable(const QString& db, int count) {
    const QByteArray sql =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
        QByteArray::number(count) +
        ") INSERT INTO tblTags (\"Group\", Title, Keys, Datum, AllKeys) "
        "SELECT 'Group ' || (i % 40), 'Harbour at dawn, batch ' || i, "
        "'harbour, boats, dawn, mist, travel, ' || i, '2026-01-02', "
        "CAST('{\\rtf1 summary ' || i || '}' AS BLOB) FROM n";
    OtherProgram(db).exec(sql);
}

// Bytes the process has allocated and not freed, in every arena.
qint64 heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

QString viewerText() {
    Form1->cxDBRichEdit1->finishDisplay();
    return Form1->cxDBRichEdit1->plainText();
}

} // namespace

class TestRecordListing : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QThreadPool::globalInstance()->waitForDone(); }

    // A summary changed in the file after the listing opened shows when its record becomes
    // current: the listing did not hold it. The one already shown stays until it is left.
    void summaryIsReadWhenItsRecordBecomesCurrent() {
        ProgramFixture program;
        QList<FixtureRecord> records;
        for (int i = 1; i <= 400; ++i)
            records.append({QStringLiteral("Group %1").arg(i % 7),
                            QStringLiteral("Batch %1").arg(i), QStringLiteral("tags %1").arg(i),
                            summaryRtf("SUMMARY " + QByteArray::number(i), 8000)});
        program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), records);
        program.writeSettings("[ActiveRecord]\r\nID=3\r\n");
        program.start();
        QCOMPARE(Form1->StatusBar1->panelText(TForm1::RecordCountPanel), QStringLiteral("400"));
        QCOMPARE(DM->FDQuery1->SQL(), QStringLiteral("SELECT * FROM tblTags"));
        QVERIFY(viewerText().startsWith(QLatin1String("SUMMARY 3")));

        const QString db = program.folder.file(QStringLiteral("DB/KeywordsDB.db"));
        {
            // Another program rewrites three summaries.
            OtherProgram other(db);
            other.setSummary(3, summaryRtf("CHANGED 3"));
            other.setSummary(250, summaryRtf("CHANGED 250"));
            other.setSummary(399, summaryRtf("CHANGED 399"));
        }
        QVERIFY(viewerText().startsWith(QLatin1String("SUMMARY 3")));

        clickRecord(250);
        QCOMPARE(Form1->cxDBLabel1->text(), QStringLiteral("Batch 250"));
        QCOMPARE(viewerText(), QStringLiteral("CHANGED 250"));
        clickRecord(399);
        QCOMPARE(viewerText(), QStringLiteral("CHANGED 399"));
        clickRecord(3);
        QCOMPARE(viewerText(), QStringLiteral("CHANGED 3"));
        clickRecord(100);
        QVERIFY(viewerText().startsWith(QLatin1String("SUMMARY 100")));
    }

    // An open listing of a hundred thousand records keeps no object per cell: its rows, their
    // order and the grid's layout of them stay under 200 bytes a record (a value object for
    // each of the seven cells alone would take more than half of that).
    void largeListingIsHeldCompactly() {
        const int records = 100000;
        ProgramFixture program;
        program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), {});
        fillTable(program.folder.file(QStringLiteral("DB/KeywordsDB.db")), records);
        program.start();
        QCOMPARE(Form1->StatusBar1->panelText(TForm1::RecordCountPanel), QString::number(records));
        Form1->dxSpellChecker1->waitUntilLoaded();
        Form1->cxDBRichEdit1->finishDisplay();
        QCoreApplication::processEvents();
        const qint64 listed = heapInUse();

        DM->FDQuery1->Close();
        QCoreApplication::processEvents();
        const qint64 held = listed - heapInUse();
        QVERIFY2(held < qint64(records) * 200,
                 qPrintable(QStringLiteral("%1 bytes a record").arg(held / records)));
    }

    // Summaries of a megabyte arrive in the viewer in full; moving on while one is still on
    // its way shows only the record moved to.
    void largeSummariesShowInFull() {
        ProgramFixture program;
        program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"),
                               {{"Big", "Alpha", "a", summaryRtf("ALPHA", 1 << 20)},
                                {"Big", "Beta", "b", summaryRtf("BETA", 1 << 20)},
                                {"Small", "Gamma", "c", summaryRtf("GAMMA")}});
        program.start();
        Form1->cxDBRichEdit1->finishDisplay();
        QVERIFY(Form1->cxDBRichEdit1->plainText().endsWith(QLatin1String("boat, ALPHA")));

        clickRecord(2);
        QCOMPARE(Form1->cxDBLabel1->text(), QStringLiteral("Beta"));
        clickRecord(1);
        clickRecord(2);
        QTRY_VERIFY_WITH_TIMEOUT(!Form1->cxDBRichEdit1->displayPending(), 60000);
        const QString text = Form1->cxDBRichEdit1->plainText();
        QVERIFY(text.startsWith(QLatin1String("BETA")));
        QVERIFY(text.endsWith(QLatin1String("boat, BETA")));
        QVERIFY(!text.contains(QLatin1String("ALPHA")));

        clickRecord(3);
        QCOMPARE(Form1->cxDBRichEdit1->plainText(), QStringLiteral("GAMMA"));
    }
};

QTEST_MAIN(TestRecordListing)
#include "tst_record_listing.moc"
