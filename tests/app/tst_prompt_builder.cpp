// The two prompts, compared byte for byte with expected texts kept beside this file, and the
// reading of the Getty word lists.
#include "ProgramFixture.h"
#include "TestFolder.h"

#include "keyword_db/Unit1.h"
#include "platform/core/Error.h"
#include "tagger/AITaggerPro.h"
#include "tagger/Categories.h"
#include "tagger/PromptBuilder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTest>

using tagger::PromptInput;

// Registers PromptInput with Qt's meta-type system, which addColumn and QFETCH need before it can
// be used as a test column type.
Q_DECLARE_METATYPE(PromptInput)

namespace {

// The expected texts are kept with plain line feeds; the prompt's lines end with CR LF.
QString expected(const QString& name) {
    // QFINDTESTDATA looks for the file under the test's data folders, so the fixtures are found
    // wherever the test binary is run from.
    const QString path = QFINDTESTDATA(QStringLiteral("prompts/") + name + QStringLiteral(".txt"));
    QFile file(path);
    // A missing fixture gives a marked text instead of an empty string, so the comparison fails
    // with the fixture's name in view.
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing fixture %1>").arg(name);
    QString text = QString::fromUtf8(file.readAll());
    // Each LF becomes CR LF, so a fixture saved with CR LF would turn into CR CR LF and no longer
    // match.
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

// Every line, the last one included, gets CR LF; an empty list gives empty bytes, which
// gettyPrompt takes to mean that no file is written.
QByteArray crlfLines(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

// Both Shutterstock slots get the same full list; every other field keeps the PromptInput default.
PromptInput standardInput() {
    PromptInput input;
    input.adobeCategories = tagger::adobeStockCategories();
    input.shutterCategories1 = tagger::shutterstockCategories();
    input.shutterCategories2 = tagger::shutterstockCategories();
    return input;
}

// The input is taken by value, so the lambda changes a copy and the caller's object stays as it
// was.
PromptInput with(PromptInput input, const std::function<void(PromptInput&)>& change) {
    change(input);
    return input;
}

// Shows the first difference instead of two screens of text.
void compareText(const QString& actual, const QString& wanted) {
    // Equal texts return at once, so the prefix scan only runs on a mismatch.
    if (actual == wanted)
        return;
    // After the loop, at is the length of the common prefix, or the shorter size when one text is
    // a prefix of the other.
    qsizetype at = 0;
    while (at < actual.size() && at < wanted.size() && actual.at(at) == wanted.at(at))
        ++at;
    // The window runs from 40 characters before the difference to 40 after it; for a difference at
    // 100 it shows characters 60 to 139. CR and LF are escaped so that line-end differences show
    // up.
    const auto around = [at](const QString& text) {
        return text.mid(std::max<qsizetype>(0, at - 40), 80)
            .replace(QLatin1String("\r"), QLatin1String("\\r"))
            .replace(QLatin1String("\n"), QLatin1String("\\n"));
    };
    // QFAIL only returns from this helper, so the calling test goes on running after a mismatch.
    // The two texts are filled in by one arg call, so a percent sign inside the first cannot be
    // read as a placeholder for the second.
    QFAIL(qPrintable(QStringLiteral("texts differ at %1:\n  actual:   %2\n  expected: %3")
                         .arg(at)
                         .arg(around(actual), around(wanted))));
}

} // namespace

class TestPromptBuilder : public QObject {
    Q_OBJECT
private slots:
    void standardPrompt_data() {
        QTest::addColumn<PromptInput>("input");
        QTest::addColumn<QString>("fixture");
        // The concept has outer blanks, a CR LF and a tab, and include holds a quoted phrase, so
        // the fixture fixes how such input is cleaned and quoted.
        QTest::newRow("every block on") << with(standardInput(), [](PromptInput& in) {
            in.concept = QStringLiteral("  Autumn harvest\r\nat dawn \t");
            in.include = QStringLiteral("pumpkin, \"farm stand\"");
            in.exclude = QStringLiteral("tractor, fence");
        }) << "standard_all_on";
        // Only the three switches change; every other field keeps the standardInput values.
        QTest::newRow("every block off") << with(standardInput(), [](PromptInput& in) {
            in.deepVision = false;
            in.categories = false;
            in.people = false;
        }) << "standard_all_off";
        // Equal From and To come together with changed title and description limits, so one
        // fixture covers both.
        QTest::newRow("To equal to From") << with(standardInput(), [](PromptInput& in) {
            in.from = 40;
            in.to = 40;
            in.titleMax = 100;
            in.descriptionMax = 150;
        }) << "standard_to_equals_from";
        // Texts made only of blanks must be handled as if they were not given.
        QTest::newRow("blank concept, include and exclude")
            << with(standardInput(),
                    [](PromptInput& in) {
                        in.deepVision = false;
                        in.from = 8;
                        in.to = 10;
                        in.concept = QStringLiteral("   ");
                        in.include = QStringLiteral("   ");
                        in.exclude = QStringLiteral("  ");
                    })
            << "standard_blank_texts";
    }
    void standardPrompt() {
        QFETCH(PromptInput, input);
        QFETCH(QString, fixture);
        compareText(tagger::buildStandardPrompt(input), expected(fixture));
    }

    void keywordCountOfTheStandardPrompt_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("line");
        QTest::newRow("range") << 39 << 42 << "between 39 and 42";
        QTest::newRow("equal") << 40 << 40 << "EXACTLY 40";
        // A To of zero falls back to the exact form with From, the same as when the two counts are
        // equal.
        QTest::newRow("no upper count") << 12 << 0 << "EXACTLY 12";
    }
    void keywordCountOfTheStandardPrompt() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, line);
        PromptInput input = standardInput();
        input.from = from;
        input.to = to;
        // The CR LF on both sides makes the match a whole line that directly follows another line.
        QVERIFY(tagger::buildStandardPrompt(input).contains(
            QStringLiteral("\r\n1. KEYWORD COUNT: Provide ") + line +
            QStringLiteral(". Priority: Accuracy over quantity.\r\n")));
    }

    // The Getty prompt reads its word lists from the program folder at every build.
    void gettyPrompt_data() {
        QTest::addColumn<PromptInput>("input");
        QTest::addColumn<QByteArray>("dictionary"); // file bytes; empty: no file
        QTest::addColumn<QByteArray>("blacklist");
        QTest::addColumn<QString>("fixture");
        // A default PromptInput with no files shows the prompt built from field defaults alone.
        QTest::newRow("no word lists")
            << PromptInput() << QByteArray() << QByteArray() << "getty_no_lists";
        QTest::newRow("both word lists") << with(PromptInput(),
                                                 [](PromptInput& in) {
                                                     in.deepVision = false;
                                                     in.people = false;
                                                     in.from = 20;
                                                     in.to = 25;
                                                     in.concept = QStringLiteral(" Street life ");
                                                     in.include = QStringLiteral("bus");
                                                     in.exclude = QStringLiteral("bike, \"van\"");
                                                 })
                                         << crlfLines({"cat->kitten", "->kitten", "a->b->c",
                                                       "no arrow here", "", " dog -> puppy"})
                                         << crlfLines({"car", "red car", "tree"}) << "getty_lists";
        // The bytes are not empty, so the file is written, yet its only line is empty.
        QTest::newRow("blacklist of one empty line")
            << PromptInput() << QByteArray() << QByteArray("\r\n") << "getty_empty_blacklist_line";
        QTest::newRow("To equal to From, blank texts") << with(PromptInput(), [](PromptInput& in) {
            in.from = 40;
            in.to = 40;
            in.concept = QStringLiteral("   ");
            in.include = QStringLiteral("   ");
            in.exclude = QStringLiteral("  ");
        }) << QByteArray() << QByteArray() << "getty_to_equals_from_blank_texts";
    }
    void gettyPrompt() {
        QFETCH(PromptInput, input);
        QFETCH(QByteArray, dictionary);
        QFETCH(QByteArray, blacklist);
        QFETCH(QString, fixture);
        // Each row gets a fresh folder, so files from an earlier row cannot leak into this one.
        TestFolder folder;
        if (!dictionary.isEmpty())
            folder.write(QStringLiteral("GettyDict.txt"), dictionary);
        if (!blacklist.isEmpty())
            folder.write(QStringLiteral("GettyBlackList.txt"), blacklist);
        // The lists are read before the build, as the window does, and the build only sees the
        // resulting texts.
        input.dictionaryText = tagger::readGettyDictionaryText(folder.path());
        input.blacklistCommaText = tagger::readGettyBlacklistCommaText(folder.path());
        // Categories are no part of the Getty prompt, whatever the switch says.
        input.categories = true;
        compareText(tagger::buildGettyPrompt(input), expected(fixture));
    }

    void commaText_data() {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty list") << QStringList() << "";
        // A lone empty item is quoted so that it reads differently from the empty list, while
        // among other items it stays bare between commas.
        QTest::newRow("one empty item") << QStringList{""} << "\"\"";
        QTest::newRow("bare items") << QStringList{"car", "tree"} << "car,tree";
        QTest::newRow("blank inside") << QStringList{"red car"} << "\"red car\"";
        // Items with a blank, comma, quote or tab are quoted, and inner quotes are doubled.
        QTest::newRow("comma and quote")
            << QStringList{"a,b", "say \"hi\""} << "\"a,b\",\"say \"\"hi\"\"\"";
        QTest::newRow("tab") << QStringList{"a\tb"} << "\"a\tb\"";
        QTest::newRow("empty among others") << QStringList{"car", "", "tree"} << "car,,tree";
        // A slash alone does not force quoting.
        QTest::newRow("slash stays bare") << QStringList{"Signs/Symbols"} << "Signs/Symbols";
    }
    void commaText() {
        QFETCH(QStringList, items);
        QFETCH(QString, text);
        QCOMPARE(tagger::commaText(items), text);
    }

    // Lists written by this program, by Windows Notepad and by older programs all read the
    // same; lines end at CR LF, LF or CR.
    void wordListsReadInEveryEncoding_data() {
        QTest::addColumn<QByteArray>("dictionary");
        QTest::addColumn<QByteArray>("blacklist");
        // Each row writes both lists in one encoding, and the checks below expect the same texts
        // from every row.
        QTest::newRow("utf-8") << QByteArray("caf\xC3\xA9->coffee shop\r\n")
                               << QByteArray("cr\xC3\xA8me\r\n\xE2\x82\xAC\r\n");
        // The byte-order mark must be dropped and not stick to the first word; this blacklist also
        // has no final line end.
        QTest::newRow("utf-8 with mark") << QByteArray("\xEF\xBB\xBF"
                                                       "caf\xC3\xA9->coffee shop\n")
                                         << QByteArray("\xEF\xBB\xBF"
                                                       "cr\xC3\xA8me\n\xE2\x82\xAC");
        // Single-byte text whose lines end with a bare CR.
        QTest::newRow("windows-1252")
            << QByteArray("caf\xE9->coffee shop\r") << QByteArray("cr\xE8me\r\x80\r");
        // The length is given explicitly because the bytes contain zeros, and a plain char-pointer
        // constructor would stop at the first one. The two rows use the two UTF-16 byte orders.
        QTest::newRow("utf-16")
            << QByteArray("\xFF\xFE"
                          "c\0a\0f\0\xE9\0-\0>\0c\0o\0f\0f\0e\0e\0 \0s\0h\0o\0p\0\r\0\n\0",
                          2 + 2 * 18)
            << QByteArray("\xFE\xFF\0c\0r\0\xE8\0m\0e\0\r\0\n\x20\xAC", 2 + 2 * 8);
    }
    void wordListsReadInEveryEncoding() {
        QFETCH(QByteArray, dictionary);
        QFETCH(QByteArray, blacklist);
        TestFolder folder;
        folder.write(QStringLiteral("GettyDict.txt"), dictionary);
        folder.write(QStringLiteral("GettyBlackList.txt"), blacklist);
        // The dictionary comes back as lines joined with CR LF whatever ending the file used,
        // while the blacklist comes back as comma text.
        QCOMPARE(tagger::readGettyDictionaryText(folder.path()),
                 QStringLiteral("café->coffee shop\r\n"));
        QCOMPARE(tagger::readGettyBlacklistCommaText(folder.path()), QStringLiteral("crème,€"));
    }

    void missingWordListsReadEmpty() {
        TestFolder folder;
        // Missing files give a null string and no error.
        QCOMPARE(tagger::readGettyDictionaryText(folder.path()), QString());
        QCOMPARE(tagger::readGettyBlacklistCommaText(folder.path()), QString());
    }

    void unreadableWordListStopsTheBuild() {
        TestFolder folder;
        // A directory with the file's name exists but cannot be read as a file, which must throw
        // instead of reading as empty.
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("GettyDict.txt")));
        QVERIFY_THROWS_EXCEPTION(platform::Error, tagger::readGettyDictionaryText(folder.path()));
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("GettyBlackList.txt")));
        QVERIFY_THROWS_EXCEPTION(platform::Error,
                                 tagger::readGettyBlacklistCommaText(folder.path()));
    }

    // The window's builders take Deep Vision from its box, the limits from the main window and
    // the allowed categories from the agencies' own lists only.
    void windowBuildsFromItsSettings() {
        ProgramFixture program;
        // The limits here must match titleMax and descriptionMax below, since the window reads
        // them from the settings.
        program.writeSettings("[TextMax]\r\nTitle=70\r\nDescription=180\r\n[AISettings]\r\n"
                              "GeminiKey=k\r\n");
        program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), {});
        program.start();
        frmTaggerPro->show();
        // Left behind by earlier answers: an invented name and a "null".
        frmTaggerPro->AdobeCategory->addItem(QStringLiteral("Waterfalls"));
        frmTaggerPro->ShutterCategory1->addItem(QStringLiteral("null"));
        frmTaggerPro->ShutterCategory2->addItem(QStringLiteral("Sings/Symbols"));
        // An unchecked box maps to deepVision false in the expected input.
        frmTaggerPro->AgenticCombo->setChecked(false);

        // From and To stay at their PromptInput defaults, so this comparison holds only while
        // those defaults agree with the 39 and 42 passed to the window.
        PromptInput input = standardInput();
        input.deepVision = false;
        input.titleMax = 70;
        input.descriptionMax = 180;
        input.concept = QStringLiteral("Harbour");
        input.include = QStringLiteral("boat");
        input.exclude = QStringLiteral("car");
        compareText(frmTaggerPro->BuildStandardPrompt(39, 42, QStringLiteral("Harbour"),
                                                      QStringLiteral("boat"), QStringLiteral("car"),
                                                      true, true),
                    tagger::buildStandardPrompt(input));
        // Even with no texts given, none of the stale combo entries may appear in the prompt.
        const QString prompt =
            frmTaggerPro->BuildStandardPrompt(39, 42, QString(), QString(), QString(), true, true);
        QVERIFY(!prompt.contains(QLatin1String("Waterfalls")));
        QVERIFY(!prompt.contains(QLatin1String("null")));
        QVERIFY(!prompt.contains(QLatin1String("Sings")));

        // The files are written before the Getty build because that build reads them again each
        // time.
        program.folder.write(QStringLiteral("GettyDict.txt"), "cat->kitten\r\n");
        program.folder.write(QStringLiteral("GettyBlackList.txt"), "car\r\n");
        frmTaggerPro->AgenticCombo->setChecked(true);
        PromptInput getty;
        getty.titleMax = 70;
        getty.descriptionMax = 180;
        getty.people = false;
        // These are the texts the readers return for the two files just written.
        getty.dictionaryText = QStringLiteral("cat->kitten\r\n");
        getty.blacklistCommaText = QStringLiteral("car");
        compareText(frmTaggerPro->BuildGettyPrompt(39, 42, QString(), QString(), QString(), false),
                    tagger::buildGettyPrompt(getty));

        // A list saved between two requests applies to the next one.
        program.folder.write(QStringLiteral("GettyBlackList.txt"), "tree\r\n");
        // The word from the rewritten file must appear, which shows that the list is read again on
        // each build and not kept from the previous one.
        QVERIFY(frmTaggerPro->BuildGettyPrompt(39, 42, QString(), QString(), QString(), false)
                    .contains(QLatin1String("\"color image\", tree, \"cat\"]")));
    }
};

// QTEST_MAIN supplies main() and creates the application object, which the window test needs.
QTEST_MAIN(TestPromptBuilder)
#include "tst_prompt_builder.moc"
