/*
 * Checks a DBGrid bound to a Query over a fresh dataset fixture. The grid shows the rows sorted by
 * Title, whatever order the engine returns them in. Its focus and the query's current record
 * follow each other: Locate, First and Close on the query move or clear the grid's row, and clicks
 * and arrow keys on the grid move the query. Every case gets its own fixture, query and grid from
 * init, and cleanup releases them in reverse. The cases also cover how spare width is shared among
 * the columns, grouping on the one allowed field, nested DisableControls, the popup menu, binding
 * through a DataSource, and a 50000-row result.
 */
#include "platform/dataset/DataSource.h"
#include "platform/dataset/Dataset.h"
#include "platform/grid/DBGrid.h"

#include "DatasetFixture.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <map>
#include <memory>

using platform::DBGrid;
using platform::Query;

namespace {

// Given to the grid as its selection colour, then looked for among the pixels of the rendered
// selected row.
const QColor kSelection(206, 223, 214);

} // namespace

class TestDBGrid : public QObject {
    Q_OBJECT

    std::unique_ptr<DatasetFixture> db;
    std::unique_ptr<Query> query;
    std::unique_ptr<DBGrid> grid;

    // Every test row gets the same Keys pattern, date and fixed AllKeys value, so group and title
    // are the only values that tell rows apart.
    void insert(const QString& group, const QString& title) {
        db->insert(group, title, title + QStringLiteral(" keys"), "{\\rtf1 x}", QDate(2024, 3, 1));
    }

    // Titles shown by the grid, top to bottom (record rows only, group rows as "[text]").
    QStringList shownRows() const {
        // In an ungrouped grid each top-level row is a record with no children. In a grouped grid
        // each top-level row is a group header, printed in brackets and followed by its children's
        // titles. The title column comes from the table model in both cases.
        QStringList rows;
        QAbstractItemModel* m = grid->model();
        const int title = grid->tableModel()->columnOfField("Title");
        for (int r = 0; r < m->rowCount(); ++r) {
            const QModelIndex top = m->index(r, 0);
            if (m->rowCount(top) == 0 && !grid->groupModel()->isGroupRow(top)) {
                rows << m->index(r, title).data().toString();
                continue;
            }
            rows << QLatin1Char('[') + top.data().toString() + QLatin1Char(']');
            for (int c = 0; c < m->rowCount(top); ++c)
                rows << m->index(c, title, top).data().toString();
        }
        return rows;
    }

    // siblingAtColumn keeps the current row and its parent, so this finds the title whichever cell
    // has focus, inside a group or not.
    QString focusedTitle() const {
        const QModelIndex current = grid->currentIndex();
        return current.siblingAtColumn(grid->tableModel()->columnOfField("Title"))
            .data()
            .toString();
    }

    void openListing() {
        query->setSQL(QStringLiteral("SELECT * FROM tblTags"));
        query->Open();
    }

private slots:
    void init() {
        db = std::make_unique<DatasetFixture>(QStringLiteral("Keys.db"));
        db->open();
        db->createTable();
        query = std::make_unique<Query>(&db->conn);
        grid = std::make_unique<DBGrid>();
        // The designed widths add up to 130 + 220 + 500 = 850. The width cases below measure spare
        // width from that total.
        grid->setColumns({{"Group", "Group", 130}, {"Title", "Title", 220}, {"Keys", "Keys", 500}});
        grid->setSortField("Title");
        grid->setGroupableField("Group");
        grid->setSelectionColor(kSelection);
        grid->setQuery(query.get());
        grid->resize(900, 400);
    }
    // The grid holds a pointer to the query, and the query uses the fixture's connection, so each
    // one is released before the object it points into.
    void cleanup() {
        grid.reset();
        query.reset();
        db.reset();
    }

