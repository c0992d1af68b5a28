#pragma once

#include "FakeHttpServer.h"

#include <QAtomicInt>
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

// What the fake Gemini does with one generateContent request.
struct GeminiReply {
    enum class Kind {
        Text,   // 200 with the reply text wrapped the way Gemini wraps it
        Status, // an error status with Google's error body
        Raw,    // a status and a body of the test's own
        Never,  // reads the request and never answers
        Closed, // reads the request, then closes the connection without a word
        Reset,  // reads the request, then resets the connection
        CutOff, // a 200 answer whose body stops half-way
        Moved,  // a redirection status with a Location and no body
    };
    Kind kind = Kind::Text;
    QStringList parts; // the reply text, as the text parts of the first candidate
    int status = 200;
    QByteArray body;
    QByteArray location;
    int delayMs = 0;
    bool held = false;
    bool keepAlive = false;

    static GeminiReply text(const QString& reply);
    static GeminiReply textParts(const QStringList& parts);
    static GeminiReply error(int status);
    static GeminiReply raw(int status, const QByteArray& body);
    static GeminiReply never();
    static GeminiReply closed();
    static GeminiReply reset();
    static GeminiReply cutOff(const QString& reply);
    static GeminiReply moved(int status, const QByteArray& location);

    // Answers only after ms milliseconds (on the server's thread).
    GeminiReply after(int ms) const;
    // Answers only once the test calls FakeGemini::release().
    GeminiReply heldBack() const;
    // Answers and keeps the connection open for another request.
    GeminiReply keepingAlive() const;
};

// One request as the service would read it.
struct GeminiCall {
    bool valid = false; // the body was JSON
    QByteArray method;
    QByteArray path;
    QString model; // from /v1beta/models/<model>:generateContent
    QByteArray apiKey;
    QByteArray contentType;
    QJsonObject body;
    QString role;
    QString imageMimeType;
    QByteArray image; // base64-decoded
    QString prompt;   // the text part, empty when there is none
    int partCount = 0;
    double temperature = -1;
    QString responseMimeType;

    static GeminiCall from(const FakeHttpRequest& request);
};

// A stand-in for Google's Gemini service on 127.0.0.1. While it lives, the AI component is
// pointed at it through QM_GEMINI_BASE_URL. Each request takes the next queued reply, or the
// standing one when nothing is queued; every request that arrives is counted, also one that
// is dropped without an answer.
class FakeGemini {
public:
    explicit FakeGemini(const GeminiReply& standing = GeminiReply::text(QStringLiteral("{}")),
                        FakeHttpServer::Transport transport = FakeHttpServer::Transport::Plain);
    ~FakeGemini();

    bool isListening() const { return m_server.isListening(); }
    QUrl baseUrl() const { return m_server.baseUrl(); }

    void setStandingReply(const GeminiReply& reply);
    void enqueue(const GeminiReply& reply);
    // Lets held replies go, in the order their requests came.
    void release(int count = 1);
    // Requests whose held reply waits for release().
    int heldCount() const { return m_held.loadAcquire(); }

    QList<FakeHttpRequest> requests() const { return m_server.requests(); }
    int requestCount() const { return m_server.requestCount(); }
    int connectionCount() const { return m_server.connectionCount(); }
    GeminiCall call(int index) const;

    // A generateContent answer whose first candidate carries these text parts.
    static QByteArray wrap(const QStringList& parts);
    static QByteArray errorBody(int status);

private:
    FakeHttpResponse answer(const FakeHttpRequest& request);

    mutable QMutex m_mutex;
    GeminiReply m_standing;
    QList<GeminiReply> m_queue;
    QAtomicInt m_ticketsIssued = 0;
    QAtomicInt m_released = 0;
    QAtomicInt m_held = 0;
    QByteArray m_oldBaseUrl;
    bool m_hadBaseUrl = false;
    FakeHttpServer m_server; // last: it stops before the members its handler uses
};
