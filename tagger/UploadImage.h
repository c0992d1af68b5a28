#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

namespace tagger {

// The size a picture is sent at: when its longer side exceeds maxSide (and maxSide is at
// least 1), both sides are scaled by the smaller of maxSide / width and maxSide / height and
// rounded to the nearest whole number, halves to the even one; a side that would round to 0
// keeps 1 pixel. A smaller picture keeps its size: nothing is enlarged.
QSize uploadImageSize(const QSize& stored, int maxSide);

// The upload picture of a file: its first frame at uploadImageSize, 24-bit colour with
// transparent parts white, as a baseline JPEG at quality 95. Empty, with the decoder's reason
// in *error, when the file cannot be decoded; raises platform::Error when encoding fails.
QByteArray makeUploadJpeg(const QString& path, int maxSide, QString* error = nullptr);

} // namespace tagger
