// The upload image's decoders and scaler on any bytes (a damaged photo, a file made to exhaust
// memory): they must not crash or read out of bounds, must stay within the memory a decode may
// take (libFuzzer's malloc and RSS limits in fuzz_upload_image.options), and a picture they
// accept must come out at the size the rule gives for its stored size, 24-bit, and encode as a
// JPEG.

#include "FuzzSupport.h"

#include "platform/pictures/ImageCodec.h"
#include "tagger/UploadImage.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

namespace {

// Decoding time grows with the size a header claims while memory does not; past this many
// pixels the rule asks for no picture, so that the decoders stop after their header and
// their memory checks and the fuzzer spends its time on inputs that exercise the rest (under
// the sanitizers a 12 MP picture takes some 20 s).
constexpr int64_t kPixelsDecoded = int64_t(1) << 20;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::ensureGuiApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1024 * 1024)
        return 0;
    fuzz::ensureGuiApplication();
    // The three sizes of the "Resize (px)" box and the thumbnails' 128, chosen by the input's
    // length so that every seed keeps its bytes.
    static const int kSides[] = {1024, 128, 1536, 3072};
    const int maxSide = kSides[size % 4];

    QBuffer buffer;
    buffer.setData(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    buffer.open(QIODevice::ReadOnly);
    QSize stored;
    QSize wanted;
    QString error;
    const QImage picture = platform::decodePicture(
        buffer,
        [&](const QSize& size) {
            stored = size;
            if (int64_t(size.width()) * size.height() > kPixelsDecoded)
                return QSize();
            wanted = tagger::uploadImageSize(size, maxSide);
            return wanted;
        },
        &error);
    if (picture.isNull()) {
        FUZZ_CHECK(!error.isEmpty(), QStringLiteral("refused without a reason"));
        return 0;
    }
    FUZZ_CHECK(picture.size() == wanted, QStringLiteral("stored %1x%2, wanted %3x%4, got %5x%6")
                                             .arg(stored.width())
                                             .arg(stored.height())
                                             .arg(wanted.width())
                                             .arg(wanted.height())
                                             .arg(picture.width())
                                             .arg(picture.height()));
    FUZZ_CHECK(picture.format() == QImage::Format_RGB888, QString::number(picture.format()));
    FUZZ_CHECK(!platform::encodeJpeg(picture, 95).isEmpty(), QStringLiteral("empty JPEG"));
    return 0;
}
