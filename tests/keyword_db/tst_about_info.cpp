// The about window: version, links, and the info text fetched from a local server.
#include "FakeHttpServer.h"
#include "ProgramFixture.h"
#include "RecordingShell.h"

#include "keyword_db/AboutUnit.h"
#include "platform/widgets/LinkLabel.h"
#include "platform/widgets/Memo.h"

#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSemaphore>
#include <QStringEncoder>
#include <QTest>

namespace {
// Set in the memo before a download, so an answer that must change nothing can be told apart from
// one that clears the memo.
const QString kEarlier = QStringLiteral("earlier text");

void pointInfoAt(const QString& address) {
    qputenv("QM_INFO_URL", address.toUtf8());
}

QString memoText() {
    return AboutFrm->findChild<platform::Memo*>(QStringLiteral("memoInfo"))->toPlainText();
}

// Waits up to 60 s for every download to end. cleanup calls it so that no download of one test can
// write into the next.
void waitForDownloads() {
    QTRY_COMPARE_WITH_TIMEOUT(TAboutFrm::downloadsRunning(), 0, 60000);
}

// Holds a server's answer back until the test lets it go (and always before the server ends).
class Gate {
public:
    // Blocks the server's answering thread until open is called.
    void wait() { m_semaphore.acquire(); }
    void open() {
        if (!m_opened.exchange(true))
            m_semaphore.release(1000);
    }

private:
    QSemaphore m_semaphore;
    std::atomic<bool> m_opened{false};
};

// Maps the data table's mode names; any other name answers normally.
FakeHttpResponse::Mode modeOf(const QString& name) {
    if (name == QLatin1String("cut"))
        return FakeHttpResponse::Mode::CutOff;
    if (name == QLatin1String("reset"))
        return FakeHttpResponse::Mode::Reset;
    return FakeHttpResponse::Mode::Answer;
}
} // namespace

class TestAboutInfo : public QObject {
    Q_OBJECT
private slots:
    // Starts each test without an address, so a test that sets none makes no request.
    void init() { pointInfoAt(QString()); }
    void cleanup() {
        waitForDownloads();
        pointInfoAt(QString());
    }

    void windowShowsVersionAndOpensItsLinks() {
        ProgramFixture program;
        // The shell records the targets the window asks to open, so clicks can be checked without
        // opening anything.
        RecordingShell shell;
        program.create();
        AboutFrm->show();
        QCOMPARE(AboutFrm->findChild<QLabel*>(QStringLiteral("cxLabel1"))->text(),
                 QStringLiteral("v1.02 x64"));
        auto* site = AboutFrm->findChild<platform::LinkLabel*>(QStringLiteral("LinkLabel1"));
        auto* mail = AboutFrm->findChild<platform::LinkLabel*>(QStringLiteral("LinkLabel2"));
        QCOMPARE(site->text(), QStringLiteral("Quillmark webpage"));
        QCOMPARE(mail->text(), TAboutFrm::supportAddress());
        QTest::mouseClick(site, Qt::LeftButton);
        QTest::mouseClick(mail, Qt::LeftButton);
        // The mail link is opened with a mailto: prefix before the support address.
        QCOMPARE(shell.targets,
                 QStringList({TAboutFrm::productPage(), "mailto:" + TAboutFrm::supportAddress()}));
        QVERIFY(AboutFrm->findChild<platform::Memo*>(QStringLiteral("memoInfo"))->isReadOnly());

        // Without an address no request is made and the memo stays empty.
        waitForDownloads();
        QVERIFY(memoText().isEmpty());
        // The button closes the window without showing any message box.
        AboutFrm->findChild<QPushButton*>(QStringLiteral("cxButton1"))->click();
        QVERIFY(!AboutFrm->isVisible());
        QVERIFY(program.dialogs.boxes.isEmpty());
    }

