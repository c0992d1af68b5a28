// The AI component against a fake Gemini on 127.0.0.1: how a request is worded, how answers
// and faults reach the three events, and what happens without a key.
#include "FakeGemini.h"
#include "FakeTls.h"
#include "TestFolder.h"
#include "platform/core/Error.h"
#include "platform/network/CloudAI.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <memory>

using platform::CloudAI;

// This declaration lets GeminiReply be a QTest data column and be read back with QFETCH in the
// rows below.
Q_DECLARE_METATYPE(GeminiReply)

namespace {

// Everything the three events told, in the order they came.
struct EventLog {
    // One event as the log saw it. The -1 defaults mark fields that this kind of event does not
    // set; for example, RequestsComplete leaves status at -1.
    struct Entry {
        QString name;
        int status = -1;
        bool hasResponse = false;
        QString text;
        QString httpResult;
        bool success = false;
        bool onOwnerThread = false;
        int pendingAtEvent = -1;
    };
    // Entries are kept in arrival order, and tests index into them. When requests are run one
    // after another, each finished request adds Executed, RequestComplete and RequestsComplete, so
    // request n starts at index 3*(n-1).
    QList<Entry> entries;

    explicit EventLog(CloudAI* ai) {
        // Passing ai as the context object makes Qt run each lambda in ai's thread, and
        // onOwnerThread checks exactly that.
        QObject::connect(
            ai, &CloudAI::Executed, ai,
            [this, ai](const CloudAI::Response* response, int status, const QString& httpResult) {
                Entry e = entry(ai, "Executed");
                e.status = status;
                e.httpResult = httpResult;
                // A null response is how Executed reports that no usable answer came; the status
                // can still be 2xx, as the outcome rows show.
                e.hasResponse = response != nullptr;
                if (response)
                    e.text = response->Text;
                entries.append(e);
            });
        QObject::connect(ai, &CloudAI::RequestComplete, ai,
                         [this, ai](const CloudAI::RequestResult& result) {
                             Entry e = entry(ai, "RequestComplete");
                             e.status = result.HttpStatusCode;
                             e.success = result.Success;
                             entries.append(e);
                         });
        QObject::connect(ai, &CloudAI::RequestsComplete, ai,
                         [this, ai] { entries.append(entry(ai, "RequestsComplete")); });
    }
    // The thread and the pending count are read when the event is handled, not when the request
    // was started.
    static Entry entry(CloudAI* ai, const QString& name) {
        Entry e;
        e.name = name;
        e.onOwnerThread = QThread::currentThread() == ai->thread();
        e.pendingAtEvent = ai->pendingRequests();
        return e;
    }
    QStringList names() const {
        QStringList result;
        for (const Entry& e : entries)
            result << e.name;
        return result;
    }
    // This counts events by name, for example count("RequestComplete") == 2 after two finished
    // requests.
    int count(const QString& name) const { return int(names().count(name)); }
};

// A 40 by 30 solid-colour image is encoded as JPEG in memory. Tests compare these exact bytes with
// what the fake service decodes.
QByteArray smallJpeg() {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return bytes;
}

// A component set up as the tagger sets it, with an image attached and a prompt.
struct Setup {
    // Members are built in declaration order: folder, then ai, then log connecting to ai, then
    // image. The constructor body then writes the image into the folder.
    TestFolder folder;
    CloudAI ai;
    EventLog log{&ai};
    QByteArray image = smallJpeg();

    // The order is: key and model, the file on disk, clearing old files and context, attaching,
    // then the prompt. AddFile needs the file to exist at that moment.
    Setup() {
        ai.settings.geminiApiKey = QStringLiteral("test-key-123");
        ai.settings.geminiModel = QStringLiteral("gemini-3.5-flash");
        folder.write("AI_Input_Upload.jpg", image);
        ai.FilesClear();
        ai.ContextClear();
        ai.AddFile(folder.file("AI_Input_Upload.jpg"), CloudAI::FileType::Image);
        ai.ContextText = QStringLiteral("Describe this image.");
    }

