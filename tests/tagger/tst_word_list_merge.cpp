// Merging another text file into a Getty word list: backups, what is taken, the messages,
// and which grid is reloaded.
#include "DictEditorDriver.h"

#include "common/TextMarks.h"
#include "tagger/WordLists.h"

using platform::BoxKind;

namespace {
// The message after a corrections merge: %1 takes the count that mergeWordList returns, and the
// line breaks are CRLF.
const QString kDictionaryDone =
    QStringLiteral("Update Finished!\r\n%1 new entries added.\r\n\r\nA backup of your old list was "
                   "saved as \"GettyDict.bak\".");
// The blacklist counterpart, also filled with the count through %1.
const QString kBlacklistDone = QStringLiteral(
    "Blacklist Update Finished!\r\n%1 new forbidden words added.\r\n\r\nA backup was saved as "
    "\"GettyBlackList.bak\".");
} // namespace

class TestWordListMerge : public QObject {
    Q_OBJECT
private slots:
    // The rows cut spaces, tabs, CR, LF and control characters from both ends, but keep DEL
    // (0x7F), the no-break space and inner blanks.
    void trimBlanks_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("trimmed");
        QTest::newRow("blanks") << "  dog  "
                                << "dog";
        QTest::newRow("tabs and breaks") << "\tdog\r\n"
                                         << "dog";
        // The literal is split after \x1F because a hex escape would otherwise swallow the
        // following d as another hex digit.
        QTest::newRow("control characters") << QStringLiteral("\x01\x1F"
                                                              "dog\x7F")
                                            << QStringLiteral("dog\x7F");
        QTest::newRow("inner blanks kept") << " red  car "
                                           << "red  car";
        QTest::newRow("no-break space kept")
            << QStringLiteral("\u00A0dog") << QStringLiteral("\u00A0dog");
        QTest::newRow("only blanks") << " \t "
                                     << "";
    }
    void trimBlanks() {
        QFETCH(QString, text);
        QFETCH(QString, trimmed);
        QCOMPARE(common::trimControls(text), trimmed);
    }

    // Case is ignored and equal keys keep their input order ("Apple" before "apple", "banana"
    // before "Banana"); "car" comes before "car park", which comes before "cartoon", since the
    // prefix comes first and the space sorts before t.
    void sortIgnoresCaseAndKeepsEqualLinesInOrder() {
        QStringList lines{"zebra",  "Apple",    "banana",  "apple",
                          "Banana", "car park", "cartoon", "car"};
        tagger::sortWordList(lines);
        QCOMPARE(lines, QStringList({"Apple", "apple", "banana", "Banana", "car", "car park",
                                     "cartoon", "zebra"}));
    }

    // mergeWordList appends each chosen line, trimmed, that is not empty, does not already appear
    // in the list or earlier in the chosen lines ignoring case, and in corrections mode contains
    // "->"; it returns how many lines it appended.
    void mergeTakesTrimmedNewLines_data() {
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<bool>("corrections");
        QTest::addColumn<QStringList>("merged");
        QTest::newRow("case-only differences")
            << QStringList{"dog->canine", "tree"} << QStringList{"DOG->Canine", "Tree"} << true
            << QStringList{"dog->canine", "tree"};
        QTest::newRow("corrections need an arrow")
            << QStringList{} << QStringList{"no arrow", "->kitten", "", "a->b"} << true
            << QStringList{"->kitten", "a->b"};
        QTest::newRow("blacklist takes any line")
            << QStringList{} << QStringList{"no arrow", "  ", "a->b"} << false
            << QStringList{"no arrow", "a->b"};
        // " Logo " trims to a case-only repeat of "logo" and is dropped, as is the third line.
        QTest::newRow("repeat in the chosen file taken once")
            << QStringList{"x"} << QStringList{"logo", " Logo ", "logo"} << false
            << QStringList{"x", "logo"};
        // "dog -> canine" is not a case-only match for "dog->canine", so both stay.
        QTest::newRow("inner blanks kept")
            << QStringList{"dog->canine"} << QStringList{"  dog -> canine  "} << true
            << QStringList{"dog->canine", "dog -> canine"};
        // Old lines stay exactly as read, blanks and empty lines included.
        QTest::newRow("old lines untouched") << QStringList{" tree ", ""} << QStringList{"tree"}
                                             << false << QStringList{" tree ", "", "tree"};
    }
    void mergeTakesTrimmedNewLines() {
        QFETCH(QStringList, list);
        QFETCH(QStringList, chosen);
        QFETCH(bool, corrections);
        QFETCH(QStringList, merged);
        const qsizetype before = list.size();
        const int taken = tagger::mergeWordList(list, chosen, corrections);
        QCOMPARE(list, merged);
        // The returned count must equal exactly the number of lines appended.
        QCOMPARE(taken, int(merged.size() - before));
    }

    // Of the chosen lines, "DOG->HOUND" matches dog->hound ignoring case, "no arrow" and the empty
    // line are refused, and the LF-ended "bird -> avian" repeats the trimmed first bird line,
    // which leaves 2 new entries.
    void mergeIntoTheCorrectionsList() {
        DictEditorDriver editor;
        const QByteArray old("dog->hound\r\ncat->feline\r\n");
        editor.show(old, "tree\r\n");
        editor.program.folder.write(QStringLiteral("import/new.txt"),
                                    "DOG->HOUND\r\n bird -> avian \r\nno arrow\r\n\r\n"
                                    "bird -> avian\nfish->pisces");
        editor.program.dialogs.chooseNextFile(editor.program.folder.file("import/new.txt"));
        QTest::mouseClick(frmDictEditor->btnUpdateSuggest, Qt::LeftButton);

        // The backup holds the old bytes exactly; the list is rewritten with CRLF after every
        // line, including fish->pisces, which had none.
        QCOMPARE(editor.file("GettyDict.bak"), old);
        QCOMPARE(editor.file("GettyDict.txt"),
                 QByteArray("dog->hound\r\ncat->feline\r\nbird -> avian\r\nfish->pisces\r\n"));
        QCOMPARE(editor.file("GettyBlackList.txt"), QByteArray("tree\r\n"));
        QVERIFY(!editor.exists("GettyBlackList.bak"));
        // The reloaded grid shows each entry split at the arrow with the blanks around it removed,
        // sorted; "4/1" is four corrections and one blacklisted word.
        QCOMPARE(DictEditorDriver::corrections(),
                 QStringList({"bird|avian", "cat|feline", "dog|hound", "fish|pisces"}));
        QCOMPARE(DictEditorDriver::counts(), QStringLiteral("4/1"));

        // The chosen file comes from an Open dialog with no filter and no title.
        const platform::FileDialogRequest dialog = editor.program.dialogs.fileDialogs.first();
        QCOMPARE(dialog.mode, platform::FileDialogRequest::Mode::Open);
        QVERIFY(dialog.filter.isEmpty());
        QVERIFY(dialog.title.isEmpty());
        QCOMPARE(editor.program.dialogs.boxes.size(), 1);
        const platform::BoxRequest box = editor.program.dialogs.boxes.first();
        QCOMPARE(box.kind, BoxKind::Information);
        QCOMPARE(box.text, kDictionaryDone.arg(2));
        QVERIFY(!box.topLeft); // centred on the screen
    }

    void mergeIntoAMissingBlacklist() {
        DictEditorDriver editor;
        editor.show();
        editor.program.folder.write(QStringLiteral("words.txt"),
                                    "  logo\r\nbrand name\r\nLOGO\r\n");
        editor.program.dialogs.chooseNextFile(editor.program.folder.file("words.txt"));
        QTest::mouseClick(frmDictEditor->btnUpdateBlacklist, Qt::LeftButton);
        QVERIFY(!editor.exists("GettyBlackList.bak"));
        // Unsorted: the chosen file's order.
        QCOMPARE(editor.file("GettyBlackList.txt"), QByteArray("logo\r\nbrand name\r\n"));
        // The grid shows the words sorted, although the file keeps them unsorted.
        QCOMPARE(DictEditorDriver::blacklist(), QStringList({"brand name", "logo"}));
        QCOMPARE(editor.program.dialogs.boxTexts(), QStringList{kBlacklistDone.arg(2)});
    }

    void caseOnlyMergeAddsNothingButStillBacksUp() {
        DictEditorDriver editor;
        // Both chosen lines differ from the list only in case, so 0 are added, yet the backup is
        // still written and the list's bytes stay as they were.
        editor.show(QByteArray(), "Logo\r\nRed Car\r\n");
        editor.program.folder.write(QStringLiteral("words.txt"), "logo\r\nred car\r\n");
        editor.program.dialogs.chooseNextFile(editor.program.folder.file("words.txt"));
        QTest::mouseClick(frmDictEditor->btnUpdateBlacklist, Qt::LeftButton);
        QCOMPARE(editor.file("GettyBlackList.txt"), QByteArray("Logo\r\nRed Car\r\n"));
        QCOMPARE(editor.file("GettyBlackList.bak"), QByteArray("Logo\r\nRed Car\r\n"));
        QCOMPARE(editor.program.dialogs.boxTexts(), QStringList{kBlacklistDone.arg(0)});
    }

    // The backup keeps an older list's bytes; the list itself comes back in UTF-8.
    void olderListIsWrittenBackInUtf8() {
        DictEditorDriver editor;
        // The old list holds the single byte E9, not UTF-8, and the grid shows it as é; the chosen
        // file starts with a UTF-8 byte order mark, which does not reach the written list.
        editor.show("caf\xE9->coffee\r\n");
        editor.program.folder.write(QStringLiteral("new.txt"), "\xEF\xBB\xBFth\xC3\xA9->tea\r\n");
        editor.program.dialogs.chooseNextFile(editor.program.folder.file("new.txt"));
        QTest::mouseClick(frmDictEditor->btnUpdateSuggest, Qt::LeftButton);
        QCOMPARE(editor.file("GettyDict.bak"), QByteArray("caf\xE9->coffee\r\n"));
        QCOMPARE(editor.file("GettyDict.txt"),
                 QByteArray("caf\xC3\xA9->coffee\r\nth\xC3\xA9->tea\r\n"));
        QCOMPARE(DictEditorDriver::corrections(),
                 QStringList({QStringLiteral("café|coffee"), QStringLiteral("thé|tea")}));
    }

    // Both grids have unsaved additions: the corrections merge reloads only its own grid, which
    // drops bee, while logo stays in the blacklist grid beside tree.
    void mergeReplacesOnlyItsOwnGridsEdits() {
        DictEditorDriver editor;
        editor.show("ant->insect\r\n", "tree\r\n");
        DictEditorDriver::addCorrection(QStringLiteral("bee"), QStringLiteral("insect"));
        DictEditorDriver::addBlacklisted(QStringLiteral("logo"));
        editor.program.folder.write(QStringLiteral("new.txt"), "cow->bovine\r\n");
        editor.program.dialogs.chooseNextFile(editor.program.folder.file("new.txt"));
        QTest::mouseClick(frmDictEditor->btnUpdateSuggest, Qt::LeftButton);
        QCOMPARE(DictEditorDriver::corrections(), QStringList({"ant|insect", "cow|bovine"}));
        QCOMPARE(DictEditorDriver::blacklist(), QStringList({"logo", "tree"}));
        // "2/2" counts ant and cow, and logo and tree.
        QCOMPARE(DictEditorDriver::counts(), QStringLiteral("2/2"));
    }

    void cancelledMergeChangesNothing() {
        DictEditorDriver editor;
        editor.show("ant->insect\r\n");
        editor.program.dialogs.cancelNextFileDialog();
        QTest::mouseClick(frmDictEditor->btnUpdateSuggest, Qt::LeftButton);
        // A cancelled dialog stops before the backup, so no .bak file is made and no message is
        // shown.
        QVERIFY(!editor.exists("GettyDict.bak"));
        QCOMPARE(editor.file("GettyDict.txt"), QByteArray("ant->insect\r\n"));
        QVERIFY(editor.program.dialogs.boxes.isEmpty());
    }

    void unreadableChosenFileLeavesTheListAndItsBackup() {
        DictEditorDriver editor;
        editor.show("ant->insect\r\n");
        editor.program.dialogs.chooseNextFile(editor.program.folder.file("missing.txt"));
        QTest::mouseClick(frmDictEditor->btnUpdateSuggest, Qt::LeftButton);
        QCOMPARE(editor.file("GettyDict.txt"), QByteArray("ant->insect\r\n"));
        // The backup is made before the chosen file is read: it already equals the old list when
        // missing.txt fails to open, and the single error box names that file.
        QCOMPARE(editor.file("GettyDict.bak"), QByteArray("ant->insect\r\n"));
        QCOMPARE(editor.program.dialogs.boxes.size(), 1);
        QCOMPARE(editor.program.dialogs.boxes.first().kind, BoxKind::Error);
        QVERIFY(editor.program.dialogs.boxes.first().text.contains(QStringLiteral("missing.txt")));
    }

    void backupThatFailsStopsBeforeTheListChanges() {
        DictEditorDriver editor;
        editor.show(QByteArray(), "tree\r\n");
        // A folder in the backup's place cannot be replaced by a copy.
        editor.program.folder.write(QStringLiteral("GettyBlackList.bak/keep"), "x");
        editor.program.folder.write(QStringLiteral("new.txt"), "logo\r\n");
        editor.program.dialogs.chooseNextFile(editor.program.folder.file("new.txt"));
        QTest::mouseClick(frmDictEditor->btnUpdateBlacklist, Qt::LeftButton);
        // The list and its grid keep their old content and one error box appears, so nothing is
        // merged once the backup fails.
        QCOMPARE(editor.file("GettyBlackList.txt"), QByteArray("tree\r\n"));
        QCOMPARE(editor.program.dialogs.boxes.size(), 1);
        QCOMPARE(editor.program.dialogs.boxes.first().kind, BoxKind::Error);
        QCOMPARE(DictEditorDriver::blacklist(), QStringList{"tree"});
    }

    // A merged line with blanks around the arrow loads as a clean entry and is saved clean.
    void mergedLineWithInnerBlanksIsCleanedBySave() {
        DictEditorDriver editor;
        editor.show("");
        editor.program.folder.write(QStringLiteral("new.txt"), "dog -> canine\r\n");
        editor.program.dialogs.chooseNextFile(editor.program.folder.file("new.txt"));
        QTest::mouseClick(frmDictEditor->btnUpdateSuggest, Qt::LeftButton);
        // The file keeps the merged line as written, while the grid splits it at the arrow and
        // trims both sides; Save writes the grid back without the blanks.
        QCOMPARE(editor.file("GettyDict.txt"), QByteArray("dog -> canine\r\n"));
        QCOMPARE(DictEditorDriver::corrections(), QStringList{"dog|canine"});
        QTest::mouseClick(frmDictEditor->btnSave, Qt::LeftButton);
        QCOMPARE(editor.file("GettyDict.txt"), QByteArray("dog->canine\r\n"));
    }
};

QTEST_MAIN(TestWordListMerge)
#include "tst_word_list_merge.moc"
