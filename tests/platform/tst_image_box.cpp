// The picture box: holds the bytes it was given, shows what they decode to, writes them back.
#include "TestFolder.h"

#include "platform/core/Error.h"
#include "platform/widgets/ImageBox.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

using platform::ImageBox;

namespace {
// Encodes through a QBuffer into memory, giving the exact bytes the box is later expected to write
// back unchanged.
QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}
} // namespace

class TestImageBox : public QObject {
    Q_OBJECT
private slots:
    void keepsAndWritesTheBytesItWasGiven() {
        TestFolder folder;
        ImageBox box;
        // The spy counts pictureAssigned: one for the load, none for the failed load, one more for
        // clear.
        QSignalSpy assigned(&box, &ImageBox::pictureAssigned);
        QImage image(30, 20, QImage::Format_RGB32);
        image.fill(Qt::green);
        // JPEG is lossy, so comparing the written file byte for byte with these bytes shows the
        // box writes what it was given, not a new encoding.
        const QByteArray jpeg = encoded(image, "JPEG");
        QVERIFY(box.loadFromData(jpeg));
        QCOMPARE(assigned.size(), 1);
        // The format is reported in lowercase.
        QCOMPARE(box.format(), QByteArray("jpeg"));
        QCOMPARE(box.image().size(), QSize(30, 20));
        box.saveToFile(folder.file(QStringLiteral("out.jpg")));
        QCOMPARE(folder.read(QStringLiteral("out.jpg")), jpeg);

        // Bytes that do not decode leave the box as it was.
        QVERIFY(!box.loadFromData("not a picture"));
        QCOMPARE(box.data(), jpeg);
        QCOMPARE(assigned.size(), 1);

        box.clear();
        QVERIFY(box.isEmpty());
        QCOMPARE(assigned.size(), 2);
        // Clearing sends a null image as the signal's first argument.
        QVERIFY(assigned.last().front().value<QImage>().isNull());
        // An empty box writes nothing and raises nothing.
        box.saveToFile(folder.file(QStringLiteral("none.jpg")));
        // Saving an empty box creates no file.
        QVERIFY(!folder.exists(QStringLiteral("none.jpg")));
    }

    void pastedPictureIsKeptAsPng() {
        TestFolder folder;
        ImageBox box;
        QImage image(10, 10, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        box.setImage(image);
        // A picture set without source bytes is stored as PNG, which keeps its alpha channel.
        QCOMPARE(box.format(), QByteArray("png"));
        QCOMPARE(QImage::fromData(box.data()).size(), QSize(10, 10));
    }

    void writeFailureRaises() {
        TestFolder folder;
        ImageBox box;
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::black);
        box.setImage(image);
        // A directory under the file's name makes that path unwritable; it and a path whose parent
        // is missing must both throw platform::Error.
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("taken")));
        QVERIFY_THROWS_EXCEPTION(platform::Error,
                                 box.saveToFile(folder.file(QStringLiteral("taken"))));
        QVERIFY_THROWS_EXCEPTION(platform::Error,
                                 box.saveToFile(folder.file(QStringLiteral("no/dir/x.png"))));
    }
};

QTEST_MAIN(TestImageBox)
#include "tst_image_box.moc"
