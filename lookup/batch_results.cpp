/*
 * Keeps batch records in a delete-on-close temporary file, each as a four-byte little-endian
 * length followed by the encoded record. Open must succeed before Append. size_ counts only bytes
 * written whole. Append and ReadNext both seek to an absolute offset first, because they share one
 * file pointer. ReadNext, driven by ForEach, checks every length against size_ before it reads.
 */
#include "lookup/batch_results.h"

namespace {

bool WriteAll(HANDLE file, const char* data, size_t count) {
  while (count > 0) {
    // Win32 takes DWORD counts, so writes go in pieces of at most 1 MiB; a write of zero bytes
    // ends the loop as a failure instead of spinning.
    const DWORD piece = static_cast<DWORD>(count > (1u << 20) ? (1u << 20) : count);
    DWORD written = 0;
    if (!WriteFile(file, data, piece, &written, nullptr) || written == 0) return false;
    data += written;
    count -= written;
  }
  return true;
}

bool ReadAll(HANDLE file, char* data, size_t count) {
  while (count > 0) {
    const DWORD piece = static_cast<DWORD>(count > (1u << 20) ? (1u << 20) : count);
    DWORD read = 0;
    // Zero bytes read means the file ended early, so the read fails.
    if (!ReadFile(file, data, piece, &read, nullptr) || read == 0) return false;
    data += read;
    count -= read;
  }
  return true;
}

bool MoveTo(HANDLE file, uint64_t at) {
  LARGE_INTEGER position;
  position.QuadPart = static_cast<LONGLONG>(at);
  return SetFilePointerEx(file, position, nullptr, FILE_BEGIN) != 0;
}

}  // namespace

bool BatchResultFile::Open() {
  file_.reset();
  size_ = 0;
  wchar_t folder[MAX_PATH + 1] = {};
  // The result is the path's length, or a larger needed size when the buffer is too short.
  const DWORD n = GetTempPathW(MAX_PATH + 1, folder);
  if (n == 0 || n > MAX_PATH) return false;
  static uint32_t serial = 0;  // files of this process, on its GUI thread
  // Only ERROR_FILE_EXISTS leads to another name, at most 100 of them; serial keeps rising across
  // calls, so later names differ.
  for (int tries = 0; tries < 100 && !file_; ++tries) {
    const std::wstring path = std::wstring(folder) + L"quorvane-batch-" + std::to_wstring(GetCurrentProcessId()) +
                              L"-" + std::to_wstring(++serial) + L".tmp";
    // Nobody else may write it; the delete flag is what makes the system remove it with the handle.
    file_.reset(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                            CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED |
                            FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (!file_ && GetLastError() != ERROR_FILE_EXISTS) return false;
  }
  return file_.valid();
}

bool BatchResultFile::Append(const BatchRecord& record) {
  if (!file_) return false;
  const std::string payload = EncodeBatchRecord(record);
  if (payload.size() > UINT32_MAX - 4) return false;
  std::string bytes;
  bytes.reserve(payload.size() + 4);
  // Lowest byte first: a 300-byte payload gets the prefix 2C 01 00 00.
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((payload.size() >> (8 * i)) & 0xFF));
  bytes += payload;
  if (MoveTo(file_.get(), size_) && WriteAll(file_.get(), bytes.data(), bytes.size())) {
    size_ += bytes.size();
    return true;
  }
  // A record written in part (a full disk) is cut off again, so what the file holds stays readable.
  if (MoveTo(file_.get(), size_)) SetEndOfFile(file_.get());
  return false;
}

bool BatchResultFile::ReadNext(uint64_t& at, std::string& bytes) const {
  uint8_t length[4] = {};
  if (!file_ || size_ - at < 4 || !MoveTo(file_.get(), at) ||
      !ReadAll(file_.get(), reinterpret_cast<char*>(length), 4)) {
    return false;
  }
  // The top byte is widened before the shift by 24, so a value of 0x80 or more stays positive.
  const uint64_t n = length[0] | (length[1] << 8) | (length[2] << 16) | (static_cast<uint64_t>(length[3]) << 24);
  if (n > size_ - at - 4) return false;
  bytes.resize(static_cast<size_t>(n));
  if (n > 0 && !ReadAll(file_.get(), bytes.data(), bytes.size())) return false;
  at += 4 + n;
  return true;
}
