// The tagger's commands on files outside its window: "Create CSV files" from the batch list,
// and "Getty Corrections", which opens the word-list editor beside the tagger.
#include "BatchRows.h"
#include "DictEditorDriver.h"
#include "ProgramFixture.h"

#include "platform/files/TextFile.h"
#include "platform/widgets/TableView.h"
#include "tagger/AIAnswer.h"
#include "tagger/AITaggerPro.h"
#include "tagger/CsvUpload.h"
#include "tagger/DictEditUnit.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QPushButton>
#include <QTest>

using platform::BoxKind;

namespace {

// Ends every line with CRLF, including the last, which is how the CSV files end. An empty list
// gives empty bytes.
QByteArray crlf(const QList<QByteArray>& lines) {
    QByteArray bytes;
    for (const QByteArray& line : lines)
        bytes += line + "\r\n";
    return bytes;
}

// Expected Getty file for a given day. It has no byte-order mark, and the date column is a quoted
// yyyy-MM-dd. The café row holds its accented letters and euro sign as single bytes, which
// fromWindows1252 reads back further down. Embedded quotes are doubled, and the newline stays
// inside the quoted description.
QByteArray gettyFile(const QDate& date) {
    const QByteArray day = "\"" + date.toString(QStringLiteral("yyyy-MM-dd")).toLatin1() + "\"";
    return crlf(
        {"file name,created date,description,country,brief code,title,keywords",
         "\"IMG_1.jpg\"," + day +
             ",\"A \"\"red\"\" fox, running\naway\",\"\",\"\",\"Fox\",\"fox, red\"",
         "\"IMG_2.jpg\"," + day + ",\"\",\"\",\"\",\"\",\"\"",
         "\"cafe.jpg\"," + day + ",\"Caf\xE9 for 2 \x80\",\"\",\"\",\"Caf\xE9\",\"caf\xE9\""});
}

} // namespace

