/*
 * Runs a small HTTP/1.1 server on a QThread of its own. FakeHttpServer creates a FakeHttpWorker,
 * moves it to that thread and blocks on a semaphore until the worker is listening. The worker
 * accepts plain or TLS connections, buffers the bytes of each connection, cuts out whole requests
 * and passes each one to FakeHttpServer::answer, which records it under the mutex and calls the
 * handler. The FakeHttpResponse that comes back decides whether the worker writes a full answer,
 * half a body, nothing, a close or a reset, optionally after a delay or once holdUntil returns
 * true. The request list and the connection counters are shared with the test's thread and guarded
 * by m_mutex.
 */
#include "FakeHttpServer.h"

#include "FakeTls.h"

#include <QHostAddress>
#include <QMutexLocker>
#include <QPointer>
#include <QSemaphore>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

FakeHttpResponse FakeHttpResponse::json(const QByteArray& body, int status) {
    return text(body, "application/json; charset=UTF-8", status);
}

FakeHttpResponse FakeHttpResponse::silent() {
    FakeHttpResponse response;
    response.mode = Mode::Never;
    return response;
}

// The reason is OK for 200 and the word Status for any other code; callers may overwrite it
// afterwards.
FakeHttpResponse FakeHttpResponse::text(const QByteArray& body, const QByteArray& contentType,
                                        int status) {
    FakeHttpResponse response;
    response.status = status;
    response.reason = status == 200 ? QByteArray("OK") : QByteArray("Status");
    response.headers.insert("Content-Type", contentType);
    response.body = body;
    return response;
}

// Lives on the server's thread: accepts connections, collects each request, answers it and
// closes, or waits for the next request on the same connection after a keep-alive answer.
class FakeHttpWorker : public QObject {
public:
    explicit FakeHttpWorker(FakeHttpServer* owner) : m_owner(owner) {}

    // Runs on the worker's thread. It returns the chosen port, or 0 when listening fails, and
    // isListening() then reports false.
    quint16 listen(FakeHttpServer::Transport transport) {
        if (transport == FakeHttpServer::Transport::Tls) {
            auto* tls = new QSslServer(this);
            QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
            configuration.setLocalCertificate(fakeTlsCertificate());
            configuration.setPrivateKey(fakeTlsKey());
            configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
            tls->setSslConfiguration(configuration);
            m_server = tls;
        } else {
            m_server = new QTcpServer(this);
        }
        // Port 0 lets the system pick a free port.
        if (!m_server->listen(QHostAddress::LocalHost, 0))
            return 0;
        // A TLS connection is pending only once its handshake is done.
        connect(m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            // Drains every pending connection, since one signal may stand for several.
            while (QTcpSocket* socket = m_server->nextPendingConnection()) {
                m_owner->connectionAccepted();
                serve(socket);
            }
        });
        return m_server->serverPort();
    }

