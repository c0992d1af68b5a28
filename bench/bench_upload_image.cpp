// The upload picture as whole processes: our pipeline (this program run again with
// --child-upload, doing exactly the upload-image work on one file and writing the JPEG) beside
// vipsthumbnail and ImageMagick's convert with its shrink-on-load hint, each decoding the same
// file, scaling it to the same longer side and writing a JPEG at quality 95 with 4:2:0 chroma
// and no metadata. Wall time, CPU time and peak resident memory as the kernel counted them,
// over interleaved pairs.
//
// Ours scales by averaging boxes of pixels on one thread. Beside it, in this order: the
// tools' own defaults (vipsthumbnail with its thread pool and lanczos3, convert -resize), then
// the like-for-like lines: vipsthumbnail on one thread (VIPS_CONCURRENCY=1), and convert
// -scale, a box filter, on one thread.
//
// Inputs, made under $TMPDIR: a camera-sized JPEG and a large PNG, photo-like (gradients,
// shapes and sensor noise) so that neither compresses to nothing.
#include "Paired.h"

#include "tagger/UploadImage.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

QImage photoLike(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(70, 130, 200));
    sky.setColorAt(0.6, QColor(200, 220, 235));
    sky.setColorAt(1, QColor(60, 90, 40));
    painter.fillRect(image.rect(), sky);
    QRandomGenerator random(42);
    for (int i = 0; i < 400; ++i) {
        painter.setBrush(QColor::fromHsv(random.bounded(360), 120 + random.bounded(120),
                                         80 + random.bounded(170), 160));
        painter.setPen(Qt::NoPen);
        const int size = width / 40 + random.bounded(width / 10);
        painter.drawEllipse(random.bounded(width), random.bounded(height), size, size / 2 + 1);
    }
    painter.end();
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int n = int(random.bounded(13)) - 6;
            const QRgb p = line[x];
            line[x] = qRgb(std::clamp(qRed(p) + n, 0, 255), std::clamp(qGreen(p) + n, 0, 255),
                           std::clamp(qBlue(p) + n, 0, 255));
        }
    }
    return image;
}

// The child: the upload-image work on one file, nothing else.
int uploadChild(const QString& source, const QString& target, int maxSide) {
    QString reason;
    const QByteArray jpeg = tagger::makeUploadJpeg(source, maxSide, &reason);
    if (jpeg.isEmpty()) {
        std::fprintf(stderr, "cannot decode %s: %s\n", qPrintable(source), qPrintable(reason));
        return 1;
    }
    QFile out(target);
    return out.open(QIODevice::WriteOnly) && out.write(jpeg) == jpeg.size() ? 0 : 1;
}

// The size and chroma layout of a JPEG file, read from its frame header: "1024x683 4:2:0".
QString describeJpeg(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("(missing)");
    const QByteArray b = file.readAll();
    const auto at = [&](qsizetype i) { return i < b.size() ? int(quint8(b.at(i))) : 0; };
    for (qsizetype i = 2; i + 11 < b.size() && at(i) == 0xFF;) {
        const int marker = at(i + 1);
        const int length = at(i + 2) << 8 | at(i + 3);
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
            const int height = at(i + 5) << 8 | at(i + 6);
            const int width = at(i + 7) << 8 | at(i + 8);
            const int sampling = at(i + 11); // first component: h << 4 | v
            const char* chroma = sampling == 0x22   ? "4:2:0"
                                 : sampling == 0x21 ? "4:2:2"
                                 : sampling == 0x11 ? "4:4:4"
                                                    : "other";
            const bool exif = b.indexOf("Exif\0", 0) >= 0;
            return QStringLiteral("%1x%2 %3%4 %5 bytes")
                .arg(width)
                .arg(height)
                .arg(QLatin1String(chroma), exif ? QStringLiteral(" +EXIF") : QString())
                .arg(b.size());
        }
        i += 2 + length;
    }
    return QStringLiteral("(no frame header)");
}

struct Side {
    const char* name;
    QStringList argv;
    QString output;
};

std::vector<double> measure(const Side& side) {
    QFile::remove(side.output);
    const bench::ProcessRun run = bench::runProcess(side.argv);
    if (!run.ok || !QFile::exists(side.output)) {
        std::fprintf(stderr, "%s failed: %s\n", side.name, qPrintable(side.argv.join(' ')));
        return {-1, -1, -1};
    }
    return {run.wallMs, run.cpuMs, run.peakRssMb};
}

