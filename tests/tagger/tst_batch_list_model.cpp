// The batch list's rows as the program reads and writes them, apart from the window: whole
// rows in and out, cells that hold nothing, and category names in the agencies' spelling
// whichever way they come in.
#include "TestFolder.h"

#include "tagger/BatchList.h"
#include "tagger/CsvUpload.h"

#include <QDate>
#include <QSignalSpy>
#include <QTest>

using tagger::BatchList;
using tagger::BatchRowAnswer;

namespace {

QImage picture() {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    return image;
}

// How a category name reaches a row.
enum class Way { Answer, CellEdit };

void writeShutterCategory(BatchList& list, int row, Way way, const QString& name) {
    if (way == Way::Answer) {
        list.setAnswer(row, {QStringLiteral("t"), QStringLiteral("d"), QStringLiteral("k"), true,
                             QString(), name, QString()});
        return;
    }
    QVERIFY(list.flags(list.index(row, BatchList::ShutterCategory1Column)) & Qt::ItemIsEditable);
    QVERIFY(list.setData(list.index(row, BatchList::ShutterCategory1Column), name));
}

} // namespace

class TestBatchListModel : public QObject {
    Q_OBJECT
private slots:
    // Older answers and lists carry "Sings/Symbols": the row keeps the agency's spelling, the
    // upload file takes it as the row has it.
    void categoryNamesInAgencySpelling_data() {
        QTest::addColumn<Way>("way");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("kept");
        for (const Way way : {Way::Answer, Way::CellEdit}) {
            const char* how = way == Way::Answer ? "answer" : "cell edit";
            QTest::addRow("%s: misspelt", how)
                << way << QStringLiteral("Sings/Symbols") << QStringLiteral("Signs/Symbols");
            QTest::addRow("%s: misspelt, other case and blanks", how)
                << way << QStringLiteral(" sings/SYMBOLS ") << QStringLiteral("Signs/Symbols");
            QTest::addRow("%s: agency spelling", how)
                << way << QStringLiteral("Signs/Symbols") << QStringLiteral("Signs/Symbols");
            QTest::addRow("%s: other name as given", how)
                << way << QStringLiteral(" Arts") << QStringLiteral(" Arts");
        }
    }
    void categoryNamesInAgencySpelling() {
        QFETCH(Way, way);
        QFETCH(QString, written);
        QFETCH(QString, kept);
        TestFolder folder;
        BatchList list;
        list.appendPicture(picture(), folder.file(QStringLiteral("a.jpg")));
        writeShutterCategory(list, 0, way, written);
        QCOMPARE(list.row(0).shutterCategory1, kept);
        QCOMPARE(list.data(list.index(0, BatchList::ShutterCategory1Column)).toString(), kept);

        QVERIFY(tagger::writeCsvUploadFiles(list.rows(), QDate(2026, 3, 7)));
        const QByteArray shutter = folder.read(QStringLiteral("CSV/ShutterCSV.csv"));
        QVERIFY2(shutter.contains(",\"" + kept.toUtf8() + "\",No,No,No\r\n"), shutter.constData());
    }

    // An answer for Getty leaves the categories as they were: nothing stays nothing, a name
    // stays that name. Clearing empties every answer cell and keeps the picture and its path.
    void answersAndClearingKeepWhatTheyDoNotWrite() {
        BatchList list;
        const QImage thumbnail = picture();
        list.appendPicture(thumbnail, QStringLiteral("/shoot/a.jpg"));
        list.appendPicture(thumbnail, QStringLiteral("/shoot/b.jpg"));
        QVERIFY(
            list.setData(list.index(1, BatchList::AdobeCategoryColumn), QStringLiteral("Travel")));

        const BatchRowAnswer getty{
            QStringLiteral("Title"), QStringLiteral("Described"), QStringLiteral("one, two"), false,
            QStringLiteral("Food"),  QStringLiteral("Arts"),      QStringLiteral("Nature")};
        list.setAnswer(0, getty);
        list.setAnswer(1, getty);
        for (const int row : {0, 1}) {
            QCOMPARE(list.row(row).title, QStringLiteral("Title"));
            QCOMPARE(list.row(row).description, QStringLiteral("Described"));
            QCOMPARE(list.row(row).keywords, QStringLiteral("one, two"));
            QVERIFY(!list.holds(row, BatchList::ShutterCategory1Column));
            QVERIFY(!list.keywordsEmpty(row));
        }
        QVERIFY(!list.holds(0, BatchList::AdobeCategoryColumn));
        QCOMPARE(list.row(1).adobeCategory, QStringLiteral("Travel"));

        // An empty text is a value, not nothing.
        list.setAnswer(0, {QString(), QString(), QString(), true, QString(), QString(), QString()});
        QVERIFY(list.holds(0, BatchList::TitleColumn));
        QVERIFY(list.holds(0, BatchList::ShutterCategory2Column));
        QVERIFY(list.keywordsEmpty(0));

        list.clearAnswers();
        for (const int row : {0, 1}) {
            for (int column = BatchList::TitleColumn; column <= BatchList::ShutterCategory2Column;
                 ++column)
                QVERIFY(!list.holds(row, BatchList::Column(column)));
            QVERIFY(list.keywordsEmpty(row));
            QCOMPARE(list.data(list.index(row, BatchList::ImageColumn)).value<QImage>(), thumbnail);
        }
        QCOMPARE(list.row(1).fileName, QStringLiteral("/shoot/b.jpg"));
    }

