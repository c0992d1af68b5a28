// "AI Tagging" against a fake Gemini on 127.0.0.1: what goes out, how the window is busy and
// idle again, what an answer fills in, and the status texts and counter of every outcome.
#include "FakeGemini.h"
#include "TaggerDriver.h"

#include "common/AppPaths.h"
#include "platform/richtext/RichEdit.h"
#include "platform/widgets/EditListCombo.h"
#include "platform/widgets/ImageBox.h"
#include "platform/widgets/Memo.h"
#include "platform/widgets/ProgressBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSet>
#include <QSpinBox>
#include <QTest>

using namespace tagger_driver;

// Registers GeminiReply with Qt's meta-type system so that QTest::addColumn<GeminiReply> and
// QFETCH can carry replies through the data-driven rows; without it those columns do not compile.
Q_DECLARE_METATYPE(GeminiReply)

namespace {

// Opens one picture through "Open Image".
void openImage(ProgramFixture& program, const QString& path) {
    // The path is queued before the click so that the file dialog the click opens returns it, as a
    // user picking that picture would.
    program.dialogs.chooseNextFile(path);
    frmTaggerPro->cxButton4->click();
}

// True only in the resting state before a click: no request in flight, the marquee stopped and all
// five buttons enabled again. The tests poll it with QTRY to wait for a request's end, whatever
// the outcome.
bool idle(const TfrmTaggerPro* t) {
    return !t->requestRunning() && !t->ProgressBar1->marqueeRunning() &&
           t->cxButton4->isEnabled() && t->cxButton5->isEnabled() &&
           t->btnLoadImages->isEnabled() && t->btnCreateCSV->isEnabled() &&
           t->btnBatchTagging->isEnabled();
}

// A file that cannot be opened yields the marker text rather than an empty array, so a missing
// upload file cannot match an empty upload by accident.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Lists only the names of files in the scratch folder that start with "tag_cache_"; an empty list
// means no such file is left there.
QStringList tagCacheFiles() {
    return QDir(common::scratchFolder()).entryList({QStringLiteral("tag_cache_*")}, QDir::Files);
}

// The text of the box shown when the AI button is clicked before a picture is loaded, with "\r" as
// the break the box text carries.
const QString kNoPicture =
    QStringLiteral("Please click on Open Image button first\rand select image for tagging.");

} // namespace

