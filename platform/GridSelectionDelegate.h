#pragma once

#include <QStyledItemDelegate>

namespace platform {

class DBGrid;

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
