// The upload picture: decode a camera-sized photo, scale it to 1024 px on its longer side and
// encode it at JPEG quality 95, beside vipsthumbnail and ImageMagick's convert doing the same.
// Usage: bench_upload_image [runs]   (default 5; the median run counts)
#include "tagger/UploadImage.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Something like a photograph: soft gradients, shapes and sensor-like noise, which JPEG and PNG
// cannot squeeze to nothing.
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

double medianMs(int runs, const std::function<bool()>& once) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!once())
            return -1;
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

bool runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program),
                     process.readAllStandardError().constData());
        return false;
    }
    return true;
}

// The real ImageMagick: a "convert" earlier on the PATH may be something else.
QString imageMagick() {
    for (const char* candidate : {"/usr/bin/convert-im6.q16", "/usr/bin/convert-im7.q16"}) {
        if (QFileInfo(QLatin1String(candidate)).isExecutable())
            return QLatin1String(candidate);
    }
    return QStandardPaths::findExecutable(QStringLiteral("magick"));
}

void report(const char* what, double ours, const char* tool, double theirs) {
    if (theirs < 0) {
        std::printf("  %-14s ours %8.1f ms | %-14s (not available)\n", what, ours, tool);
        return;
    }
    std::printf("  %-14s ours %8.1f ms | %-14s %8.1f ms | ratio %.2f\n", what, ours, tool, theirs,
                ours / theirs);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int runs = 5;
    if (argc > 1)
        runs = std::max(1, QString::fromLocal8Bit(argv[1]).toInt());
    QTemporaryDir dir;
    const QString jpeg = dir.filePath(QStringLiteral("photo_6000x4000.jpg"));
    const QString png = dir.filePath(QStringLiteral("photo_4000x3000.png"));
    {
        QImageWriter writer(jpeg, "jpeg");
        writer.setQuality(90);
        writer.write(photoLike(6000, 4000));
        QImageWriter(png, "png").write(photoLike(4000, 3000));
    }
    const QString vips = QStandardPaths::findExecutable(QStringLiteral("vipsthumbnail"));
    const QString magick = imageMagick();
    std::printf("Upload picture: decode, scale to 1024 px, JPEG quality 95, write (median of %d)\n",
                runs);

    for (const QString& source : {jpeg, png}) {
        const QString name = QFileInfo(source).fileName();
        const QString ours = dir.filePath(QStringLiteral("ours.jpg"));
        const double ourMs = medianMs(runs, [&] {
            const QByteArray bytes = tagger::makeUploadJpeg(source, 1024);
            QFile out(ours);
            return !bytes.isEmpty() && out.open(QIODevice::WriteOnly) &&
                   out.write(bytes) == bytes.size();
        });
        const QSize size = QImage(ours).size();
        std::printf("%s\n", qPrintable(name));
        const QByteArray sent =
            QStringLiteral("to %1x%2").arg(size.width()).arg(size.height()).toLatin1();

        const double vipsMs = vips.isEmpty() ? -1 : medianMs(runs, [&] {
            return runTool(vips,
                           {source, QStringLiteral("-s"), QStringLiteral("1024"),
                            QStringLiteral("-o"), dir.filePath(QStringLiteral("vips.jpg[Q=95]"))});
        });
        report(sent.constData(), ourMs, "vipsthumbnail", vipsMs);
        const double magickMs = magick.isEmpty() ? -1 : medianMs(runs, [&] {
            return runTool(magick, {source, QStringLiteral("-resize"), QStringLiteral("1024x1024"),
                                    QStringLiteral("-quality"), QStringLiteral("95"),
                                    dir.filePath(QStringLiteral("im.jpg"))});
        });
        report(sent.constData(), ourMs, "convert", magickMs);
    }
    return 0;
}
