#include "tagger/CsvUpload.h"

#include "platform/core/Error.h"
#include "platform/files/FileWrite.h"
#include "platform/files/TextFile.h"
#include "tagger/Categories.h"

#include <QDir>

namespace tagger {

namespace {

// Index of the character that ends the folder part of a path cell, or -1 when it has none.
// Both separators count, since cells may come from either kind of system, and so does the
// colon of a drive letter.
int folderEnd(const QString& path) {
    int cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    if (cut < 1 && path.size() >= 2 && path.at(1) == QLatin1Char(':') && path.at(0).isLetter() &&
        path.at(0).unicode() < 0x80)
        cut = std::max(cut, 1);
    return cut;
}

QString fileNameOnly(const QString& path) {
    return path.mid(folderEnd(path) + 1);
}

// A field of the Getty file, in the Windows code page. Its best fit turns some characters into
// a plain double quote (U+2033 and U+FF02 among them); quoting the converted bytes doubles
// those too, where quoting first would leave them bare.
QByteArray gettyField(const QString& text) {
    QByteArray field = platform::toWindows1252(text);
    field.replace('"', "\"\"");
    return '"' + field + '"';
}

[[noreturn]] void raiseCannotCreate(const QString& path, const QString& reason) {
    throw platform::Error(QStringLiteral("Cannot create file \"%1\". %2").arg(path, reason));
}

void writeOrRaise(const QString& path, const QStringList& lines, platform::TextEncoding encoding) {
    QString reason;
    if (!platform::writeTextLines(path, lines, encoding, &reason))
        raiseCannotCreate(path, reason);
}

void writeOrRaise(const QString& path, const QByteArray& bytes) {
    QString reason;
    if (!platform::writeWholeFile(path, bytes, &reason))
        raiseCannotCreate(path, reason);
}

} // namespace

QString CsvQuote(const QString& text) {
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

int adobeCategoryNumber(const QString& text) {
    // Only Adobe Stock's own categories have a number the agency takes; a text the combo
    // picked up from an answer is no category of theirs and leaves the cell empty.
    const QStringList& names = adobeStockCategories();
    for (int i = 0; i < names.size(); ++i) {
        if (text.compare(names.at(i), Qt::CaseInsensitive) == 0)
            return i + 1;
    }
    return 0;
}

QString shutterCategories(const QString& first, const QString& second) {
    if (!first.isEmpty() && !second.isEmpty())
        return first + QLatin1Char(',') + second;
    return first.isEmpty() ? second : first;
}

QString csvFolderFor(const QString& firstFileName) {
    QString folder = firstFileName.left(folderEnd(firstFileName) + 1);
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::toNativeSeparators(folder + QLatin1String("CSV/"));
}

CsvUploadLines buildCsvUploadLines(const QList<BatchRowTexts>& rows, const QDate& createdDate) {
    CsvUploadLines lines;
    lines.adobe.reserve(rows.size() + 1);
    lines.shutter.reserve(rows.size() + 1);
    lines.adobe << QStringLiteral("Filename,Title,Keywords,Category,Releases");
    lines.shutter << QStringLiteral(
        "Filename,Description,Keywords,Categories,Illustration,Mature Content,Editorial");
    lines.getty = "file name,created date,description,country,brief code,title,keywords\r\n";

    const QByteArray gettyDate = gettyField(createdDate.toString(QStringLiteral("yyyy-MM-dd")));
    const QByteArray gettyEmpty = gettyField(QString());
    const QLatin1Char comma(',');
    for (const BatchRowTexts& row : rows) {
        const QString name = CsvQuote(fileNameOnly(row.fileName));
        const QString description = CsvQuote(row.description);
        const QString keywords = CsvQuote(row.keywords);
        const int number = adobeCategoryNumber(row.adobeCategory);

        // Adobe's "Title" column carries the description, the longer of the two texts.
        lines.adobe << name + comma + description + comma + keywords + comma +
                           (number > 0 ? QString::number(number) : QString()) + comma;
        lines.shutter << name + comma + description + comma + keywords + comma +
                             CsvQuote(
                                 shutterCategories(row.shutterCategory1, row.shutterCategory2)) +
                             QLatin1String(",No,No,No");
        lines.getty += gettyField(fileNameOnly(row.fileName)) + ',' + gettyDate + ',' +
                       gettyField(row.description) + ',' + gettyEmpty + ',' + gettyEmpty + ',' +
                       gettyField(row.title) + ',' + gettyField(row.keywords) + "\r\n";
    }
    return lines;
}

bool writeCsvUploadFiles(const QList<BatchRowTexts>& rows, const QDate& createdDate) {
    if (rows.isEmpty())
        return false;
    const QString folder = csvFolderFor(rows.first().fileName);
    // A folder that cannot be made shows up as the first file that cannot be created.
    QDir().mkpath(folder);
    const CsvUploadLines lines = buildCsvUploadLines(rows, createdDate);
    writeOrRaise(folder + QLatin1String("AdobeCSV.csv"), lines.adobe,
                 platform::TextEncoding::Utf8Bom);
    writeOrRaise(folder + QLatin1String("ShutterCSV.csv"), lines.shutter,
                 platform::TextEncoding::Utf8Bom);
    writeOrRaise(folder + QLatin1String("GettyCSV.csv"), lines.getty);
    return true;
}

QList<InexactGettyName> inexactGettyNames(const QList<BatchRowTexts>& rows) {
    QList<InexactGettyName> names;
    for (int row = 0; row < rows.size(); ++row) {
        const QString name = fileNameOnly(rows.at(row).fileName);
        const QString written = platform::fromWindows1252(platform::toWindows1252(name));
        if (written != name)
            names.append({row, name, written});
    }
    return names;
}

QString inexactGettyNamesText(const QList<InexactGettyName>& names, int shown) {
    const QString breakLine = QStringLiteral("\r\n");
    QString text = QStringLiteral("The CSV files were created, but GettyCSV.csv cannot hold these "
                                  "file names exactly (Windows-1252), so they will not match "
                                  "the uploaded files:") +
                   breakLine;
    for (int i = 0; i < names.size() && i < shown; ++i) {
        const InexactGettyName& n = names.at(i);
        text += breakLine + QStringLiteral("Row %1: %2 was written as %3")
                                .arg(QString::number(n.row + 1), n.name, n.written);
    }
    if (names.size() > shown)
        text += breakLine + QStringLiteral("... and %1 more").arg(names.size() - shown);
    text += breakLine + breakLine +
            QStringLiteral("Rename these files using only Western European letters, then create "
                           "the CSV files again.");
    return text;
}

} // namespace tagger