private:
    struct Connection {
        QByteArray buffer;
        bool answering = false; // a request was read and its answer is not out yet
    };

    void serve(QTcpSocket* socket) {
        // The connection's buffer and state are held by the readyRead lambda through a shared_ptr,
        // so they live as long as that connection is connected.
        auto connection = std::make_shared<Connection>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Every disconnect adds to closedConnectionCount, whichever side ended the connection.
        connect(socket, &QTcpSocket::disconnected, this, [this] { m_owner->connectionClosed(); });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, connection] {
            connection->buffer.append(socket->readAll());
            next(socket, connection);
        });
    }

    // Answers the next whole request in the buffer, if one is there and none is being answered.
    void next(QTcpSocket* socket, const std::shared_ptr<Connection>& connection) {
        // Only one request per connection is answered at a time. A pipelined request stays in the
        // buffer until the answer's callback calls next again, which happens only after a
        // keep-alive answer.
        if (connection->answering)
            return;
        FakeHttpRequest request;
        const int used = parse(connection->buffer, &request);
        if (used == 0)
            return;
        // Consumed bytes are removed, so a second request already in the buffer is found by the
        // following call to next.
        connection->buffer.remove(0, used);
        connection->answering = true;
        respond(socket, m_owner->answer(request), [this, socket, connection] {
            connection->answering = false;
            next(socket, connection);
        });
    }

    // The length of the first whole request in data, or 0 while it is not all there.
    static int parse(const QByteArray& data, FakeHttpRequest* request) {
        // For example, "POST /x HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello" gives headerEnd 35 and
        // returns 35 + 4 + 5 = 44, the whole buffer.
        const int headerEnd = data.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return 0;
        // Splitting on \n and trimming removes the trailing \r. A line whose colon is missing or
        // comes first is skipped.
        const QList<QByteArray> lines = data.left(headerEnd).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request->method = first.value(0);
        request->path = first.value(1);
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const int colon = line.indexOf(':');
            if (colon > 0)
                request->headers.insert(line.left(colon).trimmed().toLower(),
                                        line.mid(colon + 1).trimmed());
        }
        // A missing or non-numeric Content-Length counts as 0.
        const int length = request->headers.value("content-length", "0").toInt();
        // Returns 0 until the whole body has arrived, so a request split over several reads is
        // parsed again from the start on the next readyRead.
        if (data.size() - (headerEnd + 4) < length)
            return 0;
        request->body = data.mid(headerEnd + 4, length);
        return headerEnd + 4 + length;
    }

    // A close with no time to linger: the system answers the client with a reset.
    static void resetConnection(QTcpSocket* socket) {
        // Lingering switched on with a zero timeout makes the close drop unsent data and send an
        // RST instead of an orderly FIN.
        const linger immediately{1, 0};
        setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &immediately,
                   sizeof immediately);
        socket->abort();
        socket->deleteLater();
    }

    // send writes the response, later applies delayMs to send, and when holdUntil is set a 5 ms
    // polling timer runs later once it returns true.
    void respond(QTcpSocket* socket, const FakeHttpResponse& response,
                 const std::function<void()>& answered) {
        // The QPointer makes send do nothing when the socket was deleted during a delay or hold,
        // for example after the client disconnected.
        QPointer<QTcpSocket> guarded(socket);
        auto send = [guarded, response, answered] {
            if (!guarded)
                return;
            QTcpSocket* s = guarded.data();
            switch (response.mode) {
            // Nothing is written and answered is never called, so answering stays true and no
            // later request on this connection is answered.
            case FakeHttpResponse::Mode::Never:
                return;
            case FakeHttpResponse::Mode::Close:
                s->abort();
                s->deleteLater();
                return;
            case FakeHttpResponse::Mode::Reset:
                resetConnection(s);
                return;
            case FakeHttpResponse::Mode::Answer:
            case FakeHttpResponse::Mode::CutOff:
                break;
            }
            const bool keepAlive =
                response.keepAlive && response.mode == FakeHttpResponse::Mode::Answer;
            QByteArray head =
                "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + response.reason + "\r\n";
            for (auto it = response.headers.cbegin(); it != response.headers.cend(); ++it)
                head += it.key() + ": " + it.value() + "\r\n";
            // The full body size is announced even for CutOff, so a 10-byte body is announced as
            // 10 while only 5 bytes are sent.
            head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
            head += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
            s->write(head);
            if (response.mode == FakeHttpResponse::Mode::CutOff)
                s->write(response.body.left(response.body.size() / 2));
            else
                s->write(response.body);
            // Only a keep-alive answer frees the connection for its next request. Otherwise
            // disconnectFromHost closes the connection once the written bytes are flushed.
            if (keepAlive)
                answered();
            else
                s->disconnectFromHost();
        };
        auto later = [this, send, delayMs = response.delayMs] {
            if (delayMs > 0)
                QTimer::singleShot(delayMs, this, send);
            else
                send();
        };
        if (!response.holdUntil) {
            later();
            return;
        }
        // The timer lives on the worker's thread, so other connections are served between checks.
        // It stops and deletes itself once holdUntil returns true.
        auto* poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [poll, later, holdUntil = response.holdUntil] {
            if (!holdUntil())
                return;
            poll->stop();
            poll->deleteLater();
            later();
        });
        poll->start(5);
    }

    FakeHttpServer* m_owner;
    QTcpServer* m_server = nullptr;
};

// The thread is started before the worker moves to it. The constructor then blocks until listen
// has run there, so m_port is set, possibly to 0, by the time the constructor returns.
FakeHttpServer::FakeHttpServer(Handler handler, Transport transport)
    : m_handler(std::move(handler)), m_transport(transport) {
    m_thread.setObjectName(QStringLiteral("FakeHttpServer"));
    m_thread.start();
    m_worker = new FakeHttpWorker(this);
    m_worker->moveToThread(&m_thread);
    QSemaphore ready;
    QMetaObject::invokeMethod(m_worker, [this, &ready] {
        m_port = m_worker->listen(m_transport);
        ready.release();
    });
    ready.acquire();
}

// The worker is deleted on its own thread, and this call blocks until that is done, because the
// worker's server and sockets belong to that thread. Only then is the thread stopped and joined.
FakeHttpServer::~FakeHttpServer() {
    QMetaObject::invokeMethod(
        m_worker, [this] { delete m_worker; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

QUrl FakeHttpServer::baseUrl() const {
    const QString scheme =
        m_transport == Transport::Tls ? QStringLiteral("https") : QStringLiteral("http");
    return QUrl(QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(m_port));
}

void FakeHttpServer::setHandler(Handler handler) {
    QMutexLocker lock(&m_mutex);
    m_handler = std::move(handler);
}

QList<FakeHttpRequest> FakeHttpServer::requests() const {
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

int FakeHttpServer::requestCount() const {
    QMutexLocker lock(&m_mutex);
    return m_requests.size();
}

int FakeHttpServer::connectionCount() const {
    QMutexLocker lock(&m_mutex);
    return m_connections;
}

int FakeHttpServer::closedConnectionCount() const {
    QMutexLocker lock(&m_mutex);
    return m_closedConnections;
}

void FakeHttpServer::connectionAccepted() {
    QMutexLocker lock(&m_mutex);
    ++m_connections;
}

void FakeHttpServer::connectionClosed() {
    QMutexLocker lock(&m_mutex);
    ++m_closedConnections;
}

// Called from the worker's thread. The request is recorded before the handler runs, so it counts
// even when the response then drops the connection. The handler is copied under the lock and
// called outside it, so setHandler can run meanwhile without blocking on the handler.
FakeHttpResponse FakeHttpServer::answer(const FakeHttpRequest& request) {
    Handler handler;
    {
        QMutexLocker lock(&m_mutex);
        m_requests.append(request);
        handler = m_handler;
    }
    // With no handler set, the server answers 404 with an empty text/plain body.
    return handler ? handler(request) : FakeHttpResponse::text("", "text/plain", 404);
}
