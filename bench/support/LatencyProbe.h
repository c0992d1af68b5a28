#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// Measures how long the event loop of the thread it lives on goes without serving a timer:
// a tick is due every intervalMs, and each gap between two ticks beyond that interval is a
// stall. Also reads the CPU time the process and the calling thread have used.
class LatencyProbe : public QObject {
public:
    explicit LatencyProbe(int intervalMs = 2, QObject* parent = nullptr);

    void start();
    void stop();

    double worstStallMs() const { return m_worstNs / 1e6; }
    double meanGapMs() const { return m_ticks > 1 ? m_totalGapNs / 1e6 / (m_ticks - 1) : 0; }
    int ticks() const { return m_ticks; }
    int stallsOver(double ms) const;

    static double processCpuSeconds();
    static double threadCpuSeconds();

private:
    void tick();

    QTimer m_timer;
    QElapsedTimer m_clock;
    int m_intervalMs;
    qint64 m_lastNs = 0;
    qint64 m_worstNs = 0;
    qint64 m_totalGapNs = 0;
    int m_ticks = 0;
    QList<qint64> m_stallsNs;
};
