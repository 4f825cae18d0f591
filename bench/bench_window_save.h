/*
 * Declares the two timed window saves, each with the _floor twin that saves through the core
 * alone.
 */
#pragma once

#include <benchmark/benchmark.h>

namespace vantrel::bench
{

void SaveWindow(benchmark::State &state);
void SaveWindow_floor(benchmark::State &state);
void SaveWindowAfterMove(benchmark::State &state);
void SaveWindowAfterMove_floor(benchmark::State &state);

}  // namespace vantrel::bench
