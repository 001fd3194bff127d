#include "app/main_window.h"

#include <windows.h>

#include <deque>
#include <string>

#include "app/shell.h"
#include "app/test_hooks.h"
#include "trace/test_trace.h"
#include "app/window_geometry.h"
#include "browser/web_view.h"
#include "win32/dpi.h"
#include "win32/dpi_scale.h"
#include "win32/scoped.h"

const wchar_t kMainWindowClassName[] = L"QuorvaneMainWindow";

namespace {

const wchar_t kLabelClassName[] = L"QuorvaneLabel";
// Carries no data: the tasks wait in the program's own queue, so a message another program posts
// can at most run a task that is due anyway.
constexpr UINT kTaskMessage = WM_APP + 0x20;
// Sizes and places are given at 96 DPI and scaled to the window's DPI.
constexpr int kWindowWidth = 805;
constexpr int kWindowHeight = 430;
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

struct ControlDefinition {
  int id;
  const wchar_t* className;
  int left, top, width, height;
  const wchar_t* text;
  DWORD style;
  DWORD exStyle;
};

constexpr DWORD kButtonStyle = WS_TABSTOP | BS_PUSHBUTTON | BS_CENTER | BS_VCENTER | BS_MULTILINE;

// In the order of the definition, which is also the stacking order (first on top).
const ControlDefinition kControls[] = {
    {kHelpButton2, L"BUTTON", 554, 2, 40, 36, L"帮助", kButtonStyle, 0},
    {kWebView1, kWebViewClassName, 0, 40, 800, 360, L"", WS_TABSTOP, 0},
    {kLabel1, kLabelClassName, 599, 4, 354, 32, L"注：挖掘百度关键词，营销推广必备！", 0, 0},
    {kQueryButton1, L"BUTTON", 510, 2, 40, 36, L"查询", kButtonStyle, 0},
    {kEditBox1, L"EDIT", 0, 4, 504, 32, L"", WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE},
};

// Equal focus-order values are taken from the last control of the definition to the first.
const int kFocusOrder[] = {kEditBox1, kQueryButton1, kWebView1, kHelpButton2};

struct MainWindowState {
  MainWindowEvents events;
  HWND window = nullptr;
  HWND lastFocus = nullptr;
  int32_t queryButtonDisabled = 0;
  // The controls' font at the window's DPI; null at 96 DPI, where the stock font serves.
  ScopedGdiObject font;
  ScopedIcon smallIcon, bigIcon;
  std::deque<void (*)()> tasks;
};

MainWindowState& State() {
  static MainWindowState state;
  return state;
}

void Raise(void (*handler)()) {
  if (handler) handler();
}

HWND Control(int id) { return State().window ? GetDlgItem(State().window, id) : nullptr; }

// The control of the focus order that holds `hwnd` (the control itself or a window inside it).
int FocusIndexOf(HWND hwnd) {
  for (int i = 0; i < static_cast<int>(std::size(kFocusOrder)); ++i) {
    const HWND control = Control(kFocusOrder[i]);
    if (control && (hwnd == control || IsChild(control, hwnd))) return i;
  }
  return -1;
}

bool CanTakeFocus(HWND control) { return control && IsWindowVisible(control) && IsWindowEnabled(control); }

// Moves the focus forward or backward through the focus order, wrapping, skipping hidden or
// disabled controls.
void MoveFocus(int step) {
  const int count = static_cast<int>(std::size(kFocusOrder));
  int index = FocusIndexOf(GetFocus());
  if (index < 0) index = step > 0 ? -1 : 0;
  for (int tries = 0; tries < count; ++tries) {
    index = (index + step + count) % count;
    const HWND control = Control(kFocusOrder[index]);
    if (CanTakeFocus(control)) {
      SetFocus(control);
      return;
    }
  }
}

void FocusFirstControl() {
  MainWindowState& state = State();
  if (CanTakeFocus(state.lastFocus) && IsChild(state.window, state.lastFocus)) {
    SetFocus(state.lastFocus);
    return;
  }
  for (int id : kFocusOrder) {
    if (CanTakeFocus(Control(id))) {
      SetFocus(Control(id));
      return;
    }
  }
}

void PaintLabel(HWND hwnd) {
  ScopedPaint paint(hwnd);
  HDC dc = paint.get();
  RECT rc;
  GetClientRect(hwnd, &rc);
  FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
  const int length = GetWindowTextLengthW(hwnd);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  GetWindowTextW(hwnd, text.data(), length + 1);
  text.resize(static_cast<size_t>(length));
  HGDIOBJ font = reinterpret_cast<HGDIOBJ>(GetWindowLongPtrW(hwnd, 0));
  ScopedSelectObject selectFont(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
  SetTextColor(dc, RGB(255, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  DrawTextW(dc, text.c_str(), length, &rc, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
}

// 标签1 is drawn by the program: button-face background, red text, transparent text background.
LRESULT CALLBACK LabelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      PaintLabel(hwnd);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_SETFONT:
      SetWindowLongPtrW(hwnd, 0, static_cast<LONG_PTR>(wParam));
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return GetWindowLongPtrW(hwnd, 0);
    case WM_SETTEXT: {
      const LRESULT result = DefWindowProcW(hwnd, message, wParam, lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return result;
    }
    case WM_NCHITTEST:
      return HTTRANSPARENT;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

DpiBox ControlBox(const ControlDefinition& c, int dpi) {
  return ScaleBoxForDpi({c.left, c.top, c.width, c.height}, dpi);
}

// The stock GUI font is made for the system's DPI (so at 96 DPI nothing changes); a window on a
// screen of another DPI gets a font of its face, its height scaled. Null: the stock font serves.
ScopedGdiObject ScaledControlFont(int dpi) {
  LOGFONTW lf = {};
  if (dpi == SystemDpi() || !GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf)) return {};
  lf.lfHeight = FontHeightForDpi(lf.lfHeight, SystemDpi(), dpi);
  lf.lfWidth = 0;
  return ScopedGdiObject(CreateFontIndirectW(&lf));
}

// Gives the controls the font for the DPI; the font they had before is deleted once none holds it.
void SetControlFonts(HWND window, int dpi, bool redraw) {
  ScopedGdiObject scaled = ScaledControlFont(dpi);
  const HGDIOBJ font = scaled ? scaled.get() : GetStockObject(DEFAULT_GUI_FONT);
  for (const ControlDefinition& c : kControls) {
    if (const HWND control = GetDlgItem(window, c.id)) {
      SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw);
    }
  }
  State().font = std::move(scaled);
}

HICON LoadIconOfSize(int size) {
  return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), L"DEFAULT_ICON", IMAGE_ICON, size, size, 0));
}

// The frames of the multi-size icon that suit the DPI: 16 and 32 pixels at 96 DPI, 24 and 48 at 144.
void SetWindowIcons(HWND window, int dpi) {
  MainWindowState& state = State();
  ScopedIcon small(LoadIconOfSize(ScaleForDpi(16, dpi))), big(LoadIconOfSize(ScaleForDpi(32, dpi)));
  if (small) SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small.get()));
  if (big) SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big.get()));
  // The window holds the new icons now; the old ones can go.
  if (small) state.smallIcon = std::move(small);
  if (big) state.bigIcon = std::move(big);
}

