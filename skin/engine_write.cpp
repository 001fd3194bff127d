#include "skin/engine_write.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "skin/skin_table.h"
#include "skin/skin_test_hooks.h"
#include "text/byte_set.h"
#include "win32/scoped.h"

namespace {

bool WriteWhole(HANDLE file, const uint8_t* bytes, uint32_t count) {
  uint32_t done = 0;
  while (done < count) {
    const DWORD piece = std::min<uint32_t>(count - done, 1 << 16);
    TestCutEngineWrite(file, bytes, done, piece);
    DWORD written = 0;
    if (!WriteFile(file, bytes + done, piece, &written, nullptr) || written == 0) return false;
    done += written;
  }
  return true;
}

}  // namespace

bool WriteCarriedEngine(const Text& path, const Text& partial, bool replace) {
  bool whole = false;
  {
    const ScopedFile file(CreateFileA(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    whole = WriteWhole(file.get(), kSkinEngineImage + ByteSet::kHeaderSize,
                       static_cast<uint32_t>(BlockByteCount(kSkinEngineImage)));
  }
  const bool renamed = whole && MoveFileExA(partial.c_str(), path.c_str(), replace ? MOVEFILE_REPLACE_EXISTING : 0);
  if (!renamed) DeleteFileA(partial.c_str());
  return renamed;
}
