#include "platform/network/Http.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>

#include <utility>

namespace platform {

bool gotNoHttpAnswer(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
    // Qt sends a request again by itself when its connection closes before the answer; this
    // is the end of one whose body could not be sent again.
    case QNetworkReply::ContentReSendError:
        return true;
    // A redirection answered, one too many or to a less safe place.
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
    // The answer carries the status that tells these apart.
    case QNetworkReply::NoError:
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::ContentOperationNotPermittedError:
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::AuthenticationRequiredError:
    case QNetworkReply::ContentConflictError:
    case QNetworkReply::ContentGoneError:
    case QNetworkReply::UnknownContentError:
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProtocolFailure:
    case QNetworkReply::InternalServerError:
    case QNetworkReply::OperationNotImplementedError:
    case QNetworkReply::ServiceUnavailableError:
    case QNetworkReply::UnknownServerError:
        return false;
    }
    return false;
}

bool isRedirection(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

int answeredStatus(QNetworkReply::NetworkError error, const QVariant& statusAttribute) {
    const int answered = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
    // Qt rewinds the body for every 307 or 308 it reads, followed or not, and fails when it
    // cannot; a redirection that is not followed is an answer all the same.
    if (error == QNetworkReply::ContentReSendError && isRedirection(answered))
        return answered;
    return gotNoHttpAnswer(error) ? 0 : answered;
}

int answeredStatus(const QNetworkReply& reply, const QByteArray& body) {
    const int status =
        answeredStatus(reply.error(), reply.attribute(QNetworkRequest::HttpStatusCodeAttribute));
    // Qt at times takes a connection that closed before the announced body was whole for the
    // body's end and reports success. The length is checked where Qt keeps it: it drops the
    // header of a body it decompresses.
    if (status != 0 && reply.error() == QNetworkReply::NoError) {
        const QVariant announced = reply.header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && body.size() < announced.toLongLong())
            return 0;
    }
    return status;
}

HttpGet::HttpGet(const QUrl& url, const Options& options, QObject* parent)
    : QObject(parent), m_options(options), m_network(new QNetworkAccessManager(this)) {
    m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    if (options.transferTimeoutMs > 0)
        m_network->setTransferTimeout(options.transferTimeoutMs);
    QNetworkRequest request(url);
    if (!options.userAgent.isEmpty())
        request.setHeader(QNetworkRequest::UserAgentHeader, options.userAgent);
    m_reply = m_network->get(request);
    if (options.maxBodyBytes >= 0) {
        const qint64 limit = options.maxBodyBytes;
        QNetworkReply* reply = m_reply;
        connect(reply, &QNetworkReply::downloadProgress, this,
                [reply, limit](qint64 received, qint64 total) {
                    if (received > limit || total > limit)
                        reply->abort();
                });
    }
    connect(m_reply, &QNetworkReply::finished, this, &HttpGet::finish);
    // Qt ends some requests before get() returns (an address it cannot use).
    if (m_reply->isFinished())
        QMetaObject::invokeMethod(this, &HttpGet::finish, Qt::QueuedConnection);
}

HttpGet::~HttpGet() {
    if (m_reply) {
        disconnect(m_reply, nullptr, this, nullptr);
        m_reply->abort();
    }
}

void HttpGet::finish() {
    if (!m_reply)
        return;
    QNetworkReply* reply = std::exchange(m_reply, nullptr);
    disconnect(reply, nullptr, this, nullptr);

    Answer answer;
    const QByteArray body = reply->readAll();
    answer.status = answeredStatus(*reply, body);
    if (answer.status != 0) {
        answer.body = body;
        answer.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        if (m_options.maxBodyBytes >= 0 && answer.body.size() > m_options.maxBodyBytes)
            answer = Answer();
    }
    // The reply may still be on the stack that reported its end, so it goes later, and the
    // answer goes out from the event loop: a handler may delete this object.
    reply->deleteLater();
    QMetaObject::invokeMethod(
        this, [this, answer] { emit finished(answer); }, Qt::QueuedConnection);
}

} // namespace platform
