// The main window's ribbon in its simplified layout at the window's designed size: one row that
// shows every command with its whole caption, nothing moved to the overflow menu.
#include "ProgramFixture.h"

#include "keyword_db/Unit1.h"
#include "platform/ribbon/Ribbon.h"

#include <QTest>

class TestRibbonSimplified : public QObject {
    Q_OBJECT
private slots:
    void everyCaptionReadsInFullAtTheDefaultSize_data() {
        QTest::addColumn<int>("tab");
        QTest::newRow("Tagging") << 0;
        QTest::newRow("Info") << 1;
    }
    void everyCaptionReadsInFullAtTheDefaultSize() {
        QFETCH(int, tab);
        ProgramFixture program;
        program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), {});
        program.writeSettings("[Ribbon]\r\nLayout=2\r\n");
        program.start();
        QCOMPARE(Form1->width(), 1072);
        platform::Ribbon* ribbon = Form1->dxRibbon1;
        QCOMPARE(ribbon->layout(), 2);
        ribbon->setActiveTab(tab);
        platform::RibbonTab* page = ribbon->tab(tab);
        QTRY_VERIFY(page->isVisible());
        // What the user would see amiss, once the row has been laid out.
        int shown = 0;
        const auto problems = [&] {
            QStringList found;
            shown = 0;
            if (page->overflowButton()->isVisible())
                found << QStringLiteral("overflow menu shown");
            for (platform::RibbonGroup* group : page->groups())
                for (platform::RibbonButton* b : group->buttons()) {
                    if (!b->itemVisible())
                        continue;
                    ++shown;
                    if (!b->isVisible() || b->isOverflowed())
                        found << b->text() + QStringLiteral(" not in the row");
                    else if (b->width() < b->sizeHint().width())
                        found << b->text() + QStringLiteral(" cut short");
                    else if (b->mapTo(ribbon, QPoint(b->width(), 0)).x() > ribbon->width())
                        found << b->text() + QStringLiteral(" beyond the edge");
                }
            return found;
        };
        QTRY_COMPARE(problems(), QStringList());
        QCOMPARE(shown, tab == 0 ? 9 : 3);
    }
};

QTEST_MAIN(TestRibbonSimplified)
#include "tst_ribbon_simplified.moc"
