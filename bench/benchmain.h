#pragma once

namespace vantrel::bench
{

// Runs the benchmarks registered in this program with Google Benchmark's
// command line (--benchmark_filter, --benchmark_format, --benchmark_repetitions,
// ...), then prints the ratio table of the registered comparisons: on stdout
// after console output, on stderr when stdout carries JSON or CSV so that it
// stays machine-readable. Returns the process exit code: 1 for an
// unrecognised argument, otherwise 0 (timings are reported, never judged).
int runBenchmarks(int argc, char **argv);

}  // namespace vantrel::bench
