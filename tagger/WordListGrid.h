#pragma once

// An unbound grid of text rows for the word-list editor: the rows are owned by a small
// table model, shown through a proxy that keeps them in word order, and edited in place.

#include <QAbstractTableModel>
#include <QList>
#include <QSortFilterProxyModel>
#include <QStringList>
#include <QTableView>

namespace tagger {

class WordListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    WordListModel(const QStringList& headers, QObject* parent = nullptr);

    // Replaces every row at once, so a long list costs one reset.
    void setRows(const QList<QStringList>& rows);
    // Returns the new row's number.
    int appendRow(const QStringList& cells);
    void removeRowAt(int row);
    QString cell(int row, int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QStringList m_headers;
    QList<QStringList> m_rows;
};

// Orders rows by the word-list collation; rows with equal keys keep the model's order.
class WordListSortProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit WordListSortProxy(QObject* parent = nullptr);

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};

class WordListView : public QTableView {
    Q_OBJECT
public:
    // userSortable: whether a click on a column header changes the order.
    WordListView(const QStringList& headers, const QList<int>& widths, bool userSortable,
                 QWidget* parent = nullptr);

    WordListModel* rows() const { return m_rows; }

    // Rows as shown, top to bottom.
    int shownRowCount() const;
    QString shownCell(int shownRow, int column) const;
    int shownRowOf(int modelRow) const;
    // The first shown row whose cell equals text, ignoring the case of A to Z; -1 for none.
    int findShown(int column, const QString& text) const;
    // Makes the row the focused one and scrolls it into view.
    void focusShownRow(int shownRow);
    int focusedShownRow() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    WordListModel* m_rows;
    WordListSortProxy* m_sorted;
};

} // namespace tagger
