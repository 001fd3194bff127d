// 批量查询 through the real quorvane.exe: a keyword file picked in the system's Open dialog, the
// requests on the wire, the progress and the blocks in the view, 停止, closing mid-batch, the files
// that cannot run, and the one CSV export of every keyword's tables.
#include <gtest/gtest.h>

#include <cwctype>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "app/control_ids.h"
#include "app/test_hooks.h"
#include "e2e/driver.h"
#include "testsupport/loopback_server.h"
#include "win32/scoped.h"

using namespace e2e;

namespace {

const wchar_t kOpenTitle[] = L"批量查询：选择关键词列表";
const wchar_t kRefused[] = L"拒绝";     // the server hangs up without an answer
const wchar_t kNoBlock[] = L"空页";     // the page has three blocks
constexpr size_t kKeywords = 50;

// The 50 keywords in batch order: 47 numbered words, 手机, and the two that do not give a block.
std::vector<std::wstring> Keywords() {
  std::vector<std::wstring> words;
  for (int i = 1; i <= 47; ++i) words.push_back(L"词" + std::to_wstring(100 + i).substr(1));
  words.push_back(L"手机");
  words.push_back(kRefused);
  words.push_back(kNoBlock);
  return words;
}

// The file's lines: every keyword, with blanks, spaces around, repeats and an empty line among them.
std::wstring ListText(bool withUnholdable) {
  std::wstring text;
  const std::vector<std::wstring> words = Keywords();
  for (size_t i = 0; i < words.size(); ++i) {
    if (i == 3) text += L"\r\n   \r\n";
    if (i == 5) text += L"  " + words[0] + L"\t\r\n";       // a repeat, trimmed
    if (i == 9) text += L"\u3000" + words[2] + L"\u3000\n";  // full-width spaces, LF alone
    if (i == 20 && withUnholdable) text += L"表情\U0001F600\r\n";
    text += words[i] + L"\r\n";
  }
  return text;
}

std::string Bytes(const std::wstring& text, UINT codePage) {
  const int n = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::string Utf16(const std::wstring& text, bool bigEndian) {
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (wchar_t c : text) {
    const char high = static_cast<char>(c >> 8), low = static_cast<char>(c & 0xFF);
    out += bigEndian ? std::string{high, low} : std::string{low, high};
  }
  return out;
}

std::wstring FromUtf8(const std::string& bytes) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), out.data(), n);
  return out;
}

// A keyword's figure in its block: any number the CSV check can compute again.
int FigureOf(const std::wstring& keyword) {
  int n = 0;
  for (wchar_t c : keyword) n = (n * 31 + c) % 9973;
  return n;
}

std::string Page(const std::string& fourth, int blocks = 5) {
  std::string page = "<html><body>";
  for (int i = 1; i <= blocks; ++i) page += "<div id=\"main\">" + (i == 4 ? fourth : std::string("-")) + "</div>";
  return page + "</body></html>";
}

// Answers /word/<keyword>.html like the service: a table of the keyword and its figure, after
// `delayMs`; hangs up for 拒绝, and gives 空页 a page of three blocks.
struct KeywordServer {
  explicit KeywordServer(int delayMs)
      : server([delayMs](const loopback::Request& r) {
          const size_t from = r.requestLine.find("/word/"), to = r.requestLine.rfind(".html ");
          const std::string keyword = from != std::string::npos && to > from ? r.requestLine.substr(from + 6, to - from - 6) : "";
          const std::wstring wide = Utf16FromCp936(keyword);
          if (wide == kRefused) return loopback::Reply::HangUp();
          if (wide == kNoBlock) return loopback::Reply::WithBody(Page("<p>x</p>", 3));
          loopback::Reply reply = loopback::Reply::WithBody(
              Page("<table><tr><th>词语</th><th>词频</th></tr><tr><td>" + keyword + "</td><td>" +
                   std::to_string(FigureOf(wide)) + "</td></tr></table>"));
          reply.pieces.front().delayMs = delayMs;
          return reply;
        }) {}
  // The keywords of the requests so far, in order.
  std::vector<std::wstring> Asked() const {
    std::vector<std::wstring> keywords;
    for (const loopback::Request& r : server.Requests()) {
      const size_t from = r.requestLine.find("/word/"), to = r.requestLine.rfind(".html ");
      keywords.push_back(Utf16FromCp936(r.requestLine.substr(from + 6, to - from - 6)));
      EXPECT_EQ(r.requestLine.substr(0, 11), "POST /word/");
    }
    return keywords;
  }
  loopback::Server server;
};