// Places the controls and gives them their font for the window's DPI.
void ScaleControls(HWND window, int dpi) {
  for (const ControlDefinition& c : kControls) {
    if (const HWND control = GetDlgItem(window, c.id)) {
      const DpiBox box = ControlBox(c, dpi);
      SetWindowPos(control, nullptr, box.left, box.top, box.width, box.height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  SetControlFonts(window, dpi, true);
}

// Moving to a screen of another scale: the window takes the rectangle Windows suggests, the controls
// their places and fonts, and the view lays its page out again at the new DPI.
void OnDpiChanged(HWND window, int dpi, const RECT& suggested) {
  SetWindowPos(window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  ScaleControls(window, dpi);
  SetWindowIcons(window, dpi);
  // Windows tells child windows itself only for per-monitor v2 (and then without the DPI); the view
  // takes the DPI from here, once.
  if (const HWND view = GetDlgItem(window, kWebView1)) {
    SendMessageW(view, WM_DPICHANGED_AFTERPARENT, static_cast<WPARAM>(dpi), 0);
  }
  InvalidateRect(window, nullptr, TRUE);
}

bool CreateControls(HWND window) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  const int dpi = WindowDpi(window);
  HWND previous = HWND_TOP;
  for (const ControlDefinition& c : kControls) {
    const DpiBox box = ControlBox(c, dpi);
    HWND control = CreateWindowExW(c.exStyle, c.className, c.text, WS_CHILD | c.style, box.left, box.top, box.width,
                                   box.height, window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)),
                                   instance, nullptr);
    if (!control) return false;
    // The edit box has no limit of its own: 0 sets the system's maximum instead of the default 30 000.
    if (c.id == kEditBox1) SendMessageW(control, EM_SETLIMITTEXT, 0, 0);
    SetWindowPos(control, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    previous = control;
    TestTraceTimeLater("start-up: control " + std::to_string(c.id) + " created");
  }
  SetControlFonts(window, dpi, false);
  for (const ControlDefinition& c : kControls) ShowWindow(GetDlgItem(window, c.id), SW_SHOWNA);
  return true;
}

LRESULT CALLBACK MainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  MainWindowState& state = State();
  switch (message) {
    case WM_CREATE:
      state.window = hwnd;
      NoteWindowCreated();
      return 0;
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED) {
        if (LOWORD(wParam) == kQueryButton1) Raise(state.events.queryClicked);
        if (LOWORD(wParam) == kHelpButton2) Raise(state.events.helpClicked);
        return 0;
      }
      break;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        const HWND focus = GetFocus();
        if (focus && IsChild(hwnd, focus)) state.lastFocus = focus;
      } else if (!HIWORD(wParam)) {
        FocusFirstControl();
      }
      return 0;
    case WM_SETFOCUS:
      FocusFirstControl();
      return 0;
    case WM_PAINT: {
      const LRESULT result = DefWindowProcW(hwnd, message, wParam, lParam);
      TestTraceTime("main window painted");
      return result;
    }
    case kTaskMessage:
      if (!state.tasks.empty()) {
        void (*task)() = state.tasks.front();
        state.tasks.pop_front();
        task();
      }
      return 0;
    case WM_COPYDATA:
      return HandleTestHook(reinterpret_cast<const COPYDATASTRUCT*>(lParam));
    case WM_DPICHANGED:
      OnDpiChanged(hwnd, HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_DESTROY:
      state.window = nullptr;
      state.lastFocus = nullptr;
      state.tasks.clear();
      return 0;
    case WM_NCDESTROY:
      NoteWindowDestroyed();
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

HICON LoadProgramIcon(int size) {
  // Shared resource icons belong to the system: they are not destroyed by the program.
  return static_cast<HICON>(
      LoadImageW(GetModuleHandleW(nullptr), L"DEFAULT_ICON", IMAGE_ICON, size, size, LR_SHARED));
}

}  // namespace

bool RegisterMainWindowClasses() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW window = {};
  window.cbSize = sizeof(window);
  window.lpfnWndProc = MainWindowProc;
  window.hInstance = instance;
  window.hIcon = LoadProgramIcon(32);
  window.hIconSm = LoadProgramIcon(16);
  window.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window.lpszClassName = kMainWindowClassName;

  WNDCLASSEXW label = {};
  label.cbSize = sizeof(label);
  label.lpfnWndProc = LabelProc;
  label.cbWndExtra = sizeof(LONG_PTR);
  label.hInstance = instance;
  label.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  label.lpszClassName = kLabelClassName;
  return RegisterClassExW(&window) && RegisterClassExW(&label);
}

