// Where a stored window position comes back when its title bar would be out of every screen's
// reach (the window manager test shows it on one screen; here several screens side by side).
#include "platform/core/WindowFrame.h"

#include <QTest>

class TestWindowFrame : public QObject {
    Q_OBJECT
private slots:
    void titleBarIsKeptOnAScreen_data() {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("expected");
        // Screens: 1920 x 1080 at 0,0 and 1280 x 1024 to its right; title bar 20 high.
        QTest::newRow("on the first screen")
            << QRect(60, 40, 1100, 850) << QRect(60, 40, 1100, 850);
        QTest::newRow("across both screens")
            << QRect(1500, 100, 1100, 850) << QRect(1500, 100, 1100, 850);
        QTest::newRow("only the title bar's left end on a screen")
            << QRect(-1090, 500, 1100, 850) << QRect(-1090, 500, 1100, 850);
        QTest::newRow("only the title bar's lowest row on a screen")
            << QRect(100, -19, 800, 600) << QRect(100, -19, 800, 600);
        QTest::newRow("just above the first screen")
            << QRect(100, -20, 800, 600) << QRect(100, 0, 800, 600);
        QTest::newRow("below the second screen, nearest to it")
            << QRect(2500, 1050, 800, 600) << QRect(2400, 424, 800, 600);
        QTest::newRow("far left, on the first screen")
            << QRect(-5000, 300, 800, 600) << QRect(0, 300, 800, 600);
        QTest::newRow("far right, on the second screen")
            << QRect(9000, 9000, 800, 600) << QRect(2400, 424, 800, 600);
        QTest::newRow("larger than the screen: its top-left corner")
            << QRect(-3000, -3000, 2500, 1500) << QRect(0, 0, 2500, 1500);
    }
    void titleBarIsKeptOnAScreen() {
        QFETCH(QRect, frame);
        QFETCH(QRect, expected);
        const QList<QRect> screens = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
        QCOMPARE(platform::keepTitleBarOnScreen(frame, 20, screens), expected);
    }

    // Without screens there is nowhere better to go.
    void noScreens() {
        QCOMPARE(platform::keepTitleBarOnScreen(QRect(-500, -500, 10, 10), 20, {}),
                 QRect(-500, -500, 10, 10));
    }
};

QTEST_GUILESS_MAIN(TestWindowFrame)
#include "tst_window_frame.moc"
