#pragma once

// What the benchmarks that time a window's work beside the bare statements share: the time per
// iteration of each side (or its median when the sides take turns), the sides that failed their
// check, and the summary of the pairs. A side's time counts only when the side checked what it
// produced and did not fail.

#include "passunit.h"

#include <QString>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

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
    double target; // the window may take at most this many times the bare side; 0: none set
    double targetS = 0; // the window may take at most this many S (passUnitMs); 0: none set
};

// After a pair's line: both sides in S, and the window's S target, once S was measured.
inline void printInS(const Pair &p)
{
    if (passUnitMs <= 0)
        return;
    const double w = perIteration[p.window] / passUnitMs, b = perIteration[p.bare] / passUnitMs;
    if (p.targetS > 0)
        std::printf("         in S: window %6.2f S  bare %6.2f S  (target <= %.1f S) %s\n", w, b, p.targetS,
                    w <= p.targetS ? "ok" : "OVER");
    else
        std::printf("         in S: window %6.2f S  bare %6.2f S\n", w, b);
}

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
        if (p.target <= 0)
            std::printf("  window %9.3f ms  bare %9.3f ms %s ratio %5.2f (no target)       %s\n", w, b, note, w / b,
                        p.title);
        else
            std::printf("  window %9.3f ms  bare %9.3f ms %s ratio %5.2f (target <= %.1f) %-4s  %s\n", w, b, note,
                        w / b, p.target, w / b <= p.target ? "ok" : "OVER", p.title);
        printInS(p);
    }
}

// A pair with one more bare side through Qt's driver, printed under it: what the driver itself
// costs beside the engine's client.
struct PairWithDriver {
    const char *title, *window, *bare, *driver;
    double target;
    double targetS = 0; // as Pair::targetS
};

inline void printPairsWithDriver(std::initializer_list<PairWithDriver> pairs, const char *note = "")
{
    for (const PairWithDriver &p : pairs) {
        printPairs({{p.title, p.window, p.bare, p.target, p.targetS}}, note);
        if (!measured(p.driver)) {
            std::printf("  not measured%s: %s, through Qt's driver\n",
                        failures.count(p.driver) ? " (the side failed its check)" : "", p.title);
            continue;
        }
        const double d = perIteration[p.driver];
        std::printf("         Qt's driver %9.3f ms", d);
        if (measured(p.window))
            std::printf("  window/driver %5.2f", perIteration[p.window] / d);
        if (measured(p.bare))
            std::printf("  driver/bare %5.2f", d / perIteration[p.bare]);
        std::printf("\n");
    }
}

// The sides of a comparison run in turn within each iteration, each timed on its own, so a burst
// of load on the machine falls on all of them alike; each side's median goes to the summary.
struct Side {
    std::string key;
    std::function<void()> run;
    std::vector<double> ms;
};

inline void alternate(benchmark::State &state, std::initializer_list<Side *> sides)
{
    for (auto _ : state)
        for (Side *side : sides) {
            const auto start = std::chrono::steady_clock::now();
            side->run();
            side->ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
    for (Side *side : sides) {
        std::vector<double> sorted = side->ms;
        std::sort(sorted.begin(), sorted.end());
        perIteration[side->key] = sorted.empty() ? 0 : sorted[sorted.size() / 2];
        state.counters[side->key + " ms"] = perIteration[side->key];
    }
}

inline void printFailures()
{
    for (const auto &[name, why] : failures)
        std::printf("  failed: %s: %s\n", name.c_str(), why.c_str());
}

} // namespace kovantu::bench
