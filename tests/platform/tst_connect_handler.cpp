// A handler connected with connectHandler runs the way the event loop runs one: an error that
// escapes it reaches the default error box, and the handlers connected after it still run.
#include "platform/core/Error.h"
#include "platform/core/HandlerGuard.h"

#include "ScriptedDialogs.h"

#include <QObject>
#include <QStringList>
#include <QTest>

#include <memory>
#include <stdexcept>

using platform::BoxKind;
using platform::connectHandler;

namespace {

// Declares signals only. The tests drive handlers by emitting them: clicked has no arguments,
// changed has two and keyPress has one passed by reference.
class Sender : public QObject {
    Q_OBJECT
signals:
    void clicked();
    void changed(int value, const QString& text);
    // The key is passed by non-const reference, so a handler's change reaches both later handlers
    // and the variable the emitter passed in.
    void keyPress(QChar& key);
};

// Writes down what its handlers saw; `failWith` makes the failing ones raise.
class Receiver : public QObject {
    Q_OBJECT
public:
    // The log is not owned; the caller's list must outlive the receiver.
    explicit Receiver(QStringList* log) : m_log(log) {}

    void click() { *m_log << QStringLiteral("click"); }
    // Logs before raising, so the expected log proves the handler ran even though it failed.
    void failingClick() {
        *m_log << QStringLiteral("failing click");
        raise();
    }
    void change(int value, const QString& text) {
        *m_log << QStringLiteral("change %1 %2").arg(value).arg(text);
    }
    void changeValue(int value) { *m_log << QStringLiteral("value %1").arg(value); }
    void failingChangeValue(int value) {
        *m_log << QStringLiteral("failing value %1").arg(value);
        raise();
    }
    // Changes the key in place through the reference.
    void upperCase(QChar& key) { key = key.toUpper(); }

    // failWith chooses the exception: "platform" throws platform::Error, "standard" throws
    // std::runtime_error, and any other text throws the int 42, which the tests expect to show as
    // "Unknown error".
    void raise() {
        if (failWith == QLatin1String("platform"))
            throw platform::Error(QStringLiteral("Cannot open the file."));
        if (failWith == QLatin1String("standard"))
            throw std::runtime_error("out of range");
        throw 42;
    }

    // Defaults to "platform", so a receiver whose failWith is never set raises platform::Error.
    QString failWith = QStringLiteral("platform");

private:
    QStringList* m_log;
};

} // namespace

// Each private slot is one test, and a slot whose name ends in _data supplies the rows its
// namesake runs once per row. Every test builds its own Sender, Receiver and ScriptedDialogs on
// the stack, so nothing is shared between rows.
class TestConnectHandler : public QObject {
    Q_OBJECT
private slots:
    // The failing handler comes first; the one after it must still run, and the user sees the
    // error's own text in the default error box, once.
    void errorReachesErrorBoxAndNextHandlerRuns_data() {
        // shape chooses how the failing handler is connected, failWith is handed to the receiver,
        // and boxText and log are the expected error-box text and handler log.
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QString>("failWith");
        QTest::addColumn<QString>("boxText");
        QTest::addColumn<QStringList>("log");
        const QString fileError = QStringLiteral("Cannot open the file.");
        // "member" connects failingClick, which takes none of changed's arguments, so its log
        // entry carries no value; "click" and "change 7 seven" come from the two handlers
        // connected after it.
        QTest::newRow("member function, no arguments")
            << "member"
            << "platform" << fileError << QStringList{"failing click", "click", "change 7 seven"};
        // failingChangeValue takes only the int, so the 7 from the emit shows in its entry.
        QTest::newRow("member function, fewer arguments than the signal")
            << "member fewer"
            << "platform" << fileError << QStringList{"failing value 7", "click", "change 7 seven"};
        QTest::newRow("lambda") << "lambda"
                                << "platform" << fileError
                                << QStringList{"failing click", "click", "change 7 seven"};
        QTest::newRow("lambda, all arguments")
            << "lambda all"
            << "platform" << fileError << QStringList{"failing value 7", "click", "change 7 seven"};
        QTest::newRow("standard exception")
            << "member"
            << "standard"
            << "out of range" << QStringList{"failing click", "click", "change 7 seven"};
        // "other" makes raise throw 42, which is neither error type, so the box shows "Unknown
        // error".
        QTest::newRow("anything else thrown")
            << "lambda"
            << "other"
            << "Unknown error" << QStringList{"failing click", "click", "change 7 seven"};
    }
    void errorReachesErrorBoxAndNextHandlerRuns() {
        QFETCH(QString, shape);
        QFETCH(QString, failWith);
        QFETCH(QString, boxText);
        QFETCH(QStringList, log);
        // Created before any handler is connected, so it exists when a raised error reaches the
        // box; boxes and boxTexts are read at the end.
        ScriptedDialogs dialogs;
        QStringList seen;
        Sender sender;
        Receiver receiver(&seen);
        receiver.failWith = failWith;
        // r is passed both as the context object and into the lambdas' captures.
        Receiver* r = &receiver;
        // The failing handler is connected first, so the test can show that the handlers connected
        // after it still run.
        if (shape == QLatin1String("member"))
            connectHandler(&sender, &Sender::changed, r, &Receiver::failingClick);
        else if (shape == QLatin1String("member fewer"))
            connectHandler(&sender, &Sender::changed, r, &Receiver::failingChangeValue);
        else if (shape == QLatin1String("lambda"))
            connectHandler(&sender, &Sender::changed, r, [r] { r->failingClick(); });
        else
            connectHandler(&sender, &Sender::changed, r,
                           [r](int value, const QString&) { r->failingChangeValue(value); });
        connectHandler(&sender, &Sender::changed, r, &Receiver::click);
        connectHandler(&sender, &Sender::changed, r, &Receiver::change);

        // One emit runs all three handlers in the order they were connected.
        emit sender.changed(7, QStringLiteral("seven"));

        QCOMPARE(seen, log);
        // One error box holding the error's own text, and boxes.size() of 1 rules out any other
        // box.
        QCOMPARE(dialogs.boxTexts(BoxKind::Error), QStringList{boxText});
        QCOMPARE(dialogs.boxes.size(), 1);
    }

