// 导出表格 through the real quorvane.exe: the view's menu and Ctrl+S, the system's Save dialog, the
// file's bytes, and files that cannot be written.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/control_ids.h"
#include "e2e/driver.h"
#include "testsupport/loopback_server.h"

using namespace e2e;

namespace {


// Spans, quotes, commas, a line break in a cell and CJK; then a second table.
const char kTables[] =
    "<table border=1><tr><th>关键词</th><th colspan=2>指数, \"PC\"</th></tr>"
    "<tr><td rowspan=2>手机</td><td>1,234</td><td>说 \"好\"</td></tr>"
    "<tr><td>5</td><td>a<br>b</td></tr></table><table><tr><td>二</td></tr></table>";
const wchar_t kExpected[] =
    L"\uFEFF关键词,\"指数, \"\"PC\"\"\",\r\n手机,\"1,234\",\"说 \"\"好\"\"\"\r\n,5,\"a\nb\"\r\n\r\n二\r\n";

std::string Utf8(const std::wstring& s) {
  std::string out(WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr), '\0');
  WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), static_cast<int>(out.size()), nullptr, nullptr);
  return out;
}

std::string Page(const std::string& fourth) {
  std::string page = "<html><body>";
  for (int i = 1; i <= 4; ++i) page += "<div id=\"main\">" + (i == 4 ? fourth : std::string("-")) + "</div>";
  return page + "</body></html>";
}

std::wstring DocumentsFile(const wchar_t* name) {
  wchar_t documents[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, documents);
  return std::wstring(documents) + L"\\" + name;
}

// The default file in the user's Documents (under Wine the home folder): a file already there is
// moved aside for the test and put back afterwards.
class DefaultTarget {
 public:
  DefaultTarget() : path_(DocumentsFile(L"关键词数据.csv")), aside_(path_ + L".before-test") {
    moved_ = MoveFileExW(path_.c_str(), aside_.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
  }
  ~DefaultTarget() {
    DeleteFileW(path_.c_str());
    if (moved_) MoveFileW(aside_.c_str(), path_.c_str());
  }
  DefaultTarget(const DefaultTarget&) = delete;
  DefaultTarget& operator=(const DefaultTarget&) = delete;
  const std::wstring& path() const { return path_; }

 private:
  std::wstring path_, aside_;
  bool moved_ = false;
};

bool WriteNewFile(const std::wstring& path, const std::string& bytes) {
  ScopedFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
  DWORD written = 0;
  return file && WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

std::vector<std::wstring> FilesIn(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data;
  ScopedFind find(FindFirstFileW((folder + L"\\*").c_str(), &data));
  if (!find) return names;
  do {
    std::wstring name = data.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(find.get(), &data));
  return names;
}

struct ExportFixture {
  loopback::Server server;
  Program program;
  HWND saveDialog = nullptr;

  explicit ExportFixture(const std::string& block = kTables)
      : server(loopback::Reply::WithBody(Page(block))),
        program(LaunchOptions{L"", {L"QUORVANE_TEST_SERVICE_BASE=" + Utf16FromCp936(server.Url("/word/"))}}) {
    Bring(program.mainWindow());
    ClickWindow(program.control(kEditBox1));
    TypeText(L"k");
    ClickWindow(program.control(kQueryButton1));
    EXPECT_TRUE(WaitUntil([&] { return WindowText(view()).find(L"a\r\nb") != std::wstring::npos || block != kTables; }));
    EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(program.control(kQueryButton1)) != FALSE; }));
  }
  HWND view() const { return program.control(kWebView1); }

  bool IsDialog(HWND hwnd, const wchar_t* title) const {
    return hwnd != program.mainWindow() && hwnd != saveDialog && IsWindowVisible(hwnd) &&
           ClassName(hwnd) == L"#32770" && (!title || WindowText(hwnd) == title);
  }
  HWND WaitForDialog(const wchar_t* title = nullptr) {
    return program.waitForWindow([&](HWND hwnd) { return IsDialog(hwnd, title); }, 10000);
  }
  // A message box, once its text is in place (the dialog's "replace it?" question, or ours).
  HWND WaitForMessageBox(const wchar_t* title = nullptr) {
    return program.waitForWindow([&](HWND hwnd) { return IsDialog(hwnd, title) && !MessageBoxText(hwnd).empty(); }, 10000);
  }
  // Answers the Save dialog's question whether to replace the existing file: Yes.
  void ConfirmReplace() {
    HWND confirm = WaitForMessageBox();
    ASSERT_TRUE(confirm);
    Bring(confirm);
    PressKey('Y');
  }

  // The view's context menu, opened by a real right-click; null when it does not open.
  HWND OpenMenu() {
    const RECT rc = WindowRectOf(view());
    ClickAt((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2, /*right=*/true);
    return program.waitForWindow([](HWND hwnd) { return ClassName(hwnd) == L"#32768" && IsWindowVisible(hwnd); });
  }
  // The menu's item 导出表格 by its access key.
  void ExportFromMenu() {
    ASSERT_TRUE(OpenMenu());
    PressKey('E');
  }
  void ExportWithKeys() {
    ClickWindow(view());
    PressKey('S', false, false, /*ctrl=*/true);
  }
  // The Save dialog, opened; its file name box has the focus and holds the default name.
  void ExpectSaveDialog() {
    saveDialog = WaitForDialog(L"导出表格");
    ASSERT_TRUE(saveDialog);
    EXPECT_TRUE(WaitUntil([&] { return WindowText(FocusedWindow(saveDialog)) == L"关键词数据.csv"; }))
        << WindowText(FocusedWindow(saveDialog));
  }
  void TypeFileNameAndSave(const std::wstring& path) {
    PressKey(VK_END);
    PressKey(VK_HOME, /*shift=*/true);
    TypeText(path);
    PressKey(VK_RETURN);
  }
  bool WaitForSaveDialogToClose() {
    return WaitUntil([&] { return !IsWindow(saveDialog) || !IsWindowVisible(saveDialog); }, 10000);
  }
};