void compare(int pairs, const Side& ours, const Side& theirs) {
    // One untimed run of each side first: the file in the page cache and the programs loaded,
    // for both alike.
    measure(ours);
    measure(theirs);
    std::printf("  ours:   %s\n  theirs: %s\n", qPrintable(describeJpeg(ours.output)),
                qPrintable(describeJpeg(theirs.output)));
    const bench::PairSet set = bench::interleaveMany(
        pairs, [&] { return measure(ours); }, [&] { return measure(theirs); });
    if (!set.ok) {
        std::printf("  %s: a run failed\n", theirs.name);
        return;
    }
    const QByteArray label = QByteArray("  vs ") + theirs.name;
    bench::report((label + ", wall").constData(), "ms", set.ours[0], theirs.name, set.theirs[0]);
    bench::report((label + ", CPU").constData(), "ms", set.ours[1], theirs.name, set.theirs[1]);
    bench::report((label + ", peak RSS").constData(), "MB", set.ours[2], theirs.name,
                  set.theirs[2]);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bench::Options options(argc, argv);
    const QString childSource =
        options.text("--child-upload", QString(), "(internal) make the upload image of this file");
    const QString childTarget =
        options.text("--child-output", QString(), "(internal) where the child writes the JPEG");
    const int maxSide = options.integer("--max-side", 1024, "longer side of the upload image");
    const int pairs = options.integer("--pairs", 5, "interleaved pairs of runs per comparison");
    const int jpegMp = options.integer("--jpeg-megapixels", 24, "size of the JPEG input");
    const int pngMp = options.integer("--png-megapixels", 50, "size of the PNG input");
    if (!options.check("Upload image: our pipeline beside vipsthumbnail and convert, as whole "
                       "processes"))
        return 2;
    if (!childSource.isEmpty())
        return uploadChild(childSource, childTarget, maxSide);

    bench::ScratchDir scratch;
    if (!scratch.isValid()) {
        std::fprintf(stderr, "no scratch folder\n");
        return 1;
    }
    // 3:2 pictures of the requested size.
    const auto dimensions = [](int megapixels) {
        const int width = int(std::lround(std::sqrt(megapixels * 1e6 * 3 / 2)));
        return QSize(width, int(std::lround(megapixels * 1e6 / width)));
    };
    const QSize jpegSize = dimensions(jpegMp);
    const QSize pngSize = dimensions(pngMp);
    const QString jpeg = scratch.filePath(
        QStringLiteral("photo_%1x%2.jpg").arg(jpegSize.width()).arg(jpegSize.height()));
    const QString png = scratch.filePath(
        QStringLiteral("photo_%1x%2.png").arg(pngSize.width()).arg(pngSize.height()));
    std::printf("Making the inputs under %s ...\n", qPrintable(scratch.path()));
    std::fflush(stdout);
    {
        QImageWriter writer(jpeg, "jpeg");
        writer.setQuality(90);
        if (!writer.write(photoLike(jpegSize.width(), jpegSize.height())))
            return 1;
    }
    if (!QImageWriter(png, "png").write(photoLike(pngSize.width(), pngSize.height())))
        return 1;

    const QString self = QCoreApplication::applicationFilePath();
    const QString vips = bench::findTool(QStringLiteral("vipsthumbnail"));
    QString magick;
    for (const char* candidate : {"/usr/bin/convert-im6.q16", "/usr/bin/convert-im7.q16"}) {
        if (QFile::exists(QLatin1String(candidate)))
            magick = QLatin1String(candidate);
    }
    if (magick.isEmpty())
        magick = bench::findTool(QStringLiteral("magick"));

    bench::header("Upload image: decode, scale to the longer side, JPEG quality 95 4:2:0, write "
                  "(whole processes)",
                  pairs);
    const QString ourOut = scratch.filePath(QStringLiteral("ours.jpg"));
    const QString vipsOut = scratch.filePath(QStringLiteral("vips.jpg"));
    const QString magickOut = scratch.filePath(QStringLiteral("magick.jpg"));
    const QString side = QString::number(maxSide);
    for (const QString& source : {jpeg, png}) {
        const QSize stored = QImageReader(source).size();
        const QSize sent = tagger::uploadImageSize(stored, maxSide);
        std::printf("\n%s (%d x %d) to %d x %d\n", qPrintable(QFileInfo(source).fileName()),
                    stored.width(), stored.height(), sent.width(), sent.height());
        const Side ours{"ours",
                        {self, QStringLiteral("--child-upload"), source,
                         QStringLiteral("--child-output"), ourOut, QStringLiteral("--max-side"),
                         side},
                        ourOut};
        if (!vips.isEmpty()) {
            const QStringList vipsArgs{vips,
                                       source,
                                       QStringLiteral("--size"),
                                       side,
                                       QStringLiteral("-o"),
                                       vipsOut + QStringLiteral("[Q=95,subsample-mode=on,strip]")};
            compare(pairs, ours, Side{"vipsthumbnail (thread pool, lanczos3)", vipsArgs, vipsOut});
            const QString env = bench::findTool(QStringLiteral("env"));
            if (!env.isEmpty())
                compare(pairs, ours,
                        Side{"vipsthumbnail, 1 thread (lanczos3)",
                             QStringList{env, QStringLiteral("VIPS_CONCURRENCY=1")} + vipsArgs,
                             vipsOut});
        } else {
            std::printf("  vipsthumbnail: not installed\n");
        }
        if (!magick.isEmpty()) {
            // The hint lets libjpeg reduce while decoding, to no less than the size sent, as
            // ours does; it does nothing for a PNG.
            compare(pairs, ours,
                    Side{"convert -resize (threads)",
                         {magick, QStringLiteral("-define"),
                          QStringLiteral("jpeg:size=%1x%2").arg(sent.width()).arg(sent.height()),
                          source, QStringLiteral("-resize"), QStringLiteral("%1x%1").arg(maxSide),
                          QStringLiteral("-quality"), QStringLiteral("95"),
                          QStringLiteral("-sampling-factor"), QStringLiteral("2x2"),
                          QStringLiteral("-strip"), magickOut},
                         magickOut});
            // A box filter, as ours, on one thread, as ours.
            compare(pairs, ours,
                    Side{"convert -scale, 1 thread (box)",
                         {magick, QStringLiteral("-limit"), QStringLiteral("thread"),
                          QStringLiteral("1"), QStringLiteral("-define"),
                          QStringLiteral("jpeg:size=%1x%2").arg(sent.width()).arg(sent.height()),
                          source, QStringLiteral("-scale"), QStringLiteral("%1x%1").arg(maxSide),
                          QStringLiteral("-quality"), QStringLiteral("95"),
                          QStringLiteral("-sampling-factor"), QStringLiteral("2x2"),
                          QStringLiteral("-strip"), magickOut},
                         magickOut});
        } else {
            std::printf("  convert: not installed\n");
        }
    }
    return 0;
}
