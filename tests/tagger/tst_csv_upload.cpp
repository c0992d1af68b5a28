// The agency upload files: their bytes, their folder, the category columns and failures.
#include "TestFolder.h"
#include "UploadCsv.h"

#include "platform/core/Error.h"
#include "tagger/Categories.h"
#include "tagger/CsvUpload.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTest>

namespace {
// Every write here passes this date except the second run of secondRunReplacesTheFiles; the Getty
// file repeats it on each row as the quoted created date "2026-03-07".
const QDate kDate(2026, 3, 7);

// Restores the working folder when a case that needs a relative path ends.
class CurrentFolder {
public:
    // The old path is taken before switching, so the destructor can put it back even when a failed
    // QVERIFY or QCOMPARE returns from the case early.
    explicit CurrentFolder(const QString& folder) : m_old(QDir::currentPath()) {
        QDir::setCurrent(folder);
    }
    ~CurrentFolder() { QDir::setCurrent(m_old); }

private:
    // The working folder from before construction, restored by the destructor.
    QString m_old;
};

// Each element is one whole CSV record and gets its own CR LF, the last included, so the expected
// bytes end with a line break. A break quoted inside a cell stays inside its element and is not a
// record end.
QByteArray crlf(const QList<QByteArray>& lines) {
    QByteArray bytes;
    for (const QByteArray& line : lines)
        bytes += line + "\r\n";
    return bytes;
}

// Characters that upload files have to carry: the CSV's own (quote, comma, CR, LF), those
// whose Windows-1252 best fit is a quote or a comma, letters the code page has, lacks or
// fits, and text outside the Basic Multilingual Plane.
QStringList cellPieces() {
    // The literals go through QString::fromUtf16 with no length, which reads up to the terminating
    // zero. Multi-character pieces such as "\r\n", "\"\"" and "\",\"" test quoting across piece
    // boundaries.
    QStringList pieces;
    for (const char16_t* piece :
         {u"a",      u"Z",      u"7",          u" ",      u"\"",     u",",
          u"\r",     u"\n",     u"\r\n",       u";",      u"\t",     u"'",
          u"\u2033", u"\uFF02", u"\uFF0C",     u"\u2032", u"\u201C", u"\u201D",
          u"\u00E9", u"\u20AC", u"\u2014",     u"\u0151", u"\u4E2D", u"\u2028",
          u"\u00A0", u"\uFEFF", u"\U0001F600", u"\"\"",   u"\",\""})
        pieces << QString::fromUtf16(piece);
    // NUL is appended on its own because inside a literal passed without a length it would end the
    // string and yield an empty piece.
    pieces << QString(QChar(0));
    return pieces;
}

// One call in five gives a null QString. Otherwise bounded(12) yields 0 to 11, so a cell joins 1
// to 12 pieces, chosen with repeats allowed.
QString randomCell(QRandomGenerator& random) {
    // The piece list is built once, on the first call, and shared by all later rounds.
    static const QStringList pieces = cellPieces();
    if (random.bounded(5) == 0)
        return QString();
    QString cell;
    const int count = 1 + random.bounded(12);
    for (int i = 0; i < count; ++i)
        cell += pieces.at(random.bounded(int(pieces.size())));
    return cell;
}

} // namespace

