// The grid's sorting layer orders rows the way a case-insensitive QString comparison does,
// with empty cells first and equal values in the engine's order, and keeps views on the same
// rows when the order changes.
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetRows.h"
#include "platform/grid/DBGrid.h"

#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <numeric>

using platform::GridSortProxy;
using platform::QueryTableModel;

Q_DECLARE_METATYPE(Qt::SortOrder)

namespace {

// One column of raw values, as the table model hands them to the sorting layer.
std::unique_ptr<QStandardItemModel> column(const QList<QVariant>& values) {
    auto model = std::make_unique<QStandardItemModel>(int(values.size()), 2);
    for (int r = 0; r < values.size(); ++r) {
        model->setData(model->index(r, 0), values.at(r), QueryTableModel::RawValueRole);
        model->setData(model->index(r, 1), r, QueryTableModel::RawValueRole);
    }
    return model;
}

// The order the grid has always given: a stable sort with QString::compare without regard to
// case, empty cells first.
QList<int> expectedOrder(const QList<QVariant>& values, Qt::SortOrder order) {
    QList<int> expected(values.size());
    std::iota(expected.begin(), expected.end(), 0);
    const auto compare = [&](int a, int b) {
        const QVariant& x = values.at(a);
        const QVariant& y = values.at(b);
        if (!x.isValid() || !y.isValid())
            return int(x.isValid()) - int(y.isValid());
        return QString::compare(x.toString(), y.toString(), Qt::CaseInsensitive);
    };
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
        return order == Qt::AscendingOrder ? compare(a, b) < 0 : compare(b, a) < 0;
    });
    return expected;
}

const QList<QVariant> kTexts = {
    QStringLiteral("Zebra"),
    QStringLiteral("apple"),
    QStringLiteral("Apple"),
    QStringLiteral("ÄPFEL"),
    QStringLiteral("äpfel"),
    QStringLiteral("zebra"),
    QString(""),
    QVariant(),
    QStringLiteral("éclair"),
    QStringLiteral("Eclair"),
    QStringLiteral("Straße"),
    QStringLiteral("STRASSE"),
    QStringLiteral("a"),
    QStringLiteral("abcdefgh 2"),
    QStringLiteral("ABCDEFGH 1"),
    QStringLiteral("abcd"),
    QStringLiteral("abc"),
    QStringLiteral("日本の海"),
    QStringLiteral("\U0001F600a"),
    QStringLiteral("Ωmega"),
    QStringLiteral("ωmega"),
    QStringLiteral("apple"),
    QVariant(),
    QStringLiteral("10"),
    QStringLiteral("9"),
    // Bytes beside the letters, which fold to nothing: @ [ ` {
    QStringLiteral("@home"),
    QStringLiteral("[draft]"),
    QStringLiteral("`quoted`"),
    QStringLiteral("{braced}"),
    QStringLiteral("Zz"),
    // Equal beyond the first sixteen bytes, and differing only there.
    QStringLiteral("Harbour at dawn, batch 12"),
    QStringLiteral("HARBOUR AT DAWN, BATCH 2"),
    QStringLiteral("harbour at dawn, batch 12"),
    QStringLiteral("Harbour at dawn, batch 1"),
    QStringLiteral("Harbour at dawn, bätch 1"),
    QStringLiteral("Harbour at dawn,"),
    QStringLiteral("Harbour at dawn,b"),
    QStringLiteral("harbour at dawn,A"),
    QStringLiteral("HARBOUR AT DAWN,c"),
    QStringLiteral("Harbour at dawn"),
    // Starts shared past thirty-two bytes, differing in case only, or beyond ASCII only.
    QStringLiteral("Stock photo batch 2024 – harbour at dawn 2"),
    QStringLiteral("stock photo batch 2024 – Harbour at dawn 10"),
    QStringLiteral("Stock photo batch 2024 – harbour at dawn"),
    QStringLiteral("Stock photo batch 2024 – harbour at däwn"),
    QStringLiteral("STOCK PHOTO BATCH 2024 – HARBOUR AT DAWN 2"),
    QStringLiteral("Stock photo batch 2024 – harbour at dawn 2"),
    QStringLiteral("Stock photo batch 2024 - harbour at dawn 2"),
    // Ends at the edges of sixteen-byte steps.
    QStringLiteral("0123456789abcdef"),
    QStringLiteral("0123456789ABCDEF0"),
    QStringLiteral("0123456789abcdef0123456789abcdef"),
    QStringLiteral("0123456789abcdef0123456789abcdeF"),
    QStringLiteral("0123456789abcdef0123456789abcdef!"),
    QStringLiteral("0123456789abcdef0123456789abcde"),
};

// Many texts from a few long shared starts, in every letter case, some beyond ASCII.
QList<QVariant> sharedStarts() {
    const QString starts[] = {QString(), QStringLiteral("Stock photo batch 2024 – "),
                              QStringLiteral("Stock photo batch 2024 – harbour at dawn "),
                              QStringLiteral("STOCK photo batch 2024 – "),
                              QStringLiteral("Stock photo batch 2024 - ")};
    const QString letters = QStringLiteral("aAbBzZé -1");
    QList<QVariant> values;
    quint32 seed = 6;
    const auto next = [&seed](quint32 n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int i = 0; i < 3000; ++i) {
        if (next(50) == 0) {
            values << QVariant();
            continue;
        }
        QString text = starts[next(5)];
        const quint32 length = next(40);
        for (quint32 k = 0; k < length; ++k)
            text += letters.at(qsizetype(next(quint32(letters.size()))));
        values << text;
    }
    return values;
}

