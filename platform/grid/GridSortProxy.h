#pragma once

// The sorting layer of a record grid.

#include <QAbstractProxyModel>

#include "platform/grid/SourceResetRelay.h"

#include <vector>

namespace platform {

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
    SourceResetRelay m_sourceResets;
    bool m_overQueryTable = false;
    // The source's other signals that the layer hears.
    QList<QMetaObject::Connection> m_connections;
};

} // namespace platform