class TestTaggerFiles : public QObject {
    Q_OBJECT
private slots:
    // Each column of the rows lands in its place in the three files; cells without a value
    // are empty texts, and only Adobe Stock's own categories carry a number.
    void createCsvFilesFromTheRows() {
        ProgramFixture program;
        showTagger(program);
        TfrmTaggerPro* t = frmTaggerPro;
        // An answer named a category Adobe Stock does not have; the combo took it on.
        tagger::SelectCategoryItem(t->AdobeCategory, QStringLiteral("Pets"));
        // The appended "Pets" makes 22 items, so itemText(21) below is that non-Adobe category.
        QCOMPARE(t->AdobeCategory->count(), 22);
        // Every CSV file goes into a CSV folder beside the first row's picture. The third row
        // lives in "other/", yet it is written into shoot/CSV, and other/CSV is never made.
        const QString shoot = program.folder.file(QStringLiteral("shoot/"));
        // Cells in order: path, title, description, keywords, Adobe category, and two Shutterstock
        // categories.
        appendBatchRow({shoot + QStringLiteral("IMG_1.jpg"), QStringLiteral("Fox"),
                        QStringLiteral("A \"red\" fox, running\naway"), QStringLiteral("fox, red"),
                        QStringLiteral("animals"), QStringLiteral("Animals/Wildlife"),
                        QStringLiteral("Nature")});
        // A row with a path only; all its other cells are written as empty quoted texts.
        appendBatchRow({shoot + QStringLiteral("IMG_2.jpg")});
        appendBatchRow({program.folder.file(QStringLiteral("other/cafe.jpg")),
                        QStringLiteral("Café"), QStringLiteral("Café for 2 €"),
                        QStringLiteral("café"), t->AdobeCategory->itemText(21), Cell(),
                        QStringLiteral("Food and Drink")});
        // Taken before the click, because the box's placement is compared with it.
        const QPoint boxAt = besideCentreOf(t);

        // Dates are read on both sides of the click, so the Getty check below can accept either
        // day.
        const QDate before = QDate::currentDate();
        QTest::mouseClick(t->btnCreateCSV, Qt::LeftButton);
        const QDate after = QDate::currentDate();

        // A UTF-8 byte-order mark comes first, and only the file name is written, not the folder.
        // The Title column holds the description, not the title cell. "animals" becomes 1, while
        // "Pets" and the empty cell leave Category empty.
        QCOMPARE(program.folder.read(QStringLiteral("shoot/CSV/AdobeCSV.csv")),
                 "\xEF\xBB\xBF" +
                     crlf({"Filename,Title,Keywords,Category,Releases",
                           "\"IMG_1.jpg\",\"A \"\"red\"\" fox, running\naway\",\"fox, red\",1,",
                           "\"IMG_2.jpg\",\"\",\"\",,",
                           "\"cafe.jpg\",\"Caf\xC3\xA9 for 2 \xE2\x82\xAC\",\"caf\xC3\xA9\",,"}));
        // Both category cells are joined into one quoted field, with an empty cell dropped.
        // Illustration, Mature Content and Editorial are always No.
        QCOMPARE(
            program.folder.read(QStringLiteral("shoot/CSV/ShutterCSV.csv")),
            "\xEF\xBB\xBF" +
                crlf({"Filename,Description,Keywords,Categories,Illustration,Mature "
                      "Content,Editorial",
                      "\"IMG_1.jpg\",\"A \"\"red\"\" fox, running\naway\",\"fox, "
                      "red\",\"Animals/Wildlife,Nature\",No,No,No",
                      "\"IMG_2.jpg\",\"\",\"\",\"\",No,No,No",
                      "\"cafe.jpg\",\"Caf\xC3\xA9 for 2 \xE2\x82\xAC\",\"caf\xC3\xA9\",\"Food and "
                      "Drink\",No,No,No"}));
        // The date is the day the command ran; a run across midnight may carry either day.
        const QByteArray getty = program.folder.read(QStringLiteral("shoot/CSV/GettyCSV.csv"));
        // Compared with the "before" day first, and only on a mismatch with the "after" day.
        if (getty != gettyFile(before))
            QCOMPARE(getty, gettyFile(after));
        QVERIFY(!program.folder.exists(QStringLiteral("other/CSV")));

        // The fixture records boxes instead of showing them. Exactly one Information box appears,
        // placed beside the tagger's centre.
        QCOMPARE(program.dialogs.boxTexts(), QStringList{"All CSVs created successfully!"});
        QCOMPARE(program.dialogs.boxes.first().kind, BoxKind::Information);
        QCOMPARE(program.dialogs.boxes.first().topLeft, std::optional<QPoint>(boxAt));
        // The rows stay as they were.
        QCOMPARE(t->cxTableView1->recordCount(), 3);
    }

