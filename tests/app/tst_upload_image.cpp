// The upload image: the picture a user opens is scaled to the chosen size, written once as
// "AI_Input_Upload.jpg" in the program's own scratch folder and shown from the same bytes.
#include "ChildRun.h"
#include "HostilePictures.h"
#include "ProgramFixture.h"
#include "TestFolder.h"

#include "common/AppPaths.h"
#include "keyword_db/Unit1.h"
#include "platform/core/Error.h"
#include "platform/widgets/ElidedLabel.h"
#include "platform/widgets/ImageBox.h"
#include "platform/widgets/StatusBar.h"
#include "tagger/AITaggerPro.h"
#include "tagger/UploadImage.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Builds the smallest setup in which the tagger window can open. It creates an empty keyword
// database and writes a settings file with an AI key, then starts the program. The settings must
// be written before `start()` so that the program reads them when it starts.
void showTagger(ProgramFixture& program) {
    program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), {});
    program.writeSettings("[AISettings]\r\nGeminiKey=test-key\r\n");
    program.start();
    frmTaggerPro->show();
}

// A picture with some structure, so that encoders have something to do.
QImage testPicture(int width, int height, QImage::Format format = QImage::Format_RGB32) {
    // The base colour plus a differently coloured top-left quadrant give each test picture an
    // edge. The scaled result is therefore not a flat fill.
    QImage image(width, height, format);
    image.fill(QColor(40, 120, 200));
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height / 2, QColor(220, 180, 40));
    painter.end();
    return image;
}

// A failed write is only logged and the path is still returned. The test then fails at its own
// checks on the upload rather than here.
QString writePicture(const ProgramFixture& program, const QString& name, const QImage& image,
                     const char* format) {
    const QString path = program.folder.file(name);
    QImageWriter writer(path, format);
    if (!writer.write(image))
        qWarning("cannot write %s: %s", qPrintable(path), qPrintable(writer.errorString()));
    return path;
}

// Orientation handling is switched off, so the size is the one stored in the file. An EXIF note
// cannot swap width and height.
QSize sizeOf(const QString& path) {
    QImageReader reader(path);
    reader.setAutoTransform(false);
    return reader.size();
}

// What the JPEG stream says of itself: its markers up to the scan, the frame header and the
// quantisation tables.
struct JpegInfo {
    // Marker codes in the order they occur, stopping at and including the start-of-scan marker.
    QList<int> markers;
    // Stays -1 when no frame header is met before the scan.
    int frameType = -1; // 0xC0 baseline
    int precision = 0;
    int components = 0;
    // Each DQT table holds 64 entries in the order the stream stores them, not sorted.
    QList<QList<int>> tables; // in stream order
};

// Walks the JPEG segments one after another, each made of 0xFF, a marker byte and a big-endian
// length that counts itself but not the marker. A stream that does not begin with 0xFF 0xD8 gives
// an empty JpegInfo.
JpegInfo inspectJpeg(const QByteArray& bytes) {
    JpegInfo info;
    // Reads past the end give 0 instead of going out of range. A truncated stream therefore yields
    // zeros and ends the loop, because the next segment no longer starts with 0xFF.
    const auto byte = [&](qsizetype at) { return at < bytes.size() ? quint8(bytes.at(at)) : 0; };
    if (byte(0) != 0xFF || byte(1) != 0xD8)
        return info;
    qsizetype at = 2;
    // Needs four bytes for marker and length. A segment that does not start with 0xFF ends the
    // walk.
    while (at + 4 <= bytes.size() && byte(at) == 0xFF) {
        const int marker = byte(at + 1);
        const int length = byte(at + 2) << 8 | byte(at + 3);
        info.markers << marker;
        const qsizetype body = at + 4;
        if (marker == 0xDB) {
            // One DQT segment can carry several tables. Each has one leading byte, and a non-zero
            // high nibble there means 16-bit entries (128 bytes) rather than 8-bit entries (64
            // bytes).
            for (qsizetype p = body; p < at + 2 + length;) {
                const bool wide = byte(p) >> 4;
                QList<int> table;
                for (int i = 0; i < 64; ++i)
                    table << (wide ? (byte(p + 1 + 2 * i) << 8 | byte(p + 2 + 2 * i))
                                   : byte(p + 1 + i));
                info.tables << table;
                p += 1 + (wide ? 128 : 64);
            }
        } else if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xCC) {
            info.frameType = marker;
            // The frame header body is precision (1 byte), height (2), width (2), then component
            // count. This is why the count sits at body + 5; a baseline colour JPEG gives 8 and 3.
            info.precision = byte(body);
            info.components = byte(body + 5);
        } else if (marker == 0xDA) {
            // Entropy-coded data follows the scan header and has no segment length to skip by, so
            // the walk stops here.
            break;
        }
        at += 2 + length;
    }
    return info;
}

