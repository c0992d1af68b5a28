#include "tagger/Thumbnail.h"

#include "platform/Errors.h"

#include <QDir>
#include <QImageReader>
#include <QPainter>

namespace {

// numerator / denominator rounded to the nearest whole number, an exact half to the even one.
qint64 roundHalfEven(qint64 numerator, qint64 denominator) {
    const qint64 quotient = numerator / denominator;
    const qint64 twiceRest = 2 * (numerator % denominator);
    if (twiceRest > denominator || (twiceRest == denominator && quotient % 2 != 0))
        return quotient + 1;
    return quotient;
}

} // namespace

QSize ThumbnailSize(const QSize& picture, int maxSide) {
    const qint64 width = picture.width();
    const qint64 height = picture.height();
    if (width <= 0 || height <= 0 || maxSide <= 0)
        return QSize();
    const qint64 longer = qMax(width, height);
    if (longer <= maxSide)
        return picture;
    // The ratio is maxSide / longer; computed on whole numbers so that halves stay exact.
    const qint64 w = roundHalfEven(width * maxSide, longer);
    const qint64 h = roundHalfEven(height * maxSide, longer);
    // A very thin panorama would round its short side to nothing and show no thumbnail.
    return QSize(int(qMax<qint64>(w, 1)), int(qMax<qint64>(h, 1)));
}

QImage MakeThumbnail(const QString& path, int maxSide) {
    QImageReader reader(path);
    // Photos taken upright carry their orientation in the file; show them as they were taken.
    reader.setAutoTransform(true);
    const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    const QSize stored = reader.size();
    QSize target = ThumbnailSize(turned ? stored.transposed() : stored, maxSide);
    // The JPEG reader scales while it decodes, so a large photo is never decoded whole; the
    // size it is given is the stored one, before the turn.
    if (target.isValid() && reader.supportsOption(QImageIOHandler::ScaledSize))
        reader.setScaledSize(turned ? target.transposed() : target);

    const QImage picture = reader.read();
    if (picture.isNull()) {
        throw platform::Error(QStringLiteral("Cannot load picture \"%1\". %2")
                                  .arg(QDir::toNativeSeparators(path), reader.errorString()));
    }
    if (!target.isValid())
        target = ThumbnailSize(picture.size(), maxSide);

    QImage thumbnail(target, QImage::Format_RGB888);
    // Transparent pictures show on white, as on the page they will be used on.
    thumbnail.fill(Qt::white);
    QPainter painter(&thumbnail);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (picture.size() == target)
        painter.drawImage(QPoint(0, 0), picture);
    else
        painter.drawImage(QPoint(0, 0),
                          picture.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    painter.end();
    return thumbnail;
}

QVariant BitmapToImageValue(const QImage& Bitmap) {
    return QVariant::fromValue(Bitmap);
}
