#include "RecordingShell.h"

using namespace platform;

RecordingShell::RecordingShell() {
    Shell::install(this);
}

RecordingShell::~RecordingShell() {
    Shell::install(nullptr);
}

ShellResult RecordingShell::open(const QString& target) {
    targets.append(target);
    if (m_errorCode != 0)
        return {false, m_errorCode};
    return {true, 0};
}

QList<QUrl> RecordingShell::urls() const {
    QList<QUrl> result;
    result.reserve(targets.size());
    for (const QString& target : targets)
        result.append(shellUrlFor(target));
    return result;
}
