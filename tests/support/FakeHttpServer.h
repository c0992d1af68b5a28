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
        Reset,  // closes the connection at once without a word
        CutOff, // announces the whole body but sends only its first half, then closes
    };
    Mode mode = Mode::Answer;
    int status = 200;
    QByteArray reason = "OK";
    QMap<QByteArray, QByteArray> headers; // Content-Length is added
    QByteArray body;
    int delayMs = 0; // waits this long on the server's own thread before answering
    // When set, the answer waits until this returns true (asked every few milliseconds on the
    // server's thread, which meanwhile keeps serving other connections); delayMs follows.
    std::function<bool()> holdUntil;

    static FakeHttpResponse json(const QByteArray& body, int status = 200);
    static FakeHttpResponse text(const QByteArray& body, const QByteArray& contentType,
                                 int status = 200);
};

// An HTTP/1.1 server on 127.0.0.1 at a free port, on a thread of its own so that it answers
// even while the code under test keeps the test's thread busy. The handler runs on the
// server's thread; every request is recorded.
class FakeHttpServer {
public:
    using Handler = std::function<FakeHttpResponse(const FakeHttpRequest&)>;

    explicit FakeHttpServer(Handler handler);
    ~FakeHttpServer();

    bool isListening() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    // http://127.0.0.1:<port> without a trailing slash.
    QUrl baseUrl() const;

    // Replaces the handler for the requests that come next.
    void setHandler(Handler handler);

    QList<FakeHttpRequest> requests() const;
    int requestCount() const;

private:
    friend class FakeHttpWorker;
    FakeHttpResponse answer(const FakeHttpRequest& request);

    mutable QMutex m_mutex;
    Handler m_handler;
    QList<FakeHttpRequest> m_requests;
    QThread m_thread;
    class FakeHttpWorker* m_worker = nullptr;
    quint16 m_port = 0;
};
