/*
 * Launches quorvane.exe in its own folder and drives it from outside. It finds the program's
 * top-level windows by polling EnumWindows, sends keyboard and mouse input with SendInput, and
 * reads back window texts, screen pixels, the clipboard, loaded modules and files. Program owns
 * the process handle and, when no folder is given, a TempFolder that is deleted with it. Window
 * searches run inside WaitUntil, which dispatches this thread's messages between polls. Input goes
 * to the foreground window, so a window must be brought to the front before keys or clicks are
 * sent.
 */
#include "e2e/driver.h"

#include <psapi.h>
#include <shellapi.h>

#include <stdexcept>
#include <vector>

#include "win32/scoped.h"
#include "win32/wide.h"

namespace e2e {

namespace {

// Cuts the executable's full path at the last backslash, so C:\build\bin\tests.exe gives
// C:\build\bin with no trailing backslash.
std::wstring ModuleDirectory() {
  std::wstring path(MAX_PATH, L'\0');
  const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  path.resize(n);
  return path.substr(0, path.find_last_of(L'\\'));
}

void RemoveTree(const std::wstring& path) {
  // SHFileOperation wants a double-terminated list.
  std::wstring from = path;
  from.push_back(L'\0');
  SHFILEOPSTRUCTW op = {};
  op.wFunc = FO_DELETE;
  op.pFrom = from.c_str();
  // FOF_NO_UI deletes without asking for confirmation or showing progress.
  op.fFlags = FOF_NO_UI;
  SHFileOperationW(&op);
}

// Shared with SearchWindowsProc through the LPARAM: the process to match, the caller's filter, and
// the first accepted window, which stays null when nothing matches.
struct WindowSearch {
  DWORD processId;
  const std::function<bool(HWND)>* accept;
  HWND found;
};

BOOL CALLBACK SearchWindowsProc(HWND hwnd, LPARAM lParam) {
  auto* search = reinterpret_cast<WindowSearch*>(lParam);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid == search->processId && (*search->accept)(hwnd)) {
    search->found = hwnd;
    // Returning FALSE stops EnumWindows at the first match, so the earliest window in enumeration
    // order wins.
    return FALSE;
  }
  return TRUE;
}

// The first top-level window of the process that `accept` takes, or null.
HWND FindProcessWindow(DWORD processId, const std::function<bool(HWND)>& accept) {
  WindowSearch search = {processId, &accept, nullptr};
  EnumWindows(SearchWindowsProc, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The environment block of this process with `extra` entries added (later entries win).
std::wstring EnvironmentBlock(const std::vector<std::wstring>& extra) {
  std::vector<std::wstring> entries;
  // The block is a run of NUL-terminated NAME=value strings ended by an empty one; the unique_ptr
  // hands it back to FreeEnvironmentStringsW on every path.
  std::unique_ptr<wchar_t, decltype(&FreeEnvironmentStringsW)> block(GetEnvironmentStringsW(),
                                                                      FreeEnvironmentStringsW);
  if (block) {
    for (const wchar_t* p = block.get(); *p; p += wcslen(p) + 1) entries.emplace_back(p);
  }
  for (const std::wstring& e : extra) {
    // The name keeps its '=', so an extra "PATH=C:\x" removes "Path=..." (the comparison ignores
    // case) but leaves "PATHEXT=..." alone.
    const std::wstring name = e.substr(0, e.find(L'=') + 1);
    for (auto it = entries.begin(); it != entries.end();) {
      it = _wcsnicmp(it->c_str(), name.c_str(), name.size()) == 0 ? entries.erase(it) : it + 1;
    }
    entries.push_back(e);
  }
  std::wstring out;
  for (const std::wstring& e : entries) {
    out += e;
    out.push_back(L'\0');
  }
  // This second NUL after the last entry ends the block.
  out.push_back(L'\0');
  return out;
}

void SendInputs(std::vector<INPUT>& inputs) {
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  // Every input helper below goes through here, so each batch is followed by a 30 ms pause before
  // the next one starts.
  Sleep(30);
}

INPUT KeyInput(WORD vk, bool up) {
  INPUT in = {};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return in;
}

INPUT MouseInput(int x, int y, DWORD flags) {
  INPUT in = {};
  in.type = INPUT_MOUSE;
  const int w = GetSystemMetrics(SM_CXSCREEN);
  const int h = GetSystemMetrics(SM_CYSCREEN);
  // Absolute coordinates span 0 to 65535 across the primary screen, and adding half the size
  // rounds to the nearest value: x=512 on a 1024-pixel screen gives (33554432+512)/1024 = 32768.
  in.mi.dx = static_cast<LONG>((x * 65536LL + w / 2) / w);
  in.mi.dy = static_cast<LONG>((y * 65536LL + h / 2) / h);
  in.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
  return in;
}

}  // namespace

std::wstring BinDirectory() { return ModuleDirectory(); }

// The name joins the process id, the tick count and a counter shared by all instances, for example
// qv-1234-98765-1. The loop retries with the next counter value until CreateDirectoryW makes a new
// folder.
TempFolder::TempFolder() {
  wchar_t base[MAX_PATH];
  GetTempPathW(MAX_PATH, base);
  static unsigned counter = 0;
  for (;;) {
    path_ = std::wstring(base) + L"qv-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(GetTickCount()) + L"-" + std::to_wstring(++counter);
    if (CreateDirectoryW(path_.c_str(), nullptr)) break;
  }
}

TempFolder::~TempFolder() {
  // Hidden or read-only files are removed too.
  RemoveTree(path_);
}

Program::Program(const LaunchOptions& options) {
  // A folder passed in by the caller is used as it is and never deleted. Only an empty option
  // makes the Program own a TempFolder.
  folder_ = options.folder;
  if (folder_.empty()) {
    ownFolder_ = std::make_unique<TempFolder>();
    folder_ = ownFolder_->path();
  }
  const std::wstring exe = folder_ + L"\\" + options.fileName;
  // The copy is skipped when the file already exists. TRUE makes CopyFileW refuse to overwrite a
  // file.
  if (GetFileAttributesW(exe.c_str()) == INVALID_FILE_ATTRIBUTES &&
      !CopyFileW((BinDirectory() + L"\\quorvane.exe").c_str(), exe.c_str(), TRUE)) {
    throw std::runtime_error("cannot copy quorvane.exe");
  }
  std::wstring environment = EnvironmentBlock(options.environment);
  // The quotes keep a path with spaces as one argument. CreateProcessW may write into the
  // command-line buffer, so it must be mutable.
  std::wstring commandLine = L"\"" + exe + L"\"";
  STARTUPINFOW si = {sizeof(si)};
  PROCESS_INFORMATION pi = {};
  // The environment block is wide characters, so CREATE_UNICODE_ENVIRONMENT is needed. The folder
  // also becomes the program's current directory.
  if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                      environment.data(), folder_.c_str(), &si, &pi)) {
    throw std::runtime_error("cannot start quorvane.exe");
  }
  ScopedKernelHandle thread(pi.hThread);
  process_.reset(pi.hProcess);
  processId_ = pi.dwProcessId;
  if (options.waitForMainWindow) {
    // The result of WaitUntil is not checked. After 15 s, mainWindow_ keeps whatever the last
    // search found, possibly null, and construction still succeeds.
    WaitUntil(
        [&] {
          mainWindow_ =
              FindProcessWindow(processId_, [](HWND hwnd) { return ClassName(hwnd) == L"QuorvaneMainWindow"; });
          return mainWindow_ && IsWindowVisible(mainWindow_);
        },
        15000);
    // Let the first paint and the focus settle.
    WaitForInputIdle(process_.get(), 5000);
    Sleep(100);
  }
}

