#pragma once
// Running a piece of work in a child process of its own, to learn how much its peak
// resident memory grew while it ran: the work's own cost, apart from what the test process
// held before. What the work returns (a plain value) comes back through a pipe.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <type_traits>

template <typename Result>
struct MeasuredRun
{
    Result result;
    long peakGrowthKiB = 0;
};

// None when the child could not be started or did not end normally (it crashed, or was
// killed for its memory).
template <typename Work>
auto RunMeasuringPeak(Work&& work) -> std::optional<MeasuredRun<decltype(work())>>
{
    using Result = decltype(work());
    static_assert(std::is_trivially_copyable_v<Result>);
    int channel[2];
    if (::pipe(channel) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(channel[0]);
        ::close(channel[1]);
        return std::nullopt;
    }
    if (child == 0) {
        ::close(channel[0]);
        rusage before{};
        ::getrusage(RUSAGE_SELF, &before);
        MeasuredRun<Result> run{work(), 0};
        rusage after{};
        ::getrusage(RUSAGE_SELF, &after);
        run.peakGrowthKiB = after.ru_maxrss - before.ru_maxrss;
        const bool sent = ::write(channel[1], &run, sizeof run) == static_cast<ssize_t>(sizeof run);
        ::_exit(sent ? 0 : 1);
    }
    ::close(channel[1]);
    MeasuredRun<Result> run{};
    const ssize_t got = ::read(channel[0], &run, sizeof run);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || got != static_cast<ssize_t>(sizeof run))
        return std::nullopt;
    return run;
}
