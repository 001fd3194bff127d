// The executable's entry point. Before the C runtime starts (and so before anything of the program
// runs), the search for libraries loaded by name is narrowed to the system folder: the program's
// folder, often a downloads folder where any file may arrive, and the current directory, which
// start-up makes that folder, are never searched. This also holds for the libraries that Windows
// loads on the program's behalf later (visual styles, input methods and the like).
#include <windows.h>

extern "C" int WinMainCRTStartup();

namespace {

void RestrictLibrarySearch() {
  // SetDefaultDllDirectories is missing from a Windows 7 without update KB2533623; looked up, so
  // the program still starts there, with at least the current directory taken out of the search.
  using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
  const auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
  if (!setDefault || !setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) SetDllDirectoryW(L"");
}

}  // namespace

// When the process reached its entry point (the performance counter), for the start-up trace.
long long ProcessEntryCounter = 0;

extern "C" __attribute__((force_align_arg_pointer)) int QuorvaneProcessStart() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  ProcessEntryCounter = now.QuadPart;
  RestrictLibrarySearch();
  return WinMainCRTStartup();
}
