/*
 * Gives each test case its own temporary program folder. The constructor points the program-folder
 * override and TMPDIR into a QTemporaryDir, and the destructor clears the override and puts TMPDIR
 * back. Every path helper builds on file(), so either separator is accepted. filesBelow snapshots
 * a whole tree for before-and-after comparisons.
 */
#include "TestFolder.h"

#include "common/AppPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

TestFolder::TestFolder() {
    // Whether TMPDIR was set is kept apart from its value, so an unset variable ends up unset
    // again rather than set to an empty value.
    m_hadTmp = qEnvironmentVariableIsSet("TMPDIR");
    m_oldTmp = qgetenv("TMPDIR");
    common::setProgramFolderOverride(m_dir.path());
    QDir(m_dir.path()).mkpath(QStringLiteral("tmp"));
    qputenv("TMPDIR", QFile::encodeName(m_dir.path() + QStringLiteral("/tmp")));
}

TestFolder::~TestFolder() {
    common::setProgramFolderOverride(QString());
    if (m_hadTmp)
        qputenv("TMPDIR", m_oldTmp);
    else
        qunsetenv("TMPDIR");
}

QString TestFolder::path() const {
    // The trailing slash lets file() append a relative name directly, as in "<dir>/" +
    // "DB/KeywordsDB.db".
    return m_dir.path() + QLatin1Char('/');
}

QString TestFolder::file(const QString& relative) const {
    QString rel = relative;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path() + rel;
}

void TestFolder::write(const QString& relative, const QByteArray& bytes) const {
    const QString target = file(relative);
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile f(target);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

QByteArray TestFolder::read(const QString& relative) const {
    QFile f(file(relative));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool TestFolder::exists(const QString& relative) const {
    return QFileInfo::exists(file(relative));
}

bool TestFolder::installDictionaries() const {
    QString dir = qEnvironmentVariable("QM_SYSTEM_DICTIONARIES");
    if (dir.isEmpty())
        dir = QStringLiteral("/usr/share/hunspell");
    bool ok = true;
    for (const char* name : {"en_US.dic", "en_US.aff"}) {
        // QFile::copy will not overwrite an existing file, so an earlier copy is removed first.
        QFile::remove(file(QLatin1String(name)));
        // The copy stands before "&& ok" so that a failed first name does not skip the second.
        ok = QFile::copy(dir + QLatin1Char('/') + QLatin1String(name), file(QLatin1String(name))) &&
             ok;
    }
    return ok;
}

QMap<QString, QByteArray> filesBelow(const QString& folder) {
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // An unreadable file is still listed, with empty content, so its presence still counts in
        // a comparison.
        files.insert(QDir(folder).relativeFilePath(path),
                     file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    return files;
}
