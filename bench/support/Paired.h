#pragma once

// What every benchmark shares: named options, a scratch folder under $TMPDIR, whole processes
// timed by the kernel's own accounting, and interleaved pairs of runs reported as minimum and
// median beside each other with their ratio (ours over theirs).

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace bench {

// "--name value" and "--name=value"; unknown names are refused so a typo is not a silent default.
class Options {
public:
    Options(int argc, char** argv);

    // Each option must be asked for before check(); its default shows in the usage text.
    int integer(const char* name, int fallback, const char* help);
    QString text(const char* name, const QString& fallback, const char* help);
    bool flag(const char* name, const char* help);

    // Prints the usage and returns false for --help or an option nobody asked for.
    bool check(const char* summary) const;
    // After check() returned false: whether it was for --help (exit 0) or a mistake (exit 2).
    bool helpAsked() const;

    // The options every benchmark shares, so that scripts/bench.sh can pass them on alike:
    // "--pairs N" (at least 5; fewer are raised to 5) and "--quick" (small sizes).
    int pairs(int fallback = 7);
    bool quick();

    const QStringList& rest() const { return m_rest; }

private:
    QStringList m_args;
    QStringList m_rest;
    QStringList m_known;
    QStringList m_usage;
};

// A fresh folder under $TMPDIR (or /tmp), removed with the object.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    bool isValid() const { return !m_path.isEmpty(); }
    const QString& path() const { return m_path; }
    QString filePath(const QString& name) const;

private:
    QString m_path;
};

// One whole process: wall time, the CPU it and the children it waited for used (user +
// system) and its peak resident memory, all as the kernel counted them (wait4). The program is
// started by a small launcher (qm_bench_launcher), so that none of these figures counts the
// benchmark that asked for it.
struct ProcessRun {
    bool ok = false;
    double wallMs = 0;
    double cpuMs = 0;
    double peakRssMb = 0;
};

// Runs argv[0] with the rest as arguments. Standard output goes to stdoutFile (the null device
// when empty); standard error is kept. ok is false when the program cannot start or exits with a
// status other than 0.
ProcessRun runProcess(const QStringList& argv, const QString& stdoutFile = QString());

// The full path of a program on PATH, or an empty string.
QString findTool(const QString& name);

struct Figures {
    double min = 0;
    double median = 0;
};
Figures figures(std::vector<double> values);

// One measured quantity of both sides over interleaved pairs. Each side returns one value per
// call (a negative value marks a failed run, which ends the measurement).
struct Pair {
    std::vector<double> ours;
    std::vector<double> theirs;
    bool ok = true;
};

// Runs `pairs` pairs, alternating which side goes first so that neither always meets a warmer
// cache or a quieter machine.
Pair interleave(int pairs, const std::function<double()>& ours,
                const std::function<double()>& theirs);

// Several quantities from one run of each side (for example CPU and memory of one process).
struct PairSet {
    std::vector<std::vector<double>> ours;
    std::vector<std::vector<double>> theirs;
    bool ok = true;
};
PairSet interleaveMany(int pairs, const std::function<std::vector<double>()>& ours,
                       const std::function<std::vector<double>()>& theirs);

// One line: what, our min and median, theirs, and the ratios of the minima and of the medians.
void report(const char* what, const char* unit, const std::vector<double>& ours,
            const char* otherName, const std::vector<double>& theirs);

// Our figure beside a physical floor or a stated limit that is a single number.
void reportAgainst(const char* what, const char* unit, const std::vector<double>& ours,
                   const char* otherName, double other);

// The header above report lines, naming the pair count.
void header(const char* title, int pairs);

// runProcess in another working folder (tools that name their files relative to it).
ProcessRun runProcessIn(const QString& workingDir, const QStringList& argv,
                        const QString& stdoutFile = QString());

// The three figures of one whole process for interleaveMany: wall ms, CPU ms, peak RSS MB;
// {-1} when the run failed, which ends the measurement.
std::vector<double> processFigures(const ProcessRun& run);

// Three report lines (wall, CPU, peak memory) of a PairSet filled by processFigures.
void reportProcesses(const char* what, const PairSet& set, const char* otherName);

// This benchmark's own executable, for re-running it with a child option.
QString selfExecutable();

// In one process: each call timed on the monotonic clock, in milliseconds. Each side is handed
// the number of the pair (from 0), so that both can work on the same input prepared for it.
// prepare, when given, runs before every timed call, outside the time, told which side comes
// (true: ours) and the pair.
Pair interleaveTimed(int pairs, const std::function<void(int)>& ours,
                     const std::function<void(int)>& theirs,
                     const std::function<void(bool, int)>& prepare = {});

// Every value multiplied by factor (for example milliseconds of a run into microseconds a key).
std::vector<double> scaled(std::vector<double> values, double factor);

} // namespace bench