    // This waits up to 60 s. The RequestsComplete count adds up over time, so for a second
    // request, waitUntilDone(2) mostly waits for the second RequestComplete.
    bool waitUntilDone(int requests = 1) {
        return QTest::qWaitFor(
            [&] {
                return log.count("RequestsComplete") >= 1 &&
                       log.count("RequestComplete") >= requests;
            },
            60000);
    }
};

} // namespace

class TestCloudAI : public QObject {
    Q_OBJECT
private slots:
    void requestIsWordedForGemini_data() {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("prompt");
        QTest::newRow("standard model") << "gemini-3.5-flash"
                                        << "Describe this image.";
        // The second prompt holds quotes, a backslash, CRLF, a tab, a multi-byte UTF-8 character
        // and the control byte 0x01. All of them must survive JSON encoding unchanged.
        QTest::newRow("light model, prompt with quotes and lines")
            << "gemini-3.1-flash-lite"
            << QString::fromUtf8("Say \"hi\"\\\r\n\tthen \xe2\x98\x83 and \x01 stop");
    }
    void requestIsWordedForGemini() {
        QFETCH(QString, model);
        QFETCH(QString, prompt);
        // The fake answers every request with this reply unless replies have been queued.
        FakeGemini gemini(GeminiReply::text(R"({"title":"A"})"));
        Setup s;
        s.ai.settings.geminiModel = model;
        s.ai.ContextText = prompt;

        // Execute returns at once, with one request pending and no events logged yet.
        QVERIFY(s.ai.Execute());
        // Execute only starts the request: nothing has been answered when it returns.
        QCOMPARE(s.ai.pendingRequests(), 1);
        QVERIFY(s.log.entries.isEmpty());
        QVERIFY(s.waitUntilDone());

        QCOMPARE(gemini.requestCount(), 1);
        const GeminiCall call = gemini.call(0);
        QVERIFY(call.valid);
        QCOMPARE(call.method, QByteArray("POST"));
        QCOMPARE(call.path, "/v1beta/models/" + model.toUtf8() + ":generateContent");
        QCOMPARE(call.model, model);
        // The key must arrive in the header the fake reads, and never in the path or query string.
        QCOMPARE(call.apiKey, QByteArray("test-key-123"));
        QVERIFY(!call.path.contains("test-key-123"));
        QVERIFY(!call.path.contains("key="));
        QVERIFY(call.contentType.startsWith("application/json"));
        QCOMPARE(call.role, QStringLiteral("user"));
        // The request has two parts, the image and the prompt.
        QCOMPARE(call.partCount, 2);
        QCOMPARE(call.imageMimeType, QStringLiteral("image/jpeg"));
        QCOMPARE(call.image, s.image);
        QCOMPARE(call.prompt, prompt);
        // These generation settings are fixed by the component, whatever the model or prompt.
        QCOMPARE(call.temperature, 0.75);
        QCOMPARE(call.responseMimeType, QStringLiteral("application/json"));
        // The image goes first, the prompt after it.
        const QJsonArray parts =
            call.body["contents"].toArray().at(0).toObject()["parts"].toArray();
        QVERIFY(parts.at(0).toObject().contains("inline_data"));
        QVERIFY(parts.at(1).toObject().contains("text"));
    }

    void withoutPromptTheImageGoesAlone() {
        FakeGemini gemini;
        Setup s;
        // Clearing the context removes the prompt but keeps the attached file, so the request has
        // one part.
        s.ai.ContextClear();
        QVERIFY(s.ai.Execute());
        QVERIFY(s.waitUntilDone());
        const GeminiCall call = gemini.call(0);
        QCOMPARE(call.partCount, 1);
        QCOMPARE(call.image, s.image);
        QVERIFY(call.prompt.isEmpty());
    }

