// The three agency upload files for any batch list: each must read back, with a strict
// RFC 4180 reader, to exactly the cells it was written from; the Getty file to the cells as
// its Windows code page holds them.

#include "FuzzSupport.h"
#include "Rfc4180.h"

#include "platform/TextFile.h"
#include "tagger/CsvUpload.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fuzz::fail(__FILE__, __LINE__, "file read", path);
    return file.readAll();
}

QString converted(const QString& text) {
    return platform::fromWindows1252(platform::toWindows1252(text));
}

QString show(const QList<QStringList>& records) {
    QStringList lines;
    for (const QStringList& record : records) {
        QStringList cells;
        for (const QString& cell : record)
            cells << fuzz::excerpt(cell);
        lines << cells.join(QStringLiteral(" | "));
    }
    return lines.join(u'\n');
}

void compare(const char* which, const QString& text, const QList<QStringList>& expected) {
    const std::optional<QList<QStringList>> got = readRfc4180(text);
    FUZZ_CHECK(
        got.has_value(),
        QStringLiteral("%1 does not parse:\n%2").arg(QLatin1String(which), fuzz::excerpt(text)));
    FUZZ_CHECK(*got == expected, QStringLiteral("%1 reads back as\n%2\nwritten from\n%3")
                                     .arg(QLatin1String(which), show(*got), show(expected)));
}

} // namespace

// The input: UTF-8 text whose pieces, split at U+001F, fill the rows' seven cells in turn
// (file name, title, description, keywords, Adobe category, both Shutterstock categories).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 16 * 1024)
        return 0;
    const QStringList pieces =
        QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)).split(QChar(0x1F));
    const QString shoot = folder().path() + QStringLiteral("/shoot/");
    QDir(shoot).removeRecursively();

    QList<CsvUploadRow> rows;
    QList<QStringList> adobe{{"Filename", "Title", "Keywords", "Category", "Releases"}};
    QList<QStringList> shutter{{"Filename", "Description", "Keywords", "Categories", "Illustration",
                                "Mature Content", "Editorial"}};
    QList<QStringList> getty{
        {"file name", "created date", "description", "country", "brief code", "title", "keywords"}};
    for (qsizetype at = 0; at < pieces.size(); at += 7) {
        QString name = pieces.value(at);
        name.remove(u'/').remove(u'\\');
        const CsvUploadRow row{shoot + name,         pieces.value(at + 1), pieces.value(at + 2),
                               pieces.value(at + 3), pieces.value(at + 4), pieces.value(at + 5),
                               pieces.value(at + 6)};
        rows << row;
        const int number = AdobeCategoryNumber(row.adobeCategory);
        adobe << QStringList{name, row.description, row.keywords,
                             number ? QString::number(number) : QString(), QString()};
        shutter << QStringList{
            name,         row.description,
            row.keywords, ShutterCategories(row.shutterCategory1, row.shutterCategory2),
            "No",         "No",
            "No"};
        getty << QStringList{
            converted(name), "2026-03-07",         converted(row.description), QString(),
            QString(),       converted(row.title), converted(row.keywords)};
    }
    if (!WriteCsvUploadFiles(rows, QDate(2026, 3, 7)))
        fuzz::fail(__FILE__, __LINE__, "files written", QString::number(rows.size()));

    const QByteArray adobeBytes = readAll(shoot + QStringLiteral("CSV/AdobeCSV.csv"));
    const QByteArray shutterBytes = readAll(shoot + QStringLiteral("CSV/ShutterCSV.csv"));
    FUZZ_CHECK(adobeBytes.startsWith("\xEF\xBB\xBF") && shutterBytes.startsWith("\xEF\xBB\xBF"),
               QStringLiteral("a UTF-8 file without its byte-order mark"));
    compare("AdobeCSV.csv", QString::fromUtf8(adobeBytes.mid(3)), adobe);
    compare("ShutterCSV.csv", QString::fromUtf8(shutterBytes.mid(3)), shutter);
    compare("GettyCSV.csv",
            platform::fromWindows1252(readAll(shoot + QStringLiteral("CSV/GettyCSV.csv"))), getty);
    return 0;
}