struct BatchFixture {
  TempFolder files;
  KeywordServer service;
  Program program;
  HWND saveDialog = nullptr;

  explicit BatchFixture(int delayMs = 0)
      : service(delayMs),
        program(LaunchOptions{L"", {L"QUORVANE_TEST_SERVICE_BASE=" + Utf16FromCp936(service.server.Url("/word/"))}}) {}

  HWND view() const { return program.control(kWebView1); }
  std::wstring ViewText() const { return WindowText(view()); }
  bool Shows(const std::wstring& part, DWORD timeoutMs = 30000) const {
    return WaitUntil([&] { return ViewText().find(part) != std::wstring::npos; }, timeoutMs);
  }

  HWND WaitForDialog(const wchar_t* title) const { return e2e::WaitForDialog(program, title); }

  // Ctrl+O in the view, then the file's path typed into the Open dialog.
  void StartBatch(const std::wstring& path) {
    Bring(program.mainWindow());
    ClickWindow(view());
    PressKey('O', false, false, /*ctrl=*/true);
    const HWND dialog = WaitForDialog(kOpenTitle);
    ASSERT_TRUE(dialog) << "no Open dialog";
    ASSERT_TRUE(ChooseFileInDialog(dialog, path));
  }

  // How far the page says the batch is, or -1 when it shows no progress.
  int Progress() const {
    const std::wstring text = ViewText();
    const size_t at = text.find(L"批量查询 ");
    return at == std::wstring::npos ? -1 : _wtoi(text.c_str() + at + 5);
  }

  // Ctrl+S, then the path typed into the Save dialog; the file's text.
  std::wstring Export(const std::wstring& path) {
    Bring(program.mainWindow());
    ClickWindow(view());
    PressKey('S', false, false, /*ctrl=*/true);
    const HWND dialog = WaitForDialog(L"导出表格");
    EXPECT_TRUE(dialog) << "no Save dialog";
    EXPECT_TRUE(WaitUntil([&] { return WindowText(FocusedWindow(dialog)) == L"关键词数据.csv"; }));
    EXPECT_TRUE(ChooseFileInDialog(dialog, path));
    // The file takes its name only once it is whole.
    EXPECT_TRUE(WaitUntil([&] { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }, 10000));
    return FromUtf8(ReadFileBytes(path));
  }

  // The batch's results file in the temporary folder, while it is there.
  bool ResultsFileExists() const {
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    WIN32_FIND_DATAW data;
    const std::wstring pattern =
        std::wstring(temp) + L"quorvane-batch-" + std::to_wstring(program.processId()) + L"-*.tmp";
    ScopedFind find(FindFirstFileW(pattern.c_str(), &data));
    return find.valid();
  }
};

// The export's lines for the keywords, in batch order.
std::vector<std::wstring> ExpectedCsv(const std::vector<std::wstring>& keywords) {
  std::vector<std::wstring> lines = {L"\uFEFF关键词,,"};
  for (const std::wstring& k : keywords) {
    if (k == kRefused) {
      lines.push_back(k + L",失败：服务没有应答,");
    } else if (k == kNoBlock) {
      lines.push_back(k + L",无结果,");
    } else {
      lines.push_back(k + L",词语,词频");
      lines.push_back(k + L"," + k + L"," + std::to_wstring(FigureOf(k)));
    }
  }
  return lines;
}

