// Scratch files are the process's own: two copies of the program on one temporary folder
// each keep their upload picture "AI_Input_Upload.jpg" in a folder of their own, and a copy
// that ends takes its folder with it.
#include "BatchRows.h"
#include "ChildRun.h"
#include "ProgramFixture.h"

#include "common/AppPaths.h"
#include "tagger/AITaggerPro.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <cstring>

namespace {
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString writePicture(const QString& path, Qt::GlobalColor colour) {
    QImage picture(320, 240, QImage::Format_RGB32);
    picture.fill(colour);
    picture.save(path);
    return path;
}

// The other copy: a whole program on the temporary folder given, which loads a picture into
// its tagger and prints where its upload picture went and a hash of its bytes.
int scratchChild(const char* temporaryFolder, const char* picture) {
    int argc = 1;
    char name[] = "scratch-child";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    int result = 1;
    {
        ProgramFixture program;
        // The fixture points TMPDIR into its own folder; this copy shares the parent's.
        qputenv("TMPDIR", QByteArray(temporaryFolder));
        showTagger(program);
        frmTaggerPro->LoadImageForTagging(QString::fromLocal8Bit(picture));
        const QString upload = frmTaggerPro->FActiveBatchFile;
        const QByteArray hash =
            QCryptographicHash::hash(bytesOf(upload), QCryptographicHash::Sha1).toHex();
        std::printf("%s\n%s\n", qPrintable(upload), hash.constData());
        result = 0;
    }
    // As the program does once its event loop has ended.
    common::removeScratchFolder();
    return result;
}
} // namespace

class TestScratchFiles : public QObject {
    Q_OBJECT
private slots:
    void twoCopiesKeepTheirOwnUploadPicture() {
        ProgramFixture program;
        showTagger(program);
        const QString shared = QDir::tempPath();
        const QString mine = writePicture(program.folder.file(QStringLiteral("mine.png")), Qt::red);
        const QString theirs =
            writePicture(program.folder.file(QStringLiteral("theirs.png")), Qt::blue);

        frmTaggerPro->LoadImageForTagging(mine);
        const QString upload = frmTaggerPro->FActiveBatchFile;
        const QByteArray myBytes = bytesOf(upload);
        QVERIFY(!myBytes.isEmpty());
        QCOMPARE(QFileInfo(upload).fileName(), QStringLiteral("AI_Input_Upload.jpg"));
        const QString myFolder = QFileInfo(upload).absolutePath();
        QCOMPARE(QFileInfo(myFolder).absolutePath(), QFileInfo(shared).absoluteFilePath());
        QVERIFY(myFolder != QFileInfo(shared).absoluteFilePath());

        const ChildOutcome other = runSelf({QStringLiteral("--scratch-child"), shared, theirs});
        QVERIFY2(other.ok, other.said.constData());
        const QList<QByteArray> said = other.said.split('\n');
        QCOMPARE(said.size(), 2);
        const QString otherUpload = QString::fromLocal8Bit(said.at(0));
        QCOMPARE(QFileInfo(otherUpload).fileName(), QStringLiteral("AI_Input_Upload.jpg"));
        const QString otherFolder = QFileInfo(otherUpload).absolutePath();
        QVERIFY2(otherFolder != myFolder, qPrintable(otherFolder));
        QCOMPARE(QFileInfo(otherFolder).absolutePath(), QFileInfo(shared).absoluteFilePath());
        // The other copy sent its own picture, not ours.
        QVERIFY(said.at(1) != QCryptographicHash::hash(myBytes, QCryptographicHash::Sha1).toHex());

        // It ended and took its folder along; ours and our picture are as they were.
        QVERIFY(!QFileInfo::exists(otherFolder));
        QCOMPARE(bytesOf(upload), myBytes);

        // Our end removes our folder too.
        common::removeScratchFolder();
        QVERIFY(!QFileInfo::exists(myFolder));
    }

    // Two upload writers in one run of the tests, each on its own temporary folder, never
    // share a folder; closing the tagger removes the picture but keeps the folder for the
    // next one.
    void theFolderFollowsTheTemporaryFolder() {
        QString first;
        {
            ProgramFixture program;
            showTagger(program);
            frmTaggerPro->LoadImageForTagging(
                writePicture(program.folder.file(QStringLiteral("a.png")), Qt::green));
            first = frmTaggerPro->FActiveBatchFile;
            QVERIFY(QFileInfo::exists(first));
            frmTaggerPro->ExitBtn->click();
            QVERIFY(!QFileInfo::exists(first));
            QVERIFY(QFileInfo(QFileInfo(first).absolutePath()).isDir());
        }
        ProgramFixture program;
        showTagger(program);
        frmTaggerPro->LoadImageForTagging(
            writePicture(program.folder.file(QStringLiteral("b.png")), Qt::yellow));
        const QString second = frmTaggerPro->FActiveBatchFile;
        QVERIFY(QFileInfo::exists(second));
        QVERIFY(QFileInfo(second).absolutePath() != QFileInfo(first).absolutePath());
        QVERIFY(second.startsWith(QDir::toNativeSeparators(QDir::tempPath())));
    }
};

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--scratch-child") == 0)
        return scratchChild(argv[2], argv[3]);
    QApplication app(argc, argv);
    TestScratchFiles test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_scratch_files.moc"
