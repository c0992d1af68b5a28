// A statement that runs on a worker thread. A search over a large keyword database reads
// hundreds of megabytes; on the window's thread that would freeze it. The worker borrows the
// connection's engine handle for the time of the statement: until the rows are back, every
// other use of the query or of its connection first waits for them (and for what the command
// that started the statement does with them), so that commands still run one after the other,
// in the order the user gave them, and none sees a half-finished state. A command that
// replaces the result may instead stop a read (interruptBackground): the engine gives the
// handle back within a few of its steps, and the read's rows are never shown.
#include "platform/dataset/DatasetQuery.h"

#include "platform/core/Error.h"
#include "platform/core/HandlerGuard.h"

#include <QMetaObject>
#include <QPointer>

#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform {

namespace {
// Workers let go of by an interrupt, still dropping what they read: the process does not end
// under them.
class Stragglers {
public:
    void add() {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_running;
    }
    void done() {
        std::lock_guard<std::mutex> lock(m_mutex);
        --m_running;
        m_ended.notify_all();
    }
    ~Stragglers() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_ended.wait(lock, [this] { return m_running == 0; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    int m_running = 0;
};

Stragglers& stragglers() {
    static Stragglers instance;
    return instance;
}
} // namespace

struct Query::Background {
    quint64 ticket = 0;
    Query* owner = nullptr;
    sqlite3* db = nullptr;
    // A read, or statements that write (never interrupted).
    bool reading = true;
    ReadRequest request;
    ReadResult result;
    std::exception_ptr error;
    QPointer<QObject> context;
    bool hasContext = false;
    std::function<void(std::exception_ptr)> done;
    std::thread worker;

    // Pacing: the worker counts slices, this thread acknowledges them.
    int pace = 0;
    std::mutex mutex;
    std::condition_variable turned;
    quint64 slices = 0;
    quint64 acknowledged = 0;
    bool free = false;
    // Interruption: asked by this thread, seen by the engine between its steps.
    std::atomic<bool> stop{false};
    // Set by the worker once it no longer touches the engine handle.
    bool released = false;
    // Set by this thread when it has given the statement up: nothing is to be reported.
    bool abandoned = false;
    // Set by this thread when it no longer waits for the worker (a straggler).
    bool detached = false;
    // Set by the worker when it has nothing more to do but report.
    bool finished = false;

    // How often the engine asks whether to go on: often enough that an interrupted read gives
    // the handle back within a fraction of a millisecond.
    static constexpr int kCheckSteps = 1000;

    // Called by the engine on the worker every few steps.
    static int progressHandler(void* self) {
        auto* b = static_cast<Background*>(self);
        if (b->stop.load(std::memory_order_relaxed))
            return 1;
        if (b->pace <= 0)
            return 0;
        std::unique_lock<std::mutex> lock(b->mutex);
        if (b->free)
            return 0;
        const quint64 slice = ++b->slices;
        lock.unlock();
        Query* owner = b->owner;
        const quint64 ticket = b->ticket;
        QMetaObject::invokeMethod(
            owner, [owner, ticket] { owner->acknowledgeSlice(ticket); }, Qt::QueuedConnection);
        lock.lock();
        b->turned.wait(lock, [b, slice] { return b->free || b->acknowledged >= slice; });
        return b->stop.load(std::memory_order_relaxed) ? 1 : 0;
    }

    void run() {
        if (reading || pace > 0)
            sqlite3_progress_handler(db, pace > 0 ? pace : kCheckSteps,
                                     &Background::progressHandler, this);
        try {
            if (reading) {
                result = Query::readRows(db, request);
            } else {
                Query::runStatements(db, request.sql, request.params);
            }
        } catch (...) {
            error = std::current_exception();
        }
        if (reading || pace > 0)
            sqlite3_progress_handler(db, 0, nullptr, nullptr);
        {
            std::lock_guard<std::mutex> lock(mutex);
            released = true;
        }
        turned.notify_all();

        // The order of a long listing takes a while; a statement given up meanwhile does not
        // hold the engine for it.
        if (reading && !error && !stop.load()) {
            try {
                Query::presort(result, request);
            } catch (...) {
                error = std::current_exception();
            }
        }
        std::unique_lock<std::mutex> lock(mutex);
        finished = true;
        if (detached) {
            lock.unlock();
            result = ReadResult();
            stragglers().done();
            return;
        }
        if (abandoned)
            return;
        Query* query = owner;
        const quint64 t = ticket;
        QMetaObject::invokeMethod(
            query, [query, t] { query->finishBackgroundLater(t); }, Qt::QueuedConnection);
    }

    // Lets a paced worker run to its end and waits for it.
    void join() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            free = true;
        }
        turned.notify_all();
        if (worker.joinable())
            worker.join();
    }

