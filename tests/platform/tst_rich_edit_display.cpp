// Showing stored RTF read-only: a long summary arrives in slices but must end up exactly as if
// it had been loaded at once, and a newer text always wins over one still on its way.
#include "platform/richtext/RichEdit.h"

#include "PostedEvents.h"

#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <memory>

using platform::RichEdit;

namespace {

// A summary in the stored form, with bold titles, a coloured word and line breaks, about
// `bytes` long; `tag` marks every block so that two summaries never look alike.
QByteArray summary(const QByteArray& tag, int bytes) {
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Segoe UI;}}{\\colortbl ;\\red200\\green0"
                     "\\blue0;}\\f0\\fs20 ";
    for (int block = 0; rtf.size() < bytes; ++block) {
        rtf += "\\b " + tag + " TITLE " + QByteArray::number(block) + "\\b0\\par\\par ";
        rtf += "A view over the \\cf1 river\\cf0  at dawn,\\line second line.\\par\\par ";
        rtf += "river, dawn, " + tag + ", mist, boat\\par -----\\par ";
    }
    return rtf + "END " + tag + "\\par}";
}

} // namespace

class TestRichEditDisplay : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QThreadPool::globalInstance()->waitForDone(); }

    // Short and long texts end up exactly as loadRtf would have put them, formats included.
    void endsAsLoadedAtOnce_data() {
        QTest::addColumn<int>("bytes");
        QTest::newRow("short, at once") << 2000;
        QTest::newRow("long, in slices") << 600 * 1024;
    }
    void endsAsLoadedAtOnce() {
        QFETCH(int, bytes);
        const QByteArray rtf = summary("ALPHA", bytes);
        RichEdit reference;
        reference.loadRtf(rtf);

        RichEdit viewer;
        viewer.setReadOnly(true);
        viewer.resize(400, 300);
        viewer.show();
        QSignalSpy displayed(&viewer, &RichEdit::displayed);
        viewer.displayRtf(rtf);
        if (bytes > 100000) {
            // The window gets its turn before the whole text is in.
            QVERIFY(viewer.displayPending());
            QVERIFY(!viewer.document()->toPlainText().contains(QLatin1String("END ALPHA")));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!viewer.displayPending(), 30000);
        QCOMPARE(displayed.count(), 1);
        QCOMPARE(viewer.plainText(), reference.plainText());
        QCOMPARE(viewer.saveRtf(), reference.saveRtf());
        // The view starts at the top of the text.
        QCOMPARE(viewer.textCursor().position(), 0);
    }

    // A second text given while the first is still on its way replaces it wholly.
    void newerTextWins() {
        RichEdit viewer;
        viewer.setReadOnly(true);
        viewer.show();
        viewer.displayRtf(summary("FIRST", 400 * 1024));
        // Let the first one arrive and start to show.
        QTRY_VERIFY_WITH_TIMEOUT(!viewer.document()->isEmpty(), 30000);
        viewer.displayRtf(summary("SECOND", 300 * 1024));
        QTRY_VERIFY_WITH_TIMEOUT(!viewer.displayPending(), 30000);
        QVERIFY(viewer.plainText().startsWith(QLatin1String("SECOND TITLE 0")));
        QVERIFY(!viewer.plainText().contains(QLatin1String("FIRST")));
        QVERIFY(viewer.plainText().endsWith(QLatin1String("END SECOND")));

        // And a short one after a long one.
        viewer.displayRtf(summary("THIRD", 500 * 1024));
        viewer.displayRtf(summary("FOURTH", 500));
        QVERIFY(!viewer.displayPending());
        // The third one's worker ends and hands its text back, which is turned away.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(60000));
        QVERIFY(postedEventsDelivered());
        QVERIFY(viewer.plainText().startsWith(QLatin1String("FOURTH")));
        QVERIFY(!viewer.plainText().contains(QLatin1String("THIRD")));
    }

    // Code that reads or marks the text can have all of it at once.
    void finishDisplayPutsEverythingInPlace() {
        RichEdit viewer;
        viewer.setReadOnly(true);
        viewer.displayRtf(summary("GAMMA", 500 * 1024));
        viewer.finishDisplay();
        QVERIFY(!viewer.displayPending());
        QVERIFY(viewer.plainText().endsWith(QLatin1String("END GAMMA")));
        viewer.finishDisplay(); // nothing pending: nothing happens
        QVERIFY(viewer.plainText().endsWith(QLatin1String("END GAMMA")));

        // Reading the text, or saving it, takes all of it too.
        viewer.displayRtf(summary("EPSILON", 500 * 1024));
        QVERIFY(viewer.displayPending());
        QVERIFY(viewer.saveRtf().contains("END EPSILON"));
        QVERIFY(!viewer.displayPending());
        viewer.displayRtf(summary("ZETA", 500 * 1024));
        QVERIFY(viewer.plainText().endsWith(QLatin1String("END ZETA")));
    }

    // A viewer closed while its text is read leaves nothing behind to crash on.
    void viewerGoneWhileReading() {
        auto viewer = std::make_unique<RichEdit>();
        viewer->displayRtf(summary("DELTA", 800 * 1024));
        viewer.reset();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(true); // reaching here without a crash is the point
    }

    // An editor lets none of its readers outlive it: the ones it dropped for a newer text
    // neither. The program's end finds no worker reading for a window that is gone.
    void viewerGoneWaitsForItsReaders() {
        QCOMPARE(RichEdit::displayReadersRunning(), 0);
        auto viewer = std::make_unique<RichEdit>();
        viewer->displayRtf(summary("ETA", 900 * 1024));
        viewer->displayRtf(summary("THETA", 900 * 1024));
        QVERIFY(viewer->displayPending());
        QCOMPARE(RichEdit::displayReadersRunning(), 2);
        viewer.reset();
        QCOMPARE(RichEdit::displayReadersRunning(), 0);
    }
};

QTEST_MAIN(TestRichEditDisplay)
#include "tst_rich_edit_display.moc"