    void sortsByTitleAndFocusesFirstRecord() {
        // Zebra is inserted first, so the engine's record 0 is the sorted view's last row. This
        // keeps "current record" and "top row" apart in the checks below.
        insert("B", "Zebra"); // first row the engine returns
        insert("A", "apple");
        insert("B", "Mango");
        insert("A", "banana");
        openListing();
        // The sort ignores letter case: apple and banana come before Mango.
        QCOMPARE(shownRows(), (QStringList{"apple", "banana", "Mango", "Zebra"}));
        QCOMPARE(query->RecNo(), 0);
        // Focus goes to the query's current record (RecNo 0, Zebra), not to the first sorted row.
        QCOMPARE(focusedTitle(), QStringLiteral("Zebra"));
        QCOMPARE(grid->selectionModel()->selectedRows().size(), 1);

        // A reload sorts again and keeps the columns' widths (Title with its half of the
        // width beyond the designed 850).
        const int title = 220 + std::max(0, grid->viewport()->width() - 850) / 2;
        // For example, a viewport 898 pixels wide leaves 48 beyond 850, and Title gets 220 + 24 =
        // 244.
        QCOMPARE(grid->header()->sectionSize(0), 130);
        QCOMPARE(grid->header()->sectionSize(1), title);
        // Aardvark is added while the listing is open, so it shows only once the query is closed
        // and opened again. Seeing it first proves the reopened result was sorted anew.
        insert("C", "Aardvark");
        query->Close();
        openListing();
        QCOMPARE(shownRows().first(), QStringLiteral("Aardvark"));
        QCOMPARE(grid->header()->sectionSize(0), 130);
        QCOMPARE(grid->header()->sectionSize(1), title);
    }

    void selectionFollowsQuery() {
        insert("B", "Zebra");
        insert("A", "apple");
        insert("B", "Mango");
        openListing();
        QVERIFY(query->Locate("Title", "Mango"));
        QCOMPARE(focusedTitle(), QStringLiteral("Mango"));
        const QModelIndexList selected = grid->selectionModel()->selectedRows();
        QCOMPARE(selected.size(), 1);
        // queryRowOf maps the selected view row back to a record number, and it must equal the
        // query's own.
        QCOMPARE(grid->queryRowOf(selected.first()), query->RecNo());
        query->Next();
        QCOMPARE(focusedTitle(), QStringLiteral("Mango")); // already the last row
        query->First();
        QCOMPARE(focusedTitle(), QStringLiteral("Zebra"));
        query->Close();
        // Closing the query empties the model and leaves no current index.
        QVERIFY(!grid->currentIndex().isValid());
        QCOMPARE(grid->model()->rowCount(), 0);
    }

