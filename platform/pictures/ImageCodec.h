#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <QSize>
#include <QString>
#include <functional>

namespace platform {

// Decodes the first frame (the first page of a TIFF) of a picture file, choosing the decoder by
// the file's content rather than its name; orientation metadata is not applied, the pixels come
// as stored. `sizeFor` maps the stored size to the size wanted; when the two differ the picture
// is resampled by averaging the area each pixel covers, and a JPEG wanted at half its size or
// less is first reduced by the JPEG decoder itself, which is much faster than decoding every
// pixel. JPEG and PNG pictures are scaled as their rows are decoded, so they are never held
// whole; a picture that would need more than a quarter of a gigabyte held at once (a progressive
// JPEG or interlaced PNG of that size, a picture of another format) is refused.
// The result is 24-bit RGB; transparent parts come out white. A null image and the reason in
// *error when the file cannot be decoded or is refused. Safe to call on any thread.
QImage decodePicture(const QString& path, const std::function<QSize(const QSize&)>& sizeFor,
                     QString* error = nullptr);
// The same, reading from an open device from its current position.
QImage decodePicture(QIODevice& device, const std::function<QSize(const QSize&)>& sizeFor,
                     QString* error = nullptr);

// A baseline colour JPEG of the image at a quality from 1 to 100, with the codec's defaults
// otherwise and no metadata. Raises platform::Error when the codec fails.
QByteArray encodeJpeg(const QImage& image, int quality);

} // namespace platform
