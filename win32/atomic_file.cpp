/*
 * Writes a file under a partial name and renames it into place only after every byte is written
 * and flushed. It also reads a whole file up to a size limit. WriteFileWhole creates the partial
 * file with no sharing, WriteAll writes it in pieces and flushes it, and PutInPlace replaces or
 * renames it. Any error removes the partial file. Results are 0 or a Win32 error code.
 */
#include "win32/atomic_file.h"

#include <algorithm>

#include "win32/scoped.h"

namespace {

DWORD WriteAll(HANDLE file, const uint8_t* bytes, size_t count, BeforePiece beforePiece) {
  size_t done = 0;
  while (done < count) {
    // Each write is at most 65536 bytes. BeforePiece sees the same pieces, and the count fits in a
    // DWORD.
    const auto piece = static_cast<DWORD>(std::min<size_t>(count - done, 1 << 16));
    if (beforePiece) beforePiece(file, bytes, static_cast<uint32_t>(done), piece);
    DWORD written = 0;
    if (!WriteFile(file, bytes + done, piece, &written, nullptr)) return GetLastError();
    // A successful write of zero bytes would repeat forever, so it counts as a fault.
    if (written == 0) return ERROR_WRITE_FAULT;
    done += written;
  }
  // The flush comes before the rename, so the final name is given only to data already handed to
  // the disk.
  return FlushFileBuffers(file) ? 0 : GetLastError();
}

// Gives the written file its name. A file it replaces hands over its attributes, security and
// creation time (ReplaceFileW), as an editor's save does.
DWORD PutInPlace(const std::wstring& path, const std::wstring& partial, bool replace) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  // ReplaceFileW is tried only when something is at the path; otherwise the move below does the
  // work.
  if (replace && attributes != INVALID_FILE_ATTRIBUTES) {
    if (ReplaceFileW(path.c_str(), partial.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
      // Not every implementation hands the attributes over (Wine's does not).
      constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
      if ((GetFileAttributesW(path.c_str()) & kKept) != (attributes & kKept))
        SetFileAttributesW(path.c_str(), (GetFileAttributesW(path.c_str()) & ~(kKept | FILE_ATTRIBUTE_NORMAL)) | (attributes & kKept));
      return 0;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) return error;  // the file went away meanwhile: a plain rename then
  }
  // Without MOVEFILE_REPLACE_EXISTING the move fails when the path exists, which is how replace
  // set to false leaves the existing entry alone.
  return MoveFileExW(partial.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0))
             ? 0
             : GetLastError();
}

}  // namespace

DWORD WriteFileWhole(const std::wstring& path, const std::wstring& partial, const uint8_t* bytes, size_t count,
                     bool replace, BeforePiece beforePiece) {
  DWORD error = 0;
  {
    // The handle closes at the end of this block, before the rename, because a file opened with no
    // sharing cannot be renamed while open.
    const ScopedFile file(
        CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    error = file ? WriteAll(file.get(), bytes, count, beforePiece) : GetLastError();
  }
  if (!error) error = PutInPlace(path, partial, replace);
  if (error) DeleteFileW(partial.c_str());
  return error;
}

DWORD ReadFileWhole(const std::wstring& path, uint64_t largest, std::string& bytes) {
  // The share flags let other processes go on reading and writing the file during the read.
  ScopedFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  LARGE_INTEGER size = {};
  if (!file || !GetFileSizeEx(file.get(), &size)) return GetLastError();
  // The size is checked before the buffer is resized, so an oversized file allocates nothing.
  if (static_cast<uint64_t>(size.QuadPart) > largest) return ERROR_FILE_TOO_LARGE;
  bytes.resize(static_cast<size_t>(size.QuadPart));
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD got = 0;
    if (!ReadFile(file.get(), bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &got, nullptr)) {
      return GetLastError();
    }
    if (got == 0) return ERROR_HANDLE_EOF;  // the file shrank meanwhile
    done += got;
  }
  return 0;
}
