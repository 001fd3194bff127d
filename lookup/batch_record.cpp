#include "lookup/batch_record.h"

#include <algorithm>
#include <cstring>

#include "browser/html_table_grid.h"

namespace {

void PutNumber(std::string& out, uint32_t n) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
}

void PutBytes(std::string& out, std::string_view bytes) {
  PutNumber(out, static_cast<uint32_t>(bytes.size()));
  out.append(bytes);
}

// Reads from the front of the bytes; any read past their end fails the whole record.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : rest_(bytes) {}
  bool Number(uint32_t& n) {
    if (rest_.size() < 4) return false;
    n = 0;
    for (int i = 0; i < 4; ++i) n |= static_cast<uint32_t>(static_cast<uint8_t>(rest_[i])) << (8 * i);
    rest_.remove_prefix(4);
    return true;
  }
  bool Bytes(std::string& out) {
    uint32_t n = 0;
    if (!Number(n) || rest_.size() < n) return false;
    out.assign(rest_.substr(0, n));
    rest_.remove_prefix(n);
    return true;
  }
  size_t left() const { return rest_.size(); }

 private:
  std::string_view rest_;
};

void AppendEmptyFields(std::string& out, uint32_t count) { out.append(count, ','); }

}  // namespace

std::string EncodeBatchRecord(const BatchRecord& r) {
  std::string out;
  PutNumber(out, static_cast<uint32_t>(r.outcome));
  PutBytes(out, r.keywordField);
  PutBytes(out, r.reasonField);
  PutNumber(out, static_cast<uint32_t>(r.tables.size()));
  for (const html::CsvTable& t : r.tables) {
    PutNumber(out, t.columns);
    PutNumber(out, static_cast<uint32_t>(t.records.size()));
    for (const std::string& line : t.records) PutBytes(out, line);
  }
  return out;
}

std::optional<BatchRecord> DecodeBatchRecord(std::string_view bytes) {
  Reader in(bytes);
  BatchRecord r;
  uint32_t outcome = 0, tables = 0;
  if (!in.Number(outcome) || outcome > static_cast<uint32_t>(BatchOutcome::kFailed)) return std::nullopt;
  r.outcome = static_cast<BatchOutcome>(outcome);
  if (!in.Bytes(r.keywordField) || !in.Bytes(r.reasonField) || !in.Number(tables)) return std::nullopt;
  // Counts are checked against the bytes left before anything is reserved: each table takes at
  // least 8 bytes, each line at least 4.
  if (tables > in.left() / 8) return std::nullopt;
  r.tables.resize(tables);
  for (html::CsvTable& t : r.tables) {
    uint32_t lines = 0;
    // No table of a page has more columns than the grid gives; more would pad every line of the
    // export with that many empty fields.
    if (!in.Number(t.columns) || t.columns == 0 || t.columns > static_cast<uint32_t>(html::TableGrid::kMaxColumns) ||
        !in.Number(lines) || lines > in.left() / 4) {
      return std::nullopt;
    }
    t.records.resize(lines);
    for (std::string& line : t.records) {
      if (!in.Bytes(line)) return std::nullopt;
    }
  }
  if (in.left() != 0) return std::nullopt;
  return r;
}

uint32_t BatchRecordColumns(const BatchRecord& r) {
  uint32_t columns = 1;  // a failure's or an empty result's reason
  for (const html::CsvTable& t : r.tables) columns = std::max(columns, t.columns);
  return columns;
}

std::string BatchCsvHeader(uint32_t columns) {
  std::string out = "\xEF\xBB\xBF";
  html::AppendCsvField(out, u"关键词");
  AppendEmptyFields(out, std::max<uint32_t>(columns, 1));
  out += "\r\n";
  return out;
}

void AppendBatchCsvLines(std::string& out, const BatchRecord& r, uint32_t columns) {
  columns = std::max<uint32_t>(columns, 1);
  bool any = false;
  for (const html::CsvTable& t : r.tables) {
    for (const std::string& line : t.records) {
      out += r.keywordField;
      out += ',';
      out += line;
      AppendEmptyFields(out, columns - std::min(columns, t.columns));
      out += "\r\n";
      any = true;
    }
  }
  if (any) return;
  // A keyword without a table row still has its line: the reason, or nothing after the keyword.
  out += r.keywordField;
  out += ',';
  out += r.reasonField;
  AppendEmptyFields(out, columns - 1);
  out += "\r\n";
}
