// Files of the tagger and the word-list editor written on a disk that fills up: the three CSV
// files, both word lists and their backups, the upload picture and the tagger's settings. A
// failed write leaves the old file as it was, says so in a box and no success box follows.
#include "BatchRows.h"
#include "DictEditorDriver.h"

#include "platform/files/FileWrite.h"
#include "platform/widgets/ImageBox.h"
#include "platform/widgets/StatusBar.h"
#include "tagger/AITaggerPro.h"

#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QTest>

using platform::BoxKind;
namespace faults = platform::write_faults;

namespace {
const QString kFull = QStringLiteral("No space left on device");

struct FaultsCleared {
    ~FaultsCleared() { faults::clear(); }
};

void failAt(int writeAt, int flushAt) {
    if (writeAt > 0)
        faults::failAtWrite(writeAt);
    else
        faults::failAtFlush(flushAt);
}

QString cannotCreate(const QString& path) {
    return QStringLiteral("Cannot create file \"%1\". %2")
        .arg(QDir::toNativeSeparators(path), kFull);
}
} // namespace

class TestTaggerWriteFailures : public QObject {
    Q_OBJECT
private slots:
    // Sixteen rows make files of several pieces each. The files are written in the order
    // Adobe, Shutterstock, Getty; the one that fails keeps its old bytes, those after it are
    // not written, and "All CSVs created successfully!" never shows.
    void csvFiles_data() {
        QTest::addColumn<int>("writeAt");
        QTest::addColumn<int>("flushAt");
        QTest::addColumn<int>("failing"); // 0 Adobe, 1 Shutterstock, 2 Getty
        QTest::newRow("Adobe, second piece") << 2 << 0 << 0;
        QTest::newRow("Adobe, flush") << 0 << 1 << 0;
        QTest::newRow("Shutterstock, flush") << 0 << 2 << 1;
        QTest::newRow("Getty, flush") << 0 << 3 << 2;
    }
    void csvFiles() {
        QFETCH(int, writeAt);
        QFETCH(int, flushAt);
        QFETCH(int, failing);
        FaultsCleared cleared;
        ProgramFixture program;
        showTagger(program);
        const char* names[] = {"CSV/AdobeCSV.csv", "CSV/ShutterCSV.csv", "CSV/GettyCSV.csv"};
        for (const char* name : names)
            program.folder.write(QLatin1String(name), QByteArray("old ") + name + "\r\n");
        for (int i = 0; i < 16; ++i)
            appendBatchRow({program.folder.file(QStringLiteral("IMG_%1.jpg").arg(i)),
                            QStringLiteral("Title %1").arg(i),
                            QStringLiteral("A long description of picture %1. ").arg(i).repeated(8),
                            QStringLiteral("sea, sky, sand, sun, shore, wave, beach, summer")});

        failAt(writeAt, flushAt);
        frmTaggerPro->btnCreateCSV->click();
        faults::clear();

        QCOMPARE(program.dialogs.boxTexts(),
                 QStringList{cannotCreate(program.folder.file(QLatin1String(names[failing])))});
        QCOMPARE(program.dialogs.boxes.first().kind, BoxKind::Error);
        for (int file = 0; file < 3; ++file) {
            const QByteArray bytes = program.folder.read(QLatin1String(names[file]));
            if (file < failing) {
                QVERIFY(bytes.contains("IMG_15.jpg"));
                QVERIFY(bytes.endsWith("\r\n"));
            } else {
                QCOMPARE(bytes, QByteArray("old ") + names[file] + "\r\n");
            }
        }
        QCOMPARE(QDir(program.folder.file(QStringLiteral("CSV"))).entryList(QDir::Files).size(), 3);
    }

    // Save writes the corrections, then the blacklist; a failure keeps that list's old bytes,
    // shows why and neither the success box nor the closing of the editor follows.
    void savedLists_data() {
        QTest::addColumn<int>("flushAt");
        QTest::newRow("corrections") << 1;
        QTest::newRow("blacklist") << 2;
    }
    void savedLists() {
        QFETCH(int, flushAt);
        FaultsCleared cleared;
        DictEditorDriver editor;
        const QByteArray dictionary("a->b\r\nc->d\r\ne->f\r\ng->h\r\n");
        const QByteArray blacklist("famous\r\n");
        editor.show(dictionary, blacklist);
        DictEditorDriver::addCorrection(QStringLiteral("colour"), QStringLiteral("color"));
        DictEditorDriver::addBlacklisted(QStringLiteral("brand"));

        faults::failAtFlush(flushAt);
        QTest::mouseClick(frmDictEditor->btnSave, Qt::LeftButton);
        faults::clear();

        const char* failed = flushAt == 1 ? "GettyDict.txt" : "GettyBlackList.txt";
        QCOMPARE(editor.program.dialogs.boxTexts(),
                 QStringList{cannotCreate(editor.program.folder.file(QLatin1String(failed)))});
        QVERIFY(frmDictEditor->isVisible());
        QCOMPARE(editor.file("GettyBlackList.txt"), blacklist);
        if (flushAt == 1)
            QCOMPARE(editor.file("GettyDict.txt"), dictionary);
        else
            QVERIFY(editor.file("GettyDict.txt").contains("colour->color\r\n"));
    }

