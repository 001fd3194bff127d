// What a user waits for, measured on the real quorvane.exe (test-hook build) against a web server on
// the loopback interface:
//   - a query: from the click on 查询 (the button going up, once the program has taken the press) to the
//     first paint of the web view after the block is written, for pages of 20 KB, 200 KB and 2 MB that
//     keep their bulk before their fourth block, inside it or after it, against bare WinINet POSTs of
//     the same page (each in a process of its own, side by side in the same rounds): in plain 512-byte
//     reads, in 512-byte reads that ask first how much has arrived (as the program's do), and in 64 KB
//     reads. Goal: the query at most 2 times the faster 512-byte loop for the pages with their bulk
//     before or after the block (a page with its bulk inside has that much more to lay out and paint).
//     The program's timing trace splits the query into input (click to handler), fetch (the button
//     greyed, the request, the reads), cut, write (document calls, layout, the button enabled) and
//     paint. "engine alone" is the platform's Execute over the whole page: what the cut would take
//     if the engine were given the whole page.
//     The pages come from bench/page_server.py, a Python process outside Wine (python3 is needed).
//   - the start-up: process start to the first paint of the main window, against
//     bench_same_makeup_window.exe, a program of the same make-up with nothing of the tool's own (see
//     there), and bench_bare_window.exe, one bare window. Goal: at most 1.15 times the same make-up.
//     The programs' timing traces ("start-up: ..." and "reference: ..." lines) show where the time
//     goes. All three are timed as copies without debug information (build/bin/stripped), as the
//     release build is.
// Medians of the rounds (default 15). The machine's load shows in every figure: compare within a run.
//   tools/winrun build/bin/query_bench.exe [rounds] [--queries | --start-up] [--program EXE] [--compare EXE]
// --program times another quorvane.exe (test-hook build) instead of the build's; --compare times one
// more in the same start-up rounds, interleaved, e.g. an earlier build to compare with (strip their
// debug information first for a fair figure: i686-w64-mingw32-strip --strip-debug).
// With --service, only the bare 512-byte fetch of one address of a running service (such as the
// sample service of service/), the time per query:
//   tools/winrun build/bin/query_bench.exe --service http://127.0.0.1:18936/word/abc.html [rounds]
#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/control_ids.h"
#include "bench/bench_support.h"
#include "e2e/driver.h"
#include "regex/com_object.h"
#include "win32/scoped.h"

using namespace e2e;