// The codec's quantisation tables at quality 95: each entry of the standard tables scaled by
// 10 % and rounded.
QList<int> scaledTable(const QList<int>& standard) {
    // Rounds value × 10 / 100 to the nearest integer and keeps it within 1–255. For example 16
    // becomes (160 + 50) / 100 = 2, 99 becomes 10, and 11 becomes (110 + 50) / 100 = 1.
    QList<int> scaled;
    for (const int value : standard)
        scaled << std::clamp((value * 10 + 50) / 100, 1, 255);
    // Sorting lets the comparison ignore the order in which the stream stores entries. Both sides
    // are sorted before they are compared.
    std::sort(scaled.begin(), scaled.end());
    return scaled;
}

// Listed row by row, 8 entries per row, 64 in all.
const QList<int> kLuminance = {16,  11,  10,  16,  24, 40, 51,  61,  12,  12,  14,  19,  26,
                               58,  60,  55,  14,  13, 16, 24,  40,  57,  69,  56,  14,  17,
                               22,  29,  51,  87,  80, 62, 18,  22,  37,  56,  68,  109, 103,
                               77,  24,  35,  55,  64, 81, 104, 113, 92,  49,  64,  78,  87,
                               103, 121, 120, 101, 72, 92, 95,  98,  112, 100, 103, 99};
// Every entry is 99 except the top-left 4×4 block, which is written at index r * 8 + c.
QList<int> chrominance() {
    QList<int> table(64, 99);
    const int top[4][4] = {{17, 18, 24, 47}, {18, 21, 26, 66}, {24, 26, 56, 99}, {47, 66, 99, 99}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            table[r * 8 + c] = top[r][c];
    return table;
}

// A JPEG whose EXIF block says "rotate 90° clockwise to display".
QByteArray withExifOrientation(const QByteArray& jpeg) {
    const QByteArray tiff("II*\0\x08\0\0\0"
                          "\x01\0"
                          "\x12\x01\x03\0\x01\0\0\0\x06\0\0\0"
                          "\0\0\0\0",
                          26);
    // The APP1 payload is the six-byte Exif header followed by the 26-byte TIFF block, 32 bytes in
    // all.
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    // The segment length counts its own two bytes, so here it is 32 + 2 = 34, written high byte
    // first.
    const int length = int(payload.size()) + 2;
    QByteArray segment("\xFF\xE1");
    segment += char(length >> 8);
    segment += char(length & 0xFF);
    // The segment is placed directly after the two start bytes, ahead of everything the encoder
    // wrote.
    return jpeg.left(2) + segment + payload + jpeg.mid(2);
}

// What one decode may cost the program at most, measured as the peak resident memory of a
// process that does nothing else.
constexpr double kMemoryBoundMb = 512;

// The child's part: the upload image of one file, written where the parent says; it prints
// whether it wrote it.
int uploadChild(const char* source, const char* target, const char* maxSide) {
    // An empty result means the source could not be decoded; the child reports this as
    // "undecodable" rather than as a failure.
    const QByteArray jpeg =
        tagger::makeUploadJpeg(QString::fromLocal8Bit(source), std::atoi(maxSide));
    QFile out(QString::fromLocal8Bit(target));
    // The parent reads the printed word. A failed open or short write prints nothing and exits
    // with 1.
    if (jpeg.isEmpty())
        std::printf("undecodable\n");
    else if (out.open(QIODevice::WriteOnly) && out.write(jpeg) == jpeg.size())
        std::printf("written\n");
    else
        return 1;
    return 0;
}

ChildOutcome uploadInChild(const QString& source, const QString& target) {
    // Starts this same test binary in its child mode, with the limit fixed at 1024. `main`
    // dispatches on the five arguments.
    return runSelf({QStringLiteral("--upload-child"), source, target, QStringLiteral("1024")});
}

} // namespace

