// One HTTP GET against a server on 127.0.0.1: what its answer reports, the one rule that tells
// an answer from none, and what deleting it does to a transfer under way.
#include "FakeHttpServer.h"
#include "platform/network/Http.h"

#include <QNetworkRequest>
#include <QTest>

#include <memory>
#include <optional>

using platform::HttpGet;

Q_DECLARE_METATYPE(FakeHttpResponse::Mode)

namespace {
// A reply as Qt leaves it once a transfer has ended.
class FinishedReply : public QNetworkReply {
public:
    // Builds a reply already in its end state without any network, so answeredStatus can be given
    // an error, a status attribute and an announced length directly; an invalid contentLength
    // leaves the Content-Length header unset, as for a reply that announced none.
    FinishedReply(QNetworkReply::NetworkError error, int status, const QVariant& contentLength) {
        setError(error, QString());
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status);
        if (contentLength.isValid())
            setHeader(QNetworkRequest::ContentLengthHeader, contentLength);
        // Marked finished only after the error, status and header are in place, so the reply reads
        // as a transfer that ended with exactly these values.
        setFinished(true);
    }
    // There is no transfer to stop, and the override is needed only to make the class concrete.
    void abort() override {}

protected:
    // The reply holds no bytes of its own: each test passes the received body beside it to
    // answeredStatus.
    qint64 readData(char*, qint64) override { return -1; }
};

// The answer a GET reports, once it has.
struct Heard {
    // Counts every finished signal and keeps the last answer; the get is the connection's context,
    // so the connection ends when the get is destroyed.
    explicit Heard(HttpGet* get) {
        QObject::connect(get, &HttpGet::finished, get, [this](const HttpGet::Answer& answer) {
            ++count;
            last = answer;
        });
    }
    // Tests wait for this to reach 1, which also shows the answer came once and not again.
    int count = 0;
    // Empty until the first answer, so tests dereference it only after count has reached 1.
    std::optional<HttpGet::Answer> last;
};
} // namespace

