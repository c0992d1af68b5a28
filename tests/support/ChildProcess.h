#pragma once

#include <QByteArray>
#include <QStringList>

// A program run as a child process, as the kernel accounted for it: how it ended, what it
// wrote to its standard output, and the most memory it ever held resident.
struct ChildRun {
    bool started = false;
    bool exited = false; // false when a signal ended it
    int exitCode = -1;
    double peakRssMb = 0;
    QByteArray output;
};

// Runs argv[0] (a full path) with the rest as arguments and waits for it to end; its standard
// error goes where the caller's goes.
ChildRun runChild(const QStringList& argv);

// The full path of the running test program, for tests that run a part of their work in a
// child of their own.
QString thisProgram();