std::vector<std::wstring> Lines(const std::wstring& text) {
  std::vector<std::wstring> lines;
  size_t from = 0;
  for (size_t end = text.find(L"\r\n"); end != std::wstring::npos; end = text.find(L"\r\n", from)) {
    lines.push_back(text.substr(from, end - from));
    from = end + 2;
  }
  EXPECT_EQ(from, text.size()) << "the last line has no CR LF";
  return lines;
}

TEST(BatchTest, EveryEncodingRunsTheSameFiftyKeywords) {
  struct Case {
    const wchar_t* name;
    std::string bytes;
    bool listsUnholdable;
  };
  const Case cases[] = {
      {L"utf8-bom.txt", "\xEF\xBB\xBF" + Bytes(ListText(true), CP_UTF8), true},
      {L"utf8.txt", Bytes(ListText(true), CP_UTF8), true},
      {L"utf16le.txt", Utf16(ListText(true), false), true},
      {L"utf16be.txt", Utf16(ListText(true), true), true},
      {L"gbk.csv", Bytes(ListText(false), 936), false},
  };
  const std::vector<std::wstring> keywords = Keywords();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(Bytes(c.name, CP_UTF8)));
    BatchFixture f(/*delayMs=*/20);
    const std::wstring path = f.files.file(c.name);
    ASSERT_TRUE(WriteFileBytes(path, c.bytes));
    f.StartBatch(path);
    // Mid-batch: the progress shows, 查询 is greyed, and the results file is there.
    ASSERT_TRUE(WaitUntil([&] { return f.Progress() > 0 && f.Progress() < 50; }, 30000)) << f.ViewText();
    EXPECT_FALSE(IsWindowEnabled(f.program.control(kQueryButton1)));
    EXPECT_TRUE(f.ResultsFileExists());
    const bool keepShots = c.listsUnholdable && c.bytes[0] == '\xEF';
    // What a user sees, kept beside the tests (build/bin/batch-*.bmp).
    if (keepShots) {
      EXPECT_TRUE(SaveWindowBitmap(f.program.mainWindow(), BinDirectory() + L"\\batch-running.bmp"));
    }
    ASSERT_TRUE(f.Shows(L"完成 50：成功 48，无结果 1，失败 1")) << f.ViewText();
    if (keepShots) {
      EXPECT_TRUE(SaveWindowBitmap(f.program.mainWindow(), BinDirectory() + L"\\batch-finished.bmp"));
    }
    EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(f.program.control(kQueryButton1)) != FALSE; }));
    // Each keyword once, in file order, with 查询's request.
    EXPECT_EQ(f.service.Asked(), keywords);
    const std::wstring text = f.ViewText();
    EXPECT_NE(text.find(L"50. 空页\r\n无结果"), std::wstring::npos);
    EXPECT_NE(text.find(L"49. 拒绝\r\n失败：服务没有应答"), std::wstring::npos);
    EXPECT_NE(text.find(L"48. 手机\r\n词语\t词频\r\n手机\t" + std::to_wstring(FigureOf(L"手机"))), std::wstring::npos);
    // The view holds the 20 newest blocks: 31 is the oldest shown.
    EXPECT_NE(text.find(L"31. 词31"), std::wstring::npos);
    EXPECT_EQ(text.find(L"30. 词30"), std::wstring::npos);
    EXPECT_EQ(text.find(L"跳过 1 个") != std::wstring::npos, c.listsUnholdable) << text.substr(0, 300);
    if (c.listsUnholdable) {
      EXPECT_NE(text.find(L"表情\U0001F600"), std::wstring::npos);
    }
  }
}

TEST(BatchTest, ExportWritesEveryKeywordsTablesIntoOneCsv) {
  BatchFixture f;
  const std::wstring list = f.files.file(L"list.txt");
  ASSERT_TRUE(WriteFileBytes(list, Bytes(ListText(false), CP_UTF8)));
  f.StartBatch(list);
  ASSERT_TRUE(f.Shows(L"完成 50：")) << f.ViewText();
  EXPECT_EQ(Lines(f.Export(f.files.file(L"out.csv"))), ExpectedCsv(Keywords()));
}