class TestHttpGet : public QObject {
    Q_OBJECT
private slots:
    void answers_data() {
        QTest::addColumn<FakeHttpResponse::Mode>("mode");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<int>("reported"); // 0: no HTTP answer, and nothing else either
        using Mode = FakeHttpResponse::Mode;
        // Each row gives the server's behaviour, the body it sends, the body limit (-1 for none)
        // and the status the GET must report.
        QTest::newRow("200") << Mode::Answer << 200 << QByteArray("info text") << qint64(-1) << 200;
        QTest::newRow("404 with its page")
            << Mode::Answer << 404 << QByteArray("Not found") << qint64(-1) << 404;
        QTest::newRow("503 with its page")
            << Mode::Answer << 503 << QByteArray("Busy") << qint64(-1) << 503;
        // A transfer that never ends in a whole answer (cut off, reset or closed) reports 0, and
        // then the body and content type must be empty too.
        QTest::newRow("cut off") << Mode::CutOff << 200 << QByteArray("a body never whole")
                                 << qint64(-1) << 0;
        QTest::newRow("reset") << Mode::Reset << 200 << QByteArray() << qint64(-1) << 0;
        QTest::newRow("closed without a word")
            << Mode::Close << 200 << QByteArray() << qint64(-1) << 0;
        // The limit is inclusive: 4096 bytes against a limit of 4096 are kept, while 4097 in the
        // next row are refused and reported as 0.
        QTest::newRow("body at the limit")
            << Mode::Answer << 200 << QByteArray(4096, 'x') << qint64(4096) << 200;
        QTest::newRow("body over the limit")
            << Mode::Answer << 200 << QByteArray(4097, 'x') << qint64(4096) << 0;
        // A 4 MiB body is refused the same way as one byte over, reporting 0 with nothing kept.
        QTest::newRow("large body over the limit")
            << Mode::Answer << 200 << QByteArray(4 * 1024 * 1024, 'x') << qint64(4096) << 0;
    }
    void answers() {
        QFETCH(FakeHttpResponse::Mode, mode);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(qint64, limit);
        QFETCH(int, reported);
        // The handler answers every request with the row's body, status and mode; it captures the
        // QFETCH locals by reference, which outlive the server in this scope.
        FakeHttpServer server([&](const FakeHttpRequest&) {
            FakeHttpResponse response =
                FakeHttpResponse::text(body, "text/plain; charset=utf-8", status);
            response.mode = mode;
            return response;
        });
        HttpGet::Options options;
        options.userAgent = "Probe/1.0";
        options.maxBodyBytes = limit;
        HttpGet get(QUrl(server.baseUrl().toString() + QStringLiteral("/page?x=1")), options);
        Heard heard(&get);
        // Polls the event loop for up to a minute until the one finished signal has arrived.
        QTRY_COMPARE_WITH_TIMEOUT(heard.count, 1, 60000);

        QCOMPARE(heard.last->status, reported);
        // Body and content type are compared only when an answer is reported; for 0 both must be
        // empty.
        QCOMPARE(heard.last->body, reported ? body : QByteArray());
        QCOMPARE(heard.last->contentType,
                 reported ? QByteArray("text/plain; charset=utf-8") : QByteArray());
        // More than one request is tolerated; only the first is examined.
        QVERIFY(server.requestCount() >= 1);
        const FakeHttpRequest request = server.requests().first();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.path, QByteArray("/page?x=1"));
        // The header is looked up under its lowercase name.
        QCOMPARE(request.headers.value("user-agent"), QByteArray("Probe/1.0"));
        QVERIFY(request.body.isEmpty());
    }

    void silentConnectionEndsAfterTheTransferTimeout() {
        FakeHttpServer server([](const FakeHttpRequest&) { return FakeHttpResponse::silent(); });
        HttpGet::Options options;
        // With 50 ms and a server that never replies, the transfer timeout ends the GET long
        // before the test's own wait.
        options.transferTimeoutMs = 50;
        HttpGet get(server.baseUrl(), options);
        Heard heard(&get);
        QTRY_COMPARE_WITH_TIMEOUT(heard.count, 1, 60000);
        QCOMPARE(heard.last->status, 0);
        // Waits until every connection the server accepted has been closed, so the timeout also
        // releases the socket.
        QTRY_COMPARE_WITH_TIMEOUT(server.closedConnectionCount(), server.connectionCount(), 30000);
    }

    // Nobody is left to hear the answer: the transfer stops there and then, and says nothing.
    void deletingAbortsTheTransfer() {
        FakeHttpServer server([](const FakeHttpRequest&) { return FakeHttpResponse::silent(); });
        auto get = std::make_unique<HttpGet>(server.baseUrl(), HttpGet::Options{});
        int heard = 0;
        QObject listener;
        // The listener, not the get, is the context, so a finished signal sent while or after the
        // get is destroyed would still reach the lambda and be counted.
        QObject::connect(get.get(), &HttpGet::finished, &listener, [&heard] { ++heard; });
        // Deletion must happen while the request is under way, so this waits until the server has
        // it and the connection is still open.
        QTRY_COMPARE_WITH_TIMEOUT(server.requestCount(), 1, 30000);
        QCOMPARE(server.closedConnectionCount(), 0);

        // Destroying the get is the only thing that ends this transfer, since the server stays
        // silent.
        get.reset();
        // Checked at once and again after the event loop has run at 380, so neither an immediate
        // nor a queued answer escapes the count.
        QCOMPARE(heard, 0);
        QTRY_COMPARE_WITH_TIMEOUT(server.closedConnectionCount(), 1, 30000);
        QCOMPARE(heard, 0);
        // The connection is not retried after the abort.
        QCOMPARE(server.requestCount(), 1);
    }

    // Qt gives up on some addresses before the request leaves; the answer still comes from the
    // event loop, to whoever connected after construction.
    void unusableAddressAnswersLater() {
        // Default options; the scheme is one Qt cannot send over.
        HttpGet get(QUrl(QStringLiteral("nosuchscheme://host/page")), {});
        Heard heard(&get);
        // No answer during construction, where it would be lost because Heard connects only
        // afterwards; it arrives from the event loop at 391.
        QCOMPARE(heard.count, 0);
        QTRY_COMPARE_WITH_TIMEOUT(heard.count, 1, 30000);
        QCOMPARE(heard.last->status, 0);
    }

    // The rule every client applies to a finished transfer.
    void answeredStatus_data() {
        QTest::addColumn<QNetworkReply::NetworkError>("error");
        QTest::addColumn<QVariant>("statusAttribute");
        QTest::addColumn<int>("reported");
        using E = QNetworkReply;
        // An invalid QVariant stands for a reply with no status attribute at all.
        const QVariant none;
        // An answer is reported only when the transfer brought a status: success and HTTP errors
        // keep it (200, 404, 500), while a missing status gives 0.
        QTest::newRow("ok") << E::NoError << QVariant(200) << 200;
        QTest::newRow("ok without status") << E::NoError << none << 0;
        QTest::newRow("not found") << E::ContentNotFoundError << QVariant(404) << 404;
        QTest::newRow("server error") << E::InternalServerError << QVariant(500) << 500;
        QTest::newRow("refused") << E::ConnectionRefusedError << none << 0;
        // A status line that arrived before the connection closed, timed out or was cancelled is
        // no answer, so 200 becomes 0.
        QTest::newRow("closed after the status line")
            << E::RemoteHostClosedError << QVariant(200) << 0;
        QTest::newRow("timed out after the status line") << E::TimeoutError << QVariant(200) << 0;
        QTest::newRow("cancelled after the status line")
            << E::OperationCanceledError << QVariant(200) << 0;
        QTest::newRow("tls handshake") << E::SslHandshakeFailedError << none << 0;
        QTest::newRow("unknown network") << E::UnknownNetworkError << none << 0;
        // A 407 comes from the proxy, not the server asked, and is reported as 0.
        QTest::newRow("proxy asks for a login")
            << E::ProxyAuthenticationRequiredError << QVariant(407) << 0;
        QTest::newRow("unknown proxy") << E::UnknownProxyError << none << 0;
        QTest::newRow("not sent again") << E::ContentReSendError << none << 0;
        // A ContentReSendError reports 0 even with 200, yet keeps 307 and 308 in the next rows.
        QTest::newRow("not sent again after a 200") << E::ContentReSendError << QVariant(200) << 0;
        QTest::newRow("307 not followed") << E::ContentReSendError << QVariant(307) << 307;
        QTest::newRow("308 not followed") << E::ContentReSendError << QVariant(308) << 308;
        // Redirects that were refused or ran out keep their 3xx status.
        QTest::newRow("too many redirections") << E::TooManyRedirectsError << QVariant(302) << 302;
        QTest::newRow("to a less safe place") << E::InsecureRedirectError << QVariant(301) << 301;
        // A ProtocolFailure after a 200 still counts as an answer of 200.
        QTest::newRow("protocol failure") << E::ProtocolFailure << QVariant(200) << 200;
    }
    void answeredStatus() {
        QFETCH(QNetworkReply::NetworkError, error);
        QFETCH(QVariant, statusAttribute);
        QFETCH(int, reported);
        QCOMPARE(platform::answeredStatus(error, statusAttribute), reported);
    }

    // Qt at times reports a transfer as whole when the connection closed before the body it
    // announced had come: the connection's end is then taken for the body's. Such a body is
    // no answer.
    void bodyShorterThanAnnounced_data() {
        QTest::addColumn<QNetworkReply::NetworkError>("error");
        QTest::addColumn<int>("status");
        QTest::addColumn<QVariant>("announced"); // Content-Length
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("reported");
        // The text is 25 bytes, the length announced in most rows below; left(12) keeps 12 of them
        // and chopped(1) keeps 24.
        const QByteArray whole("a body that arrives whole");
        QTest::newRow("whole") << QNetworkReply::NoError << 200 << QVariant(whole.size()) << whole
                               << 200;
        // Any body shorter than the announced length, here 12 of 25 and below 24 of 25, reports 0
        // though Qt gave no error.
        QTest::newRow("cut short")
            << QNetworkReply::NoError << 200 << QVariant(whole.size()) << whole.left(12) << 0;
        QTest::newRow("one byte short")
            << QNetworkReply::NoError << 200 << QVariant(whole.size()) << whole.chopped(1) << 0;
        // With no Content-Length there is nothing to measure against, so even a partial body keeps
        // its 200.
        QTest::newRow("no length announced (also after decompression)")
            << QNetworkReply::NoError << 200 << QVariant() << whole.left(12) << 200;
        // An announced length of 0 and an empty body match, so the 204 stands.
        QTest::newRow("empty, as announced")
            << QNetworkReply::NoError << 204 << QVariant(0) << QByteArray() << 204;
        // An error status is kept though only 3 of 100 announced bytes came: the length check does
        // not override it.
        QTest::newRow("an error status keeps its status")
            << QNetworkReply::ContentNotFoundError << 404 << QVariant(100) << QByteArray("Not")
            << 404;
        // A transfer Qt reports as closed gives 0 whatever the lengths.
        QTest::newRow("cut off and said so") << QNetworkReply::RemoteHostClosedError << 200
                                             << QVariant(whole.size()) << whole.left(12) << 0;
    }
    void bodyShorterThanAnnounced() {
        QFETCH(QNetworkReply::NetworkError, error);
        QFETCH(int, status);
        QFETCH(QVariant, announced);
        QFETCH(QByteArray, body);
        QFETCH(int, reported);
        // The reply carries the error, the status and the announced length; the body that arrived
        // is passed beside it.
        FinishedReply reply(error, status, announced);
        QCOMPARE(platform::answeredStatus(reply, body), reported);
    }
};

QTEST_MAIN(TestHttpGet)
#include "tst_http_get.moc"
