#include "platform/pictures/ImageCodec.h"

#include "platform/core/Error.h"
#include "platform/pictures/PictureDecoders.h"
#include "platform/pictures/RowScaler.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QtEndian>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace platform {

namespace decoders {

QString tooLargeReason(const QSize& stored) {
    return QStringLiteral("The picture is too large to decode (%1 x %2 pixels).")
        .arg(stored.width())
        .arg(stored.height());
}

} // namespace decoders

namespace {

using decoders::kPictureBufferLimit;

QImage flattenOnWhite(const QImage& image) {
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB888);
    QImage flat(image.size(), QImage::Format_RGB888);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    painter.end();
    return flat;
}

// The formats that the other readers deliver whole: the picture is read, then handed to the
// scaler a band of rows at a time, each band turned into 24-bit colour on white on its own.
QImage decodeWhole(QIODevice& device, const decoders::SizeRule& sizeFor, QString* error) {
    // Qt refuses larger pictures itself; its default is too small for camera pictures. Set
    // once, so that readers on other threads never see it change.
    static const bool limitSet = [] {
        const int megabytes = int(kPictureBufferLimit >> 20);
        if (QImageReader::allocationLimit() < megabytes)
            QImageReader::setAllocationLimit(megabytes);
        return true;
    }();
    Q_UNUSED(limitSet);

    // A GIF is drawn onto its logical screen, which its reader does not report as the size
    // and which the frames to come may need kept a second time.
    const QByteArray head = device.peek(10);
    if (head.size() == 10 && (head.startsWith("GIF87a") || head.startsWith("GIF89a"))) {
        const QSize screen(qFromLittleEndian<quint16>(head.constData() + 6),
                           qFromLittleEndian<quint16>(head.constData() + 8));
        if (int64_t(screen.width()) * screen.height() * 4 * 2 > kPictureBufferLimit) {
            if (error)
                *error = decoders::tooLargeReason(screen);
            return QImage();
        }
    }

    QImageReader reader(&device);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(false);
    const QSize stored = reader.size();
    if (stored.isValid()) {
        // Readers often work in 32 bits a pixel whatever they deliver, so no less is counted.
        const QImage::Format format = reader.imageFormat();
        const int64_t bits =
            format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
        if (int64_t(stored.width()) * stored.height() * std::max<int64_t>(bits, 32) / 8 >
            kPictureBufferLimit) {
            if (error)
                *error = decoders::tooLargeReason(stored);
            return QImage();
        }
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        if (error)
            *error = reader.errorString();
        return QImage();
    }
    const QSize wanted = sizeFor(image.size());
    if (wanted.isEmpty() || !decoders::resultFits(wanted)) {
        if (error)
            *error = wanted.isEmpty() ? QStringLiteral("no size to decode to")
                                      : decoders::tooLargeReason(wanted);
        return QImage();
    }
    RowScaler scaler(image.size(), wanted);
    constexpr int kBand = 64;
    for (int y = 0; y < image.height(); y += kBand) {
        const int rows = std::min(kBand, image.height() - y);
        // A view of the band without copying it; the conversion makes the only copy.
        QImage band(image.constScanLine(y), image.width(), rows, image.bytesPerLine(),
                    image.format());
        band.setColorTable(image.colorTable());
        const QImage rgb = flattenOnWhite(band);
        for (int r = 0; r < rows; ++r)
            scaler.addRow(rgb.constScanLine(r));
    }
    return scaler.result();
}

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void onJpegError(j_common_ptr info) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, error->message);
    std::longjmp(error->jump, 1);
}

// Kept free of C++ objects with destructors: the codec leaves it by longjmp on an error.
bool compressRgb(const QImage& rgb, int quality, unsigned char** out, unsigned long* outSize,
                 char* message) {
    jpeg_compress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = onJpegError;
    error.message[0] = '\0';
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", error.message);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, out, outSize);
    info.image_width = JDIMENSION(rgb.width());
    info.image_height = JDIMENSION(rgb.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

QImage decodePicture(QIODevice& device, const std::function<QSize(const QSize&)>& sizeFor,
                     QString* error) {
    const QByteArray head = device.peek(8);
    if (head.startsWith("\xFF\xD8"))
        return decoders::decodeJpeg(device, sizeFor, error);
    if (head.startsWith("\x89PNG\r\n\x1A\n"))
        return decoders::decodePng(device, sizeFor, error);
    return decodeWhole(device, sizeFor, error);
}

QImage decodePicture(const QString& path, const std::function<QSize(const QSize&)>& sizeFor,
                     QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return QImage();
    }
    return decodePicture(file, sizeFor, error);
}

QByteArray encodeJpeg(const QImage& image, int quality) {
    const QImage rgb = image.format() == QImage::Format_RGB888
                           ? image
                           : flattenOnWhite(image).convertToFormat(QImage::Format_RGB888);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    char message[JMSG_LENGTH_MAX] = {};
    const bool ok = compressRgb(rgb, quality, &buffer, &size, message);
    QByteArray bytes;
    if (ok)
        bytes = QByteArray(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    if (!ok)
        throw Error(QStringLiteral("JPEG error: %1").arg(QString::fromLocal8Bit(message)));
    return bytes;
}

} // namespace platform