Program::~Program() {
  // Only a process that is still running is killed, with exit code 1, and then given up to 5 s to
  // end.
  if (running()) {
    TerminateProcess(process_.get(), 1);
    WaitForSingleObject(process_.get(), 5000);
  }
}

bool Program::waitForExit(DWORD timeoutMs) {
  // Pump this thread's messages while waiting, so nothing the program sends us blocks it.
  const DWORD start = GetTickCount();
  for (;;) {
    // Unsigned subtraction keeps elapsed correct when GetTickCount wraps around.
    const DWORD elapsed = GetTickCount() - start;
    // When time is up, a zero-length wait still reports an exit that happened during the last
    // slice.
    if (elapsed >= timeoutMs) return WaitForSingleObject(process_.get(), 0) == WAIT_OBJECT_0;
    HANDLE process = process_.get();
    // Wakes when the process exits or when any message arrives for this thread. Messages are
    // dispatched, and the wait then resumes with the remaining time.
    const DWORD r = MsgWaitForMultipleObjects(1, &process, FALSE, timeoutMs - elapsed, QS_ALLINPUT);
    if (r == WAIT_OBJECT_0) return true;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
}

DWORD Program::exitCode() const {
  DWORD code = 0;
  GetExitCodeProcess(process_.get(), &code);
  return code;
}

// Returns false when there is no process handle, as well as after the process has ended.
bool Program::running() const { return process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT; }

HWND Program::waitForOtherWindow(DWORD timeoutMs) const {
  return waitForWindow([&](HWND hwnd) { return hwnd != mainWindow_ && IsWindowVisible(hwnd); }, timeoutMs);
}

HWND Program::waitForWindow(const std::function<bool(HWND)>& accept, DWORD timeoutMs) const {
  HWND found = nullptr;
  WaitUntil(
      [&] {
        found = FindProcessWindow(processId_, accept);
        return found != nullptr;
      },
      timeoutMs);
  return found;
}

HWND WaitForDialog(const Program& program, const std::wstring& title, DWORD timeoutMs) {
  return program.waitForWindow(
      [&](HWND hwnd) {
        // #32770 is the system dialog class, which message boxes also use, so the exact title
        // tells one dialog from another.
        return hwnd != program.mainWindow() && IsWindowVisible(hwnd) && ClassName(hwnd) == L"#32770" &&
               WindowText(hwnd) == title;
      },
      timeoutMs);
}

bool ChooseFileInDialog(HWND dialog, const std::wstring& path) {
  // Typed keys go to the foreground window, so nothing is sent until the dialog is in front
  // (within the default 5 s).
  if (!dialog || !WaitUntil([&] { return GetForegroundWindow() == dialog; })) return false;
  // End followed by Shift+Home selects the whole text in the name box, so the typed path replaces
  // any suggested name.
  PressKey(VK_END);
  PressKey(VK_HOME, /*shift=*/true);
  TypeText(path);
  PressKey(VK_RETURN);
  // The dialog counts as closed when it is destroyed or hidden, within 10 s.
  return WaitUntil([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }, 10000);
}

bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    // The condition is checked before any waiting, so a condition that already holds returns true
    // even with a zero time-out.
    if (condition()) return true;
    if (GetTickCount() - start >= timeoutMs) return false;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    Sleep(20);
  }
}

