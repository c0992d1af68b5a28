#pragma once

// The table model of a record grid: the query's in-memory rows, one model column per grid
// column, by field name.

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QString>

#include <vector>

namespace platform {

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
    Query* query() const;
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

} // namespace platform
