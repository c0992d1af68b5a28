/*
 * Records how late each tick of a precise timer arrives: start resets the counters and starts the
 * clock, every tick measures the gap since the previous one, and stop takes one last reading so
 * the final stretch counts.
 */
#include "LatencyProbe.h"

#include <ctime>

LatencyProbe::LatencyProbe(int intervalMs, QObject* parent)
    : QObject(parent), m_intervalMs(intervalMs) {
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &LatencyProbe::tick);
}

void LatencyProbe::start() {
    m_worstNs = 0;
    m_totalGapNs = 0;
    m_ticks = 0;
    m_stallsNs.clear();
    m_clock.start();
    m_lastNs = 0;
    m_timer.start();
}

void LatencyProbe::stop() {
    m_timer.stop();
    tick(); // the time since the last tick counts too
}

void LatencyProbe::tick() {
    const qint64 now = m_clock.nsecsElapsed();
    const qint64 gap = now - m_lastNs;
    m_lastNs = now;
    ++m_ticks;
    // The first gap runs from start rather than from a tick, so the mean leaves it out, though it
    // can still count as a stall.
    if (m_ticks > 1)
        m_totalGapNs += gap;
    // With a 2 ms interval, a gap of 5.5 ms is a stall of 3.5 ms.
    const qint64 stall = gap - qint64(m_intervalMs) * 1000000;
    if (stall > 0) {
        m_stallsNs.append(stall);
        m_worstNs = qMax(m_worstNs, stall);
    }
}

int LatencyProbe::stallsOver(double ms) const {
    int count = 0;
    for (qint64 stall : m_stallsNs)
        count += stall > qint64(ms * 1e6) ? 1 : 0;
    return count;
}

static double cpuSeconds(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

double LatencyProbe::processCpuSeconds() {
    return cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
}

double LatencyProbe::threadCpuSeconds() {
    return cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
}
