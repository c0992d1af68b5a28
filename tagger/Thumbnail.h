#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace tagger {

// The side lengths of a thumbnail whose longer side is at most maxSide: the picture's size
// times the smaller of maxSide/width and maxSide/height (never more than 1), each rounded to
// the nearest whole number with an exact half going to the even one; never below 1 pixel.
QSize thumbnailSize(const QSize& picture, int maxSide);

// Loads the picture file (the decoder chosen by its content), scaled to thumbnailSize as it is
// read, as a new 24-bit image turned the way its orientation note says, transparent parts
// white. Raises platform::Error with the loader's reason when the file cannot be read as a
// picture or is too large to decode within the memory a decode may take.
QImage MakeThumbnail(const QString& path, int maxSide = 128);

} // namespace tagger