    // File names the Getty file cannot hold exactly: the files are still written, and the box
    // that follows names each such row, its name and what was written, instead of the success.
    void gettyNamesThatChangeAreNamed_data() {
        QTest::addColumn<QStringList>("names");
        // Each entry lists the 1-based row, the file name as given, and the name as the Getty file
        // holds it.
        QTest::addColumn<QStringList>("listed"); // "row|name|written"
        const QString mixed =
            QString::fromUtf8("Caf\u00e9_Stra\u00dfe_\u65e5\u672c_\U0001F305.jpg");
        // Only the second name is reported. ß and é survive, while each CJK character and the
        // emoji become a single "?". The third name, with é only, fits exactly.
        QTest::newRow("one of three")
            << QStringList{QStringLiteral("IMG_1.jpg"), mixed, QString::fromUtf8("caf\u00e9.jpg")}
            << QStringList{QStringLiteral("2|") + mixed +
                           QString::fromUtf8("|Caf\u00e9_Stra\u00dfe_??_?.jpg")};
        // A letter with a close single-byte form is replaced by it (Ő becomes O), and one without
        // a close form becomes "?". Rows 1 and 3 are listed and row 2 is not.
        QTest::newRow("best fit and replacement")
            << QStringList{QString::fromUtf8("\u0150sz.jpg"), QStringLiteral("plain.jpg"),
                           QString::fromUtf8("\u4e2d.jpg")}
            << QStringList{QString::fromUtf8("1|\u0150sz.jpg|Osz.jpg"),
                           QString::fromUtf8("3|\u4e2d.jpg|?.jpg")};
    }
    void gettyNamesThatChangeAreNamed() {
        QFETCH(QStringList, names);
        QFETCH(QStringList, listed);
        ProgramFixture program;
        showTagger(program);
        const QString shoot = program.folder.file(QStringLiteral("shoot/"));
        for (const QString& name : names)
            appendBatchRow(
                {shoot + name, QStringLiteral("T"), QStringLiteral("d"), QStringLiteral("k")});
        QTest::mouseClick(frmTaggerPro->btnCreateCSV, Qt::LeftButton);

        // The inexact names do not stop any file from being written.
        for (const char* file : {"AdobeCSV.csv", "ShutterCSV.csv", "GettyCSV.csv"})
            QVERIFY(program.folder.exists(QStringLiteral("shoot/CSV/") + QLatin1String(file)));
        const QByteArray adobe = program.folder.read(QStringLiteral("shoot/CSV/AdobeCSV.csv"));
        // The Adobe file is UTF-8, so it carries every name unchanged.
        for (const QString& name : names)
            QVERIFY(adobe.contains(name.toUtf8())); // exact where the file can carry it

        // A single Warning box replaces the success box, rather than following it.
        QCOMPARE(program.dialogs.boxes.size(), 1);
        const platform::BoxRequest& box = program.dialogs.boxes.first();
        QCOMPARE(box.kind, BoxKind::Warning);
        QCOMPARE(box.topLeft, std::optional<QPoint>(besideCentreOf(frmTaggerPro)));
        QVERIFY(!box.text.contains(QStringLiteral("successfully")));
        QVERIFY(
            box.text.startsWith(QStringLiteral("The CSV files were created, but GettyCSV.csv")));
        // Counts the "Row " lines, so that no extra row is named beyond the expected ones.
        int rowsNamed = 0;
        for (const QString& line : box.text.split(QStringLiteral("\r\n")))
            rowsNamed += line.startsWith(QStringLiteral("Row ")) ? 1 : 0;
        QCOMPARE(rowsNamed, int(listed.size()));
        for (const QString& entry : listed) {
            const QStringList parts = entry.split(QLatin1Char('|'));
            const QString line = QStringLiteral("Row %1: %2 was written as %3")
                                     .arg(parts.at(0), parts.at(1), parts.at(2));
            QVERIFY2(box.text.contains(line), qPrintable(box.text));
            // And that is what the Getty file holds.
            const QByteArray getty = program.folder.read(QStringLiteral("shoot/CSV/GettyCSV.csv"));
            // The Getty bytes are decoded and must hold the reported substitute name in quotes.
            QVERIFY(platform::fromWindows1252(getty).contains(QLatin1Char('"') + parts.at(2) +
                                                              QLatin1Char('"')));
        }
    }

    // A long list names the first rows and counts the rest.
    void manyChangedGettyNamesAreCounted() {
        // Forty rows whose file names each start with a CJK character. The "/p/" folder part does
        // not appear in the names reported.
        QList<tagger::BatchRowTexts> rows;
        for (int i = 0; i < 40; ++i)
            rows << tagger::BatchRowTexts{
                QString::fromUtf8("/p/\u65e5%1.jpg").arg(i), {}, {}, {}, {}, {}, {}};
        // All 40 names change, since none fits the Getty file exactly.
        const QList<tagger::InexactGettyName> names = tagger::inexactGettyNames(rows);
        QCOMPARE(names.size(), 40);
        const QString text = tagger::inexactGettyNamesText(names);
        // Rows 1 to 15 are named (i = 14 is row 15), and row 16 is not. The remaining 40 − 15 = 25
        // rows are only counted.
        QVERIFY(text.contains(QString::fromUtf8("Row 15: \u65e514.jpg was written as ?14.jpg")));
        QVERIFY(!text.contains(QStringLiteral("Row 16:")));
        QVERIFY(text.contains(QStringLiteral("... and 25 more")));
    }

