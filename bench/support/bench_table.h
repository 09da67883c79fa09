// What every benchmark prints: one row per figure, ours beside a baseline measured in the same run.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace werant::bench {

// The median of `runs` timings of `work`, in milliseconds.
inline double medianMs(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Timings of several runs: the median is compared, the spread is shown beside it.
struct Spread {
    double min = 0;
    double median = 0;
    double max = 0;
};

inline Spread spreadOf(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return {times.front(), times[times.size() / 2], times.back()};
}

inline void printHeader()
{
    std::printf("| figure | ours | baseline | ratio | aim |\n|---|---|---|---|---|\n");
}

// A row for times (lower is better): ratio = ours / baseline.
inline void printTimes(const std::string& figure, double ours, double baseline, const std::string& aim)
{
    std::printf("| %s | %.2f ms | %.2f ms | %.2f | %s |\n", figure.c_str(), ours, baseline, ours / baseline,
                aim.c_str());
    std::fflush(stdout);
}

// A row for runs in fresh processes: medians compared, each with its min–max.
inline void printSpreads(const std::string& figure, const Spread& ours, const Spread& baseline, const std::string& aim)
{
    std::printf("| %s | %.1f ms (%.1f–%.1f) | %.1f ms (%.1f–%.1f) | %.2f | %s |\n", figure.c_str(), ours.median,
                ours.min, ours.max, baseline.median, baseline.min, baseline.max, ours.median / baseline.median,
                aim.c_str());
    std::fflush(stdout);
}

// A row for memory (lower is better): ratio = ours / baseline.
inline void printSizes(const std::string& figure, double oursBytes, double baselineBytes, const std::string& aim)
{
    std::printf("| %s | %.1f MiB | %.1f MiB | %.2f | %s |\n", figure.c_str(), oursBytes / (1 << 20),
                baselineBytes / (1 << 20), oursBytes / baselineBytes, aim.c_str());
    std::fflush(stdout);
}

}  // namespace werant::bench
