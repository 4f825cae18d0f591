/*
 * Declares the timed search and the _floor twin it is compared with.
 */
#pragma once

#include <benchmark/benchmark.h>

namespace vantrel::bench
{

void FindAsYouType(benchmark::State &state);
void FindAsYouType_floor(benchmark::State &state);

}  // namespace vantrel::bench
