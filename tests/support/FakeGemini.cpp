/*
 * Serves scripted Gemini-style replies through a FakeHttpServer and turns the requests it recorded
 * back into GeminiCall fields. GeminiReply factories set a kind and the fields that kind uses, and
 * after, heldBack and keepingAlive return changed copies so that calls can be chained.
 * FakeGemini's handler runs on the server's thread. It takes the next queued reply under the
 * mutex, or the standing reply when the queue is empty, and maps the reply's kind to a response
 * mode and body. Held replies get ordered tickets, and release() on the test's thread moves
 * forward the counter that their holdUntil checks read.
 */
#include "FakeGemini.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QRegularExpression>

GeminiReply GeminiReply::text(const QString& reply) {
    return textParts({reply});
}

GeminiReply GeminiReply::textParts(const QStringList& parts) {
    GeminiReply reply;
    reply.kind = Kind::Text;
    reply.parts = parts;
    return reply;
}

// Only the status is set here. The Google-style body is built later by errorBody when the request
// is answered, so a status that errorBody does not know gets the INTERNAL body.
GeminiReply GeminiReply::error(int status) {
    GeminiReply reply;
    reply.kind = Kind::Status;
    reply.status = status;
    return reply;
}

GeminiReply GeminiReply::raw(int status, const QByteArray& body) {
    GeminiReply reply;
    reply.kind = Kind::Raw;
    reply.status = status;
    reply.body = body;
    return reply;
}

namespace {
// A reply of a kind that needs nothing else: a connection dropped or never answered.
GeminiReply dropped(GeminiReply::Kind kind) {
    GeminiReply reply;
    reply.kind = kind;
    return reply;
}
} // namespace

GeminiReply GeminiReply::never() {
    return dropped(Kind::Never);
}

GeminiReply GeminiReply::closed() {
    return dropped(Kind::Closed);
}

GeminiReply GeminiReply::reset() {
    return dropped(Kind::Reset);
}

// Built through textParts so the full body is made as for Text; only the kind differs, and
// answer() then maps it to a response that sends half the body.
GeminiReply GeminiReply::cutOff(const QString& text) {
    GeminiReply reply = textParts({text});
    reply.kind = Kind::CutOff;
    return reply;
}

GeminiReply GeminiReply::moved(int status, const QByteArray& location) {
    GeminiReply reply;
    reply.kind = Kind::Moved;
    reply.status = status;
    reply.location = location;
    return reply;
}

// Each modifier copies *this, so calls chain onto a factory result, for example
// GeminiReply::text(x).after(200).heldBack().
GeminiReply GeminiReply::after(int ms) const {
    GeminiReply copy = *this;
    copy.delayMs = ms;
    return copy;
}

GeminiReply GeminiReply::heldBack() const {
    GeminiReply copy = *this;
    copy.held = true;
    return copy;
}

GeminiReply GeminiReply::keepingAlive() const {
    GeminiReply copy = *this;
    copy.keepAlive = true;
    return copy;
}

