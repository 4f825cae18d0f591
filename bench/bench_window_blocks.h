/*
 * Lets bench_window.cpp register the block move, undo and delete benchmarks, each window run
 * paired with a bare-database _floor run.
 */
#pragma once

#include <benchmark/benchmark.h>

namespace vantrel::bench
{

void MoveBlock(benchmark::State &state);
void MoveBlock_floor(benchmark::State &state);
void UndoMoveBlock(benchmark::State &state);
void UndoMoveBlock_floor(benchmark::State &state);
void DeleteSelected(benchmark::State &state);
void DeleteSelected_floor(benchmark::State &state);

}  // namespace vantrel::bench