    // The file is read when it is attached: deleting or changing it afterwards changes nothing,
    // and clearing drops what an earlier request carried.
    void attachedFileIsReadAtOnce() {
        FakeGemini gemini;
        Setup s;
        const QByteArray first = s.image;
        // The file is deleted before Execute, yet the same bytes arrive, because AddFile already
        // read them.
        QVERIFY(QFile::remove(s.folder.file("AI_Input_Upload.jpg")));
        QVERIFY(s.ai.Execute());
        QVERIFY(s.waitUntilDone());
        QCOMPARE(gemini.call(0).image, first);

        QImage other(8, 8, QImage::Format_RGB32);
        other.fill(Qt::green);
        QVERIFY(other.save(s.folder.file("next.png"), "PNG"));
        // After both clears, the second request carries only the new PNG, and its MIME type
        // follows that file.
        s.ai.FilesClear();
        s.ai.ContextClear();
        s.ai.AddFile(s.folder.file("next.png"), CloudAI::FileType::Image);
        QVERIFY(s.ai.Execute());
        QVERIFY(s.waitUntilDone(2));
        const GeminiCall second = gemini.call(1);
        QCOMPARE(second.partCount, 1);
        QCOMPARE(second.image, s.folder.read("next.png"));
        QCOMPARE(second.imageMimeType, QStringLiteral("image/png"));
    }

    // The attached bytes arrive as they were, whatever their length (base64 pads the last
    // one or two bytes of a group of three) and whatever they hold.
    void attachedBytesArriveWhole_data() {
        QTest::addColumn<QByteArray>("bytes");
        // Lengths 0 to 4 cover each base64 remainder: 0 bytes left over needs no padding, 1 needs
        // "==", and 2 needs "=".
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("one byte") << QByteArray("\xff", 1);
        QTest::newRow("two bytes") << QByteArray("\x00\x80", 2);
        QTest::newRow("three bytes") << QByteArray("abc");
        QTest::newRow("four bytes") << QByteArray("\xfb\xff\xbf\x00", 4);
        // For i from 0 to 255, i*7 mod 256 takes every byte value once because 7 is odd. The i/256
        // term shifts the later rounds. 770 bytes leave a remainder of 2, so the encoding ends
        // with one "=".
        QByteArray every;
        for (int i = 0; i < 3 * 256 + 2; ++i)
            every += char(i * 7 + i / 256);
        QTest::newRow("every byte value, 770 bytes") << every;
    }
    void attachedBytesArriveWhole() {
        QFETCH(QByteArray, bytes);
        FakeGemini gemini;
        Setup s;
        s.folder.write("odd.bin", bytes);
        s.ai.FilesClear();
        s.ai.AddFile(s.folder.file("odd.bin"), CloudAI::FileType::Image);
        QVERIFY(s.ai.Execute());
        QVERIFY(s.waitUntilDone());
        const GeminiCall call = gemini.call(0);
        QVERIFY(call.valid);
        QCOMPARE(call.image, bytes);
        // The test also checks the encoded text itself, not just the decoded bytes, so the data
        // must be standard padded base64, as toBase64 gives by default.
        QCOMPARE(call.body["contents"]
                     .toArray()
                     .at(0)
                     .toObject()["parts"]
                     .toArray()
                     .at(0)
                     .toObject()["inline_data"]
                     .toObject()["data"]
                     .toString()
                     .toLatin1(),
                 bytes.toBase64());
    }

    // A missing file throws when it is attached. No FakeGemini is needed because nothing is sent.
    void unreadableFileRaisesWhenAttached() {
        Setup s;
        QVERIFY_THROWS_EXCEPTION(
            platform::Error, s.ai.AddFile(s.folder.file("missing.jpg"), CloudAI::FileType::Image));
    }

