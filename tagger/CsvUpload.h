#pragma once

// The three agency upload files written from the tagger's batch list: "AdobeCSV.csv",
// "ShutterCSV.csv" and "GettyCSV.csv" in a folder "CSV" beside the first row's image.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// The cell texts of one batch-list row, as the grid holds them (an empty cell is empty text).
struct CsvUploadRow {
    QString fileName; // full path of the image
    QString title;
    QString description;
    QString keywords;
    QString adobeCategory;
    QString shutterCategory1;
    QString shutterCategory2;
};

// The lines of the three files, header first, before any encoding.
struct CsvUploadLines {
    QStringList adobe;
    QStringList shutter;
    QStringList getty;
};

// The field between double quotes, with every double quote inside doubled.
QString CsvQuote(const QString& text);

// 1 to 21 for one of the Adobe Stock categories (whole text, any letter case), else 0.
int AdobeCategoryNumber(const QString& text);

// The Shutterstock column: both categories joined by a bare comma, or the one that is set.
QString ShutterCategories(const QString& first, const QString& second);

// The folder the files go to: the folder part of the first row's file-name cell (either
// separator) followed by "CSV", with the native separator and a trailing one. An empty
// folder part leaves it relative to the current working folder.
QString CsvFolderFor(const QString& firstFileName);

// The three files' lines for the rows, top to bottom; createdDate fills the Getty date column.
// The Getty lines hold only characters of the Windows code page, each field converted to it
// before it was quoted.
CsvUploadLines BuildCsvUploadLines(const QList<CsvUploadRow>& rows, const QDate& createdDate);

// Writes the three files into CsvFolderFor(rows[0].fileName), creating the folder with every
// missing level, in the order Adobe, Shutterstock, Getty. Returns false, writing nothing, when
// there are no rows. A file that cannot be written raises platform::Error with the system's
// reason; the files written before it stay.
bool WriteCsvUploadFiles(const QList<CsvUploadRow>& rows, const QDate& createdDate);
