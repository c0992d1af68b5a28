#include "FakeHttpServer.h"

#include <QHostAddress>
#include <QMutexLocker>
#include <QPointer>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

FakeHttpResponse FakeHttpResponse::json(const QByteArray& body, int status) {
    return text(body, "application/json; charset=UTF-8", status);
}

FakeHttpResponse FakeHttpResponse::text(const QByteArray& body, const QByteArray& contentType,
                                        int status) {
    FakeHttpResponse response;
    response.status = status;
    response.reason = status == 200 ? QByteArray("OK") : QByteArray("Status");
    response.headers.insert("Content-Type", contentType);
    response.body = body;
    return response;
}

// Lives on the server's thread: accepts connections, collects one request per connection,
// answers it and closes.
class FakeHttpWorker : public QObject {
public:
    explicit FakeHttpWorker(FakeHttpServer* owner) : m_owner(owner) {}

    quint16 listen() {
        m_server = new QTcpServer(this);
        if (!m_server->listen(QHostAddress::LocalHost, 0))
            return 0;
        connect(m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server->nextPendingConnection())
                serve(socket);
        });
        return m_server->serverPort();
    }

private:
    void serve(QTcpSocket* socket) {
        auto buffer = std::make_shared<QByteArray>();
        auto done = std::make_shared<bool>(false);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer, done] {
            if (*done)
                return;
            buffer->append(socket->readAll());
            FakeHttpRequest request;
            if (!parse(*buffer, &request))
                return;
            *done = true;
            respond(socket, m_owner->answer(request));
        });
    }

    static bool parse(const QByteArray& data, FakeHttpRequest* request) {
        const int headerEnd = data.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return false;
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
        const int length = request->headers.value("content-length", "0").toInt();
        if (data.size() - (headerEnd + 4) < length)
            return false;
        request->body = data.mid(headerEnd + 4, length);
        return true;
    }

    void respond(QTcpSocket* socket, const FakeHttpResponse& response) {
        QPointer<QTcpSocket> guarded(socket);
        auto send = [guarded, response] {
            if (!guarded)
                return;
            QTcpSocket* s = guarded.data();
            switch (response.mode) {
            case FakeHttpResponse::Mode::Never:
                return;
            case FakeHttpResponse::Mode::Reset:
                s->abort();
                s->deleteLater();
                return;
            case FakeHttpResponse::Mode::Answer:
            case FakeHttpResponse::Mode::CutOff:
                break;
            }
            QByteArray head =
                "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + response.reason + "\r\n";
            for (auto it = response.headers.cbegin(); it != response.headers.cend(); ++it)
                head += it.key() + ": " + it.value() + "\r\n";
            head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
            head += "Connection: close\r\n\r\n";
            s->write(head);
            if (response.mode == FakeHttpResponse::Mode::CutOff)
                s->write(response.body.left(response.body.size() / 2));
            else
                s->write(response.body);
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

FakeHttpServer::FakeHttpServer(Handler handler) : m_handler(std::move(handler)) {
    m_thread.setObjectName(QStringLiteral("FakeHttpServer"));
    m_thread.start();
    m_worker = new FakeHttpWorker(this);
    m_worker->moveToThread(&m_thread);
    QSemaphore ready;
    QMetaObject::invokeMethod(m_worker, [this, &ready] {
        m_port = m_worker->listen();
        ready.release();
    });
    ready.acquire();
}

FakeHttpServer::~FakeHttpServer() {
    QMetaObject::invokeMethod(
        m_worker, [this] { delete m_worker; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

QUrl FakeHttpServer::baseUrl() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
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

FakeHttpResponse FakeHttpServer::answer(const FakeHttpRequest& request) {
    Handler handler;
    {
        QMutexLocker lock(&m_mutex);
        m_requests.append(request);
        handler = m_handler;
    }
    return handler ? handler(request) : FakeHttpResponse::text("", "text/plain", 404);
}
