#pragma once

// Crash tests: the work under test runs in a child process that kills itself
// (SIGKILL, which leaves the files as a power cut would leave them) at a
// chosen point, and the test then examines what is left on disk.

#include <csignal>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

enum class ChildEnd { Killed, Finished, Failed };

// Runs work in a forked child; work arranges its own death with killSelf()
// (from an observer of the code under test). Finished when work returned,
// Failed when it threw.
inline ChildEnd runInChild(const std::function<void()> &work)
{
    const pid_t child = ::fork();
    if (child == 0) {
        try {
            work();
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        return ChildEnd::Killed;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ChildEnd::Finished : ChildEnd::Failed;
}

[[noreturn]] inline void killSelf()
{
    ::raise(SIGKILL);
    ::_exit(3); // not reached
}
