// A window of a class of its own, for tests whose window procedure records what it is given.
#pragma once

#include <windows.h>

#include "win32/scoped.h"

// Registers the class on first use (later registrations fail harmlessly) and creates the window at
// the screen's origin; a null window when it cannot be created.
inline ScopedWindow CreateTestWindow(const wchar_t* className, WNDPROC procedure, DWORD exStyle, DWORD style, int width,
                                     int height, HWND parent = nullptr) {
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = className;
  RegisterClassW(&windowClass);
  return ScopedWindow(CreateWindowExW(exStyle, className, L"", style, 0, 0, width, height, parent, nullptr,
                                      GetModuleHandleW(nullptr), nullptr));
}