// The order of a query's rows holding the values, in ID order.
QList<int> queryOrder(const QList<QVariant>& values, Qt::SortOrder order) {
    QTemporaryDir dir;
    platform::Connection connection;
    connection.setDatabase(dir.filePath(QStringLiteral("sort.db")));
    platform::Query query(&connection);
    query.setSQL(QStringLiteral("CREATE TABLE t (ID INTEGER PRIMARY KEY, v TEXT)"));
    query.ExecSQL();
    query.setSQL(QStringLiteral("BEGIN"));
    query.ExecSQL();
    query.setSQL(QStringLiteral("INSERT INTO t (v) VALUES (:v)"));
    for (const QVariant& v : values) {
        if (v.isValid())
            query.ParamByName(QStringLiteral("v")).setAsString(v.toString());
        else
            query.ParamByName(QStringLiteral("v")).clear();
        query.ExecSQL();
    }
    query.setSQL(QStringLiteral("COMMIT"));
    query.ExecSQL();
    query.setSQL(QStringLiteral("SELECT ID, v FROM t ORDER BY ID"));
    query.Open();
    const std::vector<int> rows =
        platform::orderRows(query.rows(), 1, order == Qt::DescendingOrder);
    return QList<int>(rows.begin(), rows.end());
}

QList<int> shownSourceRows(const GridSortProxy& proxy) {
    QList<int> rows;
    for (int r = 0; r < proxy.rowCount(); ++r)
        rows << proxy.mapToSource(proxy.index(r, 0)).row();
    return rows;
}

} // namespace

class TestGridSort : public QObject {
    Q_OBJECT
private slots:
    // The order is that of QString::compare without regard to case, texts of every script,
    // equal prefixes longer than the sorting layer's shortcut, and empty cells.
    void textsSortLikeCaseInsensitiveCompare_data() {
        QTest::addColumn<Qt::SortOrder>("order");
        QTest::newRow("ascending") << Qt::AscendingOrder;
        QTest::newRow("descending") << Qt::DescendingOrder;
    }
    void textsSortLikeCaseInsensitiveCompare() {
        QFETCH(Qt::SortOrder, order);
        const QList<QVariant>& values = kTexts;
        auto model = column(values);
        GridSortProxy proxy;
        proxy.setSourceModel(model.get());
        proxy.sort(0, order);

        const QList<int> expected = expectedOrder(values, order);
        QCOMPARE(shownSourceRows(proxy), expected);
        // And back from source rows to shown rows.
        for (int r = 0; r < proxy.rowCount(); ++r)
            QCOMPARE(proxy.mapFromSource(model->index(expected.at(r), 0)).row(), r);
    }

    // The same order for a query's rows, whose texts are the bytes the file holds.
    void queryRowsSortTheSameWay_data() { textsSortLikeCaseInsensitiveCompare_data(); }
    void queryRowsSortTheSameWay() {
        QFETCH(Qt::SortOrder, order);
        QCOMPARE(queryOrder(kTexts, order), expectedOrder(kTexts, order));
    }

    // Thousands of texts that share long starts: held as values and as a query's rows.
    void sharedStartsSortTheSameWay_data() { textsSortLikeCaseInsensitiveCompare_data(); }
    void sharedStartsSortTheSameWay() {
        QFETCH(Qt::SortOrder, order);
        const QList<QVariant> values = sharedStarts();
        const QList<int> expected = expectedOrder(values, order);
        const std::vector<QVariant> held(values.begin(), values.end());
        const std::vector<int> rows = platform::orderValues(held, order == Qt::DescendingOrder);
        QCOMPARE(QList<int>(rows.begin(), rows.end()), expected);
        QCOMPARE(queryOrder(values, order), expected);
    }

    // Numbers sort as numbers.
    void numbersSortAsNumbers() {
        auto model = column({qint64(10), qint64(9), qint64(100), QVariant(), qint64(-1)});
        GridSortProxy proxy;
        proxy.setSourceModel(model.get());
        proxy.sort(0);
        QCOMPARE(shownSourceRows(proxy), (QList<int>{3, 4, 1, 0, 2}));
    }

    // A new order, or a changed value in the sorted column, keeps a view's current row on the
    // same record; a change elsewhere leaves the order alone.
    void viewsKeepTheirRowWhenTheOrderChanges() {
        auto model = column({QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a")});
        GridSortProxy proxy;
        proxy.setSourceModel(model.get());
        proxy.sort(0);
        QPersistentModelIndex current(proxy.index(2, 0)); // "c", source row 1
        QCOMPARE(proxy.mapToSource(current).row(), 1);

        proxy.sort(0, Qt::DescendingOrder);
        QCOMPARE(shownSourceRows(proxy), (QList<int>{1, 0, 2}));
        QCOMPARE(current.row(), 0);
        QCOMPARE(proxy.mapToSource(current).row(), 1);

        model->setData(model->index(1, 0), QStringLiteral("0"), QueryTableModel::RawValueRole);
        QCOMPARE(shownSourceRows(proxy), (QList<int>{0, 2, 1}));
        QCOMPARE(proxy.mapToSource(current).row(), 1);

        model->setData(model->index(0, 1), 42, QueryTableModel::RawValueRole);
        QCOMPARE(shownSourceRows(proxy), (QList<int>{0, 2, 1}));
    }
};

QTEST_GUILESS_MAIN(TestGridSort)
#include "tst_grid_sort.moc"
