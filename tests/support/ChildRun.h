#pragma once

// The running test program started again as a child for one piece of work: whether it ended
// well, what it printed, and the most memory it ever held resident, as the kernel counted it.

#include "Paired.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

struct ChildOutcome {
    bool ok = false; // exited with status 0
    double peakRssMb = 0;
    QByteArray said; // its standard output, trimmed
};

inline ChildOutcome runSelf(const QStringList& arguments) {
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("said"));
    const bench::ProcessRun run =
        bench::runProcess(QStringList{QCoreApplication::applicationFilePath()} + arguments, output);
    QFile file(output);
    ChildOutcome outcome{run.ok, run.peakRssMb, {}};
    if (file.open(QIODevice::ReadOnly))
        outcome.said = file.readAll().trimmed();
    return outcome;
}
