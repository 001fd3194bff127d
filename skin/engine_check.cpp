#include "skin/engine_check.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/shell.h"
#include "skin/external_functions.h"
#include "skin/skin_table.h"
#include "text/byte_set.h"
#include "win32/scoped.h"

namespace {

bool HoldsCarriedEngine(HANDLE file) {
  const uint8_t* image = kSkinEngineImage + ByteSet::kHeaderSize;
  const auto size = static_cast<uint32_t>(BlockByteCount(kSkinEngineImage));
  LARGE_INTEGER fileSize;
  if (!GetFileSizeEx(file, &fileSize) || fileSize.QuadPart != size) return false;
  std::vector<uint8_t> piece(1 << 16);
  uint32_t done = 0;
  while (done < size) {
    DWORD read = 0;
    const DWORD want = std::min<uint32_t>(size - done, static_cast<uint32_t>(piece.size()));
    if (!ReadFile(file, piece.data(), want, &read, nullptr) || read == 0) return false;
    if (std::memcmp(piece.data(), image + done, read) != 0) return false;
    done += read;
  }
  return true;
}

}  // namespace

HMODULE LoadIfCarriedEngine(const Text& path) {
  // Without FILE_SHARE_WRITE and FILE_SHARE_DELETE: this fails while anyone has the file open for
  // writing, and while it is open nobody can write, rename or delete it.
  const ScopedFile file(
      CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file || !HoldsCarriedEngine(file.get())) return nullptr;
  return LoadLibraryAt(path);
}

HMODULE LoadCarriedEngine(const char* library) {
  for (const Text& folder : {ProgramDirectory(), SystemFolder()}) {
    if (HMODULE engine = LoadIfCarriedEngine(JoinTexts(folder, "\\", library))) return engine;
  }
  return nullptr;
}
