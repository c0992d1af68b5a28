// "Batch Tagging": the untagged rows of the batch list are tagged one after the other while
// the window stays usable; progress, passing over unusable rows, Cancel, and how a run ends.
// A run waits inside its click, so the tests act through a script that runs in that wait.
#include "FakeGemini.h"
#include "HostilePictures.h"
#include "TaggerDriver.h"

#include "platform/core/Error.h"
#include "platform/richtext/RichEdit.h"
#include "platform/widgets/ImageBox.h"
#include "platform/widgets/Memo.h"
#include "platform/widgets/ProgressBar.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTest>

using namespace tagger_driver;

Q_DECLARE_METATYPE(GeminiReply)
Q_DECLARE_METATYPE(QList<int>)

namespace {

// A script whose give-up stops the run so that a fault fails the test instead of hanging.
EventScript runScript(FakeGemini& gemini) {
    return EventScript([&gemini] {
        frmTaggerPro->FStopBatch = true;
        gemini.setStandingReply(GeminiReply::error(500));
        gemini.release(1000);
    });
}

QStringList titles() {
    QStringList result;
    for (int row = 0; row < frmTaggerPro->cxTableView1->recordCount(); ++row)
        result << cell(row, frmTaggerPro->colTitle);
    return result;
}

bool ended(const TfrmTaggerPro* t) {
    return t->btnBatchTagging->text() == QStringLiteral("Batch Tagging") &&
           t->btnBatchTagging->isEnabled() && t->btnLoadImages->isEnabled() &&
           t->cxButton4->isEnabled() && t->cxButton5->isEnabled() && t->btnCreateCSV->isEnabled() &&
           !t->FIsBatchProcessing && t->FCurrentBatchRowIndex == -1 && !t->requestRunning();
}

bool editorsEmpty(const TfrmTaggerPro* t) {
    return t->edtTitle->text().isEmpty() && t->memDescription->toPlainText().isEmpty() &&
           t->memKeywords->plainText().isEmpty() && t->AdobeCategory->currentIndex() == -1 &&
           t->ShutterCategory1->currentIndex() == -1 && t->ShutterCategory2->currentIndex() == -1;
}

void typeIntoEditors(TfrmTaggerPro* t) {
    t->edtTitle->setText(QStringLiteral("typed"));
    t->memKeywords->setPlainText(QStringLiteral("typed"));
    t->AdobeCategory->setCurrentIndex(1);
}

// Answers by request: the n-th request gets the title "Answer n".
GeminiReply answer(int n) {
    return GeminiReply::text(fullReply(QStringLiteral("Answer %1").arg(n)));
}

// Clicks "Batch Tagging" and returns every status text the run showed, in order.
QStringList runShowingStatus(TfrmTaggerPro* t) {
    QStringList shown;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        if (shown.isEmpty() || shown.back() != status())
            shown << status();
    });
    sampler.start(0);
    t->btnBatchTagging->click();
    sampler.stop();
    return shown;
}

} // namespace

class TestBatchRun : public QObject {
    Q_OBJECT
private slots:
    void emptyListOnlyEmptiesTheEditors() {
        FakeGemini gemini;
        ProgramFixture program;
        TfrmTaggerPro* t = showTagger(program);
        typeIntoEditors(t);
        t->dxStatusBar1->setPanelText(TfrmTaggerPro::ActivityPanel, QStringLiteral("before"));
        t->btnBatchTagging->click();
        QVERIFY(editorsEmpty(t));
        QCOMPARE(status(), QStringLiteral("before"));
        QVERIFY(ended(t));
    }

    void everyRowTagged() {
        FakeGemini gemini;
        ProgramFixture program;
        TfrmTaggerPro* t = showTagger(program);
        openImages(program, {writePicture(program, QStringLiteral("a.jpg")),
                             writePicture(program, QStringLiteral("b.jpg"))});
        t->cxTableView1->setValue(0, t->colKeywords, QStringLiteral("one"));
        t->cxTableView1->setValue(1, t->colKeywords, QStringLiteral("two"));
        typeIntoEditors(t);
        t->btnBatchTagging->click();
        QVERIFY(editorsEmpty(t));
        QCOMPARE(status(), QStringLiteral("No empty rows found."));
        QTest::qWait(0);
        QCOMPARE(gemini.requestCount(), 0);
        QVERIFY(ended(t));
    }

