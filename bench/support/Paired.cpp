/*
 * Supplies what the paired benchmarks share: options, a temporary folder, running a program as a
 * separate process, and interleaving and reporting the runs of two sides. Options removes each
 * option from the argument list as it is asked for, so check can report whatever remains.
 * Processes start through the launcher when its path is executable, with the kernel's figures read
 * back from a pipe on descriptor 3; otherwise they are forked directly. interleaveMany alternates
 * which side goes first and collects each figure into a column, which report prints as minimum,
 * median and ratio.
 */
#include "Paired.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// The path of qm_bench_launcher, set by the build.
#ifndef QM_BENCH_LAUNCHER
#define QM_BENCH_LAUNCHER ""
#endif

namespace bench {

Options::Options(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        m_args << QString::fromLocal8Bit(argv[i]);
}

namespace {

// Finds "--name value" or "--name=value"; removes what it consumed from args.
bool take(QStringList& args, const QString& name, QString* value, bool wantsValue) {
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == name) {
            if (!wantsValue) {
                args.removeAt(i);
                return true;
            }
            // A name at the end with no value is left in args and false returned, so check later
            // reports it as not understood.
            if (i + 1 >= args.size())
                return false;
            *value = args.at(i + 1);
            args.removeAt(i + 1);
            args.removeAt(i);
            return true;
        }
        // The "--name=value" form is taken only for options wanting a value; a flag written with
        // "=" stays behind and is reported.
        if (wantsValue && a.startsWith(name + QLatin1Char('='))) {
            *value = a.mid(name.size() + 1);
            args.removeAt(i);
            return true;
        }
    }
    return false;
}

} // namespace

int Options::integer(const char* name, int fallback, const char* help) {
    const QString n = QString::fromLatin1(name);
    m_known << n;
    m_usage
        << QStringLiteral("  %1 N   %2 (default %3)").arg(n, QString::fromUtf8(help)).arg(fallback);
    QString v;
    if (!take(m_args, n, &v, true))
        return fallback;
    bool ok = false;
    const int value = v.toInt(&ok);
    // A value that is not a number yields the default and is kept as "--name=value" in m_rest, so
    // check fails and prints it.
    if (!ok) {
        m_rest << n + QLatin1Char('=') + v; // reported by check()
        return fallback;
    }
    return value;
}

QString Options::text(const char* name, const QString& fallback, const char* help) {
    const QString n = QString::fromLatin1(name);
    m_known << n;
    m_usage << QStringLiteral("  %1 TEXT   %2%3")
                   .arg(n, QString::fromUtf8(help),
                        fallback.isEmpty() ? QString()
                                           : QStringLiteral(" (default %1)").arg(fallback));
    QString v;
    return take(m_args, n, &v, true) ? v : fallback;
}

bool Options::flag(const char* name, const char* help) {
    const QString n = QString::fromLatin1(name);
    m_known << n;
    m_usage << QStringLiteral("  %1   %2").arg(n, QString::fromUtf8(help));
    QString unused;
    return take(m_args, n, &unused, false);
}

bool Options::check(const char* summary) const {
    QStringList bad = m_rest;
    bool help = false;
    for (const QString& a : m_args) {
        if (a == QLatin1String("--help") || a == QLatin1String("-h"))
            help = true;
        else
            bad << a;
    }
    // Returns false both when help is asked and when anything is left over; helpAsked lets the
    // caller tell the two apart for its exit code.
    if (!help && bad.isEmpty())
        return true;
    if (!bad.isEmpty())
        std::fprintf(stderr, "not understood: %s\n", qPrintable(bad.join(QLatin1Char(' '))));
    std::fprintf(stderr, "%s\noptions:\n%s\n", summary,
                 qPrintable(m_usage.join(QLatin1Char('\n'))));
    return false;
}

bool Options::helpAsked() const {
    for (const QString& a : m_args)
        if (a == QLatin1String("--help") || a == QLatin1String("-h"))
            return true;
    return false;
}

int Options::pairs(int fallback) {
    const int asked = integer("--pairs", fallback, "interleaved pairs of runs (at least 5)");
    // Any count below 5, zero and negative ones included, is raised to 5 with a warning.
    if (asked < 5)
        std::fprintf(stderr, "--pairs %d: raised to 5, the fewest whose median means something\n",
                     asked);
    return std::max(asked, 5);
}