    void createCsvFilesOnEmptyList() {
        ProgramFixture program;
        showTagger(program);
        // With no rows, the click must change nothing in the folder. Its listing before is kept
        // for comparison.
        const QStringList before = QDir(program.folder.path()).entryList(QDir::AllEntries);
        QTest::mouseClick(frmTaggerPro->btnCreateCSV, Qt::LeftButton);
        // No box at all appears, neither an error nor a success.
        QVERIFY(program.dialogs.boxes.isEmpty());
        QCOMPARE(QDir(program.folder.path()).entryList(QDir::AllEntries), before);
        // No CSV file appears relative to the working directory either.
        QVERIFY(!QDir(QDir::currentPath()).exists(QStringLiteral("CSV/AdobeCSV.csv")));
    }

    // A folder that cannot be made: the error box tells why, and no success is claimed.
    void createCsvFilesThatCannotBeWritten() {
        ProgramFixture program;
        showTagger(program);
        // A plain file named CSV occupies the folder's place, so the folder cannot be created.
        program.folder.write(QStringLiteral("shoot/CSV"), "in the way");
        appendBatchRow({program.folder.file(QStringLiteral("shoot/IMG_1.jpg")),
                        QStringLiteral("Fox"), QStringLiteral("d"), QStringLiteral("k")});

        QTest::mouseClick(frmTaggerPro->btnCreateCSV, Qt::LeftButton);

        // Exactly one Error box appears, naming the first file, AdobeCSV.csv. The blocking file
        // keeps its bytes, and the tagger stays open.
        QCOMPARE(program.dialogs.boxes.size(), 1);
        QCOMPARE(program.dialogs.boxes.first().kind, BoxKind::Error);
        QVERIFY2(program.dialogs.boxes.first().text.contains(QStringLiteral("AdobeCSV.csv")),
                 qPrintable(program.dialogs.boxes.first().text));
        QCOMPARE(program.folder.read(QStringLiteral("shoot/CSV")), QByteArray("in the way"));
        QVERIFY(frmTaggerPro->isVisible());
    }

    // The editor opens beside the tagger, which stays usable; a second click brings the open
    // editor forward without reloading the lists over the user's unsaved edits.
    void gettyCorrectionsOpensTheEditor() {
        ProgramFixture program;
        // A one-line corrections list in the program folder, which the editor shows as
        // "dog|canine".
        program.folder.write(QStringLiteral("GettyDict.txt"), "dog->canine\r\n");
        // The tagger starts with AgencyIndex=1 in its settings, and with that the Getty editor
        // button is enabled.
        showTagger(program, "AgencyIndex=1\r\n");
        TfrmTaggerPro* t = frmTaggerPro;
        QVERIFY(t->btnOpenGettyEditor->isEnabled());
        QVERIFY(!frmDictEditor->isVisible());

        QTest::mouseClick(t->btnOpenGettyEditor, Qt::LeftButton);

        QVERIFY(frmDictEditor->isVisible());
        // The editor is not modal, and no modal widget is active, so the tagger can still be used.
        QVERIFY(!frmDictEditor->isModal());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QVERIFY(t->isVisible());
        QCOMPARE(DictEditorDriver::corrections(), QStringList{"dog|canine"});

        // An unsaved edit, made only in the editor.
        DictEditorDriver::addCorrection(QStringLiteral("cat"), QStringLiteral("feline"));
        QCOMPARE(DictEditorDriver::corrections(), QStringList({"cat|feline", "dog|canine"}));
        // The focus goes back to the tagger, so the second click has to bring the already open
        // editor forward.
        t->activateWindow();
        QTest::mouseClick(t->btnOpenGettyEditor, Qt::LeftButton);
        QVERIFY(frmDictEditor->isVisible());
        // The unsaved "cat" entry is still there, so the lists were not reloaded. The file on disk
        // is unchanged, so nothing was saved either.
        QCOMPARE(DictEditorDriver::corrections(), QStringList({"cat|feline", "dog|canine"}));
        QCOMPARE(program.folder.read(QStringLiteral("GettyDict.txt")),
                 QByteArray("dog->canine\r\n"));
    }
};

// A single test object run by QTest's standard main.
QTEST_MAIN(TestTaggerFiles)
#include "tst_tagger_files.moc"
