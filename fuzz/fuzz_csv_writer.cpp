// The three agency upload files for any batch list: each must read back, with a strict
// RFC 4180 reader, to exactly the cells it was written from; the Getty file to the cells as
// its Windows code page holds them.

#include "FuzzSupport.h"
#include "UploadCsv.h"

#include "tagger/CsvUpload.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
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

void compare(const char* which, const QList<QStringList>& got, const QList<QStringList>& expected) {
    FUZZ_CHECK(got == expected, QStringLiteral("%1 reads back as\n%2\nwritten from\n%3")
                                    .arg(QLatin1String(which), show(got), show(expected)));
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

    QList<tagger::BatchRowTexts> rows;
    for (qsizetype at = 0; at < pieces.size(); at += 7) {
        QString name = pieces.value(at);
        name.remove(u'/').remove(u'\\');
        rows << tagger::BatchRowTexts{
            shoot + name,         pieces.value(at + 1), pieces.value(at + 2), pieces.value(at + 3),
            pieces.value(at + 4), pieces.value(at + 5), pieces.value(at + 6)};
    }
    const QDate date(2026, 3, 7);
    if (!tagger::writeCsvUploadFiles(rows, date))
        fuzz::fail(__FILE__, __LINE__, "files written", QString::number(rows.size()));
    const UploadCells expected = expectedUploadCells(rows, date);
    const UploadCells got = readUploadFiles(shoot + QStringLiteral("CSV/"));
    compare("AdobeCSV.csv", got.adobe, expected.adobe);
    compare("ShutterCSV.csv", got.shutter, expected.shutter);
    compare("GettyCSV.csv", got.getty, expected.getty);
    return 0;
}
