// Where the program's own message boxes stand: centred on the screen, not over the window
// that is active, unless the caller gives the top-left corner of the box.
#include "platform/Dialogs.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <memory>
#include <optional>

using platform::BoxKind;
using platform::BoxRequest;

namespace {

// Shows a box through the real dialogs and returns its frame as it stood when shown.
QRect frameOfBox(const BoxRequest& request) {
    QRect frame;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        frame = box->windowHandle() ? box->windowHandle()->frameGeometry() : box->frameGeometry();
        box->done(0);
    });
    platform::QtDialogs().showBox(request);
    return frame;
}

} // namespace

class TestMessageBoxPlace : public QObject {
    Q_OBJECT
private slots:
    // An active window off to one side, as the main window usually is.
    void init() {
        m_window = std::make_unique<QWidget>();
        m_window->setGeometry(10, 10, 300, 200);
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }
    void cleanup() { m_window.reset(); }

    void boxesStandWhereTheyBelong_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("placed");
        QTest::newRow("plain box, centred")
            << int(BoxKind::Plain) << "Database successfully opened." << false;
        QTest::newRow("question, centred")
            << int(BoxKind::Confirmation)
            << "Data in BatchSummary field will be lost if you close application before you "
               "save.\r\nDo you want to exit without saving?"
            << false;
        QTest::newRow("information at a given corner")
            << int(BoxKind::Information) << "CSV files created." << true;
    }
    void boxesStandWhereTheyBelong() {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(bool, placed);

        BoxRequest request;
        request.kind = BoxKind(kind);
        request.text = text;
        if (placed)
            request.topLeft = QPoint(123, 45);
        const QRect frame = frameOfBox(request);
        QVERIFY(frame.isValid());
        if (placed) {
            QCOMPARE(frame.topLeft(), QPoint(123, 45));
            return;
        }
        const QRect area = m_window->screen()->availableGeometry();
        // Centred: the same room on either side, give or take the odd pixel.
        QVERIFY2(qAbs((frame.left() - area.left()) - (area.right() - frame.right())) <= 1,
                 qPrintable(QStringLiteral("%1 in %2").arg(frame.x()).arg(area.width())));
        QVERIFY2(qAbs((frame.top() - area.top()) - (area.bottom() - frame.bottom())) <= 1,
                 qPrintable(QStringLiteral("%1 in %2").arg(frame.y()).arg(area.height())));
    }

    // A short message still makes a box wide enough for its whole caption beside the
    // window's icon and its buttons in the title bar, which are about as wide as the bar is
    // high (a bar about half as high again as a line of text, where no window manager says).
    void captionFitsTheTitleBar_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::newRow("program name") << "Quillmark"
                                      << "Backup completed!";
        QTest::newRow("one word") << "Quillmark"
                                  << "Done.";
    }
    void captionFitsTheTitleBar() {
        QFETCH(QString, caption);
        QFETCH(QString, text);
        BoxRequest request;
        request.text = text;
        request.caption = caption;
        const QRect frame = frameOfBox(request);
        QFont bold = m_window->font();
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        const int bar = metrics.height() * 3 / 2;
        const int needed = metrics.horizontalAdvance(caption) + 4 * bar;
        QVERIFY2(frame.width() >= needed,
                 qPrintable(QStringLiteral("%1 < %2").arg(frame.width()).arg(needed)));
    }

private:
    std::unique_ptr<QWidget> m_window;
};

QTEST_MAIN(TestMessageBoxPlace)
#include "tst_message_box_place.moc"