// Each slot builds its own fake service, fixture and window. The one thing that lives from slot to
// slot is Form1->AICounter, so the slots either set it or read it before the click and compare
// against that value.
class TestAIRequest : public QObject {
    Q_OBJECT
private slots:
    // One picture through the whole road: the request as the service reads it, the busy
    // window meanwhile, the editors and counter afterwards.
    void singleRequestEndToEnd() {
        // The held-back reply lets the request arrive but keeps the answer until release(), so the
        // busy state of the window can be checked while it lasts.
        FakeGemini gemini(
            GeminiReply::text(fullReply(QStringLiteral("Harbour at dawn"),
                                        QStringLiteral("Environment"), QStringLiteral("Animals"),
                                        QStringLiteral("sport")))
                .heldBack());
        ProgramFixture program;
        TfrmTaggerPro* t = showTagger(program);
        // A known start value makes the single increment visible, as 41 becomes 42 in the counter
        // and its label.
        Form1->AICounter = 41;
        const QString picture = writePicture(program, QStringLiteral("photos/harbour.jpg"));
        openImage(program, picture);
        // The concept has spaces and "\r\n" around it; the prompt check below expects it trimmed
        // to "morning light", while the exclusion "car " keeps its trailing space.
        t->edtConcept->setPlainText(QStringLiteral("  morning light \r\n"));
        t->edtAddKeywords->setText(QStringLiteral("boat"));
        t->edtExcludeKeywords->setText(QStringLiteral("car "));

        QString statusAfterAnswer;
        // The status is read at the moment the answer is handled, because after that it goes back
        // to "Ready ...". That is how both "Tagging Complete." and "Ready ..." can be checked.
        QObject::connect(t->CloudAI1, &platform::CloudAI::Executed, t,
                         [&] { statusAfterAnswer = status(); });
        t->cxButton5->click();
        // The status changes inside the click itself, before any answer, and names the opened
        // file.
        QCOMPARE(status(), QStringLiteral("Analyzing: harbour.jpg..."));
        QVERIFY(t->requestRunning());
        QVERIFY(t->ProgressBar1->marqueeRunning());
        // The object name goes into the failure message, so a button left enabled is named.
        for (const QPushButton* b :
             {t->cxButton4, t->cxButton5, t->btnLoadImages, t->btnCreateCSV, t->btnBatchTagging})
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));

        // Once the fake holds one request, the whole request has been read, so its parts can be
        // inspected before any answer goes back.
        QTRY_COMPARE_WITH_TIMEOUT(gemini.heldCount(), 1, 60000);
        const GeminiCall call = gemini.call(0);
        QVERIFY(call.valid);
        QCOMPARE(call.method, QByteArray("POST"));
        QCOMPARE(call.model, QStringLiteral("gemini-3.5-flash"));
        QCOMPARE(call.apiKey, QByteArray("test-key"));
        // The image sent is the prepared upload file named by FActiveBatchFile, not the picture as
        // written to disk.
        QCOMPARE(call.image, fileBytes(t->FActiveBatchFile));
        QCOMPARE(call.imageMimeType, QStringLiteral("image/jpeg"));
        // The expected prompt comes from the window's own builder, fed the trimmed concept and the
        // additions and exclusions exactly as typed, so this checks the inputs that reach the
        // prompt rather than its wording.
        QCOMPARE(call.prompt, t->BuildStandardPrompt(39, 42, QStringLiteral("morning light"),
                                                     QStringLiteral("boat"), QStringLiteral("car "),
                                                     true, true));
        // The generation settings must come through exactly: a temperature of 0.75 and a request
        // for a JSON answer.
        QCOMPARE(call.temperature, 0.75);
        QCOMPARE(call.responseMimeType, QStringLiteral("application/json"));

        // Letting the held answer go ends the busy phase; everything below checks the state after
        // it.
        gemini.release();
        QTRY_VERIFY_WITH_TIMEOUT(idle(t), 60000);
        QCOMPARE(statusAfterAnswer, QStringLiteral("Tagging Complete."));
        QCOMPARE(status(), QStringLiteral("Ready ..."));
        QCOMPARE(t->edtTitle->text(), QStringLiteral("Harbour at dawn"));
        QCOMPARE(t->memDescription->toPlainText(), QStringLiteral("About Harbour at dawn."));
        QCOMPARE(t->memKeywords->plainText(), QStringLiteral("Harbour at dawn, sea"));
        // "2" matches the two keywords filled in just above.
        QCOMPARE(t->Label9->text(), QStringLiteral("2"));
        // The short names in the answer select the longer list entries that hold them, as
        // "Environment" selects "The Environment".
        QCOMPARE(t->AdobeCategory->currentText(), QStringLiteral("The Environment"));
        QCOMPARE(t->ShutterCategory1->currentText(), QStringLiteral("Animals/Wildlife"));
        QCOMPARE(t->ShutterCategory2->currentText(), QStringLiteral("Sport/Recreation"));
        QCOMPARE(Form1->AICounter, 42);
        QCOMPARE(t->lblAICount->text(), QStringLiteral("42"));
        // After a single request the row index is -1, the value that means no batch row is active.
        QCOMPARE(t->FCurrentBatchRowIndex, -1);
        // A good answer is reported only in the status line, with no message box.
        QVERIFY(program.dialogs.boxes.isEmpty());
        // The prepared upload image stays for the next request of the same picture.
        QVERIFY(QFile::exists(t->FActiveBatchFile));
    }

    // Every way a request ends: the status text left, whether it counted, whether the
    // editors were filled; the window is idle again each time.
    void outcomes_data() {
        QTest::addColumn<GeminiReply>("reply");
        // How long the component waits for an answer. Only the "no answer" row shortens it, so
        // that row ends after 300 ms instead of waiting.
        QTest::addColumn<int>("readTimeoutMs");
        QTest::addColumn<QString>("statusText");
        QTest::addColumn<bool>("counted");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("keywords");
        const int patient = 60000;
        const QString full = fullReply(QStringLiteral("Gull"));
        // A null string marks rows whose editors are left untouched, or whose keyword editor ends
        // up empty.
        const QString none;
        QTest::newRow("200") << GeminiReply::text(full) << patient << "Ready ..." << true << "Gull"
                             << "Gull, sea";
        // The JSON is found inside surrounding prose and a code fence, and the answer is used in
        // full.
        QTest::newRow("200 with prose around the JSON")
            << GeminiReply::text("Here you go:\n```json\n" + full + "\n```\nEnjoy.") << patient
            << "Ready ..." << true << "Gull"
            << "Gull, sea";
        // Text parts are joined before parsing; the split at 20 characters falls inside the JSON,
        // so parsing either part alone would fail.
        QTest::newRow("200 in two text parts")
            << GeminiReply::textParts({full.left(20), full.mid(20)}) << patient << "Ready ..."
            << true << "Gull"
            << "Gull, sea";
        // An answer with no JSON still counts as a request, but it fills nothing.
        QTest::newRow("200 without JSON")
            << GeminiReply::text("I cannot describe this picture.") << patient
            << "The AI answer could not be used: it holds no JSON object." << true << none << none;
        // The extra brace after a complete object makes the text taken as JSON unreadable. This
        // gives the second failure text rather than "no JSON object".
        QTest::newRow("200 with a brace after the object")
            << GeminiReply::text(full + " {not json}") << patient
            << "The AI answer could not be used: its JSON object could not be read." << true << none
            << none;
        // The title is still filled. Because the keywords are a string instead of a list, the
        // keyword editor ends empty, and each member that is missing is named in order.
        QTest::newRow("200 keywords as one string")
            << GeminiReply::text(R"({"title":"Gull","keywords":"gull, sea"})") << patient
            << "The AI answer could not be used in full: no description, keywords not a list, no "
               "Adobe category, no Shutterstock category 1, no Shutterstock category 2."
            << true << "Gull" << none;
        // The title under a capital T is still taken, since no title is reported missing, but
        // keywords under a capital K count as no keywords.
        QTest::newRow("200 keywords under a capital K")
            << GeminiReply::text(R"({"Title":"Gull","Keywords":["gull"]})") << patient
            << "The AI answer could not be used in full: no description, no keywords, no Adobe "
               "category, no Shutterstock category 1, no Shutterstock category 2."
            << true << "Gull" << none;
        // Values keep the text they were written with: 12.50 stays "12.50" and 1e3 stays "1e3",
        // and true and null become the keywords "true" and "null".
        QTest::newRow("200 numbers as keywords")
            << GeminiReply::text(R"({"title":12.50,"keywords":[7,"sea",1e3,true,null]})") << patient
            << "The AI answer could not be used in full: no description, no Adobe category, no "
               "Shutterstock category 1, no Shutterstock category 2."
            << true << "12.50"
            << "7, sea, 1e3, true, null";
        // A number too large for a double in a member the window does not use does not stop the
        // rest of the answer from being read.
        QTest::newRow("200 with a number no double holds")
            << GeminiReply::text(R"({"title":"Gull","score":1e400,"keywords":["gull","sea"]})")
            << patient
            << "The AI answer could not be used in full: no description, no Adobe category, no "
               "Shutterstock category 1, no Shutterstock category 2."
            << true << "Gull"
            << "gull, sea";
        // A 201 answer with a usable body is counted, but the editors keep what was typed and the
        // status returns to "Ready ...".
        QTest::newRow("201 counts, fills nothing")
            << GeminiReply::raw(201, FakeGemini::wrap({full})) << patient << "Ready ..." << true
            << none << none;
        // Only 429 and 503 have texts of their own; any other HTTP error, 500 or 400 here, gets
        // the general text with its code, and none of them counts.
        QTest::newRow("429") << GeminiReply::error(429) << patient
                             << "Error 429: Free Tier API Limit reached. Try again later." << false
                             << none << none;
        QTest::newRow("503")
            << GeminiReply::error(503) << patient
            << "Error 503: Google servers overloaded for Free Tier users. Try again later." << false
            << none << none;
        QTest::newRow("500") << GeminiReply::error(500) << patient
                             << "AI Analysis failed (Error 500). Tag not counted." << false << none
                             << none;
        QTest::newRow("400 rejected key")
            << GeminiReply::error(400) << patient
            << "AI Analysis failed (Error 400). Tag not counted." << false << none << none;
        const QString noAnswer = QStringLiteral(
            "Error 0: Connection timeout or Google Free Tier service overloaded. Try again later.");
        // Every transport failure (a timeout, a closed or reset connection, a body cut short) ends
        // as "Error 0" and is not counted.
        QTest::newRow("no answer")
            << GeminiReply::never() << 300 << noAnswer << false << none << none;
        QTest::newRow("connection closed after reading")
            << GeminiReply::closed() << patient << noAnswer << false << none << none;
        QTest::newRow("connection reset after reading")
            << GeminiReply::reset() << patient << noAnswer << false << none << none;
        QTest::newRow("body cut off")
            << GeminiReply::cutOff(full) << patient << noAnswer << false << none << none;
    }
    void outcomes() {
        QFETCH(GeminiReply, reply);
        QFETCH(int, readTimeoutMs);
        QFETCH(QString, statusText);
        QFETCH(bool, counted);
        QFETCH(QString, title);
        QFETCH(QString, keywords);
        // Whatever comes first is the only answer: a request sent again would get this one.
        FakeGemini gemini(GeminiReply::text(fullReply(QStringLiteral("Sent twice"))));
        gemini.enqueue(reply);
        ProgramFixture program;
        TfrmTaggerPro* t = showTagger(program);
        // The timeout is set on the component before the click, so it applies to this request.
        t->CloudAI1->settings.readTimeoutMs = readTimeoutMs;
        openImage(program, writePicture(program, QStringLiteral("gull.jpg")));
        // A typed title shows whether the editors were touched: it survives every row that fills
        // nothing.
        t->edtTitle->setText(QStringLiteral("typed before"));
        // The counter is read here because earlier slots may have raised it.
        const int before = Form1->AICounter;

        t->cxButton5->click();
        QVERIFY(t->requestRunning());
        QTRY_VERIFY_WITH_TIMEOUT(idle(t), 60000);
        QCOMPARE(status(), statusText);
        QCOMPARE(Form1->AICounter, before + (counted ? 1 : 0));
        // The label always mirrors the counter, whether or not the request counted.
        QCOMPARE(t->lblAICount->text(), QString::number(Form1->AICounter));
        // A failed answer leaves the editors alone; a good one replaces them.
        const bool filled = counted && reply.status == 200 && !title.isEmpty();
        QCOMPARE(t->edtTitle->text(), filled ? title : QStringLiteral("typed before"));
        if (filled)
            QCOMPARE(t->memKeywords->plainText(), keywords);
        // Every outcome, success or failure, leaves the row index at -1.
        QCOMPARE(t->FCurrentBatchRowIndex, -1);
        QVERIFY(program.dialogs.boxes.isEmpty());
        // One click, one request for the service to bill.
        QCOMPARE(gemini.requestCount(), 1);
    }

    // A 200 answer that parses replaces every editor, also with nothing.
    void missingMembersEmptyTheEditors() {
        // The answer holds only a description, so every other editor must be emptied by it.
        FakeGemini gemini(GeminiReply::text(R"({"description":"Only this."})"));
        ProgramFixture program;
        TfrmTaggerPro* t = showTagger(program);
        openImage(program, writePicture(program, QStringLiteral("a.jpg")));
        t->edtTitle->setText(QStringLiteral("old title"));
        t->memKeywords->setPlainText(QStringLiteral("old, words"));
        // Index 3 is chosen so that -1 afterwards shows the answer cleared the box.
        t->AdobeCategory->setCurrentIndex(3);
        t->cxButton5->click();
        QTRY_VERIFY_WITH_TIMEOUT(idle(t), 60000);
        QCOMPARE(t->edtTitle->text(), QString());
        QCOMPARE(t->memDescription->toPlainText(), QStringLiteral("Only this."));
        QCOMPARE(t->memKeywords->plainText(), QString());
        QCOMPARE(t->AdobeCategory->currentIndex(), -1); // no value selects nothing
    }

    // A 200 answer that fills nothing, or not all that the prompt asked for, says so in place
    // of "Ready ...", naming what was missing; the request still counts, and what the answer
    // did hold is filled in.
    void answersThatFillTooLittleSaySo_data() {
        QTest::addColumn<GeminiReply>("reply");
        QTest::addColumn<int>("agency");
        // Whether category detection is on; missing categories are reported only when it is on and
        // the agency is the first entry.
        QTest::addColumn<bool>("detect");
        QTest::addColumn<QString>("statusText");
        QTest::addColumn<QString>("title"); // what the title editor holds afterwards
        const QString unusable = QStringLiteral("The AI answer could not be used: ");
        const QString partly = QStringLiteral("The AI answer could not be used in full: ");
        const QString before = QStringLiteral("typed before");
        // Wraps raw JSON text as the model's text part of a 200 answer.
        const auto reply = [](const char* json) {
            return GeminiReply::text(QString::fromUtf8(json));
        };
        QTest::newRow("everything")
            << GeminiReply::text(fullReply(QStringLiteral("Gull"))) << 0 << true << "Ready ..."
            << "Gull";
        // A 200 body without any candidate text is reported as holding no text, and the typed
        // title stays.
        QTest::newRow("no text at all")
            << GeminiReply::raw(200, R"({"promptFeedback":{"blockReason":"SAFETY"}})") << 0 << true
            << unusable + "it holds no text." << before;
        QTest::newRow("prose only") << reply("I cannot describe this picture.") << 0 << true
                                    << unusable + "it holds no JSON object." << before;
        // An object that is opened but never closed counts as no JSON object at all, not as one
        // that could not be read.
        QTest::newRow("object never closed")
            << reply(R"({"title":"Gull","keywords":["gull")") << 0 << true
            << unusable + "it holds no JSON object." << before;
        // A bare word where a string belongs parses as no JSON, which gives the "could not be
        // read" text.
        QTest::newRow("object that does not parse")
            << reply(R"({"title": Gull, "keywords": ["gull"]})") << 0 << true
            << unusable + "its JSON object could not be read." << before;
        QTest::newRow("keywords as one text")
            << reply(R"({"title":"Gull","description":"A gull.","keywords":"gull, sea"})") << 0
            << false << partly + "keywords not a list."
            << "Gull";
        QTest::newRow("keywords as an object")
            << reply(R"({"title":"Gull","description":"A gull.","keywords":{"a":"gull"}})") << 0
            << false << partly + "keywords not a list."
            << "Gull";
        QTest::newRow("empty keyword list")
            << reply(R"({"title":"Gull","description":"A gull.","keywords":[]})") << 0 << false
            << partly + "no keywords."
            << "Gull";
        // A description of blanks counts as missing. The expected title is empty, because a usable
        // answer replaces the title even with nothing.
        QTest::newRow("no title, blank description")
            << reply(R"({"description":"  ","keywords":["gull"]})") << 0 << false
            << partly + "no title, no description."
            << "";
        // With detection on and the first agency, each of the three absent categories is named.
        QTest::newRow("categories asked for, none given")
            << reply(R"({"title":"Gull","description":"A gull.","keywords":["gull"]})") << 0 << true
            << partly + "no Adobe category, no Shutterstock category 1, no Shutterstock "
                        "category 2."
            << "Gull";
        // Only the null category is reported; the two given categories satisfy the check.
        QTest::newRow("a null category")
            << reply(R"({"title":"Gull","description":"A gull.","keywords":["gull"],)"
                     R"("adobe_category":null,"shutterstock_category_1":"Nature",)"
                     R"("shutterstock_category_2":"Holidays"})")
            << 0 << true << partly + "no Adobe category."
            << "Gull";
        // The same answer is a full success once detection is off, or under the Getty entry,
        // because no categories were asked for.
        QTest::newRow("no categories, detection off")
            << reply(R"({"title":"Gull","description":"A gull.","keywords":["gull"]})") << 0
            << false << "Ready ..."
            << "Gull";
        QTest::newRow("no categories, Getty")
            << reply(R"({"title":"Gull","description":"A gull.","keywords":["gull"]})") << 1
            << false << "Ready ..."
            << "Gull";
    }
    void answersThatFillTooLittleSaySo() {
        QFETCH(GeminiReply, reply);
        QFETCH(int, agency);
        QFETCH(bool, detect);
        QFETCH(QString, statusText);
        QFETCH(QString, title);
        FakeGemini gemini(reply);
        ProgramFixture program;
        TfrmTaggerPro* t = showTagger(program);
        t->AgencyCombo->setItemIndex(agency);
        t->CategoryCheck->setChecked(detect);
        openImage(program, writePicture(program, QStringLiteral("gull.jpg")));
        t->edtTitle->setText(QStringLiteral("typed before"));
        // The expected counter is taken before the click: every row here is a 200 answer and
        // counts once.
        const int counted = Form1->AICounter + 1;
        t->cxButton5->click();
        QTRY_VERIFY_WITH_TIMEOUT(idle(t), 60000);
        QCOMPARE(status(), statusText);
        QCOMPARE(t->edtTitle->text(), title);
        QCOMPARE(Form1->AICounter, counted);
        QCOMPARE(t->lblAICount->text(), QString::number(counted));
        QVERIFY(program.dialogs.boxes.isEmpty());

        // The next answer that fills everything reads as a success again.
        gemini.enqueue(GeminiReply::text(fullReply(QStringLiteral("Tern"))));
        // Detection is switched off for the follow-up, so a full answer must show "Ready ..."
        // again rather than the earlier message.
        t->CategoryCheck->setChecked(false);
        t->cxButton5->click();
        QTRY_VERIFY_WITH_TIMEOUT(idle(t), 60000);
        QCOMPARE(status(), QStringLiteral("Ready ..."));
        QCOMPARE(t->edtTitle->text(), QStringLiteral("Tern"));
    }

    // The category boxes follow the answer only outside Getty mode with detection on; a
    // null or empty category selects nothing and adds nothing to the lists.
    void categoriesByAgencyAndDetection_data() {
        QTest::addColumn<int>("agency");
        QTest::addColumn<bool>("detect");
        QTest::addColumn<QString>("adobe");
        QTest::addColumn<QString>("shutter1");
        QTest::addColumn<QString>("shutter2");
        // With detection on, the boxes take the categories fullReply gives by default, as this row
        // expects; the other rows keep the values set before the click.
        QTest::newRow("standard, detect") << 0 << true << "Travel"
                                          << "Nature"
                                          << "Holidays";
        QTest::newRow("standard, no detection") << 0 << false << "Food"
                                                << "Arts"
                                                << "Vintage";
        QTest::newRow("getty") << 1 << false << "Food"
                               << "Arts"
                               << "Vintage";
    }
    void categoriesByAgencyAndDetection() {
        QFETCH(int, agency);
        QFETCH(bool, detect);
        QFETCH(QString, adobe);
        QFETCH(QString, shutter1);
        QFETCH(QString, shutter2);
        FakeGemini gemini(GeminiReply::text(fullReply(QStringLiteral("Pier"))));
        ProgramFixture program;
        TfrmTaggerPro* t = showTagger(program);
        t->AgencyCombo->setItemIndex(agency);
        t->CategoryCheck->setChecked(detect);
        openImage(program, writePicture(program, QStringLiteral("pier.jpg")));
        // Preset values make it visible whether the answer changed the boxes.
        t->AdobeCategory->setCurrentText(QStringLiteral("Food"));
        t->ShutterCategory1->setCurrentText(QStringLiteral("Arts"));
        t->ShutterCategory2->setCurrentText(QStringLiteral("Vintage"));
        t->cxButton5->click();
        QTRY_VERIFY_WITH_TIMEOUT(idle(t), 60000);
        QCOMPARE(t->edtTitle->text(), QStringLiteral("Pier"));
        QCOMPARE(t->AdobeCategory->currentText(), adobe);
        QCOMPARE(t->ShutterCategory1->currentText(), shutter1);
        QCOMPARE(t->ShutterCategory2->currentText(), shutter2);
        // In Getty mode the prompt sent must name Getty.
        if (agency == 1)
            QVERIFY(gemini.call(0).prompt.contains(QStringLiteral("Getty")));
    }

    void nullCategoriesAddNothing() {
        // The three categories are null, empty and all blanks; each must select nothing.
        FakeGemini gemini(GeminiReply::text(
            R"({"title":"Fog","adobe_category":null,"shutterstock_category_1":"",)"
            R"("shutterstock_category_2":"  "})"));
        ProgramFixture program;
        TfrmTaggerPro* t = showTagger(program);
        openImage(program, writePicture(program, QStringLiteral("fog.jpg")));
        t->cxButton5->click();
        QTRY_VERIFY_WITH_TIMEOUT(idle(t), 60000);
        QCOMPARE(t->edtTitle->text(), QStringLiteral("Fog"));
        for (const QComboBox* combo : {t->AdobeCategory, t->ShutterCategory1, t->ShutterCategory2})
            QCOMPARE(combo->currentIndex(), -1);
        // The list sizes stay as loaded, so none of the three values was added as an item.
        QCOMPARE(t->AdobeCategory->count(), 21);
        QCOMPARE(t->ShutterCategory1->count(), 26);
        QCOMPARE(t->ShutterCategory2->count(), 26);
    }

    // A category that no item contains is added to its list and chosen.
    void unknownCategoryIsAddedAndChosen() {
        // "Nature" is given for the Adobe box, whose list has no item containing it.
        FakeGemini gemini(
            GeminiReply::text(fullReply(QStringLiteral("Moss"), QStringLiteral("Nature"),
                                        QStringLiteral("Nature"), QStringLiteral("Arts"))));
        ProgramFixture program;
        TfrmTaggerPro* t = showTagger(program);
        openImage(program, writePicture(program, QStringLiteral("moss.jpg")));
        t->cxButton5->click();
        QTRY_VERIFY_WITH_TIMEOUT(idle(t), 60000);
        // The new value is appended at the end: 21 items become 22, and the new item is at index
        // 21 and selected.
        QCOMPARE(t->AdobeCategory->count(), 22);
        QCOMPARE(t->AdobeCategory->currentIndex(), 21);
        QCOMPARE(t->AdobeCategory->currentText(), QStringLiteral("Nature"));
    }

    void withoutPictureNothingIsSent() {
        FakeGemini gemini;
        ProgramFixture program;
        TfrmTaggerPro* t = showTagger(program);
        t->cxButton5->click();
        // The box is shown inside the click, and the window never becomes busy.
        QCOMPARE(program.dialogs.boxTexts(), QStringList{kNoPicture});
        QVERIFY(idle(t));
        // Pending events are processed once, so a request that had been queued would reach the
        // fake before the count is read.
        QTest::qWait(0);
        QCOMPARE(gemini.requestCount(), 0);
    }

    // A second click while a request runs does nothing, even when the button is reached
    // from code.
    void oneRequestAtATime() {
        FakeGemini gemini(GeminiReply::text(fullReply(QStringLiteral("One"))).heldBack());
        ProgramFixture program;
        TfrmTaggerPro* t = showTagger(program);
        openImage(program, writePicture(program, QStringLiteral("one.jpg")));
        // The handler is called directly twice, which bypasses the disabled button; the second
        // call is ignored because the first request is still running.
        t->cxButton5Click();
        t->cxButton5Click();
        QTRY_COMPARE_WITH_TIMEOUT(gemini.heldCount(), 1, 60000);
        gemini.release();
        QTRY_VERIFY_WITH_TIMEOUT(idle(t), 60000);
        QCOMPARE(gemini.requestCount(), 1);
        QVERIFY(program.dialogs.boxes.isEmpty());
    }

    // Without a key the component refuses: the error box, nothing sent, the window idle
    // again at once, and no fallback file left behind.
    void withoutKeyTheWindowReturnsToIdle_data() {
        QTest::addColumn<bool>("pasted");
        QTest::newRow("opened picture") << false;
        QTest::newRow("pasted picture") << true;
    }
    void withoutKeyTheWindowReturnsToIdle() {
        QFETCH(bool, pasted);
        FakeGemini gemini;
        ProgramFixture program;
        // An empty key is passed so that the component refuses to send.
        TfrmTaggerPro* t = showTagger(program, QByteArray());
        // Boxes from setting up the window are dropped, so only the box of the click is compared.
        program.dialogs.clear();
        if (pasted) {
            // A pasted picture has no opened file; this row checks that no tag cache file is left
            // behind when the request is refused.
            QImage picture(20, 10, QImage::Format_RGB32);
            picture.fill(Qt::darkGreen);
            t->cxImage1->setImage(picture);
        } else {
            openImage(program, writePicture(program, QStringLiteral("k.jpg")));
        }
        // The refusal must reset the row index to -1, as it does after a normal request.
        t->FCurrentBatchRowIndex = 0; // as a double-click leaves it
        t->cxButton5->click();
        QCOMPARE(program.dialogs.boxTexts(platform::BoxKind::Error),
                 QStringList{QStringLiteral("No API key for service specified")});
        QVERIFY(idle(t));
        QCOMPARE(status(), QStringLiteral("Ready ..."));
        QCOMPARE(t->FCurrentBatchRowIndex, -1);
        // Neither case leaves a tag cache file behind after the refusal.
        QVERIFY(tagCacheFiles().isEmpty());
        QTest::qWait(0);
        QCOMPARE(gemini.requestCount(), 0);
    }

    // An upload image that went missing is reported and leaves the window idle.
    void missingUploadFileIsReported() {
        FakeGemini gemini;
        ProgramFixture program;
        TfrmTaggerPro* t = showTagger(program);
        openImage(program, writePicture(program, QStringLiteral("gone.jpg")));
        // The upload file that Open Image prepared is deleted, so sending must fail before
        // anything goes out.
        QVERIFY(QFile::remove(t->FActiveBatchFile));
        t->cxButton5->click();
        // Exactly one error box is shown, and the window does not stay busy.
        QCOMPARE(program.dialogs.boxTexts(platform::BoxKind::Error).size(), 1);
        QVERIFY(idle(t));
        QCOMPARE(status(), QStringLiteral("Ready ..."));
        QCOMPARE(gemini.requestCount(), 0);
    }

    // A picture pasted before any image was opened goes out as a "tag_cache_" file, in the
    // form the preview holds it, and the file is gone once the answer has come.
    void pastedPictureGoesAsTagCacheFile_data() {
        QTest::addColumn<GeminiReply>("reply");
        QTest::newRow("answered") << GeminiReply::text(fullReply(QStringLiteral("Pasted")));
        QTest::newRow("failed") << GeminiReply::error(500);
    }
    void pastedPictureGoesAsTagCacheFile() {
        QFETCH(GeminiReply, reply);
        // Holding the answer back keeps the request pending, so the cache file can be inspected
        // while it exists.
        FakeGemini gemini(reply.heldBack());
        ProgramFixture program;
        TfrmTaggerPro* t = showTagger(program);
        QImage picture(30, 20, QImage::Format_RGB32);
        picture.fill(Qt::red);
        t->cxImage1->setImage(picture);
        t->cxButton5->click();
        // Without an opened file the status has no file name to show.
        QCOMPARE(status(), QStringLiteral("Analyzing image..."));
        QTRY_COMPARE_WITH_TIMEOUT(gemini.heldCount(), 1, 60000);
        const QStringList files = tagCacheFiles();
        QCOMPARE(files.size(), 1);
        // The name is "tag_cache_", four or five upper-case hex digits and ".jpg"; the file name
        // is the failure message.
        QVERIFY2(QRegularExpression(QStringLiteral("^tag_cache_[0-9A-F]{4,5}\\.jpg$"))
                     .match(files.front())
                     .hasMatch(),
                 qPrintable(files.front()));
        // TempFile holds the full path in native separators.
        QCOMPARE(QDir::toNativeSeparators(QDir(common::scratchFolder()).filePath(files.front())),
                 t->TempFile);
        // The bytes sent equal the preview's data, not a re-encoding of the QImage that was set.
        QCOMPARE(gemini.call(0).image, t->cxImage1->data());
        gemini.release();
        QTRY_VERIFY_WITH_TIMEOUT(idle(t), 60000);
        // The file is removed after the answer in both rows, a good answer and a 500 error.
        QVERIFY(tagCacheFiles().isEmpty());
    }

    void tagCacheNamesAreShortHexNumbers() {
        const QRegularExpression form(QStringLiteral("^tag_cache_([0-9A-F]{4,5})\\.jpg$"));
        QSet<QString> seen;
        // 200 draws are checked for form, range and width, then for spread.
        for (int i = 0; i < 200; ++i) {
            const QString name = TfrmTaggerPro::tagCacheFileName();
            const QRegularExpressionMatch match = form.match(name);
            QVERIFY2(match.hasMatch(), qPrintable(name));
            bool ok = false;
            const uint number = match.captured(1).toUInt(&ok, 16);
            QVERIFY(ok && number < 99999);
            // The digits are zero-padded to at least four: values up to 0xFFFF use four, and
            // larger ones such as 70000 (0x11170) use five.
            QCOMPARE(match.captured(1).size(), number > 0xFFFF ? 5 : 4);
            seen << name;
        }
        // For example, 200 names with 150 or fewer distinct among them would fail.
        QVERIFY(seen.size() > 150); // drawn, not counted up or fixed
    }

    // A request typed for an agency of the user's own carries the picture alone.
    void typedAgencySendsThePictureAlone() {
        FakeGemini gemini(GeminiReply::text(fullReply(QStringLiteral("Alone"))));
        ProgramFixture program;
        TfrmTaggerPro* t = showTagger(program);
        // Typing a name that is not in the list leaves no item selected, so the index is -1.
        t->AgencyCombo->setEditText(QStringLiteral("My agency"));
        QCOMPARE(t->AgencyCombo->itemIndex(), -1);
        openImage(program, writePicture(program, QStringLiteral("alone.jpg")));
        t->cxButton5->click();
        QTRY_VERIFY_WITH_TIMEOUT(idle(t), 60000);
        // One part means only the image goes out, with an empty prompt; the answer is still used
        // and fills the title.
        QCOMPARE(gemini.call(0).partCount, 1);
        QCOMPARE(gemini.call(0).prompt, QString());
        QCOMPARE(t->edtTitle->text(), QStringLiteral("Alone"));
    }
};

QTEST_MAIN(TestAIRequest)
#include "tst_ai_request.moc"
