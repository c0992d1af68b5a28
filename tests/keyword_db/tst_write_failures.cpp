// Files of the main window written on a disk that fills up: the settings file at close and
// the RTF export. A failed write leaves the old file as it was and says so in one box.
#include "ProgramFixture.h"
#include "RecordDriver.h"

#include "common/AppPaths.h"
#include "keyword_db/DMUnit.h"
#include "keyword_db/Unit1.h"
#include "platform/dataset/Dataset.h"
#include "platform/files/FileWrite.h"
#include "platform/richtext/RichEdit.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <sys/mount.h>

using platform::BoxKind;
namespace faults = platform::write_faults;

namespace {
const QString kFull = QStringLiteral("No space left on device");

struct FaultsCleared {
    ~FaultsCleared() { faults::clear(); }
};

// Settings as a photographer's program leaves them: another database than the default one,
// a key, and a section of someone else's.
const QByteArray kSettings("[MainForm]\r\nWidth=900\r\nHeight=700\r\nLeft=20\r\nTop=30\r\n"
                           "[AISettings]\r\nCounter=7\r\nGeminiKey=secret-key\r\n"
                           "[Database]\r\nFileName=DB\\Photos.db\r\n[Custom]\r\nmine=1\r\n");
} // namespace

class TestWriteFailures : public QObject {
    Q_OBJECT
private slots:
    // The close writes its keys one by one; whichever write fails, the user sees one box
    // naming the file and the reason, and the next start still opens the database with the key.
    void settingsAtClose_data() {
        QTest::addColumn<int>("writeAt");
        QTest::addColumn<int>("flushAt");
        QTest::newRow("first key, write") << 1 << 0;
        QTest::newRow("first key, flush") << 0 << 1;
        QTest::newRow("tenth key, flush") << 0 << 10;
        QTest::newRow("last key, flush") << 0 << 19;
    }
    void settingsAtClose() {
        QFETCH(int, writeAt);
        QFETCH(int, flushAt);
        FaultsCleared cleared;
        ProgramFixture program;
        program.makeDatabaseAt(QStringLiteral("DB/Photos.db"),
                               {driver::record("Nature", "Fern", "fern")});
        program.writeSettings(kSettings);
        program.start();
        QVERIFY(program.dialogs.boxes.isEmpty());

        if (writeAt > 0)
            faults::failAtWrite(writeAt);
        else
            faults::failAtFlush(flushAt);
        QVERIFY(program.close());
        faults::clear();

        const QString path = program.folder.file(QStringLiteral("SpellIni.ini"));
        QCOMPARE(program.dialogs.boxTexts(), QStringList{QStringLiteral("Unable to write to ") +
                                                         path + QStringLiteral("\r\n") + kFull});
        QCOMPARE(program.dialogs.boxes.first().kind, BoxKind::Error);
        const QByteArray after = program.settings();
        if (writeAt == 1 || flushAt == 1)
            QCOMPARE(after, kSettings);
        // Whatever was written before the failure, the file is whole.
        QVERIFY(after.contains("[Custom]\r\nmine=1\r\n"));
        QVERIFY(after.contains("GeminiKey=secret-key\r\n"));
        QVERIFY(after.contains("FileName=DB\\Photos.db\r\n"));

        program.dialogs.clear();
        program.restart();
        QVERIFY2(program.dialogs.boxes.isEmpty(), qPrintable(program.dialogs.boxTexts().join('|')));
        QCOMPARE(Form1->APIKey, QStringLiteral("secret-key"));
        QCOMPARE(common::fileNameOf(DM->FDConnection1->database()), QStringLiteral("Photos.db"));
        QCOMPARE(driver::resultColumn("Title"), QStringList{QStringLiteral("Fern")});
    }

