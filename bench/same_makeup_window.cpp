// The fair reference for the start-up figure of query_bench: a program of quorvane.exe's make-up with
// nothing of the tool's own in it. The same manifest (version 6 common controls), OLE started, the same
// system libraries imported (comctl32, comdlg32, ole32, oleaut32, shell32), and a window of the same
// build: 805 x 430, fixed frame, an edit box, two push buttons, a label, and a child window with a
// vertical scroll bar that is registered as a drop target; the focus in the edit box. No skin, no page
// view, no fonts of its own. On its first paint it appends "main window painted @counter" to the file
// named by QUORVANE_TIMING, as quorvane.exe's test-hook build does.
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <ole2.h>
#include <shellapi.h>

#include <string>

#include "bench/first_paint_trace.h"
#include "win32/com_unknown.h"
#include "win32/scoped.h"

namespace {

constexpr int kEdit = 1, kFirstButton = 2, kSecondButton = 3, kLabel = 4, kPane = 5;

// The steps of the start-up, as "reference: STEP @counter" lines, written with the first paint's.
std::string steps;

void Mark(const char* step) {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  steps += std::string("reference: ") + step + " @" + std::to_string(now.QuadPart) + "\r\n";
}

// Takes nothing that is dropped on it.
class RefusingDropTarget final : public ComUnknown<IDropTarget> {
 public:
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override { return Refuse(effect); }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override { return Refuse(effect); }
  HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject*, DWORD, POINTL, DWORD* effect) override { return Refuse(effect); }

 private:
  static HRESULT Refuse(DWORD* effect) {
    if (effect) *effect = DROPEFFECT_NONE;
    return S_OK;
  }
};

LRESULT CALLBACK PaneProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const ComPtr<IDropTarget> target = ComPtr<IDropTarget>::Attach(new RefusingDropTarget);
      RegisterDragDrop(hwnd, target.get());
      DragAcceptFiles(hwnd, TRUE);
      ShowScrollBar(hwnd, SB_VERT, TRUE);
      return 0;
    }
    case WM_DESTROY:
      RevokeDragDrop(hwnd);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) SetFocus(GetDlgItem(hwnd, kEdit));
      return 0;
    case WM_PAINT:
      return PaintAndTraceFirst(hwnd, wParam, lParam, steps);
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

bool RegisterClasses(HINSTANCE instance) {
  WNDCLASSEXW window = {};
  window.cbSize = sizeof(window);
  window.lpfnWndProc = WindowProc;
  window.hInstance = instance;
  window.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  window.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window.lpszClassName = L"SameMakeUpWindow";
  WNDCLASSEXW pane = window;
  pane.lpfnWndProc = PaneProc;
  pane.hIcon = nullptr;
  pane.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  pane.lpszClassName = L"SameMakeUpPane";
  return RegisterClassExW(&window) && RegisterClassExW(&pane);
}

struct Child {
  int id;
  const wchar_t* className;
  int left, top, width, height;
  const wchar_t* text;
  DWORD style, exStyle;
};

const Child kChildren[] = {
    {kSecondButton, L"BUTTON", 554, 2, 40, 36, L"帮助", WS_TABSTOP | BS_PUSHBUTTON, 0},
    {kPane, L"SameMakeUpPane", 0, 40, 800, 360, L"", WS_TABSTOP, 0},
    {kLabel, L"STATIC", 599, 4, 354, 32, L"注：挖掘百度关键词，营销推广必备！", SS_LEFT, 0},
    {kFirstButton, L"BUTTON", 510, 2, 40, 36, L"查询", WS_TABSTOP | BS_PUSHBUTTON, 0},
    {kEdit, L"EDIT", 0, 4, 504, 32, L"", WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE},
};

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  Mark("wWinMain");
  if (FAILED(OleInitialize(nullptr))) return 1;
  INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  // The two libraries the window itself does not use, imported as quorvane.exe imports them.
  CommDlgExtendedError();
  SysFreeString(nullptr);
  if (!RegisterClasses(instance)) return 1;
  Mark("OLE started, window classes registered");
  const int width = 805, height = 430;
  HWND window = CreateWindowExW(WS_EX_APPWINDOW, L"SameMakeUpWindow", L"Same make-up",
                                WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN,
                                (GetSystemMetrics(SM_CXSCREEN) - width) / 2, (GetSystemMetrics(SM_CYSCREEN) - height) / 2,
                                width, height, nullptr, nullptr, instance, nullptr);
  if (!window) return 1;
  Mark("main window created");
  const HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  for (const Child& c : kChildren) {
    HWND child = CreateWindowExW(c.exStyle, c.className, c.text, WS_CHILD | WS_VISIBLE | c.style, c.left, c.top,
                                 c.width, c.height, window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)),
                                 instance, nullptr);
    if (!child) return 1;
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  Mark("controls created");
  ShowWindow(window, SW_SHOWNORMAL);
  Mark("window shown");
  UpdateWindow(window);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  OleUninitialize();
  return 0;
}
