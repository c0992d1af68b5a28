#pragma once

// Reading the agency upload files back as spreadsheets and the agencies' importers read
// them, and the cells they must give.

#include "platform/files/TextFile.h"
#include "tagger/CsvUpload.h"

#include <QDate>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A strict reader of comma-separated text as RFC 4180 defines it, the way spreadsheets and
// the agencies' importers read an upload file: records end with CR LF (the last one may
// not), a field is either bare (no comma, quote, CR or LF in it) or enclosed in double
// quotes with every quote inside doubled. Nothing else is accepted: a quote inside a bare
// field, text after a closing quote, or a lone CR or LF outside quotes gives no result.
inline std::optional<QList<QStringList>> readRfc4180(const QString& text) {
    QList<QStringList> records;
    QStringList record;
    QString field;
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (n == 0)
        return records;
    for (;;) {
        field.clear();
        if (i < n && text.at(i) == u'"') {
            ++i;
            for (;;) {
                if (i >= n)
                    return std::nullopt; // the closing quote is missing
                if (text.at(i) == u'"') {
                    if (i + 1 < n && text.at(i + 1) == u'"') {
                        field += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text.at(i++);
            }
        } else {
            while (i < n && text.at(i) != u',' && text.at(i) != u'\r' && text.at(i) != u'\n') {
                if (text.at(i) == u'"')
                    return std::nullopt;
                field += text.at(i++);
            }
        }
        record << field;
        if (i >= n) {
            records << record;
            return records;
        }
        if (text.at(i) == u',') {
            ++i;
            continue;
        }
        if (text.at(i) == u'\r' && i + 1 < n && text.at(i + 1) == u'\n') {
            i += 2;
            records << record;
            record.clear();
            if (i >= n)
                return records;
            continue;
        }
        return std::nullopt; // a lone CR or LF, or text after a closing quote
    }
}

// The records of the three upload files, header first.
struct UploadCells {
    QList<QStringList> adobe;
    QList<QStringList> shutter;
    QList<QStringList> getty;
};

// What the files written for rows on a date must read back as: the cells themselves in the
// two UTF-8 files, the cells as the Windows code page holds them in Getty's. File names are
// taken after the last separator of their paths.
inline UploadCells expectedUploadCells(const QList<tagger::BatchRowTexts>& rows,
                                       const QDate& date) {
    const auto converted = [](const QString& text) {
        return platform::fromWindows1252(platform::toWindows1252(text));
    };
    UploadCells cells;
    cells.adobe << QStringList{"Filename", "Title", "Keywords", "Category", "Releases"};
    cells.shutter << QStringList{"Filename",     "Description",    "Keywords", "Categories",
                                 "Illustration", "Mature Content", "Editorial"};
    cells.getty << QStringList{"file name",  "created date", "description", "country",
                               "brief code", "title",        "keywords"};
    for (const tagger::BatchRowTexts& row : rows) {
        const QString name = row.fileName.mid(
            qMax(row.fileName.lastIndexOf(u'/'), row.fileName.lastIndexOf(u'\\')) + 1);
        const int number = tagger::adobeCategoryNumber(row.adobeCategory);
        cells.adobe << QStringList{name, row.description, row.keywords,
                                   number ? QString::number(number) : QString(), QString()};
        cells.shutter << QStringList{
            name,         row.description,
            row.keywords, tagger::shutterCategories(row.shutterCategory1, row.shutterCategory2),
            "No",         "No",
            "No"};
        cells.getty << QStringList{converted(name),
                                   date.toString(QStringLiteral("yyyy-MM-dd")),
                                   converted(row.description),
                                   QString(),
                                   QString(),
                                   converted(row.title),
                                   converted(row.keywords)};
    }
    return cells;
}

// The three files of a "CSV" folder (with its trailing separator) read back. A file that is
// missing, lacks its byte-order mark or does not parse gives one record saying so.
inline UploadCells readUploadFiles(const QString& csvFolder) {
    const auto read = [&csvFolder](const char* name, bool utf8) -> QList<QStringList> {
        QFile file(csvFolder + QLatin1String(name));
        if (!file.open(QIODevice::ReadOnly))
            return {{QStringLiteral("(%1 cannot be read)").arg(QLatin1String(name))}};
        const QByteArray bytes = file.readAll();
        QString text;
        if (utf8) {
            if (!bytes.startsWith("\xEF\xBB\xBF"))
                return {{QStringLiteral("(%1 has no byte-order mark)").arg(QLatin1String(name))}};
            text = QString::fromUtf8(bytes.mid(3));
        } else {
            text = platform::fromWindows1252(bytes);
        }
        const std::optional<QList<QStringList>> records = readRfc4180(text);
        if (!records)
            return {{QStringLiteral("(%1 does not parse)").arg(QLatin1String(name))}};
        return *records;
    };
    return {read("AdobeCSV.csv", true), read("ShutterCSV.csv", true), read("GettyCSV.csv", false)};
}
