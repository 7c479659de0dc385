// Start-up to the first frame: the program as built (its own data root, the
// build tree's) against a bare Qt window with a 50-item menu, started one
// after the other in interleaved pairs (which of the two goes first
// alternates), so that both see the same load. Each is timed from its
// spawn until its first window has drawn its first frame, as a probe
// preloaded into it reports; it then ends. Printed: the medians, the ratio
// of the medians and the median of the pairs' ratios, each one's CPU time
// and page faults, and the load average before and after. Both run on the
// one processor the benchmark started on (choose it with taskset).
//
//     build/bench/bench_startup [pairs, 20 by default] [program, to time another build]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

namespace {

// Where the probe writes its reading in the child.
constexpr int ProbeFd = 3;
constexpr int GiveUpMs = 60'000;

struct Start {
    double toFirstFrameMs;
    double cpuMs;
    double minorFaults;
    double majorFaults;
};

long long MonotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

double Ms(const timeval &t)
{
    return t.tv_sec * 1e3 + t.tv_usec / 1e3;
}

// The child's environment: ours, with the probe preloaded, its descriptor
// named, and the offscreen platform unless another is chosen.
std::vector<std::string> ChildEnvironment()
{
    std::vector<std::string> variables;
    for (char **variable = environ; *variable; ++variable)
        if (std::strncmp(*variable, "LD_PRELOAD=", 11) != 0)
            variables.emplace_back(*variable);
    variables.push_back("LD_PRELOAD=" FIRST_PAINT_PROBE);
    variables.push_back("FIRST_PAINT_FD=" + std::to_string(ProbeFd));
    if (!std::getenv("QT_QPA_PLATFORM"))
        variables.emplace_back("QT_QPA_PLATFORM=offscreen");
    return variables;
}

// Starts the program, waits for its first frame and its end; nothing when it
// drew no frame.
std::optional<Start> TimeStart(const char *program)
{
    int probe[2];
    if (pipe2(probe, O_CLOEXEC) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, probe[1], ProbeFd);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> variables = ChildEnvironment();
    std::vector<char *> envp;
    for (std::string &variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    char *argv[] = {const_cast<char *>(program), nullptr};

    const long long spawned = MonotonicNs();
    pid_t child = 0;
    const int failed = posix_spawn(&child, program, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(probe[1]);
    if (failed) {
        close(probe[0]);
        return std::nullopt;
    }
    std::string reading;
    pollfd readable{probe[0], POLLIN, 0};
    char chunk[64];
    while (poll(&readable, 1, GiveUpMs) > 0) {
        const ssize_t got = read(probe[0], chunk, sizeof chunk);
        if (got <= 0)
            break;
        reading.append(chunk, size_t(got));
    }
    close(probe[0]);
    if (reading.empty())
        kill(child, SIGKILL);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    if (reading.empty())
        return std::nullopt;
    return Start{double(std::stoll(reading) - spawned) / 1e6, Ms(usage.ru_utime) + Ms(usage.ru_stime),
                 double(usage.ru_minflt), double(usage.ru_majflt)};
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Keeps the benchmark, and so every program it starts, on the processor it
// runs on: the processors of a virtual machine may run at different speeds,
// and starts spread over them mix those speeds into both series. The
// processor, or -1 when it cannot be kept.
int StayOnThisProcessor()
{
    const int processor = sched_getcpu();
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(processor, &set);
    return processor >= 0 && sched_setaffinity(0, sizeof set, &set) == 0 ? processor : -1;
}

void PrintLoad(const char *when)
{
    double load[3] = {};
    if (getloadavg(load, 3) == 3)
        std::printf("load average %-7s %.2f %.2f %.2f\n", when, load[0], load[1], load[2]);
}

struct Series {
    const char *name;
    const char *path;
    std::vector<Start> starts;

    double median(double Start::*figure) const
    {
        std::vector<double> values;
        for (const Start &start : starts)
            values.push_back(start.*figure);
        return Median(values);
    }
};

} // namespace

int main(int argc, char *argv[])
{
    const int pairs = argc > 1 ? std::atoi(argv[1]) : 20;
    if (pairs < 1) {
        std::fprintf(stderr, "usage: %s [pairs] [program]\n", argv[0]);
        return 1;
    }
    const int processor = StayOnThisProcessor();
    Series program{"program", argc > 2 ? argv[2] : PROGRAM_PATH, {}};
    Series bare{"bare window", BARE_WINDOW_PATH, {}};
    // A first start of each, untimed, brings their files into the page cache.
    for (Series *series : {&program, &bare})
        if (!TimeStart(series->path)) {
            std::fprintf(stderr, "%s drew no frame (another instance running?)\n", series->path);
            return 1;
        }

    PrintLoad("before");
    std::vector<double> ratios;
    for (int pair = 0; pair < pairs; ++pair) {
        std::optional<Start> times[2];
        Series *order[2] = {&program, &bare};
        if (pair % 2)
            std::swap(order[0], order[1]);
        for (int n = 0; n < 2; ++n) {
            times[n] = TimeStart(order[n]->path);
            if (!times[n]) {
                std::fprintf(stderr, "%s drew no frame\n", order[n]->path);
                return 1;
            }
            order[n]->starts.push_back(*times[n]);
        }
        ratios.push_back(program.starts.back().toFirstFrameMs / bare.starts.back().toFirstFrameMs);
    }
    PrintLoad("after");

    std::printf("%d interleaved pairs, spawn to first frame drawn, on processor %d\n", pairs, processor);
    for (const Series *series : {&program, &bare})
        std::printf("%-12s median %6.1f ms  CPU %6.1f ms  page faults %5.0f minor %3.0f major\n", series->name,
                    series->median(&Start::toFirstFrameMs), series->median(&Start::cpuMs),
                    series->median(&Start::minorFaults), series->median(&Start::majorFaults));
    std::printf("ratio        %.3f x (medians), %.3f x (median of the pairs' ratios)\n",
                program.median(&Start::toFirstFrameMs) / bare.median(&Start::toFirstFrameMs), Median(ratios));
    return 0;
}
