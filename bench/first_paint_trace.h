// The start-up references of query_bench mark their first paint as quorvane.exe's test-hook build
// does: "main window painted @counter" appended to the file named by QUORVANE_TIMING.
#pragma once

#include <windows.h>

#include <string>

#include "win32/scoped.h"

// A window procedure's WM_PAINT: the default painting, then, on the first paint of the process, the
// line above after `earlierLines` (whole lines of the same form, for steps before the paint).
inline LRESULT PaintAndTraceFirst(HWND hwnd, WPARAM wParam, LPARAM lParam, const std::string& earlierLines = {}) {
  const LRESULT result = DefWindowProcW(hwnd, WM_PAINT, wParam, lParam);
  static bool painted = false;
  if (painted) return result;
  painted = true;
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  char path[MAX_PATH];
  const DWORD n = GetEnvironmentVariableA("QUORVANE_TIMING", path, sizeof(path));
  if (n == 0 || n >= sizeof(path)) return result;
  const ScopedFile file(CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return result;
  const std::string lines = earlierLines + "main window painted @" + std::to_string(now.QuadPart) + "\r\n";
  DWORD written = 0;
  WriteFile(file.get(), lines.data(), static_cast<DWORD>(lines.size()), &written, nullptr);
  return result;
}
