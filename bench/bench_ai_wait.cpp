// What one AI request costs while its answer is awaited: our AI component beside curl, the
// strongest common way of sending the same POST.
//
// Both sides are whole processes timed by the kernel (wall, processor time, peak memory),
// run in interleaved pairs against one fake Gemini on 127.0.0.1 in this process, which
// answers each request after the same delay. Each process sends the same requests one after
// the other, every one on a connection of its own, and waits for each answer before the next:
// - ours: this program re-run as a child that does what "AI Tagging" does for one picture,
//   with the AI component: attach the upload JPEG, set the prompt, Execute, then wait the way
//   the batch run waits (look every 10 ms, let events run) until the answer has come;
// - curl: the very request bytes our component sent (taken from the fake service), posted by
//   curl with the same headers. curl is handed the finished body, so the work of reading the
//   picture and building the JSON around it counts on our side only.
// The overhead per request is the wall time beyond the service's delay, divided by the
// requests. Our child also runs on QCoreApplication, not the full window toolkit, so that the
// comparison is of the request, not of starting a desktop program.
//
// Separately, runs of our child with a 2 ms timer on its waiting thread give the longest
// stall of that thread while requests are out, beside the 50 ms budget.
#include "FakeGemini.h"
#include "LatencyProbe.h"
#include "Paired.h"

#include "platform/network/CloudAI.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTimer>
#include <cstdio>