    // A merge writes the backup, then the list: a failed backup leaves the older backup and
    // the list; a failed list leaves the list, its backup already written.
    void mergedList_data() {
        QTest::addColumn<bool>("corrections");
        QTest::addColumn<int>("flushAt");
        QTest::newRow("corrections backup") << true << 1;
        QTest::newRow("corrections list") << true << 2;
        QTest::newRow("blacklist backup") << false << 1;
        QTest::newRow("blacklist list") << false << 2;
    }
    void mergedList() {
        QFETCH(bool, corrections);
        QFETCH(int, flushAt);
        FaultsCleared cleared;
        DictEditorDriver editor;
        const QByteArray list = corrections ? QByteArray("dog->hound\r\ncat->feline\r\n")
                                            : QByteArray("tree\r\nlogo\r\n");
        const QByteArray olderBackup("an older backup\r\n");
        const char* listName = corrections ? "GettyDict.txt" : "GettyBlackList.txt";
        const char* backupName = corrections ? "GettyDict.bak" : "GettyBlackList.bak";
        editor.show(corrections ? list : QByteArray(), corrections ? QByteArray() : list);
        editor.program.folder.write(QLatin1String(backupName), olderBackup);
        editor.program.folder.write(QStringLiteral("new.txt"),
                                    corrections ? "fish->pisces\r\n" : "brand\r\n");
        editor.program.dialogs.chooseNextFile(editor.program.folder.file("new.txt"));

        faults::failAtFlush(flushAt);
        QTest::mouseClick(corrections ? frmDictEditor->btnUpdateSuggest
                                      : frmDictEditor->btnUpdateBlacklist,
                          Qt::LeftButton);
        faults::clear();

        const char* failed = flushAt == 1 ? backupName : listName;
        QCOMPARE(editor.program.dialogs.boxTexts(),
                 QStringList{cannotCreate(editor.program.folder.file(QLatin1String(failed)))});
        QCOMPARE(editor.file(listName), list);
        QCOMPARE(editor.file(backupName), flushAt == 1 ? olderBackup : list);
    }

    // The upload picture is whole or absent: a failed write leaves no picture that a request
    // could send in place of the one shown.
    void uploadPicture() {
        FaultsCleared cleared;
        ProgramFixture program;
        showTagger(program);
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QVERIFY(picture.save(program.folder.file(QStringLiteral("first.png"))));
        picture.fill(Qt::darkRed);
        QVERIFY(picture.save(program.folder.file(QStringLiteral("second.png"))));
        frmTaggerPro->LoadImageForTagging(program.folder.file(QStringLiteral("first.png")));
        const QString upload = frmTaggerPro->FActiveBatchFile;
        QVERIFY(QFileInfo(upload).size() > 0);

        faults::failAtWrite(1);
        frmTaggerPro->LoadImageForTagging(program.folder.file(QStringLiteral("second.png")));
        faults::clear();
        QCOMPARE(frmTaggerPro->dxStatusBar1->panelText(TfrmTaggerPro::ActivityPanel),
                 QStringLiteral("Disk Error: ") + kFull);
        QVERIFY(!QFileInfo::exists(upload));
        QCOMPARE(QDir(QFileInfo(upload).absolutePath()).entryList(QDir::Files), QStringList{});
        QVERIFY(!frmTaggerPro->cxImage1->isEmpty()); // the picture stays shown
    }

    // The tagger's close writes its keys; a failure costs one box and keeps the file.
    void taggerSettingsAtClose() {
        FaultsCleared cleared;
        ProgramFixture program;
        showTagger(program);
        const QByteArray before = program.settings();
        faults::failAtFlush(1);
        frmTaggerPro->ExitBtn->click();
        faults::clear();
        QVERIFY(!frmTaggerPro->isVisible());
        QCOMPARE(program.dialogs.boxTexts(BoxKind::Error),
                 QStringList{QStringLiteral("Unable to write to ") +
                             program.folder.file(QStringLiteral("SpellIni.ini")) +
                             QStringLiteral("\r\n") + kFull});
        QCOMPARE(program.settings(), before);
    }
};

QTEST_MAIN(TestTaggerWriteFailures)
#include "tst_tagger_write_failures.moc"
