// The batch grid's table: cells that hold a value (an empty text too) or nothing, named
// columns, the focused row and the image column's minimum width.
#include "platform/widgets/TableView.h"

#include <QHeaderView>
#include <QImage>
#include <QTest>

using platform::TableColumn;
using platform::TableView;

class TestTableView : public QObject {
    Q_OBJECT
private slots:
    void cellsHoldAValueOrNothing() {
        TableView view;
        // addColumn takes a name, a caption and a width, and returns the new column.
        TableColumn* title =
            view.addColumn(QStringLiteral("colTitle"), QStringLiteral("Title"), 200);
        // An empty caption is accepted.
        TableColumn* file = view.addColumn(QStringLiteral("colFileName"), QString(), 400);
        // appendRecord returns the index of the row it adds.
        QCOMPARE(view.appendRecord(), 0);
        QCOMPARE(view.appendRecord(), 1);
        QCOMPARE(view.recordCount(), 2);
        // A fresh record holds nothing in any cell.
        QVERIFY(!view.hasValue(0, title));
        view.setValue(0, title, QString());
        QVERIFY(view.hasValue(0, title)); // an empty text is a value
        QCOMPARE(view.value(0, title).toString(), QString());
        view.setValue(1, file, QStringLiteral("/photos/a.jpg"));
        // An invalid QVariant empties the cell; hasValue then reports false.
        view.setValue(0, title, QVariant()); // cleared
        QVERIFY(!view.hasValue(0, title));
        QCOMPARE(view.value(1, file).toString(), QStringLiteral("/photos/a.jpg"));
        // Out of range reads nothing and writes nowhere.
        QVERIFY(!view.value(5, title).isValid());
        // This write lands nowhere, so the record count stays 2.
        view.setValue(5, title, QStringLiteral("x"));
        // Deleting row 0 moves the old row 1 up to index 0.
        view.deleteRecord(0);
        QCOMPARE(view.recordCount(), 1);
        QCOMPARE(view.value(0, file).toString(), QStringLiteral("/photos/a.jpg"));
        view.clearRecords();
        QCOMPARE(view.recordCount(), 0);
    }

    void onlyEditableColumnsAcceptEdits() {
        TableView view;
        TableColumn* title =
            view.addColumn(QStringLiteral("colTitle"), QStringLiteral("Title"), 200);
        // The trailing true makes this column editable.
        TableColumn* adobe = view.addColumn(QStringLiteral("colAdobeCat"), QStringLiteral("Adobe"),
                                            120, TableColumn::Kind::Text, true);
        view.appendRecord();
        // Reads the model's flags for row 0 of the given column.
        const auto flags = [&](TableColumn* column) {
            return view.model()->flags(view.model()->index(0, column->index()));
        };
        QVERIFY(!(flags(title) & Qt::ItemIsEditable));
        QVERIFY(flags(adobe) & Qt::ItemIsEditable);
        // The column is a child object of the view, found by the name passed to addColumn.
        QCOMPARE(view.findChild<TableColumn*>(QStringLiteral("colAdobeCat")), adobe);
    }

    void focusedRowSkipsHiddenColumns() {
        TableView view;
        TableColumn* hidden = view.addColumn(QStringLiteral("a"), QStringLiteral("A"), 50);
        view.addColumn(QStringLiteral("b"), QStringLiteral("B"), 50);
        // Hiding the first column leaves "b" as the only visible column.
        hidden->setVisible(false);
        // With no records, no row is focused.
        QCOMPARE(view.focusedRecordIndex(), -1);
        view.appendRecord();
        view.appendRecord();
        view.setFocusedRecordIndex(1);
        QCOMPARE(view.focusedRecordIndex(), 1);
        // The current index lands on column 1, the first visible one, not the hidden column 0.
        QCOMPARE(view.currentIndex().column(), 1);
        // Focusing a row that does not exist reports -1 rather than keeping the old row.
        view.setFocusedRecordIndex(7);
        QCOMPARE(view.focusedRecordIndex(), -1);
    }

    void minimumWidthHoldsAgainstResizing() {
        TableView view;
        TableColumn* image = view.addColumn(QStringLiteral("colImage"), QStringLiteral("Image"), 64,
                                            TableColumn::Kind::Image);
        // setWidth clamps to the minimum: 30 is raised to 64.
        image->setMinWidth(64);
        image->setWidth(30);
        QCOMPARE(image->width(), 64);
        // A header resize, as a user drag would do, is clamped the same way.
        view.horizontalHeader()->resizeSection(image->index(), 20); // as a drag would
        QCOMPARE(image->width(), 64);
        image->setWidth(120);
        QCOMPARE(image->width(), 120);
    }

    void imageCellsPaint() {
        TableView view;
        TableColumn* image = view.addColumn(QStringLiteral("colImage"), QStringLiteral("Image"), 64,
                                            TableColumn::Kind::Image);
        // Rows are 80 high, so the 64-wide cell holds a scaled thumbnail.
        view.verticalHeader()->setDefaultSectionSize(80);
        view.resize(200, 200);
        view.appendRecord();
        // The image is twice the column's width, so it has to be scaled down to fit.
        QImage thumb(128, 64, QImage::Format_RGB32);
        thumb.fill(Qt::red);
        view.setValue(0, image, thumb);
        const QImage shot = view.grab().toImage();
        // The thumbnail stands scaled down inside its cell: red somewhere in the cell.
        const QRect cell = view.visualRect(view.model()->index(0, 0));
        // visualRect is in viewport coordinates, and grab() gives the whole view, so the point is
        // mapped onto the view.
        const QPoint centre = view.viewport()->mapTo(&view, cell.center());
        QCOMPARE(QColor(shot.pixel(centre)), QColor(Qt::red));
    }
};

QTEST_MAIN(TestTableView)
#include "tst_table_view.moc"
