/*
 * Keeps one row per batch picture as a fixed array of QVariant cells, one per Column, behind a Qt
 * table model. Every write, from setAnswer, clearAnswer or the grid's setData, goes through
 * setCells, which stores category texts in the agencies' spelling and emits dataChanged for the
 * written span. An invalid QVariant is a cell holding nothing, apart from an empty text; the row
 * readers turn both into empty text. Rows come from appendPicture or insertRows and leave through
 * removeRows, each inside the begin and end notifications that views rely on.
 */
#include "tagger/BatchList.h"

#include "common/AppPaths.h"
#include "tagger/Categories.h"

namespace tagger {

BatchList::BatchList(QObject* parent) : QAbstractTableModel(parent) {}

bool BatchList::isCategoryColumn(int column) {
    return column == AdobeCategoryColumn || column == ShutterCategory1Column ||
           column == ShutterCategory2Column;
}

// Invalid values pass unchanged, so clearing a category cell leaves it holding nothing rather than
// an empty name.
QVariant BatchList::stored(int column, const QVariant& value) {
    // Older answers and lists carry a misspelt category name the agency does not know; the
    // cell keeps the agency's spelling, so that the upload files need not mend it.
    if (isCategoryColumn(column) && value.isValid())
        return canonicalCategoryName(value.toString());
    return value;
}

bool BatchList::isCell(const QModelIndex& index) const {
    // isValid already rules out negative rows and columns; the model check rejects an index made
    // by another model.
    return index.isValid() && index.model() == this && index.row() < m_rows.size() &&
           index.column() < ColumnCount;
}

QString BatchList::text(int row, Column column) const {
    return m_rows.at(row).cells[column].toString();
}

// values[0] lands in column first, so the caller supplies last - first + 1 values; the whole span
// is reported in one dataChanged signal.
void BatchList::setCells(int row, int first, int last, const QVariant* values) {
    for (int column = first; column <= last; ++column)
        m_rows[row].cells[column] = stored(column, values[column - first]);
    emit dataChanged(index(row, first), index(row, last), {Qt::DisplayRole, Qt::EditRole});
}

// The answer cells of the new row hold nothing until an answer is set.
int BatchList::appendPicture(const QImage& thumbnail, const QString& fileName) {
    const int row = int(m_rows.size());
    beginInsertRows(QModelIndex(), row, row);
    Row added;
    added.cells[ImageColumn] = thumbnail;
    added.cells[FileNameColumn] = fileName;
    m_rows.append(added);
    endInsertRows();
    return row;
}

BatchRowTexts BatchList::row(int row) const {
    BatchRowTexts texts;
    if (row < 0 || row >= m_rows.size())
        return texts;
    texts.fileName = text(row, FileNameColumn);
    texts.title = text(row, TitleColumn);
    texts.description = text(row, DescriptionColumn);
    texts.keywords = text(row, KeywordsColumn);
    texts.adobeCategory = text(row, AdobeCategoryColumn);
    texts.shutterCategory1 = text(row, ShutterCategory1Column);
    texts.shutterCategory2 = text(row, ShutterCategory2Column);
    return texts;
}

QList<BatchRowTexts> BatchList::rows() const {
    QList<BatchRowTexts> all;
    all.reserve(m_rows.size());
    for (int i = 0; i < m_rows.size(); ++i)
        all.append(row(i));
    return all;
}

void BatchList::setAnswer(int row, const BatchRowAnswer& answer) {
    if (row < 0 || row >= m_rows.size())
        return;
    const QVariant values[] = {
        answer.title,         answer.description,      answer.keywords,
        answer.adobeCategory, answer.shutterCategory1, answer.shutterCategory2};
    // Without categories the span ends at the keywords, so the three category cells keep whatever
    // they held; the last three values are then not read.
    setCells(row, TitleColumn, answer.withCategories ? ShutterCategory2Column : KeywordsColumn,
             values);
}

void BatchList::clearAnswer(int row) {
    if (row < 0 || row >= m_rows.size())
        return;
    // Default-constructed QVariants are invalid; only the first six, title through second
    // Shutterstock category, are read.
    const QVariant nothing[ColumnCount];
    setCells(row, TitleColumn, ShutterCategory2Column, nothing);
}

void BatchList::clearAnswers() {
    for (int row = 0; row < m_rows.size(); ++row)
        clearAnswer(row);
}

void BatchList::clear() {
    // On an empty list removeRows refuses a count of 0, so nothing is signalled.
    removeRows(0, int(m_rows.size()));
}

bool BatchList::holds(int row, Column column) const {
    return row >= 0 && row < m_rows.size() && m_rows.at(row).cells[column].isValid();
}

bool BatchList::keywordsEmpty(int row) const {
    if (row < 0 || row >= m_rows.size())
        return true;
    // Any character above code 32 counts as a keyword: "\t \n" is empty, while a lone "," is not.
    for (const QChar c : text(row, KeywordsColumn)) {
        if (c.unicode() > 32)
            return false;
    }
    return true;
}

int BatchList::findFileName(const QString& nameOnly) const {
    for (int row = 0; row < m_rows.size(); ++row) {
        // Folders are ignored, so with the same name in two folders the earlier row wins.
        if (common::fileNameOf(text(row, FileNameColumn)) == nameOnly)
            return row;
    }
    return -1;
}

int BatchList::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int BatchList::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant BatchList::data(const QModelIndex& index, int role) const {
    if (!isCell(index) || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    // The image column's QImage thumbnail is returned as the display value as it stands.
    return m_rows.at(index.row()).cells[index.column()];
}

bool BatchList::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!isCell(index) || (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    setCells(index.row(), index.column(), index.column(), &value);
    return true;
}

Qt::ItemFlags BatchList::flags(const QModelIndex& index) const {
    if (!isCell(index))
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // The categories are mended by hand; the other texts come from answers and the editors.
    if (isCategoryColumn(index.column()))
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant BatchList::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return QVariant();
    // Rows carry no numbers.
    if (orientation == Qt::Vertical)
        return QString();
    return section >= 0 && section < ColumnCount ? m_captions[section] : QVariant();
}

bool BatchList::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                              int role) {
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    m_captions[section] = value;
    emit headerDataChanged(orientation, section, section);
    return true;
}

bool BatchList::insertRows(int row, int count, const QModelIndex& parent) {
    // A row equal to the size appends; the new rows hold nothing in every cell.
    if (parent.isValid() || row < 0 || row > m_rows.size() || count < 1)
        return false;
    beginInsertRows(QModelIndex(), row, row + count - 1);
    m_rows.insert(row, count, Row());
    endInsertRows();
    return true;
}

bool BatchList::removeRows(int row, int count, const QModelIndex& parent) {
    // The whole range must lie inside the list; a partly outside range removes nothing.
    if (parent.isValid() || row < 0 || count < 1 || row + count > m_rows.size())
        return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    m_rows.remove(row, count);
    endRemoveRows();
    return true;
}

} // namespace tagger
