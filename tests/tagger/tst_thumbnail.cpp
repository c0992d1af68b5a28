// Thumbnails of the batch list: at most 128 px on the longer side, halves rounded to even.
#include "ChildRun.h"
#include "HostilePictures.h"
#include "TestFolder.h"
#include "platform/core/Error.h"
#include "tagger/Thumbnail.h"

#include <QApplication>
#include <QImageWriter>
#include <QTest>
#include <cstdio>
#include <cstring>

namespace {
// A solid Format_RGB32 picture in one colour, so the pixel checks below can expect the same red
// anywhere in the thumbnail.
QImage picture(int width, int height, QColor colour = Qt::red) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// What one thumbnail may cost the program at most, measured as the peak resident memory of a
// process that does nothing else.
constexpr double kMemoryBoundMb = 512;

// The child's part: the thumbnail of one file; it prints its size as "WxH", or "unreadable".
int thumbnailChild(const char* source) {
    // Returns 0 on both paths, so only the printed line tells a thumbnail from a refused file.
    try {
        const QImage thumbnail = tagger::MakeThumbnail(QString::fromLocal8Bit(source), 128);
        std::printf("%dx%d\n", thumbnail.width(), thumbnail.height());
    } catch (const platform::Error&) {
        std::printf("unreadable\n");
    }
    return 0;
}

// Starts this same test binary again with the arguments main looks for, so the thumbnail is made
// in a process of its own and its peak memory holds nothing of the test runner.
ChildOutcome thumbnailInChild(const QString& source) {
    return runSelf({QStringLiteral("--thumbnail-child"), source});
}

} // namespace

class TestThumbnail : public QObject {
    Q_OBJECT
private slots:
    // All rows use a limit of 128: the longer side becomes 128 and the other is scaled by 128 over
    // the longer side, e.g. 1000x333 gives 333 * 128 / 1000 = 42.624, so 43.
    void sizes_data() {
        QTest::addColumn<QSize>("original");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("smaller keeps its size") << QSize(100, 60) << QSize(100, 60);
        QTest::newRow("landscape") << QSize(1000, 333) << QSize(128, 43);
        QTest::newRow("portrait") << QSize(300, 600) << QSize(64, 128);
        QTest::newRow("exactly the limit") << QSize(128, 128) << QSize(128, 128);
        QTest::newRow("one above the limit") << QSize(129, 129) << QSize(128, 128);
        // 5 * 128 / 256 = 2.5 lies exactly on a half and goes to the even 2, while 7 gives 3.5,
        // which goes to the even 4.
        QTest::newRow("half rounds down to even") << QSize(256, 5) << QSize(128, 2);
        QTest::newRow("half rounds up to even") << QSize(256, 7) << QSize(128, 4);
        QTest::newRow("half to even, portrait") << QSize(3, 256) << QSize(2, 128);
        // 337 * 128 / 1000 = 43.136, so 43.
        QTest::newRow("above a half rounds up") << QSize(1000, 337) << QSize(128, 43);
        // 3 * 128 / 1000 = 0.384 would round to 0, so the expected 1 means the shorter side never
        // drops below one pixel.
        QTest::newRow("thin panorama keeps one pixel") << QSize(1000, 3) << QSize(128, 1);
        // 4000 * 128 / 6000 = 85.33, so 85.
        QTest::newRow("camera photo") << QSize(6000, 4000) << QSize(128, 85);
    }
    void sizes() {
        QFETCH(QSize, original);
        QFETCH(QSize, expected);
        QCOMPARE(tagger::thumbnailSize(original, 128), expected);
    }