    // A handler that does not fail shows no box, and takes as many of the signal's leading
    // arguments as it declares.
    void handlerTakesTheLeadingArguments_data() {
        // taken is how many of changed's leading arguments the connected handler declares.
        QTest::addColumn<int>("taken");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << 0 << "click";
        QTest::newRow("first only") << 1 << "value 3";
        QTest::newRow("both") << 2 << "change 3 three";
    }
    void handlerTakesTheLeadingArguments() {
        QFETCH(int, taken);
        QFETCH(QString, expected);
        ScriptedDialogs dialogs;
        QStringList seen;
        Sender sender;
        Receiver receiver(&seen);
        // For changed(3, "three"), 0 picks click ("click"), 1 picks changeValue ("value 3") and 2
        // picks change ("change 3 three").
        if (taken == 0)
            connectHandler(&sender, &Sender::changed, &receiver, &Receiver::click);
        else if (taken == 1)
            connectHandler(&sender, &Sender::changed, &receiver, &Receiver::changeValue);
        else
            connectHandler(&sender, &Sender::changed, &receiver, &Receiver::change);

        emit sender.changed(3, QStringLiteral("three"));

        QCOMPARE(seen, QStringList{expected});
        // A handler that does not fail must leave no box at all.
        QVERIFY(dialogs.boxes.isEmpty());
    }

    // A key handler may change or discard the key: the next handler sees the key as the one
    // before left it, and so does the control that raised the event.
    void referenceArgumentPassesFromHandlerToHandler() {
        ScriptedDialogs dialogs;
        QStringList seen;
        Sender sender;
        Receiver receiver(&seen);
        // Runs in this order: uppercase, record, then clear a 'Q'. For 'a' that gives 'A', records
        // "A" and leaves it. For 'q' it gives 'Q', records "Q", then nulls it.
        connectHandler(&sender, &Sender::keyPress, &receiver, &Receiver::upperCase);
        connectHandler(&sender, &Sender::keyPress, &receiver,
                       [&seen](QChar& key) { seen << QString(key); });
        connectHandler(&sender, &Sender::keyPress, &receiver, [](QChar& key) {
            if (key == QLatin1Char('Q'))
                key = QChar();
        });

        QChar typed = QLatin1Char('a');
        emit sender.keyPress(typed);
        QCOMPARE(typed, QLatin1Char('A'));
        QChar discarded = QLatin1Char('q');
        emit sender.keyPress(discarded);
        QVERIFY(discarded.isNull());

        // The second handler recorded the uppercased keys, so each handler saw the key as the one
        // before left it.
        QCOMPARE(seen, (QStringList{"A", "Q"}));
        QVERIFY(dialogs.boxes.isEmpty());
    }

    // Once the receiver is gone its handlers no longer run, whatever their shape.
    void noCallAfterTheReceiverIsGone_data() {
        // One row connects a member function and the other a lambda that only captures r.
        QTest::addColumn<bool>("lambda");
        QTest::newRow("member function") << false;
        QTest::newRow("lambda") << true;
    }
    void noCallAfterTheReceiverIsGone() {
        QFETCH(bool, lambda);
        ScriptedDialogs dialogs;
        QStringList seen;
        Sender sender;
        // Held in a unique_ptr so the receiver can be destroyed partway through the test.
        auto receiver = std::make_unique<Receiver>(&seen);
        Receiver* r = receiver.get();
        if (lambda)
            connectHandler(&sender, &Sender::clicked, r, [r] { r->click(); });
        else
            connectHandler(&sender, &Sender::clicked, r, &Receiver::click);
        emit sender.clicked();
        QCOMPARE(seen, QStringList{"click"});

        // Destroys the receiver. The lambda still holds the old pointer, so the next emit must
        // call no handler at all.
        receiver.reset();
        emit sender.clicked();

        // The log is unchanged after the second emit, and no box appeared.
        QCOMPARE(seen, QStringList{"click"});
        QVERIFY(dialogs.boxes.isEmpty());
    }
};

// Supplies main and the application object, then runs each private slot and its _data rows as
// tests.
QTEST_MAIN(TestConnectHandler)
#include "tst_connect_handler.moc"