std::wstring WindowText(HWND hwnd) {
  DWORD_PTR length = 0;
  // The 5 s time-out with SMTO_ABORTIFHUNG keeps a hung window from blocking the caller. If the
  // length cannot be read, the result is empty.
  if (!SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) return {};
  // The extra character leaves room for the terminator that WM_GETTEXT writes.
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                      5000, &copied);
  // copied does not count the terminator. It stays 0 if the second call fails, which gives an
  // empty string.
  text.resize(copied);
  return text;
}

std::wstring ClassName(HWND hwnd) {
  wchar_t name[256] = {};
  GetClassNameW(hwnd, name, 256);
  // The zero-filled buffer makes a failed call return an empty name. Longer names are cut to 255
  // characters.
  return name;
}

RECT WindowRectOf(HWND hwnd) {
  RECT rc = {};
  GetWindowRect(hwnd, &rc);
  return rc;
}

RECT ClientRectInParent(HWND child) {
  RECT rc = WindowRectOf(child);
  // The RECT is treated as two POINTs, so both corners are mapped from screen coordinates to the
  // parent's client coordinates.
  MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&rc), 2);
  return rc;
}

HWND FocusedWindow(HWND anyWindowOfThread) {
  // cbSize must be set before calling GetGUIThreadInfo. hwndFocus is null when that thread has no
  // focused window.
  GUITHREADINFO info = {sizeof(info)};
  const DWORD thread = GetWindowThreadProcessId(anyWindowOfThread, nullptr);
  if (!GetGUIThreadInfo(thread, &info)) return nullptr;
  return info.hwndFocus;
}

std::wstring MessageBoxText(HWND box) { return WindowText(GetDlgItem(box, 0xFFFF)); }

void Bring(HWND topLevel) {
  // The request may be refused. The wait of up to 2 s is best effort, and the outcome is not
  // reported.
  SetForegroundWindow(topLevel);
  WaitUntil([&] { return GetForegroundWindow() == topLevel; }, 2000);
  Sleep(50);
}

