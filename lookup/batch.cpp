/*
 * Runs a batch lookup over a keyword list read from a file, one keyword after another on the main
 * thread, and plugs it into the web view through its menu, Ctrl+O, a stop link and table export.
 * RunBatchFromFile reads and parses the list, then Run opens the result file, resets the shared
 * BatchState and calls LookUp for each keyword, which fetches, cuts, appends one record to disk
 * and updates the page counters. Redraw rewrites the whole batch page from that state. Stop only
 * sets a flag that the loop checks between keywords; ExportAll later reads every record back from
 * the file.
 */
#include "lookup/batch.h"

#include <windows.h>
#include <commdlg.h>

#include <algorithm>
#include <vector>

#include "app/main_window.h"
#include "app/shell.h"
#include "browser/html_boxes.h"
#include "browser/table_export.h"
#include "browser/web_view_export.h"
#include "lookup/batch_page.h"
#include "lookup/batch_results.h"
#include "lookup/keyword_list.h"
#include "lookup/keyword_lookup.h"
#include "lookup/result_view.h"
#include "regex/com_object.h"
#include "trace/test_trace.h"
#include "win32/atomic_file.h"
#include "win32/scoped.h"
#include "win32/wide.h"

namespace {

enum BatchCommand : UINT { kStartCommand = 1101, kStopCommand = 1102 };
// Keywords that finish faster than this apart are shown together: laying out twenty blocks for
// every keyword would cost more than looking the keyword up.
constexpr ULONGLONG kRedrawIntervalMs = 200;
constexpr ULONGLONG kLargestListFile = 64ull << 20;
const wchar_t kBoxTitle[] = L"批量查询";

// Shared by every function here through State(); running and stopRequested are read between
// keywords and by the menu, link and export callbacks.
struct BatchState {
  bool running = false;
  bool stopRequested = false;
  BatchPageState page;
  BatchResultFile results;
  uint32_t columns = 1;  // the widest record's fields after the keyword
  ULONGLONG started = 0;
};

BatchState& State() {
  static BatchState state;
  return state;
}

// Text is code page 936; the page builder and the CSV fields take UTF-16.
std::u16string Utf16FromText(std::string_view text) {
  const std::wstring wide = WideFromCp936(text);
  return std::u16string(wide.begin(), wide.end());
}

std::string CsvField(std::string_view ansi) {
  std::string field;
  html::AppendCsvField(field, Utf16FromText(ansi));
  return field;
}

// Each network outcome maps to its own message; any other outcome gets the generic one, and
// kComplete never reaches here.
const char* FailureReason(HttpOutcome outcome) {
  switch (outcome) {
    case HttpOutcome::kNotSent: return "关键词无法放进请求地址";
    case HttpOutcome::kNoConnection: return "无法连接服务";
    case HttpOutcome::kNoAnswer: return "服务没有应答";
    case HttpOutcome::kTimedOut: return "等待超时";
    case HttpOutcome::kBrokenOff: return "传输中断";
    default: return "查询中断";
  }
}

void Redraw() {
  BatchState& s = State();
  if (!MainWindowHandle()) return;
  s.page.elapsedMs = static_cast<int64_t>(GetTickCount64() - s.started);
  ComObject document;
  GetViewDocument(WebViewHandle(), document);
  WriteDocument(document, Text(BatchPageHtml(s.page)));
  NoteViewShows(ViewPage::kBatch);
  TestTraceTime("batch drawn");
}

// One keyword: fetched and cut exactly as 查询 does it, kept on disk, shown among the newest.
bool LookUp(const std::string& keyword, size_t number) {
  // Returns false either when the last window closed during the fetch or when the record could not
  // be appended; Run tells these apart with LastWindowClosed.
  BatchState& s = State();
  HttpOutcome outcome = HttpOutcome::kComplete;
  const Text page = FetchKeywordPage(Text(keyword), &outcome);
  if (LastWindowClosed()) return false;

  BatchEntry entry;
  entry.number = number;
  entry.keyword = keyword;
  BatchRecord record;
  record.keywordField = CsvField(keyword);
  if (outcome != HttpOutcome::kComplete) {
    entry.outcome = record.outcome = BatchOutcome::kFailed;
    entry.text = FailureReason(outcome);
    record.reasonField = CsvField(std::string("失败：") + entry.text);
  } else {
    const Text block = CutMainBlock(page);
    // An empty cut block counts as no result rather than a failure; a non-empty block is also
    // parsed into tables for export.
    if (block.empty()) {
      entry.outcome = record.outcome = BatchOutcome::kNoResult;
      record.reasonField = CsvField("无结果");
    } else {
      entry.text = block.str();
      record.tables = html::TablesAsRecords(html::BuildPage(Utf16FromText(entry.text)));
    }
  }
  // The record goes to disk before any counter changes, so a failed write leaves done and the page
  // as they were.
  if (!s.results.Append(record)) return false;
  s.columns = std::max(s.columns, BatchRecordColumns(record));

  ++s.page.done;
  switch (entry.outcome) {
    case BatchOutcome::kFound: ++s.page.found; break;
    case BatchOutcome::kNoResult: ++s.page.noResult; break;
    case BatchOutcome::kFailed:
      ++s.page.failed;
      s.page.failedKeywords.push_back(keyword);
      break;
  }
  // Newest block first; once more than kBatchBlocksShown are held the oldest is dropped, so the
  // page stays bounded however long the list.
  s.page.newest.push_front(std::move(entry));
  if (s.page.newest.size() > kBatchBlocksShown) s.page.newest.pop_back();
  return true;
}

void Run(const KeywordList& list) {
  BatchState& s = State();
  // If the result file cannot be opened the batch never starts and the previous state is left
  // untouched.
  if (!s.results.Open()) {
    MessageBoxW(MainWindowHandle(), L"无法在临时文件夹中建立保存结果的文件，批量查询没有开始。", kBoxTitle, MB_OK | MB_ICONERROR);
    return;
  }
  s.running = true;
  s.stopRequested = false;
  s.columns = 1;
  s.page = BatchPageState{};
  s.page.total = list.keywords.size();
  s.page.skipped = list.skipped;
  s.page.dropped = list.dropped;
  // A link in a page cannot stop a batch: the 停止 link's address holds a number of this batch.
  s.page.stopAddress = "quorvane:batch-stop/" + std::to_string(GetTickCount64() ^ GetCurrentProcessId());
  s.started = GetTickCount64();
  SetQueryButtonDisabled(1);
  // The page is rewritten as the batch goes on; the user can scroll down to older blocks meanwhile.
  WebViewKeepScrollPosition(WebViewHandle(), true);
  TestTraceTime("batch started");

  bool writeFailed = false;
  ULONGLONG lastDrawn = 0;
  for (size_t i = 0; i < list.keywords.size(); ++i) {
    // Checked before each keyword, so a stop takes effect only after the lookup in progress ends.
    if (s.stopRequested || LastWindowClosed()) break;
    s.page.current = list.keywords[i];
    // The first keyword is drawn before its fetch, so the page appears at once rather than after
    // the first lookup.
    if (i == 0) Redraw();
    if (!LookUp(list.keywords[i], i + 1)) {
      // LookUp's false counts as a write failure only while the window is still open.
      writeFailed = !LastWindowClosed();
      break;
    }
    s.page.current = i + 1 < list.keywords.size() ? list.keywords[i + 1] : std::string();
    const ULONGLONG now = GetTickCount64();
    // Redraws only once 200 ms have passed since the last draw; with keywords taking 50 ms each,
    // about every fourth one is drawn.
    if (now - lastDrawn >= kRedrawIntervalMs) {
      Redraw();
      lastDrawn = now;
    }
  }

  s.running = false;
  TestTraceTime("batch ended");
  // The window was closed: nothing is left to show, and the program ends once this returns.
  if (LastWindowClosed() || !MainWindowHandle()) return;
  s.page.current.clear();
  // Finished only if every keyword was looked up; a stop request or a write failure leaves the
  // phase at kStopped.
  s.page.phase = s.page.done == s.page.total ? BatchPhase::kFinished : BatchPhase::kStopped;
  Redraw();
  WebViewKeepScrollPosition(WebViewHandle(), false);
  SetQueryButtonDisabled(0);
  if (writeFailed) {
    MessageBoxW(MainWindowHandle(), L"无法把结果写入临时文件（磁盘可能已满），批量查询已停止。已完成的结果仍可导出。",
                kBoxTitle, MB_OK | MB_ICONWARNING);
  }
}

// The file's bytes; false (with the reason) when it cannot be read whole.
bool ReadListFile(const std::wstring& path, std::string& bytes, std::wstring& reason) {
  switch (const DWORD error = ReadFileWhole(path, kLargestListFile, bytes)) {
    case 0: return true;
    case ERROR_FILE_TOO_LARGE: reason = L"文件太大：关键词列表最多 64 MB。"; return false;
    default: reason = L"无法读取文件（错误代码 " + std::to_wstring(error) + L"）。"; return false;
  }
}

bool EndsWithNoCase(const std::wstring& s, const wchar_t* suffix) {
  const size_t n = wcslen(suffix);
  return s.size() >= n && lstrcmpiW(s.c_str() + s.size() - n, suffix) == 0;
}

void ChooseFileAndRun() {
  // Rechecked here because this task runs later than the menu command that posted it.
  if (BatchRunning() || QueryRunning() || !MainWindowHandle()) return;
  std::vector<wchar_t> file(32768, L'\0');
  OPENFILENAMEW ofn = {};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = MainWindowHandle();
  ofn.lpstrFilter = L"关键词列表 (*.txt;*.csv)\0*.txt;*.csv\0所有文件 (*.*)\0*.*\0";
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrTitle = L"批量查询：选择关键词列表";
  ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!GetOpenFileNameW(&ofn)) return;  // cancelled
  RunBatchFromFile(file.data());
}

