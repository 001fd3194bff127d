// The DllMain of the libraries that tests plant beside the program: loading one leaves the file
// "<the library's path>.ran", so a test sees whether its code ever ran in the process.
#include <windows.h>

#include <string>

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  std::wstring path(MAX_PATH, L'\0');
  const DWORD n = GetModuleFileNameW(self, path.data(), MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return TRUE;
  path.resize(n);
  path += L".ran";
  const HANDLE marker = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (marker != INVALID_HANDLE_VALUE) CloseHandle(marker);
  return TRUE;
}
