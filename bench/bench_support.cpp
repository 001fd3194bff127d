/*
 * Helpers shared by the benchmarks. Times are taken from the performance counter, and the
 * program's trace lines are parsed into named events. A button is clicked with real mouse input,
 * and the moment of release is noted. The Python page server is started over a folder of page
 * files and found through the port file it writes; deleting that file on destruction stops it.
 */
#include "bench/bench_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "e2e/driver.h"
#include "win32/scoped.h"

using namespace e2e;

namespace {

// Queried on every call to Ms; with a 10 MHz counter, 30 000 ticks give 3 ms.
double Frequency() {
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  return static_cast<double>(f.QuadPart);
}

void SendMouseButton(DWORD flags) {
  INPUT in = {};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = flags;
  SendInput(1, &in, sizeof(in));
}

}  // namespace

long long Now() {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return t.QuadPart;
}

double Ms(long long ticks) { return 1000.0 * static_cast<double>(ticks) / Frequency(); }

// The vector is taken by value, so sorting leaves the caller's copy alone. For example, {3, 1, 2,
// 4} gives (2 + 3) / 2 = 2.5, and an empty one gives 0.
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::vector<TraceEvent> ReadTrace(const std::wstring& path) {
  std::vector<TraceEvent> events;
  const std::string bytes = ReadFileBytes(path);
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) break;  // a line still being written
    std::string line = bytes.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The last " @" splits the line, so "view painted @12345" is the event "view painted" at
    // 12345. A line without it is skipped.
    const size_t at = line.rfind(" @");
    if (at != std::string::npos) events.push_back({line.substr(0, at), std::atoll(line.c_str() + at + 2)});
  }
  return events;
}

long long ClickTimed(HWND button) {
  const RECT rc = WindowRectOf(button);
  MoveMouse((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  SendMouseButton(MOUSEEVENTF_LEFTDOWN);
  // Waits up to 2 s for the button to report itself pushed. The time is taken and the button
  // released even if that wait runs out.
  WaitUntil([&] {
    DWORD_PTR state = 0;
    return SendMessageTimeoutW(button, BM_GETSTATE, 0, 0, SMTO_ABORTIFHUNG, 1000, &state) && (state & BST_PUSHED);
  }, 2000);
  const long long clicked = Now();
  SendMouseButton(MOUSEEVENTF_LEFTUP);
  return clicked;
}

std::string UnixPathOf(const std::wstring& path) {
  using ToUnix = char*(CDECL*)(const wchar_t*);
  // Looked up by name, so outside Wine the lookup fails and the result is empty.
  const auto toUnix = reinterpret_cast<ToUnix>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  char* unix = toUnix ? toUnix(path.c_str()) : nullptr;
  if (!unix) return {};
  std::string result = unix;
  HeapFree(GetProcessHeap(), 0, unix);
  return result;
}

PageServer::PageServer(const std::map<std::string, std::string>& pages) {
  for (const auto& [name, page] : pages) {
    // Each page becomes a file named after it; any failure leaves base_ empty.
    if (!WriteFileBytes(folder_.file(Utf16FromCp936(name)), page)) return;
  }
  const std::string folder = UnixPathOf(folder_.path());
  if (folder.empty()) return;
  std::wstring commandLine =
      L"python3 " + Utf16FromCp936(QV_SOURCE_DIR "/bench/page_server.py") + L" " + Utf16FromCp936(folder);
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(L"Z:\\usr\\bin\\python3", commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &si, &pi)) {
    return;
  }
  // The handles close at once, because the server is stopped through its port file rather than
  // through the process.
  ScopedKernelHandle process(pi.hProcess), thread(pi.hThread);
  int port = 0;
  // A missing or half-written port file reads as 0, so polling goes on for up to 10 s.
  WaitUntil([&] { return (port = std::atoi(ReadFileBytes(folder_.file(L"port")).c_str())) > 0; }, 10000);
  if (port > 0) base_ = "http://127.0.0.1:" + std::to_string(port);
}

// The server ends when its port file goes.
PageServer::~PageServer() { DeleteFileW(folder_.file(L"port").c_str()); }

std::wstring StrippedCopy(const wchar_t* name) { return BinDirectory() + L"\\stripped\\" + name; }

// Under Wine the host's load average is readable (the figures depend on it); elsewhere nothing.
void PrintLoad(const char* when) {
  const std::string load = ReadFileBytes(L"Z:\\proc\\loadavg");
  // The loadavg line ends with its own newline.
  if (!load.empty()) std::printf("host load average %s: %s", when, load.c_str());
}

