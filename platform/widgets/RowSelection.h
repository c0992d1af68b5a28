#pragma once

#include <QStyledItemDelegate>

namespace platform {

// The one look of a selected row in every grid: its background filled with `color` exactly
// (styles shade a highlight on their own) and its text drawn as on any other row. Clears the
// selection from `option` once painted; an invalid colour or an unselected cell is left alone.
void fillSelectedCell(QPainter* painter, QStyleOptionViewItem& option, const QColor& color);

// For a plain grid whose selection colour is its palette's highlight (setRowSelectionColor).
class RowSelectionDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

} // namespace platform