bool Options::quick() {
    return flag("--quick", "small sizes, for a first look");
}

ScratchDir::ScratchDir() {
    // mkdtemp replaces the six X with a unique suffix and creates the folder; on failure m_path
    // stays empty and the destructor removes nothing.
    QByteArray tmpl = QFile::encodeName(QDir::tempPath()) + "/qm-bench-XXXXXX";
    if (char* made = mkdtemp(tmpl.data()))
        m_path = QFile::decodeName(made);
}

ScratchDir::~ScratchDir() {
    if (!m_path.isEmpty())
        QDir(m_path).removeRecursively();
}

QString ScratchDir::filePath(const QString& name) const {
    return m_path + QLatin1Char('/') + name;
}

namespace {

// Without the launcher (not built): the program is forked from the benchmark itself, and the
// kernel charges it with the copy of the benchmark it starts as.
ProcessRun runDirectly(const QByteArray& dir, const QByteArray& out, std::vector<char*>& args) {
    ProcessRun run;
    timespec t0{}, t1{};
    clock_gettime(CLOCK_MONOTONIC, &t0);
    const pid_t pid = fork();
    if (pid < 0)
        return run;
    if (pid == 0) {
        // Standard output goes to the chosen file, created or truncated; if it cannot be opened,
        // the child keeps the benchmark's own output.
        const int fd = open(out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, STDOUT_FILENO);
            close(fd);
        }
        // Exit codes 126 (working folder not entered) and 127 (exec failed) make the run fail
        // through the status check below.
        if (!dir.isEmpty() && chdir(dir.constData()) != 0)
            _exit(126);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return run;
    clock_gettime(CLOCK_MONOTONIC, &t1);
    run.wallMs = (t1.tv_sec - t0.tv_sec) * 1e3 + (t1.tv_nsec - t0.tv_nsec) / 1e6;
    run.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    // ru_maxrss is in kilobytes on Linux: 51200 becomes 50.0 MB.
    run.peakRssMb = usage.ru_maxrss / 1024.0;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

ProcessRun runIn(const QString& workingDir, const QStringList& argv, const QString& stdoutFile) {
    if (argv.isEmpty())
        return {};
    // The launcher's path comes first so args execs it with the program and its arguments after
    // it, while direct drops that entry to run the program itself; storage owns the bytes the
    // pointers point into.
    std::vector<QByteArray> storage{QByteArray(QM_BENCH_LAUNCHER)};
    for (const QString& a : argv)
        storage.push_back(QFile::encodeName(a));
    std::vector<char*> args;
    for (QByteArray& a : storage)
        args.push_back(a.data());
    args.push_back(nullptr);
    const QByteArray out =
        stdoutFile.isEmpty() ? QByteArray("/dev/null") : QFile::encodeName(stdoutFile);
    const QByteArray dir = QFile::encodeName(workingDir);
    std::vector<char*> direct(args.begin() + 1, args.end());
    int report[2];
    // When QM_BENCH_LAUNCHER is empty, access fails and the run falls back to a direct fork.
    if (access(args[0], X_OK) != 0 || pipe2(report, O_CLOEXEC) != 0)
        return runDirectly(dir, out, direct);

    const pid_t pid = fork();
    if (pid < 0) {
        close(report[0]);
        close(report[1]);
        return {};
    }
    if (pid == 0) {
        const int fd = open(out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, STDOUT_FILENO);
            close(fd);
        }
        // The descriptor dup2 makes has no close-on-exec flag, so the write end survives the exec
        // into the launcher as descriptor 3 while the original, opened O_CLOEXEC, closes.
        if ((!dir.isEmpty() && chdir(dir.constData()) != 0) || dup2(report[1], 3) != 3)
            _exit(126);
        execv(args[0], args.data());
        _exit(127);
    }
    // The parent drops its own write end, or the read below would never see end of file.
    close(report[1]);
    QByteArray line;
    char buffer[128];
    // Reads until end of file, which comes once the launcher exits; interrupted reads are retried
    // and any other error stops with what was read so far.
    for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0)
            line.append(buffer, int(n));
        else if (errno != EINTR)
            break;
    }
    close(report[0]);
    int launcherStatus = 0;
    waitpid(pid, &launcherStatus, 0);

    ProcessRun run;
    const QList<QByteArray> fields = line.trimmed().split(' ');
    // A launcher that exited non-zero or wrote a line without exactly four fields leaves the run
    // without figures.
    if (!WIFEXITED(launcherStatus) || WEXITSTATUS(launcherStatus) != 0 || fields.size() != 4)
        return run;
    // Fields are the child's wait status, wall and CPU time in microseconds and peak RSS in
    // kilobytes: "0 1500 1200 20480" gives 1.5 ms, 1.2 ms and 20.0 MB, and counts as success
    // because the status is a zero exit.
    const int status = fields[0].toInt();
    run.wallMs = fields[1].toLongLong() / 1e3;
    run.cpuMs = fields[2].toLongLong() / 1e3;
    run.peakRssMb = fields[3].toLong() / 1024.0;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

} // namespace