    // The reply text is the text parts of the first candidate, joined, exactly as sent.
    void replyTextReachesExecuted_data() {
        QTest::addColumn<QStringList>("parts");
        QTest::addColumn<QString>("expected");
        // Text parts are joined with no separator: "{\"title\":" plus "\"Sea\"}" gives the
        // one-part result.
        QTest::newRow("one part") << QStringList{R"({"title":"Sea"})"} << R"({"title":"Sea"})";
        QTest::newRow("split over parts")
            << QStringList{"{\"title\":", "\"Sea\"}"} << R"({"title":"Sea"})";
        QTest::newRow("prose and lines kept") << QStringList{"Here:\r\n```json\n{\"a\":1}\n```\n"}
                                              << "Here:\r\n```json\n{\"a\":1}\n```\n";
        // A reply with no text parts still counts as a response, with empty text.
        QTest::newRow("no text at all") << QStringList{} << "";
    }
    void replyTextReachesExecuted() {
        QFETCH(QStringList, parts);
        QFETCH(QString, expected);
        FakeGemini gemini(GeminiReply::textParts(parts));
        Setup s;
        QVERIFY(s.ai.Execute());
        QVERIFY(s.waitUntilDone());
        QCOMPARE(s.log.entries.at(0).name, QStringLiteral("Executed"));
        QVERIFY(s.log.entries.at(0).hasResponse);
        QCOMPARE(s.log.entries.at(0).text, expected);
    }

    void thoughtPartsAreNotTheReply() {
        // The first candidate's part flagged thought must be left out, and the second candidate
        // must be ignored, so only the JSON part remains.
        const QByteArray body = "{\"candidates\":[{\"content\":{\"role\":\"model\",\"parts\":["
                                "{\"text\":\"thinking about boats\",\"thought\":true},"
                                "{\"text\":\"{\\\"title\\\":\\\"Boat\\\"}\"}]}},"
                                "{\"content\":{\"parts\":[{\"text\":\"second candidate\"}]}}]}";
        FakeGemini gemini(GeminiReply::raw(200, body));
        Setup s;
        QVERIFY(s.ai.Execute());
        QVERIFY(s.waitUntilDone());
        QCOMPARE(s.log.entries.at(0).text, QStringLiteral(R"({"title":"Boat"})"));
    }

