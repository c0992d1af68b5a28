#include "platform/LookAndFeel.h"

#include <QApplication>
#include <QProxyStyle>
#include <QStyle>
#include <QTest>

class TestLookAndFeel : public QObject {
    Q_OBJECT
private slots:
    void startsWithCalmnessOnFusion() {
        platform::initLookAndFeel(QStringLiteral("Calmness"));
        const auto* proxy = qobject_cast<const QProxyStyle*>(QApplication::style());
        const QStyle* drawn = proxy ? proxy->baseStyle() : QApplication::style();
        QCOMPARE(drawn->name().toLower(), QStringLiteral("fusion"));
        // Dialog buttons show their caption alone, whatever the desktop theme says.
        QVERIFY(!QApplication::style()->styleHint(QStyle::SH_DialogButtonBox_ButtonsHaveIcons));
        QCOMPARE(platform::skinPaletteName(), QStringLiteral("Calmness"));
        QCOMPARE(QApplication::font().pointSize(), 9);
    }

    void everyOfferedPaletteDiffers() {
        QSet<QRgb> windows;
        for (const QString& name : platform::skinPaletteNames()) {
            QVERIFY(platform::setSkinPalette(name));
            windows.insert(QApplication::palette().color(QPalette::Window).rgb());
        }
        QCOMPARE(platform::skinPaletteNames(),
                 QStringList({QStringLiteral("Calmness"), QStringLiteral("Clearness"),
                              QStringLiteral("Office Colorful"), QStringLiteral("Office White")}));
        QCOMPARE(windows.size(), 4);
    }

    void unknownNameLeavesThePaletteAsItIs() {
        QVERIFY(platform::setSkinPalette(QStringLiteral("Clearness")));
        const QPalette before = QApplication::palette();
        QVERIFY(!platform::setSkinPalette(QStringLiteral("Offfice Colorful")));
        QCOMPARE(platform::skinPaletteName(), QStringLiteral("Clearness"));
        QCOMPARE(QApplication::palette().color(QPalette::Window), before.color(QPalette::Window));
    }
};

QTEST_MAIN(TestLookAndFeel)
#include "tst_look_and_feel.moc"