namespace {


// Where a page keeps its bulk: before its fourth block (in the third), inside it, or after it.
enum class Bulk { Before, Inside, After };

// A keyword page of about `size` bytes as a statistics site writes it: navigation, search form and
// notices in the first three main blocks, a table in the fourth, related keywords in the fifth. The
// bulk that makes up the size is short notices in the third block, rows of the table, or related
// keywords.
std::string Page(size_t size, Bulk bulk) {
  const std::string head =
      "<html><head><meta charset=\"gbk\"><title>\xB9\xD8\xBC\xFC\xB4\xCA</title></head><body>\n"
      "<div id=\"main\"><a href=\"/\">\xCA\xD7\xD2\xB3</a> | <a href=\"/word/\">\xB9\xD8\xBC\xFC\xB4\xCA</a></div>\n"
      "<div id=\"main\"><form method=\"post\"><input name=\"kw\" value=\"k\"></form></div>\n";
  std::string notices = "<div id=\"main\"><p>\xB9\xAB\xB8\xE6</p>\n";
  std::string table =
      "</div>\n<div id=\"main\"><table border=\"1\"><tr><th>\xB9\xD8\xBC\xFC\xB4\xCA</th><th>\xD6\xB8\xCA\xFD</th></tr>\n"
      "<tr><td>\xCA\xD6\xBB\xFA</td><td>4242</td></tr><tr><td>\xCA\xD6\xBB\xFA\xBC\xDB\xB8\xF1</td><td>1717</td></tr>\n";
  std::string related = "</table></div>\n<div id=\"main\"><ul>\n";
  const std::string tail = "</ul></div>\n</body></html>\n";
  std::string& grown = bulk == Bulk::Before ? notices : bulk == Bulk::Inside ? table : related;
  for (int i = 0; head.size() + notices.size() + table.size() + related.size() + tail.size() < size; ++i) {
    const std::string n = std::to_string(i), figure = std::to_string(i * 37 % 9973);
    switch (bulk) {
      case Bulk::Before:
        grown += "<p class=\"t\">\xB9\xAB\xB8\xE6 " + n + "\xA3\xBA\xCA\xD6\xBB\xFA " + figure + "</p>\n";
        break;
      case Bulk::Inside:
        grown += "<tr><td>\xCA\xD6\xBB\xFA " + n + "</td><td>" + figure + "</td></tr>\n";
        break;
      case Bulk::After:
        grown += "<li><a href=\"/word/" + n + ".html\">\xCA\xD6\xBB\xFA " + n + "</a> <span class=\"n\">" + figure +
                 "</span></li>\n";
        break;
    }
  }
  return head + notices + table + related + tail;
}

// A POST of the page with nothing around the reads, `chunk` bytes at a time. With `askFirst`, each
// read asks for no more than has arrived (InternetQueryDataAvailable), as the program's reads do; a
// plain read waits until it has all it asked for, and under Wine such a wait now and then stalls for
// tens of milliseconds.
size_t BareFetch(const std::string& url, DWORD chunk, bool askFirst) {
  URL_COMPONENTSA parts = {};
  parts.dwStructSize = sizeof(parts);
  char host[256], path[1024];
  parts.lpszHostName = host;
  parts.dwHostNameLength = sizeof host;
  parts.lpszUrlPath = path;
  parts.dwUrlPathLength = sizeof path;
  if (!InternetCrackUrlA(url.c_str(), 0, 0, &parts)) return 0;
  ScopedInternetHandle internet(InternetOpenA("bench", INTERNET_OPEN_TYPE_DIRECT, "", "", 0));
  ScopedInternetHandle connection(
      InternetConnectA(internet.get(), host, parts.nPort, "", "", INTERNET_SERVICE_HTTP, 0, 0));
  ScopedInternetHandle request(
      HttpOpenRequestA(connection.get(), "POST", path, "HTTP/1.1", nullptr, nullptr, INTERNET_FLAG_RELOAD, 0));
  if (!HttpSendRequestA(request.get(), "", 0, nullptr, 0)) return 0;
  std::vector<char> buffer(chunk);
  std::string body;
  DWORD count = 0;
  for (;;) {
    DWORD wanted = chunk;
    if (askFirst && (!InternetQueryDataAvailable(request.get(), &wanted, 0, 0) || wanted == 0 || wanted > chunk)) {
      wanted = chunk;
    }
    if (!InternetReadFile(request.get(), buffer.data(), wanted, &count) || count == 0) break;
    body.append(buffer.data(), count);
  }
  return body.size();
}

// The bare fetch in a process of its own, as the program's fetch is: this process also runs the
// server's threads. The child fetches once to warm up (the first exchange of a process sets WinINet
// up), then times a second fetch. Appends the time; false when the page did not arrive whole.
bool FetchInOwnProcess(const std::string& url, DWORD chunk, bool askFirst, size_t size, std::vector<double>& times) {
  SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return false;
  ScopedKernelHandle reader(readEnd), writer(writeEnd);
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  std::wstring self(MAX_PATH, L'\0');
  self.resize(GetModuleFileNameW(nullptr, self.data(), MAX_PATH));
  std::wstring commandLine = L"\"" + self + L"\" --fetch " + Utf16FromCp936(url) + L" " + std::to_wstring(chunk) +
                             (askFirst ? L" ask" : L"");
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = writeEnd;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(self.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
    return false;
  }
  ScopedKernelHandle process(pi.hProcess), thread(pi.hThread);
  writer.reset();  // the child holds the only write end now, so the read ends when it does
  std::string output;
  char buffer[256];
  DWORD n = 0;
  while (ReadFile(reader.get(), buffer, sizeof buffer, &n, nullptr) && n > 0) output.append(buffer, n);
  WaitForSingleObject(process.get(), 30000);
  size_t received = 0;
  double ms = 0;
  if (std::sscanf(output.c_str(), "%zu %lf", &received, &ms) != 2 || received != size) return false;
  times.push_back(ms);
  return true;
}

// The child's side: "<bytes received> <ms>".
int FetchAndReport(const std::string& url, DWORD chunk, bool askFirst) {
  BareFetch(url, chunk, askFirst);
  const long long t = Now();
  const size_t received = BareFetch(url, chunk, askFirst);
  std::printf("%zu %.3f\n", received, Ms(Now() - t));
  return 0;
}

// The platform's engine alone over the whole page: Execute of the pattern with the settings of the
// query and the page as a string already made, and the fourth match's value read. That is what the
// cut cost while the engine was given the whole page.
double EngineAlone(const std::string& page) {
  ComObject engine;
  if (!engine.CreateFromProgId(L"VBScript.RegExp")) return 0;
  engine.WriteProperty(L"IgnoreCase", true);
  engine.WriteProperty(L"Multiline", true);
  engine.WriteProperty(L"Global", true);
  engine.WriteProperty(L"Pattern", Text("<div id=\\\"main\\\">[\\s\\S]*?</div>"));
  const Variant subject = Variant::FromText(Text(page));
  const long long t = Now();
  const ComObject matches = engine.CallObject(L"Execute", {subject});
  const Text fourth = matches.ReadObject(L"Item", {int32_t{3}}).ReadText(L"Value");
  return fourth.empty() ? 0 : Ms(Now() - t);
}

// The events of the n-th query (from 0): its own steps and the first view paint after its write.
struct QuerySteps {
  long long start = 0, fetched = 0, cut = 0, written = 0, painted = 0;
};

bool FindQuery(const std::vector<TraceEvent>& events, int n, QuerySteps& steps) {
  int seen = -1;
  steps = {};
  for (const TraceEvent& e : events) {
    if (e.name == "query start") {
      if (++seen > n) break;
    }
    if (seen != n) continue;
    if (e.name == "query start") steps.start = e.at;
    if (e.name == "query fetched") steps.fetched = e.at;
    if (e.name == "query cut") steps.cut = e.at;
    if (e.name == "query written") steps.written = e.at;
    if (e.name == "view painted" && steps.written && !steps.painted) steps.painted = e.at;
  }
  return steps.painted != 0;
}

struct QueryFigures {
  const char* name;
  size_t size;
  std::string path;
  std::wstring keyword;
  std::vector<double> shown = {}, bare512 = {}, bare512asking = {}, bare64k = {}, engine = {}, input = {}, fetch = {}, cut = {}, write = {}, paint = {};
};

// The quorvane.exe the figures are taken of: the build's, or another one named with --program (an
// earlier build, to compare).
std::wstring ProgramUnderTest(const std::wstring& named) {
  return named.empty() ? StrippedCopy(L"quorvane.exe") : named;
}

bool RunQueries(int rounds, const std::wstring& exe) {
  struct PageKind {
    const char* name;
    const char* keyword;
    size_t size;
    Bulk bulk;
  };
  const PageKind kinds[] = {{"20 KB, bulk after", "s", 20u << 10, Bulk::After},
                            {"200 KB, bulk before", "mb", 200u << 10, Bulk::Before},
                            {"200 KB, bulk inside", "mi", 200u << 10, Bulk::Inside},
                            {"200 KB, bulk after", "ma", 200u << 10, Bulk::After},
                            {"2 MB, bulk before", "lb", 2u << 20, Bulk::Before},
                            {"2 MB, bulk inside", "li", 2u << 20, Bulk::Inside},
                            {"2 MB, bulk after", "la", 2u << 20, Bulk::After}};
  std::map<std::string, std::string> pages;
  for (const PageKind& kind : kinds) pages[std::string(kind.keyword) + ".html"] = Page(kind.size, kind.bulk);
  const PageServer server(pages);
  if (server.base().empty()) {
    std::printf("query_bench: bench/page_server.py did not start (python3 at /usr/bin/python3 is needed)\n");
    return false;
  }
  const auto url = [&](const std::string& path) { return server.base() + path; };
  TempFolder folder;
  if (!CopyFileW(exe.c_str(), folder.file(L"quorvane.exe").c_str(), FALSE)) {
    std::printf("query_bench: cannot copy %ls\n", exe.c_str());
    return false;
  }
  const std::wstring trace = folder.file(L"trace.txt");
  Program program(LaunchOptions{folder.path(), {L"QUORVANE_TEST_SERVICE_BASE=" + Utf16FromCp936(url("/word/")),
                                                L"QUORVANE_TIMING=" + trace}});
  if (!program.mainWindow()) {
    std::printf("query_bench: quorvane.exe did not show its window\n");
    return false;
  }
  std::vector<QueryFigures> sizes;
  for (const PageKind& kind : kinds) {
    const std::string file = std::string(kind.keyword) + ".html";
    sizes.push_back({kind.name, pages.at(file).size(), url("/word/" + file), Utf16FromCp936(kind.keyword)});
  }
  const HWND button = program.control(kQueryButton1);
  Bring(program.mainWindow());
  int queries = 0;
  bool complete = true;
  for (int round = 0; round < rounds; ++round) {
    for (QueryFigures& f : sizes) {
      SetWindowTextW(program.control(kEditBox1), f.keyword.c_str());
      const long long clicked = ClickTimed(button);
      QuerySteps steps;
      const bool shown = WaitUntil([&] { return FindQuery(ReadTrace(trace), queries, steps); }, 20000);
      ++queries;
      WaitUntil([&] { return IsWindowEnabled(button) != FALSE; }, 20000);
      if (!shown) {
        complete = false;
        continue;
      }
      f.shown.push_back(Ms(steps.painted - clicked));
      f.input.push_back(Ms(steps.start - clicked));
      f.fetch.push_back(Ms(steps.fetched - steps.start));
      f.cut.push_back(Ms(steps.cut - steps.fetched));
      f.write.push_back(Ms(steps.written - steps.cut));
      f.paint.push_back(Ms(steps.painted - steps.written));
      complete &= FetchInOwnProcess(f.path, 512, false, f.size, f.bare512);
      complete &= FetchInOwnProcess(f.path, 512, true, f.size, f.bare512asking);
      complete &= FetchInOwnProcess(f.path, 64u << 10, false, f.size, f.bare64k);
      f.engine.push_back(EngineAlone(pages.at(f.path.substr(f.path.find("/word/") + 6))));
    }
  }
  std::printf("query: click on the query button to the block painted, median of %d rounds (ms), %ls\n", rounds,
              exe.c_str());
  for (const QueryFigures& f : sizes) {
    // The goal is measured against the faster of the two 512-byte loops.
    const double shown = Median(f.shown), plain = Median(f.bare512), asking = Median(f.bare512asking);
    const double bare = std::min(plain, asking);
    std::printf("  %-20s shown %7.1f  bare fetch 512 B %7.1f (asking first %.1f)  64 KB %7.1f  shown/bare512 %5.2f\n",
                f.name, shown, plain, asking, Median(f.bare64k), bare > 0 ? shown / bare : 0);
    std::printf("  %-20s split: input %.1f  fetch %.1f  cut %.1f  write %.1f  paint %.1f;  engine alone %.1f\n",
                "", Median(f.input), Median(f.fetch), Median(f.cut), Median(f.write), Median(f.paint), Median(f.engine));
  }
  if (!complete) std::printf("  a query or a fetch did not complete\n");
  return complete;
}

// ---- start-up ----

struct WindowOfProcess {
  DWORD processId;
  HWND found;
};

BOOL CALLBACK FindVisibleWindow(HWND hwnd, LPARAM lParam) {
  auto* search = reinterpret_cast<WindowOfProcess*>(lParam);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid != search->processId || !IsWindowVisible(hwnd)) return TRUE;
  search->found = hwnd;
  return FALSE;
}