    // In the last row the extension says JPEG but the bytes are PNG, and a 128x64 thumbnail is
    // still expected, so the content decides how the file is read.
    void picturesFromFiles_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QSize>("original");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("jpeg landscape")
            << "a.jpg" << QByteArray("jpeg") << QSize(1000, 333) << QSize(128, 43);
        QTest::newRow("jpeg small")
            << "b.jpeg" << QByteArray("jpeg") << QSize(100, 60) << QSize(100, 60);
        QTest::newRow("png portrait")
            << "c.png" << QByteArray("png") << QSize(300, 600) << QSize(64, 128);
        QTest::newRow("bmp") << "d.bmp" << QByteArray("bmp") << QSize(256, 7) << QSize(128, 4);
        QTest::newRow("png named as jpeg")
            << "e.jpg" << QByteArray("png") << QSize(200, 100) << QSize(128, 64);
    }
    void picturesFromFiles() {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        QFETCH(QSize, original);
        QFETCH(QSize, expected);
        TestFolder folder;
        // If save returns false, for instance because no writer exists for the format, the row
        // fails here before any thumbnail is made.
        QVERIFY(picture(original.width(), original.height()).save(folder.file(name), format));

        const QImage thumbnail = tagger::MakeThumbnail(folder.file(name), 128);

        QCOMPARE(thumbnail.size(), expected);
        // Whatever the source format, the result is expected as 24-bit RGB888.
        QCOMPARE(thumbnail.format(), QImage::Format_RGB888);
        QCOMPARE(thumbnail.depth(), 24);
        // The picture is drawn over the whole thumbnail, not left blank at an edge.
        for (const QPoint& at : {QPoint(0, 0), QPoint(expected.width() - 1, expected.height() - 1),
                                 QPoint(expected.width() / 2, expected.height() / 2)}) {
            const QColor colour = thumbnail.pixelColor(at);
            // Ranges rather than exact red, because JPEG is lossy and shifts the colour; the
            // colour's name is printed when a check fails.
            QVERIFY2(colour.red() > 200 && colour.green() < 60 && colour.blue() < 60,
                     qPrintable(colour.name()));
        }
    }

    // A 400x300 picture stored with a 90-degree turn reads as 300x400, so the height becomes 128
    // and the width 300 * 128 / 400 = 96.
    void followsTheStoredOrientation() {
        TestFolder folder;
        QImageWriter writer(folder.file("turned.jpg"), "jpeg");
        // Without a stored turn the file would read as 400x300 and give 128x96, so the test is
        // skipped rather than failed.
        if (!writer.supportsOption(QImageIOHandler::ImageTransformation))
            QSKIP("this JPEG writer stores no orientation");
        writer.setTransformation(QImageIOHandler::TransformationRotate90);
        QVERIFY(writer.write(picture(400, 300)));

        QCOMPARE(tagger::MakeThumbnail(folder.file("turned.jpg"), 128).size(), QSize(96, 128));
    }

    void unreadableFileRaisesTheLoadersError_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("damaged jpeg") << QByteArray("\xff\xd8\xff\xe0 not really a jpeg", 24);
        QTest::newRow("text file") << QByteArray("hello");
        QTest::newRow("empty file") << QByteArray();
    }
    // Each row must raise platform::Error, and the error's message must name the file; if the call
    // returns normally, QFAIL is reached.
    void unreadableFileRaisesTheLoadersError() {
        QFETCH(QByteArray, content);
        TestFolder folder;
        folder.write("broken.jpg", content);
        try {
            tagger::MakeThumbnail(folder.file("broken.jpg"), 128);
            QFAIL("no error raised");
        } catch (const platform::Error& error) {
            QVERIFY2(error.message().contains("broken.jpg"), qPrintable(error.message()));
        }
    }

    // A file whose header promises far more pixels than a thumbnail may cost is refused like
    // an unreadable one, and refusing it costs next to nothing.
    void overLargePictureRaises_data() { hostile::addOverLargeRows(); }
    void overLargePictureRaises() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        // An empty row would test nothing, so the bytes from hostile::addOverLargeRows must be
        // present.
        QVERIFY(!bytes.isEmpty());
        TestFolder folder;
        folder.write(name, bytes);
        // The child is checked first: it must finish with ok set, stay below the memory bound and
        // print "unreadable". The same call is then made in this process to check that the message
        // names the file.
        const ChildOutcome child = thumbnailInChild(folder.file(name));
        QVERIFY(child.ok);
        QVERIFY2(child.peakRssMb < kMemoryBoundMb, qPrintable(QString::number(child.peakRssMb)));
        QCOMPARE(child.said, QByteArray("unreadable"));
        try {
            tagger::MakeThumbnail(folder.file(name), 128);
            QFAIL("no error raised");
        } catch (const platform::Error& error) {
            QVERIFY2(error.message().contains(name), qPrintable(error.message()));
        }
    }

    // A real picture far larger than the bound is scaled as it is read, never held whole.
    void largePictureStaysWithinTheMemoryBound() {
        TestFolder folder;
        const QString source = folder.file(QStringLiteral("plain.png"));
        // Held whole at 4 bytes per pixel, 12000x12000 would take 576 million bytes, above the 512
        // bound, so passing requires scaling while reading; being square, it gives 128x128.
        QVERIFY(hostile::writeHalfWhitePng(source, 12000, 12000));
        const ChildOutcome child = thumbnailInChild(source);
        QVERIFY(child.ok);
        QCOMPARE(child.said, QByteArray("128x128"));
        QVERIFY2(child.peakRssMb < kMemoryBoundMb, qPrintable(QString::number(child.peakRssMb)));
    }

    void missingFileRaises() {
        // Nothing is written to the fresh folder, so gone.png does not exist there.
        TestFolder folder;
        QVERIFY_THROWS_EXCEPTION(platform::Error,
                                 tagger::MakeThumbnail(folder.file("gone.png"), 128));
    }
};

int main(int argc, char** argv) {
    // Child mode needs exactly the flag and one path after the program name, and it runs a
    // QCoreApplication, which needs no display.
    if (argc == 3 && std::strcmp(argv[1], "--thumbnail-child") == 0) {
        QCoreApplication app(argc, argv);
        return thumbnailChild(argv[2]);
    }
    QApplication app(argc, argv);
    // Assumes 96 DPI whatever the screen reports.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestThumbnail test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_thumbnail.moc"
