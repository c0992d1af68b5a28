#pragma once

// Picture files whose headers promise far more pixels than their few bytes hold, the kind that
// makes a careless decoder allocate gigabytes, and a large plain picture that a careful one
// decodes in little memory.

#include "Crc32.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QString>
#include <QTest>
#include <QtEndian>
#include <cstring>

namespace hostile {

inline QByteArray bigEndian32(quint32 value) {
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

inline QByteArray littleEndian16(quint16 value) {
    QByteArray bytes(2, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

inline QByteArray littleEndian32(quint32 value) {
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// A progressive JPEG whose frame header claims width × height; its scans hold a 16 × 16
// picture in 4:2:0, so the rest of the data is simply missing (as in a cut-off download).
inline QByteArray progressiveJpegClaiming(int width, int height) {
    QImage small(16, 16, QImage::Format_RGB32);
    small.fill(QColor(90, 140, 200));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    if (!writer.write(small))
        return QByteArray();
    const qsizetype frame = jpeg.indexOf(QByteArray("\xFF\xC2", 2));
    if (frame < 0)
        return QByteArray();
    // FF C2, length (2), precision (1), height (2), width (2)
    qToBigEndian(quint16(height), jpeg.data() + frame + 5);
    qToBigEndian(quint16(width), jpeg.data() + frame + 7);
    return jpeg;
}

// A GIF whose logical screen is width × height, holding one 1 × 1 image.
inline QByteArray gifWithScreen(int width, int height) {
    QByteArray gif("GIF89a");
    gif += littleEndian16(quint16(width));
    gif += littleEndian16(quint16(height));
    gif += QByteArray("\x80\x00\x00", 3);             // a global table of two colours
    gif += QByteArray("\x00\x00\x00\xFF\xFF\xFF", 6); // black, white
    gif += QByteArray("\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);
    gif += QByteArray("\x02\x02\x44\x01\x00", 5); // clear, index 0, end of information
    gif += ';';
    return gif;
}

inline QByteArray pngChunk(const char* type, const QByteArray& body) {
    const QByteArray typed = QByteArray(type, 4) + body;
    return bigEndian32(quint32(body.size())) + typed + bigEndian32(crc32Of(typed));
}

// A colour PNG whose header claims width × height (interlaced or not); its image data holds
// one row of black and then ends.
inline QByteArray pngClaiming(int width, int height, bool interlaced = false) {
    QByteArray header = bigEndian32(quint32(width)) + bigEndian32(quint32(height));
    header += QByteArray("\x08\x02\x00\x00", 4); // 8 bits, RGB, deflate, adaptive filters
    header += char(interlaced ? 1 : 0);
    const QByteArray row(1 + qsizetype(qMin(width, 1 << 20)) * 3, '\0');
    const QByteArray zlib = qCompress(row).mid(4); // without Qt's length prefix
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", zlib) +
           pngChunk("IEND", QByteArray());
}

// A 24-bit BMP whose header claims width × height and that holds no pixels at all.
inline QByteArray bmpClaiming(int width, int height) {
    QByteArray info = littleEndian32(40) + littleEndian32(quint32(width)) +
                      littleEndian32(quint32(height)) + littleEndian16(1) + littleEndian16(24) +
                      littleEndian32(0) + littleEndian32(0) + littleEndian32(2835) +
                      littleEndian32(2835) + littleEndian32(0) + littleEndian32(0);
    QByteArray bmp("BM");
    bmp += littleEndian32(quint32(14 + info.size()));
    bmp += littleEndian32(0);
    bmp += littleEndian32(quint32(14 + info.size()));
    return bmp + info;
}

// A black-and-white PNG of width × height, its left half white and its right half black, that
// compresses to a few hundred kilobytes however large it is. Made one bit a pixel, so that
// making it costs the test little memory.
inline bool writeHalfWhitePng(const QString& path, int width, int height) {
    QImage image(width, height, QImage::Format_Mono);
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    image.fill(0);
    for (int y = 0; y < height; ++y)
        std::memset(image.scanLine(y), 0xFF, size_t(width / 2 / 8));
    return QImageWriter(path, "png").write(image);
}

// Rows "name" (a file name) and "bytes" of a Qt Test table: every kind of file above that
// promises more pixels than a decode may hold.
inline void addOverLargeRows() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("progressive jpeg 28000x28000")
        << "deep.jpg" << progressiveJpegClaiming(28000, 28000);
    QTest::newRow("gif screen 3072x65535") << "tall.gif" << gifWithScreen(3072, 65535);
    QTest::newRow("bmp 15000x15000") << "wide.bmp" << bmpClaiming(15000, 15000);
    QTest::newRow("png 20000x20000") << "vast.png" << pngClaiming(20000, 20000);
    QTest::newRow("interlaced png 20000x20000") << "woven.png" << pngClaiming(20000, 20000, true);
}

} // namespace hostile
