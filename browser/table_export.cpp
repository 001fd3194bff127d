#include "browser/table_export.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "text/utf8.h"

namespace html {
namespace {

// The stretch of the page text a box and everything inside it wrote: [start, end).
struct Span {
  uint32_t start = UINT32_MAX, end = 0;
  void Add(uint32_t s, uint32_t e) {
    start = std::min(start, s);
    end = std::max(end, e);
  }
};

// Cells and captions hang off their table, not off the box tree; iterative so that pages nested
// deeply cannot exhaust the stack.
Span TextSpanOf(const BoxTree& page, int32_t root) {
  Span span;
  std::vector<int32_t> pending = {root};
  while (!pending.empty()) {
    int32_t id = pending.back();
    pending.pop_back();
    if (id < 0 || static_cast<size_t>(id) >= page.boxes.size()) continue;
    const Box& b = page.boxes[id];
    if (b.kind == BoxKind::kLines) {
      for (uint32_t i = b.itemStart; i < b.itemEnd && i < page.items.size(); ++i) span.Add(page.items[i].start, page.items[i].end);
    }
    if (b.kind == BoxKind::kTable && b.table >= 0 && static_cast<size_t>(b.table) < page.tables.size()) {
      const TableInfo& t = page.tables[b.table];
      for (int32_t c : t.captions) pending.push_back(c);
      for (const TableCell& c : t.cells) pending.push_back(c.box);
    }
    for (int32_t c = b.first; c >= 0 && static_cast<size_t>(c) < page.boxes.size(); c = page.boxes[c].next) pending.push_back(c);
  }
  return span;
}

// The shown text of a box as a cell's content: the copy text's characters, trailing line ends dropped.
std::u16string CellText(const BoxTree& page, int32_t box) {
  Span span = TextSpanOf(page, box);
  if (span.start >= span.end) return {};
  std::u16string_view text = std::u16string_view(page.text).substr(span.start, span.end - span.start);
  std::u16string out;
  for (char16_t c : text) {
    switch (c) {
      case 0x00A0: out.push_back(' '); break;
      case 0x00AD: case 0x200B: case '\r': break;
      default: out.push_back(c);
    }
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

bool IsNumber(std::u16string_view s) {
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
  if (!s.empty() && s.back() == '%') s.remove_suffix(1);
  bool digit = false, point = false;
  for (char16_t c : s) {
    if (c >= '0' && c <= '9') digit = true;
    else if (c == '.' && !point) point = true;
    else if (c != ',') return false;
  }
  return digit;
}

// Excel runs a field that starts with = + - or @ as a formula (and one that starts with a tab or
// a carriage return before such a sign, which it skips); the page comes from the network, so such a
// field gets a leading apostrophe unless it is a plain (signed) number or a dash.
bool RunsAsFormula(std::u16string_view s) {
  if (s.empty()) return false;
  switch (s.front()) {
    case '=': case '@': case '\t': case '\r': return true;
    case '+': case '-':
      return !IsNumber(s) && s.find_first_not_of(u"-") != std::u16string_view::npos;
    default: return false;
  }
}

// UTF-16 to UTF-8; a lone surrogate or a NUL becomes U+FFFD.
void AppendUtf8(std::string& out, std::u16string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if ((c >= 0xD800 && c <= 0xDFFF) || c == 0) {
      c = 0xFFFD;
    }
    ::AppendUtf8(out, c);
  }
}

}  // namespace

void AppendCsvField(std::string& out, std::u16string_view field) {
  std::u16string guarded;
  if (RunsAsFormula(field)) {
    guarded = u"'";
    guarded += field;
    field = guarded;
  }
  bool quote = field.find_first_of(u",\"\r\n") != std::u16string_view::npos;
  if (!quote) {
    AppendUtf8(out, field);
    return;
  }
  out.push_back('"');
  size_t from = 0;
  for (size_t q = field.find(u'"'); q != std::u16string_view::npos; q = field.find(u'"', from)) {
    AppendUtf8(out, field.substr(from, q + 1 - from));
    out.push_back('"');
    from = q + 1;
  }
  AppendUtf8(out, field.substr(from));
  out.push_back('"');
}

namespace {

const TableInfo* TableOf(const BoxTree& page, const Box& b) {
  if (b.kind != BoxKind::kTable || b.table < 0 || static_cast<size_t>(b.table) >= page.tables.size()) return nullptr;
  return &page.tables[b.table];
}

// Every record of a table has as many fields as the table has columns: a cell that a span covers,
// and one the row lacks, is an empty field (readers that take the first record as the header then
// read every row right).
CsvTable TableRecords(const BoxTree& page, const TableInfo& table) {
  CsvTable out;
  out.columns = static_cast<uint32_t>(std::max(table.columns, 1));
  const size_t columns = out.columns;
  for (int32_t caption : table.captions) {
    std::u16string text = CellText(page, caption);
    if (!text.empty()) {
      std::string record;
      AppendCsvField(record, text);
      record.append(columns - 1, ',');
      out.records.push_back(std::move(record));
    }
  }
  // The builder lists cells row by row, left to right.
  size_t next = 0;
  for (int32_t r = 0; r < table.rows; ++r) {
    std::string record;
    size_t written = 0;  // fields of this record so far
    for (; next < table.cells.size() && table.cells[next].row <= r; ++next) {
      const TableCell& c = table.cells[next];
      const auto column = static_cast<size_t>(c.column);
      if (c.row < r || column < written || column >= columns) continue;
      record.append(written == 0 ? column : column - written + 1, ',');  // empty fields, then its separator
      AppendCsvField(record, CellText(page, c.box));
      written = column + 1;
    }
    record.append(written == 0 ? columns - 1 : columns - written, ',');
    out.records.push_back(std::move(record));
  }
  return out;
}

}  // namespace

bool HasExportableTable(const BoxTree& page) {
  return std::any_of(page.tables.begin(), page.tables.end(), [](const TableInfo& t) { return !t.cells.empty(); });
}

std::vector<CsvTable> TablesAsRecords(const BoxTree& page) {
  std::vector<CsvTable> tables;
  // Table boxes are made when their table starts, so box order is document order.
  for (const Box& b : page.boxes) {
    const TableInfo* table = TableOf(page, b);
    if (table && !table->cells.empty()) tables.push_back(TableRecords(page, *table));
  }
  return tables;
}

std::string TablesAsCsv(const BoxTree& page) {
  std::string out = "\xEF\xBB\xBF";
  bool first = true;
  for (const CsvTable& table : TablesAsRecords(page)) {
    if (!first) out += "\r\n";
    first = false;
    for (const std::string& record : table.records) {
      out += record;
      out += "\r\n";
    }
  }
  return out;
}

}  // namespace html
