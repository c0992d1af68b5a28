#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

// A fresh program folder for one test case: the program sees it as the folder of its
// executable, and TMPDIR points into it so nothing leaks into the real temporary folder.
class TestFolder {
public:
    TestFolder();
    ~TestFolder();

    bool isValid() const { return m_dir.isValid(); }
    // With a trailing separator, like the program folder itself.
    QString path() const;
    // path() + relative (either separator accepted).
    QString file(const QString& relative) const;
    // Writes bytes to a file below the folder, creating parent folders.
    void write(const QString& relative, const QByteArray& bytes) const;
    QByteArray read(const QString& relative) const;
    bool exists(const QString& relative) const;
    // Copies the system Hunspell dictionaries into the folder, as the build does.
    bool installDictionaries() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldTmp;
    bool m_hadTmp = false;
};

// Every file below a folder (by its path relative to the folder) with its content, for
// checks that nothing changed.
QMap<QString, QByteArray> filesBelow(const QString& folder);
