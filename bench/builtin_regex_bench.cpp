// The built-in engine against the system's VBScript.RegExp, both through the same automation calls on a
// BSTR subject: the keyword query's pattern over pages of 1, 5 and 20 MB (fourth block near the end,
// reading Item(3).Value), then five other patterns over the 5 MB page; then how long a runaway
// pattern's call takes to fail on its step budget; then the peak memory of the 20 MB query case per
// engine, each measured in a child process of its own.
//   builtin_regex_bench.exe                      all figures
//   builtin_regex_bench.exe --memory ENGINE      (internal) one 20 MB case, prints the figures
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "regex/regex_automation.h"

namespace {

const wchar_t kQuery[] = LR"(<div id=\"main\">[\s\S]*?</div>)";

Variant Bstr(const std::wstring& text) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return Variant::Attach(v);
}

// A result page of `megabytes` of UTF-16: three blocks, rows of filler, the fourth and fifth block in
// the last kilobyte. Written straight into the BSTR, so that making it takes no more than its size.
Variant Page(size_t megabytes) {
  const size_t units = (megabytes << 20) / 2;
  const auto block = [](int n) { return L"<div id=\"main\"><b>块 " + std::to_wstring(n) + L"</b> 关键词</div>\r\n"; };
  const std::wstring head = L"<html><body>\r\n" + block(1) + block(2) + block(3);
  const std::wstring row = L"<p class=\"row\">关键词 Filler 12345 user.name@example.com <i>x</i></p>\r\n";
  const std::wstring tail = block(4) + L"<p>end</p>\r\n" + block(5) + L"</body></html>";
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocStringLen(nullptr, static_cast<UINT>(units));
  Variant page = Variant::Attach(v);
  wchar_t* out = page.get().bstrVal;
  size_t at = 0;
  const auto put = [&](const std::wstring& piece) {
    std::copy(piece.begin(), piece.end(), out + at);
    at += piece.size();
  };
  put(head);
  while (at + row.size() + tail.size() + 256 <= units) put(row);
  std::fill(out + at, out + units - tail.size(), L' ');
  at = units - tail.size();
  put(tail);
  return page;
}

struct Run {
  int32_t count = -1;
  size_t fourth = 0;  // length of Item(3).Value
};

Run Execute(const char* engineName, const wchar_t* pattern, bool ignoreCase, const Variant& subject) {
  ComObject engine = CreateRegexEngine(engineName);
  engine.WriteProperty(L"IgnoreCase", ignoreCase);
  engine.WriteProperty(L"Multiline", true);
  engine.WriteProperty(L"Global", true);
  engine.WriteProperty(L"Pattern", Bstr(pattern));
  const ComObject matches = engine.CallObject(L"Execute", {subject});
  Run run;
  if (matches.IsEmpty()) return run;
  run.count = static_cast<int32_t>(matches.ReadNumber(L"Count"));
  const Variant value = matches.ReadObject(L"Item", {int32_t{3}}).ReadVariant(L"Value");
  run.fourth = value.type() == VT_BSTR ? SysStringLen(value.get().bstrVal) : 0;
  return run;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The best of `runs` for each engine, alternating so that both see the same machine.
void Compare(const char* label, const wchar_t* pattern, bool ignoreCase, const Variant& subject, int runs,
             bool systemToo = true) {
  double best[2] = {1e9, 1e9};
  Run result[2];
  const char* engines[2] = {"builtin", "system"};
  for (int i = 0; i < runs; ++i) {
    for (int e = 0; e < (systemToo ? 2 : 1); ++e) {
      const auto start = std::chrono::steady_clock::now();
      result[e] = Execute(engines[e], pattern, ignoreCase, subject);
      best[e] = std::min(best[e], Seconds(start));
    }
  }
  if (!systemToo) {
    std::printf("%-26s %10.4f %10s %9s %9d  (system not run: it fails on empty matches under Global)\n", label,
                best[0], "-", "-", result[0].count);
    return;
  }
  const bool same = result[0].count == result[1].count && result[0].fourth == result[1].fourth;
  std::printf("%-26s %10.4f %10.4f %8.2fx %9d%s\n", label, best[0], best[1], best[0] / best[1], result[0].count,
              same ? "" : "  (ENGINES DISAGREE)");
}

PROCESS_MEMORY_COUNTERS_EX MemoryNow() {
  PROCESS_MEMORY_COUNTERS_EX c{};
  c.cb = sizeof(c);
  GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&c), sizeof(c));
  return c;
}

