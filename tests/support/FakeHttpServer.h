#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QUrl>
#include <functional>
#include <memory>

// One HTTP request as the fake server received it.
struct FakeHttpRequest {
    QByteArray method;
    QByteArray path;                      // with the query, as sent
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
};

// What the fake server does with a request.
struct FakeHttpResponse {
    enum class Mode {
        Answer, // status line, headers, body, then the connection is closed
        Never,  // reads the request and never answers (the client's time-out must end it)
        Close,  // reads the request, then closes the connection without a word
        Reset,  // reads the request, then resets the connection (the client reads ECONNRESET)
        CutOff, // announces the whole body but sends only its first half, then closes
    };
    Mode mode = Mode::Answer;
    int status = 200;
    QByteArray reason = "OK";
    QMap<QByteArray, QByteArray> headers; // Content-Length is added
    QByteArray body;
    // An answer that keeps the connection open for the client's next request.
    bool keepAlive = false;
    int delayMs = 0; // waits this long on the server's own thread before answering
    // When set, the answer waits until this returns true (asked every few milliseconds on the
    // server's thread, which meanwhile keeps serving other connections); delayMs follows.
    std::function<bool()> holdUntil;

    static FakeHttpResponse json(const QByteArray& body, int status = 200);
    // Reads the request and never answers.
    static FakeHttpResponse silent();
    static FakeHttpResponse text(const QByteArray& body, const QByteArray& contentType,
                                 int status = 200);
};

// An HTTP/1.1 server on 127.0.0.1 at a free port, on a thread of its own so that it answers
// even while the code under test keeps the test's thread busy. The handler runs on the
// server's thread; every request that arrived whole is recorded, also one that is then
// dropped without an answer.
class FakeHttpServer {
public:
    using Handler = std::function<FakeHttpResponse(const FakeHttpRequest&)>;

    enum class Transport { Plain, Tls };

    // Tls serves HTTPS with the certificate of FakeTls.h.
    explicit FakeHttpServer(Handler handler, Transport transport = Transport::Plain);
    ~FakeHttpServer();

    bool isListening() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    // http://127.0.0.1:<port> (https:// with Tls) without a trailing slash.
    QUrl baseUrl() const;

    // Replaces the handler for the requests that come next.
    void setHandler(Handler handler);

    QList<FakeHttpRequest> requests() const;
    int requestCount() const;
    // Connections accepted so far.
    int connectionCount() const;
    // Accepted connections that have ended since, closed by either side.
    int closedConnectionCount() const;

private:
    friend class FakeHttpWorker;
    FakeHttpResponse answer(const FakeHttpRequest& request);
    void connectionAccepted();
    void connectionClosed();

    mutable QMutex m_mutex;
    Handler m_handler;
    QList<FakeHttpRequest> m_requests;
    int m_connections = 0;
    int m_closedConnections = 0;
    QThread m_thread;
    class FakeHttpWorker* m_worker = nullptr;
    quint16 m_port = 0;
    Transport m_transport = Transport::Plain;
};
