// 批量查询 on the real quorvane.exe (test-hook build, without debug information) against a web server
// outside Wine (bench/page_server.py) that answers every keyword with the same result page of the
// size the keyword service gives (about 12 KB, a 50-row table in the fourth block):
//   - a single query's wait: the click on 查询 to the view's first paint after the block is written,
//     median of the rounds, in the same program just before the batch;
//   - the batch: 10 000 keywords from a file picked in the Open dialog, the time per keyword (the
//     program's trace from the batch's start to its end, divided by the keywords). Goal: at most 1.2
//     times the single query's wait.
//   - the program's resident memory (read from the host's /proc) when the batch has done 1 000
//     keywords and when it has done all. Goal: it grows by at most 32 MB in between.
//   - the results file in the temporary folder: there during the batch, gone once the program has
//     ended (closed with Esc, as a user closes it).
//   tools/winrun build/bin/batch_bench.exe [keywords] [single-query rounds]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/control_ids.h"
#include "bench/bench_support.h"
#include "e2e/driver.h"
#include "win32/scoped.h"

using namespace e2e;

namespace {

// A result page as the keyword service writes one: five main blocks, the fourth with the keyword's
// figures and a table of 50 related words with links.
std::string ResultPage() {
  std::string block =
      "<h2>\xA1\xB0\xB9\xD8\xBC\xFC\xB4\xCA\xA1\xB1\xB5\xC4\xB4\xCA\xC6\xB5\xCD\xB3\xBC\xC6</h2>\n"
      "<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\">\n"
      "<tr><th>w</th><th>f</th><th>r</th><th>m</th><th>p</th><th>idf</th></tr>\n"
      "<tr><td><b>\xB9\xD8\xBC\xFC\xB4\xCA</b></td><td align=\"right\">4789</td><td align=\"right\">1837</td>"
      "<td align=\"right\">79.68</td><td>\xC3\xFB\xB4\xCA</td><td align=\"right\">6.17</td></tr>\n</table>\n"
      "<h3>\xB0\xFC\xBA\xAC</h3>\n<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\">\n"
      "<tr><th>n</th><th>w</th><th>f</th><th>r</th><th>m</th><th>p</th><th>idf</th></tr>\n";
  for (int i = 1; i <= 50; ++i) {
    const std::string n = std::to_string(i);
    block += "<tr><td align=\"right\">" + n + "</td><td><a href=\"/word/%B9%D8%BC%FC%B4%CA" + n +
             ".html\">\xB9\xD8\xBC\xFC\xB4\xCA" + n + "</a></td><td align=\"right\">" + std::to_string(1000 - i * 7) +
             "</td><td align=\"right\">" + std::to_string(40000 + i * 31) + "</td><td align=\"right\">0." + n +
             "</td><td>\xC3\xFB\xB4\xCA</td><td align=\"right\">11.60</td></tr>\n";
  }
  block += "</table>\n<p>jieba, MIT</p>\n";
  std::string page = "<html><head><title>k</title></head><body>\n";
  for (int i = 1; i <= 5; ++i) page += "<div id=\"main\">" + (i == 4 ? block : "<p>-</p>") + "</div>\n";
  return page + "</body></html>\n";
}

// The host's process id of the Wine process whose command line holds `part`, or empty.
std::wstring HostProcessOf(const std::wstring& part) {
  WIN32_FIND_DATAW data;
  ScopedFind find(FindFirstFileW(L"Z:\\proc\\*", &data));
  if (!find) return {};
  do {
    const std::wstring name = data.cFileName;
    if (name.empty() || name.find_first_not_of(L"0123456789") != std::wstring::npos) continue;
    std::string line = ReadFileBytes(L"Z:\\proc\\" + name + L"\\cmdline");
    for (char& c : line) c = c == '\0' ? ' ' : c;
    if (Utf16FromCp936(line).find(part) != std::wstring::npos) return name;
  } while (FindNextFileW(find.get(), &data));
  return {};
}

// A "Vm...:" figure of the host process's status, in MB; -1 when it cannot be read.
double StatusMb(const std::wstring& hostProcess, const char* field) {
  const std::string status = ReadFileBytes(L"Z:\\proc\\" + hostProcess + L"\\status");
  const size_t at = status.find(field);
  return at == std::string::npos ? -1 : std::atof(status.c_str() + at + std::strlen(field)) / 1024.0;
}

bool ResultsFileExists(DWORD processId) {
  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, temp);
  WIN32_FIND_DATAW data;
  ScopedFind find(FindFirstFileW(
      (std::wstring(temp) + L"quorvane-batch-" + std::to_wstring(processId) + L"-*.tmp").c_str(), &data));
  return find.valid();
}

// The counter of the n-th (from 0) trace event named `name`, and of the first `after` event that
// follows it; 0 when not there yet.
long long EventAt(const std::vector<TraceEvent>& events, const std::string& name, int n, const char* after = nullptr,
                  long long* afterAt = nullptr) {
  int seen = -1;
  for (size_t i = 0; i < events.size(); ++i) {
    if (events[i].name != name || ++seen != n) continue;
    if (!after) return events[i].at;
    for (size_t j = i + 1; j < events.size(); ++j) {
      if (events[j].name == after) {
        *afterAt = events[j].at;
        return events[i].at;
      }
    }
    return 0;
  }
  return 0;
}

