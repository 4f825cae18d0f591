/*
 * Turns a grid's selected data rows into stored positions or Codes, and turns Codes back into a
 * row selection. Row numbers belong to the present view, so a caller takes selectedCodes before a
 * rebuild and hands the result to selectCodes after it. Without a table model the two readers
 * return an empty list and selectCodes leaves the selection alone.
 */
#include "gridselection.h"

#include <algorithm>

#include "datagrid.h"
#include "table.h"
#include "tablemodel.h"

namespace
{

constexpr int CodeField = 0;

}  // namespace

std::vector<int> selectedPositions(const DataGrid &grid)
{
    std::vector<int> positions;
    if (grid.tableModel() == nullptr)
        return positions;
    const vantrel::Table &table = grid.tableModel()->table();
    for (const int row : grid.selectedDataRows()) {
        // Positions start at 1, so 0 or less stands for no stored record and the row is left out.
        if (const int position = table.positionOf(table.row(row)); position > 0)
            positions.push_back(position);
    }
    return positions;
}

std::vector<std::int32_t> selectedCodes(const DataGrid &grid)
{
    std::vector<std::int32_t> codes;
    if (grid.tableModel() == nullptr)
        return codes;
    const vantrel::Table &table = grid.tableModel()->table();
    for (const int row : grid.selectedDataRows()) {
        if (const vantrel::RecordView record = table.row(row); !record.isNull())
            codes.push_back(record.asInt(CodeField));
    }
    return codes;
}

void selectCodes(DataGrid &grid, const std::vector<std::int32_t> &codes)
{
    if (grid.tableModel() == nullptr)
        return;
    const vantrel::Table &table = grid.tableModel()->table();
    QList<int> rows;
    rows.reserve(static_cast<qsizetype>(codes.size()));
    for (const std::int32_t code : codes) {
        if (const int row = table.rowOf(table.findByCode(code)); row >= 0)
            rows.append(row);
    }
    // Codes come in the caller's order: those found at rows 7, 2 and 5 are selected as 2, 5, 7.
    std::sort(rows.begin(), rows.end());
    grid.selectDataRows(rows);
}
