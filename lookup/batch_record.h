// One keyword's result as the batch keeps it on disk, and the CSV lines it becomes at export. The
// CSV fields are made when the keyword is done (UTF-8, quoted and guarded as the table export makes
// them), so the export only joins them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "browser/table_export.h"
#include "lookup/batch_page.h"

struct BatchRecord {
  BatchOutcome outcome = BatchOutcome::kFound;
  std::string keywordField;  // the keyword as a CSV field
  std::string reasonField;   // kFailed: "失败：…" as a CSV field; kNoResult: "无结果"
  std::vector<html::CsvTable> tables;
};

// The record's bytes; DecodeBatchRecord reads them back, and gives nothing for bytes that are not
// a whole record (the file is read back as untrusted as any other).
std::string EncodeBatchRecord(const BatchRecord& record);
std::optional<BatchRecord> DecodeBatchRecord(std::string_view bytes);

// Fields the record's lines need after the keyword's.
uint32_t BatchRecordColumns(const BatchRecord& record);

// The export: a byte order mark and a header line whose first field is 关键词, then each record's
// lines. Every line has 1 + `columns` fields, where `columns` is the largest BatchRecordColumns of the
// batch: each table row is the keyword and the row, padded with empty fields.
std::string BatchCsvHeader(uint32_t columns);
void AppendBatchCsvLines(std::string& out, const BatchRecord& record, uint32_t columns);
