// The grid's keyboard and mouse: double-clicks that a receiver takes over, the Delete key
// with its question, and cell editing that ends with Enter.
#include "ScriptedDialogs.h"
#include "platform/widgets/TableView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

using platform::BoxResult;
using platform::TableColumn;
using platform::TableView;

namespace {

// Members are initialised in declaration order: the view comes first, then title (index 0), then
// the editable category (index 1).
struct Grid {
    TableView view;
    TableColumn* title = view.addColumn(QStringLiteral("colTitle"), QStringLiteral("Title"), 100);
    TableColumn* category = view.addColumn(QStringLiteral("colCat"), QStringLiteral("Category"),
                                           100, TableColumn::Kind::Text, true);

    // Each row's title is "row N". The view is shown and focused so that key events reach it.
    explicit Grid(int rows) {
        view.resize(300, 300);
        for (int row = 0; row < rows; ++row) {
            view.appendRecord();
            view.setValue(row, title, QStringLiteral("row %1").arg(row));
        }
        view.show();
        view.activateWindow();
        view.setFocus();
    }
    // The point is in viewport coordinates, which is why the mouse events go to the viewport.
    QPoint centre(int row, const TableColumn* column) const {
        return view.visualRect(view.model()->index(row, column->index())).center();
    }
    // Press, release and the double-click, as the desktop delivers them.
    void doubleClick(int row, const TableColumn* column) {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, centre(row, column));
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, centre(row, column));
    }
    // A cell editor is a QLineEdit under the viewport, so the count tells whether editing started.
    QList<QLineEdit*> editors() const { return view.viewport()->findChildren<QLineEdit*>(); }
};

} // namespace

class TestTableViewKeys : public QObject {
    Q_OBJECT
private slots:
    void doubleClickTakenOverOrLeftToTheGrid_data() {
        QTest::addColumn<bool>("handle");
        QTest::newRow("taken over") << true;
        QTest::newRow("left to the grid") << false;
    }
    void doubleClickTakenOverOrLeftToTheGrid() {
        QFETCH(bool, handle);
        Grid grid(2);
        QList<QPair<int, int>> clicked;
        // The signal passes the row, the column and a flag pointer; setting the flag claims the
        // double-click.
        QObject::connect(&grid.view, &TableView::cellDblClick,
                         [&](int row, int column, bool* handled) {
                             clicked.append({row, column});
                             *handled = handle;
                         });
        grid.doubleClick(1, grid.category);
        // Exactly one signal arrives, for row 1 and the category column's index.
        QCOMPARE(clicked, (QList<QPair<int, int>>{{1, grid.category->index()}}));
        // The grid edits an editable cell only when the receiver left the click to it.
        QCOMPARE(grid.editors().size(), handle ? 0 : 1);
    }

