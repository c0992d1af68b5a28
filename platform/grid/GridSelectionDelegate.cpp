#include "platform/grid/GridSelectionDelegate.h"

#include "platform/grid/DBGrid.h"

#include <QHeaderView>
#include <QPainter>

namespace platform {

GridSelectionDelegate::GridSelectionDelegate(DBGrid* grid)
    : QStyledItemDelegate(grid), m_grid(grid) {}

void GridSelectionDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    QStyleOptionViewItem plain(option);
    // The coloured row is the focus mark; a style's focus frame would tint it.
    plain.state &= ~QStyle::State_HasFocus;
    const QColor color = m_grid->selectionColor();
    fillSelectedCell(painter, plain, color);
    QStyledItemDelegate::paint(painter, plain, index);
    // While the keyboard is in the grid its row wears a frame, so that Tab visibly lands
    // here.
    if ((option.state & QStyle::State_Selected) && m_grid->hasFocus()) {
        const QRect r = option.rect;
        painter->save();
        painter->setPen(
            (color.isValid() ? color : option.palette.color(QPalette::Highlight)).darker(170));
        painter->drawLine(r.topLeft(), r.topRight());
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        const QHeaderView* header = m_grid->header();
        if (header->visualIndex(index.column()) == 0 ||
            m_grid->isFirstColumnSpanned(index.row(), index.parent()))
            painter->drawLine(r.topLeft(), r.bottomLeft());
        if (header->visualIndex(index.column()) == header->count() - 1 ||
            m_grid->isFirstColumnSpanned(index.row(), index.parent()))
            painter->drawLine(r.topRight(), r.bottomRight());
        painter->restore();
    }
}

} // namespace platform
