// Decoding pictures to a wanted size: the area-averaging scaler fed row by row, and every kind
// of file the decoders meet giving the same picture.
#include "TestFolder.h"
#include "platform/pictures/ImageCodec.h"
#include "platform/pictures/RowScaler.h"

#include <QBuffer>
#include <QImageWriter>
#include <QTest>

#include <cstdio>
#include <jpeglib.h>
#include <png.h>
#include <vector>

// Lets std::vector<int> serve as a QTest data column for grey values.
Q_DECLARE_METATYPE(std::vector<int>)

namespace {

// Two colours far apart in every channel, so a pixel sampled from the wrong half fails even the
// widest tolerance of 12.
const QColor kLeft(220, 40, 40);
const QColor kRight(30, 60, 200);

// Left half one colour, right half the other.
QImage halves(int width, int height, QImage::Format format = QImage::Format_RGB32) {
    QImage image(width, height, format);
    image.fill(kLeft);
    // The right half starts at width / 2, so for an odd width it is one column wider than the
    // left.
    for (int y = 0; y < height; ++y)
        for (int x = width / 2; x < width; ++x)
            image.setPixelColor(x, y, kRight);
    return image;
}

// Quality 95 matters only for the lossy writers; on failure a warning is logged and the possibly
// empty bytes are returned, which layouts rejects at 762.
QByteArray written(const QImage& image, const char* format, bool progressive = false) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(95);
    writer.setProgressiveScanWrite(progressive);
    if (!writer.write(image))
        qWarning("cannot write %s: %s", format, qPrintable(writer.errorString()));
    return bytes;
}