TEST(ExportTest, MenuItemSavesTheTablesUnderTheDefaultNameInDocuments) {
  DefaultTarget target;
  ExportFixture f;
  f.ExportFromMenu();
  f.ExpectSaveDialog();
  PressKey(VK_RETURN);  // the default folder and name as offered
  ASSERT_TRUE(f.WaitForSaveDialogToClose());
  EXPECT_TRUE(WaitUntil([&] { return ReadFileBytes(target.path()) == Utf8(kExpected); })) << ReadFileBytes(target.path());
}

TEST(ExportTest, CtrlSReplacesAnExistingFileWithTheTypedName) {
  TempFolder folder;
  const std::wstring target = folder.file(L"导出 结果.csv");
  ASSERT_TRUE(WriteNewFile(target, std::string(300, 'x')));  // longer than the export: nothing of it may stay
  // The replaced file's attributes stay with the new content, as when an editor saves over a file.
  ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_HIDDEN));
  ExportFixture f;
  f.ExportWithKeys();
  f.ExpectSaveDialog();
  f.TypeFileNameAndSave(target);
  f.ConfirmReplace();
  EXPECT_TRUE(WaitUntil([&] { return ReadFileBytes(target) == Utf8(kExpected); }, 10000));
  EXPECT_EQ(FilesIn(folder.path()), std::vector<std::wstring>{L"导出 结果.csv"});
  EXPECT_TRUE(GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_HIDDEN);
}

TEST(ExportTest, FilesThatCannotBeWrittenKeepTheirContentAndAMessageSaysWhy) {
  struct Case {
    const char* name;
    bool heldOpen;  // held by another program without sharing write, as Excel does
    const wchar_t* reason;
  } cases[] = {{"held open", true, L"正被其他程序使用"}, {"read-only", false, L"只读"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::wstring target = folder.file(L"表.csv");
    ASSERT_TRUE(WriteNewFile(target, "old"));
    ScopedFile held;
    if (c.heldOpen) {
      held.reset(CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
      ASSERT_TRUE(held);
    } else {
      SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY);
    }
    ExportFixture f;
    f.ExportFromMenu();
    f.ExpectSaveDialog();
    f.TypeFileNameAndSave(target);
    f.ConfirmReplace();
    ASSERT_TRUE(f.WaitForSaveDialogToClose());
    HWND box = f.WaitForMessageBox(L"导出表格");
    ASSERT_TRUE(box);
    const std::wstring text = MessageBoxText(box);
    EXPECT_NE(text.find(L"无法保存文件"), std::wstring::npos) << text;
    EXPECT_NE(text.find(c.reason), std::wstring::npos) << text;
    EXPECT_EQ(ReadFileBytes(target), "old");
    EXPECT_EQ(FilesIn(folder.path()), std::vector<std::wstring>{L"表.csv"});  // no temporary file left
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box); }));
    EXPECT_TRUE(f.program.running());
    held.reset();
    SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

