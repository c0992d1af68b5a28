/*
 * Starts a program with fork and execv and collects its standard output through a pipe until the
 * child closes it. It then waits with wait4, which gives both the exit status and the kernel's
 * resource accounting. A failure at any setup step returns a ChildRun with started false and its
 * default values.
 */
#include "ChildProcess.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

ChildRun runChild(const QStringList& argv) {
    ChildRun run;
    if (argv.isEmpty())
        return run;
    // Everything the child needs is prepared before fork(): between fork and exec only
    // async-signal-safe calls are allowed in a process that has threads.
    std::vector<QByteArray> storage;
    for (const QString& a : argv)
        storage.push_back(QFile::encodeName(a));
    std::vector<char*> args;
    for (QByteArray& a : storage)
        args.push_back(a.data());
    args.push_back(nullptr);

    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return run;
    const pid_t pid = fork();
    if (pid < 0) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        return run;
    }
    if (pid == 0) {
        // In the child, stdout becomes the pipe's write end and both original descriptors are
        // closed. If execv returns, _exit(127) ends the child without running the parent's exit
        // handlers, and 127 is read below as not started.
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        execv(args[0], args.data());
        _exit(127);
    }
    // The parent closes its write end; otherwise read would never see end of file after the child
    // exits.
    close(pipeEnds[1]);
    char buffer[4096];
    for (;;) {
        // EINTR retries the read; end of file or any other error stops reading.
        const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
        if (got > 0)
            run.output.append(buffer, qsizetype(got));
        else if (got == 0 || errno != EINTR)
            break;
    }
    close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    pid_t waited;
    do {
        waited = wait4(pid, &status, 0, &usage);
    } while (waited < 0 && errno == EINTR);
    if (waited != pid)
        return run;
    // A child that really exits with 127 also counts as not started.
    run.started = !(WIFEXITED(status) && WEXITSTATUS(status) == 127);
    run.exited = WIFEXITED(status);
    run.exitCode = run.exited ? WEXITSTATUS(status) : -1;
    // Dividing by 1024 treats ru_maxrss as kilobytes, as Linux reports it, so 204800 gives 200.0.
    run.peakRssMb = usage.ru_maxrss / 1024.0;
    return run;
}

QString thisProgram() {
    return QCoreApplication::applicationFilePath();
}