    void deleteKey_data() {
        QTest::addColumn<bool>("on");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("questions");
        QTest::addColumn<QStringList>("left");
        // The exact text of the one question a Delete asks.
        const QStringList question = {QStringLiteral("Delete record?")};
        // With keyboard deleting off, no question is asked and nothing is deleted.
        QTest::newRow("off") << false << Qt::KeyboardModifiers() << true << QStringList{}
                             << QStringList{"row 0", "row 1", "row 2"};
        QTest::newRow("yes") << true << Qt::KeyboardModifiers() << true << question
                             << QStringList{"row 0", "row 2"};
        // Ctrl+Delete behaves like a bare Delete.
        QTest::newRow("Ctrl, yes") << true << Qt::KeyboardModifiers(Qt::ControlModifier) << true
                                   << question << QStringList{"row 0", "row 2"};
        QTest::newRow("no") << true << Qt::KeyboardModifiers() << false << question
                            << QStringList{"row 0", "row 1", "row 2"};
        // Shift+Delete asks nothing and deletes nothing.
        QTest::newRow("Shift is another key")
            << true << Qt::KeyboardModifiers(Qt::ShiftModifier) << true << QStringList{}
            << QStringList{"row 0", "row 1", "row 2"};
    }
    void deleteKey() {
        QFETCH(bool, on);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, yes);
        QFETCH(QStringList, questions);
        QFETCH(QStringList, left);
        // ScriptedDialogs answers message boxes from a queue and records their texts.
        ScriptedDialogs dialogs;
        Grid grid(3);
        grid.view.setKeyboardDeleting(on);
        // Row 1 is the one a confirmed Delete removes, leaving "row 0" and "row 2".
        grid.view.setFocusedRecordIndex(1);
        // The answer is queued even for cases where no box appears; boxTexts then stays empty.
        dialogs.answerNext(yes ? BoxResult::Yes : BoxResult::No);
        QTest::keyClick(&grid.view, Qt::Key_Delete, modifiers);
        QCOMPARE(dialogs.boxTexts(), questions);
        QStringList rows;
        for (int row = 0; row < grid.view.recordCount(); ++row)
            rows << grid.view.value(row, grid.title).toString();
        QCOMPARE(rows, left);
    }

    // Enter in a cell editor reaches the grid while the edit is still pending; the grid's
    // handler commits it first and then reads the cell.
    void enterInAnEditorReachesTheGrid() {
        Grid grid(1);
        QStringList seenOnEnter;
        // Stands in for the grid's Enter handler. On Return it commits the edit, reads the cell
        // and consumes the key.
        struct EnterWatch : QObject {
            Grid* grid;
            QStringList* seen;
            EnterWatch(Grid* g, QStringList* s) : grid(g), seen(s) {}
            bool eventFilter(QObject*, QEvent* event) override {
                if (event->type() == QEvent::KeyPress &&
                    static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return) {
                    // Without this commit, the typed text would still be only in the editor, and
                    // the read would miss it.
                    grid->view.commitPendingEdit();
                    *seen << grid->view.value(0, grid->category).toString();
                    return true;
                }
                return false;
            }
        } watch(&grid, &seenOnEnter);
        grid.view.installEventFilter(&watch);
        const QModelIndex cell = grid.view.model()->index(0, grid.category->index());
        grid.view.setCurrentIndex(cell);
        grid.view.edit(cell);
        // Waits, processing events, until the editor exists.
        QTRY_COMPARE(grid.editors().size(), 1);
        QLineEdit* editor = grid.editors().front();
        editor->setFocus();
        QTest::keyClicks(editor, QStringLiteral("Travel"));
        QTest::keyClick(editor, Qt::Key_Return);
        // Exactly one Return reached the filter, and it saw the committed text.
        QCOMPARE(seenOnEnter, QStringList{QStringLiteral("Travel")});
        // The editor closes after Enter.
        QTRY_VERIFY(grid.editors().isEmpty());
        QCOMPARE(grid.view.value(0, grid.category).toString(), QStringLiteral("Travel"));
    }

    // Escape still throws the edit away, and says nothing to the grid.
    void escapeInAnEditorDiscards() {
        Grid grid(1);
        grid.view.setValue(0, grid.category, QStringLiteral("Food"));
        const QModelIndex cell = grid.view.model()->index(0, grid.category->index());
        grid.view.setCurrentIndex(cell);
        grid.view.edit(cell);
        QTRY_COMPARE(grid.editors().size(), 1);
        QLineEdit* editor = grid.editors().front();
        // Everything is selected so that the typing replaces "Food".
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("Drinks"));
        QTest::keyClick(editor, Qt::Key_Escape);
        QTRY_VERIFY(grid.editors().isEmpty());
        // Escape leaves the stored value untouched.
        QCOMPARE(grid.view.value(0, grid.category).toString(), QStringLiteral("Food"));
    }

    void commitPendingEdit() {
        Grid grid(1);
        // With no editor open, the call changes nothing.
        grid.view.commitPendingEdit(); // nothing is being edited: nothing happens
        const QModelIndex cell = grid.view.model()->index(0, grid.category->index());
        grid.view.setCurrentIndex(cell);
        grid.view.edit(cell);
        QTRY_COMPARE(grid.editors().size(), 1);
        QLineEdit* editor = grid.editors().front();
        editor->setFocus();
        QTest::keyClicks(editor, QStringLiteral("Arts"));
        // The commit stores the editor's text at once; the editor itself closes later, hence the
        // wait below.
        grid.view.commitPendingEdit();
        QCOMPARE(grid.view.value(0, grid.category).toString(), QStringLiteral("Arts"));
        QTRY_VERIFY(grid.editors().isEmpty());
    }
};

QTEST_MAIN(TestTableViewKeys)
#include "tst_table_view_keys.moc"
