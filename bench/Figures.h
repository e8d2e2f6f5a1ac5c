#pragma once

// Timing and summing up for the benchmarks: every figure is a median of several
// runs, and every benchmark prints its ratio to an anchor measured in the same run,
// in turns with it, so a machine that slows down or speeds up meanwhile moves both.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace ovl::bench {

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The wall seconds `work` takes.
template <class Work> double secondsOf(Work&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// How many runs a benchmark makes: OVL_BENCH_RUNS when set, else `fallback`.
inline int runCount(int fallback)
{
    if (const char* text = std::getenv("OVL_BENCH_RUNS"); text && std::atoi(text) > 0)
        return std::atoi(text);
    return fallback;
}

// Runs a program to its end with its output discarded; whether it exited with 0.
inline bool runQuietly(const std::vector<std::string>& argv)
{
    const pid_t child = ::fork();
    if (child == 0) {
        std::vector<char*> args;
        for (const auto& argument : argv)
            args.push_back(const_cast<char*>(argument.c_str()));
        args.push_back(nullptr);
        if (std::FILE* null = std::fopen("/dev/null", "w"))
            ::dup2(::fileno(null), 1);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Several runs of two ways of doing one job, in turns, so that neither profits from
// going second; the medians of each and the median of the pairwise ratios.
struct Pairing {
    std::vector<double> ours, anchor, ratios;

    void add(double oursSeconds, double anchorSeconds)
    {
        ours.push_back(oursSeconds);
        anchor.push_back(anchorSeconds);
        ratios.push_back(oursSeconds / anchorSeconds);
    }
    double oursMedian() const { return median(ours); }
    double anchorMedian() const { return median(anchor); }
    double ratio() const { return median(ratios); }
    double ratioLow() const { return ratios.empty() ? 0 : *std::min_element(ratios.begin(), ratios.end()); }
    double ratioHigh() const { return ratios.empty() ? 0 : *std::max_element(ratios.begin(), ratios.end()); }
};

} // namespace ovl::bench