    void clickingRowMovesCurrentRecord() {
        insert("B", "Zebra");
        insert("A", "apple");
        insert("B", "Mango");
        openListing();
        grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
        // Column 1 is Title. Row 0 of the sorted view is apple, which is engine record 1, as the
        // next check expects.
        const QModelIndex apple = grid->model()->index(0, 1);
        QCOMPARE(apple.data().toString(), QStringLiteral("apple"));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(apple).center());
        QCOMPARE(query->RecNo(), 1);
        QCOMPARE(query->FieldByName("Title").asString(), QStringLiteral("apple"));
        // Keyboard moves follow too.
        QTest::keyClick(grid->viewport(), Qt::Key_Down);
        // One row down in the sorted view is Mango, and the query moves with it.
        QCOMPARE(query->FieldByName("Title").asString(), QStringLiteral("Mango"));
    }

    void selectedRowKeepsTextColour() {
        insert("A", "apple");
        openListing();
        grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
        grid->setFocus();
        const QRect row = grid->visualRect(grid->currentIndex());
        // Rendered into a 32-bit image: a screen grab may be 16-bit and shift the colour.
        QImage shot(grid->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        shot.fill(Qt::black);
        grid->viewport()->render(&shot);
        // Count colours across the selected row: the background must be the chosen colour.
        std::map<QRgb, int> counts;
        // Scans the row's middle line, 2 pixels in from each edge. Background pixels far outnumber
        // text pixels, so the most frequent colour is the row's background.
        for (int x = row.left() + 2; x < grid->viewport()->width() - 2; ++x)
            counts[shot.pixel(x, row.center().y())]++;
        auto most = std::max_element(counts.begin(), counts.end(),
                                     [](auto& a, auto& b) { return a.second < b.second; });
        QCOMPARE(QColor(most->first), kSelection);
        // The text on it is drawn dark, as on any other row, not inverted to a light colour.
        int darkest = 255;
        // A text pixel with grey below 100 shows that the text was drawn in a dark colour.
        for (const auto& [rgb, count] : counts)
            darkest = std::min(darkest, qGray(rgb));
        QVERIFY2(darkest < 100, qPrintable(QStringLiteral("darkest text grey %1").arg(darkest)));
        const QPalette pal = grid->palette();
        QCOMPARE(pal.color(QPalette::Active, QPalette::HighlightedText),
                 pal.color(QPalette::Active, QPalette::Text));
        // The rest of the case checks that the grid cannot scroll sideways or start editing a
        // cell.
        QCOMPARE(grid->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(!(grid->model()->flags(grid->currentIndex()) & Qt::ItemIsEditable));
    }
    // Title and Keys share the width beyond the designed 130 + 220 + 500 alike; Group keeps
    // its width, and a narrower grid keeps the designed widths as the least.
    void titleAndKeysShareTheSpareWidth_data() {
        QTest::addColumn<int>("viewport");
        QTest::addColumn<int>("title");
        // Spare width is split in halves between Title and Keys. For 1250: spare 400, so Title is
        // 220 + 200 = 420 and Keys is 1250 − 130 − 420 = 700.
        QTest::newRow("wide") << 1250 << 420;
        QTest::newRow("maximized") << 1850 << 720;
        // With no spare width, or less than none, the designed widths hold. For 600, Keys stays at
        // 500 and the columns run past the viewport.
        QTest::newRow("just the designed widths") << 850 << 220;
        QTest::newRow("narrower") << 600 << 220;
    }
    void titleAndKeysShareTheSpareWidth() {
        QFETCH(int, viewport);
        QFETCH(int, title);
        insert("A", "apple");
        openListing();
        grid->show();
        // Adds the frame, the difference between widget and viewport width, so the viewport gets
        // exactly the wanted width.
        grid->resize(viewport + (grid->width() - grid->viewport()->width()), 400);
        QCoreApplication::processEvents();
        QCOMPARE(grid->viewport()->width(), viewport);
        QCOMPARE(grid->header()->sectionSize(0), 130);
        QCOMPARE(grid->header()->sectionSize(1), title);
        QCOMPARE(grid->header()->sectionSize(2), std::max(500, viewport - 130 - title));
        // A reload keeps the share.
        openListing();
        QCoreApplication::processEvents();
        QCOMPARE(grid->header()->sectionSize(1), title);
    }

    void groupsOnlyByAllowedColumn() {
        insert("B", "Zebra");
        insert("A", "banana");
        insert("B", "Mango");
        insert("A", "apple");
        openListing();
        const int groupCol = grid->tableModel()->columnOfField("Group");
        const int titleCol = grid->tableModel()->columnOfField("Title");

        // Only the field passed to setGroupableField can be grouped. Any other field is refused,
        // and its header gets no menu while the grid is ungrouped.
        QVERIFY(!grid->groupBy("Title"));
        QVERIFY(!grid->groupBy("Keys"));
        QVERIFY(!grid->isGrouped());
        QCOMPARE(grid->createHeaderMenu(titleCol), nullptr);

        std::unique_ptr<QMenu> menu(grid->createHeaderMenu(groupCol));
        QVERIFY(menu);
        const QList<QAction*> actions = menu->actions();
        QCOMPARE(actions.size(), 2);
        QCOMPARE(actions.at(0)->text(), QStringLiteral("Group by this column"));
        QCOMPARE(actions.at(1)->text(), QStringLiteral("Remove grouping"));
        QVERIFY(actions.at(0)->isEnabled());
        // "Remove grouping" is offered but disabled while nothing is grouped.
        QVERIFY(!actions.at(1)->isEnabled());
        actions.at(0)->trigger();
        QVERIFY(grid->isGrouped());
        QCOMPARE(grid->groupedField(), QStringLiteral("Group"));
        QCOMPARE(shownRows(),
                 (QStringList{"[Group : A]", "apple", "banana", "[Group : B]", "Mango", "Zebra"}));
        // The focused row is still the current record, now inside its group.
        QCOMPARE(focusedTitle(), QStringLiteral("Zebra"));
        QVERIFY(grid->currentIndex().parent().isValid());

        QVERIFY(query->Locate("Title", "banana"));
        QCOMPARE(focusedTitle(), QStringLiteral("banana"));

        // Another column's header offers only the way back.
        menu.reset(grid->createHeaderMenu(titleCol));
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions().at(0)->text(), QStringLiteral("Remove grouping"));
        menu->actions().at(0)->trigger();
        QVERIFY(!grid->isGrouped());
        QCOMPARE(shownRows(), (QStringList{"apple", "banana", "Mango", "Zebra"}));
        QCOMPARE(focusedTitle(), QStringLiteral("banana"));
    }

    void clickInGroupedGrid() {
        insert("B", "Zebra");
        insert("A", "apple");
        openListing();
        QVERIFY(grid->groupBy("Group"));
        grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
        // Group headers are sorted too, so top-level row 0 is group A. Its first child in column 1
        // is apple's title.
        const QModelIndex groupA = grid->model()->index(0, 0);
        const QModelIndex apple = grid->model()->index(0, 1, groupA);
        QCOMPARE(apple.data().toString(), QStringLiteral("apple"));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(apple).center());
        QCOMPARE(query->FieldByName("Title").asString(), QStringLiteral("apple"));
        // A group row is not a record: the current record stays.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(1, 0)).center());
        QCOMPARE(query->FieldByName("Title").asString(), QStringLiteral("apple"));
    }

    void postedRowMovesBetweenGroups() {
        insert("A", "apple");
        insert("A", "avocado");
        insert("B", "banana");
        openListing();
        QVERIFY(grid->groupBy("Group"));
        // The group move's shape, with the grid's updates stopped.
        query->DisableControls();
        Query move(&db->conn);
        move.setSQL(QStringLiteral("SELECT * FROM tblTags WHERE \"Group\" = :GroupValue"));
        move.ParamByName("GroupValue").setAsString("A");
        move.Open();
        for (move.First(); !move.Eof(); move.Next()) {
            move.Edit();
            move.FieldByName("Group").setAsString("B");
            move.Post();
        }
        // The table name is in a different case from the others; SQLite matches table names
        // without regard to case.
        query->setSQL(QStringLiteral("Select * FROM tbltags"));
        query->Open();
        query->EnableControls();
        QCOMPARE(shownRows(), (QStringList{"[Group : B]", "apple", "avocado", "banana"}));

        // A post on the grid's own query updates the shown row in place.
        QVERIFY(query->Locate("Title", "banana"));
        query->Edit();
        query->FieldByName("Group").setAsString("C");
        query->Post();
        // Banana leaves group B for a new group C, and focus goes with it.
        QCOMPARE(shownRows(),
                 (QStringList{"[Group : B]", "apple", "avocado", "[Group : C]", "banana"}));
        QCOMPARE(focusedTitle(), QStringLiteral("banana"));
    }

    void disabledControlsHoldTheGrid() {
        insert("A", "apple");
        insert("A", "banana");
        openListing();
        QSignalSpy reset(grid->tableModel(), &QAbstractItemModel::modelReset);
        // Called twice, so the first EnableControls below does not release the grid. Only the
        // second one resets the model.
        query->DisableControls();
        query->DisableControls();
        query->setSQL(QStringLiteral("SELECT * FROM tblTags WHERE Title = 'banana'"));
        query->Open();
        query->EnableControls();
        QCOMPARE(reset.count(), 0);
        QCOMPARE(grid->model()->rowCount(), 2); // still the rows it was told about
        // ...which no longer exist: they show blank rather than cells of the new result.
        QCOMPARE(grid->model()->index(0, 1).data().toString(), QString());
        query->EnableControls();
        QCOMPARE(reset.count(), 1);
        // After the release the model is rebuilt from the new one-row result, and focus goes to
        // its only record.
        QCOMPARE(shownRows(), QStringList{"banana"});
        QCOMPARE(focusedTitle(), QStringLiteral("banana"));
    }

    void popupMenuOnRightClick() {
        insert("A", "apple");
        insert("A", "banana");
        openListing();
        grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
        QMenu popup;
        popup.addAction("Edit Record");
        grid->setPopupMenu(&popup);
        int shownWithRows = -1;
        connect(&popup, &QMenu::aboutToShow, this,
                [&] { shownWithRows = query->IsEmpty() ? 0 : query->RecordCount(); });
        const QPoint pos = grid->visualRect(grid->model()->index(1, 0)).center();
        // The event is sent straight to the viewport at the centre of the second row, as a right
        // mouse click would send it.
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, grid->viewport()->mapToGlobal(pos));
        QApplication::sendEvent(grid->viewport(), &event);
        QCOMPARE(shownWithRows, 2);
        QVERIFY(popup.isVisible());
        popup.hide();
    }

    void followsDataSource() {
        insert("A", "apple");
        openListing();
        DBGrid other;
        other.setColumns({{"Title", "Title", 220}});
        platform::DataSource source;
        other.setDataSource(&source);
        // Bound to a source that has no dataset yet, the grid shows nothing.
        QCOMPARE(other.model()->rowCount(), 0);
        // Setting the dataset later is enough: the grid picks up the query, its rows and its
        // current record without being told again.
        source.setDataSet(query.get());
        QCOMPARE(other.query(), query.get());
        QCOMPARE(other.model()->rowCount(), 1);
        QCOMPARE(other.currentIndex().data().toString(), QStringLiteral("apple"));
    }

    // Correctness at volume; how long it takes is measured in bench/.
    void largeResultOpensSortsAndGroups() {
        // Writes 50000 rows in one statement. x % 7 gives the seven groups G0 to G6 checked below,
        // and each row carries a 2048-byte random AllKeys blob.
        db->exec(QStringLiteral(
            "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 50000) "
            "INSERT INTO tblTags (\"Group\", Title, Keys, Datum, AllKeys) "
            "SELECT 'G' || (x % 7), 'Title ' || ((x * 7919) % 50000), 'k1, k2', '2024-01-01', "
            "randomblob(2048) FROM c"));
        grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
        openListing();
        QCoreApplication::processEvents();
        QCOMPARE(grid->model()->rowCount(), 50000);
        // Sorted: spot-check the order of the shown titles.
        QAbstractItemModel* m = grid->model();
        // Checks about 50 neighbouring pairs, one every 997 rows, with the same case-insensitive
        // order the small cases show.
        for (int r = 1; r < 50000; r += 997)
            QVERIFY(QString::compare(m->index(r - 1, 1).data().toString(),
                                     m->index(r, 1).data().toString(), Qt::CaseInsensitive) <= 0);

        QVERIFY(query->Locate("ID", 31337));
        QCoreApplication::processEvents();
        // After a Locate far into the result, the focused view row still maps back to the query's
        // record, both before and after grouping.
        QCOMPARE(grid->queryRowOf(grid->currentIndex()), query->RecNo());

        QVERIFY(grid->groupBy("Group"));
        QCoreApplication::processEvents();
        QCOMPARE(grid->groupModel()->groupCount(), 7);
        QCOMPARE(grid->queryRowOf(grid->currentIndex()), query->RecNo());
    }
};

QTEST_MAIN(TestDBGrid)
#include "tst_db_grid.moc"
