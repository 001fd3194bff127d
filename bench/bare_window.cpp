// The reference for the start-up figure of query_bench: a Win32 program that opens one window and
// nothing else. On its first paint it appends "main window painted @counter" to the file named by
// QUORVANE_TIMING, as quorvane.exe's test-hook build does. Arguments name libraries to load first, so
// that the benchmark can show what loading them adds to a start.
#include <windows.h>

#include <algorithm>
#include <string>

#include "bench/first_paint_trace.h"

namespace {

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      return PaintAndTraceFirst(hwnd, wParam, lParam);
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR arguments, int) {
  // Library names separated by spaces (parsing quoted arguments would need shell32 loaded).
  std::wstring names(arguments ? arguments : L"");
  for (size_t start = 0; start < names.size();) {
    const size_t end = std::min(names.find(L' ', start), names.size());
    if (end > start) LoadLibraryW(names.substr(start, end - start).c_str());  // kept until the process ends
    start = end + 1;
  }
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = L"BareWindow";
  if (!RegisterClassExW(&wc)) return 1;
  HWND window = CreateWindowExW(0, wc.lpszClassName, L"Bare", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                                CW_USEDEFAULT, CW_USEDEFAULT, 600, 400, nullptr, nullptr, instance, nullptr);
  if (!window) return 1;
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
