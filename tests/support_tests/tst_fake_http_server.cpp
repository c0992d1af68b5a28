// The fake HTTP server that stands in for the AI service and the info page in tests.
#include "FakeHttpServer.h"
#include "FakeTls.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QTest>

namespace {
// What the client saw of one exchange: status stays 0 when no HTTP answer arrived, as after a
// reset.
struct Outcome {
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray body;
};

// A null post, the default, sends a GET; any non-null body sends a POST. The local event loop runs
// until the reply finishes, and the transfer timeout ends a stalled exchange with an error instead
// of leaving the loop waiting.
Outcome fetch(const QUrl& url, const QByteArray& post = QByteArray()) {
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setTransferTimeout(60000);
    QNetworkReply* reply = nullptr;
    if (post.isNull()) {
        reply = manager.get(request);
    } else {
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        // answersAndRecordsRequests checks that the server recorded this header.
        request.setRawHeader("x-test", "yes");
        reply = manager.post(request, post);
    }
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    Outcome outcome;
    outcome.error = reply->error();
    // With no status attribute the invalid QVariant converts to 0, which the reset case expects.
    outcome.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    outcome.body = reply->readAll();
    reply->deleteLater();
    return outcome;
}
} // namespace

class TestFakeHttpServer : public QObject {
    Q_OBJECT
private slots:
    // The handler answers with the request body's length, so posting "abcd" must return
    // {"echo":4}. The server must also record the method, the path with its query, a custom header
    // and the body.
    void answersAndRecordsRequests() {
        FakeHttpServer server([](const FakeHttpRequest& request) {
            return FakeHttpResponse::json("{\"echo\":" + QByteArray::number(request.body.size()) +
                                          "}");
        });
        QVERIFY(server.isListening());
        const Outcome outcome = fetch(QUrl(server.baseUrl().toString() + "/v1/x?y=1"), "abcd");
        QCOMPARE(outcome.status, 200);
        QCOMPARE(outcome.body, QByteArray("{\"echo\":4}"));
        const QList<FakeHttpRequest> requests = server.requests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.at(0).method, QByteArray("POST"));
        QCOMPARE(requests.at(0).path, QByteArray("/v1/x?y=1"));
        QCOMPARE(requests.at(0).headers.value("x-test"), QByteArray("yes"));
        QCOMPARE(requests.at(0).body, QByteArray("abcd"));
    }

    // The default answer is a 404 with a body. /reset answers by resetting the connection, and
    // /cut starts a ten-byte answer that is cut off, so each kind of failure is checked as the
    // client sees it.
    void faultsReachTheClient() {
        FakeHttpServer server([](const FakeHttpRequest& request) {
            FakeHttpResponse response = FakeHttpResponse::text("gone", "text/plain", 404);
            if (request.path == "/reset")
                response.mode = FakeHttpResponse::Mode::Reset;
            if (request.path == "/cut") {
                response = FakeHttpResponse::text("0123456789", "text/plain");
                response.mode = FakeHttpResponse::Mode::CutOff;
            }
            return response;
        });
        const QString base = server.baseUrl().toString();
        const Outcome missing = fetch(QUrl(base + "/missing"));
        QCOMPARE(missing.status, 404);
        QCOMPARE(missing.body, QByteArray("gone"));
        const Outcome reset = fetch(QUrl(base + "/reset"));
        QVERIFY(reset.error != QNetworkReply::NoError);
        QCOMPARE(reset.status, 0);
        const Outcome cut = fetch(QUrl(base + "/cut"));
        QVERIFY(cut.error != QNetworkReply::NoError);
        // Qt repeats a GET once when the connection closes before an answer.
        QVERIFY(server.requestCount() >= 3);
    }

    // Dropping a request after reading it: the request is recorded, no byte of an answer
    // comes, and the connection ends.
    void dropsAfterReading_data() {
        // The mode travels as an int through the test data and is cast back inside the handler.
        QTest::addColumn<int>("mode");
        QTest::newRow("close") << int(FakeHttpResponse::Mode::Close);
        QTest::newRow("reset") << int(FakeHttpResponse::Mode::Reset);
    }
    void dropsAfterReading() {
        QFETCH(int, mode);
        FakeHttpServer server([mode](const FakeHttpRequest&) {
            FakeHttpResponse response;
            response.mode = FakeHttpResponse::Mode(mode);
            return response;
        });
        // A raw socket sends exactly these bytes and reads whatever comes back, with no
        // client-side retry.
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server.port());
        QVERIFY(socket.waitForConnected(60000));
        // Content-Length 3 matches "abc", so the server holds the whole request before it drops
        // the connection.
        socket.write("POST /x HTTP/1.1\r\nHost: here\r\nContent-Length: 3\r\n\r\nabc");
        // waitForDisconnected returns false when the socket is already unconnected, so that state
        // is accepted as well.
        QVERIFY(socket.waitForDisconnected(60000) ||
                socket.state() == QAbstractSocket::UnconnectedState);
        QCOMPARE(socket.readAll(), QByteArray());
        QCOMPARE(server.requestCount(), 1);
        QCOMPARE(server.requests().at(0).body, QByteArray("abc"));
    }

    // A keep-alive answer leaves the connection open for the next request.
    void keepAliveServesTheNextRequest() {
        // Each answer's body is the request's path, which tells the two answers apart.
        FakeHttpServer server([](const FakeHttpRequest& request) {
            FakeHttpResponse response = FakeHttpResponse::text(request.path, "text/plain");
            response.keepAlive = true;
            return response;
        });
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server.port());
        QVERIFY(socket.waitForConnected(60000));
        // Both requests go out in one write, pipelined on the same connection.
        socket.write(
            "GET /one HTTP/1.1\r\nHost: here\r\n\r\nGET /two HTTP/1.1\r\nHost: here\r\n\r\n");
        QByteArray received;
        // Reading stops once the second answer has arrived, or when no data comes for 60 s.
        while (!received.contains("/two") && socket.waitForReadyRead(60000))
            received += socket.readAll();
        // The body follows the blank line that ends the headers, hence the "\r\n\r\n" prefix.
        QVERIFY2(received.contains("\r\n\r\n/one") && received.contains("\r\n\r\n/two"),
                 received.constData());
        QCOMPARE(socket.state(), QAbstractSocket::ConnectedState);
        QCOMPARE(server.requestCount(), 2);
        // One connection for two requests shows that the first answer left the connection open.
        QCOMPARE(server.connectionCount(), 1);
    }

    // A server built with the TLS transport must give an https base URL, and a POST over it must
    // finish without error.
    void servesHttps() {
        TrustFakeTls trust;
        FakeHttpServer server([](const FakeHttpRequest&) { return FakeHttpResponse::json("{}"); },
                              FakeHttpServer::Transport::Tls);
        QCOMPARE(server.baseUrl().scheme(), QStringLiteral("https"));
        const Outcome outcome = fetch(QUrl(server.baseUrl().toString() + "/secure"), "x");
        QCOMPARE(outcome.error, QNetworkReply::NoError);
        QCOMPARE(outcome.status, 200);
        QCOMPARE(server.requestCount(), 1);
    }
};

// No GUI is needed; the guiless main still provides the event loop that the network classes and
// fetch rely on.
QTEST_GUILESS_MAIN(TestFakeHttpServer)
#include "tst_fake_http_server.moc"
