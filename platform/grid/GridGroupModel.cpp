/*
 * Builds a two-level tree over a flat source model, with one top-level group row per distinct
 * shown text of the group column and the matching source rows as its children. rebuild fills
 * m_groups and two reverse lookups, m_groupOfRow and m_posOfRow, so that mapToSource and
 * mapFromSource are plain vector reads in both directions. Structural changes in the source reach
 * this layer through SourceResetRelay as a reset that wraps rebuild. dataChanged is forwarded row
 * by row, except when it covers the group column, which forces a full rebuild.
 */
#include "platform/grid/GridGroupModel.h"

#include "platform/dataset/DatasetRows.h"
#include "platform/grid/QueryTableModel.h"

#include <QHash>

#include <algorithm>

namespace platform {

// Group rows carry internal id 0; a record row carries its group's number + 1.

GridGroupModel::GridGroupModel(QObject* parent) : QAbstractItemModel(parent) {}

// The whole swap sits inside one reset, so views never see the old groups over the new source. The
// relay is stopped and the old source's connections to this object are dropped before the new
// source is attached. A null source gives an empty model.
void GridGroupModel::setSourceModel(QAbstractItemModel* source) {
    beginResetModel();
    m_sourceResets.stop();
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        m_sourceResets.follow(
            source, this,
            {[this] { beginResetModel(); }, [this] { rebuild(); }, [this] { endResetModel(); }});
        connect(source, &QAbstractItemModel::dataChanged, this,
                &GridGroupModel::onSourceDataChanged);
    }
    rebuild();
    endResetModel();
}

// Column -1, or any column at or past the source's column count, gives no groups, so the model
// shows no rows at all.
void GridGroupModel::setGroupColumn(int column) {
    beginResetModel();
    m_groupColumn = column;
    rebuild();
    endResetModel();
}

void GridGroupModel::rebuild() {
    m_groups.clear();
    m_groupOfRow.clear();
    m_posOfRow.clear();
    // Leaving all three vectors empty makes mapFromSource return an invalid index for every source
    // row.
    if (!m_source || m_groupColumn < 0 || m_groupColumn >= m_source->columnCount())
        return;
    const int rows = m_source->rowCount();
    QHash<QString, int> byText;
    std::vector<QVariant> groupKeys;
    // Groups are keyed by shown text rather than raw value, so values that display alike share a
    // group, and groupKeys keeps the first raw value of each group for ordering. For example, keys
    // "x", "y", "x" give byText {"x":0, "y":1}, groups[0].rows {0,2} and groups[1].rows {1}.
    for (int r = 0; r < rows; ++r) {
        const QVariant key = m_source->index(r, m_groupColumn).data(QueryTableModel::RawValueRole);
        const QString text = shownText(key);
        auto it = byText.constFind(text);
        if (it == byText.constEnd()) {
            it = byText.insert(text, static_cast<int>(m_groups.size()));
            m_groups.push_back(Group{text, {}});
            groupKeys.push_back(key);
        }
        m_groups[static_cast<size_t>(it.value())].rows.push_back(r);
    }
    // Groups in ascending order of their value; names differing only in letter case stay
    // separate groups, capitals first.
    std::vector<int> order(m_groups.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    // Indices are sorted instead of the groups themselves so that groupKeys stays aligned with the
    // original group numbers. The text tiebreak settles the order whenever compareShownValues
    // reports two keys as equal.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = compareShownValues(groupKeys[static_cast<size_t>(a)],
                                         groupKeys[static_cast<size_t>(b)]);
        if (c != 0)
            return c < 0;
        return m_groups[static_cast<size_t>(a)].text < m_groups[static_cast<size_t>(b)].text;
    });
    std::vector<Group> sorted;
    sorted.reserve(m_groups.size());
    // After the swap, the numbers stored in byText no longer match m_groups, but byText is not
    // read again.
    for (int i : order)
        sorted.push_back(std::move(m_groups[static_cast<size_t>(i)]));
    m_groups.swap(sorted);

    // Every source row was placed in exactly one group by the loop above, so no entry stays -1
    // here. For example, groups ordered as G0 {0,2} and G1 {1} give m_groupOfRow {0,1,0} and
    // m_posOfRow {0,0,1}.
    m_groupOfRow.assign(static_cast<size_t>(rows), -1);
    m_posOfRow.assign(static_cast<size_t>(rows), -1);
    for (size_t g = 0; g < m_groups.size(); ++g) {
        const auto& members = m_groups[g].rows;
        for (size_t p = 0; p < members.size(); ++p) {
            m_groupOfRow[static_cast<size_t>(members[p])] = static_cast<int>(g);
            m_posOfRow[static_cast<size_t>(members[p])] = static_cast<int>(p);
        }
    }
}

