/*
 * Shrinks a picture file for sending. makeUploadJpeg hands the decoder uploadImageSize as a
 * function of the stored size, so the picture is scaled as it is decoded. The result is then
 * encoded as JPEG at the fixed quality.
 */
#include "tagger/UploadImage.h"

#include "platform/pictures/ImageCodec.h"

#include <algorithm>
#include <cmath>

namespace tagger {

namespace {
constexpr int kJpegQuality = 95;

int scaledSide(int side, double factor) {
    // The product is taken in extended precision and rounded in the default mode, to nearest
    // with halves to even: 1025 * 0.5 gives 512, 1027 * 0.5 gives 514.
    const long double exact = static_cast<long double>(side) * factor;
    return std::max(1, static_cast<int>(std::nearbyintl(exact)));
}
} // namespace

QSize uploadImageSize(const QSize& stored, int maxSide) {
    const int width = stored.width();
    const int height = stored.height();
    // Unusable sizes and a maxSide below 1 return the input unchanged. So does a picture that
    // already fits: 800x600 with maxSide 1024 stays 800x600.
    if (maxSide < 1 || width < 1 || height < 1 || (maxSide >= width && maxSide >= height))
        return stored;
    const double byWidth = static_cast<double>(static_cast<long double>(maxSide) / width);
    const double byHeight = static_cast<double>(static_cast<long double>(maxSide) / height);
    // The smaller ratio keeps both sides within maxSide. For 4000x3000 at 1024 that is 0.256,
    // which gives 1024x768.
    const double factor = std::min(byWidth, byHeight);
    return QSize(scaledSide(width, factor), scaledSide(height, factor));
}

QByteArray makeUploadJpeg(const QString& path, int maxSide, QString* error) {
    const QImage picture = platform::decodePicture(
        path, [maxSide](const QSize& stored) { return uploadImageSize(stored, maxSide); }, error);
    // On a failed decode, *error keeps the decoder's text and no JPEG is made.
    if (picture.isNull())
        return QByteArray();
    return platform::encodeJpeg(picture, kJpegQuality);
}

} // namespace tagger
