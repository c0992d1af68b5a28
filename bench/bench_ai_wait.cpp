// How the user-interface thread fares while the AI component waits for slow answers, the way
// a batch run waits: sleep 10 ms, let pending messages run, look again. A fake Gemini on
// 127.0.0.1 answers each request after a delay. Our component is compared with a bare
// QNetworkAccessManager POST of the same request.
//
// Usage: bench_ai_wait [requests=20] [answer delay ms=2000] [image side px=3072]
// (3072 px is the largest upload size the tagger offers.)
#include "FakeGemini.h"
#include "LatencyProbe.h"
#include "TestFolder.h"
#include "platform/CloudAI.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QThread>
#include <cstdio>
#include <functional>

namespace {

struct Figures {
    double worstStallMs = 0;
    int stallsOver50 = 0;
    double longestStartMs = 0;
    double longestEventTurnMs = 0;      // one processEvents call: work done on the UI thread
    double longestSleepOvershootMs = 0; // a 10 ms sleep that lasted longer: the scheduler
    double cpuSeconds = 0;
    double uiThreadCpuSeconds = 0;
    double wallSeconds = 0;
};

// Starts one request; the callback is called once its answer has been handled.
using StartRequest = std::function<void(std::function<void()> answered)>;

Figures run(int requests, const StartRequest& start) {
    Figures figures;
    LatencyProbe probe(2);
    QElapsedTimer wall;
    const double cpu0 = LatencyProbe::processCpuSeconds();
    const double thread0 = LatencyProbe::threadCpuSeconds();
    wall.start();
    probe.start();
    for (int i = 0; i < requests; ++i) {
        bool answered = false;
        QElapsedTimer startTime;
        startTime.start();
        start([&answered] { answered = true; });
        figures.longestStartMs = qMax(figures.longestStartMs, startTime.nsecsElapsed() / 1e6);
        while (!answered) {
            QElapsedTimer step;
            step.start();
            QThread::msleep(10);
            figures.longestSleepOvershootMs =
                qMax(figures.longestSleepOvershootMs, step.nsecsElapsed() / 1e6 - 10);
            step.restart();
            QCoreApplication::processEvents();
            figures.longestEventTurnMs =
                qMax(figures.longestEventTurnMs, step.nsecsElapsed() / 1e6);
        }
    }
    probe.stop();
    figures.wallSeconds = wall.nsecsElapsed() / 1e9;
    figures.cpuSeconds = LatencyProbe::processCpuSeconds() - cpu0;
    figures.uiThreadCpuSeconds = LatencyProbe::threadCpuSeconds() - thread0;
    figures.worstStallMs = probe.worstStallMs();
    figures.stallsOver50 = probe.stallsOver(50);
    return figures;
}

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

void row(const char* what, double ours, double other) {
    std::printf("%-34s %12.3f %12.3f %8.2f\n", what, ours, other, other > 0 ? ours / other : 0.0);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    const int requests = argc > 1 ? std::atoi(argv[1]) : 20;
    const int delayMs = argc > 2 ? std::atoi(argv[2]) : 2000;
    const int side = argc > 3 ? std::atoi(argv[3]) : 3072;

    TestFolder folder;
    const QByteArray jpeg = photo(side);
    folder.write("AI_Input_Upload.jpg", jpeg);
    const QString prompt = QString(12000, QLatin1Char('p')); // about the size of a real prompt
    const QString answer = QStringLiteral(
        "{\"title\":\"Boat\",\"description\":\"A boat.\",\"keywords\":[\"boat\",\"sea\"]}");
    FakeGemini gemini(GeminiReply::text(answer).after(delayMs));

    platform::CloudAI ai;
    ai.settings.geminiApiKey = QStringLiteral("bench-key");
    std::function<void()> onAnswer;
    QObject::connect(&ai, &platform::CloudAI::RequestsComplete, &ai, [&onAnswer] { onAnswer(); });
    const Figures ours = run(requests, [&](std::function<void()> answered) {
        onAnswer = std::move(answered);
        ai.FilesClear();
        ai.ContextClear();
        ai.AddFile(folder.file("AI_Input_Upload.jpg"), platform::CloudAI::FileType::Image);
        ai.ContextText = prompt;
        ai.Execute();
    });

    QNetworkAccessManager network;
    const Figures bare = run(requests, [&](std::function<void()> answered) {
        QFile file(folder.file("AI_Input_Upload.jpg"));
        file.open(QIODevice::ReadOnly);
        const QJsonObject body{
            {"contents",
             QJsonArray{QJsonObject{
                 {"role", "user"},
                 {"parts",
                  QJsonArray{QJsonObject{{"inline_data",
                                          QJsonObject{{"mime_type", "image/jpeg"},
                                                      {"data", QString::fromLatin1(
                                                                   file.readAll().toBase64())}}}},
                             QJsonObject{{"text", prompt}}}}}}},
            {"generationConfig",
             QJsonObject{{"temperature", 0.75}, {"responseMimeType", "application/json"}}}};
        QNetworkRequest request(
            QUrl(gemini.baseUrl().toString() + "/v1beta/models/gemini-3.5-flash:generateContent"));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        request.setRawHeader("x-goog-api-key", "bench-key");
        QNetworkReply* reply =
            network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, answered] {
            reply->readAll();
            reply->deleteLater();
            answered();
        });
    });

    std::printf("%d requests, answers after %d ms, %d KB JPEG upload\n", requests, delayMs,
                int(jpeg.size() / 1024));
    std::printf("%-34s %12s %12s %8s\n", "", "CloudAI", "bare QNAM", "ratio");
    row("worst UI-thread stall (ms)", ours.worstStallMs, bare.worstStallMs);
    row("stalls over 50 ms", ours.stallsOver50, bare.stallsOver50);
    row("longest request start (ms)", ours.longestStartMs, bare.longestStartMs);
    row("longest event-loop turn (ms)", ours.longestEventTurnMs, bare.longestEventTurnMs);
    row("longest 10 ms sleep overshoot (ms)", ours.longestSleepOvershootMs,
        bare.longestSleepOvershootMs);
    row("process CPU while waiting (s)", ours.cpuSeconds, bare.cpuSeconds);
    row("UI-thread CPU while waiting (s)", ours.uiThreadCpuSeconds, bare.uiThreadCpuSeconds);
    row("UI-thread CPU share (%)", 100 * ours.uiThreadCpuSeconds / ours.wallSeconds,
        100 * bare.uiThreadCpuSeconds / bare.wallSeconds);
    row("wall time (s)", ours.wallSeconds, bare.wallSeconds);
    // A stall is the sum of the work done on the UI thread and the time the system takes to
    // wake it after its 10 ms sleep; only the first is ours to keep within the budget.
    const double ownWorkMs = qMax(ours.longestEventTurnMs, ours.longestStartMs);
    std::printf("budget 50 ms: longest UI-thread work %.1f ms -> %s; worst stall seen %.1f ms "
                "(of which up to %.1f ms waking from sleep)\n",
                ownWorkMs, ownWorkMs <= 50 ? "met" : "MISSED", ours.worstStallMs,
                ours.longestSleepOvershootMs);
    return ownWorkMs <= 50 ? 0 : 1;
}
