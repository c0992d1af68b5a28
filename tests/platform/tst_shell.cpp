/*
 * Checks the shell layer that turns a target string into a URL and hands it to the desktop, and
 * the help pages the build places beside the executable. shellUrlFor is driven through data rows
 * covering encoding and normalisation. While a RecordingShell exists it must be what
 * Shell::instance() returns, and the real QtShell must be back once it is gone. QtShell runs end
 * to end with UrlCatcher registered as the desktop handler, so every open is observed and nothing
 * launches. The help tests read each page as strict UTF-8, reduce it to visible text, and follow
 * every href, src, action and data target to keep links relative and inside the help folder.
 */
#include "RecordingShell.h"
#include "TestFolder.h"
#include "platform/core/Shell.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTest>

using platform::QtShell;
using platform::Shell;
using platform::ShellResult;
using platform::shellUrlFor;

namespace {

// Catches what QtShell hands to the desktop, so its whole path runs without a browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Registers this object for each of the four schemes, so QDesktopServices::openUrl calls
    // catchUrl instead of starting an application; a test must create the catcher before calling
    // open and keep it alive until open returns.
    UrlCatcher() {
        for (const char* scheme : {"file", "http", "https", "mailto"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "catchUrl");
    }
    // Unregisters the same four schemes, so a handler never points at a destroyed catcher and
    // later opens go back to the system.
    ~UrlCatcher() override {
        for (const char* scheme : {"file", "http", "https", "mailto"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
    // Every URL handed over, in call order; tests compare it with a one-element list to prove that
    // exactly one open reached the desktop.
    QList<QUrl> caught;

public slots:
    // setUrlHandler names this slot by its string, so it must stay a slot taking a const QUrl&.
    void catchUrl(const QUrl& url) { caught.append(url); }
};

// Folder names under the help folder, one page each; introductionLeadsToEveryTopic expects a link
// from Introduction to each of the others. Built once, on the first call.
const QStringList& helpTopics() {
    static const QStringList topics = {
        QStringLiteral("Introduction"),        QStringLiteral("Settings"),
        QStringLiteral("Working_with_groups"), QStringLiteral("Backup_and_Restore"),
        QStringLiteral("AI_Tagging"),          QStringLiteral("Getty_Dictionary_Editor")};
    return topics;
}

// The build copies the help pages beside the program; test executables sit one folder down.
QString helpFolder() {
    // cleanPath folds the "..": an application folder of /b/tests gives /b/Help.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../Help"));
}

QString helpPage(const QString& topic) {
    // Each topic is a folder holding one index.html, so "Settings" gives
    // <help>/Settings/index.html.
    return helpFolder() + QLatin1Char('/') + topic + QStringLiteral("/index.html");
}

// Reads a page strictly as UTF-8; an empty result with a message in `why` on failure.
QString readPage(const QString& path, QString* why) {
    QFile file(path);
    // Fails with a message naming the build step that copies the pages, so a missing copy is not
    // mistaken for a broken page.
    if (!file.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("cannot read ") + path +
               QStringLiteral(" (the build copies resources/Help there: build quillmark_help)");
        return {};
    }
    // A decoder object rather than QString::fromUtf8, so invalid bytes are reported through
    // hasError instead of being quietly replaced.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(file.readAll());
    // Any invalid sequence rejects the whole page; callers treat the empty result as failure and
    // print why.
    if (decoder.hasError()) {
        *why = path + QStringLiteral(" is not valid UTF-8");
        return {};
    }
    return text;
}

QStringList linkTargets(const QString& html) {
    // Matches an attribute name, optional blanks around '=', then a double-quoted, single-quoted
    // or bare value; only one of the three groups captures, so joining them yields the value.
    // Example: href='../Settings/index.html' fills group 2 alone. Case-insensitive, so HREF counts
    // too.
    static const QRegularExpression attr(
        QStringLiteral("(?:href|src|action|data)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList targets;
    for (auto it = attr.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        // The two empty captures add nothing to the joined string.
        targets.append(m.captured(1) + m.captured(2) + m.captured(3));
    }
    return targets;
}

QString visibleText(QString html) {
    // InvertedGreediness makes ".*" lazy, so two style blocks on one page do not swallow the text
    // between them.
    static const QRegularExpression styles(QStringLiteral("<style.*</style>"),
                                           QRegularExpression::DotMatchesEverythingOption |
                                               QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::InvertedGreedinessOption);
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    // Style blocks go first; otherwise their CSS would survive tag stripping and count as visible
    // text.
    html.remove(styles);
    // A blank rather than nothing, so words in adjacent elements stay apart: "<p>a</p><p>b</p>"
    // becomes " a  b ", which simplified turns into "a b".
    html.replace(tags, QStringLiteral(" "));
    return html.simplified();
}

} // namespace

// Each slot with a _data twin runs once per row that the twin adds.
class TestShell : public QObject {
    Q_OBJECT
private slots:
    void urlForTarget_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QByteArray>("encoded");
        QTest::addColumn<QString>("localFile"); // empty for web and mail addresses

        QTest::newRow("help page") << "/opt/qm/Help/Introduction/index.html"
                                   << QByteArray("file:///opt/qm/Help/Introduction/index.html")
                                   << "/opt/qm/Help/Introduction/index.html";
        QTest::newRow("blanks in path")
            << "/opt/Quill mark/Help/AI_Tagging/index.html"
            << QByteArray("file:///opt/Quill%20mark/Help/AI_Tagging/index.html")
            << "/opt/Quill mark/Help/AI_Tagging/index.html";
        QTest::newRow("non-ASCII path")
            << QStringLiteral("/home/zoë/Fotos/Größe ½.html")
            << QByteArray("file:///home/zo%C3%AB/Fotos/Gr%C3%B6%C3%9Fe%20%C2%BD.html")
            << QStringLiteral("/home/zoë/Fotos/Größe ½.html");
        // '%' and '#' are literal file-name characters, not an escape or a fragment, so they are
        // encoded as %25 and %23.
        QTest::newRow("hash and percent are file name letters")
            << "/opt/qm/100% #1/index.html" << QByteArray("file:///opt/qm/100%25%20%231/index.html")
            << "/opt/qm/100% #1/index.html";
        // Backslashes are taken as separators and come out as forward slashes.
        QTest::newRow("backslash separators")
            << "/opt/qm/Help\\Settings\\index.html"
            << QByteArray("file:///opt/qm/Help/Settings/index.html")
            << "/opt/qm/Help/Settings/index.html";
        QTest::newRow("dot-dot folded") << "/opt/qm/tests/../Help/Settings/index.html"
                                        << QByteArray("file:///opt/qm/Help/Settings/index.html")
                                        << "/opt/qm/Help/Settings/index.html";
        // A relative path resolves against the current folder, so the expected value is computed
        // at run time.
        const QString relative = QDir::currentPath() + QStringLiteral("/Help/Settings/index.html");
        QTest::newRow("relative path")
            << "Help/Settings/index.html" << QUrl::fromLocalFile(relative).toEncoded() << relative;
        // A target already written as a file URL is re-encoded: its blank becomes %20 and it still
        // maps back to a local file.
        QTest::newRow("file address")
            << "file:///opt/qm/a b.html" << QByteArray("file:///opt/qm/a%20b.html")
            << "/opt/qm/a b.html";

        QTest::newRow("http") << "http://example.com/quillmark"
                              << QByteArray("http://example.com/quillmark") << QString();
        QTest::newRow("https with blank in query")
            << "https://example.com/search?q=stock photo"
            << QByteArray("https://example.com/search?q=stock%20photo") << QString();
        // Scheme and host are lowercased, but the path keeps its case.
        QTest::newRow("upper-case scheme and host")
            << "HTTPS://Example.COM/Keys" << QByteArray("https://example.com/Keys") << QString();
        QTest::newRow("surrounding blanks")
            << "  https://example.com/  " << QByteArray("https://example.com/") << QString();
        QTest::newRow("mailto") << "mailto:support@example.com"
                                << QByteArray("mailto:support@example.com") << QString();
        // The scheme is lowercased and non-ASCII letters in the query become UTF-8 percent
        // escapes.
        QTest::newRow("mailto with subject")
            << QStringLiteral("MAILTO:support@example.com?subject=Quillmark Größe")
            << QByteArray("mailto:support@example.com?subject=Quillmark%20Gr%C3%B6%C3%9Fe")
            << QString();
    }
    void urlForTarget() {
        QFETCH(QString, target);
        QFETCH(QByteArray, encoded);
        QFETCH(QString, localFile);
        const QUrl url = shellUrlFor(target);
        QVERIFY(url.isValid());
        QCOMPARE(url.toEncoded(), encoded);
        // An empty localFile column is the switch: the URL then must not be a local file.
        QCOMPARE(url.isLocalFile(), !localFile.isEmpty());
        if (!localFile.isEmpty())
            QCOMPARE(url.toLocalFile(), localFile);
    }

    // Each of these must give an invalid QUrl, which callers test for before opening anything.
    void urlForUnusableTarget_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks") << "  \t ";
        QTest::newRow("scheme only") << "http://";
        QTest::newRow("mailto without address") << "mailto:";
        QTest::newRow("https with blank host") << "https:// /index.html";
    }
    void urlForUnusableTarget() {
        QFETCH(QString, target);
        // When a row wrongly yields a valid URL, the message shows what was produced.
        QVERIFY2(!shellUrlFor(target).isValid(), qPrintable(shellUrlFor(target).toString()));
    }

    void recordingShellRecordsAndFailsOnRequest() {
        // Before any RecordingShell exists the instance is the real QtShell; it is kept to check
        // that it comes back.
        QtShell* const real = dynamic_cast<QtShell*>(&Shell::instance());
        QVERIFY(real);
        {
            RecordingShell shell;
            QCOMPARE(&Shell::instance(), static_cast<Shell*>(&shell));

            // A recorded open succeeds with error code 0 unless a failure was asked for.
            const ShellResult first = Shell::instance().open(QStringLiteral("/qm/Help/a b.html"));
            QVERIFY(first.ok);
            QCOMPARE(first.errorCode, 0u);

            // failWith sets the result of the following opens; 0 returns to success.
            shell.failWith(1155);
            const ShellResult failed =
                Shell::instance().open(QStringLiteral("mailto:support@example.com"));
            QVERIFY(!failed.ok);
            QCOMPARE(failed.errorCode, 1155u);

            shell.failWith(0);
            QVERIFY(Shell::instance().open(QStringLiteral("https://example.com")).ok);

            // A failed open is recorded like any other: the program did ask for it.
            QCOMPARE(shell.targets, QStringList({QStringLiteral("/qm/Help/a b.html"),
                                                 QStringLiteral("mailto:support@example.com"),
                                                 QStringLiteral("https://example.com")}));
            // The recorded plain path is expected back as a file URL, blank included.
            QCOMPARE(shell.urls().value(0),
                     QUrl::fromLocalFile(QStringLiteral("/qm/Help/a b.html")));
            QCOMPARE(shell.urls().value(1).scheme(), QStringLiteral("mailto"));
        }
        // The inner scope has ended, so the RecordingShell is gone and the real shell must be in
        // place again.
        QCOMPARE(&Shell::instance(), static_cast<Shell*>(real));
    }

    void qtShellOpens_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QUrl>("expected");
        QTest::newRow("web") << "https://example.com/quillmark"
                             << QUrl(QStringLiteral("https://example.com/quillmark"));
        QTest::newRow("mail") << "mailto:support@example.com?subject=Hi there"
                              << QUrl(QStringLiteral(
                                     "mailto:support@example.com?subject=Hi%20there"));
    }
    void qtShellOpens() {
        QFETCH(QString, target);
        QFETCH(QUrl, expected);
        // Created before open so the handler is in place when QtShell hands the URL over.
        UrlCatcher catcher;
        const ShellResult result = QtShell().open(target);
        QVERIFY(result.ok);
        QCOMPARE(result.errorCode, 0u);
        QCOMPARE(catcher.caught, QList<QUrl>{expected});
    }

    void qtShellOpensExistingLocalFile() {
        TestFolder folder;
        QVERIFY(folder.isValid());
        // A non-ASCII letter, a blank and a '#' in a real file's path exercise encoding against
        // the file system.
        const QString relative = QStringLiteral("Help/Über uns #2/index.html");
        folder.write(relative, "<!DOCTYPE html><title>x</title>");
        UrlCatcher catcher;
        // Stored paths come with backslashes; the desktop gets the real file.
        QString target = folder.file(relative);
        // Turns the separator after Help into a backslash, as stored paths have them.
        target.replace(QStringLiteral("Help/"), QStringLiteral("Help\\"));
        const ShellResult result = QtShell().open(target);
        QVERIFY(result.ok);
        QCOMPARE(catcher.caught.size(), 1);
        // Canonical paths on both sides, so a temporary folder reached through a link or spelt
        // differently still compares equal.
        QCOMPARE(QFileInfo(catcher.caught.first().toLocalFile()).canonicalFilePath(),
                 QFileInfo(folder.file(relative)).canonicalFilePath());
    }

    void qtShellRefusesWithoutLaunching_data() {
        QTest::addColumn<QString>("relative"); // below a fresh folder; empty: no target at all
        QTest::addColumn<bool>("asTarget");
        QTest::addColumn<quint32>("errorCode");
        // A missing file fails with NotFound whether given as a path or, in the next row, as a
        // file URL.
        QTest::newRow("missing page")
            << "Help/Settings/index.html" << true << ShellResult::NotFound;
        QTest::newRow("missing page as file address")
            << "Help/AI Tagging/index.html" << false << ShellResult::NotFound;
        QTest::newRow("blank target") << QString() << true << ShellResult::InvalidTarget;
    }
    void qtShellRefusesWithoutLaunching() {
        QFETCH(QString, relative);
        QFETCH(bool, asTarget);
        QFETCH(quint32, errorCode);
        TestFolder folder;
        QVERIFY(folder.isValid());
        // Stays empty for the blank-target row.
        QString target;
        if (!relative.isEmpty())
            target = asTarget ? folder.file(relative)
                              : QUrl::fromLocalFile(folder.file(relative)).toString();
        UrlCatcher catcher;
        const ShellResult result = QtShell().open(target);
        QVERIFY(!result.ok);
        QCOMPARE(result.errorCode, errorCode);
        // An empty catcher shows that the refusal happens before anything reaches the desktop.
        QVERIFY(catcher.caught.isEmpty());
    }

    void helpTopic_data() {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QString>("subject"); // must appear in the title and in the text
        QTest::newRow("Introduction") << "Introduction"
                                      << "Quillmark";
        QTest::newRow("Settings") << "Settings"
                                  << "Settings";
        QTest::newRow("Working_with_groups") << "Working_with_groups"
                                             << "Group";
        QTest::newRow("Backup_and_Restore") << "Backup_and_Restore"
                                            << "Backup";
        QTest::newRow("AI_Tagging") << "AI_Tagging"
                                    << "AI Image Tagger";
        QTest::newRow("Getty_Dictionary_Editor") << "Getty_Dictionary_Editor"
                                                 << "Getty";
    }
    void helpTopic() {
        QFETCH(QString, topic);
        QFETCH(QString, subject);
        const QString path = helpPage(topic);
        QString why;
        const QString html = readPage(path, &why);
        QVERIFY2(!html.isEmpty(), qPrintable(why));

        // The doctype may follow leading blanks but must come before any other content.
        QVERIFY(html.trimmed().startsWith(QStringLiteral("<!DOCTYPE html>"), Qt::CaseInsensitive));
        // A literal match, so only the quoted form charset="utf-8" passes.
        QVERIFY(html.contains(QStringLiteral("charset=\"utf-8\""), Qt::CaseInsensitive));
        static const QRegularExpression titleRe(QStringLiteral("<title>([^<]*)</title>"),
                                                QRegularExpression::CaseInsensitiveOption);
        // A page without a title gives an empty capture, which then fails the subject check below.
        const QString title = titleRe.match(html).captured(1).simplified();
        QVERIFY2(title.contains(subject, Qt::CaseInsensitive), qPrintable(title));

        const QString text = visibleText(html);
        // Short pages fail, and the message reports the length found.
        QVERIFY2(text.size() > 1200, qPrintable(QString::number(text.size())));
        QVERIFY(text.contains(subject, Qt::CaseInsensitive));

        // Help must work offline and run nothing.
        for (const char* banned :
             {"<script", "@import", "url(", "<iframe", "<object", "<embed", "javascript:"})
            QVERIFY2(!html.contains(QLatin1String(banned), Qt::CaseInsensitive), banned);
        // The page's folder, against which its relative links resolve.
        const QString dir = QFileInfo(path).absolutePath();
        for (const QString& link : linkTargets(html)) {
            // Any colon (a scheme such as http: or mailto:) or a leading slash is rejected, so
            // every link stays relative.
            QVERIFY2(!link.contains(QLatin1Char(':')) && !link.startsWith(QLatin1Char('/')),
                     qPrintable(topic + QStringLiteral(": ") + link));
            // Drops the fragment: "../Settings/index.html#top" becomes "../Settings/index.html",
            // and "#top" becomes empty.
            const QString file = link.section(QLatin1Char('#'), 0, 0);
            if (file.isEmpty())
                continue; // an anchor on the same page
            const QFileInfo linked(dir + QLatin1Char('/') + file);
            QVERIFY2(linked.isFile(), qPrintable(topic + QStringLiteral(": broken link ") + link));
            // The prefix includes the trailing '/', so a sibling folder such as Help2 does not
            // pass, and ".." chains that climb out are caught after canonicalisation.
            QVERIFY2(linked.canonicalFilePath().startsWith(
                         QFileInfo(helpFolder()).canonicalFilePath() + QLatin1Char('/')),
                     qPrintable(topic + QStringLiteral(": link leaves the help folder ") + link));
        }
    }

    void introductionLeadsToEveryTopic() {
        QString why;
        const QString html = readPage(helpPage(QStringLiteral("Introduction")), &why);
        QVERIFY2(!html.isEmpty(), qPrintable(why));
        const QStringList links = linkTargets(html);
        for (const QString& topic : helpTopics()) {
            if (topic == QLatin1String("Introduction"))
                continue;
            // Only the exact form "../<topic>/index.html" counts; the same page with a fragment
            // would not match.
            QVERIFY2(links.contains(QStringLiteral("../") + topic + QStringLiteral("/index.html")),
                     qPrintable(topic));
        }
    }
};

// Creates the application object that applicationDirPath and the desktop URL handlers rely on.
QTEST_MAIN(TestShell)
#include "tst_shell.moc"