ProcessRun runProcess(const QStringList& argv, const QString& stdoutFile) {
    return runIn(QString(), argv, stdoutFile);
}

ProcessRun runProcessIn(const QString& workingDir, const QStringList& argv,
                        const QString& stdoutFile) {
    return runIn(workingDir, argv, stdoutFile);
}

std::vector<double> processFigures(const ProcessRun& run) {
    // The single -1 is what interleaveMany takes as a failed run.
    if (!run.ok)
        return {-1};
    return {run.wallMs, run.cpuMs, run.peakRssMb};
}

void reportProcesses(const char* what, const PairSet& set, const char* otherName) {
    static const char* const kinds[] = {"wall", "CPU", "peak RSS"};
    static const char* const units[] = {"ms", "ms", "MB"};
    for (size_t i = 0; i < 3 && i < set.ours.size() && i < set.theirs.size(); ++i) {
        const QByteArray line = QByteArray(what) + ", " + kinds[i];
        report(line.constData(), units[i], set.ours[i], otherName, set.theirs[i]);
    }
}

Pair interleaveTimed(int pairs, const std::function<void(int)>& ours,
                     const std::function<void(int)>& theirs,
                     const std::function<void(bool, int)>& prepare) {
    int oursAt = 0;
    int theirsAt = 0;
    const auto timed = [&prepare](bool isOurs, const std::function<void(int)>& work, int& at) {
        // prepare runs before the clock starts, so its work is not timed; each side counts its own
        // runs from 0 and passes the count to prepare and the work.
        if (prepare)
            prepare(isOurs, at);
        timespec t0{}, t1{};
        clock_gettime(CLOCK_MONOTONIC, &t0);
        work(at++);
        clock_gettime(CLOCK_MONOTONIC, &t1);
        return (t1.tv_sec - t0.tv_sec) * 1e3 + (t1.tv_nsec - t0.tv_nsec) / 1e6;
    };
    return interleave(
        pairs, [&] { return timed(true, ours, oursAt); },
        [&] { return timed(false, theirs, theirsAt); });
}

std::vector<double> scaled(std::vector<double> values, double factor) {
    for (double& v : values)
        v *= factor;
    return values;
}

QString selfExecutable() {
    char path[4096];
    // readlink writes no terminating zero, so only n bytes are taken; on failure the path is
    // empty.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? QFile::decodeName(QByteArray(path, int(n))) : QString();
}

QString findTool(const QString& name) {
    return QStandardPaths::findExecutable(name);
}

Figures figures(std::vector<double> values) {
    Figures f;
    if (values.empty())
        return f;
    std::sort(values.begin(), values.end());
    f.min = values.front();
    const size_t n = values.size();
    // An even count averages the middle two: 4, 1, 3, 2 sorts to 1 2 3 4, giving min 1 and median
    // 2.5.
    f.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return f;
}

