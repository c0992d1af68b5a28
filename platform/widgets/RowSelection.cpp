/*
 * Gives selected cells one exact fill colour and then lets the style draw them as unselected, so
 * the text keeps its normal colour.
 */
#include "platform/widgets/RowSelection.h"

#include <QPainter>

namespace platform {

void fillSelectedCell(QPainter* painter, QStyleOptionViewItem& option, const QColor& color) {
    if (!(option.state & QStyle::State_Selected) || !color.isValid())
        return;
    painter->fillRect(option.rect, color);
    option.state &= ~QStyle::State_Selected;
}

void RowSelectionDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    // A copy, since option is const; focus is cleared so no focus rectangle is drawn over the
    // fill.
    QStyleOptionViewItem plain(option);
    plain.state &= ~QStyle::State_HasFocus;
    fillSelectedCell(painter, plain, option.palette.color(QPalette::Active, QPalette::Highlight));
    QStyledItemDelegate::paint(painter, plain, index);
}

} // namespace platform