void GridGroupModel::onSourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                         const QList<int>& roles) {
    // A reset is already under way and will rebuild anyway, so the per-cell forwarding would be
    // wasted work.
    if (m_sourceResets.resetting())
        return;
    if (topLeft.column() <= m_groupColumn && m_groupColumn <= bottomRight.column()) {
        // A record may have changed its group.
        beginResetModel();
        rebuild();
        endResetModel();
        return;
    }
    // Neighbouring source rows can fall into different groups, so each row is mapped on its own.
    // When no grouping is active, mapFromSource is invalid for every row and nothing is emitted.
    for (int r = topLeft.row(); r <= bottomRight.row(); ++r) {
        const QModelIndex first = mapFromSource(m_source->index(r, topLeft.column()));
        const QModelIndex last = mapFromSource(m_source->index(r, bottomRight.column()));
        if (first.isValid() && last.isValid())
            emit dataChanged(first, last, roles);
    }
}

bool GridGroupModel::isGroupRow(const QModelIndex& index) const {
    // Checking the model keeps an index from another model that also has internal id 0 from
    // counting as a group row.
    return index.isValid() && index.model() == this && index.internalId() == 0;
}

QModelIndex GridGroupModel::mapToSource(const QModelIndex& index) const {
    if (!m_source || !index.isValid() || index.internalId() == 0)
        return QModelIndex();
    // A record row's id minus one is its group number. For example, id 2 and row 1 map to the
    // second source row listed in group 1. The bounds checks turn stale indexes into invalid ones.
    const auto g = static_cast<size_t>(index.internalId() - 1);
    if (g >= m_groups.size() || index.row() >= static_cast<int>(m_groups[g].rows.size()))
        return QModelIndex();
    return m_source->index(m_groups[g].rows[static_cast<size_t>(index.row())], index.column());
}

QModelIndex GridGroupModel::mapFromSource(const QModelIndex& sourceIndex) const {
    if (!sourceIndex.isValid())
        return QModelIndex();
    const auto r = static_cast<size_t>(sourceIndex.row());
    if (r >= m_groupOfRow.size() || m_groupOfRow[r] < 0)
        return QModelIndex();
    // The row is the position inside the group, and the group number is carried in the internal id
    // rather than in a parent index.
    return createIndex(m_posOfRow[r], sourceIndex.column(),
                       static_cast<quintptr>(m_groupOfRow[r] + 1));
}

QModelIndex GridGroupModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column < 0 || column >= columnCount())
        return QModelIndex();
    if (!parent.isValid()) {
        if (row >= groupCount())
            return QModelIndex();
        // Top-level rows are groups and carry id 0. Children of group row 3 carry id 4.
        return createIndex(row, column, quintptr(0));
    }
    if (parent.internalId() != 0 || parent.row() >= groupCount())
        return QModelIndex();
    if (row >= static_cast<int>(m_groups[static_cast<size_t>(parent.row())].rows.size()))
        return QModelIndex();
    return createIndex(row, column, static_cast<quintptr>(parent.row() + 1));
}

QModelIndex GridGroupModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == 0)
        return QModelIndex();
    // The parent is always placed in column 0, because the children are only reported under column
    // 0 of a group row (see rowCount).
    return createIndex(static_cast<int>(child.internalId() - 1), 0, quintptr(0));
}

int GridGroupModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return groupCount();
    // Record rows, and columns other than 0 of a group row, report no children.
    if (parent.internalId() != 0 || parent.column() != 0 || parent.row() >= groupCount())
        return 0;
    return static_cast<int>(m_groups[static_cast<size_t>(parent.row())].rows.size());
}

int GridGroupModel::columnCount(const QModelIndex&) const {
    return m_source ? m_source->columnCount() : 0;
}

QVariant GridGroupModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return QVariant();
    // Record rows pass every role through to their source cell.
    if (index.internalId() != 0)
        return mapToSource(index).data(role);
    if (index.row() >= groupCount() || index.column() != 0 || role != Qt::DisplayRole)
        return QVariant();
    const Group& g = m_groups[static_cast<size_t>(index.row())];
    const QString caption = m_source->headerData(m_groupColumn, Qt::Horizontal).toString();
    // Group rows only show display text, in column 0. For example, caption "City" and text "Oslo"
    // give "City : Oslo".
    return QStringLiteral("%1 : %2").arg(caption, g.text);
}

QVariant GridGroupModel::headerData(int section, Qt::Orientation orientation, int role) const {
    return m_source ? m_source->headerData(section, orientation, role) : QVariant();
}

Qt::ItemFlags GridGroupModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Group rows lack ItemNeverHasChildren, unlike record cells, so the view can expand them.
    if (index.internalId() == 0)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return QueryTableModel::cellFlags();
}

} // namespace platform
