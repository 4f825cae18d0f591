/*
 * Declares three operations to be benchmarked, each with the _floor twin that floorOf() pairs it
 * with by default.
 */
#pragma once

#include <benchmark/benchmark.h>

namespace vantrel::bench
{

void DeleteSatellite(benchmark::State &state);
void DeleteSatellite_floor(benchmark::State &state);
void UndoDeleteSatellite(benchmark::State &state);
void UndoDeleteSatellite_floor(benchmark::State &state);
void FavouriteUp(benchmark::State &state);
void FavouriteUp_floor(benchmark::State &state);

}  // namespace vantrel::bench