// Each test builds its own `ProgramFixture`, so no window state, files or settings carry over
// between tests.
class TestUploadImage : public QObject {
    Q_OBJECT
private slots:
    void sizeRule_data() {
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QSize>("sent");
        // 4000 is scaled to 1024 by a factor of 0.256, and 3000 × 0.256 = 768.
        QTest::newRow("landscape") << QSize(4000, 3000) << 1024 << QSize(1024, 768);
        QTest::newRow("portrait") << QSize(3000, 4000) << 1024 << QSize(768, 1024);
        QTest::newRow("largest limit") << QSize(4000, 3000) << 3072 << QSize(3072, 2304);
        // 1025 × 0.5 = 512.5 comes out as 512 and, in the next row, 1027 × 0.5 = 513.5 comes out
        // as 514. An exact half goes to the even neighbour.
        QTest::newRow("half rounds down to even") << QSize(2048, 1025) << 1024 << QSize(1024, 512);
        QTest::newRow("half rounds up to even") << QSize(2048, 1027) << 1024 << QSize(1024, 514);
        // A picture whose longer side is already at or below the limit is never enlarged.
        QTest::newRow("longer side equal") << QSize(1024, 700) << 1024 << QSize(1024, 700);
        QTest::newRow("smaller 1024") << QSize(800, 600) << 1024 << QSize(800, 600);
        QTest::newRow("smaller 1536") << QSize(800, 600) << 1536 << QSize(800, 600);
        QTest::newRow("smaller 3072") << QSize(800, 600) << 3072 << QSize(800, 600);
        // 3 × 1024 / 100000 is about 0.03, yet the short side is kept at one pixel rather than
        // zero.
        QTest::newRow("thin strip keeps a pixel") << QSize(100000, 3) << 1024 << QSize(1024, 1);
        // A limit of 0 leaves the size unchanged.
        QTest::newRow("no limit") << QSize(5000, 4000) << 0 << QSize(5000, 4000);
    }
    void sizeRule() {
        QFETCH(QSize, stored);
        QFETCH(int, limit);
        QFETCH(QSize, sent);
        QCOMPARE(tagger::uploadImageSize(stored, limit), sent);
    }

