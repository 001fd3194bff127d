// Where a batch keeps its results: a file of its own in the user's temporary folder, so that memory
// stays bounded however long the batch. The system deletes the file when its handle closes: when the
// next batch starts, when the program ends, and also when the program is ended from outside.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "lookup/batch_record.h"
#include "win32/scoped.h"

class BatchResultFile {
 public:
  // A new empty file (the last one, if any, goes); false when none can be made.
  bool Open();
  void Close() { file_.reset(); }
  bool IsOpen() const { return file_.valid(); }

  // False when the record could not be written whole (the file is then cut back to what it held).
  bool Append(const BatchRecord& record);

  // Calls `each` with every record in order; false when the file cannot be read back whole.
  template <typename Each>
  bool ForEach(Each each) const {
    uint64_t at = 0;
    std::string bytes;
    while (at < size_) {
      if (!ReadNext(at, bytes)) return false;
      const std::optional<BatchRecord> record = DecodeBatchRecord(bytes);
      if (!record) return false;
      each(*record);
    }
    return true;
  }

 private:
  bool ReadNext(uint64_t& at, std::string& bytes) const;

  ScopedFile file_;
  uint64_t size_ = 0;
};
