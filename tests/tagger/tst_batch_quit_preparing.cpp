// A batch run preparing a row's picture when the application quits: the run ends, the
// preparation's thread is joined, and nothing is sent. (Quitting is final for the process,
// hence a test program of its own.)
#include "FakeGemini.h"
#include "TaggerDriver.h"

#include <QTest>

using namespace tagger_driver;

class TestBatchQuitPreparing : public QObject {
    Q_OBJECT
private slots:
    void quittingEndsThePreparation() {
        FakeGemini gemini(GeminiReply::text(fullReply(QStringLiteral("Never"))));
        ProgramFixture program;
        TfrmTaggerPro* t = showTagger(program);
        openImages(program, {writePicture(program, QStringLiteral("a.jpg")),
                             writePicture(program, QStringLiteral("b.jpg"))});
        HeldPreparation preparation;
        EventScript script([&preparation] {
            frmTaggerPro->FStopBatch = true;
            preparation.release();
        });
        script.then([&] { return preparation.preparing(); },
                    [&] {
                        QCoreApplication::exit(0);
                        preparation.release();
                    });
        script.start();
        t->btnBatchTagging->click();
        QVERIFY(script.finished());
        QVERIFY(!preparation.preparing());
        QCOMPARE(preparation.calls(), 1);
        QCOMPARE(gemini.requestCount(), 0);
        QCOMPARE(t->btnBatchTagging->text(), QStringLiteral("Batch Tagging"));
        QVERIFY(!t->FIsBatchProcessing);
        QCOMPARE(t->FCurrentBatchRowIndex, -1);
        QCOMPARE(cell(0, t->colTitle), QString());
    }
};

QTEST_MAIN(TestBatchQuitPreparing)
#include "tst_batch_quit_preparing.moc"
