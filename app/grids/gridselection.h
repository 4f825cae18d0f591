#pragma once

#include <cstdint>
#include <vector>

class DataGrid;

// The records of a grid's selected rows (the current row when none is
// selected), in the order of the rows, and selecting records again after
// a change rebuilt the view. Every record table keeps its Code in field 0.

// Their stored positions (1-based).
std::vector<int> selectedPositions(const DataGrid &grid);
// Their Codes.
std::vector<std::int32_t> selectedCodes(const DataGrid &grid);
// Selects the rows of the records with these Codes and no other; records
// the view does not show are passed over.
void selectCodes(DataGrid &grid, const std::vector<std::int32_t> &codes);