    // Stops the engine and waits until the worker has let go of the handle; the worker may
    // still be busy with what it read, which it then drops.
    // When `letGo`, this thread will not wait for the worker's end either.
    void giveUp(bool letGo) {
        stop = true;
        sqlite3_interrupt(db);
        std::unique_lock<std::mutex> lock(mutex);
        free = true;
        turned.notify_all();
        turned.wait(lock, [this] { return released; });
        abandoned = true;
        if (letGo && !finished) {
            detached = true;
            stragglers().add();
        }
    }
};

void Query::openInBackground(QObject* context, std::function<void(std::exception_ptr)> done) {
    settle();
    if (Active()) {
        if (done)
            done(nullptr);
        return;
    }
    startBackground(true, context, std::move(done));
}

void Query::execInBackground(QObject* context, std::function<void(std::exception_ptr)> done) {
    Close();
    startBackground(false, context, std::move(done));
}

void Query::startBackground(bool reading, QObject* context,
                            std::function<void(std::exception_ptr)> done) {
    if (!m_connection)
        throw Error(QStringLiteral("The query has no connection"));
    if (!m_connection->Connected())
        m_connection->Open();
    clearResult();

    auto b = std::make_shared<Background>();
    b->ticket = ++m_tickets;
    b->owner = this;
    b->db = m_connection->handle();
    b->reading = reading;
    b->request = readRequest();
    b->request.orderLater = true;
    b->context = context;
    b->hasContext = context != nullptr;
    b->done = std::move(done);
    b->pace = m_pace;
    // The worker keeps its own reference: an interrupted read may end after we let it go.
    b->worker = std::thread([b] { b->run(); });
    m_pending = std::move(b);
    m_connection->m_lentTo = this;
}

void Query::acknowledgeSlice(quint64 ticket) {
    if (!m_pending || m_pending->ticket != ticket)
        return;
    {
        std::lock_guard<std::mutex> lock(m_pending->mutex);
        ++m_pending->acknowledged;
    }
    m_pending->turned.notify_all();
}

void Query::finishBackgroundLater(quint64 ticket) {
    if (!m_pending || m_pending->ticket != ticket)
        return;
    // Reached from the event loop: an error escaping what the command does next is shown,
    // as for any handler.
    runGuarded([this] { finishBackground(); });
}

// What a statement's `done` starts (a command's next statement) is waited for as well, so
// that the caller sees the command's end.
void Query::settleSlow() const {
    for (;;) {
        if (m_pending)
            const_cast<Query*>(this)->finishBackground();
        else if (m_connection && m_connection->m_lentTo && m_connection->m_lentTo != this)
            m_connection->settle();
        else
            return;
    }
}

void Query::finishBackground() {
    if (!m_pending)
        return;
    // Taken first: what runs below sees the query at rest and may start another statement.
    std::shared_ptr<Background> b = std::move(m_pending);
    b->join();
    if (m_connection && m_connection->m_lentTo == this)
        m_connection->m_lentTo = nullptr;

    std::exception_ptr error = b->error;
    if (b->reading) {
        if (!error) {
            try {
                install(std::move(b->result));
            } catch (...) {
                error = std::current_exception();
            }
        }
        if (error)
            clearResult();
        else
            showOpened();
    }
    if (b->done && (!b->hasContext || b->context))
        b->done(error);
}

void Query::interruptBackground() {
    if (!m_pending) {
        if (m_connection && m_connection->m_lentTo && m_connection->m_lentTo != this)
            m_connection->m_lentTo->interruptBackground();
        return;
    }
    if (!m_pending->reading) {
        // The write ends first; a read that its command starts then is stopped in turn.
        finishBackground();
        interruptBackground();
        return;
    }
    std::shared_ptr<Background> b = std::move(m_pending);
    b->giveUp(true);
    b->worker.detach();
    if (m_connection && m_connection->m_lentTo == this)
        m_connection->m_lentTo = nullptr;
    // The query was closed when the statement started and stays so, with no rows. What `done`
    // holds belongs to this thread: it leaves the shared state here, before the detached
    // worker could be the last to let go of it.
    auto done = std::move(b->done);
    const bool contextLives = !b->hasContext || b->context;
    b->context.clear();
    if (done && contextLives)
        done(std::make_exception_ptr(Interrupted()));
}

// The query is going away: the statement is stopped, its rows and what was to follow dropped.
void Query::abandonBackground() {
    if (!m_pending)
        return;
    std::shared_ptr<Background> b = std::move(m_pending);
    if (b->reading)
        b->giveUp(false);
    b->join();
    if (m_connection && m_connection->m_lentTo == this)
        m_connection->m_lentTo = nullptr;
}

} // namespace platform