    // With the first and third of three rows untagged, exactly those are sent, in order,
    // with their progress texts; the answers go into the rows only.
    void untaggedRowsInOrder() {
        FakeGemini gemini;
        gemini.enqueue(answer(0).heldBack());
        gemini.enqueue(answer(1).heldBack());
        ProgramFixture program;
        TfrmTaggerPro* t = showTagger(program);
        const QStringList files = {writePicture(program, QStringLiteral("r0.jpg"), 50, 40),
                                   writePicture(program, QStringLiteral("r1.jpg"), 60, 40),
                                   writePicture(program, QStringLiteral("r2.jpg"), 70, 40)};
        openImages(program, files);
        t->cxTableView1->setValue(1, t->colKeywords, QStringLiteral("already, tagged"));
        t->cxTableView1->setValue(2, t->colKeywords, QStringLiteral("  "));
        const int before = Form1->AICounter;

        struct Seen {
            QString status;
            int focused = -1;
            int awaited = -1;
            bool cancelCaption = false;
            QList<bool> enabled;
            QString lblFileName;
        };
        QList<Seen> seen;
        const auto look = [&] {
            seen.append({status(),
                         t->cxTableView1->focusedRecordIndex(),
                         t->FCurrentBatchRowIndex,
                         t->btnBatchTagging->text() == QStringLiteral("Cancel"),
                         {t->btnBatchTagging->isEnabled(), t->btnLoadImages->isEnabled(),
                          t->cxButton4->isEnabled(), t->cxButton5->isEnabled(),
                          t->btnCreateCSV->isEnabled(), t->btnClearList->isEnabled(),
                          t->btnUpdateGirdRow->isEnabled()},
                         t->lblFileName->text()});
        };
        EventScript script = runScript(gemini);
        script
            .then([&] { return gemini.heldCount() == 1; },
                  [&] {
                      look();
                      gemini.release();
                  })
            .then([&] { return gemini.requestCount() == 2 && gemini.heldCount() == 1; },
                  [&] {
                      look();
                      gemini.release();
                  });
        script.start();
        t->btnBatchTagging->click();

        QVERIFY(script.finished());
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen.at(0).status, QStringLiteral("Processing 1 of 2..."));
        QCOMPARE(seen.at(1).status, QStringLiteral("Processing 2 of 2..."));
        QCOMPARE(seen.at(0).focused, 0);
        QCOMPARE(seen.at(1).focused, 2);
        QCOMPARE(seen.at(0).awaited, 0);
        QCOMPARE(seen.at(1).awaited, 2);
        QCOMPARE(seen.at(1).lblFileName, QStringLiteral("r2.jpg"));
        for (const Seen& s : seen) {
            QVERIFY(s.cancelCaption);
            // Cancel, Open Images, Open Image, AI Tagging, CSV, Clear List, Update.
            QCOMPARE(s.enabled, (QList<bool>{true, false, false, false, false, true, true}));
        }
        QCOMPARE(gemini.requestCount(), 2);
        QCOMPARE(gemini.call(0).image.isEmpty(), false);
        QCOMPARE(titles(), (QStringList{"Answer 0", "", "Answer 1"}));
        QCOMPARE(cell(1, t->colKeywords), QStringLiteral("already, tagged"));
        QCOMPARE(cell(2, t->colAdobeCat), QStringLiteral("Travel"));
        QVERIFY(editorsEmpty(t));
        QCOMPARE(status(), QStringLiteral("Ready..."));
        QCOMPARE(Form1->AICounter, before + 2);
        QVERIFY(ended(t));
        QVERIFY(program.dialogs.boxes.isEmpty());
    }

    // Rows whose file is missing or is no picture are passed over, counted in the progress,
    // and keep their empty cells; the rows after them are tagged. A picture too large to
    // decode within the memory a decode may take is passed over like a damaged one.
    void unusableRowsArePassedOver_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("no picture") << "broken.jpg" << QByteArray("no longer a picture");
        QTest::newRow("progressive jpeg 28000x28000")
            << "huge.jpg" << hostile::progressiveJpegClaiming(28000, 28000);
    }
    void unusableRowsArePassedOver() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        FakeGemini gemini;
        gemini.enqueue(answer(0));
        gemini.enqueue(answer(1));
        ProgramFixture program;
        TfrmTaggerPro* t = showTagger(program);
        const QString missing = writePicture(program, QStringLiteral("missing.jpg"));
        const QString unusable = writePicture(program, name);
        openImages(program, {writePicture(program, QStringLiteral("fine.jpg")), missing, unusable,
                             writePicture(program, QStringLiteral("last.jpg"))});
        QVERIFY(QFile::remove(missing));
        program.folder.write(name, bytes);

        const QStringList progress = runShowingStatus(t);

        QCOMPARE(gemini.requestCount(), 2);
        QCOMPARE(titles(), (QStringList{"Answer 0", "", "", "Answer 1"}));
        QVERIFY(progress.contains(QStringLiteral("Processing 1 of 4...")));
        QVERIFY(progress.contains(QStringLiteral("Skip: ") + name));
        QVERIFY(progress.contains(QStringLiteral("Processing 4 of 4...")));
        QCOMPARE(status(), QStringLiteral("Ready..."));
        QVERIFY(ended(t));
        QVERIFY(program.dialogs.boxes.isEmpty());
    }

    // Cancel during a request: that answer is still written into its row, the next row is
    // not sent, and the editors stay empty.
    void cancelDuringARequest() {
        FakeGemini gemini(answer(0).heldBack());
        ProgramFixture program;
        TfrmTaggerPro* t = showTagger(program);
        openImages(program, {writePicture(program, QStringLiteral("c0.jpg")),
                             writePicture(program, QStringLiteral("c1.jpg"))});
        QString stopping;
        bool disabledAfterCancel = false;
        bool editorsEmptiedByCancel = false;
        EventScript script = runScript(gemini);
        script.then([&] { return gemini.heldCount() == 1; },
                    [&] {
                        typeIntoEditors(t);
                        t->btnBatchTagging->click();
                        stopping = status();
                        disabledAfterCancel = !t->btnBatchTagging->isEnabled();
                        editorsEmptiedByCancel = editorsEmpty(t);
                        gemini.release();
                    });
        script.start();
        t->btnBatchTagging->click();

        QVERIFY(script.finished());
        QCOMPARE(stopping, QStringLiteral("Stopping... Waiting for current request to finish."));
        QVERIFY(disabledAfterCancel);
        QVERIFY(editorsEmptiedByCancel);
        QCOMPARE(titles(), (QStringList{"Answer 0", ""}));
        QCOMPARE(gemini.requestCount(), 1);
        QCOMPARE(status(), QStringLiteral("Batch tagging stopped by user."));
        QVERIFY(editorsEmpty(t));
        QVERIFY(ended(t));
    }

    // A failed request leaves its row as it was and the run goes on; a run whose last
    // answer was 429 keeps the 429 text.
    void failedRequestsAndTheEndText_data() {
        QTest::addColumn<GeminiReply>("first");
        QTest::addColumn<GeminiReply>("second");
        QTest::addColumn<QStringList>("expectedTitles");
        QTest::addColumn<QString>("endText");
        QTest::addColumn<int>("readTimeoutMs");
        const QString limit =
            QStringLiteral("Error 429: Free Tier API Limit reached. Try again later.");
        QTest::newRow("429 last") << answer(0) << GeminiReply::error(429)
                                  << QStringList{"Answer 0", ""} << limit << 60000;
        QTest::newRow("429 first") << GeminiReply::error(429) << answer(1)
                                   << QStringList{"", "Answer 1"} << "Ready..." << 60000;
        QTest::newRow("503 first") << GeminiReply::error(503) << answer(1)
                                   << QStringList{"", "Answer 1"} << "Ready..." << 60000;
        QTest::newRow("500 last") << answer(0) << GeminiReply::error(500)
                                  << QStringList{"Answer 0", ""} << "Ready..." << 60000;
        QTest::newRow("reset first") << GeminiReply::reset() << answer(1)
                                     << QStringList{"", "Answer 1"} << "Ready..." << 60000;
        QTest::newRow("closed first") << GeminiReply::closed() << answer(1)
                                      << QStringList{"", "Answer 1"} << "Ready..." << 60000;
        QTest::newRow("cut off first") << GeminiReply::cutOff(fullReply("Cut")) << answer(1)
                                       << QStringList{"", "Answer 1"} << "Ready..." << 60000;
        QTest::newRow("no JSON first") << GeminiReply::text("Sorry, no.") << answer(1)
                                       << QStringList{"", "Answer 1"} << "Ready..." << 60000;
        QTest::newRow("prose around the JSON")
            << GeminiReply::text("Sure!\n" + fullReply("Prose") + "\nDone.") << answer(1)
            << QStringList{"Prose", "Answer 1"} << "Ready..." << 60000;
        // The shorter time-out also applies to the second request, which is answered at once.
        QTest::newRow("no answer first") << GeminiReply::never() << answer(1)
                                         << QStringList{"", "Answer 1"} << "Ready..." << 1000;
    }
    void failedRequestsAndTheEndText() {
        QFETCH(GeminiReply, first);
        QFETCH(GeminiReply, second);
        QFETCH(QStringList, expectedTitles);
        QFETCH(QString, endText);
        QFETCH(int, readTimeoutMs);
        FakeGemini gemini(second);
        gemini.enqueue(first);
        ProgramFixture program;
        TfrmTaggerPro* t = showTagger(program);
        t->CloudAI1->settings.readTimeoutMs = readTimeoutMs;
        openImages(program, {writePicture(program, QStringLiteral("f0.jpg")),
                             writePicture(program, QStringLiteral("f1.jpg"))});
        t->btnBatchTagging->click();
        QCOMPARE(titles(), expectedTitles);
        QCOMPARE(status(), endText);
        QVERIFY(ended(t));
        QVERIFY(editorsEmpty(t));
        QVERIFY(program.dialogs.boxes.isEmpty());
        // One request per row, whatever became of the first.
        QCOMPARE(gemini.requestCount(), 2);
    }

    // "Clear List" stays usable during a run: the awaited answer is written nowhere and the
    // run ends cleanly, as no row is left.
    void listClearedDuringAWait() {
        FakeGemini gemini(answer(0).heldBack());
        ProgramFixture program;
        TfrmTaggerPro* t = showTagger(program);
        openImages(program, {writePicture(program, QStringLiteral("l0.jpg")),
                             writePicture(program, QStringLiteral("l1.jpg")),
                             writePicture(program, QStringLiteral("l2.jpg"))});
        EventScript script = runScript(gemini);
        script.then([&] { return gemini.heldCount() == 1; },
                    [&] {
                        program.dialogs.answerNext(platform::BoxResult::Yes);
                        t->btnClearList->click();
                        gemini.release();
                    });
        script.start();
        t->btnBatchTagging->click();
        QVERIFY(script.finished());
        QCOMPARE(t->cxTableView1->recordCount(), 0);
        QCOMPARE(gemini.requestCount(), 1);
        QCOMPARE(status(), QStringLiteral("Ready..."));
        QVERIFY(ended(t));
        QCOMPARE(program.dialogs.boxes.size(), 1); // the question only
    }

    // A row tagged meanwhile (its keywords filled) is passed over and not counted.
    void rowTaggedMeanwhileIsPassedOver() {
        FakeGemini gemini;
        gemini.enqueue(answer(0).heldBack());
        gemini.enqueue(answer(1).heldBack());
        ProgramFixture program;
        TfrmTaggerPro* t = showTagger(program);
        openImages(program, {writePicture(program, QStringLiteral("m0.jpg")),
                             writePicture(program, QStringLiteral("m1.jpg")),
                             writePicture(program, QStringLiteral("m2.jpg"))});
        QString secondProgress;
        EventScript script = runScript(gemini);
        script
            .then([&] { return gemini.heldCount() == 1; },
                  [&] {
                      t->cxTableView1->setValue(1, t->colKeywords, QStringLiteral("by hand"));
                      gemini.release();
                  })
            .then([&] { return gemini.requestCount() == 2 && gemini.heldCount() == 1; },
                  [&] {
                      secondProgress = status();
                      gemini.release();
                  });
        script.start();
        t->btnBatchTagging->click();
        QVERIFY(script.finished());
        QCOMPARE(secondProgress, QStringLiteral("Processing 2 of 3..."));
        QCOMPARE(titles(), (QStringList{"Answer 0", "", "Answer 1"}));
        QCOMPARE(cell(1, t->colKeywords), QStringLiteral("by hand"));
        QVERIFY(ended(t));
    }

    // Without a key the first request cannot start: the run ends with the error box and
    // everything enabled again.
    void setupFailureEndsTheRun() {
        FakeGemini gemini;
        ProgramFixture program;
        TfrmTaggerPro* t = showTagger(program, QByteArray());
        program.dialogs.clear();
        openImages(program, {writePicture(program, QStringLiteral("n0.jpg")),
                             writePicture(program, QStringLiteral("n1.jpg"))});
        t->btnBatchTagging->click();
        QCOMPARE(program.dialogs.boxTexts(platform::BoxKind::Error),
                 QStringList{QStringLiteral("No API key for service specified")});
        QVERIFY(ended(t));
        QTest::qWait(0);
        QCOMPARE(gemini.requestCount(), 0);
    }

    // The run ends when the main window closes and the program ends, whether it waits for
    // an answer or for a picture to be prepared.
    void mainWindowClosingEndsTheWait_data() {
        QTest::addColumn<bool>("whilePreparing");
        QTest::newRow("while an answer is awaited") << false;
        QTest::newRow("while a picture is prepared") << true;
    }
    void mainWindowClosingEndsTheWait() {
        QFETCH(bool, whilePreparing);
        FakeGemini gemini(answer(0).heldBack());
        ProgramFixture program;
        TfrmTaggerPro* t = showTagger(program);
        openImages(program, {writePicture(program, QStringLiteral("q0.jpg")),
                             writePicture(program, QStringLiteral("q1.jpg"))});
        HeldPreparation preparation(whilePreparing ? 1 : 0);
        EventScript script = runScript(gemini);
        script.then(
            [&] { return whilePreparing ? preparation.preparing() : gemini.heldCount() == 1; },
            [&] {
                QVERIFY(program.close());
                preparation.release();
            });
        script.start();
        t->btnBatchTagging->click();
        QVERIFY(script.finished());
        QCOMPARE(gemini.requestCount(), whilePreparing ? 0 : 1);
        QCOMPARE(t->btnBatchTagging->text(), QStringLiteral("Batch Tagging"));
        QVERIFY(!t->FIsBatchProcessing);
        QCOMPARE(preparation.calls(), 1);
        gemini.release();
    }

    // A row's picture is decoded and encoded off the user-interface thread: meanwhile the
    // event loop turns, the window shows the file's name over an empty preview and the
    // progress text, and then the very picture that was prepared goes out.
    void theWindowStaysResponsiveWhileAPictureIsPrepared() {
        FakeGemini gemini(answer(0));
        ProgramFixture program;
        TfrmTaggerPro* t = showTagger(program);
        const QString file = writePicture(program, QStringLiteral("big.jpg"), 1500, 1000);
        openImages(program, {file});
        HeldPreparation preparation;

        int turns = 0;
        QString nameShown;
        QString statusShown;
        bool previewEmpty = false;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            if (!preparation.preparing())
                return;
            if (++turns == 1) {
                nameShown = t->lblFileName->text();
                statusShown = status();
                previewEmpty = t->cxImage1->isEmpty();
            }
            if (turns == 3)
                preparation.release();
        });
        ticker.start(1);
        t->btnBatchTagging->click();
        ticker.stop();

        QVERIFY(!preparation.ranOnUiThread());
        QCOMPARE(preparation.calls(), 1);
        QVERIFY2(turns >= 3, "the event loop stood still while the picture was prepared");
        QCOMPARE(nameShown, QStringLiteral("big.jpg"));
        QCOMPARE(statusShown, QStringLiteral("Processing 1 of 1..."));
        QVERIFY(previewEmpty);
        QCOMPARE(gemini.requestCount(), 1);
        const QByteArray upload = tagger::makeUploadJpeg(file, 1024);
        QCOMPARE(gemini.call(0).image, upload);
        QCOMPARE(t->cxImage1->data(), upload);
        QFile written(t->FActiveBatchFile);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), upload);
        QCOMPARE(titles(), QStringList{"Answer 0"});
        QCOMPARE(status(), QStringLiteral("Ready..."));
        QVERIFY(ended(t));
    }

    // An error while a picture is prepared (no memory for a huge one, say) is not the
    // undecodable file's "Skip: ": it ends the run with the error box, and nothing is sent.
    void aPreparationErrorEndsTheRun() {
        FakeGemini gemini(answer(0));
        ProgramFixture program;
        TfrmTaggerPro* t = showTagger(program);
        openImages(program, {writePicture(program, QStringLiteral("e0.jpg")),
                             writePicture(program, QStringLiteral("e1.jpg"))});
        t->batchUploadMaker = [](const QString&, int) -> QByteArray {
            throw platform::Error(QStringLiteral("Out of memory while encoding"));
        };
        t->btnBatchTagging->click();
        t->batchUploadMaker = nullptr;
        QCOMPARE(program.dialogs.boxTexts(platform::BoxKind::Error),
                 QStringList{QStringLiteral("Out of memory while encoding")});
        QVERIFY(t->cxImage1->isEmpty());
        QCOMPARE(titles(), (QStringList{"", ""}));
        QCOMPARE(gemini.requestCount(), 0);
        QCOMPARE(status(), QStringLiteral("Ready..."));
        QVERIFY(ended(t));
    }

    // A row shown (Enter) or tagged (double-click) while the run prepares another row's
    // picture takes over the preview and the upload image; the run then takes its row up
    // afresh, so that each request carries its own row's picture and each answer lands in
    // the row it belongs to.
    void anotherRowShownWhileAPictureIsPrepared_data() {
        QTest::addColumn<bool>("tagged");
        QTest::addColumn<QStringList>("expectedTitles");
        QTest::addColumn<QList<int>>("requestRows");
        QTest::newRow("Enter on another row")
            << false << QStringList{"Answer 0", "Answer 1"} << QList<int>{0, 1};
        QTest::newRow("double-click on another row")
            << true << QStringList{"Answer 1", "Answer 0"} << QList<int>{1, 0};
    }
    void anotherRowShownWhileAPictureIsPrepared() {
        QFETCH(bool, tagged);
        QFETCH(QStringList, expectedTitles);
        QFETCH(QList<int>, requestRows);
        FakeGemini gemini;
        gemini.enqueue(answer(0));
        gemini.enqueue(answer(1));
        ProgramFixture program;
        TfrmTaggerPro* t = showTagger(program);
        const QStringList files = {writePicture(program, QStringLiteral("p0.jpg"), 50, 40),
                                   writePicture(program, QStringLiteral("p1.jpg"), 70, 40)};
        openImages(program, files);
        HeldPreparation preparation;
        QStringList progress;
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            if (status().startsWith(QStringLiteral("Processing")) &&
                (progress.isEmpty() || progress.back() != status()))
                progress << status();
        });
        sampler.start(0);
        EventScript script = runScript(gemini);
        script.then([&] { return preparation.preparing(); },
                    [&] {
                        if (tagged) {
                            bool handled = false;
                            t->cxTableView1CellDblClick(1, 1, handled);
                        } else {
                            t->cxTableView1->setFocusedRecordIndex(1);
                            QChar enter(QLatin1Char('\r'));
                            t->cxTableView1KeyPress(enter);
                        }
                        QCOMPARE(t->lblFileName->text(), QStringLiteral("p1.jpg"));
                        preparation.release();
                    });
        script.start();
        t->btnBatchTagging->click();
        sampler.stop();

        QVERIFY(script.finished());
        QCOMPARE(titles(), expectedTitles);
        QCOMPARE(gemini.requestCount(), 2);
        for (int n = 0; n < 2; ++n)
            QCOMPARE(gemini.call(n).image,
                     tagger::makeUploadJpeg(files.at(requestRows.at(n)), 1024));
        // The row taken up afresh is counted once.
        QCOMPARE(progress.first(), QStringLiteral("Processing 1 of 2..."));
        QVERIFY(!progress.contains(QStringLiteral("Processing 3 of 2...")));
        QCOMPARE(status(), QStringLiteral("Ready..."));
        QVERIFY(ended(t));
    }
};

QTEST_MAIN(TestBatchRun)
#include "tst_batch_run.moc"