    // What each answer does to a memo that already shows an earlier text.
    void infoAnswers_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("shown"); // empty: the earlier text stays
        // Valid UTF-8 with no charset is read as UTF-8, and both CR LF and a lone CR become line
        // ends.
        QTest::newRow("utf-8 without charset")
            << 200 << QByteArray("text/plain") << QByteArray("Grüße\r\nzweite Zeile\rdritte")
            << "answer" << QStringLiteral("Grüße\nzweite Zeile\ndritte");
        QTest::newRow("latin-1") << 200 << QByteArray("text/plain; charset=ISO-8859-1")
                                 << QByteArray("caf\xe9") << "answer" << QStringLiteral("café");
        QTest::newRow("windows-1252 quoted")
            << 200 << QByteArray("text/plain; charset=\"Windows-1252\"") << QByteArray("\x80 5")
            << "answer" << QStringLiteral("€ 5");
        QStringEncoder utf16(QStringEncoder::Utf16LE);
        QTest::newRow("utf-16le") << 200 << QByteArray("text/plain;charset=utf-16le")
                                  << QByteArray(utf16.encode(QStringLiteral("Ωmega"))) << "answer"
                                  << QStringLiteral("Ωmega");
        // Without a charset, invalid bytes become U+FFFD instead of falling back to another
        // encoding.
        QTest::newRow("not utf-8, no charset")
            << 200 << QByteArray("text/plain") << QByteArray("caf\xe9") << "answer"
            << QStringLiteral("caf\uFFFD");
        // An unknown charset shows nothing, and the earlier text stays.
        QTest::newRow("unknown charset") << 200 << QByteArray("text/plain; charset=x-nobody")
                                         << QByteArray("text") << "answer" << QString();
        QTest::newRow("404") << 404 << QByteArray("text/plain") << QByteArray("Not found")
                             << "answer" << QString();
        QTest::newRow("500") << 500 << QByteArray("text/plain") << QByteArray("Broken") << "answer"
                             << QString();
        QTest::newRow("cut off") << 200 << QByteArray("text/plain")
                                 << QByteArray("a body that never arrives whole") << "cut"
                                 << QString();
        QTest::newRow("reset") << 200 << QByteArray("text/plain") << QByteArray("x") << "reset"
                               << QString();
        // A 10 MB body is not shown, and the earlier text stays.
        QTest::newRow("10 MB") << 200 << QByteArray("text/plain")
                               << QByteArray(10 * 1024 * 1024, 'x') << "answer" << QString();
    }
    void infoAnswers() {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, mode);
        QFETCH(QString, shown);
        FakeHttpServer server([&](const FakeHttpRequest&) {
            FakeHttpResponse response = FakeHttpResponse::text(body, contentType, status);
            response.mode = modeOf(mode);
            return response;
        });
        ProgramFixture program;
        program.create();
        // The memo is filled and the address set before show, because showing the window is what
        // starts the download.
        AboutFrm->findChild<platform::Memo*>(QStringLiteral("memoInfo"))->setPlainText(kEarlier);
        pointInfoAt(server.baseUrl().toString() + QStringLiteral("/info.txt"));
        AboutFrm->show();
        waitForDownloads();

        QCOMPARE(memoText(), shown.isEmpty() ? kEarlier : shown);
        // The client may try once more after a connection closed without a word.
        QVERIFY(server.requestCount() == 1 || mode == QLatin1String("reset"));
        // Even when the client sends a second request after a reset, the first request must look
        // the same.
        const FakeHttpRequest request = server.requests().first();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.path, QByteArray("/info.txt"));
        QCOMPARE(request.headers.value("user-agent"),
                 QByteArray("Mozilla/5.0 (Windows NT 10.0; Win64; x64) Chrome/120.0.0.0"));
        QVERIFY(program.dialogs.boxes.isEmpty());
    }

    // A 302 with a relative Location is followed, which takes two requests in all.
    void redirectIsFollowed() {
        FakeHttpServer server([](const FakeHttpRequest& request) {
            if (request.path == "/old") {
                FakeHttpResponse moved = FakeHttpResponse::text("", "text/plain", 302);
                moved.headers.insert("Location", "/new");
                return moved;
            }
            return FakeHttpResponse::text("moved here", "text/plain; charset=utf-8");
        });
        ProgramFixture program;
        program.create();
        pointInfoAt(server.baseUrl().toString() + QStringLiteral("/old"));
        AboutFrm->show();
        waitForDownloads();
        QCOMPARE(memoText(), QStringLiteral("moved here"));
        QCOMPARE(server.requestCount(), 2);
    }

    void longTextStartsAtTheTop() {
        QByteArray text;
        for (int i = 1; i <= 300; ++i)
            text += "Info line " + QByteArray::number(i) + "\r\n";
        FakeHttpServer server(
            [&](const FakeHttpRequest&) { return FakeHttpResponse::text(text, "text/plain"); });
        ProgramFixture program;
        program.create();
        auto* memo = AboutFrm->findChild<platform::Memo*>(QStringLiteral("memoInfo"));
        // The window is shown while no address is set, so this showing starts no download.
        AboutFrm->show();
        // The memo is filled with the same lines and scrolled to the end, so a reset of caret and
        // scroll is visible afterwards.
        memo->setPlainText(QString::fromLatin1(text) + QStringLiteral("old end"));
        memo->moveCursor(QTextCursor::End);
        memo->verticalScrollBar()->setValue(memo->verticalScrollBar()->maximum());
        QVERIFY(memo->verticalScrollBar()->value() > 0);

        pointInfoAt(server.baseUrl().toString());
        // Closing and showing again with an address set starts the download.
        AboutFrm->close();
        AboutFrm->show();
        waitForDownloads();
        QVERIFY(memo->toPlainText().startsWith(QStringLiteral("Info line 1\nInfo line 2\n")));
        QCOMPARE(memo->textCursor().position(), 0);
        QVERIFY(!memo->textCursor().hasSelection());
        // After new text arrives, the caret, selection and scroll bar all return to the top.
        QCOMPARE(memo->verticalScrollBar()->value(), 0);
    }

    // Two quick showings: the download that completes last wins, even when it started first
    // and its window was closed meanwhile.
    void laterShowingCompletingFirst() {
        // shared_ptr keeps the gate alive for the server's answering thread and the scope guard
        // alike.
        const auto gate = std::make_shared<Gate>();
        FakeHttpServer slow([gate](const FakeHttpRequest&) {
            gate->wait();
            return FakeHttpResponse::text("from the first showing", "text/plain");
        });
        FakeHttpServer quick([](const FakeHttpRequest&) {
            return FakeHttpResponse::text("from the second showing", "text/plain");
        });
        // Let the slow server go before it is shut down, however the test ends.
        const auto opener = qScopeGuard([gate] { gate->open(); });
        ProgramFixture program;
        program.create();

        pointInfoAt(slow.baseUrl().toString());
        AboutFrm->show();
        // Waiting for the request ensures the first download has started before the second
        // showing.
        QTRY_COMPARE_WITH_TIMEOUT(slow.requestCount(), 1, 30000);
        AboutFrm->close();
        pointInfoAt(quick.baseUrl().toString());
        AboutFrm->show();
        QTRY_COMPARE_WITH_TIMEOUT(memoText(), QStringLiteral("from the second showing"), 30000);
        // The first download is still held back by its server.
        QTRY_COMPARE_WITH_TIMEOUT(TAboutFrm::downloadsRunning(), 1, 30000);
        QCOMPARE(memoText(), QStringLiteral("from the second showing"));

        AboutFrm->close();
        gate->open();
        waitForDownloads();
        // The held download completes last and replaces the text even though its window is closed.
        QCOMPARE(memoText(), QStringLiteral("from the first showing"));
        QVERIFY(!AboutFrm->isVisible());
    }

    void neverAnsweringServerLeavesTheWindowUsable() {
        // Held in a unique_ptr so the server can be destroyed in mid-test, ending the connection
        // without an answer.
        auto server = std::make_unique<FakeHttpServer>(
            [](const FakeHttpRequest&) { return FakeHttpResponse::silent(); });
        ProgramFixture program;
        program.create();
        AboutFrm->findChild<platform::Memo*>(QStringLiteral("memoInfo"))->setPlainText(kEarlier);
        pointInfoAt(server->baseUrl().toString());
        AboutFrm->show();
        QTRY_COMPARE_WITH_TIMEOUT(server->requestCount(), 1, 30000);
        QVERIFY(AboutFrm->isVisible());
        AboutFrm->findChild<QPushButton*>(QStringLiteral("cxButton1"))->click();
        QVERIFY(!AboutFrm->isVisible());
        // Closing the window does not end its download.
        QCOMPARE(TAboutFrm::downloadsRunning(), 1);

        // The connection ends without an answer: nothing changes, nothing is shown.
        server.reset();
        waitForDownloads();
        QCOMPARE(memoText(), kEarlier);
        QVERIFY(program.dialogs.boxes.isEmpty());
    }

    // The program ends while a download still waits for its answer: the download ends with
    // the windows, there and then, and lets go of its connection.
    void endingTheProgramEndsARunningDownload() {
        // The server outlives the fixture's block, so it can see the connection close.
        FakeHttpServer server([](const FakeHttpRequest&) { return FakeHttpResponse::silent(); });
        {
            ProgramFixture program;
            program.create();
            pointInfoAt(server.baseUrl().toString());
            AboutFrm->show();
            QTRY_COMPARE_WITH_TIMEOUT(server.requestCount(), 1, 30000);
            AboutFrm->close();
            QCOMPARE(TAboutFrm::downloadsRunning(), 1);
            QCOMPARE(server.closedConnectionCount(), 0);
        }
        // QCOMPARE rather than QTRY: the download must be gone at once when the fixture ends.
        QCOMPARE(TAboutFrm::downloadsRunning(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(server.closedConnectionCount(), 1, 30000);
        QCOMPARE(server.requestCount(), 1);
    }
};

// QTEST_MAIN creates the application object and runs every private slot.
QTEST_MAIN(TestAboutInfo)
#include "tst_about_info.moc"