    // The whole road of one picture, at each size of the "Resize (px)" box.
    void openedPictureIsSentAtItsSize_data() {
        QTest::addColumn<QSize>("stored");
        // Index into the resize box. The rows pair 0, 1 and 2 with the results for 1024, 1536 and
        // 3072.
        QTest::addColumn<int>("limitIndex");
        QTest::addColumn<QSize>("sent");
        QTest::newRow("4000x3000 at 1024") << QSize(4000, 3000) << 0 << QSize(1024, 768);
        QTest::newRow("4000x3000 at 3072") << QSize(4000, 3000) << 2 << QSize(3072, 2304);
        QTest::newRow("3000x4000 at 1024") << QSize(3000, 4000) << 0 << QSize(768, 1024);
        QTest::newRow("2048x1025 at 1024") << QSize(2048, 1025) << 0 << QSize(1024, 512);
        QTest::newRow("2048x1027 at 1024") << QSize(2048, 1027) << 0 << QSize(1024, 514);
        // 1025 × 1536 / 2048 = 768.75 rounds to 769.
        QTest::newRow("2048x1025 at 1536") << QSize(2048, 1025) << 1 << QSize(1536, 769);
        QTest::newRow("1024x700 at 1024") << QSize(1024, 700) << 0 << QSize(1024, 700);
        QTest::newRow("800x600 at 1024") << QSize(800, 600) << 0 << QSize(800, 600);
        QTest::newRow("800x600 at 1536") << QSize(800, 600) << 1 << QSize(800, 600);
        QTest::newRow("800x600 at 3072") << QSize(800, 600) << 2 << QSize(800, 600);
    }
    void openedPictureIsSentAtItsSize() {
        QFETCH(QSize, stored);
        QFETCH(int, limitIndex);
        QFETCH(QSize, sent);
        ProgramFixture program;
        showTagger(program);
        TfrmTaggerPro* t = frmTaggerPro;
        const QString source = writePicture(program, QStringLiteral("photo.jpg"),
                                            testPicture(stored.width(), stored.height()), "jpeg");
        t->dsampleCombo->setCurrentIndex(limitIndex);
        // The file dialog opened by the button will answer with this path instead of waiting for
        // the user.
        program.dialogs.chooseNextFile(source);
        t->cxButton4->click();

        const QString upload =
            QDir(common::scratchFolder()).filePath(QStringLiteral("AI_Input_Upload.jpg"));
        // The active file becomes the upload copy in the scratch folder, while the name fields
        // keep the original name.
        QCOMPARE(t->FActiveBatchFile, upload);
        QCOMPARE(t->FCurrentFileNameOnly, QStringLiteral("photo.jpg"));
        QCOMPARE(t->lblFileName->text(), QStringLiteral("photo.jpg"));
        // Opening a single picture leaves no batch row selected.
        QCOMPARE(t->FCurrentBatchRowIndex, -1);
        QCOMPARE(sizeOf(upload), sent);
        QFile file(upload);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Shown from the very bytes that go out.
        QCOMPARE(t->cxImage1->data(), bytes);
        QCOMPARE(t->cxImage1->image().size(), sent);
        // Re-encoded as a baseline 24-bit JPEG at quality 95, also when nothing was scaled.
        const JpegInfo info = inspectJpeg(bytes);
        // Checked even when no scaling was needed, which shows that the source bytes are always
        // re-encoded and never copied.
        QCOMPARE(info.frameType, 0xC0);
        QCOMPARE(info.precision, 8);
        QCOMPARE(info.components, 3);
        // Exactly one luminance and one chrominance table.
        QCOMPARE(info.tables.size(), 2);
        QList<int> luminance = info.tables.at(0);
        QList<int> chroma = info.tables.at(1);
        std::sort(luminance.begin(), luminance.end());
        std::sort(chroma.begin(), chroma.end());
        QCOMPARE(luminance, scaledTable(kLuminance));
        QCOMPARE(chroma, scaledTable(chrominance()));
        QVERIFY(!info.markers.contains(0xE1)); // no EXIF
        // No message box was raised along the way.
        QVERIFY(program.dialogs.boxes.isEmpty());
    }