void RedrawTask() {
  if (State().running) Redraw();
}

void Stop() {
  BatchState& s = State();
  if (!s.running || s.stopRequested) return;
  s.stopRequested = true;
  s.page.phase = BatchPhase::kStopping;
  // The Stopping phase is drawn by a posted main-window task, not from inside this call.
  PostMainWindowTask(RedrawTask);
}

std::vector<WebViewMenuItem> MenuItems() {
  std::vector<WebViewMenuItem> items;
  items.push_back({kStartCommand, L"批量查询(&B)…\tCtrl+O", !BatchRunning() && !QueryRunning()});
  if (BatchRunning()) items.push_back({kStopCommand, L"停止批量查询(&T)", !State().stopRequested});
  return items;
}

void Command(UINT command) {
  if (command == kStartCommand) PostMainWindowTask(ChooseFileAndRun);
  if (command == kStopCommand) Stop();
}

UINT CtrlKeyCommand(WPARAM key) { return key == 'O' ? static_cast<UINT>(kStartCommand) : 0u; }

void ProgramLink(const std::wstring& address) {
  const std::string& stop = State().page.stopAddress;
  // Only the current batch's exact stop address stops it; the ASCII address is widened unit by
  // unit for the comparison.
  if (State().running && address == std::wstring(stop.begin(), stop.end())) Stop();
}