// Each private slot is a Qt Test case. A slot ending in _data fills the rows that the slot of the
// same name reads with QFETCH.
class TestCsvUpload : public QObject {
    Q_OBJECT
private slots:
    // A small batch list with the awkward cells an upload meets, written byte for byte.
    void writesTheThreeFiles() {
        TestFolder folder;
        const QString first = folder.file(QStringLiteral("shoot/day1/IMG_0001.jpg"));
        QList<tagger::BatchRowTexts> rows;
        // The fields in order are file path, title, description, keywords, Adobe category, first
        // and second Shutterstock category. The expected files below show that Adobe's Title and
        // Shutterstock's Description take the description, and only Getty uses the title.
        rows << tagger::BatchRowTexts{first,
                                      QStringLiteral("Red fox"),
                                      QStringLiteral("A fox says \"hi\", then runs\r\naway"),
                                      QStringLiteral("fox, animal"),
                                      QStringLiteral("animals"),
                                      QStringLiteral("Animals/Wildlife"),
                                      QStringLiteral("Nature")};
        // A row the AI has not answered yet.
        rows << tagger::BatchRowTexts{
            folder.file(QStringLiteral("shoot/day1/IMG_0002.jpg")), {}, {}, {}, {}, {}, {}};
        // From another folder; only the second Shutterstock category chosen.
        rows << tagger::BatchRowTexts{folder.file(QStringLiteral("other/cafe.jpg")),
                                      QStringLiteral("Café in Győr"),
                                      QStringLiteral("Espresso for 2 € — café"),
                                      QStringLiteral("café, espresso"),
                                      QStringLiteral("Travel"),
                                      {},
                                      QStringLiteral("Food and Drink")};
        // An item the combo picked up at run time, and one with a stray blank.
        rows << tagger::BatchRowTexts{folder.file(QStringLiteral("shoot/day1/pets.jpg")),
                                      QStringLiteral("Dog"),
                                      QStringLiteral("Dog"),
                                      QStringLiteral("dog"),
                                      QStringLiteral("Pets"),
                                      QStringLiteral("Animals/Wildlife"),
                                      {}};
        // "Animals " with its trailing blank matches no Adobe category, so this row's Category
        // cell is empty. The same happens for "Pets" above.
        rows << tagger::BatchRowTexts{folder.file(QStringLiteral("shoot/day1/cat.jpg")),
                                      QStringLiteral("Cat"),
                                      QStringLiteral("Cat"),
                                      QStringLiteral("cat"),
                                      QStringLiteral("Animals "),
                                      {},
                                      {}};

        // A non-empty row list returns true. The three files are then complete on disk and can be
        // read back.
        QVERIFY(tagger::writeCsvUploadFiles(rows, kDate));

        // The file starts with the UTF-8 BOM and holds bare file names, never full paths. The
        // category is a number ("animals" gives 1, "Travel" gives 21) or nothing when no category
        // matches. Category and Releases are left unquoted while text cells are always quoted,
        // even when empty.
        const QByteArray adobe =
            "\xEF\xBB\xBF" +
            crlf(
                {"Filename,Title,Keywords,Category,Releases",
                 "\"IMG_0001.jpg\",\"A fox says \"\"hi\"\", then runs\r\naway\",\"fox, animal\",1,",
                 "\"IMG_0002.jpg\",\"\",\"\",,",
                 "\"cafe.jpg\",\"Espresso for 2 \xE2\x82\xAC \xE2\x80\x94 "
                 "caf\xC3\xA9\",\"caf\xC3\xA9, "
                 "espresso\",21,",
                 "\"pets.jpg\",\"Dog\",\"dog\",,", "\"cat.jpg\",\"Cat\",\"cat\",,"});
        // Both Shutterstock categories share one quoted cell, joined by a comma. The three flag
        // columns are always No.
        const QByteArray shutter =
            "\xEF\xBB\xBF" +
            crlf({"Filename,Description,Keywords,Categories,Illustration,Mature Content,Editorial",
                  "\"IMG_0001.jpg\",\"A fox says \"\"hi\"\", then runs\r\naway\",\"fox, "
                  "animal\",\"Animals/Wildlife,Nature\",No,No,No",
                  "\"IMG_0002.jpg\",\"\",\"\",\"\",No,No,No",
                  "\"cafe.jpg\",\"Espresso for 2 \xE2\x82\xAC \xE2\x80\x94 "
                  "caf\xC3\xA9\",\"caf\xC3\xA9, "
                  "espresso\",\"Food and Drink\",No,No,No",
                  "\"pets.jpg\",\"Dog\",\"dog\",\"Animals/Wildlife\",No,No,No",
                  "\"cat.jpg\",\"Cat\",\"cat\",\"\",No,No,No"});
        // Windows-1252: é and € as single bytes, the dash as 0x97, ő as its base letter.
        const QByteArray getty =
            crlf({"file name,created date,description,country,brief code,title,keywords",
                  "\"IMG_0001.jpg\",\"2026-03-07\",\"A fox says \"\"hi\"\", then "
                  "runs\r\naway\",\"\",\"\","
                  "\"Red fox\",\"fox, animal\"",
                  "\"IMG_0002.jpg\",\"2026-03-07\",\"\",\"\",\"\",\"\",\"\"",
                  "\"cafe.jpg\",\"2026-03-07\",\"Espresso for 2 \x80 \x97 "
                  "caf\xE9\",\"\",\"\",\"Caf\xE9 in "
                  "Gyor\",\"caf\xE9, espresso\"",
                  "\"pets.jpg\",\"2026-03-07\",\"Dog\",\"\",\"\",\"Dog\",\"dog\"",
                  "\"cat.jpg\",\"2026-03-07\",\"Cat\",\"\",\"\",\"Cat\",\"cat\""});

        // Whole files are compared byte for byte, so the BOM, every CR LF and the final line break
        // all count. All three files sit in the CSV folder of shoot/day1, the folder of the first
        // row's image.
        QCOMPARE(folder.read(QStringLiteral("shoot/day1/CSV/AdobeCSV.csv")), adobe);
        QCOMPARE(folder.read(QStringLiteral("shoot/day1/CSV/ShutterCSV.csv")), shutter);
        // Getty has no BOM. Country and brief code are always quoted empty cells, and the title
        // cell is the only place "Red fox" appears.
        QCOMPARE(folder.read(QStringLiteral("shoot/day1/CSV/GettyCSV.csv")), getty);
        // Everything went beside the first row's image, nothing beside the others.
        QVERIFY(!folder.exists(QStringLiteral("other/CSV")));
    }

