/*
 * Decodes picture files into opaque RGB888 images at a size the caller chooses, and encodes images
 * to JPEG bytes with libjpeg. decodePicture reads through QImageReader. When the file is a JPEG
 * and the target is at most half the stored size in both directions, it lets the decoder shrink
 * the picture while reading. It then scales smoothly to the exact size and flattens any
 * transparency onto white. encodeJpeg brings any image to RGB888 the same way and compresses it
 * into a memory buffer. A libjpeg failure becomes a platform::Error that carries the codec's own
 * message.
 */
#include "platform/ImageCodec.h"

#include "platform/Errors.h"

#include <QImageReader>
#include <QPainter>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace platform {

namespace {

// Pictures from high-resolution cameras need more than Qt's default allowance.
constexpr int kAllocationLimitMb = 1024;

// An image without alpha is only converted. One with alpha is painted onto a white-filled RGB888
// canvas, so its transparent areas come out white.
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

// The manager must stay the first member: onJpegError casts the jpeg_error_mgr pointer held in
// info->err back to a JpegError, and that only works because the manager sits at the start of the
// struct.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's error_exit. It formats the codec's message into the JpegError and then jumps
// back to the setjmp in compressRgb instead of returning to the codec.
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
    // setjmp returns nonzero only when onJpegError jumps back. The compressor is destroyed and its
    // message is copied out for encodeJpeg to report.
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", error.message);
        return false;
    }
    jpeg_create_compress(&info);
    // jpeg_mem_dest allocates and grows *out itself. encodeJpeg frees that buffer whichever way
    // compression ends.
    jpeg_mem_dest(&info, out, outSize);
    info.image_width = JDIMENSION(rgb.width());
    info.image_height = JDIMENSION(rgb.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // Scan lines are handed to the codec straight from the image. This relies on RGB888
        // storing three bytes per pixel in R, G, B order, which matches input_components and
        // JCS_RGB.
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

QImage decodePicture(const QString& path, const std::function<QSize(const QSize&)>& sizeFor,
                     QString* error) {
    // The process-wide limit is only raised, never lowered, so a larger limit set elsewhere is
    // kept.
    if (QImageReader::allocationLimit() < kAllocationLimitMb)
        QImageReader::setAllocationLimit(kAllocationLimitMb);
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(false);

    // The stored size comes from the header before decoding. It is invalid when the format cannot
    // report it, and then sizeFor is asked later with the decoded size.
    const QSize stored = reader.size();
    QSize wanted;
    if (stored.isValid()) {
        wanted = sizeFor(stored);
        const bool isJpeg = reader.format() == "jpeg" || reader.format() == "jpg";
        // Example: stored 4000x3000 and wanted 800x600 gives 1600<=4000 and 1200<=3000, so the
        // decoder scales while reading. Wanted 3000x2250 gives 6000>4000, so the full picture is
        // decoded and then smoothly scaled.
        if (isJpeg && wanted.width() * 2 <= stored.width() &&
            wanted.height() * 2 <= stored.height())
            reader.setScaledSize(wanted);
    }
    QImage image = reader.read();
    if (image.isNull()) {
        if (error)
            *error = reader.errorString();
        return QImage();
    }
    if (!wanted.isValid())
        wanted = sizeFor(image.size());
    if (image.size() != wanted) {
        if (image.hasAlphaChannel())
            image.convertTo(QImage::Format_ARGB32_Premultiplied);
        image = image.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return flattenOnWhite(image);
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
    // The error is thrown only after the buffer has been freed.
    if (!ok)
        throw Error(QStringLiteral("JPEG error: %1").arg(QString::fromLocal8Bit(message)));
    return bytes;
}

} // namespace platform
