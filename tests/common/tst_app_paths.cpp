/*
 * Checks how the program reads database paths as stored in its data: whether a path written with a
 * drive letter, a leading slash or neither counts as absolute, what its file name is whichever
 * slash it uses, and how a relative one is joined onto the program folder. The program folder can
 * be overridden for a test and cleared again with an empty string.
 */
#include "common/AppPaths.h"

#include <QDir>
#include <QTest>

class TestAppPaths : public QObject {
    Q_OBJECT
private slots:
    void storedPaths_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("absolute");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("windows drive") << "D:\\Data\\Photos.db" << true << "Photos.db";
        QTest::newRow("unix root") << "/srv/photos/Old.db" << true << "Old.db";
        QTest::newRow("relative backslash") << "Archive\\Old.db" << false << "Old.db";
        QTest::newRow("relative slash") << "DB/KeywordsDB.db" << false << "KeywordsDB.db";
        QTest::newRow("bare") << "Keys.db" << false << "Keys.db";
    }
    void storedPaths() {
        QFETCH(QString, stored);
        QFETCH(bool, absolute);
        QFETCH(QString, fileName);
        QCOMPARE(common::isAbsoluteStoredPath(stored), absolute);
        QCOMPARE(common::fileNameOf(stored), fileName);
    }

    void relativeStoredPathJoinsOntoProgramFolder() {
        common::setProgramFolderOverride(QStringLiteral("/opt/qm"));
        QCOMPARE(common::programFolder(), QStringLiteral("/opt/qm/"));
        // The backslash in the stored relative path comes out as a forward slash after the program
        // folder.
        QCOMPARE(common::joinStoredPath(common::programFolder(), QStringLiteral("DB\\Keys.db")),
                 QStringLiteral("/opt/qm/DB/Keys.db"));
        common::setProgramFolderOverride(QString());
        // With the override cleared, the real program folder still ends in the platform separator.
        QVERIFY(common::programFolder().endsWith(QDir::separator()));
    }
};

// No windows are needed, so the tests run under a QCoreApplication.
QTEST_GUILESS_MAIN(TestAppPaths)
#include "tst_app_paths.moc"