TEST(BatchTest, StopLinkEndsAfterTheCurrentRequestAndKeepsWhatIsDone) {
  BatchFixture f(/*delayMs=*/250);
  const std::wstring list = f.files.file(L"list.txt");
  ASSERT_TRUE(WriteFileBytes(list, Bytes(ListText(false), CP_UTF8)));
  f.StartBatch(list);
  ASSERT_TRUE(WaitUntil([&] { return f.Progress() >= 2; }, 30000)) << f.ViewText();
  // 停止 is the page's one link, drawn in the link colour at the start of the status line: a real
  // click on it, repeated while the page has not taken it (a redraw can come between).
  ASSERT_TRUE(WaitUntil(
      [&] {
        int w = 0, h = 0;
        const std::vector<COLORREF> pixels = WindowPixels(f.view(), &w, &h);
        for (int i = 0; i < w * h; ++i) {
          if (pixels[static_cast<size_t>(i)] == RGB(0, 0, 0xEE)) {
            const RECT rc = WindowRectOf(f.view());
            ClickAt(rc.left + i % w, rc.top + i / w);
            break;
          }
        }
        return WaitUntil([&] { return f.ViewText().find(L"已停止") != std::wstring::npos; }, 1500);
      },
      20000))
      << f.ViewText();
  const int done = _wtoi(f.ViewText().c_str() + f.ViewText().find(L"已停止 ") + 4);
  EXPECT_GT(done, 1);
  EXPECT_LT(done, 50);
  // Nothing was asked after the stop; the request under way finished and counts.
  EXPECT_EQ(f.service.server.RequestCount(), static_cast<size_t>(done));
  EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(f.program.control(kQueryButton1)) != FALSE; }));
  std::vector<std::wstring> asked = Keywords();
  asked.resize(static_cast<size_t>(done));
  EXPECT_EQ(Lines(f.Export(f.files.file(L"stopped.csv"))), ExpectedCsv(asked));
}

TEST(BatchTest, ClosingMidBatchEndsTheProgramAndRemovesTheResultsFile) {
  BatchFixture f(/*delayMs=*/300);
  const std::wstring list = f.files.file(L"list.txt");
  ASSERT_TRUE(WriteFileBytes(list, Bytes(ListText(false), CP_UTF8)));
  f.StartBatch(list);
  ASSERT_TRUE(WaitUntil([&] { return f.Progress() >= 1; }, 30000)) << f.ViewText();
  ASSERT_TRUE(f.ResultsFileExists());
  Bring(f.program.mainWindow());
  const DWORD closed = GetTickCount();
  PressKey(VK_ESCAPE);  // what the close button does
  ASSERT_TRUE(f.program.waitForExit(10000));
  std::printf("closed mid-batch: the program ended after %lu ms\n", GetTickCount() - closed);
  EXPECT_EQ(f.program.exitCode(), 0u);
  EXPECT_FALSE(f.ResultsFileExists());
  EXPECT_LT(f.service.server.RequestCount(), kKeywords);
}

