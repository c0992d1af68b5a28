// How the user-interface thread fares during a batch run of the tagger window against a fake
// Gemini on 127.0.0.1 that answers each request after a delay. Our run ("Batch Tagging",
// which waits in the event loop) is compared with the same rows tagged by the literal loop
// the original waited in: sleep 10 ms, let pending messages run, look again.
//
// A stall is a gap between two ticks of a 2 ms timer beyond those 2 ms. Gaps are told apart
// by what the window did: waiting for an answer (the busy bar shown at both ticks), or
// anything else (above all decoding and re-encoding each row's picture, which runs on this
// thread by design). On a busy machine a stall also holds the time the system takes to give
// the thread the processor back; the thread's own processor time within the gap tells that
// apart. On a shared virtual machine that thread clock advances in coarse steps, and gaps of
// tens of milliseconds also come with no work at all on the thread, in either loop.
//
// Usage: bench_batch_run [rows=20] [answer delay ms=2000] [picture side px=1600]
#include "FakeGemini.h"
#include "LatencyProbe.h"
#include "ProgramFixture.h"

#include "platform/ProgressBar.h"
#include "platform/TableView.h"
#include "tagger/AITaggerPro.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <functional>

namespace {

struct Figures {
    double worstWaitStallMs = 0;
    double worstOtherStallMs = 0;
    double longestWaitWorkMs = 0; // UI-thread processor time within one such gap
    int waitStallsOver50 = 0;
    double waitingSeconds = 0;
    double wallSeconds = 0;
    double uiCpu = 0;
    double processCpu = 0;
    double uiCpuWhileWaiting = 0;
    double processCpuWhileWaiting = 0;
    double waitingSecondsUnwatched = 0;
    int tagged = 0;
};

// Ticks every 2 ms and files each gap under waiting or other work.
class WaitProbe : public QObject {
public:
    explicit WaitProbe(const std::function<bool()>& waiting) : m_waiting(waiting) {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(2);
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    }
    void start() {
        m_clock.start();
        m_lastNs = 0;
        m_lastWaiting = m_waiting();
        m_lastUi = LatencyProbe::threadCpuSeconds();
        m_timer.start();
    }
    void stop() {
        m_timer.stop();
        tick();
    }
    Figures figures;

private:
    void tick() {
        const qint64 now = m_clock.nsecsElapsed();
        const bool waiting = m_waiting();
        const double stallMs = (now - m_lastNs) / 1e6 - 2;
        const double ui = LatencyProbe::threadCpuSeconds();
        if (waiting && m_lastWaiting) {
            figures.longestWaitWorkMs = qMax(figures.longestWaitWorkMs, (ui - m_lastUi) * 1e3);
            figures.worstWaitStallMs = qMax(figures.worstWaitStallMs, stallMs);
            figures.waitStallsOver50 += stallMs > 50 ? 1 : 0;
            figures.waitingSeconds += (now - m_lastNs) / 1e9;
        } else {
            figures.worstOtherStallMs = qMax(figures.worstOtherStallMs, stallMs);
        }
        m_lastNs = now;
        m_lastWaiting = waiting;
        m_lastUi = ui;
    }

    std::function<bool()> m_waiting;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastNs = 0;
    bool m_lastWaiting = false;
    double m_lastUi = 0;
};

// Adds up the processor time spent while the busy bar is shown, that is while an answer is
// awaited, from the bar's own show and hide events.
class WaitClock : public QObject {
public:
    explicit WaitClock(QWidget* busyBar) : m_bar(busyBar) { busyBar->installEventFilter(this); }
    ~WaitClock() override { m_bar->removeEventFilter(this); }
    double uiCpu = 0;
    double processCpu = 0;
    double seconds = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show && !m_wall.isValid()) {
            m_ui = LatencyProbe::threadCpuSeconds();
            m_process = LatencyProbe::processCpuSeconds();
            m_wall.start();
        } else if (event->type() == QEvent::Hide && m_wall.isValid()) {
            uiCpu += LatencyProbe::threadCpuSeconds() - m_ui;
            processCpu += LatencyProbe::processCpuSeconds() - m_process;
            seconds += m_wall.nsecsElapsed() / 1e9;
            m_wall.invalidate();
        }
        return false;
    }

private:
    QWidget* m_bar;
    QElapsedTimer m_wall;
    double m_ui = 0;
    double m_process = 0;
};

void writePhoto(const QString& path, int side, int seed) {
    QImage image(side, side * 2 / 3, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grain = int(random.bounded(24)) - 12;
            line[x] =
                qRgb(qBound(0, x * 255 / side + grain, 255),
                     qBound(0, y * 255 / image.height() + grain, 255), qBound(0, 128 + grain, 255));
        }
    }
    image.save(path, "JPEG", 95);
}

int taggedRows(const TfrmTaggerPro* t) {
    int count = 0;
    for (int row = 0; row < t->cxTableView1->recordCount(); ++row)
        count += t->batchKeywordsEmpty(row) ? 0 : 1;
    return count;
}

void clearTags(TfrmTaggerPro* t) {
    for (int row = 0; row < t->cxTableView1->recordCount(); ++row)
        t->cxTableView1->setValue(row, t->colKeywords, QVariant());
}

