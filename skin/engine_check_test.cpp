/*
 * Checks the engine loader against files made in a per-process temporary folder: only an exact
 * copy of the carried image that nobody holds open for writing is loaded, and the private copy is
 * written over whatever holds its place and loaded from there. Each case gets its own Folder,
 * removed with its contents, and each loaded module must export SkinH_AttachRes to show a real
 * library came back.
 */
#include "skin/engine_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "skin/skin_table.h"
#include "text/byte_set.h"
#include "win32/scoped.h"

namespace {

std::string CarriedImage() {
  // The same bytes the loader compares against: the block after its ByteSet header, BlockByteCount
  // bytes long.
  return std::string(reinterpret_cast<const char*>(kSkinEngineImage) + ByteSet::kHeaderSize,
                     static_cast<size_t>(BlockByteCount(kSkinEngineImage)));
}

// A folder of its own under the temp folder, removed with its files.
struct Folder {
  Folder() {
    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    path = std::string(base) + "qv-engine-check-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(path.c_str(), nullptr);
  }
  ~Folder() {
    // The entry is removed both as a file and as a directory, since one case makes it a directory;
    // the call that does not match just fails.
    DeleteFileA(file().c_str());
    RemoveDirectoryA(file().c_str());
    RemoveDirectoryA(path.c_str());
  }
  std::string file() const { return path + "\\SkinH_EL.dll"; }
  std::string path;
};

void Write(const std::string& path, const std::string& bytes) {
  // CREATE_ALWAYS truncates an existing file, and the handle is closed when Write returns, so the
  // loader sees no writer.
  const ScopedFile file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  ASSERT_TRUE(file);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
}

TEST(EngineCheck, OnlyTheCarriedImageByteForByteIsLoaded) {
  const std::string image = CarriedImage();
  ASSERT_GT(image.size(), 1000u);
  // Flipping the first or last byte keeps the size, so only the byte comparison can refuse these.
  std::string lastChanged = image, firstChanged = image;
  lastChanged.back() ^= 1;
  firstChanged.front() ^= 1;
  struct Case {
    const char* what;
    std::function<void(const std::string& path)> prepare;
    bool loads;
  };
  const Case cases[] = {
      {"the carried image", [&](const std::string& p) { Write(p, image); }, true},
      {"its last byte changed", [&](const std::string& p) { Write(p, lastChanged); }, false},
      {"its first byte changed", [&](const std::string& p) { Write(p, firstChanged); }, false},
      {"one byte short", [&](const std::string& p) { Write(p, image.substr(0, image.size() - 1)); }, false},
      {"one byte more", [&](const std::string& p) { Write(p, image + '\0'); }, false},
      {"an empty file", [&](const std::string& p) { Write(p, ""); }, false},
      {"a directory", [](const std::string& p) { CreateDirectoryA(p.c_str(), nullptr); }, false},
      {"no entry", [](const std::string&) {}, false},
  };
  for (const Case& c : cases) {
    Folder folder;
    c.prepare(folder.file());
    const ScopedModule engine(LoadIfCarriedEngine(Text(folder.file().c_str())));
    EXPECT_EQ(static_cast<bool>(engine), c.loads) << c.what;
    if (engine) {
      EXPECT_TRUE(GetProcAddress(engine.get(), "SkinH_AttachRes")) << c.what;
    }
  }
}

TEST(EngineCheck, AFileSomeoneHoldsOpenForWritingIsNotLoaded) {
  // Whoever writes could change it between the comparison and the load.
  Folder folder;
  Write(folder.file(), CarriedImage());
  {
    // This handle writes while sharing reading; the loader's open allows no other writer, so it
    // fails, and once this block closes the handle the same file loads.
    const ScopedFile writer(CreateFileA(folder.file().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(writer);
    EXPECT_FALSE(ScopedModule(LoadIfCarriedEngine(Text(folder.file().c_str()))));
  }
  EXPECT_TRUE(ScopedModule(LoadIfCarriedEngine(Text(folder.file().c_str()))));
}

TEST(EngineCheck, ThePrivateCopyIsWrittenWhenItIsNotOursAndLoaded) {
  const std::string image = CarriedImage();
  std::string older = image;
  // A flipped middle byte keeps the size, so only the content check tells this older copy from the
  // image.
  older[older.size() / 2] ^= 1;
  struct Case {
    const char* what;
    std::function<void(const std::string& base)> prepare;
    bool loads;
  };
  const Case cases[] = {
      {"nothing there yet", [](const std::string&) {}, true},
      {"an older copy",
       [&](const std::string& base) {
         CreateDirectoryA((base + "\\Quorvane").c_str(), nullptr);
         CreateDirectoryA((base + "\\Quorvane\\0123").c_str(), nullptr);
         Write(base + "\\Quorvane\\0123\\SkinH_EL.dll", older);
       },
       true},
      {"a file where its folder goes", [](const std::string& base) { Write(base + "\\Quorvane", ""); }, false},
  };
  for (const Case& c : cases) {
    Folder base;
    const std::string copy = base.path + "\\Quorvane\\0123\\SkinH_EL.dll";
    c.prepare(base.path);
    {
      const ScopedModule engine(LoadPrivateEngine(Text((base.path + "\\Quorvane\\0123").c_str()), "SkinH_EL.dll"));
      EXPECT_EQ(static_cast<bool>(engine), c.loads) << c.what;
      if (engine) {
        EXPECT_TRUE(GetProcAddress(engine.get(), "SkinH_AttachRes")) << c.what;
        char loaded[MAX_PATH];
        const DWORD n = GetModuleFileNameA(engine.get(), loaded, MAX_PATH);
        // The loaded path must be the copy in the case's folder, compared without case, so a
        // library of that name loaded from elsewhere fails.
        EXPECT_EQ(CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, loaded, n, copy.c_str(), -1), CSTR_EQUAL) << c.what;
      }
    }
    DeleteFileA(copy.c_str());
    RemoveDirectoryA((base.path + "\\Quorvane\\0123").c_str());
    // The top entry is a file in one case and a folder in the others, so both removals are tried.
    DeleteFileA((base.path + "\\Quorvane").c_str());
    RemoveDirectoryA((base.path + "\\Quorvane").c_str());
  }
}

}  // namespace
