// The DPI a window is shown at. Functions newer than the oldest supported Windows are bound at run
// time from user32, which every Windows program has loaded.
#pragma once

#include <windows.h>

// Sent to a child window after its parent moved to another DPI (per monitor v2); the headers name it
// only for Windows 10.
#ifndef WM_DPICHANGED_AFTERPARENT
#define WM_DPICHANGED_AFTERPARENT 0x02E3
#endif

// The window's DPI (per monitor on Windows 10 1607 and later), else the system's.
int WindowDpi(HWND hwnd);
// The system's DPI: the primary screen's at start, which new top-level windows are made for.
int SystemDpi();
