#include "skin/engine_write.h"

#include <windows.h>

#include <string>

#include "skin/skin_table.h"
#include "skin/skin_test_hooks.h"
#include "text/byte_set.h"
#include "win32/atomic_file.h"

namespace {

// The path as the system's narrow entry points would read it (the program's texts come from them).
std::wstring WideFromSystemCodePage(const Text& path) {
  const int n = MultiByteToWideChar(CP_ACP, 0, path.c_str(), path.length(), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, path.c_str(), path.length(), wide.data(), n);
  return wide;
}

}  // namespace

bool WriteCarriedEngine(const Text& path, const Text& partial, bool replace) {
  return WriteFileWhole(WideFromSystemCodePage(path), WideFromSystemCodePage(partial),
                        kSkinEngineImage + ByteSet::kHeaderSize, static_cast<size_t>(BlockByteCount(kSkinEngineImage)),
                        replace, TestCutEngineWrite) == 0;
}