    // Every way a request can end: the status Executed reports, whether a reply came with it,
    // and whether it counts as a success.
    void outcomes_data() {
        QTest::addColumn<GeminiReply>("reply");
        QTest::addColumn<int>("readTimeoutMs");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("hasResponse");
        QTest::addColumn<bool>("success");
        // The read timeout is long enough for every reply that does come. Only the "never answers"
        // row shortens it.
        const int patient = 60000;
        const QByteArray wrapped = FakeGemini::wrap({R"({"title":"A"})"});
        QTest::newRow("200") << GeminiReply::text(R"({"title":"A"})") << patient << 200 << true
                             << true;
        QTest::newRow("201") << GeminiReply::raw(201, wrapped) << patient << 201 << true << true;
        QTest::newRow("202") << GeminiReply::raw(202, wrapped) << patient << 202 << true << true;
        // A 203 reply is parsed into a response but is not a success. The rows show success only
        // for 200, 201, 202 and 204.
        QTest::newRow("203 is no success")
            << GeminiReply::raw(203, wrapped) << patient << 203 << true << false;
        // A 204 reply has no body and so no response, but it still counts as a success.
        QTest::newRow("204") << GeminiReply::raw(204, QByteArray()) << patient << 204 << false
                             << true;
        // A 200 reply whose body is not a Gemini answer gives no response, yet the status alone
        // still makes it a success.
        QTest::newRow("200 that is no Gemini answer")
            << GeminiReply::raw(200, "<html>busy</html>") << patient << 200 << false << true;
        QTest::newRow("400 bad key") << GeminiReply::error(400) << patient << 400 << false << false;
        QTest::newRow("429") << GeminiReply::error(429) << patient << 429 << false << false;
        QTest::newRow("500") << GeminiReply::error(500) << patient << 500 << false << false;
        QTest::newRow("503") << GeminiReply::error(503) << patient << 503 << false << false;
        // Failures below HTTP, such as a reset, a truncated body or a timeout, report status 0.
        QTest::newRow("connection reset") << GeminiReply::reset() << patient << 0 << false << false;
        QTest::newRow("body cut off")
            << GeminiReply::cutOff(R"({"title":"A long title"})") << patient << 0 << false << false;
        // With 300 ms to read and no answer coming, the read timeout ends the request with status
        // 0.
        QTest::newRow("never answers") << GeminiReply::never() << 300 << 0 << false << false;
    }
    void outcomes() {
        QFETCH(GeminiReply, reply);
        QFETCH(int, readTimeoutMs);
        QFETCH(int, status);
        QFETCH(bool, hasResponse);
        QFETCH(bool, success);
        FakeGemini gemini(reply);
        Setup s;
        s.ai.settings.readTimeoutMs = readTimeoutMs;

        QVERIFY(s.ai.Execute());
        QVERIFY(s.waitUntilDone());

        // One request gives exactly these three events, in this order.
        QCOMPARE(s.log.names(), (QStringList{"Executed", "RequestComplete", "RequestsComplete"}));
        const auto& executed = s.log.entries.at(0);
        QCOMPARE(executed.status, status);
        QCOMPARE(executed.hasResponse, hasResponse);
        QCOMPARE(s.log.entries.at(1).status, status);
        QCOMPARE(s.log.entries.at(1).success, success);
        for (const auto& entry : s.log.entries)
            QVERIFY2(entry.onOwnerThread, qPrintable(entry.name));
        // After the last event, no request is left pending.
        QCOMPARE(s.ai.pendingRequests(), 0);
    }

    // A request that gets no answer is never sent again by itself, whether the service drops
    // the connection at once or after an earlier answer kept it open: the service sees one
    // request per Execute, each on a connection of its own, and the failure is reported as
    // status 0 with the reason, not as a success.
    void aDroppedRequestIsNotSentAgain_data() {
        QTest::addColumn<bool>("answeredBefore");
        QTest::addColumn<GeminiReply>("drop");
        QTest::newRow("closed after reading") << false << GeminiReply::closed();
        QTest::newRow("reset after reading") << false << GeminiReply::reset();
        QTest::newRow("closed after reading, earlier answer kept alive")
            << true << GeminiReply::closed();
        QTest::newRow("reset after reading, earlier answer kept alive")
            << true << GeminiReply::reset();
    }
    void aDroppedRequestIsNotSentAgain() {
        QFETCH(bool, answeredBefore);
        QFETCH(GeminiReply, drop);
        // "spare" is served only once the queued replies run out. If it shows up in the log, a
        // dropped request was sent again.
        FakeGemini gemini(GeminiReply::text("spare"));
        if (answeredBefore)
            gemini.enqueue(GeminiReply::text("first").keepingAlive());
        gemini.enqueue(drop);
        Setup s;
        const int requests = answeredBefore ? 2 : 1;
        for (int i = 0; i < requests; ++i) {
            QVERIFY(s.ai.Execute());
            QVERIFY(s.waitUntilDone(i + 1));
        }

        QCOMPARE(gemini.requestCount(), requests);
        QCOMPARE(gemini.connectionCount(), requests);
        // The failed request is the last one. Each earlier finished request added three entries,
        // so with two requests its Executed entry is at index 3.
        const auto& executed = s.log.entries.at(3 * (requests - 1));
        QCOMPARE(executed.name, QStringLiteral("Executed"));
        QCOMPARE(executed.status, 0);
        QVERIFY(!executed.hasResponse);
        // The reason must be a real message, not empty and not the generic "Unknown error".
        QVERIFY2(!executed.httpResult.isEmpty() &&
                     executed.httpResult != QStringLiteral("Unknown error"),
                 qPrintable(executed.httpResult));
        QVERIFY(!s.log.entries.at(3 * (requests - 1) + 1).success);
        // The spare answer was never asked for.
        QVERIFY(!s.log.names().isEmpty());
        for (const auto& entry : s.log.entries)
            QVERIFY(entry.text != QStringLiteral("spare"));
    }