// The fields are filled step by step. When the body is not a JSON object, the call returns early
// with valid false and only method, path, apiKey, contentType and model set.
GeminiCall GeminiCall::from(const FakeHttpRequest& request) {
    GeminiCall call;
    call.method = request.method;
    call.path = request.path;
    call.apiKey = request.headers.value("x-goog-api-key");
    call.contentType = request.headers.value("content-type");
    // The path is percent-decoded before matching, so the model is captured in decoded form.
    // Because of the anchoring $, a path that carries a query string does not match and leaves
    // model empty.
    static const QRegularExpression modelPath(
        QStringLiteral("^/v1beta/models/([^/:?]+):generateContent$"));
    const QRegularExpressionMatch match =
        modelPath.match(QString::fromUtf8(QByteArray::fromPercentEncoding(request.path)));
    if (match.hasMatch())
        call.model = match.captured(1);

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(request.body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return call;
    call.valid = true;
    call.body = document.object();
    // Only the first entry of contents is read. When the array is missing, an empty object
    // results, so role is empty and partCount is 0.
    const QJsonArray contents = call.body.value(QLatin1String("contents")).toArray();
    const QJsonObject content = contents.at(0).toObject();
    call.role = content.value(QLatin1String("role")).toString();
    const QJsonArray parts = content.value(QLatin1String("parts")).toArray();
    call.partCount = parts.size();
    // When several parts carry inline_data or text, the last of each kind wins.
    for (const QJsonValue part : parts) {
        const QJsonObject object = part.toObject();
        if (object.contains(QLatin1String("inline_data"))) {
            const QJsonObject data = object.value(QLatin1String("inline_data")).toObject();
            call.imageMimeType = data.value(QLatin1String("mime_type")).toString();
            // With AbortOnBase64DecodingErrors, invalid base64 yields an empty image rather than
            // partly decoded bytes.
            call.image =
                QByteArray::fromBase64(data.value(QLatin1String("data")).toString().toLatin1(),
                                       QByteArray::AbortOnBase64DecodingErrors);
        }
        if (object.contains(QLatin1String("text")))
            call.prompt = object.value(QLatin1String("text")).toString();
    }
    const QJsonObject config = call.body.value(QLatin1String("generationConfig")).toObject();
    call.temperature = config.value(QLatin1String("temperature")).toDouble(-1);
    call.responseMimeType = config.value(QLatin1String("responseMimeType")).toString();
    return call;
}

// The handler lambda captures this and runs on the server's thread. m_server is declared last, so
// the members the handler reads already exist when it starts. The previous QM_GEMINI_BASE_URL is
// then saved and replaced, so only code that reads the variable after this point reaches the fake.
FakeGemini::FakeGemini(const GeminiReply& standing, FakeHttpServer::Transport transport)
    : m_standing(standing),
      m_server([this](const FakeHttpRequest& request) { return answer(request); }, transport) {
    m_hadBaseUrl = qEnvironmentVariableIsSet("QM_GEMINI_BASE_URL");
    m_oldBaseUrl = qgetenv("QM_GEMINI_BASE_URL");
    qputenv("QM_GEMINI_BASE_URL", m_server.baseUrl().toString().toUtf8());
}

// Puts the variable back as it was: restored when it had been set (even to an empty value),
// removed otherwise. The server itself stops afterwards, when the members are destroyed.
FakeGemini::~FakeGemini() {
    if (m_hadBaseUrl)
        qputenv("QM_GEMINI_BASE_URL", m_oldBaseUrl);
    else
        qunsetenv("QM_GEMINI_BASE_URL");
}

void FakeGemini::setStandingReply(const GeminiReply& reply) {
    QMutexLocker lock(&m_mutex);
    m_standing = reply;
}

void FakeGemini::enqueue(const GeminiReply& reply) {
    QMutexLocker lock(&m_mutex);
    m_queue.append(reply);
}

// Atomic because the test's thread adds to it while holdUntil checks on the server's thread read
// it. For example, release(2) lets tickets 0 and 1 pass.
void FakeGemini::release(int count) {
    m_released.fetchAndAddOrdered(count);
}

// value() returns a default FakeHttpRequest for an index out of range, so the result then has
// valid false and empty fields.
GeminiCall FakeGemini::call(int index) const {
    return GeminiCall::from(m_server.requests().value(index));
}

// One candidate carries the given text parts in order, with finishReason STOP and fixed usage
// metadata.
QByteArray FakeGemini::wrap(const QStringList& parts) {
    QJsonArray partArray;
    for (const QString& part : parts)
        partArray.append(QJsonObject{{QStringLiteral("text"), part}});
    const QJsonObject candidate{
        {QStringLiteral("content"),
         QJsonObject{{QStringLiteral("parts"), partArray}, {QStringLiteral("role"), "model"}}},
        {QStringLiteral("finishReason"), "STOP"},
        {QStringLiteral("index"), 0}};
    const QJsonObject answer{
        {QStringLiteral("candidates"), QJsonArray{candidate}},
        {QStringLiteral("usageMetadata"), QJsonObject{{QStringLiteral("promptTokenCount"), 1290},
                                                      {QStringLiteral("candidatesTokenCount"), 240},
                                                      {QStringLiteral("totalTokenCount"), 1530}}},
        {QStringLiteral("modelVersion"), "fake"}};
    return QJsonDocument(answer).toJson(QJsonDocument::Indented);
}

// Statuses 429, 503 and 400 get their own status name and message; every other status gets
// INTERNAL.
QByteArray FakeGemini::errorBody(int status) {
    QString name = QStringLiteral("INTERNAL");
    QString message = QStringLiteral("An internal error has occurred.");
    if (status == 429) {
        name = QStringLiteral("RESOURCE_EXHAUSTED");
        message = QStringLiteral("Resource has been exhausted (e.g. check quota).");
    } else if (status == 503) {
        name = QStringLiteral("UNAVAILABLE");
        message = QStringLiteral("The model is overloaded. Please try again later.");
    } else if (status == 400) {
        name = QStringLiteral("INVALID_ARGUMENT");
        message = QStringLiteral("API key not valid. Please pass a valid API key.");
    }
    const QJsonObject error{
        {QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), status},
                                              {QStringLiteral("message"), message},
                                              {QStringLiteral("status"), name}}}};
    return QJsonDocument(error).toJson(QJsonDocument::Indented);
}

