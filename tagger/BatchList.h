#pragma once

#include "tagger/BatchRowTexts.h"

#include <QAbstractTableModel>
#include <QImage>
#include <QList>
#include <QVariant>

namespace tagger {

// The texts an answer, or the editors, put into a batch-list row; the categories only where
// the agency has them.
struct BatchRowAnswer {
    QString title;
    QString description;
    QString keywords;
    bool withCategories = false;
    QString adobeCategory;
    QString shutterCategory1;
    QString shutterCategory2;
};

// The batch list's rows: one picture each, its thumbnail, its path (a hidden column) and the
// answer cells. The program reads and writes whole rows; the grid shows the model and lets
// the user edit the category cells. A cell either holds a text (an empty one included) or
// holds nothing; category names are stored in the agencies' spelling, whoever writes them.
class BatchList : public QAbstractTableModel {
    Q_OBJECT
public:
    // The grid's columns, left to right.
    enum Column {
        ImageColumn,
        TitleColumn,
        DescriptionColumn,
        KeywordsColumn,
        AdobeCategoryColumn,
        ShutterCategory1Column,
        ShutterCategory2Column,
        FileNameColumn,
        ColumnCount
    };

    explicit BatchList(QObject* parent = nullptr);

    // Appends a row for the picture; returns its index.
    int appendPicture(const QImage& thumbnail, const QString& fileName);
    // An empty cell reads as an empty text; a row out of range as an empty row.
    BatchRowTexts row(int row) const;
    QList<BatchRowTexts> rows() const;
    void setAnswer(int row, const BatchRowAnswer& answer);
    // The answer cells hold nothing again; the picture and its path stay.
    void clearAnswer(int row);
    void clearAnswers();
    void clear();
    // The cell holds a text (an empty one included), not nothing.
    bool holds(int row, Column column) const;
    // No keywords yet: nothing, or nothing but characters up to code 32.
    bool keywordsEmpty(int row) const;
    // The first row whose file name (without its folder) is `nameOnly`, else -1.
    int findFileName(const QString& nameOnly) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

private:
    struct Row {
        QVariant cells[ColumnCount];
    };
    static bool isCategoryColumn(int column);
    bool isCell(const QModelIndex& index) const;
    static QVariant stored(int column, const QVariant& value);
    QString text(int row, Column column) const;
    void setCells(int row, int first, int last, const QVariant* values);

    QList<Row> m_rows;
    QVariant m_captions[ColumnCount];
};

} // namespace tagger