Pair interleave(int pairs, const std::function<double()>& ours,
                const std::function<double()>& theirs) {
    Pair p;
    const PairSet set = interleaveMany(
        pairs, [&] { return std::vector<double>{ours()}; },
        [&] { return std::vector<double>{theirs()}; });
    p.ok = set.ok;
    if (!set.ours.empty())
        p.ours = set.ours.front();
    if (!set.theirs.empty())
        p.theirs = set.theirs.front();
    return p;
}

PairSet interleaveMany(int pairs, const std::function<std::vector<double>()>& ours,
                       const std::function<std::vector<double>()>& theirs) {
    PairSet set;
    // Any negative value clears ok, after which nothing more is stored; figure i of a result goes
    // to column i, the columns growing to fit the longest result.
    auto keep = [&set](std::vector<std::vector<double>>& into, const std::vector<double>& v) {
        for (double x : v)
            if (x < 0)
                set.ok = false;
        if (!set.ok)
            return;
        if (into.size() < v.size())
            into.resize(v.size());
        for (size_t i = 0; i < v.size(); ++i)
            into[i].push_back(v[i]);
    };
    for (int i = 0; i < pairs && set.ok; ++i) {
        // Even pairs run ours first and odd pairs theirs first, so neither side always runs
        // second.
        if (i % 2 == 0) {
            keep(set.ours, ours());
            if (set.ok)
                keep(set.theirs, theirs());
        } else {
            keep(set.theirs, theirs());
            if (set.ok)
                keep(set.ours, ours());
        }
    }
    return set;
}

void header(const char* title, int pairs) {
    std::printf("\n%s\n%d interleaved pairs; min / median of each side; ratio = ours / theirs\n",
                title, pairs);
    std::printf("%-40s %21s   %-22s %21s   %s\n", "", "ours (min / median)", "",
                "theirs (min / median)", "ratio (min / median)");
    std::fflush(stdout);
}

namespace {

// Enough decimals that a figure well below a millisecond still shows its size.
QByteArray number(double v) {
    const double a = v < 0 ? -v : v;
    // 150 prints as 150.0, 12.5 as 12.50 and 0.05 as 0.0500, each right-justified to nine
    // characters.
    const int decimals = a >= 100 ? 1 : a >= 10 ? 2 : a >= 1 ? 2 : a >= 0.1 ? 3 : 4;
    return QByteArray::number(v, 'f', decimals).rightJustified(9);
}

QByteArray ratio(double v) {
    // Below 0.1 a ratio shows two significant digits: 0.0123 prints as 0.012.
    return v >= 0.1 ? QByteArray::number(v, 'f', 2) : QByteArray::number(v, 'g', 2);
}

} // namespace

void report(const char* what, const char* unit, const std::vector<double>& ours,
            const char* otherName, const std::vector<double>& theirs) {
    const Figures o = figures(ours);
    const Figures t = figures(theirs);
    // Without figures above zero for the other side there is no ratio to divide out, so n/a is
    // printed instead.
    if (theirs.empty() || t.min <= 0 || t.median <= 0) {
        std::printf("%-40s %s / %s %-3s  %-22s %21s\n", what, number(o.min).constData(),
                    number(o.median).constData(), unit, otherName, "n/a");
    } else {
        std::printf("%-40s %s / %s %-3s  %-22s %s / %s %-3s  %s / %s\n", what,
                    number(o.min).constData(), number(o.median).constData(), unit, otherName,
                    number(t.min).constData(), number(t.median).constData(), unit,
                    ratio(o.min / t.min).constData(), ratio(o.median / t.median).constData());
    }
    std::fflush(stdout);
}

void reportAgainst(const char* what, const char* unit, const std::vector<double>& ours,
                   const char* otherName, double other) {
    const Figures o = figures(ours);
    // A figure of zero or below for the other side is printed as n/a.
    if (other > 0)
        std::printf("%-40s %s / %s %-3s  %-22s %21s %-3s  %s / %s\n", what,
                    number(o.min).constData(), number(o.median).constData(), unit, otherName,
                    number(other).constData(), unit, ratio(o.min / other).constData(),
                    ratio(o.median / other).constData());
    else
        std::printf("%-40s %s / %s %-3s  %-22s %21s\n", what, number(o.min).constData(),
                    number(o.median).constData(), unit, otherName, "n/a");
    std::fflush(stdout);
}

} // namespace bench