// Runs once per whole request on the server's thread. The reply is copied out under the lock, so
// the switch and the hold setup run without holding it.
FakeHttpResponse FakeGemini::answer(const FakeHttpRequest&) {
    GeminiReply reply;
    {
        QMutexLocker lock(&m_mutex);
        // A queued reply is used once; the standing reply serves every request that comes while
        // the queue is empty.
        reply = m_queue.isEmpty() ? m_standing : m_queue.takeFirst();
    }

    FakeHttpResponse response;
    switch (reply.kind) {
    case GeminiReply::Kind::Text:
    case GeminiReply::Kind::CutOff:
        response = FakeHttpResponse::json(wrap(reply.parts));
        if (reply.kind == GeminiReply::Kind::CutOff)
            response.mode = FakeHttpResponse::Mode::CutOff;
        break;
    case GeminiReply::Kind::Status:
        response = FakeHttpResponse::json(errorBody(reply.status), reply.status);
        break;
    case GeminiReply::Kind::Raw:
        response = FakeHttpResponse::json(reply.body, reply.status);
        break;
    case GeminiReply::Kind::Never:
        response.mode = FakeHttpResponse::Mode::Never;
        break;
    case GeminiReply::Kind::Moved:
        // An empty body with a text/html type; the target goes only in the Location header.
        response = FakeHttpResponse::text(QByteArray(), "text/html", reply.status);
        response.reason = "Moved";
        response.headers.insert("Location", reply.location);
        break;
    case GeminiReply::Kind::Closed:
        response.mode = FakeHttpResponse::Mode::Close;
        break;
    case GeminiReply::Kind::Reset:
        response.mode = FakeHttpResponse::Mode::Reset;
        break;
    }
    // Both fields are copied for every kind, but the worker honours keepAlive only in Answer mode,
    // so a CutOff reply still closes the connection.
    response.keepAlive = reply.keepAlive;
    response.delayMs = reply.delayMs;
    if (reply.held) {
        // Held replies go out in the order their requests came, one per release().
        const int ticket = m_ticketsIssued.fetchAndAddOrdered(1);
        // m_held is what heldCount() reports. It goes down once per request, when the first check
        // sees that request's ticket released.
        m_held.ref();
        // Shared by the copies of the lambda, so the decrement happens only once even though
        // holdUntil is asked repeatedly.
        auto passed = std::make_shared<bool>(false);
        response.holdUntil = [this, ticket, passed] {
            if (!*passed && m_released.loadAcquire() > ticket) {
                *passed = true;
                m_held.deref();
            }
            return *passed;
        };
    }
    return response;
}
