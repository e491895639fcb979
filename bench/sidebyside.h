#pragma once

// What the benchmarks that time a window's work beside the bare statements share: the time per
// iteration of each side, the sides that failed their check, and the summary of the pairs.
// A side's time counts only when the side checked what it produced and did not fail.

#include <QString>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>

namespace kovantu::bench {

// Milliseconds per iteration of the last run of each side, for the summary.
inline std::map<std::string, double> perIteration;
inline std::map<std::string, std::string> failures;

class Clock {
public:
    explicit Clock(benchmark::State &state) : state_(state), start_(std::chrono::steady_clock::now()) {}
    void stop(const char *name)
    {
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
        perIteration[name] = state_.iterations() ? ms / double(state_.iterations()) : 0;
    }

private:
    benchmark::State &state_;
    std::chrono::steady_clock::time_point start_;
};

// A failed check is said at once on stderr and keeps the side out of the summary.
inline bool fail(benchmark::State &state, const char *name, const QString &why)
{
    failures[name] = why.toStdString();
    std::fprintf(stderr, "CHECK FAILED: %s: %s\n", name, why.toUtf8().constData());
    state.SkipWithError(why.toUtf8().constData());
    return false;
}

inline bool measured(const char *name)
{
    return perIteration.count(name) && !failures.count(name);
}

struct Pair {
    const char *title, *window, *bare;
    double target; // the window may take at most this many times the bare side
};

// One line per pair; `note` follows the bare time (say "(medians)" when the times are medians).
inline void printPairs(std::initializer_list<Pair> pairs, const char *note = "")
{
    for (const Pair &p : pairs) {
        if (!measured(p.window) || !measured(p.bare)) {
            std::printf("  not measured%s: %s\n",
                        failures.count(p.window) || failures.count(p.bare) ? " (a side failed its check)" : "", p.title);
            continue;
        }
        const double w = perIteration[p.window], b = perIteration[p.bare];
        std::printf("  window %9.3f ms  bare %9.3f ms %s ratio %5.2f (target <= %.1f) %-4s  %s\n", w, b, note, w / b,
                    p.target, w / b <= p.target ? "ok" : "OVER", p.title);
    }
}

inline void printFailures()
{
    for (const auto &[name, why] : failures)
        std::printf("  failed: %s: %s\n", name.c_str(), why.c_str());
}

} // namespace kovantu::bench
