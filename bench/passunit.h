#pragma once

// S, the report benchmarks' unit: one pass over the deal lines through the engine's client,
// measured in the same run as the reports (raw::measureOnePass). 0 until measured.

namespace kovantu::bench {

inline double passUnitMs = 0;

} // namespace kovantu::bench