void PressKey(WORD vk, bool shift, bool alt, bool ctrl) {
  std::vector<INPUT> inputs;
  // Modifiers go down in the order Shift, Ctrl, Alt and come up in reverse order around the key.
  // All of it goes in one SendInput batch, so the chord arrives unbroken.
  if (shift) inputs.push_back(KeyInput(VK_SHIFT, false));
  if (ctrl) inputs.push_back(KeyInput(VK_CONTROL, false));
  if (alt) inputs.push_back(KeyInput(VK_MENU, false));
  inputs.push_back(KeyInput(vk, false));
  inputs.push_back(KeyInput(vk, true));
  if (alt) inputs.push_back(KeyInput(VK_MENU, true));
  if (ctrl) inputs.push_back(KeyInput(VK_CONTROL, true));
  if (shift) inputs.push_back(KeyInput(VK_SHIFT, true));
  SendInputs(inputs);
}

void TypeText(const std::wstring& text) {
  for (wchar_t c : text) {
    std::vector<INPUT> inputs(2);
    for (int i = 0; i < 2; ++i) {
      inputs[i].type = INPUT_KEYBOARD;
      // With KEYEVENTF_UNICODE, the UTF-16 unit goes in wScan and wVk stays 0. A character outside
      // the BMP is sent as two surrogate units, each pressed, released and followed by the 30 ms
      // pause.
      inputs[i].ki.wScan = c;
      inputs[i].ki.dwFlags = KEYEVENTF_UNICODE | (i ? KEYEVENTF_KEYUP : 0);
    }
    SendInputs(inputs);
  }
}

void MoveMouse(int x, int y) {
  std::vector<INPUT> inputs = {MouseInput(x, y, 0)};
  SendInputs(inputs);
}

void ClickAt(int x, int y, bool right) {
  const DWORD down = right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
  const DWORD up = right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
  // Move, press and release go as three separate batches, so the target sees the pointer arrive
  // before the button changes.
  std::vector<INPUT> inputs = {MouseInput(x, y, 0)};
  SendInputs(inputs);
  inputs = {MouseInput(x, y, down)};
  SendInputs(inputs);
  inputs = {MouseInput(x, y, up)};
  SendInputs(inputs);
}

