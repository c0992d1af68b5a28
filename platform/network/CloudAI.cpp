#include "platform/network/CloudAI.h"

#include "platform/core/Error.h"
#include "platform/network/Http.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <cstring>
#include <memory>

namespace platform {

namespace {

// A JSON string literal, quotes included.
QByteArray jsonString(const QString& text) {
    QByteArray out;
    out.reserve(text.size() + 16);
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    for (const char ch : utf8) {
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                static const char hex[] = "0123456789abcdef";
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 15];
            } else {
                out += ch;
            }
        }
    }
    out += '"';
    return out;
}

qsizetype base64Size(qsizetype bytes) {
    return (bytes + 2) / 3 * 4;
}

// Standard base64 with padding, appended in place: QByteArray::toBase64 makes a copy and
// takes several times longer on a photo.
void appendBase64(QByteArray& out, const QByteArray& bytes) {
    static const char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const qsizetype start = out.size();
    out.resize(start + base64Size(bytes.size()));
    char* to = out.data() + start;
    const auto* from = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype whole = bytes.size() / 3 * 3;
    for (qsizetype i = 0; i < whole; i += 3) {
        const unsigned group = unsigned(from[i]) << 16 | unsigned(from[i + 1]) << 8 | from[i + 2];
        *to++ = alphabet[group >> 18];
        *to++ = alphabet[group >> 12 & 63];
        *to++ = alphabet[group >> 6 & 63];
        *to++ = alphabet[group & 63];
    }
    const qsizetype left = bytes.size() - whole;
    if (left > 0) {
        const unsigned group =
            unsigned(from[whole]) << 16 | (left == 2 ? unsigned(from[whole + 1]) << 8 : 0u);
        *to++ = alphabet[group >> 18];
        *to++ = alphabet[group >> 12 & 63];
        *to++ = left == 2 ? alphabet[group >> 6 & 63] : '=';
        *to++ = '=';
    }
}

QString imageMimeType(const QByteArray& bytes, const QString& path) {
    static const QMimeDatabase database;
    const QMimeType byContent = database.mimeTypeForData(bytes);
    if (byContent.name().startsWith(QLatin1String("image/")))
        return byContent.name();
    const QMimeType byName = database.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    if (byName.name().startsWith(QLatin1String("image/")))
        return byName.name();
    return QStringLiteral("image/jpeg");
}

// A header value must stay on one line: a key pasted with a line break or blanks around it
// would otherwise break the request apart.
QString cleanedKey(const QString& key) {
    QString result;
    for (const QChar c : key) {
        if (c.unicode() > 32 && c.unicode() != 127)
            result += c;
    }
    return result;
}

// The text parts of the first candidate of a generateContent answer, joined; false when the
// body is not such an answer.
bool replyText(const QByteArray& body, QString* text) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonArray candidates = document.object().value(QLatin1String("candidates")).toArray();
    if (candidates.isEmpty())
        return false;
    const QJsonObject content =
        candidates.at(0).toObject().value(QLatin1String("content")).toObject();
    QString joined;
    for (const QJsonValue part : content.value(QLatin1String("parts")).toArray()) {
        const QJsonObject object = part.toObject();
        // Thought summaries are the model's working, not its answer.
        if (object.value(QLatin1String("thought")).toBool())
            continue;
        joined += object.value(QLatin1String("text")).toString();
    }
    *text = joined;
    return true;
}

