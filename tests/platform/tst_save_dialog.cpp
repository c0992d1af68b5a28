// Save dialogs through the dialog layer: the extension a typed name gets, and the question
// before an existing file is replaced.
#include "ScriptedDialogs.h"
#include "TestFolder.h"

#include <QApplication>
#include <QTest>

using platform::BoxKind;
using platform::BoxResult;
using platform::FileDialogRequest;

namespace {
FileDialogRequest saveRequest(const QString& filter, const QString& defaultExt, bool ask) {
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Save;
    request.filter = filter;
    request.defaultExt = defaultExt;
    request.overwritePrompt = ask;
    return request;
}
} // namespace

class TestSaveDialog : public QObject {
    Q_OBJECT
private slots:
    void typedNameGetsTheExtension_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("defaultExt");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("returned");
        QTest::newRow("rtf export") << "RTF File (*.rtf)"
                                    << ""
                                    << "export1"
                                    << "export1.rtf";
        QTest::newRow("backup") << "Backup (*.zip)"
                                << ""
                                << "bk1"
                                << "bk1.zip";
        QTest::newRow("typed with it") << "Backup (*.zip)"
                                       << ""
                                       << "bk1.zip"
                                       << "bk1.zip";
        QTest::newRow("other extension kept") << "RTF File (*.rtf)"
                                              << ""
                                              << "a.txt"
                                              << "a.txt";
        QTest::newRow("trailing dot") << "RTF File (*.rtf)"
                                      << ""
                                      << "b."
                                      << "b.rtf";
        QTest::newRow("default extension first") << "Database (*.db)"
                                                 << "db"
                                                 << "new"
                                                 << "new.db";
        QTest::newRow("several patterns") << "Pictures (*.jpg *.png);;All (*.*)"
                                          << ""
                                          << "shot"
                                          << "shot.jpg";
        QTest::newRow("any file") << "All files (*.*)"
                                  << ""
                                  << "plain"
                                  << "plain";
        QTest::newRow("no filter") << ""
                                   << ""
                                   << "plain"
                                   << "plain";
    }
    void typedNameGetsTheExtension() {
        QFETCH(QString, filter);
        QFETCH(QString, defaultExt);
        QFETCH(QString, typed);
        QFETCH(QString, returned);
        TestFolder folder;
        ScriptedDialogs dialogs;
        dialogs.chooseNextFile(folder.file(typed));
        const QStringList chosen =
            platform::Dialogs::instance().showFileDialog(saveRequest(filter, defaultExt, true));
        QCOMPARE(chosen, QStringList{folder.file(returned)});
        QVERIFY(dialogs.boxes.isEmpty());
        QCOMPARE(dialogs.fileDialogs.size(), 1);
    }

    // An open dialog returns what was picked, untouched.
    void openDialogAddsNothing() {
        TestFolder folder;
        ScriptedDialogs dialogs;
        FileDialogRequest request = saveRequest(QStringLiteral("Backup (*.zip)"), {}, true);
        request.mode = FileDialogRequest::Mode::Open;
        folder.write(QStringLiteral("bk1"), "x");
        dialogs.chooseNextFile(folder.file(QStringLiteral("bk1")));
        QCOMPARE(platform::Dialogs::instance().showFileDialog(request),
                 QStringList{folder.file(QStringLiteral("bk1"))});
        QVERIFY(dialogs.boxes.isEmpty());
    }

    // The question names the file after the extension was added; No goes back to the dialog
    // where the user left it, and what is chosen then counts.
    void replacingAnExistingFileIsAsked_data() {
        QTest::addColumn<bool>("prompt");
        QTest::addColumn<QList<int>>("answers"); // BoxResult per question
        QTest::addColumn<QString>("second");     // the next pick after a No; empty cancels
        QTest::addColumn<int>("questions");
        QTest::addColumn<QString>("result");
        QTest::newRow("yes replaces")
            << true << QList<int>{int(BoxResult::Yes)} << "" << 1 << "old.rtf";
        QTest::newRow("no, then cancel") << true << QList<int>{int(BoxResult::No)} << "" << 1 << "";
        QTest::newRow("no, then a new name")
            << true << QList<int>{int(BoxResult::No)} << "fresh" << 1 << "fresh.rtf";
        QTest::newRow("no, then the same again, yes")
            << true << QList<int>{int(BoxResult::No), int(BoxResult::Yes)} << "old" << 2
            << "old.rtf";
        QTest::newRow("dialog without the prompt") << false << QList<int>{} << "" << 0 << "old.rtf";
    }
    void replacingAnExistingFileIsAsked() {
        QFETCH(bool, prompt);
        QFETCH(QList<int>, answers);
        QFETCH(QString, second);
        QFETCH(int, questions);
        QFETCH(QString, result);
        TestFolder folder;
        folder.write(QStringLiteral("out/old.rtf"), "older");
        ScriptedDialogs dialogs;
        dialogs.chooseNextFile(folder.file(QStringLiteral("out/old")));
        if (!second.isEmpty())
            dialogs.chooseNextFile(folder.file(QStringLiteral("out/") + second));
        else
            dialogs.cancelNextFileDialog();
        for (const int answer : answers)
            dialogs.answerNext(BoxResult(answer));

        const QStringList chosen = platform::Dialogs::instance().showFileDialog(
            saveRequest(QStringLiteral("RTF File (*.rtf)"), {}, prompt));

        QCOMPARE(chosen, result.isEmpty()
                             ? QStringList{}
                             : QStringList{folder.file(QStringLiteral("out/") + result)});
        QCOMPARE(int(dialogs.boxes.size()), questions);
        for (const platform::BoxRequest& box : std::as_const(dialogs.boxes)) {
            QCOMPARE(box.kind, BoxKind::Warning);
            QCOMPARE(box.buttons, platform::BoxButtons::YesNo);
            QCOMPARE(box.text,
                     QStringLiteral("old.rtf already exists.\r\nDo you want to replace it?"));
        }
        if (questions > 0 && answers.first() == int(BoxResult::No)) {
            // Reopened in the file's folder with its name proposed.
            QCOMPARE(dialogs.fileDialogs.size(), 2);
            QCOMPARE(QDir::cleanPath(dialogs.fileDialogs.at(1).initialDir),
                     QDir::cleanPath(folder.file(QStringLiteral("out"))));
            QCOMPARE(dialogs.fileDialogs.at(1).fileName, QStringLiteral("old.rtf"));
        }
        QCOMPARE(folder.read(QStringLiteral("out/old.rtf")), QByteArray("older"));
    }
};

QTEST_MAIN(TestSaveDialog)
#include "tst_save_dialog.moc"
