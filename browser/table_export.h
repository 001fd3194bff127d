// The tables of a shown page as a CSV file that Excel opens as it is: UTF-8 with a byte order mark
// (Excel on a Chinese Windows otherwise reads the bytes as code page 936), fields quoted as
// RFC 4180 says, records ended by CR LF. Every table of the page in document order, nested ones too,
// an empty record between two tables. A table's caption is a record of its own before its rows.
// Each cell holds its text as shown (the view's copy text: white space collapsed, line breaks kept
// inside the quoted field); a cell spanning columns or rows leaves the cells it covers empty, so
// that the columns line up.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "browser/html_boxes.h"

namespace html {

// True when the page holds a table with at least one cell: there is something to export.
bool HasExportableTable(const BoxTree& page);

// The CSV file's bytes; just the byte order mark when the page has no table.
std::string TablesAsCsv(const BoxTree& page);

// One table's records as the file holds them, without their line ends; every record has `columns`
// fields.
struct CsvTable {
  uint32_t columns = 1;
  std::vector<std::string> records;
};
// The page's tables with a cell in document order, as TablesAsCsv writes them.
std::vector<CsvTable> TablesAsRecords(const BoxTree& page);

// Appends one field as the file holds it (UTF-8): quoted when it must be, a leading apostrophe
// when Excel would run it as a formula.
void AppendCsvField(std::string& out, std::u16string_view field);

}  // namespace html
