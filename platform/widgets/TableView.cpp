/*
 * Implements the record grid. TableView owns a QStandardItemModel until showRows swaps in an
 * outside model. TableColumn objects tie a name to a column index and forward width and visibility
 * to the view. CellDelegate paints each cell by its column's kind. Rows are added, read and
 * written by index through whichever model m_model points at, and appended rows of the grid's own
 * model get editable flags from their columns. Because m_ownCells is null after showRows, columns
 * added later only set header data on the outside model, which must already have them.
 */
#include "platform/widgets/TableView.h"

#include "platform/core/Dialogs.h"
#include "platform/widgets/LookAndFeel.h"
#include "platform/widgets/RowSelection.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

namespace platform {

namespace {

// Cell painting per column kind, without a focus rectangle.
class CellDelegate : public QStyledItemDelegate {
public:
    // Keeps the view so each paint can look up the kind of the cell's column.
    CellDelegate(const TableView* view, QObject* parent)
        : QStyledItemDelegate(parent), m_view(view) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt(option);
        opt.state &= ~QStyle::State_HasFocus;
        // The fill comes first, so everything painted after it draws the cell as unselected over
        // the highlight.
        fillSelectedCell(painter, opt, opt.palette.color(QPalette::Active, QPalette::Highlight));
        // value() returns null for an index past the list, so a model column without a TableColumn
        // is painted as text.
        const TableColumn* column = m_view->columns().value(index.column());
        if (!column || column->kind() != TableColumn::Kind::Image) {
            if (column && column->kind() == TableColumn::Kind::Memo) {
                opt.features |= QStyleOptionViewItem::WrapText;
                opt.displayAlignment = Qt::AlignLeft | Qt::AlignTop;
            }
            QStyledItemDelegate::paint(painter, opt, index);
            return;
        }
        // For an image the style paints only the cell background: text and icon are cleared so the
        // picture is drawn by hand below.
        initStyleOption(&opt, index);
        opt.text.clear();
        opt.icon = QIcon();
        opt.features &= ~QStyleOptionViewItem::HasDecoration;
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : nullptr;
        if (style)
            style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        const QImage image = index.data(Qt::DisplayRole).value<QImage>();
        if (image.isNull())
            return;
        const QRect area = opt.rect.adjusted(1, 1, -1, -1);
        QSize size = image.size();
        // Only large pictures shrink, never small ones grow; e.g. 200x100 into a 48x30 area scales
        // to 48x24, kept in proportion.
        if (size.width() > area.width() || size.height() > area.height())
            size.scale(area.size(), Qt::KeepAspectRatio);
        QRect target(QPoint(0, 0), size);
        target.moveCenter(area.center());
        // save and restore keep the smooth-transform hint from reaching cells painted later.
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(target, image);
        painter->restore();
    }

private:
    const TableView* m_view;
};

} // namespace

TableColumn::TableColumn(TableView* view, int index, const QString& caption, Kind kind,
                         bool editable)
    : QObject(view), m_view(view), m_index(index), m_caption(caption), m_kind(kind),
      m_editable(editable) {}

// Raising the minimum widens a narrower column at once; lowering it leaves the width as it is.
void TableColumn::setMinWidth(int width) {
    m_minWidth = width;
    if (this->width() < width)
        setWidth(width);
}

int TableColumn::width() const {
    return m_view->columnWidth(m_index);
}

void TableColumn::setWidth(int width) {
    m_view->setColumnWidth(m_index, std::max(width, m_minWidth));
}

bool TableColumn::isVisible() const {
    return !m_view->isColumnHidden(m_index);
}

void TableColumn::setVisible(bool visible) {
    m_view->setColumnHidden(m_index, !visible);
}

// m_ownCells and m_model start as the same object; m_ownCells goes null once an outside model is
// shown.
TableView::TableView(QWidget* parent)
    : QTableView(parent), m_model(new QStandardItemModel(this)),
      m_ownCells(static_cast<QStandardItemModel*>(m_model)) {
    setModel(m_model);
    setItemDelegate(new CellDelegate(this, this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The selected row looks as in the record grid: its pale colour, the text unchanged.
    setRowSelectionColor(this, gridSelectionColor());
    setSortingEnabled(false);
    // Tab leaves the grid for the next control; the arrow keys move between cells.
    setTabKeyNavigation(false);
    setWordWrap(true);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Keeps the minimum when the user drags a header edge. Setting the minimum emits
    // sectionResized again, but with the minimum, which passes the check, so it does not loop.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int index, int, int newSize) {
                const TableColumn* column = m_columns.value(index);
                if (column && newSize < column->minWidth())
                    setColumnWidth(index, column->minWidth());
            });
}

// Null or the model already shown is ignored. setModel runs before the delete so the view no
// longer uses the own model when it goes.
void TableView::showRows(QAbstractItemModel* rows) {
    if (!rows || rows == m_model)
        return;
    setModel(rows);
    delete m_ownCells;
    m_ownCells = nullptr;
    m_model = rows;
}

