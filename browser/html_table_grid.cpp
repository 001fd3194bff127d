/*
 * Gives table cells their grid row and column in page order, keeping for each column the first row
 * where it is free again, so a cell skips the columns that a row span from above still covers.
 */
#include "browser/html_table_grid.h"

#include <algorithm>

namespace html {

void TableGrid::StartRow(int32_t row) {
  row_ = row;
  column_ = 0;
}

bool TableGrid::Place(TableCell& cell) {
  cell.row = row_;
  // A span of 0 or less, or one past the last row, reaches the last row: with 5 rows, a cell
  // starting at row 2 gets 3.
  if (cell.rowSpan <= 0 || cell.rowSpan > rows_ - row_) cell.rowSpan = rows_ - row_;
  cell.columnSpan = std::clamp(cell.columnSpan, 1, kMaxSpan);
  while (column_ < static_cast<int32_t>(busyUntil_.size()) && busyUntil_[column_] > row_) ++column_;
  if (column_ >= kMaxColumns) return false;
  cell.column = column_;
  cell.columnSpan = std::min(cell.columnSpan, kMaxColumns - column_);
  if (static_cast<int32_t>(busyUntil_.size()) < column_ + cell.columnSpan) busyUntil_.resize(column_ + cell.columnSpan, 0);
  for (int32_t k = 0; k < cell.columnSpan; ++k) busyUntil_[column_ + k] = row_ + cell.rowSpan;
  column_ += cell.columnSpan;
  columns_ = std::max(columns_, column_);
  return true;
}

}  // namespace html
