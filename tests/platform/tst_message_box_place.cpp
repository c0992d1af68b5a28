// Where the program's own message boxes stand: centred on the screen, not over the window
// that is active, unless the caller gives the top-left corner of the box.
#include "platform/core/Dialogs.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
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

    // A text longer than one line wraps into as many lines as at the box's widest, but at the
    // narrowest width that holds them, so that the last line is no lone word; the whole text
    // still shows. A one-line text keeps its line.
    void wrappedLinesAreBalanced_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("one line") << "Database successfully opened.";
        QTest::newRow("two lines")
            << "The database file does not exist! Create a new or open an existing database.";
        QTest::newRow("with a line break")
            << "You are in EDIT mode.\rPlease update database or click Cancel button before "
               "leaving Create section!";
        QTest::newRow("several lines")
            << "Data in BatchSummary field will be lost if you close application before you "
               "save. The summary holds every title, description and keyword of the batch, and "
               "nothing of it is written anywhere else. Do you want to exit without saving?";
    }
    void wrappedLinesAreBalanced() {
        QFETCH(QString, text);
        int lines = 0, linesAtWidest = 0, linesIfNarrower = 0;
        bool fits = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            auto* label =
                box ? box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")) : nullptr;
            if (!label)
                return;
            const int line = label->fontMetrics().lineSpacing();
            const auto linesAt = [&](int width) {
                return label->wordWrap() ? label->heightForWidth(width) / line : 1;
            };
            // The widest the box lets its text be.
            const int widest = std::min(box->screen()->availableGeometry().width() / 2, 500) -
                               (box->width() - label->width());
            lines = linesAt(label->width());
            linesAtWidest = linesAt(std::max(label->width(), widest));
            linesIfNarrower = linesAt(label->width() - 2);
            fits = !label->wordWrap() || label->heightForWidth(label->width()) <= label->height();
            box->done(0);
        });
        BoxRequest request;
        request.text = text;
        platform::QtDialogs().showBox(request);
        QVERIFY(fits);
        QCOMPARE(lines, linesAtWidest);
        if (lines > 1)
            QVERIFY2(
                linesIfNarrower > lines,
                qPrintable(
                    QStringLiteral("%1 lines, %2 if narrower").arg(lines).arg(linesIfNarrower)));
    }

private:
    std::unique_ptr<QWidget> m_window;
};

QTEST_MAIN(TestMessageBoxPlace)
#include "tst_message_box_place.moc"
