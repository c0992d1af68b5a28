#pragma once

#include "platform/core/Shell.h"

#include <QStringList>

// Records every target the program asks the desktop to open and never starts anything.
// Install it for the life of a test case; it uninstalls itself when destroyed.
class RecordingShell : public platform::Shell {
public:
    RecordingShell();
    ~RecordingShell() override;

    // Every later open fails with this code (recorded all the same); 0 makes them succeed.
    void failWith(quint32 errorCode) { m_errorCode = errorCode; }

    platform::ShellResult open(const QString& target) override;

    // The targets in the order they were asked for, exactly as passed.
    QStringList targets;

    // The address the real shell would have opened for each recorded target.
    QList<QUrl> urls() const;
    void clear() { targets.clear(); }

private:
    quint32 m_errorCode = 0;
};
