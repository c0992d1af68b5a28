// A statement that runs on a worker thread. A search over a large keyword database reads
// hundreds of megabytes; on the window's thread that would freeze it. The worker borrows the
// connection's engine handle for the time of the statement: until the rows are back, every
// other use of the query or of its connection first waits for them (and for what the command
// that started the statement does with them), so that commands still run one after the other,
// in the order the user gave them, and none sees a half-finished state.
#include "platform/DatasetQuery.h"

#include "platform/Errors.h"

#include <QMetaObject>
#include <QPointer>

#include <sqlite3.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform {

struct Query::Background {
    quint64 ticket = 0;
    Query* owner = nullptr;
    sqlite3* db = nullptr;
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

    // Called by the engine on the worker every `pace` steps.
    static int paceHandler(void* self) {
        auto* b = static_cast<Background*>(self);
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
        return 0;
    }

    void run() {
        if (pace > 0)
            sqlite3_progress_handler(db, pace, &Background::paceHandler, this);
        try {
            result = Query::readRows(db, request);
        } catch (...) {
            error = std::current_exception();
        }
        if (pace > 0)
            sqlite3_progress_handler(db, 0, nullptr, nullptr);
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
};

void Query::BackgroundDeleter::operator()(Background* background) const {
    delete background;
}

void Query::openInBackground(QObject* context, std::function<void(std::exception_ptr)> done) {
    settle();
    if (Active()) {
        if (done)
            done(nullptr);
        return;
    }
    if (!m_connection)
        throw Error(QStringLiteral("The query has no connection"));
    if (!m_connection->Connected())
        m_connection->Open();
    clearResult();

    std::unique_ptr<Background, BackgroundDeleter> b(new Background);
    b->ticket = ++m_tickets;
    b->owner = this;
    b->db = m_connection->handle();
    b->request = readRequest();
    b->context = context;
    b->hasContext = context != nullptr;
    b->done = std::move(done);
    b->pace = m_pace;
    Background* raw = b.get();
    raw->worker = std::thread([raw] { raw->run(); });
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

void Query::settleSlow() const {
    if (m_pending)
        const_cast<Query*>(this)->finishBackground();
    else if (m_connection && m_connection->m_lentTo && m_connection->m_lentTo != this)
        m_connection->m_lentTo->finishBackground();
}

void Query::finishBackground() {
    if (!m_pending)
        return;
    // Taken first: what runs below sees the query at rest and may start another statement.
    std::unique_ptr<Background, BackgroundDeleter> b = std::move(m_pending);
    b->join();
    if (m_connection && m_connection->m_lentTo == this)
        m_connection->m_lentTo = nullptr;

    std::exception_ptr error = b->error;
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
    if (b->done && (!b->hasContext || b->context))
        b->done(error);
}

// The query is going away: the statement is stopped, its rows and what was to follow dropped.
void Query::abandonBackground() {
    if (!m_pending)
        return;
    std::unique_ptr<Background, BackgroundDeleter> b = std::move(m_pending);
    sqlite3_interrupt(b->db);
    b->join();
    if (m_connection && m_connection->m_lentTo == this)
        m_connection->m_lentTo = nullptr;
}

} // namespace platform
