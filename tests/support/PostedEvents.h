#pragma once

#include <QMetaObject>
#include <QObject>
#include <QTest>

// Waits until every event posted to this thread before the call has been delivered, so that
// whatever an action set off through the event queue (a queued call, a hand-over from a
// worker, a zero-time single shot, a layout request) has run. Events are delivered in the
// order they were posted, so a marker posted now arrives after all of them. False when it has
// not arrived within the limit.
inline bool postedEventsDelivered(int timeoutMs = 30000) {
    QObject marker;
    bool arrived = false;
    QMetaObject::invokeMethod(
        &marker, [&arrived] { arrived = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&arrived] { return arrived; }, timeoutMs);
}