namespace {

const QByteArray kKey = "bench-key";

QByteArray photo(int side) {
    // Smooth light with fine grain, which a JPEG at quality 95 keeps at about the size of a
    // real photo of that size.
    QImage image(side, side * 2 / 3, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grain = int(random.bounded(24)) - 12;
            line[x] =
                qRgb(qBound(0, x * 255 / side + grain, 255),
                     qBound(0, y * 255 / image.height() + grain, 255), qBound(0, 128 + grain, 255));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Lets events run, looking every 10 ms, until done() holds.
void waitUntil(const std::function<bool()>& done) {
    while (!done()) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

// The child: the requests of our side, one after the other. With a report file it also
// probes its own thread and writes the longest stall (ms) there.
int child(const QString& upload, const QString& promptFile, int requests, const QString& report) {
    QFile promptSource(promptFile);
    if (!promptSource.open(QIODevice::ReadOnly))
        return 2;
    const QString prompt = QString::fromUtf8(promptSource.readAll());
    platform::CloudAI ai;
    ai.settings.geminiApiKey = QString::fromLatin1(kKey);
    int answered = 0;
    int failed = 0;
    QObject::connect(&ai, &platform::CloudAI::RequestComplete, &ai,
                     [&](const platform::CloudAI::RequestResult& result) {
                         ++answered;
                         failed += result.Success ? 0 : 1;
                     });
    LatencyProbe probe(2);
    if (!report.isEmpty())
        probe.start();
    for (int i = 0; i < requests; ++i) {
        ai.FilesClear();
        ai.ContextClear();
        ai.AddFile(upload, platform::CloudAI::FileType::Image);
        ai.ContextText = prompt;
        ai.Execute();
        waitUntil([&] { return answered > i; });
    }
    if (!report.isEmpty()) {
        probe.stop();
        writeFile(report, QByteArray::number(probe.worstStallMs()));
    }
    return failed == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    bench::Options options(argc, argv);
    const bool quick = options.quick();
    const int requests =
        options.integer("--requests", quick ? 2 : 5, "requests per process, one after another");
    const int delayMs =
        options.integer("--delay-ms", quick ? 200 : 1000, "the fake service's answer delay");
    const int side =
        options.integer("--side", quick ? 1024 : 3072, "upload picture's longer side in pixels");
    const int pairs = options.pairs();
    const int probes = options.integer("--probe-runs", 5, "probed runs of our side for stalls");
    const QString childUpload = options.text("--child-upload", QString(), "(internal) picture");
    const QString childPrompt = options.text("--child-prompt", QString(), "(internal) prompt");
    const QString childReport = options.text("--child-report", QString(), "(internal) figures");
    if (!options.check("bench_ai_wait: AI requests awaited one after another, our component "
                       "beside curl, both as whole processes"))
        return options.helpAsked() ? 0 : 2;

    QCoreApplication app(argc, argv);
    if (!childUpload.isEmpty())
        return child(childUpload, childPrompt, requests, childReport);
    if (requests < 1)
        return 2;
    const QString curl = bench::findTool(QStringLiteral("curl"));
    if (curl.isEmpty()) {
        std::fprintf(stderr, "curl is not installed\n");
        return 2;
    }

    bench::ScratchDir scratch;
    const QString upload = scratch.filePath(QStringLiteral("AI_Input_Upload.jpg"));
    const QString promptFile = scratch.filePath(QStringLiteral("prompt.txt"));
    const QString bodyFile = scratch.filePath(QStringLiteral("body.json"));
    const QByteArray jpeg = photo(side);
    // About the size of the tagger's prompt.
    if (!scratch.isValid() || !writeFile(upload, jpeg) ||
        !writeFile(promptFile, QByteArray(12000, 'p')))
        return 2;

    FakeGemini gemini(
        GeminiReply::text(QStringLiteral("{\"title\":\"Boat\",\"description\":\"A boat.\","
                                         "\"keywords\":[\"boat\",\"sea\"]}"))
            .after(delayMs));
    const QString self = bench::selfExecutable();
    const QString endpoint = gemini.baseUrl().toString() +
                             QStringLiteral("/v1beta/models/gemini-3.5-flash:generateContent");
    const auto oursArgs = [&](const QString& report) {
        QStringList args{self,
                         QStringLiteral("--child-upload"),
                         upload,
                         QStringLiteral("--child-prompt"),
                         promptFile,
                         QStringLiteral("--requests"),
                         QString::number(requests)};
        if (!report.isEmpty())
            args << QStringLiteral("--child-report") << report;
        return args;
    };
    QStringList curlArgs{curl, QStringLiteral("--silent"), QStringLiteral("--show-error"),
                         QStringLiteral("--fail"), QStringLiteral("--http1.1"),
                         QStringLiteral("-H"), QStringLiteral("Content-Type: application/json"),
                         QStringLiteral("-H"),
                         QStringLiteral("x-goog-api-key: ") + QString::fromLatin1(kKey),
                         // No "Expect: 100-continue" pause before a large body: our component
                         // sends the body at once as well.
                         QStringLiteral("-H"), QStringLiteral("Expect:"),
                         QStringLiteral("--data-binary"), QLatin1Char('@') + bodyFile};
    for (int i = 0; i < requests; ++i)
        curlArgs << endpoint;

    // Our first run also gives curl its body: the bytes our component sent.
    const qsizetype before = gemini.requestCount();
    if (!bench::runProcess(oursArgs(QString())).ok || gemini.requestCount() != before + requests)
        return 1;
    const QByteArray body = gemini.requests().constLast().body;
    if (!writeFile(bodyFile, body) || !bench::runProcess(curlArgs).ok)
        return 1;
    // Both sides must have sent the same requests, every one of them.
    const QList<FakeHttpRequest> sent = gemini.requests();
    for (qsizetype i = before; i < sent.size(); ++i) {
        if (sent.at(i).body != body || sent.at(i).headers.value("x-goog-api-key") != kKey) {
            std::fprintf(stderr, "request %d differs from ours\n", int(i));
            return 1;
        }
    }
    if (sent.size() != before + 2 * requests)
        return 1;

    const auto measure = [&](const QStringList& args) -> std::vector<double> {
        const qsizetype count = gemini.requestCount();
        const bench::ProcessRun run = bench::runProcess(args);
        if (!run.ok || gemini.requestCount() != count + requests)
            return {-1};
        std::vector<double> figures = bench::processFigures(run);
        figures.push_back(qMax(0.0, (run.wallMs - double(requests) * delayMs) / requests));
        return figures;
    };
    const bench::PairSet set = bench::interleaveMany(
        pairs, [&] { return measure(oursArgs(QString())); }, [&] { return measure(curlArgs); });
    if (!set.ok)
        return 1;

    std::vector<double> stalls;
    const QString report = scratch.filePath(QStringLiteral("stall.txt"));
    for (int i = 0; i < probes; ++i) {
        if (!bench::runProcess(oursArgs(report)).ok)
            return 1;
        QFile figures(report);
        if (!figures.open(QIODevice::ReadOnly))
            return 1;
        stalls.push_back(figures.readAll().toDouble());
    }

    std::printf("%d requests per process, answers after %d ms, %d KB JPEG and a %d KB body\n",
                requests, delayMs, int(jpeg.size() / 1024), int(body.size() / 1024));
    bench::header("AI requests awaited one after another: our component beside curl, "
                  "whole processes",
                  pairs);
    bench::reportProcesses("one process", set, "curl");
    bench::report("overhead per request beyond the delay", "ms", set.ours[3], "curl",
                  set.theirs[3]);
    std::printf("\n%d probed runs of our side\n", probes);
    bench::reportAgainst("longest stall of the waiting thread", "ms", stalls, "budget", 50);
    return 0;
}
