#pragma once

// A read-only record grid bound to a Query: a table model that reads the query's in-memory
// rows, a sorting layer, an optional grouping layer, and a tree view that keeps its focused
// row and the query's current record in step.

#include <QAbstractItemModel>
#include <QAbstractProxyModel>
#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QTreeView>

#include <vector>

class QMenu;

namespace platform {

class DataSource;
class Query;

struct GridColumn {
    QString fieldName;
    QString caption;
    int width = 100;
};

class QueryTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The stored value of a cell (qint64, double, QString, QByteArray or null).
    static constexpr int RawValueRole = Qt::UserRole + 1;

    explicit QueryTableModel(QObject* parent = nullptr);

    void setQuery(Query* query);
    Query* query() const { return m_query; }
    void setColumns(const QList<GridColumn>& columns);
    const QList<GridColumn>& columns() const { return m_columns; }
    // Model column showing that field, or -1.
    int columnOfField(const QString& fieldName) const;
    // Whether the rows shown are the query's current result (not one it has moved past while
    // its controls were disabled, nor one still being read).
    bool showsCurrentResult() const;
    // The rows in the order of a model column (empty when the rows shown are not current).
    const std::vector<int>& rowOrder(int column, bool descending) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // What every cell is: enabled, selectable, without children.
    static Qt::ItemFlags cellFlags() {
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    }

private:
    void reload();
    void resolveFields();
    void onRowChanged(int row);

    QPointer<Query> m_query;
    QList<GridColumn> m_columns;
    std::vector<int> m_fieldIndex;
    // The row count the views were last told about; the query may run ahead of it while
    // its controls are disabled.
    int m_rows = 0;
    // The result those rows belong to; a later one shows blank until the views are told.
    quint64 m_generation = 0;
};

// Sorts by the stored values: numbers as numbers, text without regard to letter case; equal
// keys keep the engine's order (orderRows). Over a query's table model the order comes from
// the query, which works it out once per result, mostly while the rows are read.
class GridSortProxy : public QAbstractProxyModel {
    Q_OBJECT
public:
    explicit GridSortProxy(QObject* parent = nullptr);

    void setSourceModel(QAbstractItemModel* source) override;
    // Column -1 shows the engine's order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return m_column; }
    Qt::SortOrder sortOrder() const { return m_order; }

    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
    QModelIndex index(int row, int column,
                      const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void rebuild();
    void resort();
    void onSourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                             const QList<int>& roles);

    int m_column = -1;
    Qt::SortOrder m_order = Qt::AscendingOrder;
    std::vector<int> m_toSource;   // proxy row -> source row
    std::vector<int> m_fromSource; // source row -> proxy row
    bool m_resetting = false;
    bool m_overQueryTable = false;
    QList<QMetaObject::Connection> m_connections;
};

// Puts the sorted rows under one group row per distinct value of one column.
class GridGroupModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit GridGroupModel(QObject* parent = nullptr);

    void setSourceModel(QAbstractItemModel* source);
    void setGroupColumn(int column);
    int groupColumn() const { return m_groupColumn; }

    int groupCount() const { return static_cast<int>(m_groups.size()); }
    bool isGroupRow(const QModelIndex& index) const;
    QModelIndex mapToSource(const QModelIndex& index) const;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const;

    QModelIndex index(int row, int column,
                      const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Group {
        QString text;
        std::vector<int> rows; // source rows in source order
    };
    void rebuild();
    void onSourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                             const QList<int>& roles);

    QPointer<QAbstractItemModel> m_source;
    int m_groupColumn = -1;
    std::vector<Group> m_groups;
    std::vector<int> m_groupOfRow;
    std::vector<int> m_posOfRow;
    bool m_resetting = false;
};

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
    GridSortProxy* sortModel() const { return m_sort; }
    GridGroupModel* groupModel() const { return m_group; }

    // Rows are sorted by this field whenever they are loaded.
    void setSortField(const QString& fieldName, Qt::SortOrder order = Qt::AscendingOrder);
    QString sortField() const { return m_sortField; }

    // The one field the user may group by; empty allows none.
    void setGroupableField(const QString& fieldName);
    QString groupableField() const { return m_groupableField; }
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
    QMenu* popupMenu() const { return m_popup; }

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

private:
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
};

} // namespace platform
