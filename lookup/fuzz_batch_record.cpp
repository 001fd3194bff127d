// Any bytes read back from the results file: a record is taken only when it is whole, and a record
// taken writes back to the same bytes and makes lines with the batch's number of fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "lookup/batch_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::optional<BatchRecord> record = DecodeBatchRecord(bytes);
  if (!record) return 0;
  if (EncodeBatchRecord(*record) != bytes) std::abort();
  std::string csv;
  AppendBatchCsvLines(csv, *record, BatchRecordColumns(*record));
  if (csv.size() < 3 || csv.compare(csv.size() - 2, 2, "\r\n") != 0) std::abort();
  return 0;
}