// A PNG written by libpng itself, for the layouts Qt does not write: interlaced, grey with
// alpha.
QByteArray pngOf(const QImage& image, int colourType, bool interlaced) {
    // RGBA8888 gives bytes in R, G, B, A order on every scan line, whatever the source format.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    // Two channels for grey with alpha; any other colour type gets three channels and the alpha is
    // dropped.
    const int channels = colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2 : 3;
    std::vector<png_byte> pixels(size_t(rgba.width()) * size_t(rgba.height()) * size_t(channels));
    std::vector<png_bytep> rows(size_t(rgba.height()));
    for (int y = 0; y < rgba.height(); ++y) {
        png_bytep row = pixels.data() + size_t(y) * size_t(rgba.width()) * size_t(channels);
        rows[size_t(y)] = row;
        const uchar* in = rgba.constScanLine(y);
        for (int x = 0; x < rgba.width(); ++x, in += 4, row += channels) {
            if (channels == 2) {
                // Grey is computed with qGray from the colour; alpha is copied as it is.
                row[0] = png_byte(qGray(in[0], in[1], in[2]));
                row[1] = in[3];
            } else {
                row[0] = in[0];
                row[1] = in[1];
                row[2] = in[2];
            }
        }
    }
    QByteArray bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng jumps back here on any error; the write structs are freed and empty bytes returned.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return QByteArray();
    }
    // The write callback appends each chunk to the QByteArray passed as the I/O pointer; no flush
    // function is needed in memory.
    png_set_write_fn(
        png, &bytes,
        [](png_structp p, png_bytep data, size_t length) {
            static_cast<QByteArray*>(png_get_io_ptr(p))
                ->append(reinterpret_cast<const char*>(data), qsizetype(length));
        },
        nullptr);
    // Eight bits per channel, with Adam7 interlacing only when asked for.
    png_set_IHDR(png, info, png_uint_32(rgba.width()), png_uint_32(rgba.height()), 8, colourType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

// A CMYK JPEG stored inverted, the way the common writers of such files store it.
QByteArray cmykJpegOf(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output buffer and sets its size; the bytes are copied out and the
    // buffer freed at 677.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(rgb.width());
    info.image_height = JDIMENSION(rgb.height());
    // Set before jpeg_set_defaults, which chooses its settings from in_color_space.
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(size_t(rgb.width()) * 4);
    while (info.next_scanline < info.image_height) {
        const uchar* in = rgb.constScanLine(int(info.next_scanline));
        for (int x = 0; x < rgb.width(); ++x) {
            // No black ink; inverted, so 255 means no ink at all.
            row[size_t(x) * 4 + 0] = in[x * 3 + 0];
            // With no black, cyan ink is 255 minus red, and inverted storage turns it back into
            // red: red 220 in kLeft means cyan 35, stored as 220.
            row[size_t(x) * 4 + 1] = in[x * 3 + 1];
            row[size_t(x) * 4 + 2] = in[x * 3 + 2];
            row[size_t(x) * 4 + 3] = 255;
        }
        JSAMPROW rows = row.data();
        jpeg_write_scanlines(&info, &rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
    free(out);
    return bytes;
}

// The callback ignores the picture's own size and always asks for wanted; the error text is filled
// only when a pointer is given.
QImage decode(const QByteArray& bytes, const QSize& wanted, QString* error = nullptr) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return platform::decodePicture(
        buffer, [&](const QSize&) { return wanted; }, error);
}

// Compares only red, green and blue, each within the tolerance; alpha is ignored.
bool near(const QColor& actual, const QColor& expected, int tolerance) {
    return std::abs(actual.red() - expected.red()) <= tolerance &&
           std::abs(actual.green() - expected.green()) <= tolerance &&
           std::abs(actual.blue() - expected.blue()) <= tolerance;
}

} // namespace

class TestImageCodec : public QObject {
    Q_OBJECT
private slots:
    // Each target pixel is the average of the source area it covers, a partly covered source
    // pixel counting by the part inside. Grey values, one per pixel, row after row.
    void scalerAveragesTheCoveredArea_data() {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<std::vector<int>>("pixels");
        QTest::addColumn<QSize>("target");
        QTest::addColumn<std::vector<int>>("expected");
        QTest::newRow("halving across") << QSize(4, 1) << std::vector<int>{0, 100, 200, 250}
                                        << QSize(2, 1) << std::vector<int>{50, 225};
        QTest::newRow("three to two across") << QSize(3, 1) << std::vector<int>{0, 90, 180}
                                             << QSize(2, 1) << std::vector<int>{30, 150};
        QTest::newRow("three to two down") << QSize(1, 3) << std::vector<int>{0, 90, 180}
                                           << QSize(1, 2) << std::vector<int>{30, 150};
        QTest::newRow("both ways") << QSize(2, 2) << std::vector<int>{0, 40, 80, 120} << QSize(1, 1)
                                   << std::vector<int>{60};
        QTest::newRow("same size copies")
            << QSize(3, 1) << std::vector<int>{7, 8, 9} << QSize(3, 1) << std::vector<int>{7, 8, 9};
        // One target pixel covering all five: (10+20+30+40+255)/5 = 71.
        QTest::newRow("five to one") << QSize(5, 1) << std::vector<int>{10, 20, 30, 40, 255}
                                     << QSize(1, 1) << std::vector<int>{71};
    }
    void scalerAveragesTheCoveredArea() {
        QFETCH(QSize, source);
        QFETCH(std::vector<int>, pixels);
        QFETCH(QSize, target);
        QFETCH(std::vector<int>, expected);
        platform::RowScaler scaler(source, target);
        for (int y = 0; y < source.height(); ++y) {
            std::vector<uint8_t> row;
            for (int x = 0; x < source.width(); ++x)
                row.insert(row.end(), 3, uint8_t(pixels[size_t(y * source.width() + x)]));
            // Source rows go in from top to bottom, one call each, and the result is read only
            // after the last.
            scaler.addRow(row.data());
        }
        const QImage result = scaler.result();
        QCOMPARE(result.size(), target);
        std::vector<int> got;
        for (int y = 0; y < target.height(); ++y)
            for (int x = 0; x < target.width(); ++x)
                got.push_back(qRed(result.pixel(x, y)));
        QCOMPARE(got, expected);
    }

    // Every layout of every format decodes to the same picture, at its size and scaled.
    void layouts_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("tolerance");
        const QImage picture = halves(64, 48);
        // Tolerance is 12 for the lossy JPEG and WebP, 0 for lossless formats and 1 for 16-bit
        // PNG.
        QTest::newRow("jpeg baseline") << written(picture, "jpeg") << 12;
        QTest::newRow("jpeg progressive") << written(picture, "jpeg", true) << 12;
        QTest::newRow("jpeg cmyk") << cmykJpegOf(picture) << 12;
        QTest::newRow("png rgb") << written(picture, "png") << 0;
        QTest::newRow("png 16 bits")
            << written(picture.convertToFormat(QImage::Format_RGBX64), "png") << 1;
        QTest::newRow("png palette")
            << written(picture.convertToFormat(QImage::Format_Indexed8), "png") << 0;
        QTest::newRow("png interlaced") << pngOf(picture, PNG_COLOR_TYPE_RGB, true) << 0;
        QTest::newRow("bmp") << written(picture, "bmp") << 0;
        QTest::newRow("tiff") << written(picture, "tiff") << 0;
        QTest::newRow("webp") << written(picture, "webp") << 12;
    }
    void layouts() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, tolerance);
        QVERIFY(!bytes.isEmpty());
        // Each file is decoded at its own size and at a quarter of it, so both a plain decode and
        // a scaled one are checked.
        for (const QSize& wanted : {QSize(64, 48), QSize(16, 12)}) {
            QString error;
            const QImage image = decode(bytes, wanted, &error);
            QVERIFY2(!image.isNull(), qPrintable(error));
            QCOMPARE(image.size(), wanted);
            // Whatever the input, the decoded image is RGB888.
            QCOMPARE(image.format(), QImage::Format_RGB888);
            // Sampling the middle row at 1/8 and 7/8 of the width keeps clear of the seam, where
            // averaging and lossy compression blend the colours; at 16×12 that is x = 2 and x = 14
            // on y = 6.
            const int y = wanted.height() / 2;
            QVERIFY2(near(image.pixelColor(wanted.width() / 8, y), kLeft, tolerance),
                     qPrintable(image.pixelColor(wanted.width() / 8, y).name()));
            QVERIFY2(near(image.pixelColor(wanted.width() * 7 / 8, y), kRight, tolerance),
                     qPrintable(image.pixelColor(wanted.width() * 7 / 8, y).name()));
        }
    }

    // Transparent parts come out white, half-transparent ones half way to white.
    void transparencyLiesOnWhite_data() {
        QTest::addColumn<QByteArray>("bytes");
        // Left half fully transparent, right half black at alpha 128.
        QImage picture(40, 20, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        for (int y = 0; y < 20; ++y)
            for (int x = 20; x < 40; ++x)
                picture.setPixelColor(x, y, QColor(0, 0, 0, 128));
        QTest::newRow("png rgba") << written(picture, "png");
        QTest::newRow("png grey and alpha") << pngOf(picture, PNG_COLOR_TYPE_GRAY_ALPHA, false);
        QTest::newRow("png interlaced grey and alpha")
            << pngOf(picture, PNG_COLOR_TYPE_GRAY_ALPHA, true);
        QTest::newRow("tiff rgba") << written(picture, "tiff");
    }
    void transparencyLiesOnWhite() {
        QFETCH(QByteArray, bytes);
        QString error;
        const QImage image = decode(bytes, QSize(40, 20), &error);
        QVERIFY2(!image.isNull(), qPrintable(error));
        QCOMPARE(image.pixelColor(5, 10), QColor(255, 255, 255));
        // Black at alpha 128 over white gives 255 × (1 − 128/255) = 127 in each channel, allowed
        // one either way.
        QVERIFY(near(image.pixelColor(35, 10), QColor(127, 127, 127), 1));
    }

    // A result that would itself exceed what a decode may hold is refused, whoever asks for it.
    void oversizedResultIsRefused_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QImage picture = halves(64, 48);
        QTest::newRow("jpeg") << written(picture, "jpeg");
        QTest::newRow("png") << written(picture, "png");
        QTest::newRow("bmp") << written(picture, "bmp");
    }
    void oversizedResultIsRefused() {
        QFETCH(QByteArray, bytes);
        QString error;
        // 20000×20000 at three bytes per pixel would need 1.2 GB; each format must refuse it with
        // an error containing "too large".
        QVERIFY(decode(bytes, QSize(20000, 20000), &error).isNull());
        QVERIFY2(error.contains(QStringLiteral("too large")), qPrintable(error));
    }

    void damagedFiles_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray png = written(halves(64, 48), "png");
        // Every damaged input must give a null image and a non-empty error.
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("jpeg marker only") << QByteArray("\xFF\xD8", 2);
        QTest::newRow("png cut in its data") << png.left(png.size() / 2);
        QTest::newRow("png signature only") << png.left(8);
        QTest::newRow("text") << QByteArray("hello");
    }
    void damagedFiles() {
        QFETCH(QByteArray, bytes);
        QString error;
        QVERIFY(decode(bytes, QSize(16, 12), &error).isNull());
        QVERIFY(!error.isEmpty());
    }

    // A cut-off JPEG still shows what arrived, as JPEG readers do.
    void cutOffJpegShowsWhatArrived() {
        const QByteArray jpeg = written(halves(64, 48), "jpeg");
        // The cut lands halfway through the data that follows this marker, after the headers are
        // whole.
        const qsizetype scan = jpeg.indexOf(QByteArray("\xFF\xDA", 2));
        QVERIFY(scan > 0);
        QString error;
        const QImage image =
            decode(jpeg.left(scan + (jpeg.size() - scan) / 2), QSize(64, 48), &error);
        QVERIFY2(!image.isNull(), qPrintable(error));
        // Pixel (8, 2) lies in the top rows, which come first in a baseline scan and so fall
        // within the half that was kept.
        QVERIFY(near(image.pixelColor(8, 2), kLeft, 12));
    }
};

QTEST_MAIN(TestImageCodec)
#include "tst_image_codec.moc"