// Stalls come from a run watched by the 2 ms probe; the processor time from a second run
// without it, since the probe's own ticks would wake the waiting loop 500 times a second
// (the marquee of the busy bar repaints 25 times a second in both).
Figures measure(TfrmTaggerPro* t, const std::function<void()>& run) {
    clearTags(t);
    WaitProbe probe([t] { return t->requestRunning(); });
    probe.start();
    run();
    probe.stop();
    Figures figures = probe.figures;
    figures.tagged = taggedRows(t);

    clearTags(t);
    WaitClock waits(t->ProgressBar1);
    QElapsedTimer wall;
    const double ui0 = LatencyProbe::threadCpuSeconds();
    const double process0 = LatencyProbe::processCpuSeconds();
    wall.start();
    run();
    figures.wallSeconds = wall.nsecsElapsed() / 1e9;
    figures.uiCpu = LatencyProbe::threadCpuSeconds() - ui0;
    figures.processCpu = LatencyProbe::processCpuSeconds() - process0;
    figures.uiCpuWhileWaiting = waits.uiCpu;
    figures.processCpuWhileWaiting = waits.processCpu;
    figures.waitingSecondsUnwatched = waits.seconds;
    figures.tagged = qMin(figures.tagged, taggedRows(t));
    return figures;
}

// The original's loop, row by row through the window's own fields and commands.
void literalRun(TfrmTaggerPro* t) {
    t->FIsBatchProcessing = true;
    for (int row = 0; row < t->cxTableView1->recordCount(); ++row) {
        QCoreApplication::processEvents();
        t->FCurrentBatchRowIndex = row;
        t->LoadImageForTagging(t->batchCellText(row, t->colFileName));
        QCoreApplication::processEvents();
        t->cxButton5Click();
        while (t->FCurrentBatchRowIndex != -1) {
            QThread::msleep(10);
            QCoreApplication::processEvents();
        }
    }
    t->FIsBatchProcessing = false;
}

void row(const char* what, double ours, double other) {
    std::printf("%-40s %12.3f %12.3f %8.2f\n", what, ours, other, other > 0 ? ours / other : 0.0);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 20;
    const int delayMs = argc > 2 ? std::atoi(argv[2]) : 2000;
    const int side = argc > 3 ? std::atoi(argv[3]) : 1600;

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
    QStringList files;
    for (int i = 0; i < rows; ++i) {
        files << program.folder.file(QStringLiteral("photo%1.jpg").arg(i));
        writePhoto(files.back(), side, i);
    }
    program.dialogs.chooseNextFiles(files);
    t->btnLoadImages->click();

    // A first row each way warms the decoder, the encoder and the connection.
    clearTags(t);
    t->cxTableView1->setFocusedRecordIndex(0);
    t->Tagselectedfile1->trigger();
    while (t->requestRunning() || t->FCurrentBatchRowIndex != -1)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);

    const Figures ours = measure(t, [t] { t->btnBatchTagging->click(); });
    const Figures literal = measure(t, [t] { literalRun(t); });

    std::printf("%d rows of %dx%d px, answers after %d ms\n", rows, side, side * 2 / 3, delayMs);
    std::printf("%-40s %12s %12s %8s\n", "", "ours", "sleep loop", "ratio");
    row("rows tagged", ours.tagged, literal.tagged);
    row("worst stall while waiting (ms)", ours.worstWaitStallMs, literal.worstWaitStallMs);
    row("stalls over 50 ms while waiting", ours.waitStallsOver50, literal.waitStallsOver50);
    row("longest UI-thread work in one gap (ms)", ours.longestWaitWorkMs,
        literal.longestWaitWorkMs);
    row("worst stall otherwise (ms)", ours.worstOtherStallMs, literal.worstOtherStallMs);
    row("time spent waiting (s)", ours.waitingSeconds, literal.waitingSeconds);
    row("UI-thread CPU while waiting (s)", ours.uiCpuWhileWaiting, literal.uiCpuWhileWaiting);
    row("UI-thread CPU share while waiting (%)",
        100 * ours.uiCpuWhileWaiting / qMax(ours.waitingSecondsUnwatched, 1e-9),
        100 * literal.uiCpuWhileWaiting / qMax(literal.waitingSecondsUnwatched, 1e-9));
    row("process CPU while waiting (s)", ours.processCpuWhileWaiting,
        literal.processCpuWhileWaiting);
    row("UI-thread CPU, whole run (s)", ours.uiCpu, literal.uiCpu);
    row("UI-thread CPU share, whole run (%)", 100 * ours.uiCpu / ours.wallSeconds,
        100 * literal.uiCpu / literal.wallSeconds);
    row("process CPU, whole run (s)", ours.processCpu, literal.processCpu);
    row("wall time (s)", ours.wallSeconds, literal.wallSeconds);
    // The budget is for the thread's own work; the rest of a stall is the system handing the
    // processor back, which a busy machine stretches in either loop alike.
    const bool met = ours.tagged == rows && ours.longestWaitWorkMs <= 50;
    std::printf("budget 50 ms while waiting: longest UI-thread work %.1f ms -> %s; worst stall "
                "seen %.1f ms\n",
                ours.longestWaitWorkMs, met ? "met" : "MISSED", ours.worstWaitStallMs);
    return met ? 0 : 1;
}