// The request body, readable once from start to end. Qt's HTTP layer sends a request again by
// itself when its connection closes before an answer, on a fresh connection too; a POST that
// the service already read would then be billed twice, and the second answer reported as if
// it were the first. A body that cannot be rewound makes that resend fail instead, so the
// request ends with no answer.
class OnceBody : public QIODevice {
public:
    explicit OnceBody(const QByteArray& bytes, QObject* parent)
        : QIODevice(parent), m_bytes(bytes) {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    bool seek(qint64) override { return false; }
    qint64 bytesAvailable() const override {
        return m_bytes.size() - m_read + QIODevice::bytesAvailable();
    }
    bool atEnd() const override { return m_read >= m_bytes.size() && QIODevice::atEnd(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 count = qMin(maxSize, qint64(m_bytes.size()) - m_read);
        if (count <= 0)
            return -1;
        std::memcpy(data, m_bytes.constData() + m_read, size_t(count));
        m_read += count;
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const QByteArray m_bytes;
    qint64 m_read = 0;
};

bool sameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme() == b.scheme() && a.host() == b.host() &&
           a.port(a.scheme() == QLatin1String("https") ? 443 : 80) ==
               b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

// A time-out of 0 or less waits without limit.
void restart(QTimer* timer, int timeoutMs) {
    if (timeoutMs > 0)
        timer->start(timeoutMs);
    else
        timer->stop();
}

} // namespace

// What the worker hands back for one request.
struct CloudAI::Outcome {
    int status = 0;
    bool readable = false; // a 2xx answer whose body held a reply
    QString text;
    QString httpResult;
};

// Lives on the component's thread: builds each request, sends it, watches its time-outs and
// hands the outcome back to the owner's thread.
class CloudAI::Worker : public QObject {
public:
    struct Job {
        QUrl url;
        QByteArray key;
        QList<Attached> files;
        QString prompt;
        double temperature = 0.75;
        int connectTimeoutMs = 0;
        int readTimeoutMs = 0;
    };

    explicit Worker(CloudAI* owner) : m_owner(owner) {}

    ~Worker() override {
        // Requests still out end without an outcome: nobody is left to hear them.
        for (QNetworkReply* reply : std::as_const(m_replies)) {
            disconnect(reply, nullptr, this, nullptr);
            reply->abort();
        }
    }

    void send(const Job& job) {
        auto request = std::make_shared<Request>();
        request->job = job;
        request->body = body(job);
        request->url = job.url;
        post(request);
    }

private:
    // One request through its redirections.
    struct Request {
        Job job;
        QByteArray body;
        QUrl url;
        bool post = true; // false once a redirection turned it into a GET
        int redirections = 0;
    };

    void post(const std::shared_ptr<Request>& request) {
        // Each request goes on a connection of its own: a kept connection that the service
        // closed meanwhile would otherwise need the resend this component refuses.
        auto* network = new QNetworkAccessManager(this);
        QNetworkRequest http(request->url);
        // The key travels in a header, never in the address, so it stays out of logs.
        http.setRawHeader("x-goog-api-key", request->job.key);
        // Redirections are followed below, to the same origin only: the key header goes along.
        http.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                          QNetworkRequest::ManualRedirectPolicy);
        // HTTP/1.1 throughout, the protocol whose failures the tests reproduce.
        http.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        QNetworkReply* reply = nullptr;
        if (request->post) {
            http.setHeader(QNetworkRequest::ContentTypeHeader,
                           QByteArrayLiteral("application/json"));
            http.setHeader(QNetworkRequest::ContentLengthHeader, request->body.size());
            http.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
            auto* once = new OnceBody(request->body, network);
            reply = network->post(http, once);
        } else {
            reply = network->get(http);
        }
        m_replies.append(reply);
        watchTimeouts(reply, request->job.connectTimeoutMs, request->job.readTimeoutMs);
        connect(reply, &QNetworkReply::finished, this, [this, reply, network, request] {
            m_replies.removeOne(reply);
            network->deleteLater(); // and the reply with it, once this is done
            if (!follow(reply, request))
                finish(reply);
        });
    }

    // Sends the request on to where a redirection to the same origin points; false when the
    // reply is no such redirection or too many came.
    bool follow(QNetworkReply* reply, const std::shared_ptr<Request>& request) {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (!isRedirection(status) || request->redirections >= kMaximumRedirections)
            return false;
        const QUrl target = request->url.resolved(
            reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl());
        if (!target.isValid() || !sameOrigin(target, request->url))
            return false;
        ++request->redirections;
        request->url = target;
        // As browsers do: 307 and 308 repeat the POST, the older codes fetch the new place.
        if (status != 307 && status != 308)
            request->post = false;
        post(request);
        return true;
    }

    static constexpr int kMaximumRedirections = 50;

    // Built in one buffer of the final size: a photo's base64 runs to megabytes.
    static QByteArray body(const Job& job) {
        const QByteArray prompt = job.prompt.isEmpty() ? QByteArray() : jsonString(job.prompt);
        qsizetype size = 256 + prompt.size();
        for (const Attached& file : job.files)
            size += 96 + base64Size(file.bytes.size());
        QByteArray result;
        result.reserve(size);
        result += "{\"contents\":[{\"role\":\"user\",\"parts\":[";
        bool first = true;
        for (const Attached& file : job.files) {
            if (!first)
                result += ',';
            first = false;
            result += "{\"inline_data\":{\"mime_type\":";
            result += jsonString(imageMimeType(file.bytes, file.path));
            result += ",\"data\":\"";
            appendBase64(result, file.bytes);
            result += "\"}}";
        }
        if (!prompt.isEmpty()) {
            if (!first)
                result += ',';
            result += "{\"text\":";
            result += prompt;
            result += '}';
        }
        result += "]}],\"generationConfig\":{\"temperature\":";
        result += QByteArray::number(job.temperature, 'g', QLocale::FloatingPointShortest);
        result += ",\"responseMimeType\":\"application/json\"}}";
        return result;
    }

    static void watchTimeouts(QNetworkReply* reply, int connectTimeoutMs, int readTimeoutMs) {
        // One timer per request: first it waits for the connection, then for each piece of
        // data.
        auto* timer = new QTimer(reply);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, reply, [reply] { reply->abort(); });
        // Any sign of life means the connection stands: from then on the read time-out
        // applies, counted afresh with every piece of data that moves.
        auto progressed = [timer, readTimeoutMs] { restart(timer, readTimeoutMs); };
        connect(reply, &QNetworkReply::uploadProgress, timer, [progressed](qint64 sent, qint64) {
            if (sent > 0)
                progressed();
        });
        connect(reply, &QNetworkReply::requestSent, timer, progressed);
        connect(reply, &QNetworkReply::metaDataChanged, timer, progressed);
        connect(reply, &QNetworkReply::downloadProgress, timer, progressed);
        connect(reply, &QNetworkReply::readyRead, timer, progressed);
        restart(timer, connectTimeoutMs);
    }

