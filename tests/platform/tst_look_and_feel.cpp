/*
 * Tests the application-wide look: the base style that draws behind any proxy, the dialog-button
 * hint, the default font, the scroll-bar contrast in each palette, that every offered palette is
 * distinct, and that unknown palette names are refused. Every check reads or changes global
 * QApplication state, such as the style, palette and font. For that reason each test sets the
 * palette it depends on itself instead of relying on an earlier test.
 */
#include "platform/widgets/LookAndFeel.h"

#include <QApplication>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

class TestLookAndFeel : public QObject {
    Q_OBJECT
private slots:
    // After initialising with "Calmness", the expected state is: Fusion draws the widgets, the
    // palette name reads back as "Calmness", and the application font is 9 point.
    void startsWithCalmnessOnFusion() {
        platform::initLookAndFeel(QStringLiteral("Calmness"));
        const auto* proxy = qobject_cast<const QProxyStyle*>(QApplication::style());
        // initLookAndFeel may wrap the style in a QProxyStyle, whose own name would not be Fusion.
        // The check therefore looks through the proxy to the base style that actually paints, and
        // uses the application style when no proxy is present.
        const QStyle* drawn = proxy ? proxy->baseStyle() : QApplication::style();
        QCOMPARE(drawn->name().toLower(), QStringLiteral("fusion"));
        // Dialog buttons show their caption alone, whatever the desktop theme says.
        QVERIFY(!QApplication::style()->styleHint(QStyle::SH_DialogButtonBox_ButtonsHaveIcons));
        QCOMPARE(platform::skinPaletteName(), QStringLiteral("Calmness"));
        QCOMPARE(QApplication::font().pointSize(), 9);
    }

    // The handle of a scroll bar is what shows which part of a text is on screen; it must
    // read as the handle, darker than its track, wherever it stands and in every palette.
    void scrollBarHandleStandsOut_data() {
        // Two rows for each offered palette: value 0 puts the handle at the top of the track, and
        // value 100 puts it at the bottom.
        QTest::addColumn<QString>("palette");
        QTest::addColumn<int>("value");
        for (const QString& name : platform::skinPaletteNames()) {
            QTest::addRow("%s, at the start", qPrintable(name)) << name << 0;
            QTest::addRow("%s, at the end", qPrintable(name)) << name << 100;
        }
    }
    // A 300-pixel vertical bar with a page step of 25 out of a range of 100 gives a handle clearly
    // shorter than its groove. This leaves part of the track showing on one side of the handle.
    void scrollBarHandleStandsOut() {
        QFETCH(QString, palette);
        QFETCH(int, value);
        platform::initLookAndFeel(palette);
        QScrollBar bar(Qt::Vertical);
        bar.setRange(0, 100);
        bar.setPageStep(25);
        bar.resize(16, 300);
        bar.setValue(value);
        QStyleOptionSlider option;
        option.initFrom(&bar);
        // subControlRect reads geometry from the option, not from the widget, so every field that
        // affects the handle's size and place is copied from the bar.
        option.subControls = QStyle::SC_All;
        option.orientation = Qt::Vertical;
        option.minimum = bar.minimum();
        option.maximum = bar.maximum();
        option.sliderPosition = bar.sliderPosition();
        option.sliderValue = bar.value();
        option.singleStep = bar.singleStep();
        option.pageStep = bar.pageStep();
        const QRect handle = bar.style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                         QStyle::SC_ScrollBarSlider, &bar);
        const QRect track = bar.style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                        QStyle::SC_ScrollBarGroove, &bar);
        // A point of the track away from the handle: below it at the start, above at the end.
        const QPoint free(track.center().x(), value == 0 ? (handle.bottom() + track.bottom()) / 2
                                                         : (track.top() + handle.top()) / 2);
        // Guard against a track point that falls inside the handle, which would compare the
        // handle's colour with itself.
        QVERIFY(!handle.contains(free));
        const QImage picture = bar.grab().toImage();
        // The grabbed image can be in device pixels. Logical points are scaled by the ratio: at
        // ratio 2, the logical point (8, 150) is read from pixel (16, 300).
        const qreal ratio = picture.devicePixelRatio();
        const int handleLight = picture.pixelColor(handle.center() * ratio).lightness();
        const int trackLight = picture.pixelColor(free * ratio).lightness();
        // QColor lightness runs from 0 to 255, and the handle must be at least 40 darker than the
        // track. For example, handle 150 with track 200 passes, while handle 170 with track 200
        // fails.
        QVERIFY2(
            handleLight + 40 <= trackLight,
            qPrintable(QStringLiteral("handle %1, track %2").arg(handleLight).arg(trackLight)));
    }

    void everyOfferedPaletteDiffers() {
        QSet<QRgb> windows;
        for (const QString& name : platform::skinPaletteNames()) {
            // Each offered name must be accepted. Only the window colour of each palette is
            // collected.
            QVERIFY(platform::setSkinPalette(name));
            windows.insert(QApplication::palette().color(QPalette::Window).rgb());
        }
        // The offered names, in this exact order.
        QCOMPARE(platform::skinPaletteNames(),
                 QStringList({QStringLiteral("Calmness"), QStringLiteral("Clearness"),
                              QStringLiteral("Office Colorful"), QStringLiteral("Office White")}));
        // The set drops repeated colours, so a size of 4 means each palette has a window colour of
        // its own.
        QCOMPARE(windows.size(), 4);
    }

    void unknownNameLeavesThePaletteAsItIs() {
        // Start from a known palette so the later comparison does not depend on what earlier tests
        // left set.
        QVERIFY(platform::setSkinPalette(QStringLiteral("Clearness")));
        const QPalette before = QApplication::palette();
        // A name that is not among the offered names returns false, and both the current name and
        // the window colour must stay as they were.
        QVERIFY(!platform::setSkinPalette(QStringLiteral("Offfice Colorful")));
        QCOMPARE(platform::skinPaletteName(), QStringLiteral("Clearness"));
        QCOMPARE(QApplication::palette().color(QPalette::Window), before.color(QPalette::Window));
    }
};

QTEST_MAIN(TestLookAndFeel)
#include "tst_look_and_feel.moc"
