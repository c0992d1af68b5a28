/*
 * Declares the grouping layer: a two-level item model whose top rows are groups and whose children
 * are the source's records, with index mapping in both directions, kept current by a reset relay
 * on the source.
 */
#pragma once

// The grouping layer of a record grid.

#include <QAbstractItemModel>
#include <QPointer>
#include <QString>

#include "platform/grid/SourceResetRelay.h"

#include <vector>

namespace platform {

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
        // The shown text that both keys and names the group.
        QString text;
        std::vector<int> rows; // source rows in source order
    };
    void rebuild();
    void onSourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                             const QList<int>& roles);

    // Held as a QPointer so that a deleted source reads as null.
    QPointer<QAbstractItemModel> m_source;
    // -1 means no grouping, which gives an empty model.
    int m_groupColumn = -1;
    std::vector<Group> m_groups;
    // Source row to index in m_groups, rebuilt with the groups.
    std::vector<int> m_groupOfRow;
    // Source row to its position within its group's rows; this is the record row's row number in
    // this model.
    std::vector<int> m_posOfRow;
    // Turns the source's structural signals into a reset around rebuild, and tells
    // onSourceDataChanged when one is under way.
    SourceResetRelay m_sourceResets;
};

} // namespace platform
