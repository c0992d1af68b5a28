#include "tagger/Thumbnail.h"

#include "platform/core/Error.h"
#include "platform/pictures/ImageCodec.h"

#include <QDir>
#include <QImageReader>
#include <QTransform>

namespace tagger {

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

QSize thumbnailSize(const QSize& picture, int maxSide) {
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
    // Photos taken upright carry their orientation in the file; show them as they were taken.
    // Only the header is read here.
    QImageIOHandler::Transformations turn;
    {
        QImageReader header(path);
        header.setAutoTransform(true);
        turn = header.transformation();
    }
    const bool sideways = turn.testFlag(QImageIOHandler::TransformationRotate90);

    QString reason;
    QImage picture = platform::decodePicture(
        path,
        [&](const QSize& stored) {
            // The decoder works on the picture as stored, before the turn.
            const QSize shown = thumbnailSize(sideways ? stored.transposed() : stored, maxSide);
            return sideways ? shown.transposed() : shown;
        },
        &reason);
    if (picture.isNull()) {
        throw platform::Error(QStringLiteral("Cannot load picture \"%1\". %2")
                                  .arg(QDir::toNativeSeparators(path), reason));
    }
    if (turn != QImageIOHandler::TransformationNone) {
        picture = picture.mirrored(turn.testFlag(QImageIOHandler::TransformationMirror),
                                   turn.testFlag(QImageIOHandler::TransformationFlip));
        if (sideways)
            picture = picture.transformed(QTransform().rotate(90));
    }
    return picture.convertToFormat(QImage::Format_RGB888);
}

} // namespace tagger