    // Characters whose Windows-1252 best fit is a double quote become one before the Getty
    // file is quoted, so the quote is doubled like any other.
    void gettyQuotesWhatTheCodePageMakesAQuote_data() {
        // Each row pairs a title with the exact bytes its quoted Getty title cell must have.
        QTest::addColumn<QString>("title");
        QTest::addColumn<QByteArray>("field");
        // U+2033 becomes a plain quote in the code page. That quote is then doubled: 27″ becomes
        // 27", and the cell is "Monitor 27""".
        QTest::newRow("double prime")
            << QStringLiteral("Monitor 27\u2033") << QByteArray("\"Monitor 27\"\"\"");
        QTest::newRow("double prime alone") << QStringLiteral("\u2033") << QByteArray("\"\"\"\"");
        QTest::newRow("fullwidth quote alone")
            << QStringLiteral("\uFF02") << QByteArray("\"\"\"\"");
        // Both fullwidth signs become ASCII, giving a",b. Only the quote is doubled, and the comma
        // stays safe inside the quotes, giving "a"",b".
        QTest::newRow("fullwidth quote and comma")
            << QStringLiteral("a\uFF02\uFF0Cb") << QByteArray("\"a\"\",b\"");
        QTest::newRow("plain quote") << QStringLiteral("5\" tall") << QByteArray("\"5\"\" tall\"");
        // Windows-1252 has curly quotes at 0x93 and 0x94, so they pass through as single bytes and
        // are not doubled. The literal is split because \x93a would otherwise be read as one
        // longer hex escape.
        QTest::newRow("curly quotes the code page has") << QStringLiteral("\u201Ca\u201D")
                                                        << QByteArray("\"\x93"
                                                                      "a\x94\"");
    }
    void gettyQuotesWhatTheCodePageMakesAQuote() {
        QFETCH(QString, title);
        QFETCH(QByteArray, field);
        TestFolder folder;
        // Only the title varies. The description is empty and the keywords hold a comma, so the
        // rest of the Getty row is fixed.
        QVERIFY(tagger::writeCsvUploadFiles(
            {tagger::BatchRowTexts{folder.file(QStringLiteral("m.jpg")), title, QString(),
                                   QStringLiteral("screen, office"), QString(), QString(),
                                   QString()}},
            kDate));
        // Only the Getty file is checked, since only its code page turns these characters into
        // quotes.
        QCOMPARE(
            folder.read(QStringLiteral("CSV/GettyCSV.csv")),
            crlf({"file name,created date,description,country,brief code,title,keywords",
                  "\"m.jpg\",\"2026-03-07\",\"\",\"\",\"\"," + field + ",\"screen, office\""}));
    }

