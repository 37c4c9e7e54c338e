#pragma once

// Helpers shared by the benchmarks: timing and the machine-readable result line.
#include <QByteArray>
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

// `value` with `decimals` decimals and a decimal point under any locale (printf's "%f"
// writes the decimal mark of the locale that Qt set from the environment). Used as
// `fixed(x).constData()` inside one printf call.
inline QByteArray fixed(double value, int decimals = 1) {
    return QByteArray::number(value, 'f', decimals);
}

// "BENCH <name> <value> <unit> <baseline> <ratio>", "-" where there is no baseline.
inline void printFigure(const char* name, double value, const char* unit,
                        std::optional<double> baseline = std::nullopt) {
    if (baseline && *baseline > 0)
        std::printf("BENCH %s %s %s %s %s\n", name, fixed(value, 2).constData(), unit,
                    fixed(*baseline, 2).constData(), fixed(value / *baseline, 2).constData());
    else
        std::printf("BENCH %s %s %s - -\n", name, fixed(value, 2).constData(), unit);
}

} // namespace kw::bench
