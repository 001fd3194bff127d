// What the benchmarks that drive the real quorvane.exe share: the clock, medians, the program's timing
// trace, a timed click, the page server outside Wine, the stripped copies of the programs.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "e2e/driver.h"

// The performance counter, and its ticks as milliseconds.
long long Now();
double Ms(long long ticks);
double Median(std::vector<double> v);

// The program's timing trace (QUORVANE_TIMING): "event @counter" lines, in the order they happened.
struct TraceEvent {
  std::string name;
  long long at;
};
std::vector<TraceEvent> ReadTrace(const std::wstring& path);

// A real click on the button: pressed, then let go once the program has drawn the press, as a hand
// lets go a tenth of a second or so later. The counter when it was let go: the button acts then.
long long ClickTimed(HWND button);

// The Unix path of a Windows path, through Wine's own export; empty elsewhere.
std::string UnixPathOf(const std::wstring& path);

// The pages served by bench/page_server.py, a Python process outside Wine, as the service is on a
// user's machine. A server inside Wine paces the client's reads by its own socket wake-ups: the bare
// 512-byte fetch of 200 KB took 7 ms against this server and about 60 ms against a loopback server in
// this process, so only an outside server gives a fair measure. A page named "_every" answers every
// name that has no page of its own. Serves until destroyed.
class PageServer {
 public:
  explicit PageServer(const std::map<std::string, std::string>& pages);
  ~PageServer();
  PageServer(const PageServer&) = delete;
  PageServer& operator=(const PageServer&) = delete;

  // "http://127.0.0.1:PORT", or empty when the server did not start.
  const std::string& base() const { return base_; }

 private:
  e2e::TempFolder folder_;
  std::string base_;
};

// The programs are timed as copies without debug information (bin\stripped, made by the build), as
// the release build is: loading this build's debug sections would add to the start-up.
std::wstring StrippedCopy(const wchar_t* name);

// Under Wine the host's load average is readable (the figures depend on it); elsewhere nothing.
void PrintLoad(const char* when);
