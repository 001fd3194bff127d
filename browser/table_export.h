// The tables of a shown page as a CSV file that Excel opens as it is: UTF-8 with a byte order mark
// (Excel on a Chinese Windows otherwise reads the bytes as code page 936), fields quoted as
// RFC 4180 says, records ended by CR LF. Every table of the page in document order, nested ones too,
// an empty record between two tables. A table's caption is a record of its own before its rows.
// Each cell holds its text as shown (the view's copy text: white space collapsed, line breaks kept
// inside the quoted field); a cell spanning columns or rows leaves the cells it covers empty, so
// that the columns line up.
#pragma once

#include <string>

#include "browser/html_boxes.h"

namespace html {

// True when the page holds a table with at least one cell: there is something to export.
bool HasExportableTable(const BoxTree& page);

// The CSV file's bytes; just the byte order mark when the page has no table.
std::string TablesAsCsv(const BoxTree& page);

}  // namespace html