TEST(ExportTest, CancelledDialogWritesNothing) {
  DefaultTarget target;
  ExportFixture f;
  f.ExportWithKeys();
  f.ExpectSaveDialog();
  PressKey(VK_ESCAPE);
  ASSERT_TRUE(f.WaitForSaveDialogToClose());
  // The program goes on (a second export opens the dialog again); the cancelled one wrote nothing.
  f.ExportWithKeys();
  f.ExpectSaveDialog();
  PressKey(VK_ESCAPE);
  ASSERT_TRUE(f.WaitForSaveDialogToClose());
  EXPECT_EQ(GetFileAttributesW(target.path().c_str()), INVALID_FILE_ATTRIBUTES);
}

// The colours of each line of text in an open menu, top to bottom: the menu's pixels inside its
// border, grouped into runs of pixel rows that hold anything but the background.
std::vector<std::set<COLORREF>> MenuLines(HWND menu) {
  int w = 0, h = 0;
  const std::vector<COLORREF> pixels = WindowPixels(menu, &w, &h);
  const int border = 4;
  std::map<COLORREF, size_t> counts;
  for (COLORREF c : pixels) ++counts[c];
  COLORREF background = 0;
  size_t most = 0;
  for (const auto& [colour, n] : counts) {
    if (n > most) most = n, background = colour;
  }
  std::vector<std::set<COLORREF>> lines;
  bool inLine = false;
  for (int y = border; y < h - border; ++y) {
    std::set<COLORREF> row;
    for (int x = border; x < w - border; ++x) {
      const COLORREF c = pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
      if (c != background) row.insert(c);
    }
    if (row.empty()) {
      inLine = false;
      continue;
    }
    if (!inLine) lines.emplace_back();
    lines.back().insert(row.begin(), row.end());
    inLine = true;
  }
  return lines;
}

// The darkest colour of a line: the full strength of its text colour (the rest is smoothing).
COLORREF Darkest(const std::set<COLORREF>& line) {
  const auto level = [](COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c); };
  return *std::min_element(line.begin(), line.end(), [&](COLORREF a, COLORREF b) { return level(a) < level(b); });
}

TEST(ExportTest, PagesWithoutATableOfferNoExport) {
  ExportFixture f("<p>只有文字</p>");
  ASSERT_TRUE(WaitUntil([&] { return WindowText(f.view()) == L"只有文字"; }));
  f.ExportWithKeys();
  // Ctrl+S opened no dialog (it would take the right-click), and in the menu 导出表格 is drawn greyed:
  // none of its pixels has the full text colour of 全选, which can be chosen. The lines are 复制
  // (greyed: nothing is selected), 全选, the separator, 导出表格 and 批量查询 (which can be chosen).
  const HWND menu = f.OpenMenu();
  ASSERT_TRUE(menu);
  std::vector<std::set<COLORREF>> lines;
  ASSERT_TRUE(WaitUntil([&] { return (lines = MenuLines(menu)).size() == 5; })) << lines.size() << " lines";
  const COLORREF enabledText = Darkest(lines[1]);
  EXPECT_EQ(lines[3].count(enabledText), 0u) << "导出表格 is drawn enabled";
  EXPECT_EQ(lines[0].count(enabledText), 0u) << "复制 is drawn enabled";
  EXPECT_EQ(lines[4].count(enabledText), 1u) << "批量查询 is drawn greyed";
  // Esc closes the menu and nothing else: the program goes on, and no dialog is open.
  PressKey(VK_ESCAPE);
  EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(menu); }));
  EXPECT_TRUE(f.program.running());
  EXPECT_FALSE(f.program.waitForWindow([&](HWND hwnd) { return f.IsDialog(hwnd, nullptr); }, 0));
}

}  // namespace
