// The main window and its five controls.
#pragma once

#include <windows.h>

#include <cstdint>

#include "app/control_ids.h"
#include "text/text.h"


extern const wchar_t kMainWindowClassName[];

// Registers the classes of the main window and the label.
bool RegisterMainWindowClasses();

// The window's events. The handlers live above the shell; they are bound where the program is put
// together, before the window is loaded. An event without a handler does nothing.
struct MainWindowEvents {
  void (*created)() = nullptr;       // the window and its controls exist, still hidden
  void (*queryClicked)() = nullptr;  // 按钮1
  void (*helpClicked)() = nullptr;   // 按钮2
};
void BindMainWindowEvents(const MainWindowEvents& events);

// Creates the window and its controls hidden, runs the created event, then shows the window.
// False when the window cannot be created.
bool LoadMainWindow();

// The window's own keys (Esc, Tab, Shift+Tab, Enter) for messages of the window or its controls;
// true when the message was handled and must not be dispatched.
bool PreTranslateMainWindowMessage(const MSG& msg);

// Null once the window has been destroyed.
HWND MainWindowHandle();
HWND WebViewHandle();

// 编辑框1's content as typed, in the system's ANSI code page.
Text ReadEditBoxContent();
// 按钮1's disabled state: 1 greys it and it ignores clicks and keys, 0 enables it.
void SetQueryButtonDisabled(int32_t disabled);

// Runs `task` from the main window's message handling, once the handler that posts it has returned:
// work a control starts must not run inside that control's own window procedure. Tasks run in the
// order posted; a task of a window that is gone does not run.
void PostMainWindowTask(void (*task)());