    // Rows are found by the file name without its folder; the first of equal names wins.
    void findsRowsByFileName() {
        BatchList list;
        list.appendPicture(picture(), QStringLiteral("/one/a.jpg"));
        list.appendPicture(picture(), QStringLiteral("/two/b.jpg"));
        list.appendPicture(picture(), QStringLiteral("/three/b.jpg"));
        QCOMPARE(list.findFileName(QStringLiteral("b.jpg")), 1);
        QCOMPARE(list.findFileName(QStringLiteral("a.jpg")), 0);
        QCOMPARE(list.findFileName(QStringLiteral("two/b.jpg")), -1);
        QCOMPARE(list.findFileName(QStringLiteral("c.jpg")), -1);
        // Only the categories are mended by hand in the grid.
        for (int column = 0; column < BatchList::ColumnCount; ++column) {
            const bool category = column >= BatchList::AdobeCategoryColumn &&
                                  column <= BatchList::ShutterCategory2Column;
            QCOMPARE(bool(list.flags(list.index(0, column)) & Qt::ItemIsEditable), category);
        }
        list.removeRows(0, 2);
        QCOMPARE(list.findFileName(QStringLiteral("b.jpg")), 0);
        QCOMPARE(list.row(0).fileName, QStringLiteral("/three/b.jpg"));
    }

    // Views follow the rows through the signals: each change announces exactly its rows and
    // cells, and a refused change announces nothing.
    void announcesEveryChange() {
        BatchList list;
        QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
        for (int i = 0; i < 4; ++i)
            list.appendPicture(picture(), QStringLiteral("/p/%1.jpg").arg(i));
        QCOMPARE(inserted.size(), 4);
        QCOMPARE(inserted.last().at(1).toInt(), 3);

        list.setAnswer(1, {QStringLiteral("t"), QStringLiteral("d"), QStringLiteral("k"), false,
                           QString(), QString(), QString()});
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.last().at(0).toModelIndex(), list.index(1, BatchList::TitleColumn));
        QCOMPARE(changed.last().at(1).toModelIndex(), list.index(1, BatchList::KeywordsColumn));
        list.clearAnswer(1);
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed.last().at(1).toModelIndex(),
                 list.index(1, BatchList::ShutterCategory2Column));

        QVERIFY(!list.removeRows(3, 2));
        QVERIFY(!list.setData(QModelIndex(), QStringLiteral("x")));
        list.setAnswer(9, {});
        QCOMPARE(removed.size(), 0);
        QCOMPARE(changed.size(), 2);

        QVERIFY(list.removeRows(1, 2));
        QCOMPARE(removed.size(), 1);
        QCOMPARE(removed.last().at(1).toInt(), 1);
        QCOMPARE(removed.last().at(2).toInt(), 2);
        QCOMPARE(list.rowCount(), 2);
        QCOMPARE(list.row(1).fileName, QStringLiteral("/p/3.jpg"));
        QCOMPARE(list.row(7).fileName, QString());
        list.clear();
        QCOMPARE(list.rowCount(), 0);
        QCOMPARE(removed.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestBatchListModel)
#include "tst_batch_list_model.moc"
