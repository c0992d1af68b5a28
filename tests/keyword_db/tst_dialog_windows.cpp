// The four dialogs of the main window as windows: caption, pinned size, help and close.
#include "ProgramFixture.h"
#include "RecordingShell.h"

#include "keyword_db/AboutUnit.h"
#include "keyword_db/BackupUnit.h"
#include "keyword_db/GroupUnit.h"
#include "keyword_db/SettingsUnit.h"
#include "keyword_db/Unit1.h"

#include <QPushButton>
#include <QTest>

namespace {
// Looks the four dialog globals up by object name and gives the first whose objectName matches, or
// nullptr when none does, which the caller's QVERIFY turns into a failure; each pointer is
// dereferenced, so all four must exist, as they do after program.start().
QDialog* dialogNamed(const QString& name) {
    for (QDialog* d : {static_cast<QDialog*>(BackupForm), static_cast<QDialog*>(GroupFrm),
                       static_cast<QDialog*>(SettingsFrm), static_cast<QDialog*>(AboutFrm)})
        if (d->objectName() == name)
            return d;
    return nullptr;
}
} // namespace

class TestDialogWindows : public QObject {
    Q_OBJECT
private slots:
    // Gives QM_INFO_URL an empty value before every row, so that no row runs with a value taken
    // from the environment.
    void init() { qputenv("QM_INFO_URL", QByteArray()); }
    // QTRY_COMPARE polls until TAboutFrm reports zero downloads and fails after its timeout, so no
    // download outlives the row's fixture.
    void cleanup() { QTRY_COMPARE(TAboutFrm::downloadsRunning(), 0); }

    // One row per dialog; the empty help button and topic of the about row skip both the help file
    // and the help click.
    void windows_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("helpButton"); // empty: the window has no help
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QString>("closeButton");
        QTest::newRow("backup") << "BackupForm"
                                << "Backup and Restore" << QSize(341, 603) << "btnHelp"
                                << "Backup_and_Restore"
                                << "cxButton1";
        QTest::newRow("groups") << "GroupFrm"
                                << "Group Administration" << QSize(371, 232) << "btnHelp"
                                << "Working_with_groups"
                                << "CloseBtn";
        QTest::newRow("settings") << "SettingsFrm"
                                  << "Settings" << QSize(594, 517) << "cxButton11"
                                  << "Settings"
                                  << "cxButton1";
        QTest::newRow("about") << "AboutFrm"
                               << "About" << QSize(397, 516) << ""
                               << ""
                               << "cxButton1";
    }
    void windows() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QSize, size);
        QFETCH(QString, helpButton);
        QFETCH(QString, topic);
        QFETCH(QString, closeButton);
        ProgramFixture program;
        RecordingShell shell;
        program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), {});
        // The help page is written only for rows with a topic, and before start, so the help click
        // finds an index.html under Help/ and the topic.
        if (!topic.isEmpty())
            program.folder.write(QStringLiteral("Help/") + topic + QStringLiteral("/index.html"),
                                 "<html></html>");
        program.start();
        QDialog* dialog = dialogNamed(name);
        QVERIFY(dialog);
        dialog->show();
        QCOMPARE(dialog->windowTitle(), caption);
        // Equal size, minimum and maximum mean the dialog is pinned: it cannot be resized from the
        // shown size.
        QCOMPARE(dialog->size(), size);
        QCOMPARE(dialog->minimumSize(), size);
        QCOMPARE(dialog->maximumSize(), size);
        QVERIFY(dialog->isModal());

        if (!helpButton.isEmpty()) {
            dialog->findChild<QPushButton*>(helpButton)->click();
            // The shell must have been asked to open exactly one target; folder.path() is joined
            // to Help/ with no separator, so it is expected to end with one.
            QCOMPARE(shell.targets, QStringList{program.folder.path() + QStringLiteral("Help/") +
                                                topic + QStringLiteral("/index.html")});
        }
        dialog->findChild<QPushButton*>(closeButton)->click();
        QVERIFY(!dialog->isVisible());
        // No message box may appear anywhere in the row, help click and close included.
        QVERIFY(program.dialogs.boxes.isEmpty());
    }
};

QTEST_MAIN(TestDialogWindows)
#include "tst_dialog_windows.moc"
