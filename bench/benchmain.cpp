/*
 * Runs the registered benchmarks with a reporter wrapped around the one the command line asks for.
 * The format and colour flags are read first, then the library parses the arguments, and the
 * wrapper passes results through while collecting times for its table. The table is printed last,
 * when the results are in.
 */
#include "benchmain.h"

#include <cstring>
#include <iostream>
#include <memory>
#include <string_view>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "memorypolicy.h"
#include "ratioreporter.h"

namespace vantrel::bench
{

namespace
{

std::string_view flagValue(int argc, char **argv, std::string_view flag)
{
    std::string_view value;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg(argv[i]);
        // The character after the flag must be '=', so a bare flag or a longer name that starts
        // alike does not match; when a flag is repeated, the last one wins.
        if (arg.size() > flag.size() && arg.substr(0, flag.size()) == flag && arg[flag.size()] == '=')
            value = arg.substr(flag.size() + 1);
    }
    return value;
}

// Google Benchmark picks its display reporter from --benchmark_format only
// when none is handed in; the wrapper needs one, so the choice is made here
// the same way.
std::unique_ptr<benchmark::BenchmarkReporter> displayReporter(std::string_view format, std::string_view color)
{
    if (format == "json")
        return std::make_unique<benchmark::JSONReporter>();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (format == "csv")
        return std::make_unique<benchmark::CSVReporter>();
#pragma GCC diagnostic pop
    const bool wantColor = color == "true" || color == "yes" || color == "1"
        || ((color.empty() || color == "auto") && ::isatty(STDOUT_FILENO));
    return std::make_unique<benchmark::ConsoleReporter>(wantColor ? benchmark::ConsoleReporter::OO_Color
                                                                  : benchmark::ConsoleReporter::OO_None);
}

}  // namespace

int runBenchmarks(int argc, char **argv)
{
    // As the programs measured here run.
    if (!keepFreedMemoryForReuse())
        std::cerr << "freed memory goes back to the system here: the figures include faulting it in again\n";
    // Read before Initialize(), which removes the flags it recognises from argv. The views point
    // into the argument strings themselves, so format can still be used afterwards.
    const std::string_view format = flagValue(argc, argv, "--benchmark_format");
    const std::string_view color = flagValue(argc, argv, "--benchmark_color");
    auto inner = displayReporter(format, color);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    RatioReporter reporter(std::move(inner));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const bool machineReadable = format == "json" || format == "csv";
    reporter.printTable(machineReadable ? std::cerr : std::cout);
    return 0;
}

}  // namespace vantrel::bench