    // The program folder on a real disk that is full: the close reports the settings file it
    // cannot write, and the next start still opens the database with the key.
    void settingsOnARealFullDisk() {
        ProgramFixture program;
        const QByteArray folder = QFile::encodeName(program.folder.path());
        if (::mount("tmpfs", folder.constData(), "tmpfs", 0, "size=512k") != 0)
            QSKIP("mounting a small tmpfs is not allowed here");
        struct Unmount {
            QByteArray at;
            ~Unmount() { ::umount2(at.constData(), MNT_DETACH); }
        } unmount{folder};
        QVERIFY(QDir().mkpath(program.folder.file(QStringLiteral("tmp"))));
        program.makeDatabaseAt(QStringLiteral("DB/Photos.db"),
                               {driver::record("Nature", "Fern", "fern")});
        program.writeSettings(kSettings);
        // Fill the disk to its last byte.
        QFile filler(program.folder.file(QStringLiteral("filler")));
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
        filler.close();

        program.start();
        QVERIFY(program.dialogs.boxes.isEmpty());
        QVERIFY(program.close());
        QCOMPARE(program.dialogs.boxTexts(),
                 QStringList{QStringLiteral("Unable to write to ") +
                             program.folder.file(QStringLiteral("SpellIni.ini")) +
                             QStringLiteral("\r\n") + kFull});
        QCOMPARE(program.settings(), kSettings);

        program.dialogs.clear();
        program.restart();
        QVERIFY2(program.dialogs.boxes.isEmpty(), qPrintable(program.dialogs.boxTexts().join('|')));
        QCOMPARE(Form1->APIKey, QStringLiteral("secret-key"));
        QCOMPARE(driver::resultColumn("Title"), QStringList{QStringLiteral("Fern")});
    }

    // An export over an older file of that name, failing at a piece or at the flush: the
    // older file stays byte for byte, and the box names the file and the reason.
    void rtfExport_data() {
        QTest::addColumn<bool>("record");
        QTest::addColumn<int>("writeAt");
        QTest::addColumn<int>("flushAt");
        QTest::newRow("record, first piece") << true << 1 << 0;
        QTest::newRow("composed, third piece") << false << 3 << 0;
        QTest::newRow("composed, flush") << false << 0 << 1;
    }
    void rtfExport() {
        QFETCH(bool, record);
        QFETCH(int, writeAt);
        QFETCH(int, flushAt);
        FaultsCleared cleared;
        ProgramFixture program;
        // A summary of many pieces, so that a fault can come in its middle.
        QString words;
        for (int i = 0; i < 3000; ++i)
            words += QStringLiteral("sunset%1 ").arg(i);
        const QByteArray rtf = "{\\rtf1\\ansi " + words.toLatin1() + "\\par}";
        driver::startWith(program, {driver::record("G", "Beach", "b", rtf)});
        Form1->cxRichEdit2->loadRtf(rtf);
        const QByteArray older("{\\rtf1 an older export\\par}\r\n");
        program.folder.write(QStringLiteral("Keywords/Beach.rtf"), older);
        const QString path = program.folder.file(QStringLiteral("Keywords/Beach.rtf"));

        program.dialogs.chooseNextFile(path);
        program.dialogs.answerNext(platform::BoxResult::Yes);
        if (writeAt > 0)
            faults::failAtWrite(writeAt);
        else
            faults::failAtFlush(flushAt);
        if (record)
            Form1->ExportRecord->trigger();
        else
            Form1->ExportBtn->click();
        faults::clear();

        const QStringList boxes = program.dialogs.boxTexts();
        QCOMPARE(boxes.size(), 2); // the question, then the failure
        QCOMPARE(boxes.at(1), QStringLiteral("An error occurred while saving the file: ") + path +
                                  QStringLiteral("\r\n") + kFull);
        QCOMPARE(program.folder.read(QStringLiteral("Keywords/Beach.rtf")), older);
        QCOMPARE(QDir(program.folder.file(QStringLiteral("Keywords"))).entryList(QDir::Files),
                 QStringList{QStringLiteral("Beach.rtf")});

        // With room again the same export goes through whole.
        program.dialogs.chooseNextFile(path);
        program.dialogs.answerNext(platform::BoxResult::Yes);
        Form1->ExportBtn->click();
        const QByteArray written = program.folder.read(QStringLiteral("Keywords/Beach.rtf"));
        QVERIFY(written.contains("sunset2999"));
        QVERIFY(written.endsWith("}\r\n"));
    }
};

QTEST_MAIN(TestWriteFailures)
#include "tst_write_failures.moc"
