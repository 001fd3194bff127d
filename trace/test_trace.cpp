/*
 * Appends trace lines to files named by environment variables, but only when QUORVANE_TEST_HOOKS
 * is defined; otherwise every function is an empty stub. TestTrace and TestTraceTo open the file,
 * append one CRLF-ended line and close it for each event. The timing trace keeps one handle in a
 * function-local static, opened on the first TestTraceTime call. TestTraceTimeLater queues lines
 * in a process-wide string, which the next TestTraceTime writes ahead of its own line.
 */
#include "trace/test_trace.h"

#ifdef QUORVANE_TEST_HOOKS
#include <windows.h>

#include <memory>
#include <string>
#include <utility>

namespace {

// The trace files' handles, closed when their owner goes (this folder uses nothing else of the project).
struct CloseFile {
  void operator()(HANDLE file) const { CloseHandle(file); }
};
using TraceFile = std::unique_ptr<void, CloseFile>;

TraceFile OpenForAppending(const char* path, DWORD share) {
  // A handle with only FILE_APPEND_DATA access writes at the end of the file, even while other
  // processes append. OPEN_ALWAYS creates a missing file.
  const HANDLE file = CreateFileA(path, FILE_APPEND_DATA, share, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  // CreateFileA signals failure with INVALID_HANDLE_VALUE, not null. Mapping it to null keeps the
  // deleter from closing an invalid handle and lets callers test the handle with !file.
  return TraceFile(file == INVALID_HANDLE_VALUE ? nullptr : file);
}

}  // namespace

void TestTrace(std::string_view event) { TestTraceTo("QUORVANE_TRACE", event); }

namespace {

// Whether QUORVANE_TIMING names a file; held lines are kept only then.
bool TimingWanted() {
  // With no buffer, the call returns the size needed, or 0 when the variable is unset. The result
  // is cached for the life of the process.
  static const bool wanted = GetEnvironmentVariableA("QUORVANE_TIMING", nullptr, 0) > 0;
  return wanted;
}

std::string& HeldTimingLines() {
  static std::string lines;
  return lines;
}

void AppendTimingLine(std::string& lines, std::string_view event, long long counter) {
  lines += event;
  lines += " @" + std::to_string(counter) + "\r\n";
}

long long Counter() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

}  // namespace

// The timing file stays open, so that a line costs one write and the trace hardly shows in what it
// times.
void TestTraceTime(std::string_view event) {
  // The counter is read first, so the time excludes the tracing work.
  const long long now = Counter();
  // The held lines are taken and the holder is left empty, so they are written once, ahead of this
  // event.
  std::string lines = std::exchange(HeldTimingLines(), {});
  AppendTimingLine(lines, event, now);
  // This runs only on the first call. When the variable is unset or too long, or the open fails,
  // the null handle is kept, and later calls drop their lines at the check below.
  static const TraceFile file = [] {
    char path[MAX_PATH];
    const DWORD n = GetEnvironmentVariableA("QUORVANE_TIMING", path, sizeof(path));
    // A result of sizeof(path) or more is the size needed, meaning the path does not fit.
    if (n == 0 || n >= sizeof(path)) return TraceFile();
    return OpenForAppending(path, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  }();
  if (!file) return;
  DWORD written = 0;
  WriteFile(file.get(), lines.data(), static_cast<DWORD>(lines.size()), &written, nullptr);
}

void TestTraceTimeLater(std::string_view event) { TestTraceTimeLater(event, Counter()); }

void TestTraceTimeLater(std::string_view event, long long counter) {
  // Lines are held only when a timing file is wanted; otherwise nothing would ever write them out.
  if (TimingWanted()) AppendTimingLine(HeldTimingLines(), event, counter);
}

void TestTraceTo(const char* variable, std::string_view event) {
  char path[MAX_PATH];
  const DWORD n = GetEnvironmentVariableA(variable, path, sizeof(path));
  if (n == 0 || n >= sizeof(path)) return;
  const TraceFile file = OpenForAppending(path, FILE_SHARE_READ | FILE_SHARE_WRITE);
  if (!file) return;
  std::string line(event);
  line += "\r\n";
  DWORD written = 0;
  WriteFile(file.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}
#else
void TestTrace(std::string_view) {}
void TestTraceTo(const char*, std::string_view) {}
void TestTraceTime(std::string_view) {}
void TestTraceTimeLater(std::string_view) {}
void TestTraceTimeLater(std::string_view, long long) {}
#endif
