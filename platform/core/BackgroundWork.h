#pragma once

// Long file work (writing or extracting an archive of hundreds of megabytes) on a worker
// thread, while the window's thread goes on painting and answering. The command that starts
// it still waits for it before its next step, in a local event loop, so that its boxes and
// effects come in the same order as if the work had run in place; only the waiting moves.

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class QObject;

namespace platform {

// What the work has done so far, written by the worker and read by the window's thread, and
// the window's request to stop it.
class WorkProgress {
public:
    struct State {
        QString item;     // the file being written or read
        qint64 done = 0;  // bytes of all items handled so far
        qint64 total = 0; // bytes of all items; 0 while unknown
    };

    // --- the worker ---
    void setTotal(qint64 bytes);
    // A new item starts; its bytes follow through advance().
    void startItem(const QString& item);
    void advance(qint64 bytes);
    // Whether the window asked the work to stop. Work that finds it set ends as soon as it
    // can leave nothing half done, and raises.
    bool cancelled() const { return m_cancelled.load(std::memory_order_relaxed); }

    // --- the window's thread ---
    void cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    State state() const;

    // Called on receiver's thread each time the state changes; changes that follow each other
    // before that thread has shown the first are shown together. The receiver outlives the
    // work; an empty `shown` ends the calls, also those already on their way.
    void onChanged(QObject* receiver, std::function<void(const State&)> shown);

    // For tests: called by the worker whenever an item starts, before any of its bytes are
    // handled, so that a test can hold the work at a known point. Empty: no hold.
    using Checkpoint = std::function<void(const QString& item, WorkProgress& progress)>;
    static void setCheckpoint(Checkpoint checkpoint);

private:
    // Shared with the calls on their way to the receiver, which may arrive after the work.
    struct Shared {
        std::mutex mutex;
        State state;
        bool posted = false;
        QObject* receiver = nullptr;
        std::function<void(const State&)> shown;
    };
    static void changed(const std::shared_ptr<Shared>& shared, std::unique_lock<std::mutex>& lock);

    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
    std::atomic<bool> m_cancelled{false};
};

// Runs `work` on a worker thread and returns once it has ended, with the window's thread's
// event loop running meanwhile; an error the work raised is raised here. When that loop is
// told to end (the program is quitting), the work is asked to stop and waited for.
void runOnWorker(WorkProgress& progress, const std::function<void(WorkProgress&)>& work);

} // namespace platform
