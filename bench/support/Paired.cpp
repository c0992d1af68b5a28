#include "Paired.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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
            if (i + 1 >= args.size())
                return false;
            *value = args.at(i + 1);
            args.removeAt(i + 1);
            args.removeAt(i);
            return true;
        }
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
    if (asked < 5)
        std::fprintf(stderr, "--pairs %d: raised to 5, the fewest whose median means something\n",
                     asked);
    return std::max(asked, 5);
}

bool Options::quick() {
    return flag("--quick", "small sizes, for a first look");
}

ScratchDir::ScratchDir() {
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

// A "VmHWM:" or "VmRSS:" line of /proc/<pid>/status, in kB; -1 when it cannot be read.
long statusKb(const QByteArray& statusPath, const char* field) {
    QFile f(QFile::decodeName(statusPath));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The kernel counts a forked child's copy of its parent in the child's peak memory (ru_maxrss
// keeps it across exec), so a benchmark holding its test data would seem to make every tool it
// runs as big as itself. The child is therefore traced just far enough to read the high-water
// mark of its own address space when it exits. Where tracing is refused, ru_maxrss is taken.
ProcessRun runIn(const QString& workingDir, const QStringList& argv, const QString& stdoutFile) {
    ProcessRun run;
    if (argv.isEmpty())
        return run;
    std::vector<QByteArray> storage;
    for (const QString& a : argv)
        storage.push_back(QFile::encodeName(a));
    std::vector<char*> args;
    for (QByteArray& a : storage)
        args.push_back(a.data());
    args.push_back(nullptr);
    const QByteArray out =
        stdoutFile.isEmpty() ? QByteArray("/dev/null") : QFile::encodeName(stdoutFile);
    const QByteArray dir = QFile::encodeName(workingDir);
    const long copyKb = statusKb("/proc/self/status", "VmRSS:");

    timespec t0{}, t1{};
    clock_gettime(CLOCK_MONOTONIC, &t0);
    const pid_t pid = fork();
    if (pid < 0)
        return run;
    if (pid == 0) {
        const int fd = open(out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, STDOUT_FILENO);
            close(fd);
        }
        if (!dir.isEmpty() && chdir(dir.constData()) != 0)
            _exit(126);
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr); // refused: measured without it
        execv(args[0], args.data());
        _exit(127);
    }
    const QByteArray statusPath = "/proc/" + QByteArray::number(pid) + "/status";
    long hwmKb = -1;
    bool traced = false;
    int status = 0;
    rusage usage{};
    for (;;) {
        if (wait4(pid, &status, 0, &usage) != pid)
            return run;
        if (!WIFSTOPPED(status))
            break;
        const int signal = WSTOPSIG(status);
        if (signal == SIGTRAP && (status >> 16) == PTRACE_EVENT_EXIT) {
            hwmKb = statusKb(statusPath, "VmHWM:");
            ptrace(PTRACE_CONT, pid, nullptr, nullptr);
        } else if (signal == SIGTRAP && !traced) {
            // Stopped right after exec: from here on only its exit stops it again.
            traced = true;
            ptrace(PTRACE_SETOPTIONS, pid, nullptr,
                   reinterpret_cast<void*>(long(PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL)));
            ptrace(PTRACE_CONT, pid, nullptr, nullptr);
        } else {
            ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(long(signal)));
        }
    }
    clock_gettime(CLOCK_MONOTONIC, &t1);
    run.wallMs = (t1.tv_sec - t0.tv_sec) * 1e3 + (t1.tv_nsec - t0.tv_nsec) / 1e6;
    run.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    // ru_maxrss above the copy's size is real: the program itself or a child it ran.
    long peakKb = hwmKb;
    if (hwmKb < 0 || (copyKb >= 0 && usage.ru_maxrss > copyKb + 1024))
        peakKb = std::max(hwmKb, long(usage.ru_maxrss));
    run.peakRssMb = peakKb / 1024.0;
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
    const int decimals = a >= 100 ? 1 : a >= 10 ? 2 : a >= 1 ? 2 : a >= 0.1 ? 3 : 4;
    return QByteArray::number(v, 'f', decimals).rightJustified(9);
}

QByteArray ratio(double v) {
    return v >= 0.1 ? QByteArray::number(v, 'f', 2) : QByteArray::number(v, 'g', 2);
}

} // namespace

void report(const char* what, const char* unit, const std::vector<double>& ours,
            const char* otherName, const std::vector<double>& theirs) {
    const Figures o = figures(ours);
    const Figures t = figures(theirs);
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
