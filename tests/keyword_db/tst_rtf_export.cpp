// RTF export of the current record's summary and of the summary being composed.
#include "RecordDriver.h"
#include "RichTextProbe.h"

#include "keyword_db/RtfExport.h"
#include "platform/richtext/RichEdit.h"
#include "platform/richtext/Rtf.h"
#include "platform/widgets/CardPanel.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextDocument>
#include <QXmlStreamReader>

using driver::record;
using platform::BoxKind;

namespace {
// Bold title, italic and red text at 14 points, and text that only looks like RTF.
const QByteArray kSummary =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl ;\\red255\\green0\\blue0;}\\f0\\fs20 "
    "\\b SUNSET BEACH\\b0\\par\\par A \\i quiet\\i0  evening by the \\cf1\\fs28 sea\\cf0\\fs20 "
    "\\par\\par sunset, beach, path \\\\cf and \\\\highlight\\par}";
// The plain text the summary shows: the title in capitals, a blank line between paragraphs, and
// the doubled backslashes of the RTF source read back as single literal backslashes, so "\cf" and
// "\highlight" end the text as words, not control words.
const QString kSummaryText = QStringLiteral(
    "SUNSET BEACH\n\nA quiet evening by the sea\n\nsunset, beach, path \\cf and \\highlight");

// The two ways to export: Record exports the summary of the current database record, Composed the
// one in the batch summary editor. Data rows store it as int, and the slots cast it back with
// Command(command).
enum Command { Record, Composed };

// Record triggers the ExportRecord action; any other value clicks ExportBtn, so both paths start
// where the user starts them.
void exportWith(Command command) {
    if (command == Record)
        Form1->ExportRecord->trigger();
    else
        Form1->ExportBtn->click();
}

// The program on a database whose second record holds the formatted summary; the summary
// editor holds it too. Both show yellow marks of "sun".
void startWithSummary(ProgramFixture& program) {
    // Only the second record carries kSummary and the first has none, so the record export has
    // content only once the dataset stands on the record with ID 2.
    driver::startWith(program, {record("G", "First", "a"), record("G", "Beach", "b", kSummary)});
    // QVERIFY and QCOMPARE inside this void helper return from the helper alone; the calling test
    // goes on, but the failure is already recorded.
    QVERIFY(DM->FDQuery1->Locate(QStringLiteral("ID"), 2));
    // "sun" matches in "SUNSET" and in "sunset" regardless of case, which gives the two yellow
    // runs checked next; these marks must not reach the exported file.
    driver::enterIn(Form1->SearchEdit1, QStringLiteral("sun"));
    QCOMPARE(probe::yellowRuns(*Form1->cxDBRichEdit1).size(), 2);
    // Loading the same RTF into the summary editor lets one set of checks serve both the Record
    // and the Composed rows.
    Form1->cxRichEdit2->loadRtf(kSummary);
    driver::enterIn(Form1->SearchEdit2, QStringLiteral("sun"));
    QCOMPARE(probe::yellowRuns(*Form1->cxRichEdit2).size(), 2);
}

// The export folder under the fixture's folder; the guards expect it not to exist, while a
// cancelled dialog leaves it created and empty.
QString keywordsFolder(const ProgramFixture& program) {
    return program.folder.file(QStringLiteral("Keywords"));
}

// Parses exported bytes into a fresh editor so that their text and character formats can be
// probed; the caller owns the returned editor.
std::unique_ptr<platform::RichEdit> readBack(const QByteArray& rtf) {
    auto edit = std::make_unique<platform::RichEdit>();
    edit->loadRtf(rtf);
    return edit;
}

// Every line break is CR LF and the text ends with one.
bool crlfLinesOnly(const QByteArray& bytes) {
    // A CR must be followed by LF and an LF must follow a CR; "a\r\nb\n" fails at its last byte,
    // whose LF comes after "b".
    for (int i = 0; i < bytes.size(); ++i) {
        if (bytes.at(i) == '\r' && (i + 1 >= bytes.size() || bytes.at(i + 1) != '\n'))
            return false;
        if (bytes.at(i) == '\n' && (i == 0 || bytes.at(i - 1) != '\r'))
            return false;
    }
    // The text must also end in CR LF, so an empty array fails too.
    return bytes.endsWith("\r\n");
}

