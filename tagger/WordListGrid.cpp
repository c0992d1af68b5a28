/*
 * Edits lists of text rows in a grid. A table view is stacked over a sorting proxy, which sits
 * over a plain row model. Callers add, replace and remove rows through the model by model row. The
 * view's "shown" methods work in the proxy's sorted order, the one the user sees, so a row number
 * must be mapped between the two. Edits made in place go to setData on the model, and the proxy's
 * dynamic sorting then moves the edited row to its new place.
 */
#include "tagger/WordListGrid.h"

#include "platform/widgets/LookAndFeel.h"
#include "platform/widgets/RowSelection.h"
#include "tagger/WordLists.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace tagger {

WordListModel::WordListModel(const QStringList& headers, QObject* parent)
    : QAbstractTableModel(parent), m_headers(headers) {}

// A reset makes attached views drop their current index and selection.
void WordListModel::setRows(const QList<QStringList>& rows) {
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

// The number returned is a model row; shownRowOf gives where the proxy placed it.
int WordListModel::appendRow(const QStringList& cells) {
    const int row = int(m_rows.size());
    beginInsertRows(QModelIndex(), row, row);
    m_rows.append(cells);
    endInsertRows();
    return row;
}

void WordListModel::removeRowAt(int row) {
    if (row < 0 || row >= m_rows.size())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.removeAt(row);
    endRemoveRows();
}

QString WordListModel::cell(int row, int column) const {
    if (row < 0 || row >= m_rows.size())
        return {};
    // value() yields an empty string past the row's last cell, so a short row shows blanks.
    return m_rows.at(row).value(column);
}

int WordListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int WordListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_headers.size());
}

QVariant WordListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return cell(index.row(), index.column());
}

bool WordListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Rows are never added here. A short row is padded with empty cells up to the edited column,
    // so any column can take text.
    if (!index.isValid() || role != Qt::EditRole || index.row() >= m_rows.size())
        return false;
    QStringList& row = m_rows[index.row()];
    while (row.size() <= index.column())
        row.append(QString());
    row[index.column()] = value.toString();
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

QVariant WordListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_headers.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags WordListModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Every valid cell can be edited in place.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

WordListSortProxy::WordListSortProxy(QObject* parent) : QSortFilterProxyModel(parent) {
    // With dynamic sorting, an edit or an appended row is re-sorted at once, once a sort column is
    // set.
    setDynamicSortFilter(true);
}

bool WordListSortProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    return compareWords(left.data().toString(), right.data().toString()) < 0;
}

WordListView::WordListView(const QStringList& headers, const QList<int>& widths, bool userSortable,
                           QWidget* parent)
    : QTableView(parent), m_rows(new WordListModel(headers, this)),
      m_sorted(new WordListSortProxy(this)) {
    m_sorted->setSourceModel(m_rows);
    setModel(m_sorted);
    verticalHeader()->hide();
    // Row height follows the font, plus 6 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    // Only the columns given a width are sized; the rest keep the default.
    for (int column = 0; column < widths.size(); ++column)
        setColumnWidth(column, widths.at(column));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    platform::setRowSelectionColor(this, platform::gridSelectionColor());
    setItemDelegate(new platform::RowSelectionDelegate(this));
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setWordWrap(false);
    // The indicator is set first so that setSortingEnabled sorts by column 0, ascending, from the
    // start.
    horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    if (userSortable) {
        setSortingEnabled(true);
    } else {
        // With header clicks off, one sort on column 0 fixes the order, and dynamic sorting then
        // keeps it.
        horizontalHeader()->setSectionsClickable(false);
        m_sorted->sort(0, Qt::AscendingOrder);
    }
}

int WordListView::shownRowCount() const {
    return m_sorted->rowCount();
}

QString WordListView::shownCell(int shownRow, int column) const {
    return m_sorted->index(shownRow, column).data().toString();
}

int WordListView::shownRowOf(int modelRow) const {
    // An out-of-range model row maps to an invalid index, so the result is -1.
    return m_sorted->mapFromSource(m_rows->index(modelRow, 0)).row();
}

int WordListView::findShown(int column, const QString& text) const {
    const int count = shownRowCount();
    for (int row = 0; row < count; ++row) {
        // The scan runs in shown order, so the match returned is the topmost one.
        if (sameTextIgnoringAZCase(shownCell(row, column), text))
            return row;
    }
    return -1;
}

void WordListView::focusShownRow(int shownRow) {
    const QModelIndex index = m_sorted->index(shownRow, 0);
    if (!index.isValid())
        return;
    setCurrentIndex(index);
    scrollTo(index);
}

int WordListView::focusedShownRow() const {
    // The current index belongs to the proxy, so its row is already a shown row.
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

void WordListView::keyPressEvent(QKeyEvent* event) {
    // Ctrl+Del takes the focused row away at once; the lists are only written by Save.
    if (event->key() == Qt::Key_Delete &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
        const QModelIndex current = currentIndex();
        if (current.isValid())
            m_rows->removeRowAt(m_sorted->mapToSource(current).row());
        // Accepting and returning without the base handler keeps the key from starting an edit,
        // even when no row is focused.
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

} // namespace tagger