    void finish(QNetworkReply* reply) {
        const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();
        const QNetworkReply::NetworkError error = reply->error();

        Outcome outcome;
        outcome.status = answeredStatus(*reply, body);
        // Qt met a redirection it would have had to send the body along to: an answer.
        const bool redirection = error == QNetworkReply::ContentReSendError && outcome.status != 0;
        if (error == QNetworkReply::NoError)
            outcome.httpResult = QString::fromUtf8(body);
        else if (redirection)
            outcome.httpResult = QStringLiteral("Redirection not followed");
        else if (error == QNetworkReply::ContentReSendError)
            outcome.httpResult = QStringLiteral("Connection closed before an answer came");
        else
            outcome.httpResult = reply->errorString();
        outcome.readable = outcome.status >= 200 && outcome.status <= 299 &&
                           error == QNetworkReply::NoError && replyText(body, &outcome.text);

        // The owner stops this thread before it goes, so it is there to receive this.
        CloudAI* owner = m_owner;
        QMetaObject::invokeMethod(
            owner, [owner, outcome] { owner->deliver(outcome); }, Qt::QueuedConnection);
    }

    CloudAI* m_owner;
    QList<QNetworkReply*> m_replies;
};

CloudAI::CloudAI(QObject* parent) : QObject(parent) {}

CloudAI::~CloudAI() {
    if (m_thread) {
        // The worker goes with its thread, aborting what is still out; outcomes it posted
        // and this object never received are dropped with this object.
        m_thread->quit();
        m_thread->wait();
    }
}

void CloudAI::FilesClear() {
    m_files.clear();
}

void CloudAI::ContextClear() {
    ContextText.clear();
}

void CloudAI::AddFile(const QString& path, FileType type) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    m_files.append({path, file.readAll(), type});
}

int CloudAI::pendingRequests() const {
    return m_pending;
}

QUrl CloudAI::baseUrl() {
    const QByteArray overridden = qgetenv("QM_GEMINI_BASE_URL");
    if (!overridden.isEmpty())
        return QUrl(QString::fromUtf8(overridden));
    return QUrl(QStringLiteral("https://generativelanguage.googleapis.com"));
}

QUrl CloudAI::endpoint() const {
    QString base = baseUrl().toString();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QString model = QString::fromLatin1(QUrl::toPercentEncoding(settings.geminiModel));
    return QUrl(base + QStringLiteral("/v1beta/models/") + model +
                QStringLiteral(":generateContent"));
}

bool CloudAI::Execute(const QString& id) {
    Q_UNUSED(id);
    const QString key = cleanedKey(settings.geminiApiKey);
    if (key.isEmpty())
        throw Error(QStringLiteral("No API key for service specified"));

    if (!m_thread) {
        m_thread = new QThread(this);
        m_thread->setObjectName(QStringLiteral("CloudAI"));
        m_worker = new Worker(this);
        m_worker->moveToThread(m_thread);
        connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
        m_thread->start();
    }

    // The job holds its own copies (shared, not duplicated), so the files and prompt can be
    // replaced for the next request at once.
    Worker::Job job;
    job.url = endpoint();
    job.key = key.toUtf8();
    job.files = m_files;
    job.prompt = ContextText;
    job.temperature = settings.temperature;
    job.connectTimeoutMs = settings.connectTimeoutMs;
    job.readTimeoutMs = settings.readTimeoutMs;
    ++m_pending;
    Worker* worker = m_worker;
    QMetaObject::invokeMethod(
        worker, [worker, job] { worker->send(job); }, Qt::QueuedConnection);
    return true;
}

void CloudAI::deliver(const Outcome& outcome) {
    QPointer<CloudAI> alive(this);
    {
        Response response;
        if (outcome.readable)
            response.Text = outcome.text;
        emit Executed(outcome.readable ? &response : nullptr, outcome.status, outcome.httpResult);
    }
    if (!alive)
        return;

    RequestResult result;
    result.HttpStatusCode = outcome.status;
    result.Success = outcome.status == 200 || outcome.status == 201 || outcome.status == 202 ||
                     outcome.status == 204;
    emit RequestComplete(result);
    if (!alive)
        return;

    --m_pending;
    if (m_pending == 0)
        emit RequestsComplete();
}

} // namespace platform
