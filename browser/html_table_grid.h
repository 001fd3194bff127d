// The grid of a table: which row and column each cell takes, as browsers count them. A cell takes
// the first column of its row that no cell from a row above still covers; a row span of 0, or one
// past the last row, reaches the last row. A table has at most kMaxColumns columns.
#pragma once

#include <cstdint>
#include <vector>

#include "browser/html_boxes.h"

namespace html {

class TableGrid {
 public:
  static constexpr int32_t kMaxColumns = 1000;
  static constexpr int32_t kMaxSpan = 1000;  // of a colspan attribute

  explicit TableGrid(int32_t rows) : rows_(rows) {}

  // Starts row `row` (rows go in order, each once).
  void StartRow(int32_t row);
  // Gives `cell` (its spans as the page gives them) its row and column, and the spans it really
  // has; false when the row has no column left for it.
  bool Place(TableCell& cell);
  int32_t columns() const { return columns_; }

 private:
  int32_t rows_;
  int32_t row_ = 0, column_ = 0, columns_ = 0;
  std::vector<int32_t> busyUntil_;  // per column: the first row where it is free again
};

}  // namespace html