// The view's scroll position, which only the program can read under Wine.
LONG ViewScrollPosition(const Program& program) {
  const int32_t request[2] = {kWebView1, 2};
  COPYDATASTRUCT data = {kTestHookControlQuery, sizeof(request), const_cast<int32_t*>(request)};
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(program.mainWindow(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL, 5000, &answer);
  return static_cast<LONG>(answer);
}

TEST(BatchTest, TheFirstTenThousandRunTheViewScrollsWhileItGrowsAndTheMenuStops) {
  BatchFixture f(/*delayMs=*/60);
  std::wstring text;
  for (int i = 1; i <= 10005; ++i) text += L"词" + std::to_wstring(100000 + i) + L"\n";
  const std::wstring list = f.files.file(L"long.txt");
  ASSERT_TRUE(WriteFileBytes(list, Bytes(text, CP_UTF8)));
  f.StartBatch(list);
  const HWND box = f.WaitForDialog(L"批量查询");
  ASSERT_TRUE(box);
  ASSERT_TRUE(WaitUntil([&] { return MessageBoxText(box).find(L"有 10005 个关键词") != std::wstring::npos; }))
      << MessageBoxText(box);
  EXPECT_NE(MessageBoxText(box).find(L"将查询前 10000 个"), std::wstring::npos);
  Bring(box);
  PressKey(VK_RETURN);
  ASSERT_TRUE(WaitUntil([&] { return f.Progress() >= 22; }, 30000)) << f.ViewText();
  EXPECT_NE(f.ViewText().find(L"批量查询 "), std::wstring::npos);
  EXPECT_NE(f.ViewText().find(L"/10000"), std::wstring::npos);
  // Scrolled to the oldest block shown, the view stays there while the page is rewritten.
  ClickWindow(f.view());
  PressKey(VK_END);
  ASSERT_TRUE(WaitUntil([&] { return ViewScrollPosition(f.program) > 0; }));
  const int before = f.Progress();
  ASSERT_TRUE(WaitUntil([&] { return f.Progress() >= before + 3; }, 30000));
  EXPECT_GT(ViewScrollPosition(f.program), 0);
  // 停止批量查询 in the right-click menu, by its access key.
  const RECT rc = WindowRectOf(f.view());
  ClickAt((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2, /*right=*/true);
  const HWND menu = f.program.waitForWindow([](HWND hwnd) { return ClassName(hwnd) == L"#32768" && IsWindowVisible(hwnd); });
  ASSERT_TRUE(menu);
  PressKey('T');
  ASSERT_TRUE(f.Shows(L"已停止 ")) << f.ViewText().substr(0, 200);
  const std::wstring shown = f.ViewText();
  const int done = _wtoi(shown.c_str() + shown.find(L"已停止 ") + 4);
  EXPECT_EQ(f.service.server.RequestCount(), static_cast<size_t>(done));
  EXPECT_NE(shown.find(L"/10000："), std::wstring::npos);
  EXPECT_NE(shown.find(L"其余 5 个未查询"), std::wstring::npos);
}

TEST(BatchTest, FilesThatCannotRunSayWhyAndChangeNothing) {
  BatchFixture f;
  const std::wstring empty = f.files.file(L"empty.txt"), blank = f.files.file(L"blank.csv"),
                     locked = f.files.file(L"locked.txt");
  ASSERT_TRUE(WriteFileBytes(empty, ""));
  ASSERT_TRUE(WriteFileBytes(blank, "\xEF\xBB\xBF \r\n,x\r\n\"\"\r\n"));
  ASSERT_TRUE(WriteFileBytes(locked, "词"));
  // Another program holds the file open for itself alone.
  ScopedFile holder(CreateFileW(locked.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(holder);
  struct Case {
    const std::wstring& path;
    const wchar_t* says;
  } cases[] = {{empty, L"没有可以查询的关键词"}, {blank, L"没有可以查询的关键词"}, {locked, L"无法读取关键词列表"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(Bytes(c.path, CP_UTF8)));
    f.StartBatch(c.path);
    const HWND box = f.WaitForDialog(L"批量查询");
    ASSERT_TRUE(box);
    ASSERT_TRUE(WaitUntil([&] { return MessageBoxText(box).find(c.says) != std::wstring::npos; })) << MessageBoxText(box);
    Bring(box);
    PressKey(VK_RETURN);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box); }));
    EXPECT_EQ(f.ViewText(), L"");
    EXPECT_TRUE(IsWindowEnabled(f.program.control(kQueryButton1)));
  }
  EXPECT_EQ(f.service.server.RequestCount(), 0u);
}

}  // namespace