// Starts the program, waits for its "main window painted" trace line, closes it. The time from the
// start to the paint in ms, or -1; `events` gets every line of its timing trace as ms from the start.
double TimeStart(const std::wstring& exe, const std::wstring& directory, const std::wstring& trace,
                 std::vector<std::pair<std::string, double>>* events = nullptr, bool traced = false) {
  DeleteFileW(trace.c_str());
  SetEnvironmentVariableW(L"QUORVANE_TIMING", trace.c_str());
  std::wstring commandLine = L"\"" + exe + L"\"";
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  const long long started = Now();
  if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, directory.c_str(), &si,
                      &pi)) {
    return -1;
  }
  ScopedKernelHandle process(pi.hProcess), thread(pi.hThread);
  long long painted = 0;
  WaitUntil(
      [&] {
        for (const TraceEvent& e : ReadTrace(trace))
          if (e.name == "main window painted") return (painted = e.at) != 0;
        return false;
      },
      20000);
  WindowOfProcess search = {pi.dwProcessId, nullptr};
  WaitUntil([&] { return EnumWindows(FindVisibleWindow, reinterpret_cast<LPARAM>(&search)), search.found != nullptr; });
  // Work put off until after the first paint is let finish before the window is closed.
  if (traced) WaitUntil([&] {
    for (const TraceEvent& e : ReadTrace(trace))
      if (e.name == "start-up: after the first paint") return true;
    return false;
  }, 300);
  if (search.found) PostMessageW(search.found, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(process.get(), 10000) != WAIT_OBJECT_0) {
    TerminateProcess(process.get(), 1);
    WaitForSingleObject(process.get(), 5000);
  }
  if (events) {
    events->clear();
    for (const TraceEvent& e : ReadTrace(trace)) events->push_back({e.name, Ms(e.at - started)});
  }
  return painted ? Ms(painted - started) : -1;
}