int Progress(HWND view) {
  const std::wstring text = WindowText(view);
  const size_t at = text.find(L"批量查询 ");
  return at == std::wstring::npos ? -1 : _wtoi(text.c_str() + at + 5);
}

}  // namespace

int main(int argc, char** argv) {
  const int keywords = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;
  PrintLoad("before");
  const PageServer server({{"_every", ResultPage()}});
  if (server.base().empty()) {
    std::printf("batch_bench: bench/page_server.py did not start (python3 at /usr/bin/python3 is needed)\n");
    return 1;
  }
  TempFolder folder;
  if (!CopyFileW(StrippedCopy(L"quorvane.exe").c_str(), folder.file(L"quorvane.exe").c_str(), FALSE)) {
    std::printf("batch_bench: cannot copy the program\n");
    return 1;
  }
  std::string list = "\xEF\xBB\xBF";
  for (int i = 1; i <= keywords; ++i) list += "\xE5\x85\xB3\xE9\x94\xAE\xE8\xAF\x8D" + std::to_string(100000 + i) + "\r\n";
  const std::wstring listPath = folder.file(L"keywords.txt"), trace = folder.file(L"trace.txt");
  if (!WriteFileBytes(listPath, list)) return 1;
  Program program(LaunchOptions{folder.path(), {L"QUORVANE_TEST_SERVICE_BASE=" + Utf16FromCp936(server.base() + "/word/"),
                                                L"QUORVANE_TIMING=" + trace}});
  if (!program.mainWindow()) {
    std::printf("batch_bench: quorvane.exe did not show its window\n");
    return 1;
  }
  const std::wstring hostProcess = HostProcessOf(folder.path().substr(folder.path().find_last_of(L'\\') + 1));
  const HWND button = program.control(kQueryButton1), view = program.control(kWebView1);
  Bring(program.mainWindow());

  // Single queries, each a keyword of its own.
  std::vector<double> single;
  for (int i = 0; i < rounds; ++i) {
    SetWindowTextW(program.control(kEditBox1), (L"单次" + std::to_wstring(i)).c_str());
    const long long clicked = ClickTimed(button);
    long long painted = 0;
    WaitUntil([&] { return EventAt(ReadTrace(trace), "query written", i, "view painted", &painted) != 0; }, 20000);
    WaitUntil([&] { return IsWindowEnabled(button) != FALSE; }, 20000);
    if (painted) single.push_back(Ms(painted - clicked));
  }

  // The batch, from the Open dialog.
  ClickWindow(view);
  PressKey('O', false, false, /*ctrl=*/true);
  const HWND dialog = program.waitForWindow(
      [&](HWND hwnd) { return ClassName(hwnd) == L"#32770" && WindowText(hwnd) == L"批量查询：选择关键词列表"; }, 10000);
  if (!dialog) {
    std::printf("batch_bench: no Open dialog\n");
    return 1;
  }
  WaitUntil([&] { return GetForegroundWindow() == dialog; });
  TypeText(listPath);
  PressKey(VK_RETURN);
  double rssAt1000 = -1;
  bool fileSeen = false;
  const DWORD deadline = GetTickCount() + 3600 * 1000;
  bool finished = false;
  while (!finished && static_cast<LONG>(GetTickCount() - deadline) < 0 && program.running()) {
    Sleep(200);
    fileSeen = fileSeen || ResultsFileExists(program.processId());
    const int done = Progress(view);
    if (rssAt1000 < 0 && done >= 1000) rssAt1000 = StatusMb(hostProcess, "VmRSS:");
    finished = WindowText(view).find(L"完成 " + std::to_wstring(keywords)) != std::wstring::npos;
  }
  const double rssAtEnd = StatusMb(hostProcess, "VmRSS:"), peak = StatusMb(hostProcess, "VmHWM:");
  const std::vector<TraceEvent> events = ReadTrace(trace);
  const long long started = EventAt(events, "batch started", 0), ended = EventAt(events, "batch ended", 0);

  Bring(program.mainWindow());
  PressKey(VK_ESCAPE);
  const bool exited = program.waitForExit(20000);
  const bool fileGone = !ResultsFileExists(program.processId());

  const double perKeyword = started && ended ? Ms(ended - started) / keywords : 0;
  const double singleWait = Median(single);
  std::printf("batch of %d keywords, a result page of %zu bytes each\n", keywords, ResultPage().size());
  std::printf("  single query's wait, click to painted, median of %zu: %.1f ms\n", single.size(), singleWait);
  std::printf("  batch: %.1f s in all, %.2f ms per keyword, ratio to the single query %.2f (goal <= 1.2)%s\n",
              Ms(ended - started) / 1000, perKeyword, singleWait > 0 ? perKeyword / singleWait : 0,
              finished ? "" : "  (did not finish)");
  std::printf("  resident memory: %.1f MB after 1 000 keywords, %.1f MB after all, growth %.1f MB (goal <= 32); "
              "peak %.1f MB\n", rssAt1000, rssAtEnd, rssAtEnd - rssAt1000, peak);
  std::printf("  results file: %s during the batch, %s after the program ended (exit %s, code %lu)\n",
              fileSeen ? "there" : "NOT SEEN", fileGone ? "gone" : "STILL THERE", exited ? "seen" : "NOT SEEN",
              exited ? program.exitCode() : 0ul);
  PrintLoad("after");
  return finished && exited && fileGone && started && ended ? 0 : 1;
}