// A span of a word processor's document: its text and its character properties.
struct Span {
    QString text;
    // Maps attribute names such as "fo:font-weight" to their values, e.g. "bold".
    QHash<QString, QString> properties;
};

// Reads the spans of a flat OpenDocument text, with the properties of their styles.
QList<Span> spansOf(const QByteArray& fodt) {
    // Text properties per style name, filled as style elements are read and looked up by later
    // spans.
    QHash<QString, QHash<QString, QString>> styles;
    QList<Span> spans;
    QXmlStreamReader xml(fodt);
    // Name of the last style:style opened; text-properties attributes are filed under it, and a
    // style:text-properties seen before any style is ignored.
    QString style;
    // Stack of the style names of the open spans, so text inside nested spans takes the innermost
    // span's style.
    QStringList spanStyles;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.qualifiedName() == QLatin1String("style:style")) {
            style = xml.attributes().value(QLatin1String("style:name")).toString();
        } else if (xml.isStartElement() &&
                   xml.qualifiedName() == QLatin1String("style:text-properties") &&
                   !style.isEmpty()) {
            // Attributes of several text-properties elements of one style merge into one hash, a
            // later value replacing an earlier one of the same name.
            for (const QXmlStreamAttribute& a : xml.attributes())
                styles[style].insert(a.qualifiedName().toString(), a.value().toString());
        } else if (xml.isStartElement() && xml.qualifiedName() == QLatin1String("text:span")) {
            spanStyles << xml.attributes().value(QLatin1String("text:style-name")).toString();
        } else if (xml.isEndElement() && xml.qualifiedName() == QLatin1String("text:span")) {
            // Pops the style pushed when this span opened, keeping the stack in step with the
            // nesting.
            spanStyles.removeLast();
        } else if (xml.isCharacters() && !spanStyles.isEmpty()) {
            // Character data outside every span is dropped; a style name not read yet gives an
            // empty property set.
            spans.append({xml.text().toString(), styles.value(spanStyles.last())});
        }
    }
    return spans;
}

// Returns the first span whose text contains the given text, or a default Span whose empty
// properties make the caller's value() comparisons fail instead of crashing.
Span spanHolding(const QList<Span>& spans, const QString& text) {
    for (const Span& s : spans)
        if (s.text.contains(text))
            return s;
    return {};
}
} // namespace