void BindMainWindowEvents(const MainWindowEvents& events) { State().events = events; }

// The window's size at `dpi`, centred on the primary screen.
RECT CentredWindowRect(int dpi) {
  const int width = ScaleForDpi(kWindowWidth, dpi), height = ScaleForDpi(kWindowHeight, dpi);
  const int left = CentredOrigin(GetSystemMetrics(SM_CXSCREEN), width);
  const int top = CentredOrigin(GetSystemMetrics(SM_CYSCREEN), height);
  return {left, top, left + width, top + height};
}

bool LoadMainWindow() {
  // Made on the primary screen, at the system's DPI.
  const RECT rc = CentredWindowRect(SystemDpi());
  HWND window = CreateWindowExW(WS_EX_APPWINDOW, kMainWindowClassName, L"Quorvane By Tollik", kWindowStyle, rc.left,
                                rc.top, rc.right - rc.left, rc.bottom - rc.top, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  if (!window) return false;
  TestTraceTimeLater("start-up: main window created");
  // The primary screen's scale may have changed since the user signed in, which the system's DPI keeps.
  const int dpi = WindowDpi(window);
  if (dpi != SystemDpi()) {
    const RECT at = CentredWindowRect(dpi);
    SetWindowPos(window, nullptr, at.left, at.top, at.right - at.left, at.bottom - at.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  SetWindowIcons(window, dpi);
  if (!CreateControls(window)) {
    DestroyWindow(window);
    return false;
  }
  TestTraceTimeLater("start-up: controls shown");
  Raise(State().events.created);
  TestTraceTimeLater("start-up: created event done");
  if (IsWindow(window)) {
    ShowWindow(window, SW_SHOWNORMAL);
    TestTraceTimeLater("start-up: window shown");
    UpdateWindow(window);
  }
  return true;
}

// A key pressed without Alt. While no control holds the focus, keys reach the active window as
// system keys (Alt or not), and Esc and Tab must still work then.
bool IsPlainKeyDown(const MSG& msg) {
  constexpr LPARAM kAltDown = 1 << 29;
  return msg.message == WM_KEYDOWN || (msg.message == WM_SYSKEYDOWN && !(msg.lParam & kAltDown));
}

bool PreTranslateMainWindowMessage(const MSG& msg) {
  const HWND window = State().window;
  if (!window || !IsPlainKeyDown(msg)) return false;
  if (msg.hwnd != window && !IsChild(window, msg.hwnd)) return false;
  const bool inWebView = FocusIndexOf(msg.hwnd) == 2;
  switch (msg.wParam) {
    case VK_ESCAPE:
      // Exactly what the close button does.
      PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
      return true;
    case VK_TAB:
      MoveFocus(GetKeyState(VK_SHIFT) < 0 ? -1 : 1);
      return true;
    case VK_RETURN:
      // No default button: Enter starts nothing and does not move the focus. The web view keeps it.
      return !inWebView;
    default:
      return false;
  }
}

HWND MainWindowHandle() { return State().window; }
HWND WebViewHandle() { return Control(kWebView1); }

Text ReadEditBoxContent() {
  const HWND edit = Control(kEditBox1);
  if (!edit) FatalStop("指定窗口尚未载入");
  const int length = GetWindowTextLengthA(edit);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  const int copied = GetWindowTextA(edit, text.data(), length + 1);
  text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
  return Text(text);
}

void SetQueryButtonDisabled(int32_t disabled) {
  State().queryButtonDisabled = disabled;
  const HWND button = Control(kQueryButton1);
  if (!button) return;
  // The focus move and the state change would each draw the button; it is drawn once, for both.
  const bool shown = (GetWindowLongW(button, GWL_STYLE) & WS_VISIBLE) != 0;
  if (shown) SendMessageW(button, WM_SETREDRAW, FALSE, 0);
  // Disabling the focus window would leave the thread without one and the keyboard dead. The next
  // thing a user does is type another keyword or press Esc, so the edit box takes the focus.
  if (disabled != 0 && GetFocus() == button) SetFocus(Control(kEditBox1));
  EnableWindow(button, disabled == 0);
  if (!shown) return;
  SendMessageW(button, WM_SETREDRAW, TRUE, 0);
  // Greyed at once, before the query goes out; enabled again, it is drawn with the next paint, right
  // after the query's handler returns.
  RedrawWindow(button, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | (disabled != 0 ? RDW_UPDATENOW : 0));
}

void PostMainWindowTask(void (*task)()) {
  MainWindowState& state = State();
  if (!state.window || !task) return;
  state.tasks.push_back(task);
  PostMessageW(state.window, kTaskMessage, 0, 0);
}
