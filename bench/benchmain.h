#pragma once

// The one `main` of the benchmark programs: the application (widgets offscreen, or none), quiet
// platform chatter, message boxes of a window closed and kept, the set-up, every registered side
// run under a guard that turns a throw into a failed check, the summary with the failures and
// the closed boxes' texts, and the exit code (1 when a side failed its check, a box came up or
// the clean-up failed).

#include "sidebyside.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

namespace kovantu::bench {

struct Program {
    bool widgets = false;       // a QApplication (offscreen unless told otherwise), else a QCoreApplication
    bool stopAfterFailure = false; // once a side has failed, the sides after it are skipped
    std::function<void()> prepare;      // throws: the program ends with 1 before any benchmark
    std::function<void()> registerAll;  // registers the sides, through side() below
    std::function<void()> summary;
    std::function<void()> cleanup;      // throws: said on stderr, the program ends with 1
};

// Registers one benchmark whose sides are `keys` (the names of the summary): a side that throws
// (a database error, a failed check that throws) counts as failed, never as fast.
benchmark::internal::Benchmark *side(const std::string &name, std::vector<std::string> keys,
                                     std::function<void(benchmark::State &)> run);

int runProgram(int argc, char **argv, const Program &program);

} // namespace kovantu::bench
