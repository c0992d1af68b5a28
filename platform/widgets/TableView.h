#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTableView>
#include <QVariant>

class QAbstractItemModel;
class QStandardItemModel;

namespace platform {

class TableView;

// One column of a TableView, an object of its own so that it carries a name.
class TableColumn : public QObject {
    Q_OBJECT
public:
    enum class Kind {
        Text,
        Memo, // several lines, wrapped
        Image // a picture, centred and scaled down to fit
    };

    int index() const { return m_index; }
    QString caption() const { return m_caption; }
    Kind kind() const { return m_kind; }
    bool editable() const { return m_editable; }
    int minWidth() const { return m_minWidth; }
    void setMinWidth(int width);
    int width() const;
    // Kept at the minimum width at least.
    void setWidth(int width);
    bool isVisible() const;
    void setVisible(bool visible);

private:
    friend class TableView;
    TableColumn(TableView* view, int index, const QString& caption, Kind kind, bool editable);

    TableView* m_view;
    int m_index;
    QString m_caption;
    Kind m_kind;
    bool m_editable;
    int m_minWidth = 0;
};

// A grid whose rows the program adds and removes itself. A cell either holds a value (a text,
// an empty one included, or a picture) or holds nothing. Whole rows are selected, one at a
// time; the user cannot sort. The grid keeps its cells itself unless it is given a model of
// the program's own to show.
class TableView : public QTableView {
    Q_OBJECT
public:
    explicit TableView(QWidget* parent = nullptr);

    // Shows rows that `rows` keeps, in place of the grid's own cells; before any column is
    // added. The model names which cells may be edited, and takes the column captions the
    // grid gives it.
    void showRows(QAbstractItemModel* rows);

    TableColumn* addColumn(const QString& name, const QString& caption, int width,
                           TableColumn::Kind kind = TableColumn::Kind::Text, bool editable = false);
    QList<TableColumn*> columns() const { return m_columns; }

    int recordCount() const;
    // Appends an empty row and returns its index.
    int appendRecord();
    void deleteRecord(int row);
    void clearRecords();

    // An invalid QVariant for a cell that holds nothing.
    QVariant value(int row, const TableColumn* column) const;
    void setValue(int row, const TableColumn* column, const QVariant& value);
    bool hasValue(int row, const TableColumn* column) const;

    // -1 when no row has the focus.
    int focusedRecordIndex() const;
    void setFocusedRecordIndex(int row);

    // Nested; the grid repaints once, at the outermost end.
    void beginUpdate();
    void endUpdate();

    // Writes what the cell editor holds into its cell and closes it; nothing when no cell is
    // being edited.
    void commitPendingEdit();

    // The Delete key (also with Ctrl) deletes the focused row once the user confirms
    // "Delete record?". Off unless switched on.
    void setKeyboardDeleting(bool on) { m_keyboardDeleting = on; }

signals:
    // A double-click on a cell. A receiver that sets *handled keeps the grid from starting
    // its own cell editing.
    void cellDblClick(int row, int column, bool* handled);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QAbstractItemModel* m_model;
    QStandardItemModel* m_ownCells; // null while another model is shown
    QList<TableColumn*> m_columns;
    int m_updateDepth = 0;
    bool m_keyboardDeleting = false;
};

} // namespace platform
