// Showing stored rich text read-only without holding the window up. Reading a megabyte of
// RTF into an editor lays the text out as it goes and takes a quarter of a second or more.
// A long text is therefore read on a worker thread into a document of its own, and then
// appended to the editor a slice of paragraphs at a time between events: each slice is laid
// out on its own, the first one shows at once, and the window answers throughout.
#include "platform/richtext/RichEdit.h"

#include "platform/richtext/Rtf.h"

#include <QCoreApplication>
#include <QMutex>
#include <QPointer>
#include <QTextBlock>
#include <QTextDocument>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QWaitCondition>

#include <atomic>
#include <utility>

namespace platform {

namespace {
// Texts shorter than this are read at once: that takes a few milliseconds.
constexpr qsizetype kReadInBackground = 64 * 1024;
// Characters appended between two turns of the event loop.
constexpr int kSliceCharacters = 12000;
} // namespace

// A text being read on a worker thread. Whoever lets go of it last deletes a document that
// nobody took.
struct PendingDisplay {
    QMutex mutex;
    QWaitCondition done;
    bool finished = false;
    QTextDocument* document = nullptr;

    ~PendingDisplay() {
        if (!document)
            return;
        // At the end of the program the queued hand-over is dropped with the event queue
        // locked; posting a deletion then would wait on that lock forever.
        if (document->thread() == QThread::currentThread())
            delete document;
        else
            document->deleteLater();
    }
    QTextDocument* take() {
        QMutexLocker lock(&mutex);
        while (!finished)
            done.wait(&mutex);
        return std::exchange(document, nullptr);
    }
};

namespace {
std::atomic<int> g_readersRunning{0};
} // namespace

// The workers that one editor has set reading, the ones for texts it has dropped since
// included. The editor waits for all of them before it goes, so that none outlives it, nor
// the program.
struct DisplayReaders {
    QMutex mutex;
    QWaitCondition ended;
    int running = 0;

    void start() {
        g_readersRunning.fetch_add(1);
        QMutexLocker lock(&mutex);
        ++running;
    }
    void end() {
        g_readersRunning.fetch_sub(1);
        QMutexLocker lock(&mutex);
        --running;
        ended.wakeAll();
    }
    void waitForAll() {
        QMutexLocker lock(&mutex);
        while (running > 0)
            ended.wait(&mutex);
    }
};

RichEdit::~RichEdit() {
    if (m_displayReaders)
        m_displayReaders->waitForAll();
    stopDisplay();
}

int RichEdit::displayReadersRunning() {
    return g_readersRunning.load();
}

bool RichEdit::displayPending() const {
    return m_pendingDisplay != nullptr || m_streamSource != nullptr;
}

void RichEdit::stopDisplay() {
    m_pendingDisplay.reset();
    if (m_streamTimer)
        m_streamTimer->stop();
    delete m_streamSource;
    m_streamSource = nullptr;
}

void RichEdit::displayRtf(const QByteArray& rtf) {
    // A text still on its way for an earlier call is not wanted any more.
    stopDisplay();
    if (rtf.size() < kReadInBackground) {
        loadRtf(rtf);
        emit displayed();
        return;
    }

    clearAll();
    auto pending = std::make_shared<PendingDisplay>();
    m_pendingDisplay = pending;
    if (!m_displayReaders)
        m_displayReaders = std::make_shared<DisplayReaders>();
    const std::shared_ptr<DisplayReaders> readers = m_displayReaders;
    // The worker lets go of what it holds before it counts itself ended: once the editor has
    // seen all its readers end, only that count is left on a worker.
    struct Job {
        std::shared_ptr<PendingDisplay> pending;
        QByteArray rtf;
        QFont font;
        QPointer<RichEdit> self;
        QThread* home;
    };
    auto job = std::make_shared<Job>(Job{pending, rtf, document()->defaultFont(), this, thread()});
    readers->start();
    QThreadPool::globalInstance()->start([job, readers]() mutable {
        {
            const std::shared_ptr<Job> mine = std::exchange(job, nullptr);
            const std::shared_ptr<PendingDisplay>& pending = mine->pending;
            auto* document = new QTextDocument;
            document->setUndoRedoEnabled(false);
            document->setDefaultFont(mine->font);
            try {
                rtf::read(mine->rtf, *document);
            } catch (...) {
                // The reader does not throw; a failure here leaves what was read so far.
            }
            document->moveToThread(mine->home);
            {
                QMutexLocker lock(&pending->mutex);
                pending->document = document;
                pending->finished = true;
            }
            pending->done.wakeAll();
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [pending, self = mine->self] {
                    if (self && self->m_pendingDisplay == pending)
                        self->startStream(pending);
                },
                Qt::QueuedConnection);
        }
        readers->end();
    });
}

void RichEdit::startStream(std::shared_ptr<PendingDisplay> pending) {
    m_pendingDisplay.reset();
    m_streamSource = pending->take();
    m_streamBlock = 0;
    if (!m_streamSource)
        return;
    if (!m_streamTimer) {
        m_streamTimer = new QTimer(this);
        m_streamTimer->setInterval(0);
        connect(m_streamTimer, &QTimer::timeout, this, [this] { streamSlice(false); });
    }
    streamSlice(false);
}

void RichEdit::finishDisplay() {
    if (m_pendingDisplay)
        startStream(m_pendingDisplay);
    if (m_streamSource)
        streamSlice(true);
}

void RichEdit::streamSlice(bool all) {
    if (!m_streamSource)
        return;
    const bool first = m_streamBlock == 0;
    QTextCursor at(document());
    at.movePosition(QTextCursor::End);
    at.beginEditBlock();
    int copied = 0;
    QTextBlock block = m_streamSource->findBlockByNumber(m_streamBlock);
    while (block.isValid() && (all || copied < kSliceCharacters)) {
        if (m_streamBlock == 0) {
            at.setBlockFormat(block.blockFormat());
            at.setBlockCharFormat(block.charFormat());
        } else {
            at.insertBlock(block.blockFormat(), block.charFormat());
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid())
                at.insertText(fragment.text(), fragment.charFormat());
        }
        copied += block.length();
        ++m_streamBlock;
        block = block.next();
    }
    at.endEditBlock();
    if (first)
        setTextCursor(QTextCursor(document()));

    if (block.isValid()) {
        m_streamTimer->start();
        return;
    }
    m_streamTimer->stop();
    delete m_streamSource;
    m_streamSource = nullptr;
    emit displayed();
}

} // namespace platform