class TestRtfExport : public QObject {
    Q_OBJECT
private slots:
    // rewriteLines gives a bare \cf the number 1 and a bare \highlight the number 0, adds
    // \paperh255 right after each \paperw255, and leaves numbered words, longer control words and
    // text after an escaped backslash as they are.
    void replacements_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("rewritten");
        QTest::newRow("bare colour") << "\\cf text"
                                     << "\\cf1 text";
        QTest::newRow("bare colour before a word") << "\\b\\cf\\i x"
                                                   << "\\b\\cf1\\i x";
        QTest::newRow("bare colour at the end") << "x\\cf"
                                                << "x\\cf1";
        QTest::newRow("numbered colours stay") << "\\cf0 a\\cf2 b\\cf12 c"
                                               << "\\cf0 a\\cf2 b\\cf12 c";
        QTest::newRow("negative number stays") << "\\cf-1 a"
                                               << "\\cf-1 a";
        // "\cfpat1" only starts with cf and stays; only the bare \cf at the end becomes \cf1.
        QTest::newRow("longer control word") << "\\cfpat1\\cf"
                                             << "\\cfpat1\\cf1";
        QTest::newRow("bare highlight") << "\\highlight x"
                                        << "\\highlight0 x";
        QTest::newRow("numbered highlight stays") << "\\highlight1 x"
                                                  << "\\highlight1 x";
        QTest::newRow("both") << "\\cf\\highlight x"
                              << "\\cf1\\highlight0 x";
        // In RTF a doubled backslash is a literal backslash, so the "cf" and "highlight" after it
        // are text and are not rewritten.
        QTest::newRow("escaped backslash is text") << "a \\\\cf and \\\\highlight"
                                                   << "a \\\\cf and \\\\highlight";
        // Here an escaped backslash is followed by a real \cf control word, which is rewritten.
        QTest::newRow("word after an escaped backslash") << "\\\\\\cf x"
                                                         << "\\\\\\cf1 x";
        QTest::newRow("hex escape") << "\\'e9\\cf x"
                                    << "\\'e9\\cf1 x";
        QTest::newRow("paper width") << "\\paperw255\\margl"
                                     << "\\paperw255\\paperh255\\margl";
        // Each occurrence of \paperw255 gets its own \paperh255, not only the first.
        QTest::newRow("paper width twice") << "\\paperw255 \\paperw255"
                                           << "\\paperw255\\paperh255 \\paperw255\\paperh255";
        QTest::newRow("nothing to do") << "{\\rtf1\\ansi plain}"
                                       << "{\\rtf1\\ansi plain}";
    }
    void replacements() {
        QFETCH(QString, line);
        QFETCH(QString, rewritten);
        // Passing the line twice checks that every line of the list is rewritten and that their
        // count and order stay.
        QCOMPARE(keyword_db::rewriteLines({line, line}), QStringList({rewritten, rewritten}));
    }

    void guards_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("message");
        QTest::newRow("record") << int(Record) << "No records for export!";
        QTest::newRow("composed") << int(Composed) << "No Batch summary data for export!";
    }
    void guards() {
        QFETCH(int, command);
        QFETCH(QString, message);
        ProgramFixture program;
        driver::startWith(program, {record("G", "One", "a")});
        // After "zebra" goes into cxTextEdit4 the record export finds no record, as the expected
        // message shows; the summary editor was never filled, which gives the composed message.
        driver::enterIn(Form1->cxTextEdit4, QStringLiteral("zebra"));
        exportWith(Command(command));
        QCOMPARE(program.dialogs.boxTexts(), QStringList{message});
        // The warning is a plain box, not one placed at the top left.
        QCOMPARE(program.dialogs.boxes.first().kind, BoxKind::Plain);
        QVERIFY(!program.dialogs.boxes.first().topLeft);
        // Each guard fires before the save dialog opens and before the export folder is created.
        QVERIFY(program.dialogs.fileDialogs.isEmpty());
        QVERIFY(!QFileInfo::exists(keywordsFolder(program)));
    }

    void cancelLeavesOnlyTheFolder_data() {
        QTest::addColumn<int>("command");
        QTest::newRow("record") << int(Record);
        QTest::newRow("composed") << int(Composed);
    }
    // Cancelling the save dialog writes nothing and shows no message, but the folder offered as
    // the dialog's starting place has already been created.
    void cancelLeavesOnlyTheFolder() {
        QFETCH(int, command);
        ProgramFixture program;
        startWithSummary(program);
        program.dialogs.cancelNextFileDialog();
        exportWith(Command(command));
        QVERIFY(program.dialogs.boxes.isEmpty());
        const platform::FileDialogRequest& asked = program.dialogs.fileDialogs.first();
        QCOMPARE(asked.mode, platform::FileDialogRequest::Mode::Save);
        QCOMPARE(asked.filter, QStringLiteral("RTF File (*.rtf)"));
        // The starting folder is given with a trailing slash.
        QCOMPARE(asked.initialDir, program.folder.file(QStringLiteral("Keywords/")));
        QVERIFY(QFileInfo(keywordsFolder(program)).isDir());
        QVERIFY(QDir(keywordsFolder(program)).isEmpty());
    }

    // The file holds the summary as shown, without the marks, in CR LF lines; the shown
    // marks stay where they are. An existing file is replaced.
    void exportWritesTheSummary_data() {
        QTest::addColumn<int>("command");
        QTest::newRow("record") << int(Record);
        QTest::newRow("composed") << int(Composed);
    }
    void exportWritesTheSummary() {
        QFETCH(int, command);
        ProgramFixture program;
        startWithSummary(program);
        // A file of the same name exists beforehand; answering Yes to the replace question lets
        // the export overwrite it.
        program.folder.write(QStringLiteral("Keywords/Beach.rtf"), "an older export\n");
        const QString path = program.folder.file(QStringLiteral("Keywords/Beach.rtf"));
        program.dialogs.chooseNextFile(path);
        // Queued answers are taken in order: the file dialog takes the path, the question box
        // takes Yes.
        program.dialogs.answerNext(platform::BoxResult::Yes); // replace the older export
        exportWith(Command(command));
        QCOMPARE(
            program.dialogs.boxTexts(),
            QStringList{QStringLiteral("Beach.rtf already exists.\r\nDo you want to replace it?")});

        const QByteArray bytes = program.folder.read(QStringLiteral("Keywords/Beach.rtf"));
        QVERIFY(bytes.startsWith("{\\rtf1"));
        QVERIFY(crlfLinesOnly(bytes));
        // No UTF-8 byte-order mark precedes the RTF header.
        QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
        // Every byte is below 0x80, so the file is pure 7-bit ASCII.
        for (const char c : bytes)
            QVERIFY(uchar(c) < 0x80);

        const auto exported = readBack(bytes);
        QCOMPARE(exported->plainText(), kSummaryText);
        // The yellow search marks of the editors are left out of the file.
        QVERIFY(probe::yellowRuns(*exported).isEmpty());
        // Offset 0 is the "S" of "SUNSET", inside the bold title.
        QVERIFY(probe::isBold(*probe::formatAt(*exported, 0)));
        const int sea = int(kSummaryText.indexOf(QStringLiteral("sea")));
        QVERIFY(probe::hasForeground(*probe::formatAt(*exported, sea), QColor(255, 0, 0)));
        // \fs28 is in half points, so the exported "sea" must read back as 14 points.
        QCOMPARE(probe::formatAt(*exported, sea)->fontPointSize(), 14.0);
        const int quiet = int(kSummaryText.indexOf(QStringLiteral("quiet")));
        QVERIFY(probe::formatAt(*exported, quiet)->fontItalic());

        // What the user sees is untouched.
        QCOMPARE(probe::yellowRuns(*Form1->cxDBRichEdit1).size(), 2);
        QCOMPARE(probe::yellowRuns(*Form1->cxRichEdit2).size(), 2);
        // The export does not move the dataset off the record with ID 2.
        QCOMPARE(driver::currentId(), 2);
    }

    // A name typed without an extension is saved as an RTF file; an export that would replace
    // one is asked first, and No leaves the older file as it was.
    void typedNameGetsRtfAndReplacingIsAsked() {
        ProgramFixture program;
        startWithSummary(program);
        // "export1" has no extension; the export saves it as export1.rtf and creates no file named
        // export1 alone.
        program.dialogs.chooseNextFile(program.folder.file(QStringLiteral("Keywords/export1")));
        exportWith(Composed);
        QVERIFY2(program.dialogs.boxes.isEmpty(), qPrintable(program.dialogs.boxTexts().join('|')));
        QVERIFY(program.folder.read(QStringLiteral("Keywords/export1.rtf")).startsWith("{\\rtf1"));
        QVERIFY(!program.folder.exists(QStringLiteral("Keywords/export1")));

        program.folder.write(QStringLiteral("Keywords/export1.rtf"), "an older export\n");
        program.dialogs.chooseNextFile(program.folder.file(QStringLiteral("Keywords/export1")));
        // After No the save dialog opens again and the queued cancel ends the export there, so the
        // second export uses two file dialogs and the whole run three.
        program.dialogs.answerNext(platform::BoxResult::No);
        program.dialogs.cancelNextFileDialog();
        exportWith(Record);
        QCOMPARE(program.dialogs.boxTexts(),
                 QStringList{
                     QStringLiteral("export1.rtf already exists.\r\nDo you want to replace it?")});
        QCOMPARE(program.dialogs.fileDialogs.size(), 3);
        // The older content remains byte for byte.
        QCOMPARE(program.folder.read(QStringLiteral("Keywords/export1.rtf")),
                 QByteArray("an older export\n"));
    }

    // Text of blanks and line breaks counts as a summary.
    void blankSummaryIsExported() {
        ProgramFixture program;
        // An empty database, so only the composed summary is exported.
        driver::startWith(program, {});
        // appendLine leaves "   " followed by a line break, which the read-back text keeps as "
        // \n".
        Form1->cxRichEdit2->appendLine(QStringLiteral("   "));
        const QString path = program.folder.file(QStringLiteral("Elsewhere.rtf"));
        program.dialogs.chooseNextFile(path);
        exportWith(Composed);
        QVERIFY(program.dialogs.boxes.isEmpty());
        QCOMPARE(readBack(program.folder.read(QStringLiteral("Elsewhere.rtf")))->plainText(),
                 QStringLiteral("   \n"));
        // Saved elsewhere: the export folder exists and stays empty.
        QVERIFY(QDir(keywordsFolder(program)).isEmpty());
    }

    void unwritablePathIsReported() {
        ProgramFixture program;
        startWithSummary(program);
        // The folder "Missing" does not exist; the export reports the failure instead of creating
        // it.
        program.dialogs.chooseNextFile(program.folder.file(QStringLiteral("Missing/x.rtf")));
        exportWith(Composed);
        const QStringList boxes = program.dialogs.boxTexts();
        QCOMPARE(boxes.size(), 1);
        const QString prefix = QStringLiteral("An error occurred while saving the file: ");
        // The message must carry a reason after the fixed prefix, not just the prefix.
        QVERIFY2(boxes.first().startsWith(prefix) && boxes.first().size() > prefix.size(),
                 qPrintable(boxes.first()));
        QCOMPARE(program.dialogs.boxes.first().kind, BoxKind::Plain);
        QVERIFY(!QFileInfo::exists(program.folder.file(QStringLiteral("Missing"))));
    }

    // A word processor shows the exported summary with its formatting and without marks.
    void wordProcessorRendersTheExport_data() {
        QTest::addColumn<int>("command");
        QTest::newRow("record") << int(Record);
        QTest::newRow("composed") << int(Composed);
    }
    void wordProcessorRendersTheExport() {
        QFETCH(int, command);
        // Without soffice on the PATH the row is skipped, not failed.
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (soffice.isEmpty())
            QSKIP("LibreOffice (soffice) is not installed");
        ProgramFixture program;
        startWithSummary(program);
        const QString path = program.folder.file(QStringLiteral("Keywords/Beach.rtf"));
        program.dialogs.chooseNextFile(path);
        exportWith(Command(command));
        QVERIFY(QFileInfo::exists(path));

        const QString out = program.folder.file(QStringLiteral("converted"));
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // HOME and the UserInstallation profile both point inside the fixture's folder, so the
        // converter runs on a fresh profile of its own.
        env.insert(QStringLiteral("HOME"), program.folder.file(QStringLiteral("home")));
        process.setProcessEnvironment(env);
        // Converts the export headless to flat OpenDocument text (.fodt), a single XML file that
        // spansOf can read.
        process.start(soffice, {QStringLiteral("-env:UserInstallation=file://") +
                                    program.folder.file(QStringLiteral("lo-profile")),
                                QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                                QStringLiteral("fodt"), QStringLiteral("--outdir"), out, path});
        // Waits up to 240000 ms, four minutes, for the converter to finish.
        QVERIFY(process.waitForFinished(240000));
        QCOMPARE(process.exitCode(), 0);
        const QByteArray fodt = program.folder.read(QStringLiteral("converted/Beach.fodt"));
        // If no output was written, the converter's error output becomes the failure message.
        QVERIFY2(!fodt.isEmpty(), process.readAllStandardError().constData());

        const QList<Span> spans = spansOf(fodt);
        QString text;
        for (const Span& s : spans)
            text += s.text;
        QVERIFY2(text.contains(QStringLiteral("SUNSET BEACH")), qPrintable(text));
        // The literal backslash text survives the conversion as text.
        QVERIFY(text.contains(QStringLiteral("\\cf and \\highlight")));
        QCOMPARE(spanHolding(spans, QStringLiteral("SUNSET")).properties.value("fo:font-weight"),
                 QStringLiteral("bold"));
        QCOMPARE(spanHolding(spans, QStringLiteral("quiet")).properties.value("fo:font-style"),
                 QStringLiteral("italic"));
        const Span sea = spanHolding(spans, QStringLiteral("sea"));
        QCOMPARE(sea.properties.value("fo:color"), QStringLiteral("#ff0000"));
        QCOMPARE(sea.properties.value("fo:font-size"), QStringLiteral("14pt"));
        // \fs20 gives the surrounding text 10 points, so only "sea" is enlarged.
        QCOMPARE(spanHolding(spans, QStringLiteral("evening")).properties.value("fo:font-size"),
                 QStringLiteral("10pt"));
        // No span may keep the yellow background #ffff00 of the search marks.
        for (const Span& s : spans)
            QVERIFY2(s.properties.value("fo:background-color") != QLatin1String("#ffff00"),
                     qPrintable(s.text));
    }
};

QTEST_MAIN(TestRtfExport)
#include "tst_rtf_export.moc"
