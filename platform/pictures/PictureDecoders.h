#pragma once

// The decoders behind decodePicture. Each reads a picture from the device and returns it
// resampled to the size the rule gives for its stored size, holding only a few rows at a time
// where the format allows; a picture that would need more than kPictureBufferLimit bytes held
// at once is refused with a reason, like a damaged one.

#include <QIODevice>
#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>

namespace platform::decoders {

using SizeRule = std::function<QSize(const QSize&)>;

// The most that one decode may set aside for buffers that grow with the picture (the
// coefficients of a progressive JPEG, the rows of an interlaced PNG, a picture that another
// decoder delivers whole). With the process around it and the result, a decode stays well
// under half a gigabyte.
constexpr int64_t kPictureBufferLimit = int64_t(256) << 20;

// The reason given for a picture refused for its size.
QString tooLargeReason(const QSize& stored);

// Whether a result of this size (24 bits a pixel) stays within the limit too.
inline bool resultFits(const QSize& wanted) {
    return int64_t(wanted.width()) * wanted.height() * 3 <= kPictureBufferLimit;
}

// libjpeg: reduced in the decoder itself where the result is half the stored size or less.
QImage decodeJpeg(QIODevice& device, const SizeRule& sizeFor, QString* error);

// libpng: rows scaled as they are read.
QImage decodePng(QIODevice& device, const SizeRule& sizeFor, QString* error);

} // namespace platform::decoders