    // For any cell texts, each file reads back with a strict CSV reader to the cells it was
    // written from: exactly in the two UTF-8 files, as the code page gives them in Getty's.
    void everyFileReadsBackAsItsCells() {
        // The fixed seed makes all 300 rounds identical on every run, so a failing round can be
        // repeated.
        QRandomGenerator random(20260307);
        // About half the rows take a real Adobe category name, so numbered Category cells occur. A
        // random cell would almost never match one.
        const QStringList& adobe = tagger::adobeStockCategories();
        for (int round = 0; round < 300; ++round) {
            TestFolder folder;
            QList<tagger::BatchRowTexts> rows;
            const int count = 1 + random.bounded(4);
            for (int r = 0; r < count; ++r) {
                QString name = randomCell(random);
                // Separators are removed so each image lies directly in shoot, and the files are
                // read back from shoot/CSV/. NUL is dropped from file names as well.
                name.remove(QLatin1Char('/')).remove(QLatin1Char('\\')).remove(QChar(0));
                rows << tagger::BatchRowTexts{folder.file(QStringLiteral("shoot/") + name),
                                              randomCell(random),
                                              randomCell(random),
                                              randomCell(random),
                                              random.bounded(2)
                                                  ? adobe.at(random.bounded(int(adobe.size())))
                                                  : randomCell(random),
                                              randomCell(random),
                                              randomCell(random)};
            }
            QVERIFY(tagger::writeCsvUploadFiles(rows, kDate));
            // The expected cells come from the rows themselves, one table per agency file, and are
            // compared file by file below.
            const UploadCells expected = expectedUploadCells(rows, kDate);
            const UploadCells got = readUploadFiles(folder.file(QStringLiteral("shoot/CSV/")));
            QCOMPARE(got.adobe, expected.adobe);
            QCOMPARE(got.shutter, expected.shutter);
            QCOMPARE(got.getty, expected.getty);
        }
    }

