// Does the tagger window stay responsive during a batch run of camera-sized JPEGs?
//
// A 2 ms timer ticks on the user-interface thread while "Batch Tagging" tags every row of the
// batch list against a fake Gemini on 127.0.0.1 that answers each request after a delay. A
// stall is a gap between two ticks beyond those 2 ms: the time the thread could not serve
// the window. The budget is 50 ms.
//
// No other tool tags a batch list, so the other side is the floor of the same run on this
// machine: the same window, rows, service, delay and probe, with each row's upload picture
// ready at once (the very JPEG that the preparation makes, made before the run starts).
// Everything else the run does stays: loading the row, showing the picture, writing the
// upload file, the request, the answer and every wait. What our figure adds to the floor is
// what decoding, scaling and encoding the photos costs the window; the floor itself is what
// this machine's scheduler and the rest of the run cost it. Both sides run in this process,
// in interleaved pairs, alternating which goes first.
//
// Photos are made once under $TMPDIR with smooth light and fine grain, which JPEG at quality
// 95 keeps at about the size of a real photo.
#include "FakeGemini.h"
#include "LatencyProbe.h"
#include "Paired.h"
#include "ProgramFixture.h"

#include "platform/widgets/TableView.h"
#include "tagger/AITaggerPro.h"
#include "tagger/BatchList.h"
#include "tagger/UploadImage.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QPushButton>
#include <QRandomGenerator>
#include <cstdio>

namespace {

void writePhoto(const QString& path, int width, int height, int seed) {
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int grain = int(random.bounded(24)) - 12;
            line[x] = qRgb(qBound(0, x * 255 / width + grain, 255),
                           qBound(0, y * 255 / height + grain, 255), qBound(0, 128 + grain, 255));
        }
    }
    image.save(path, "JPEG", 95);
}

void clearTags(TfrmTaggerPro* t) {
    for (int row = 0; row < t->cxTableView1->recordCount(); ++row)
        t->cxTableView1->setValue(row, t->colKeywords, QVariant());
}

int taggedRows(const TfrmTaggerPro* t) {
    int count = 0;
    for (int row = 0; row < t->cxTableView1->recordCount(); ++row)
        count += t->batchList->keywordsEmpty(row) ? 0 : 1;
    return count;
}

// One whole batch run under the probe: worst stall (ms), stalls over 50 ms, UI-thread
// processor time (ms) and wall time (s); a negative first value when a row was not tagged.
std::vector<double> batchRun(TfrmTaggerPro* t, int rows) {
    clearTags(t);
    LatencyProbe probe(2);
    QElapsedTimer wall;
    const double ui0 = LatencyProbe::threadCpuSeconds();
    wall.start();
    probe.start();
    t->btnBatchTagging->click();
    probe.stop();
    const double wallSeconds = wall.nsecsElapsed() / 1e9;
    const double uiMs = (LatencyProbe::threadCpuSeconds() - ui0) * 1e3;
    if (taggedRows(t) != rows) {
        std::fprintf(stderr, "only %d of %d rows were tagged\n", taggedRows(t), rows);
        return {-1};
    }
    return {probe.worstStallMs(), double(probe.stallsOver(50)), uiMs, wallSeconds};
}

// Counts are often 0 on both sides, where a ratio says nothing: both sides as they are.
void reportCount(const char* what, const std::vector<double>& ours, const char* otherName,
                 const std::vector<double>& theirs) {
    const bench::Figures o = bench::figures(ours);
    const bench::Figures t = bench::figures(theirs);
    std::printf("%-40s %9.0f / %9.0f      %-22s %9.0f / %9.0f\n", what, o.min, o.median, otherName,
                t.min, t.median);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    bench::Options options(argc, argv);
    const bool quick = options.quick();
    const int rows = options.integer("--rows", quick ? 2 : 6, "photos in the batch list");
    const int width =
        options.integer("--width", quick ? 3000 : 6000, "photo width in pixels (24 MP: 6000)");
    const int height =
        options.integer("--height", quick ? 2000 : 4000, "photo height in pixels (24 MP: 4000)");
    const int delayMs = options.integer("--delay-ms", 300, "the fake service's answer delay");
    const int limit = options.integer("--resize", 1024, "\"Resize (px)\": 1024, 1536 or 3072");
    const int pairs = options.pairs();
    if (!options.check("bench_batch_run: the window's stalls during a batch run of photos, beside "
                       "the same run with the pictures ready at once"))
        return options.helpAsked() ? 0 : 2;
    if (rows < 1 || width < 1 || height < 1)
        return 2;

    QApplication app(argc, argv);
    bench::ScratchDir scratch;
    if (!scratch.isValid())
        return 2;
    QStringList photos;
    for (int i = 0; i < rows; ++i) {
        photos << scratch.filePath(QStringLiteral("photo%1.jpg").arg(i));
        writePhoto(photos.back(), width, height, i);
    }

    FakeGemini gemini(
        GeminiReply::text(QStringLiteral("{\"title\":\"Boat\",\"description\":\"A boat.\","
                                         "\"keywords\":[\"boat\",\"sea\"]}"))
            .after(delayMs));
    ProgramFixture program;
    program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), {});
    program.writeSettings("[AISettings]\r\nGeminiKey=bench-key\r\n");
    program.start();
    TfrmTaggerPro* t = frmTaggerPro;
    t->show();
    t->dsampleCombo->setCurrentText(QString::number(limit));
    program.dialogs.chooseNextFiles(photos);
    t->btnLoadImages->click();

    // The floor's pictures: exactly what the preparation makes of each photo.
    QHash<QString, QByteArray> ready;
    for (const QString& photo : photos)
        ready.insert(photo, tagger::makeUploadJpeg(photo, t->uploadSizeLimit()));
    const auto readyAtOnce = [&ready](const QString& path, int) { return ready.value(path); };

    // One run of each first, so that both meet warm caches and an open fake service.
    t->batchUploadMaker = nullptr;
    batchRun(t, rows);
    t->batchUploadMaker = readyAtOnce;
    batchRun(t, rows);

    const bench::PairSet set = bench::interleaveMany(
        pairs,
        [&] {
            t->batchUploadMaker = nullptr;
            return batchRun(t, rows);
        },
        [&] {
            t->batchUploadMaker = readyAtOnce;
            return batchRun(t, rows);
        });
    t->batchUploadMaker = nullptr;
    if (!set.ok)
        return 1;

    std::printf("%d rows of %dx%d px JPEG (%.0f MP) resized to %d px, answers after %d ms\n", rows,
                width, height, width * double(height) / 1e6, limit, delayMs);
    bench::header("UI thread during \"Batch Tagging\": ours beside the same run with each "
                  "picture ready at once",
                  pairs);
    const char* floor = "pictures ready";
    bench::report("worst stall", "ms", set.ours[0], floor, set.theirs[0]);
    reportCount("stalls over 50 ms", set.ours[1], floor, set.theirs[1]);
    bench::report("UI-thread processor time", "ms", set.ours[2], floor, set.theirs[2]);
    bench::report("wall time of the run", "s", set.ours[3], floor, set.theirs[3]);
    bench::reportAgainst("worst stall against the budget", "ms", set.ours[0], "budget", 50);
    return 0;
}
