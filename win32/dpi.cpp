/*
 * Reports DPI through GetDpiForSystem and GetDpiForWindow when user32 exports them, falling back
 * to the screen's LOGPIXELSY and then to 96.
 */
#include "win32/dpi.h"

#include "win32/dpi_scale.h"

namespace {

template <typename F>
F User32Function(const char* name) {
  // A missing export gives null, which callers test for.
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

}  // namespace

int SystemDpi() {
  // The lambda runs once, so later changes to the system DPI are not seen.
  static const int dpi = [] {
    if (auto forSystem = User32Function<UINT(WINAPI*)()>("GetDpiForSystem")) return static_cast<int>(forSystem());
    const HDC screen = GetDC(nullptr);
    const int caps = screen ? GetDeviceCaps(screen, LOGPIXELSY) : kBaseDpi;
    if (screen) ReleaseDC(nullptr, screen);
    return caps > 0 ? caps : kBaseDpi;
  }();
  return dpi;
}

int WindowDpi(HWND hwnd) {
  static const auto forWindow = User32Function<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
  // A missing function, a null window or a result of 0 all fall back to the system DPI.
  const int dpi = forWindow && hwnd ? static_cast<int>(forWindow(hwnd)) : 0;
  return dpi > 0 ? dpi : SystemDpi();
}