    // CsvQuote always wraps its text in quotes, even when empty, and doubles each inner quote.
    // Commas, line breaks and blanks are kept untouched. Two quotes become four inside the
    // wrapping pair, six in all.
    void quoting_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("empty") << QString() << QStringLiteral("\"\"");
        QTest::newRow("plain") << QStringLiteral("sky") << QStringLiteral("\"sky\"");
        QTest::newRow("quote doubled")
            << QStringLiteral("5\" tall") << QStringLiteral("\"5\"\" tall\"");
        QTest::newRow("only quotes") << QStringLiteral("\"\"") << QStringLiteral("\"\"\"\"\"\"");
        QTest::newRow("comma and break kept")
            << QStringLiteral("a,b\nc") << QStringLiteral("\"a,b\nc\"");
        QTest::newRow("blanks kept") << QStringLiteral(" x ") << QStringLiteral("\" x \"");
    }
    void quoting() {
        QFETCH(QString, text);
        QFETCH(QString, quoted);
        QCOMPARE(tagger::CsvQuote(text), quoted);
    }

    // The text must equal a list item as a whole, ignoring case only. Blanks are not trimmed,
    // parts of items do not match, and a miss gives 0. Hits are numbered from 1, so "Travel" as
    // the last item is 21.
    void adobeCategoryNumbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");
        QTest::newRow("first") << QStringLiteral("Animals") << 1;
        QTest::newRow("lower case") << QStringLiteral("animals") << 1;
        QTest::newRow("upper case") << QStringLiteral("BUSINESS") << 3;
        QTest::newRow("with article") << QStringLiteral("The Environment") << 5;
        QTest::newRow("last") << QStringLiteral("Travel") << 21;
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("blank before") << QStringLiteral(" Animals") << 0;
        QTest::newRow("blank after") << QStringLiteral("Travel ") << 0;
        QTest::newRow("part of an item") << QStringLiteral("Plants") << 0;
        // Items appended to the combo at run time are no Adobe categories.
        QTest::newRow("appended item") << QStringLiteral("Pets") << 0;
        QTest::newRow("shutterstock name") << QStringLiteral("Animals/Wildlife") << 0;
    }
    void adobeCategoryNumbers() {
        QFETCH(QString, text);
        QFETCH(int, number);
        QCOMPARE(tagger::adobeCategoryNumber(text), number);
    }

    // The two choices join with one comma and no space, and an empty choice is left out. A blank
    // is not trimmed, so " " counts as a category.
    void shutterstockColumn_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("column");
        QTest::newRow("none") << QString() << QString() << QString();
        QTest::newRow("first only")
            << QStringLiteral("Arts") << QString() << QStringLiteral("Arts");
        QTest::newRow("second only")
            << QString() << QStringLiteral("Vintage") << QStringLiteral("Vintage");
        QTest::newRow("both") << QStringLiteral("Arts") << QStringLiteral("Vintage")
                              << QStringLiteral("Arts,Vintage");
        QTest::newRow("blank is a category")
            << QStringLiteral(" ") << QStringLiteral("Arts") << QStringLiteral(" ,Arts");
        QTest::newRow("agency spelling")
            << QStringLiteral("Signs/Symbols") << QString() << QStringLiteral("Signs/Symbols");
    }
    void shutterstockColumn() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, column);
        QCOMPARE(tagger::shutterCategories(first, second), column);
    }

    // The folder is the first cell's directory with CSV/ added. Slashes and backslashes both count
    // as separators, so mixed paths resolve too. A cell with no directory gives a bare CSV/, which
    // is relative to the working folder. "C:a.jpg" keeps its drive prefix, giving C:CSV/.
    void folderBesideFirstImage_data() {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("folder");
        QTest::newRow("slashes") << QStringLiteral("/photos/day/a.jpg")
                                 << QStringLiteral("/photos/day/CSV/");
        QTest::newRow("backslashes")
            << QStringLiteral("C:\\Photos\\Day\\a.jpg") << QStringLiteral("C:/Photos/Day/CSV/");
        QTest::newRow("mixed") << QStringLiteral("/photos\\day/b\\a.jpg")
                               << QStringLiteral("/photos/day/b/CSV/");
        QTest::newRow("drive only") << QStringLiteral("C:a.jpg") << QStringLiteral("C:CSV/");
        QTest::newRow("bare name") << QStringLiteral("a.jpg") << QStringLiteral("CSV/");
        QTest::newRow("no file name") << QString() << QStringLiteral("CSV/");
    }
    void folderBesideFirstImage() {
        QFETCH(QString, cell);
        QFETCH(QString, folder);
        // The expected folder is made native before comparing, so on Windows these rows expect
        // backslashes.
        QCOMPARE(tagger::csvFolderFor(cell), QDir::toNativeSeparators(folder));
    }

    // A cell written with backslashes still lands beside the image, every missing level made.
    void createsMissingLevels() {
        TestFolder folder;
        QString cell = folder.file(QStringLiteral("a/b/c/x.jpg"));
        // With only backslashes in the cell, csvFolderFor has to treat them as separators itself.
        // Otherwise, on systems where the OS does not, the folder would not be a/b/c/CSV.
        cell.replace(QLatin1Char('/'), QLatin1Char('\\'));
        QVERIFY(tagger::writeCsvUploadFiles({tagger::BatchRowTexts{cell, {}, {}, {}, {}, {}, {}}},
                                            kDate));
        QVERIFY(folder.exists(QStringLiteral("a/b/c/CSV/AdobeCSV.csv")));
        QVERIFY(folder.exists(QStringLiteral("a/b/c/CSV/ShutterCSV.csv")));
        QVERIFY(folder.exists(QStringLiteral("a/b/c/CSV/GettyCSV.csv")));
    }

    void rowWithoutFileNameWritesBesideWorkingFolder() {
        TestFolder folder;
        // The row's relative CSV/ then resolves into the test folder, and the old working folder
        // returns when the case ends.
        CurrentFolder here(folder.path());
        // A default row has an empty file name and empty texts, yet it still yields a Getty row
        // with an empty quoted name and the date.
        QVERIFY(tagger::writeCsvUploadFiles({tagger::BatchRowTexts{}}, kDate));
        QCOMPARE(folder.read(QStringLiteral("CSV/GettyCSV.csv")),
                 crlf({"file name,created date,description,country,brief code,title,keywords",
                       "\"\",\"2026-03-07\",\"\",\"\",\"\",\"\",\"\""}));
    }

    void emptyListWritesNothing() {
        TestFolder folder;
        CurrentFolder here(folder.path());
        // An empty list returns false and does not even create the CSV folder.
        QVERIFY(!tagger::writeCsvUploadFiles({}, kDate));
        QVERIFY(!folder.exists(QStringLiteral("CSV")));
    }

    void secondRunReplacesTheFiles() {
        TestFolder folder;
        const QString image = folder.file(QStringLiteral("x.jpg"));
        // Both rows name the same image, so the first run writes two rows into the same folder the
        // second run uses.
        QVERIFY(tagger::writeCsvUploadFiles(
            {tagger::BatchRowTexts{image, QStringLiteral("Old title"), {}, {}, {}, {}, {}},
             tagger::BatchRowTexts{image, {}, {}, {}, {}, {}, {}}},
            kDate));
        QVERIFY(tagger::writeCsvUploadFiles(
            {tagger::BatchRowTexts{image, QStringLiteral("New"), {}, {}, {}, {}, {}}},
            QDate(2026, 12, 31)));
        // Only one row and the new date remain, so the second run replaced the file rather than
        // appending to it.
        QCOMPARE(folder.read(QStringLiteral("CSV/GettyCSV.csv")),
                 crlf({"file name,created date,description,country,brief code,title,keywords",
                       "\"x.jpg\",\"2026-12-31\",\"\",\"\",\"\",\"New\",\"\""}));
        // The Adobe file also holds just the new row. Its Title cell is the empty description, not
        // "New".
        QCOMPARE(folder.read(QStringLiteral("CSV/AdobeCSV.csv")),
                 "\xEF\xBB\xBF" +
                     crlf({"Filename,Title,Keywords,Category,Releases", "\"x.jpg\",\"\",\"\",,"}));
    }

    // Files are written in a fixed order; a failure keeps those before it and stops the rest.
    void failureStopsAtTheFileThatCannotBeWritten() {
        TestFolder folder;
        // A directory named like the Shutterstock file makes opening that file for writing fail.
        // The CSV folder itself is still created.
        QDir(folder.path()).mkpath(QStringLiteral("CSV/ShutterCSV.csv"));
        const QList<tagger::BatchRowTexts> rows{
            tagger::BatchRowTexts{folder.file(QStringLiteral("x.jpg")), {}, {}, {}, {}, {}, {}}};
        QString message;
        // Any platform::Error is caught so the files left behind can be checked afterwards. If
        // nothing is thrown, message stays empty and the check below fails.
        try {
            tagger::writeCsvUploadFiles(rows, kDate);
        } catch (const platform::Error& e) {
            message = e.message();
        }
        // Only the start of the message is fixed: the native path in quotes followed by ". ". The
        // text after it is not checked.
        QVERIFY2(message.startsWith(QStringLiteral("Cannot create file \"") +
                                    QDir::toNativeSeparators(folder.file("CSV/ShutterCSV.csv")) +
                                    QStringLiteral("\". ")),
                 qPrintable(message));
        // The Adobe file is written first and is kept. Getty comes after Shutterstock and is never
        // written.
        QVERIFY(folder.exists(QStringLiteral("CSV/AdobeCSV.csv")));
        QVERIFY(!folder.exists(QStringLiteral("CSV/GettyCSV.csv")));
    }

    void folderThatCannotBeMadeFailsTheFirstFile() {
        TestFolder folder;
        // A plain file named CSV blocks creating the folder, so the first file fails before any is
        // written.
        folder.write(QStringLiteral("CSV"), "a file where the folder should be");
        QVERIFY_THROWS_EXCEPTION(
            platform::Error, tagger::writeCsvUploadFiles(
                                 {tagger::BatchRowTexts{
                                     folder.file(QStringLiteral("x.jpg")), {}, {}, {}, {}, {}, {}}},
                                 kDate));
        // The failure leaves the blocking file's contents untouched.
        QCOMPARE(folder.read(QStringLiteral("CSV")),
                 QByteArray("a file where the folder should be"));
    }
};

// The tests run without a GUI application. The .moc include follows because TestCsvUpload is
// declared with Q_OBJECT in this .cpp file.
QTEST_GUILESS_MAIN(TestCsvUpload)
#include "tst_csv_upload.moc"
