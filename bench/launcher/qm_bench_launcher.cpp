// Runs one program as the child of a small process and reports what the kernel counted for it.
// A program forked straight from a benchmark would be charged with the benchmark: its peak
// memory starts from the copy of the benchmark it was forked as (the kernel keeps that peak
// across exec), and its CPU time includes copying and dropping that copy. Forked from this
// small launcher instead, its figures are its own, children it waited for included.
//
//   qm_bench_launcher PROGRAM [ARGUMENTS...]
//
// The program inherits the launcher's standard streams and working folder. One line goes to
// file descriptor 3: the wait status, the wall time and the CPU time (user and system) in
// microseconds, and the peak resident memory in kilobytes.

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2 || fcntl(3, F_SETFD, FD_CLOEXEC) != 0)
        return 2;
    timespec t0{}, t1{};
    clock_gettime(CLOCK_MONOTONIC, &t0);
    const pid_t pid = fork();
    if (pid < 0)
        return 1;
    if (pid == 0) {
        execv(argv[1], argv + 1);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return 1;
    clock_gettime(CLOCK_MONOTONIC, &t1);
    const long long wallUs = (t1.tv_sec - t0.tv_sec) * 1000000LL + (t1.tv_nsec - t0.tv_nsec) / 1000;
    const long long cpuUs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000LL +
                            usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
    char line[128];
    const int n = std::snprintf(line, sizeof line, "%d %lld %lld %ld\n", status, wallUs, cpuUs,
                                usage.ru_maxrss);
    return n > 0 && write(3, line, size_t(n)) == n ? 0 : 1;
}
