// Where the real quorvane.exe takes the system's libraries from: the system folder only, never a
// library of the same name that arrived beside the program (as files do in a downloads folder).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/control_ids.h"
#include "e2e/driver.h"
#include "testsupport/loopback_server.h"

using namespace e2e;

namespace {


std::wstring Lower(std::wstring s) {
  CharLowerBuffW(s.data(), static_cast<DWORD>(s.size()));
  return s;
}

std::wstring SystemFolder() {
  wchar_t path[MAX_PATH];
  const UINT n = GetSystemDirectoryW(path, MAX_PATH);
  return std::wstring(path, n);
}

std::wstring WindowsFolder() {
  wchar_t path[MAX_PATH];
  const UINT n = GetWindowsDirectoryW(path, MAX_PATH);
  return std::wstring(path, n);
}

bool Under(const std::wstring& path, const std::wstring& folder) {
  return Lower(path).rfind(Lower(folder) + L"\\", 0) == 0;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string Page(const std::string& fourth) {
  std::string page;
  for (int i = 1; i <= 5; ++i) page += "<div id=\"main\">" + (i == 4 ? fourth : std::string("x")) + "</div>";
  return page;
}

// Wine prefers its built-in libraries to any file. This makes quorvane.exe take a native wininet.dll
// first, as Windows does. (Wine reads WINEDLLOVERRIDES from the Unix environment a process inherits,
// not from the environment block it is started with; its per-program key is the same override.)
struct NativeWininetFirst {
  static constexpr wchar_t kKey[] = L"Software\\Wine\\AppDefaults\\quorvane.exe";
  NativeWininetFirst() {
    const std::wstring key = std::wstring(kKey) + L"\\DllOverrides";
    const wchar_t order[] = L"native,builtin";
    RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), L"wininet", REG_SZ, order, sizeof order);
  }
  ~NativeWininetFirst() { RegDeleteTreeW(HKEY_CURRENT_USER, kKey); }
};

// The names in the import table of a 32-bit executable's bytes, and its DllCharacteristics.
struct ImageFacts {
  std::vector<std::string> imports;
  WORD characteristics = 0;
};

ImageFacts ReadImage(const std::string& image) {
  ImageFacts facts;
  const auto at = [&](size_t offset, size_t size) { return offset + size <= image.size() ? image.data() + offset : nullptr; };
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(at(0, sizeof(IMAGE_DOS_HEADER)));
  if (!dos) return facts;
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(at(dos->e_lfanew, sizeof(IMAGE_NT_HEADERS32)));
  if (!nt) return facts;
  facts.characteristics = nt->OptionalHeader.DllCharacteristics;
  const auto* sections = reinterpret_cast<const IMAGE_SECTION_HEADER*>(
      at(dos->e_lfanew + offsetof(IMAGE_NT_HEADERS32, OptionalHeader) + nt->FileHeader.SizeOfOptionalHeader,
         nt->FileHeader.NumberOfSections * sizeof(IMAGE_SECTION_HEADER)));
  const auto fileOffset = [&](DWORD rva) -> size_t {
    for (WORD i = 0; sections && i < nt->FileHeader.NumberOfSections; ++i) {
      const IMAGE_SECTION_HEADER& s = sections[i];
      if (rva >= s.VirtualAddress && rva < s.VirtualAddress + s.SizeOfRawData)
        return rva - s.VirtualAddress + s.PointerToRawData;
    }
    return image.size();
  };
  const DWORD importRva = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
  for (size_t offset = fileOffset(importRva);; offset += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
    const auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(at(offset, sizeof(IMAGE_IMPORT_DESCRIPTOR)));
    if (!d || d->Name == 0) break;
    const char* name = at(fileOffset(d->Name), 1);
    if (!name) break;
    std::string lower(name, strnlen(name, image.data() + image.size() - name));
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    facts.imports.push_back(lower);
  }
  return facts;
}

TEST(SystemLibraries, TheExecutableImportsOnlyLibrariesWindowsTakesFromTheSystemAndKeepsDepAndAslr) {
  const ImageFacts facts = ReadImage(ReadFileBytes(BinDirectory() + L"\\quorvane.exe"));
  ASSERT_FALSE(facts.imports.empty());
  // Windows' known libraries, always mapped from the system folder; the common controls come from the
  // side-by-side store that the manifest names. Anything else in the import table (WinINet among
  // them) would be looked for in the program's folder first, before any code of the program runs.
  const std::vector<std::string> fromTheSystem = {"comctl32.dll", "gdi32.dll",    "kernel32.dll", "msvcrt.dll",
                                                  "ole32.dll",    "oleaut32.dll", "shell32.dll",  "user32.dll",
                                                  "advapi32.dll", "shlwapi.dll",  "ws2_32.dll",   "imm32.dll", "comdlg32.dll"};
  for (const std::string& library : facts.imports)
    EXPECT_NE(std::find(fromTheSystem.begin(), fromTheSystem.end(), library), fromTheSystem.end()) << library;
  EXPECT_TRUE(facts.characteristics & IMAGE_DLLCHARACTERISTICS_NX_COMPAT);
  EXPECT_TRUE(facts.characteristics & IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE);
}

TEST(SystemLibraries, APlantedWininetBesideTheProgramNeverRunsAndQueriesUseTheSystemOne) {
  TempFolder folder;
  const std::wstring planted = folder.file(L"wininet.dll");
  ASSERT_TRUE(CopyFileW((BinDirectory() + L"\\planted\\wininet\\wininet.dll").c_str(), planted.c_str(), TRUE));
  const NativeWininetFirst nativeFirst;
  loopback::Server server(loopback::Reply::WithBody(Page("<p>from the service</p>")));
  Program program(
      LaunchOptions{folder.path(), {L"QUORVANE_TEST_SERVICE_BASE=" + Utf16FromCp936(server.Url("/word/"))}});
  ASSERT_TRUE(program.mainWindow());
  Bring(program.mainWindow());
  ClickWindow(program.control(kEditBox1));
  TypeText(L"x");
  ClickWindow(program.control(kQueryButton1));
  EXPECT_TRUE(server.WaitForRequests(1, 10000));
  EXPECT_TRUE(WaitUntil([&] { return WindowText(program.control(kWebView1)) == L"from the service"; }, 10000))
      << WindowText(program.control(kWebView1));

  EXPECT_FALSE(Exists(folder.file(L"wininet.dll.ran"))) << "the planted wininet.dll ran inside the tool";
  const std::vector<std::wstring> modules = LoadedModules(program.process());
  ASSERT_FALSE(modules.empty());
  const std::wstring exe = folder.file(L"quorvane.exe"), engine = folder.file(L"SkinH_EL.dll");
  bool systemWininet = false;
  for (const std::wstring& path : modules) {
    std::printf("loaded: %s\n", Cp936FromUtf16(path).c_str());
    if (Lower(path) == Lower(SystemFolder() + L"\\wininet.dll")) systemWininet = true;
    // Only the program and its engine come from the program's folder; everything else from Windows.
    const bool ours = Lower(path) == Lower(exe) || Lower(path) == Lower(engine);
    EXPECT_TRUE(ours || Under(path, WindowsFolder())) << Cp936FromUtf16(path);
  }
  EXPECT_TRUE(systemWininet);
  PostMessageW(program.mainWindow(), WM_CLOSE, 0, 0);
  ASSERT_TRUE(program.waitForExit());
  EXPECT_EQ(program.exitCode(), 0u);
}

}  // namespace
