#pragma once

#include "platform/widgets/RowSelection.h"

#include <QStyledItemDelegate>

namespace platform {

class DBGrid;

// Paints the selected row's background in the grid's own colour and its text as on any other
// row; styles tint or shade the palette's highlight on their own.
class GridSelectionDelegate : public QStyledItemDelegate {
public:
    explicit GridSelectionDelegate(DBGrid* grid);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    DBGrid* m_grid;
};

} // namespace platform
