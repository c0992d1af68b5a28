#pragma once

// The three agency upload files written from the tagger's batch list: "AdobeCSV.csv",
// "ShutterCSV.csv" and "GettyCSV.csv" in a folder "CSV" beside the first row's image.

#include "tagger/BatchRowTexts.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace tagger {

// The lines of the three files, header first: the two UTF-8 files as text, before any
// encoding; the Getty file as its bytes in the Windows code page, every line ending in CR LF.
struct CsvUploadLines {
    QStringList adobe;
    QStringList shutter;
    QByteArray getty;
};

// The field between double quotes, with every double quote inside doubled.
QString CsvQuote(const QString& text);

// 1 to 21 for one of the Adobe Stock categories (whole text, any letter case), else 0.
int adobeCategoryNumber(const QString& text);

// The Shutterstock column: both categories joined by a bare comma, or the one that is set;
// the names as the batch list keeps them, in the agency's spelling.
QString shutterCategories(const QString& first, const QString& second);

// The folder the files go to: the folder part of the first row's file-name cell (either
// separator) followed by "CSV", with the native separator and a trailing one. An empty
// folder part leaves it relative to the current working folder.
QString csvFolderFor(const QString& firstFileName);

// The three files' lines for the rows, top to bottom; createdDate fills the Getty date column.
// Each Getty field is converted to the Windows code page before it is quoted.
CsvUploadLines buildCsvUploadLines(const QList<BatchRowTexts>& rows, const QDate& createdDate);

// Writes the three files into csvFolderFor(rows[0].fileName), creating the folder with every
// missing level, in the order Adobe, Shutterstock, Getty. Returns false, writing nothing, when
// there are no rows. Each file is written whole or not at all: a file that cannot be written
// keeps its old bytes and raises platform::Error naming it with the system's reason; the files
// written before it stay, the later ones are not written.
bool writeCsvUploadFiles(const QList<BatchRowTexts>& rows, const QDate& createdDate);

// A row whose file name the Getty file cannot carry exactly in the Windows code page: its
// index in the batch list, the name and the name as the file holds it.
struct InexactGettyName {
    int row = 0;
    QString name;
    QString written;
};

// The rows, top to bottom, whose file name (without its folder) changes on its way into the
// Getty file; such a name will never match the uploaded picture.
QList<InexactGettyName> inexactGettyNames(const QList<BatchRowTexts>& rows);

// The box that follows the written files when some Getty names changed, in place of the
// success box: which rows (numbered from 1), each name and what was written, and what to do.
// At most `shown` rows are listed, then how many more there are.
QString inexactGettyNamesText(const QList<InexactGettyName>& names, int shown = 15);

} // namespace tagger