    // Over HTTPS, as with the real service: the answer comes, and a dropped request is not
    // sent again there either.
    void overHttps_data() {
        QTest::addColumn<GeminiReply>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("answered") << GeminiReply::text(R"({"title":"Secure"})") << 200
                                  << R"({"title":"Secure"})";
        QTest::newRow("closed after reading") << GeminiReply::closed() << 0 << "";
        QTest::newRow("reset after reading") << GeminiReply::reset() << 0 << "";
    }
    void overHttps() {
        QFETCH(GeminiReply, reply);
        QFETCH(int, status);
        QFETCH(QString, text);
        TrustFakeTls trust;
        FakeGemini gemini(GeminiReply::text("spare"), FakeHttpServer::Transport::Tls);
        gemini.enqueue(reply);
        QVERIFY(gemini.baseUrl().scheme() == QStringLiteral("https"));
        Setup s;
        QVERIFY(s.ai.Execute());
        QVERIFY(s.waitUntilDone());
        QCOMPARE(gemini.requestCount(), 1);
        // If the status does not match, the reason text is printed.
        QVERIFY2(s.log.entries.at(0).status == status, qPrintable(s.log.entries.at(0).httpResult));
        QCOMPARE(s.log.entries.at(0).text, text);
        QCOMPARE(gemini.call(0).apiKey, QByteArray("test-key-123"));
        QCOMPARE(gemini.call(0).image, s.image);
    }

