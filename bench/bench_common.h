#pragma once

// Helpers shared by the benchmarks: timing and the machine-readable result line.
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace kw::bench {

// The median time of `runs` calls of `step`, in milliseconds, after one warm-up call.
template <typename Step> double medianMs(int runs, Step&& step) {
    step();
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        step();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// "BENCH <name> <value> <unit> <baseline> <ratio>", "-" where there is no baseline.
inline void printFigure(const char* name, double value, const char* unit,
                        std::optional<double> baseline = std::nullopt) {
    if (baseline && *baseline > 0)
        std::printf("BENCH %s %.2f %s %.2f %.2f\n", name, value, unit, *baseline,
                    value / *baseline);
    else
        std::printf("BENCH %s %.2f %s - -\n", name, value, unit);
}

} // namespace kw::bench
