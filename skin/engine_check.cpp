#include "skin/engine_check.h"

#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/shell.h"
#include "skin/engine_write.h"
#include "skin/external_functions.h"
#include "skin/skin_test_hooks.h"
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

// FNV-1a over the image, 64 bits: a name that differs between versions of the engine.
Text ImageHash() {
  const uint8_t* image = kSkinEngineImage + ByteSet::kHeaderSize;
  const auto size = static_cast<size_t>(BlockByteCount(kSkinEngineImage));
  uint64_t h = 14695981039346656037ull;
  for (size_t i = 0; i < size; ++i) h = (h ^ image[i]) * 1099511628211ull;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%08lX%08lX", static_cast<unsigned long>(h >> 32), static_cast<unsigned long>(h));
  return Text(hex);
}

Text LocalAppDataFolder() {
  Text folder;
  if (TestLocalAppDataFolder(&folder)) return folder;
  char path[MAX_PATH];
  if (FAILED(SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path)))
    return Text();
  return Text(path);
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

Text PrivateEngineFolder() {
  const Text base = LocalAppDataFolder();
  return base.empty() ? Text() : JoinTexts(base, "\\Quorvane\\", ImageHash());
}

HMODULE LoadPrivateEngine(const Text& folder, const char* library) {
  if (folder.empty()) return nullptr;
  const Text path = JoinTexts(folder, "\\", library);
  if (HMODULE engine = LoadIfCarriedEngine(path)) return engine;
  // With every folder above it that is missing (the path is code page 936 text: the shell splits it
  // at its backslashes, not at a second byte that happens to equal one). The partial file's name is
  // this process's own, so that two programs starting at once do not write into one file.
  SHCreateDirectoryExA(nullptr, folder.c_str(), nullptr);
  const Text partial = JoinTexts(path, ".", IntegerToText(static_cast<int32_t>(GetCurrentProcessId())), ".part");
  WriteCarriedEngine(path, partial, /*replace=*/true);
  // Checked again as it is loaded: the rename may have failed, or another program's write won.
  return LoadIfCarriedEngine(path);
}

HMODULE LoadCarriedEngine(const char* library) {
  for (const Text& folder : {ProgramDirectory(), SystemFolder()}) {
    if (HMODULE engine = LoadIfCarriedEngine(JoinTexts(folder, "\\", library))) return engine;
  }
  return LoadPrivateEngine(PrivateEngineFolder(), library);
}