    // A redirection to the same service is followed (the key stays with that origin): 307
    // and 308 repeat the POST with its body, the older codes fetch the new place as browsers
    // do. A redirection to another origin is not followed and reported as its status.
    void redirections_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<bool>("withBody");
        // 307 and 308 must repeat the POST with the same body. 301, 302 and 303 switch to GET
        // without a body.
        QTest::newRow("307") << 307 << QByteArray("POST") << true;
        QTest::newRow("308") << 308 << QByteArray("POST") << true;
        QTest::newRow("301") << 301 << QByteArray("GET") << false;
        QTest::newRow("302") << 302 << QByteArray("GET") << false;
        QTest::newRow("303") << 303 << QByteArray("GET") << false;
    }
    void redirections() {
        QFETCH(int, status);
        QFETCH(QByteArray, method);
        QFETCH(bool, withBody);
        FakeGemini gemini(GeminiReply::text(R"({"title":"Moved"})"));
        // The first reply redirects to a path on the same origin. The default reply then answers
        // the followed request.
        gemini.enqueue(GeminiReply::moved(status, "/v1beta/models/elsewhere:generateContent"));
        Setup s;
        QVERIFY(s.ai.Execute());
        QVERIFY(s.waitUntilDone());
        QCOMPARE(gemini.requestCount(), 2);
        const FakeHttpRequest second = gemini.requests().at(1);
        QCOMPARE(second.method, method);
        QCOMPARE(second.path, QByteArray("/v1beta/models/elsewhere:generateContent"));
        // On the same origin, the key goes with the followed request.
        QCOMPARE(second.headers.value("x-goog-api-key"), QByteArray("test-key-123"));
        QCOMPARE(second.body == gemini.requests().at(0).body, withBody);
        // Executed reports the final answer's 200 and text, not the redirect status.
        QCOMPARE(s.log.entries.at(0).status, 200);
        QCOMPARE(s.log.entries.at(0).text, QStringLiteral(R"({"title":"Moved"})"));

        // Another origin (here another port) never sees the request or the key.
        FakeHttpServer other([](const FakeHttpRequest&) { return FakeHttpResponse::json("{}"); });
        gemini.enqueue(GeminiReply::moved(status, other.baseUrl().toString().toUtf8() + "/x"));
        QVERIFY(s.ai.Execute());
        QVERIFY(s.waitUntilDone(2));
        // Three requests in total: two from the first Execute and one from this one, which is not
        // followed.
        QCOMPARE(gemini.requestCount(), 3);
        QCOMPARE(other.requestCount(), 0);
        // Index 3 is the second Execute's Executed entry. It reports the redirect status itself,
        // and its RequestComplete at index 4 is no success.
        QVERIFY2(s.log.entries.at(3).status == status, qPrintable(s.log.entries.at(3).httpResult));
        QVERIFY(!s.log.entries.at(4).success);
    }

    // A slow model is waited for as long as the read time-out allows: the connect time-out
    // ends once the connection stands.
    void connectTimeoutDoesNotCutTheWaitForTheAnswer() {
        // The answer comes after 3000 ms, longer than the 1000 ms connect timeout. If that timeout
        // covered the whole exchange, this request would fail.
        FakeGemini gemini(GeminiReply::text(R"({"title":"Slow"})").after(3000));
        Setup s;
        s.ai.settings.connectTimeoutMs = 1000;
        s.ai.settings.readTimeoutMs = 60000;
        QVERIFY(s.ai.Execute());
        QVERIFY(s.waitUntilDone());
        QCOMPARE(s.log.entries.at(0).status, 200);
        QCOMPARE(s.log.entries.at(0).text, QStringLiteral(R"({"title":"Slow"})"));
    }

    // With two requests out, RequestsComplete comes once, after the last one.
    void requestsCompleteWhenNoneIsLeft() {
        FakeGemini gemini;
        // Held-back replies wait until release, and heldCount counts the requests waiting at the
        // fake.
        gemini.enqueue(GeminiReply::text("one").heldBack());
        gemini.enqueue(GeminiReply::text("two").heldBack());
        Setup s;
        QVERIFY(s.ai.Execute());
        QVERIFY(s.ai.Execute());
        QCOMPARE(s.ai.pendingRequests(), 2);
        // Both requests must reach the fake before anything is released, so both are out at the
        // same time.
        QVERIFY(QTest::qWaitFor([&] { return gemini.heldCount() == 2; }, 60000));
        gemini.release();
        QVERIFY(QTest::qWaitFor([&] { return s.log.count("RequestComplete") == 1; }, 60000));
        QCOMPARE(gemini.heldCount(), 1);
        // With one request still pending, RequestsComplete must not fire yet.
        QCOMPARE(s.log.count("RequestsComplete"), 0);
        QCOMPARE(s.ai.pendingRequests(), 1);
        gemini.release();
        QVERIFY(s.waitUntilDone(2));
        // RequestsComplete appears only once, after the second request's two events.
        QCOMPARE(s.log.names(), (QStringList{"Executed", "RequestComplete", "Executed",
                                             "RequestComplete", "RequestsComplete"}));
        QCOMPARE(s.log.entries.at(0).text, QStringLiteral("one"));
        QCOMPARE(s.log.entries.at(2).text, QStringLiteral("two"));
    }

    // Without a key nothing is sent and no event follows; the next request with a key is the
    // only one the service sees.
    void noKeyRefusesAndSendsNothing_data() {
        QTest::addColumn<QString>("key");
        QTest::newRow("empty") << "";
        // A key made only of blanks counts as no key.
        QTest::newRow("blanks only") << "  \t ";
    }
    void noKeyRefusesAndSendsNothing() {
        QFETCH(QString, key);
        FakeGemini gemini;
        Setup s;
        s.ai.settings.geminiApiKey = key;
        try {
            // Execute must throw. If it returns, QFAIL ends the test.
            s.ai.Execute();
            QFAIL("Execute did not refuse");
        } catch (const platform::Error& error) {
            QCOMPARE(error.message(), QStringLiteral("No API key for service specified"));
        }
        // The refused attempt leaves nothing pending.
        QCOMPARE(s.ai.pendingRequests(), 0);

        s.ai.settings.geminiApiKey = QStringLiteral("k");
        QVERIFY(s.ai.Execute());
        QVERIFY(s.waitUntilDone());
        // The fake sees only the request made with a key, and the logged events belong to that
        // request alone.
        QCOMPARE(gemini.requestCount(), 1);
        QCOMPARE(s.log.count("Executed"), 1);
        QCOMPARE(s.log.count("RequestsComplete"), 1);
    }

    // A key pasted with a line break or blanks around it still makes one clean header.
    void keyIsSentOnOneLine() {
        FakeGemini gemini;
        Setup s;
        // The key has a leading blank, an embedded CRLF and header line, and a trailing LF.
        s.ai.settings.geminiApiKey = QStringLiteral(" abc-123\r\nX-Injected: yes\n");
        QVERIFY(s.ai.Execute());
        QVERIFY(s.waitUntilDone());
        const FakeHttpRequest request = gemini.requests().at(0);
        QVERIFY(!request.headers.contains("x-injected"));
        // All blanks, CRs and LFs are removed, even the one after the colon, which leaves a single
        // header value and no x-injected header.
        QCOMPARE(request.headers.value("x-goog-api-key"), QByteArray("abc-123X-Injected:yes"));
    }

    void baseAddressWithTrailingSlash() {
        FakeGemini gemini;
        // QM_GEMINI_BASE_URL points the component at the fake. The extra trailing slash must not
        // double the slash in the path.
        qputenv("QM_GEMINI_BASE_URL", gemini.baseUrl().toString().toUtf8() + "/");
        Setup s;
        QVERIFY(s.ai.Execute());
        QVERIFY(s.waitUntilDone());
        QCOMPARE(gemini.call(0).path,
                 QByteArray("/v1beta/models/gemini-3.5-flash:generateContent"));
    }

    void googleIsTheDefaultAddress() {
        // The variable is saved, unset so the built-in address applies, and restored afterwards if
        // it was set.
        const QByteArray saved = qgetenv("QM_GEMINI_BASE_URL");
        qunsetenv("QM_GEMINI_BASE_URL");
        CloudAI ai;
        QCOMPARE(ai.endpoint().toString(),
                 QStringLiteral("https://generativelanguage.googleapis.com/v1beta/models/"
                                "gemini-3.5-flash:generateContent"));
        if (!saved.isEmpty())
            qputenv("QM_GEMINI_BASE_URL", saved);
    }

    // A component that goes away with a request out fires nothing afterwards.
    void destroyedWithARequestOut() {
        FakeGemini gemini(GeminiReply::text("late").heldBack());
        TestFolder folder;
        folder.write("a.jpg", smallJpeg());
        // A unique_ptr lets the test destroy the component while its request is still held at the
        // fake.
        auto ai = std::make_unique<CloudAI>();
        int events = 0;
        // Both lambdas count into the same number, so any late Executed or RequestsComplete raises
        // it.
        QObject::connect(ai.get(), &CloudAI::Executed, [&events] { ++events; });
        QObject::connect(ai.get(), &CloudAI::RequestsComplete, [&events] { ++events; });
        ai->settings.geminiApiKey = QStringLiteral("k");
        ai->AddFile(folder.file("a.jpg"), CloudAI::FileType::Image);
        QVERIFY(ai->Execute());
        QVERIFY(QTest::qWaitFor([&] { return gemini.heldCount() == 1; }, 60000));
        // The component is destroyed before the reply is released. Releasing it and processing
        // events must then fire nothing.
        ai.reset();
        gemini.release();
        QCoreApplication::processEvents();
        QCOMPARE(events, 0);
    }
};

QTEST_MAIN(TestCloudAI)
#include "tst_cloud_ai.moc"