// One 20 MB query case in this process: prints the subject's bytes (UTF-16), the growth of the peak
// working set above the base once the subject exists, and the number of matches.
int MeasureMemory(const char* engine) {
  Execute(engine, kQuery, true, Bstr(L"<div id=\"main\">x</div>"));  // code and COM set-up in the base
  const Variant subject = Page(20);
  const PROCESS_MEMORY_COUNTERS_EX base = MemoryNow();
  const Run run = Execute(engine, kQuery, true, subject);
  const PROCESS_MEMORY_COUNTERS_EX peak = MemoryNow();
  std::printf("%u %lld %d\n", SysStringByteLen(subject.get().bstrVal),
              static_cast<long long>(peak.PeakWorkingSetSize) - static_cast<long long>(base.WorkingSetSize), run.count);
  return 0;
}

// Runs this program for one memory case; the ratio of the peak's growth to the subject.
bool ChildMemory(const char* engine, double* ratio) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  // cmd /c takes the whole line in quotes when the program's path is quoted.
  const std::wstring command = L"\"\"" + std::wstring(self) + L"\" --memory " +
                               (std::strcmp(engine, "system") ? L"builtin" : L"system") + L"\"";
  std::unique_ptr<FILE, int (*)(FILE*)> child(_wpopen(command.c_str(), L"r"), _pclose);
  double subject = 0, growth = 0, count = 0;
  if (!child || std::fscanf(child.get(), "%lf %lf %lf", &subject, &growth, &count) != 3 || subject == 0 || count < 4) {
    return false;
  }
  *ratio = growth / subject;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const ComLibrary com;
  if (argc >= 3 && std::strcmp(argv[1], "--memory") == 0) return MeasureMemory(argv[2]);

  std::printf("Execute (Global, Multiline) + Count + Item(3).Value, best of several runs\n");
  std::printf("%-26s %10s %10s %9s %9s\n", "case", "builtin[s]", "system[s]", "ratio", "matches");
  for (size_t mb : {1u, 5u, 20u}) {
    const Variant page = Page(mb);
    const std::string label = "query pattern, " + std::to_string(mb) + " MB";
    Compare(label.c_str(), kQuery, true, page, mb >= 20 ? 2 : 5);
  }
  std::printf("goal: builtin/system <= 0.25x at 5 MB on the query pattern\n\n");

  const Variant page = Page(5);
  Compare("class-heavy (e-mail)", LR"([A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,4})", false, page, 3);
  Compare("alternation", L"关键词|Filler|row|end", false, page, 3);
  Compare("back-reference", LR"(<(\w+)[^>]*>[^<]*</\1>)", false, page, 3);
  Compare("case-insensitive word", LR"(\bfiller\b)", true, page, 3);
  Compare("many empty matches", LR"(\d*)", false, page, 3, false);
  std::printf("(5 MB page)\n\n");

  // A pattern that backtracks without end: the call's step budget ends it. The system's engine is not
  // run (it would take minutes).
  {
    ComObject engine = CreateRegexEngine("builtin");
    engine.WriteProperty(L"Pattern", Bstr(L"(a*)*b"));
    const auto start = std::chrono::steady_clock::now();
    const bool failed = engine.CallObject(L"Execute", {Bstr(std::wstring(40, L'a'))}).IsEmpty();
    std::printf("runaway (a*)*b on 40 a's: the call %s after %.3f s\n", failed ? "failed" : "DID NOT FAIL",
                Seconds(start));
    std::printf("goal: fails within about 1 s\n\n");
  }

  std::printf("peak working set growth during the 20 MB query case, as a multiple of the UTF-16 subject\n");
  for (const char* engine : {"builtin", "system"}) {
    double ratio = 0;
    if (ChildMemory(engine, &ratio)) std::printf("%-8s %6.2fx\n", engine, ratio);
    else std::printf("%-8s measurement failed\n", engine);
  }
  std::printf("goal: builtin <= 2.00x\n");
  return 0;
}
