#pragma once

// A read-only record grid bound to a Query: a table model that reads the query's in-memory
// rows (QueryTableModel.h), a sorting layer (GridSortProxy.h), an optional grouping layer
// (GridGroupModel.h), and a tree view that keeps its focused row and the query's current
// record in step.

#include <QColor>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QTreeView>

#include "platform/grid/GridGroupModel.h"
#include "platform/grid/GridSortProxy.h"
#include "platform/grid/QueryTableModel.h"

class QMenu;

namespace platform {

class DataSource;
class Query;

class DBGrid : public QTreeView {
    Q_OBJECT
public:
    explicit DBGrid(QWidget* parent = nullptr);

    // Follows the data source's data set.
    void setDataSource(DataSource* source);
    void setQuery(Query* query);
    Query* query() const { return m_model->query(); }

    void setColumns(const QList<GridColumn>& columns);
    QueryTableModel* tableModel() const { return m_model; }
    GridGroupModel* groupModel() const { return m_group; }

    // Rows are sorted by this field whenever they are loaded.
    void setSortField(const QString& fieldName, Qt::SortOrder order = Qt::AscendingOrder);

    // The one field the user may group by; empty allows none.
    void setGroupableField(const QString& fieldName);
    // Refuses (returns false) any field but the groupable one.
    bool groupBy(const QString& fieldName);
    void removeGrouping();
    QString groupedField() const { return m_groupedField; }
    bool isGrouped() const { return !m_groupedField.isEmpty(); }

    // Background of the selected row; its text keeps the normal text colour.
    void setSelectionColor(const QColor& color);
    QColor selectionColor() const { return m_selectionColor; }

    // Shown on a right-click in the rows; the caller may use its aboutToShow signal.
    void setPopupMenu(QMenu* menu) { m_popup = menu; }

    // The header's menu for a column ("Group by this column", "Remove grouping"), or nullptr
    // when the column offers none. The caller owns the menu.
    QMenu* createHeaderMenu(int column, QWidget* parent = nullptr);

    // Query row behind a view index (-1 for a group row), and the view index of a query row.
    int queryRowOf(const QModelIndex& viewIndex) const;
    QModelIndex viewIndexOf(int queryRow) const;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    // The focused row is framed while the grid has the keyboard focus.
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void updateGeometries() override;

private:
    // The columns at their designed widths, the width beyond them shared alike by every column
    // but the groupable one (the last takes what rounding leaves). Once the user has sized a
    // column by hand the widths are the user's.
    void shareSpareWidth();
    void followQuery(int row);
    void applyColumnWidths();
    void attachViewModel(QAbstractItemModel* model);
    void showHeaderMenu(const QPoint& pos);
    void spanGroupRows();

    QueryTableModel* m_model;
    GridSortProxy* m_sort;
    GridGroupModel* m_group;
    QPointer<QMenu> m_popup;
    QPointer<DataSource> m_dataSource;
    QString m_sortField;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QString m_groupableField;
    QString m_groupedField;
    QColor m_selectionColor;
    bool m_syncing = false;
    bool m_sizing = false;
    bool m_sizedByUser = false;
};

} // namespace platform