// The medians of the start-up trace's events, in the order of the first run's trace.
void PrintStartUpTrace(const std::vector<std::vector<std::pair<std::string, double>>>& runs, const char* program) {
  if (runs.empty()) return;
  std::vector<std::string> order;
  std::map<std::string, std::vector<double>> times;
  for (const auto& run : runs) {
    for (const auto& [name, ms] : run) {
      if (name.rfind("start-up: ", 0) != 0 && name.rfind("reference: ", 0) != 0 && name != "main window painted") {
        continue;
      }
      if (std::find(order.begin(), order.end(), name) == order.end()) order.push_back(name);
      times[name].push_back(ms);
    }
  }
  std::printf("  where the start-up of %s goes, median ms from the process start (step in brackets):\n", program);
  double previous = 0;
  for (const std::string& name : order) {
    const double at = Median(times[name]);
    std::printf("    %-48s %7.1f  (%+.1f)\n", name.c_str(), at, at - previous);
    previous = at;
  }
}

bool RunStartUp(int rounds, const std::wstring& exe, const std::wstring& compared) {
  TempFolder folder, comparedFolder;
  const std::wstring quorvane = folder.file(L"quorvane.exe"), other = comparedFolder.file(L"quorvane.exe");
  const std::wstring sameMakeUp = folder.file(L"bench_same_makeup_window.exe"), bare = folder.file(L"bench_bare_window.exe");
  if (!CopyFileW(exe.c_str(), quorvane.c_str(), FALSE) ||
      !CopyFileW(StrippedCopy(L"bench_same_makeup_window.exe").c_str(), sameMakeUp.c_str(), FALSE) ||
      !CopyFileW(StrippedCopy(L"bench_bare_window.exe").c_str(), bare.c_str(), FALSE) ||
      (!compared.empty() && !CopyFileW(compared.c_str(), other.c_str(), FALSE))) {
    std::printf("query_bench: cannot copy the programs\n");
    return false;
  }
  const std::wstring trace = folder.file(L"start.txt");
  // The first run writes the skin engine next to the program; later runs find it there.
  const double first = TimeStart(quorvane, folder.path(), trace, nullptr, true);
  if (!compared.empty()) TimeStart(other, comparedFolder.path(), trace, nullptr, true);
  std::vector<double> program, otherProgram, reference, oneWindow;
  std::vector<std::vector<std::pair<std::string, double>>> traces(static_cast<size_t>(rounds)),
      referenceTraces(static_cast<size_t>(rounds)), comparedTraces(static_cast<size_t>(rounds));
  // Each round starts with another of the programs: a start may be slowed by what the one before it
  // left to clean up (its window, its process), and none should always come first.
  const size_t kinds = compared.empty() ? 3 : 4;
  for (int round = 0; round < rounds; ++round) {
    const size_t r = static_cast<size_t>(round);
    for (size_t turn = 0; turn < kinds; ++turn) {
      switch ((turn + r) % kinds) {
        case 0: program.push_back(TimeStart(quorvane, folder.path(), trace, &traces[r], true)); break;
        case 1: reference.push_back(TimeStart(sameMakeUp, folder.path(), trace, &referenceTraces[r])); break;
        case 2: oneWindow.push_back(TimeStart(bare, folder.path(), trace)); break;
        case 3: otherProgram.push_back(TimeStart(other, comparedFolder.path(), trace, &comparedTraces[r], true)); break;
      }
    }
  }
  const auto smallest = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
  const bool complete = first > 0 && smallest(program) > 0 && smallest(reference) > 0 && smallest(oneWindow) > 0 &&
                        (compared.empty() || smallest(otherProgram) > 0);
  const double p = Median(program), r = Median(reference), b = Median(oneWindow);
  // The load of this machine drifts within a run; the programs of one round share it, so the median
  // of the rounds' own ratios is steadier than the ratio of the medians.
  const auto pairedRatio = [&](const std::vector<double>& of, const std::vector<double>& to) {
    std::vector<double> ratios;
    for (size_t i = 0; i < of.size() && i < to.size(); ++i)
      if (of[i] > 0 && to[i] > 0) ratios.push_back(of[i] / to[i]);
    return Median(ratios);
  };
  std::printf("start-up: process start to the first paint of the main window, median of %d rounds (ms); ratio of\n"
              "the medians, then the median of each round's ratio\n", rounds);
  std::printf("  quorvane.exe %7.1f (first run, writing the skin engine: %.1f)  %ls\n", p, first, exe.c_str());
  std::printf("  a window of the same make-up %7.1f  ratio %5.2f, by round %5.2f (goal <= 1.15)\n", r, r > 0 ? p / r : 0,
              pairedRatio(program, reference));
  std::printf("  one bare window              %7.1f  ratio %5.2f, by round %5.2f\n", b, b > 0 ? p / b : 0,
              pairedRatio(program, oneWindow));
  if (!compared.empty()) {
    const double o = Median(otherProgram);
    std::printf("  compared     %7.1f  ratio to the same make-up %5.2f, by round %5.2f  %ls\n", o, r > 0 ? o / r : 0,
                pairedRatio(otherProgram, reference), compared.c_str());
    std::printf("  quorvane.exe against the compared one: by round %5.2f\n", pairedRatio(program, otherProgram));
  }
  PrintStartUpTrace(traces, "quorvane.exe");
  if (!compared.empty()) PrintStartUpTrace(comparedTraces, "the compared quorvane.exe");
  PrintStartUpTrace(referenceTraces, "the window of the same make-up");
  if (!complete) std::printf("  a start did not complete\n");
  return complete;
}