TableColumn* TableView::addColumn(const QString& name, const QString& caption, int width,
                                  TableColumn::Kind kind, bool editable) {
    // The index is the number of columns so far: the first column is 0, the third 2.
    const int index = int(m_columns.size());
    auto* column = new TableColumn(this, index, caption, kind, editable);
    column->setObjectName(name);
    m_columns.append(column);
    // Only the grid's own model grows here.
    if (m_ownCells)
        m_ownCells->setColumnCount(index + 1);
    m_model->setHeaderData(index, Qt::Horizontal, caption);
    setColumnWidth(index, width);
    return column;
}

int TableView::recordCount() const {
    return m_model->rowCount();
}

int TableView::appendRecord() {
    // With an outside model, that model decides whether a row can be inserted; -1 when it refuses.
    if (!m_ownCells) {
        const int row = m_model->rowCount();
        return m_model->insertRows(row, 1) ? row : -1;
    }
    // One empty item per column, editable only where the column is. An empty item yields an
    // invalid value, so hasValue is false until set.
    QList<QStandardItem*> items;
    for (const TableColumn* column : m_columns) {
        auto* item = new QStandardItem;
        Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
        if (column->editable())
            flags |= Qt::ItemIsEditable;
        item->setFlags(flags);
        items << item;
    }
    m_ownCells->appendRow(items);
    const int row = m_model->rowCount() - 1;
    // Gives the row an empty header caption in place of the default row number.
    m_model->setHeaderData(row, Qt::Vertical, QString());
    return row;
}

void TableView::deleteRecord(int row) {
    if (row >= 0 && row < recordCount())
        m_model->removeRow(row);
}

void TableView::clearRecords() {
    m_model->removeRows(0, m_model->rowCount());
}

QVariant TableView::value(int row, const TableColumn* column) const {
    if (!column || row < 0 || row >= recordCount())
        return QVariant();
    // A cell never set returns an invalid QVariant, which is how an empty cell differs from an
    // empty string.
    return m_model->index(row, column->index()).data(Qt::DisplayRole);
}

void TableView::setValue(int row, const TableColumn* column, const QVariant& value) {
    if (!column || row < 0 || row >= recordCount())
        return;
    // In the grid's own model EditRole and DisplayRole share one value, so value() reads back what
    // was set here.
    m_model->setData(m_model->index(row, column->index()), value, Qt::EditRole);
}

bool TableView::hasValue(int row, const TableColumn* column) const {
    return value(row, column).isValid();
}

int TableView::focusedRecordIndex() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

// An out-of-range row clears the current cell; otherwise the first visible column is chosen so the
// current cell is never on a hidden column.
void TableView::setFocusedRecordIndex(int row) {
    if (row < 0 || row >= recordCount()) {
        setCurrentIndex(QModelIndex());
        return;
    }
    int column = 0;
    while (column < int(m_columns.size()) && isColumnHidden(column))
        ++column;
    setCurrentIndex(m_model->index(row, column));
}

// Only the outermost begin disables painting; e.g. begin, begin, end, end repaints once, at the
// second end.
void TableView::beginUpdate() {
    if (m_updateDepth++ == 0)
        setUpdatesEnabled(false);
}

void TableView::endUpdate() {
    // An endUpdate without a matching begin is ignored, so the depth never goes below zero.
    if (m_updateDepth > 0 && --m_updateDepth == 0) {
        setUpdatesEnabled(true);
        viewport()->update();
    }
}

// Nothing happens unless a cell editor is open.
void TableView::commitPendingEdit() {
    if (state() != QAbstractItemView::EditingState)
        return;
    // The cell editor is the visible widget the grid put on its viewport.
    const QList<QWidget*> children =
        viewport()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* editor : children) {
        if (editor->isHidden())
            continue;
        // Writes first, then closes with NoHint so focus does not move to another cell.
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
        return;
    }
}

void TableView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // Only a left double-click on a cell is offered to receivers; handled stays false unless one
    // sets it.
    if (index.isValid() && event->button() == Qt::LeftButton) {
        bool handled = false;
        emit cellDblClick(index.row(), index.column(), &handled);
        if (handled) {
            event->accept();
            return;
        }
    }
    QTableView::mouseDoubleClickEvent(event);
}

void TableView::keyPressEvent(QKeyEvent* event) {
    // Ctrl and keypad flags are ignored, so Delete, Ctrl+Delete and keypad Delete all count, while
    // Shift or Alt passes the key on.
    const Qt::KeyboardModifiers extra =
        event->modifiers() & ~(Qt::ControlModifier | Qt::KeypadModifier);
    if (m_keyboardDeleting && event->key() == Qt::Key_Delete && extra == Qt::NoModifier) {
        // The key is taken even with no focused row or a "no" answer, so the base class never sees
        // it.
        event->accept();
        const int row = focusedRecordIndex();
        if (row >= 0 && askYesNo(QStringLiteral("Delete record?")))
            deleteRecord(row);
        return;
    }
    QTableView::keyPressEvent(event);
}

} // namespace platform
