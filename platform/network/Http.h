#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QUrl>
#include <QVariant>

class QNetworkAccessManager;

namespace platform {

// The one rule by which every HTTP client of the program tells an answer from its absence.
//
// Whether a transfer that ended with this error got no HTTP answer: no connection, a reset,
// a cut-off or timed-out transfer, a cancel, a proxy failure, or a connection closed before
// the answer came that Qt could not send the request on again. Such a transfer reports no
// status, even when a status line had already come; an HTTP error status is an answer.
bool gotNoHttpAnswer(QNetworkReply::NetworkError error);

// The statuses of a redirection: 301, 302, 303, 307 and 308.
bool isRedirection(int status);

// The status of a request refused for a rate or quota limit ("Too Many Requests"), which
// the Gemini free tier answers when its limit is reached.
inline constexpr int kHttpTooManyRequests = 429;

// The HTTP status that a finished transfer reports, 0 when no HTTP answer came. A redirection
// that Qt would have had to send a body along to, and could not, is an answer all the same.
int answeredStatus(QNetworkReply::NetworkError error, const QVariant& statusAttribute);
// The same for a finished reply and the whole body read from it; a body shorter than the
// length its answer announced is no answer either.
int answeredStatus(const QNetworkReply& reply, const QByteArray& body);

// One HTTP GET, run on the event loop of the thread that creates it: it starts at once and
// reports through finished(). Redirections are followed (up to Qt's own count), but never
// from HTTPS to plain HTTP. Deleting the object aborts a transfer still under way, and
// finished() is then never emitted.
class HttpGet : public QObject {
    Q_OBJECT
public:
    struct Options {
        QByteArray userAgent;      // empty: Qt's own
        int transferTimeoutMs = 0; // the longest silence of the connection; 0: no limit
        qint64 maxBodyBytes = -1;  // a larger body ends the transfer unanswered; -1: no limit
    };
    // What came back. A status of 0 means no HTTP answer came, and the rest is then empty.
    struct Answer {
        int status = 0;
        QByteArray contentType; // the Content-Type header as sent
        QByteArray body;
    };

    HttpGet(const QUrl& url, const Options& options, QObject* parent = nullptr);
    ~HttpGet() override;

signals:
    // Emitted once, from the event loop, never from within the constructor.
    void finished(const platform::HttpGet::Answer& answer);

private:
    void finish();

    Options m_options;
    QNetworkAccessManager* m_network = nullptr;
    QNetworkReply* m_reply = nullptr;
};

} // namespace platform