void ClickWindow(HWND hwnd) {
  const RECT rc = WindowRectOf(hwnd);
  ClickAt((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
}

void DragMouse(int fromX, int fromY, int toX, int toY) {
  std::vector<INPUT> inputs = {MouseInput(fromX, fromY, 0)};
  SendInputs(inputs);
  inputs = {MouseInput(fromX, fromY, MOUSEEVENTF_LEFTDOWN)};
  SendInputs(inputs);
  for (int step = 1; step <= 8; ++step) {
    // Eight moves with integer steps: from 0 to 100 they land at 12, 25, 37, 50, 62, 75, 87 and
    // finally exactly 100.
    inputs = {MouseInput(fromX + (toX - fromX) * step / 8, fromY + (toY - fromY) * step / 8, 0)};
    SendInputs(inputs);
  }
  inputs = {MouseInput(toX, toY, MOUSEEVENTF_LEFTUP)};
  SendInputs(inputs);
}

COLORREF ScreenPixel(int x, int y) {
  ScopedWindowDC screen(nullptr);
  return GetPixel(screen.get(), x, y);
}

std::vector<COLORREF> WindowPixels(HWND hwnd, int* width, int* height) {
  const RECT rc = WindowRectOf(hwnd);
  const int w = rc.right - rc.left;
  const int h = rc.bottom - rc.top;
  *width = w, *height = h;
  if (w <= 0 || h <= 0) return {};
  ScopedWindowDC screen(nullptr);
  ScopedMemoryDC memory(CreateCompatibleDC(screen.get()));
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = w;
  // A negative height makes a top-down DIB, so the first row in bits is the top of the window.
  info.bmiHeader.biHeight = -h;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  ScopedGdiObject bitmap(CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap) return {};
  {
    // The bitmap is selected only inside this block, so it is deselected again before its bits are
    // read.
    ScopedSelectObject select(memory.get(), bitmap.get());
    // The copy comes from the screen DC, so anything shown over the window's rectangle, such as an
    // overlapping window, is captured too.
    BitBlt(memory.get(), 0, 0, w, h, screen.get(), rc.left, rc.top, SRCCOPY);
  }
  // Makes sure the BitBlt has finished writing into the DIB section before its bits are read.
  GdiFlush();
  std::vector<COLORREF> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
  const auto* bgrx = static_cast<const uint8_t*>(bits);
  // Each 32-bit pixel is stored as blue, green, red and an unused byte, and RGB() repacks it as a
  // COLORREF.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = RGB(bgrx[4 * i + 2], bgrx[4 * i + 1], bgrx[4 * i]);
  return pixels;
}

bool SaveWindowBitmap(HWND hwnd, const std::wstring& path) {
  int w = 0, h = 0;
  const std::vector<COLORREF> pixels = WindowPixels(hwnd, &w, &h);
  if (pixels.empty()) return false;
  // A 24-bit BMP: rows from the bottom, blue, green and red per pixel, each row padded to 4 bytes.
  const size_t stride = (static_cast<size_t>(w) * 3 + 3) / 4 * 4;
  std::vector<uint8_t> rows(stride * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) {
    // Row y from the top goes to file row h-1-y, because the positive biHeight below marks a
    // bottom-up bitmap.
    uint8_t* row = rows.data() + stride * static_cast<size_t>(h - 1 - y);
    for (int x = 0; x < w; ++x) {
      const COLORREF c = pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
      row[3 * x] = GetBValue(c), row[3 * x + 1] = GetGValue(c), row[3 * x + 2] = GetRValue(c);
    }
  }
  BITMAPINFOHEADER header = {};
  header.biSize = sizeof(header);
  header.biWidth = w;
  header.biHeight = h;
  header.biPlanes = 1;
  header.biBitCount = 24;
  BITMAPFILEHEADER file = {};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof(file) + sizeof(header);
  file.bfSize = file.bfOffBits + static_cast<DWORD>(rows.size());
  ScopedFile out(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  if (!out) return false;
  DWORD written = 0;
  WriteFile(out.get(), &file, sizeof(file), &written, nullptr);
  WriteFile(out.get(), &header, sizeof(header), &written, nullptr);
  WriteFile(out.get(), rows.data(), static_cast<DWORD>(rows.size()), &written, nullptr);
  return true;
}

std::wstring ClipboardText() {
  // Opening fails while another window holds the clipboard, and an empty string is returned.
  if (!OpenClipboard(nullptr)) return {};
  std::wstring copied;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
      // The text is copied before GlobalUnlock, because the pointer is only valid while the memory
      // is locked.
      copied = text;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return copied;
}

std::vector<std::wstring> LoadedModules(HANDLE process) {
  std::vector<HMODULE> modules(64);
  DWORD needed = 0;
  for (;;) {
    const DWORD room = static_cast<DWORD>(modules.size() * sizeof(HMODULE));
    if (!EnumProcessModules(process, modules.data(), room, &needed)) return {};
    // needed is the size in bytes of the whole module list. When it exceeds room, the array grows
    // and the enumeration runs again.
    if (needed <= room) break;
    modules.resize(needed / sizeof(HMODULE));
  }
  modules.resize(needed / sizeof(HMODULE));
  std::vector<std::wstring> paths;
  for (HMODULE module : modules) {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameExW(process, module, path, MAX_PATH);
    // When the name cannot be read, n is 0, so that module's entry is an empty string rather than
    // being skipped.
    paths.emplace_back(path, n);
  }
  return paths;
}

std::string ReadFileBytes(const std::wstring& path) {
  // The sharing flags allow reading a file that another process still has open for writing or
  // deleting.
  ScopedFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) return {};
  std::string bytes;
  // Reads in 64 KiB chunks until ReadFile fails or reports 0 bytes. Bytes read before a failure
  // are kept.
  char buffer[65536];
  DWORD n = 0;
  while (ReadFile(file.get(), buffer, sizeof(buffer), &n, nullptr) && n > 0) bytes.append(buffer, n);
  return bytes;
}

bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
  ScopedFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  DWORD written = 0;
  // CREATE_ALWAYS truncates an existing file. A failed open or a short write returns false.
  return file && WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

std::wstring Utf16FromCp936(const std::string& bytes) { return WideFromCp936(bytes); }
std::string Cp936FromUtf16(const std::wstring& text) { return Cp936FromWide(text); }

}  // namespace e2e