bool RunService(const std::string& url, int rounds) {
  std::vector<double> times;
  size_t size = 0;
  for (int round = 0; round < rounds; ++round) {
    const long long t = Now();
    size = BareFetch(url, 512, false);
    times.push_back(Ms(Now() - t));
  }
  std::printf("service %s: bare fetch in 512-byte reads, median of %d: %.1f ms (%zu bytes)\n", url.c_str(), rounds,
              Median(times), size);
  return size > 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 3 && std::string(argv[1]) == "--fetch") {
    return FetchAndReport(argv[2], static_cast<DWORD>(std::max(1, std::atoi(argv[3]))),
                          argc > 4 && std::string(argv[4]) == "ask");
  }
  CoInitialize(nullptr);
  PrintLoad("before");
  if (argc > 2 && std::string(argv[1]) == "--service") {
    return RunService(argv[2], argc > 3 ? std::max(1, std::atoi(argv[3])) : 15) ? 0 : 1;
  }
  int rounds = 15;
  std::wstring named, compared;
  bool queries = true, startUp = true;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--program" && i + 1 < argc) {
      named = Utf16FromCp936(argv[++i]);
    } else if (arg == "--compare" && i + 1 < argc) {
      compared = Utf16FromCp936(argv[++i]);
    } else if (arg == "--queries") {
      startUp = false;
    } else if (arg == "--start-up") {
      queries = false;
    } else {
      rounds = std::max(1, std::atoi(arg.c_str()));
    }
  }
  const std::wstring exe = ProgramUnderTest(named);
  const bool queriesDone = !queries || RunQueries(rounds, exe);
  const bool startUpDone = !startUp || RunStartUp(rounds, exe, compared);
  PrintLoad("after");
  return queriesDone && startUpDone ? 0 : 1;
}
