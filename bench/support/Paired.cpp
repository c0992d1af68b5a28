#include "Paired.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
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

ProcessRun runProcess(const QStringList& argv, const QString& stdoutFile) {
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
    run.peakRssMb = usage.ru_maxrss / 1024.0;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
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

void report(const char* what, const char* unit, const std::vector<double>& ours,
            const char* otherName, const std::vector<double>& theirs) {
    const Figures o = figures(ours);
    const Figures t = figures(theirs);
    if (theirs.empty() || t.min <= 0 || t.median <= 0) {
        std::printf("%-40s %9.1f / %9.1f %-3s  %-22s %21s\n", what, o.min, o.median, unit,
                    otherName, "n/a");
    } else {
        std::printf("%-40s %9.1f / %9.1f %-3s  %-22s %9.1f / %9.1f %-3s  %.2f / %.2f\n", what,
                    o.min, o.median, unit, otherName, t.min, t.median, unit, o.min / t.min,
                    o.median / t.median);
    }
    std::fflush(stdout);
}

void reportAgainst(const char* what, const char* unit, const std::vector<double>& ours,
                   const char* otherName, double other) {
    const Figures o = figures(ours);
    if (other > 0)
        std::printf("%-40s %9.1f / %9.1f %-3s  %-22s %21.1f %-3s  %.2f / %.2f\n", what, o.min,
                    o.median, unit, otherName, other, unit, o.min / other, o.median / other);
    else
        std::printf("%-40s %9.1f / %9.1f %-3s  %-22s %21s\n", what, o.min, o.median, unit,
                    otherName, "n/a");
    std::fflush(stdout);
}

} // namespace bench
