// A batch run waiting for an answer when the application quits: the wait ends and the run
// with it. (Quitting is final for the process, hence a test program of its own.)
#include "FakeGemini.h"
#include "TaggerDriver.h"

#include <QTest>

using namespace tagger_driver;

class TestBatchQuit : public QObject {
    Q_OBJECT
private slots:
    void quittingEndsTheWait() {
        FakeGemini gemini(GeminiReply::text(fullReply(QStringLiteral("Late"))).heldBack());
        ProgramFixture program;
        TfrmTaggerPro* t = showTagger(program);
        openImages(program, {writePicture(program, QStringLiteral("a.jpg")),
                             writePicture(program, QStringLiteral("b.jpg"))});
        EventScript script([&gemini] {
            frmTaggerPro->FStopBatch = true;
            gemini.release(100);
        });
        script.then([&] { return gemini.heldCount() == 1; }, [] { QCoreApplication::exit(0); });
        script.start();
        t->btnBatchTagging->click();
        QVERIFY(script.finished());
        QCOMPARE(gemini.requestCount(), 1);
        QCOMPARE(t->btnBatchTagging->text(), QStringLiteral("Batch Tagging"));
        QVERIFY(!t->FIsBatchProcessing);
        QCOMPARE(t->FCurrentBatchRowIndex, -1);
        QCOMPARE(cell(0, t->colTitle), QString());
        gemini.release();
    }
};

QTEST_MAIN(TestBatchQuit)
#include "tst_batch_quit.moc"
