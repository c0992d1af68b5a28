// The tagger's commands on files outside its window: "Create CSV files" from the batch list,
// and "Getty Corrections", which opens the word-list editor beside the tagger.
#include "BatchRows.h"
#include "DictEditorDriver.h"
#include "ProgramFixture.h"

#include "platform/TableView.h"
#include "tagger/AIAnswer.h"
#include "tagger/AITaggerPro.h"
#include "tagger/DictEditUnit.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QPushButton>
#include <QTest>

using platform::BoxKind;

namespace {

QByteArray crlf(const QList<QByteArray>& lines) {
    QByteArray bytes;
    for (const QByteArray& line : lines)
        bytes += line + "\r\n";
    return bytes;
}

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
        SelectCategoryItem(t->AdobeCategory, QStringLiteral("Pets"));
        QCOMPARE(t->AdobeCategory->count(), 22);
        const QString shoot = program.folder.file(QStringLiteral("shoot/"));
        appendBatchRow({shoot + QStringLiteral("IMG_1.jpg"), QStringLiteral("Fox"),
                        QStringLiteral("A \"red\" fox, running\naway"), QStringLiteral("fox, red"),
                        QStringLiteral("animals"), QStringLiteral("Animals/Wildlife"),
                        QStringLiteral("Nature")});
        appendBatchRow({shoot + QStringLiteral("IMG_2.jpg")});
        appendBatchRow({program.folder.file(QStringLiteral("other/cafe.jpg")),
                        QStringLiteral("Café"), QStringLiteral("Café for 2 €"),
                        QStringLiteral("café"), t->AdobeCategory->itemText(21), Cell(),
                        QStringLiteral("Food and Drink")});
        const QPoint boxAt = besideCentreOf(t);

        const QDate before = QDate::currentDate();
        QTest::mouseClick(t->btnCreateCSV, Qt::LeftButton);
        const QDate after = QDate::currentDate();

        QCOMPARE(program.folder.read(QStringLiteral("shoot/CSV/AdobeCSV.csv")),
                 "\xEF\xBB\xBF" +
                     crlf({"Filename,Title,Keywords,Category,Releases",
                           "\"IMG_1.jpg\",\"A \"\"red\"\" fox, running\naway\",\"fox, red\",1,",
                           "\"IMG_2.jpg\",\"\",\"\",,",
                           "\"cafe.jpg\",\"Caf\xC3\xA9 for 2 \xE2\x82\xAC\",\"caf\xC3\xA9\",,"}));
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
        if (getty != gettyFile(before))
            QCOMPARE(getty, gettyFile(after));
        QVERIFY(!program.folder.exists(QStringLiteral("other/CSV")));

        QCOMPARE(program.dialogs.boxTexts(), QStringList{"All CSVs created successfully!"});
        QCOMPARE(program.dialogs.boxes.first().kind, BoxKind::Information);
        QCOMPARE(program.dialogs.boxes.first().topLeft, std::optional<QPoint>(boxAt));
        // The rows stay as they were.
        QCOMPARE(t->cxTableView1->recordCount(), 3);
    }

    void createCsvFilesOnEmptyList() {
        ProgramFixture program;
        showTagger(program);
        const QStringList before = QDir(program.folder.path()).entryList(QDir::AllEntries);
        QTest::mouseClick(frmTaggerPro->btnCreateCSV, Qt::LeftButton);
        QVERIFY(program.dialogs.boxes.isEmpty());
        QCOMPARE(QDir(program.folder.path()).entryList(QDir::AllEntries), before);
        QVERIFY(!QDir(QDir::currentPath()).exists(QStringLiteral("CSV/AdobeCSV.csv")));
    }

    // A folder that cannot be made: the error box tells why, and no success is claimed.
    void createCsvFilesThatCannotBeWritten() {
        ProgramFixture program;
        showTagger(program);
        program.folder.write(QStringLiteral("shoot/CSV"), "in the way");
        appendBatchRow({program.folder.file(QStringLiteral("shoot/IMG_1.jpg")),
                        QStringLiteral("Fox"), QStringLiteral("d"), QStringLiteral("k")});

        QTest::mouseClick(frmTaggerPro->btnCreateCSV, Qt::LeftButton);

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
        program.folder.write(QStringLiteral("GettyDict.txt"), "dog->canine\r\n");
        showTagger(program, "AgencyIndex=1\r\n");
        TfrmTaggerPro* t = frmTaggerPro;
        QVERIFY(t->btnOpenGettyEditor->isEnabled());
        QVERIFY(!frmDictEditor->isVisible());

        QTest::mouseClick(t->btnOpenGettyEditor, Qt::LeftButton);

        QVERIFY(frmDictEditor->isVisible());
        QVERIFY(!frmDictEditor->isModal());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QVERIFY(t->isVisible());
        QCOMPARE(DictEditorDriver::corrections(), QStringList{"dog|canine"});

        DictEditorDriver::addCorrection(QStringLiteral("cat"), QStringLiteral("feline"));
        QCOMPARE(DictEditorDriver::corrections(), QStringList({"cat|feline", "dog|canine"}));
        t->activateWindow();
        QTest::mouseClick(t->btnOpenGettyEditor, Qt::LeftButton);
        QVERIFY(frmDictEditor->isVisible());
        QCOMPARE(DictEditorDriver::corrections(), QStringList({"cat|feline", "dog|canine"}));
        QCOMPARE(program.folder.read(QStringLiteral("GettyDict.txt")),
                 QByteArray("dog->canine\r\n"));
    }
};

QTEST_MAIN(TestTaggerFiles)
#include "tst_tagger_files.moc"