WebViewExport ExportMode() {
  if (BatchRunning()) return WebViewExport::kNothing;
  // While the batch page is shown and results exist, tables come from the result file, since the
  // page holds only the newest blocks.
  if (State().results.IsOpen() && ShownViewPage() == ViewPage::kBatch) return WebViewExport::kByProgram;
  return WebViewExport::kShownPage;
}

void ExportAll(HWND owner) {
  BatchState& s = State();
  std::string csv = BatchCsvHeader(s.columns);
  // ForEach must read every record back; on any failure no partial CSV is saved.
  const bool whole = s.results.ForEach([&](const BatchRecord& record) { AppendBatchCsvLines(csv, record, s.columns); });
  if (!whole) {
    MessageBoxW(owner, L"无法读回批量查询的结果（临时文件已损坏或无法读取），表格没有导出。", L"导出表格", MB_OK | MB_ICONERROR);
    return;
  }
  SaveCsvWithDialog(owner, csv);
}

}  // namespace

bool BatchRunning() { return State().running; }

void RunBatchFromFile(const std::wstring& path) {
  if (BatchRunning() || QueryRunning()) return;
  std::string bytes;
  std::wstring reason;
  if (!ReadListFile(path, bytes, reason)) {
    MessageBoxW(MainWindowHandle(), (L"无法读取关键词列表：\n" + path + L"\n\n" + reason).c_str(), kBoxTitle,
                MB_OK | MB_ICONERROR);
    return;
  }
  const KeywordFileKind kind = EndsWithNoCase(path, L".csv") ? KeywordFileKind::kCsv : KeywordFileKind::kText;
  const KeywordList list = ReadKeywordList(bytes, kind, SystemCp936Codec());
  // An empty list ends here with a note that counts the lines skipped for characters outside GBK.
  if (list.keywords.empty()) {
    std::wstring text = L"关键词列表中没有可以查询的关键词：\n" + path;
    if (!list.skipped.empty()) {
      text += L"\n\n" + std::to_wstring(list.skipped.size()) + L" 行含有无法查询的字符（简体中文编码 GBK 之外的字符）。";
    }
    MessageBoxW(MainWindowHandle(), text.c_str(), kBoxTitle, MB_OK | MB_ICONINFORMATION);
    return;
  }
  if (list.dropped > 0) {
    // The count shown is kept plus dropped, the full number of keywords found in the file.
    const std::wstring text = L"关键词列表中有 " + std::to_wstring(list.keywords.size() + list.dropped) +
                              L" 个关键词，一次最多查询 " + std::to_wstring(kMaxBatchKeywords) + L" 个。\n\n将查询前 " +
                              std::to_wstring(kMaxBatchKeywords) + L" 个，其余的不查询。";
    MessageBoxW(MainWindowHandle(), text.c_str(), kBoxTitle, MB_OK | MB_ICONINFORMATION);
    // The message box runs its own message loop, so the window may have closed before it returns.
    if (!MainWindowHandle() || LastWindowClosed()) return;
  }
  Run(list);
}

void DiscardBatchResults() { State().results.Close(); }

WebViewHost BatchViewHost() {
  WebViewHost host;
  host.menuItems = MenuItems;
  host.command = Command;
  host.ctrlKeyCommand = CtrlKeyCommand;
  host.programLink = ProgramLink;
  host.exportMode = ExportMode;
  host.exportTables = ExportAll;
  return host;
}