    // Other formats give a JPEG upload all the same; the decoder goes by the content.
    void otherFormats_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("png") << "leaf.png" << QByteArray("png");
        QTest::newRow("bmp") << "leaf.bmp" << QByteArray("bmp");
        QTest::newRow("tiff") << "leaf.tif" << QByteArray("tiff");
        // The file has a .jpg name but PNG content; the upload must still succeed.
        QTest::newRow("png under a jpg name") << "leaf.jpg" << QByteArray("png");
    }
    void otherFormats() {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        ProgramFixture program;
        showTagger(program);
        const QString source = writePicture(program, name, testPicture(1600, 1200), format);
        frmTaggerPro->LoadImageForTagging(source);
        const QString upload = TfrmTaggerPro::uploadImagePath();
        // `format()` reads the content, not the extension, so this proves the upload is really a
        // JPEG.
        QCOMPARE(QImageReader(upload).format(), QByteArray("jpeg"));
        QCOMPARE(sizeOf(upload), QSize(1024, 768));
        // A successful load leaves this text in the activity panel.
        QCOMPARE(frmTaggerPro->dxStatusBar1->panelText(TfrmTaggerPro::ActivityPanel),
                 QStringLiteral("Ready ..."));
    }

    void transparencyBecomesWhite() {
        ProgramFixture program;
        showTagger(program);
        // Left half fully transparent, right half opaque black. The size stays under every limit,
        // so the pixel positions checked below are unchanged.
        QImage image(200, 100, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.fillRect(100, 0, 100, 100, QColor(0, 0, 0));
        painter.end();
        frmTaggerPro->LoadImageForTagging(
            writePicture(program, QStringLiteral("cut.png"), image, "png"));
        const QImage sent(TfrmTaggerPro::uploadImagePath());
        QVERIFY(!sent.hasAlphaChannel());
        // A sample in the transparent half must come out near white and a sample in the black half
        // near black.
        QVERIFY(qGray(sent.pixel(20, 50)) > 245);
        QVERIFY(qGray(sent.pixel(180, 50)) < 10);
    }

    // The pixels go as stored: an orientation note in the file is not applied.
    void orientationIsNotApplied() {
        ProgramFixture program;
        showTagger(program);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        // Encoded in memory, so the EXIF segment can be spliced in before the file is written.
        QVERIFY(testPicture(400, 200).save(&buffer, "JPEG"));
        const QString source = program.folder.file(QStringLiteral("turned.jpg"));
        program.folder.write(QStringLiteral("turned.jpg"), withExifOrientation(jpeg));
        QImageReader check(source);
        check.setAutoTransform(true);
        // With orientation applied, the reader swaps the sides. This proves the spliced segment is
        // valid, so the later unchanged size is meaningful.
        QCOMPARE(check.read().size(), QSize(200, 400)); // the note is there to be read
        frmTaggerPro->LoadImageForTagging(source);
        // The upload keeps the stored 400×200 orientation.
        QCOMPARE(sizeOf(TfrmTaggerPro::uploadImagePath()), QSize(400, 200));
        // The preview bytes, which are the uploaded bytes, carry no APP1 segment.
        QVERIFY(!inspectJpeg(frmTaggerPro->cxImage1->data()).markers.contains(0xE1));
    }

    void secondLoadReplacesTheFirst() {
        ProgramFixture program;
        showTagger(program);
        TfrmTaggerPro* t = frmTaggerPro;
        t->LoadImageForTagging(
            writePicture(program, QStringLiteral("one.png"), testPicture(300, 200), "png"));
        const QString upload = TfrmTaggerPro::uploadImagePath();
        // Under the limit, so the sizes compared are the source sizes.
        QCOMPARE(sizeOf(upload), QSize(300, 200));
        t->LoadImageForTagging(
            writePicture(program, QStringLiteral("two.bmp"), testPicture(120, 240), "bmp"));
        QCOMPARE(sizeOf(upload), QSize(120, 240));
        QCOMPARE(t->lblFileName->text(), QStringLiteral("two.bmp"));
        // The second load overwrote the one upload file; no other file is left in the scratch
        // folder.
        QCOMPARE(QDir(common::scratchFolder()).entryList(QDir::Files),
                 QStringList{"AI_Input_Upload.jpg"});
    }

    void damagedPictureIsSkipped() {
        ProgramFixture program;
        showTagger(program);
        TfrmTaggerPro* t = frmTaggerPro;
        t->LoadImageForTagging(
            writePicture(program, QStringLiteral("good.png"), testPicture(300, 200), "png"));
        // The file starts like a JPEG but holds no decodable picture.
        program.folder.write(QStringLiteral("broken.jpg"),
                             QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF garbage", 20));
        t->LoadImageForTagging(program.folder.file(QStringLiteral("broken.jpg")));
        QCOMPARE(t->dxStatusBar1->panelText(TfrmTaggerPro::ActivityPanel),
                 QStringLiteral("Skip: broken.jpg"));
        // The preview is cleared and the earlier upload is deleted, so the previous picture cannot
        // be sent by mistake.
        QVERIFY(t->cxImage1->isEmpty());
        QVERIFY(!QFile::exists(TfrmTaggerPro::uploadImagePath()));
        // The active file and name still point at the skipped file.
        QCOMPARE(t->FActiveBatchFile, TfrmTaggerPro::uploadImagePath());
        QCOMPARE(t->FCurrentFileNameOnly, QStringLiteral("broken.jpg"));
        QVERIFY(program.dialogs.boxes.isEmpty());
    }

    void missingFileChangesNothing() {
        ProgramFixture program;
        showTagger(program);
        TfrmTaggerPro* t = frmTaggerPro;
        t->LoadImageForTagging(
            writePicture(program, QStringLiteral("kept.png"), testPicture(300, 200), "png"));
        const QByteArray before = t->cxImage1->data();
        // Set by hand, so the check below can see that a missing file leaves even the status
        // untouched.
        t->dxStatusBar1->setPanelText(TfrmTaggerPro::ActivityPanel,
                                      QStringLiteral("Tagging Complete."));
        // The path was never written, so the file does not exist.
        t->LoadImageForTagging(program.folder.file(QStringLiteral("moved-away.jpg")));
        QCOMPARE(t->cxImage1->data(), before);
        QCOMPARE(t->lblFileName->text(), QStringLiteral("kept.png"));
        QCOMPARE(t->FCurrentFileNameOnly, QStringLiteral("kept.png"));
        // The earlier upload stays on disk.
        QVERIFY(QFile::exists(TfrmTaggerPro::uploadImagePath()));
        QCOMPARE(t->dxStatusBar1->panelText(TfrmTaggerPro::ActivityPanel),
                 QStringLiteral("Tagging Complete."));
    }

    void uploadThatCannotBeWritten() {
        ProgramFixture program;
        showTagger(program);
        const QString source =
            writePicture(program, QStringLiteral("sky.png"), testPicture(300, 200), "png");
        // `TMPDIR` is pointed at a folder that does not exist before the load; the checks below
        // expect a disk error.
        qputenv("TMPDIR", QFile::encodeName(program.folder.file(QStringLiteral("no/such/dir"))));
        frmTaggerPro->LoadImageForTagging(source);
        QVERIFY(frmTaggerPro->dxStatusBar1->panelText(TfrmTaggerPro::ActivityPanel)
                    .startsWith(QLatin1String("Disk Error: ")));
        // "Disk Error: " is 12 characters long, so a longer text means a reason follows the
        // prefix.
        QVERIFY(frmTaggerPro->dxStatusBar1->panelText(TfrmTaggerPro::ActivityPanel).size() > 12);
        // The preview is still filled even though the upload could not be written.
        QVERIFY(!frmTaggerPro->cxImage1->isEmpty());
    }

    // When the previous upload cannot be removed, the load stops before touching anything.
    void previousUploadThatCannotBeDeleted() {
        ProgramFixture program;
        showTagger(program);
        TfrmTaggerPro* t = frmTaggerPro;
        t->LoadImageForTagging(
            writePicture(program, QStringLiteral("first.png"), testPicture(300, 200), "png"));
        const QString upload = TfrmTaggerPro::uploadImagePath();
        QVERIFY(QFile::remove(upload));
        // Deleting a file cannot remove a directory at this path. The program's attempt to delete
        // the previous upload therefore fails.
        QVERIFY(QDir().mkdir(upload)); // something in its place that a file delete cannot remove
        const QByteArray shown = t->cxImage1->data();
        // The error propagates out of the load instead of being shown in the status bar.
        QVERIFY_THROWS_EXCEPTION(platform::Error, t->LoadImageForTagging(writePicture(
                                                      program, QStringLiteral("second.png"),
                                                      testPicture(50, 50), "png")));
        // The preview and both name fields still show the first picture, so the error came before
        // any state changed.
        QCOMPARE(t->cxImage1->data(), shown);
        QCOMPARE(t->lblFileName->text(), QStringLiteral("first.png"));
        QCOMPARE(t->FCurrentFileNameOnly, QStringLiteral("first.png"));
    }

    // Files whose headers promise far more pixels than any decode may hold in memory are
    // refused like a damaged file, and refusing them costs next to nothing.
    void overLargePictureIsSkipped_data() { hostile::addOverLargeRows(); }
    void overLargePictureIsSkipped() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        // Guards against a row that lost its data, which would otherwise pass as "undecodable".
        QVERIFY(!bytes.isEmpty());
        ProgramFixture program;
        program.folder.write(name, bytes);
        const QString source = program.folder.file(name);

        // Run in a separate process so that the measured peak memory covers this one decode only.
        const ChildOutcome child =
            uploadInChild(source, program.folder.file(QStringLiteral("x.jpg")));
        QVERIFY(child.ok);
        QVERIFY2(child.peakRssMb < kMemoryBoundMb, qPrintable(QString::number(child.peakRssMb)));
        QCOMPARE(child.said, QByteArray("undecodable"));

        // The same file is then loaded in the window. It must behave like a damaged file: skipped,
        // preview cleared, upload removed.
        showTagger(program);
        TfrmTaggerPro* t = frmTaggerPro;
        t->LoadImageForTagging(
            writePicture(program, QStringLiteral("good.png"), testPicture(300, 200), "png"));
        t->LoadImageForTagging(source);
        QCOMPARE(t->dxStatusBar1->panelText(TfrmTaggerPro::ActivityPanel),
                 QStringLiteral("Skip: ") + name);
        QVERIFY(t->cxImage1->isEmpty());
        QVERIFY(!QFile::exists(TfrmTaggerPro::uploadImagePath()));
        QCOMPARE(t->FCurrentFileNameOnly, name);
        QVERIFY(program.dialogs.boxes.isEmpty());
    }

    // A real picture far larger than the bound is scaled as it is read, never held whole.
    void largePictureStaysWithinTheMemoryBound() {
        // A plain `TestFolder` is used because the child needs no window or database.
        TestFolder folder;
        const QString source = folder.file(QStringLiteral("plain.png"));
        // 12000 × 12000 pixels at four bytes each is about 549 MB, more than the bound. A bound
        // kept under 512 MB shows that the picture was never held whole.
        QVERIFY(hostile::writeHalfWhitePng(source, 12000, 12000));
        const QString target = folder.file(QStringLiteral("sent.jpg"));
        const ChildOutcome child = uploadInChild(source, target);
        QVERIFY(child.ok);
        QCOMPARE(child.said, QByteArray("written"));
        QVERIFY2(child.peakRssMb < kMemoryBoundMb, qPrintable(QString::number(child.peakRssMb)));
        const QImage sent(target);
        // Square source, so both sides become 1024.
        QCOMPARE(sent.size(), QSize(1024, 1024));
        // The samples expect the left side light and the right side dark after scaling.
        QVERIFY(qGray(sent.pixel(100, 500)) > 245);
        QVERIFY(qGray(sent.pixel(924, 500)) < 10);
    }

    void openImageDialog() {
        ProgramFixture program;
        showTagger(program);
        TfrmTaggerPro* t = frmTaggerPro;
        t->edtTitle->setText(QStringLiteral("kept"));
        // Set to a non-default value so the cancelled dialog can be seen to leave it alone.
        t->FCurrentBatchRowIndex = 3;
        program.dialogs.cancelNextFileDialog();
        t->cxButton4->click();
        QCOMPARE(program.dialogs.fileDialogs.size(), 1);
        // The request is checked as the program builds it: one file only, no title, no start
        // folder and no default extension.
        const platform::FileDialogRequest request = program.dialogs.fileDialogs.front();
        QVERIFY(!request.multiSelect);
        QVERIFY(request.title.isEmpty() && request.initialDir.isEmpty());
        QVERIFY(request.defaultExt.isEmpty());
        QVERIFY(request.hideFilterDetails);
        // The filter is split on ";;", which gives one entry per file type, each with its label
        // followed by its patterns.
        QCOMPARE(
            request.filter.split(QLatin1String(";;")),
            QStringList({"All (*.jpg;*.jpeg) (*.jpg *.jpeg)", "JPEG Image File (*.jpeg) (*.jpeg)",
                         "Portable Network Graphics (*.png) (*.png)", "Bitmaps (*.bmp) (*.bmp)",
                         "Icons (*.ico) (*.ico)", "Enhanced Metafiles (*.emf) (*.emf)",
                         "Metafiles (*.wmf) (*.wmf)", "TIFF Images (*.tif) (*.tif)",
                         "TIFF Images (*.tiff) (*.tiff)"}));
        // Cancelled: nothing changes.
        QCOMPARE(t->edtTitle->text(), QStringLiteral("kept"));
        QCOMPARE(t->FCurrentBatchRowIndex, 3);

        program.dialogs.chooseNextFile(
            writePicture(program, QStringLiteral("pick.png"), testPicture(64, 48), "png"));
        t->cxButton4->click();
        // A chosen picture clears the title field and the batch row selection.
        QVERIFY(t->edtTitle->text().isEmpty());
        QCOMPARE(t->FCurrentBatchRowIndex, -1);
        QCOMPARE(t->lblFileName->text(), QStringLiteral("pick.png"));
        QVERIFY(!t->cxImage1->isEmpty());
    }

    // A name longer than the preview is wide keeps its start and its extension, shortened in
    // the middle, and is whole in the tooltip; a short one shows as it is.
    void fileNameUnderThePreview_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("short") << QStringLiteral("photo.jpg");
        QTest::newRow("long") << QStringLiteral(
            "sunset_portrait_orientation_long_file_name_example_with_many_words_2026.jpg");
    }
    void fileNameUnderThePreview() {
        QFETCH(QString, name);
        ProgramFixture program;
        showTagger(program);
        TfrmTaggerPro* t = frmTaggerPro;
        program.dialogs.chooseNextFile(writePicture(program, name, testPicture(40, 30), "jpeg"));
        t->cxButton4->click();
        QCOMPARE(t->lblFileName->text(), name);
        // Forces layout and painting, so the label elides against its real width rather than a
        // default one.
        t->grab(); // drawn as the user sees it
        auto* label = qobject_cast<platform::ElidedLabel*>(t->lblFileName);
        QVERIFY(label);
        const QString shown = label->shownText();
        // Whatever is shown must fit inside the label.
        QVERIFY2(label->fontMetrics().horizontalAdvance(shown) <= label->contentsRect().width(),
                 qPrintable(shown));
        // Names shorter than 20 characters are treated as fitting whole; the tooltip is then
        // empty.
        if (name.size() < 20) {
            QCOMPARE(shown, name);
            QVERIFY(label->toolTip().isEmpty());
            return;
        }
        // The ellipsis character marks the cut. Text before it must start the name, and text after
        // it must end it and keep ".jpg".
        const qsizetype dots = shown.indexOf(QChar(0x2026));
        QVERIFY2(dots > 0, qPrintable(shown));
        QVERIFY2(name.startsWith(shown.left(dots)), qPrintable(shown));
        QVERIFY2(shown.endsWith(QStringLiteral(".jpg")), qPrintable(shown));
        QVERIFY2(name.endsWith(shown.mid(dots + 1)), qPrintable(shown));
        QCOMPARE(label->toolTip(), name);
    }
};

int main(int argc, char** argv) {
    // Child mode runs before any widget exists and needs only a core application. All other
    // argument lists run the tests.
    if (argc == 5 && std::strcmp(argv[1], "--upload-child") == 0) {
        QCoreApplication app(argc, argv);
        return uploadChild(argv[2], argv[3], argv[4]);
    }
    QApplication app(argc, argv);
    // A fixed DPI keeps font metrics, and with them the elision checks, the same on every machine.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestUploadImage test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_upload_image.moc"
