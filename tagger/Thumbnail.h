#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QVariant>

// The side lengths of a thumbnail whose longer side is at most maxSide: the picture's size
// times the smaller of maxSide/width and maxSide/height (never more than 1), each rounded to
// the nearest whole number with an exact half going to the even one; never below 1 pixel.
QSize ThumbnailSize(const QSize& picture, int maxSide);

// Loads the picture file (the decoder chosen by its extension, its content where that fails)
// and draws it scaled into a new 24-bit image of ThumbnailSize. Raises platform::Error with
// the loader's reason when the file cannot be read as a picture.
QImage MakeThumbnail(const QString& path, int maxSide = 128);

// The value an image cell of the batch list keeps for a thumbnail; the image stays the
// caller's.
QVariant BitmapToImageValue(const QImage& Bitmap);
