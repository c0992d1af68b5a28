#include "platform/core/BackgroundWork.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QObject>

#include <exception>
#include <thread>

namespace platform {

namespace {
std::mutex& checkpointMutex() {
    static std::mutex mutex;
    return mutex;
}

WorkProgress::Checkpoint& checkpoint() {
    static WorkProgress::Checkpoint c;
    return c;
}
} // namespace

void WorkProgress::setCheckpoint(Checkpoint c) {
    std::lock_guard<std::mutex> lock(checkpointMutex());
    checkpoint() = std::move(c);
}

void WorkProgress::setTotal(qint64 bytes) {
    std::unique_lock<std::mutex> lock(m_shared->mutex);
    m_shared->state.total = bytes;
    changed(m_shared, lock);
}

void WorkProgress::startItem(const QString& item) {
    {
        std::unique_lock<std::mutex> lock(m_shared->mutex);
        m_shared->state.item = item;
        changed(m_shared, lock);
    }
    Checkpoint hold;
    {
        std::lock_guard<std::mutex> lock(checkpointMutex());
        hold = checkpoint();
    }
    if (hold)
        hold(item, *this);
}

void WorkProgress::advance(qint64 bytes) {
    std::unique_lock<std::mutex> lock(m_shared->mutex);
    m_shared->state.done += bytes;
    changed(m_shared, lock);
}

WorkProgress::State WorkProgress::state() const {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->state;
}

void WorkProgress::onChanged(QObject* receiver, std::function<void(const State&)> shown) {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    m_shared->receiver = shown ? receiver : nullptr;
    m_shared->shown = std::move(shown);
}

// One call at a time waits in the receiver's queue and shows the latest state when it runs,
// so a worker that reports every few kilobytes never floods the queue.
void WorkProgress::changed(const std::shared_ptr<Shared>& shared,
                           std::unique_lock<std::mutex>& lock) {
    if (shared->posted || !shared->receiver)
        return;
    shared->posted = true;
    QMetaObject::invokeMethod(
        shared->receiver,
        [shared] {
            State now;
            std::function<void(const State&)> shown;
            {
                std::lock_guard<std::mutex> guard(shared->mutex);
                shared->posted = false;
                now = shared->state;
                shown = shared->shown;
            }
            if (shown)
                shown(now);
        },
        Qt::QueuedConnection);
    (void)lock;
}

void runOnWorker(WorkProgress& progress, const std::function<void(WorkProgress&)>& work) {
    std::atomic<bool> ended{false};
    std::exception_ptr error;
    QEventLoop loop;
    std::thread worker([&] {
        try {
            work(progress);
        } catch (...) {
            error = std::current_exception();
        }
        ended.store(true);
        // Dropped unread when the loop has already ended and is gone.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    if (!ended.load())
        loop.exec();
    // The loop also ends when it is told to because the program is quitting; the work then
    // stops at its next slice, leaving nothing half written.
    if (!ended.load())
        progress.cancel();
    worker.join();
    if (error)
        std::rethrow_exception(error);
}

} // namespace platform
