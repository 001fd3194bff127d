// The real quorvane.exe against the real keyword service (tools/with-service.sh starts it and names
// its address in QV_SERVICE_BASE): a query typed as a user types it shows the lexicon's figures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/control_ids.h"
#include "e2e/driver.h"

using namespace e2e;

namespace {


class RealService : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* base = std::getenv("QV_SERVICE_BASE");
    ASSERT_TRUE(base && *base) << "run under tools/with-service.sh";
    program_ = std::make_unique<Program>(LaunchOptions{L"", {L"QUORVANE_TEST_SERVICE_BASE=" + Utf16FromCp936(base)}});
  }

  // Types the keyword into the empty edit box and presses 查询 with real input; the view's text once
  // it holds `expected` (empty on time-out).
  std::wstring Query(const std::wstring& keyword, const std::wstring& expected) {
    HWND edit = program_->control(kEditBox1);
    Bring(program_->mainWindow());
    ClickWindow(edit);
    PressKey('A', false, false, true);
    PressKey(VK_DELETE);
    EXPECT_TRUE(WaitUntil([&] { return WindowText(edit).empty(); }));
    TypeText(keyword);
    EXPECT_TRUE(WaitUntil([&] { return WindowText(edit) == keyword; }));
    ClickWindow(program_->control(kQueryButton1));
    std::wstring text;
    WaitUntil([&] {
      text = WindowText(program_->control(kWebView1));
      return text.find(expected) != std::wstring::npos;
    }, 15000);
    return text.find(expected) != std::wstring::npos ? text : std::wstring();
  }

  std::unique_ptr<Program> program_;
};

TEST_F(RealService, KeywordShowsItsFiguresAndRelatedWords) {
  // Sent as raw code page 936 bytes.
  const std::wstring view = Query(L"手机", L"“手机”的词频统计");
  ASSERT_FALSE(view.empty());
  EXPECT_NE(view.find(L"4789"), std::wstring::npos);
  EXPECT_NE(view.find(L"手机游戏"), std::wstring::npos);
  EXPECT_NE(view.find(L"数据来源：jieba"), std::wstring::npos);
  // Only the fourth block is shown: not the search form's block.
  EXPECT_EQ(view.find(L"关键词："), std::wstring::npos);
}

TEST_F(RealService, EscapedBytesAndSpacesReachTheSameWord) {
  // Typed escapes travel as they are and the service decodes them; a trailing space goes as %20.
  for (const wchar_t* typed : {L"%CA%D6%BB%FA", L"手机 "}) {
    SCOPED_TRACE(Cp936FromUtf16(typed));
    const std::wstring view = Query(typed, L"“手机”的词频统计");
    EXPECT_NE(view.find(L"4789"), std::wstring::npos);
  }
}

// 批量查询 of a code page 936 list against the real lexicon, then the one export of every keyword's tables.
TEST_F(RealService, BatchOfKeywordsExportsTheirFigures) {
  TempFolder files;
  const std::wstring list = files.file(L"words.txt"), csv = files.file(L"words.csv");
  const std::string bytes = Cp936FromUtf16(L"手机\r\n电脑\r\n手机游戏大全推荐\r\n");
  ASSERT_TRUE(WriteFileBytes(list, bytes));
  const HWND view = program_->control(kWebView1);
  Bring(program_->mainWindow());
  ClickWindow(view);
  PressKey('O', false, false, /*ctrl=*/true);
  ASSERT_TRUE(ChooseFileInDialog(WaitForDialog(*program_, L"批量查询：选择关键词列表"), list));
  ASSERT_TRUE(WaitUntil([&] { return WindowText(view).find(L"完成 3：成功 3，无结果 0，失败 0") != std::wstring::npos; },
                        30000))
      << WindowText(view).substr(0, 200);
  EXPECT_NE(WindowText(view).find(L"3. 手机游戏大全推荐"), std::wstring::npos);

  ClickWindow(view);
  PressKey('S', false, false, /*ctrl=*/true);
  ASSERT_TRUE(ChooseFileInDialog(WaitForDialog(*program_, L"导出表格"), csv));
  ASSERT_TRUE(WaitUntil([&] { return GetFileAttributesW(csv.c_str()) != INVALID_FILE_ATTRIBUTES; }));
  const std::string exported = ReadFileBytes(csv);
  // UTF-8: the keyword first, then the row of its figures table and of its related words.
  EXPECT_EQ(exported.rfind("\xEF\xBB\xBF\xE5\x85\xB3\xE9\x94\xAE\xE8\xAF\x8D,", 0), 0u);  // 关键词
  const std::string shouji = "\xE6\x89\x8B\xE6\x9C\xBA";  // 手机
  const std::string youxi = "\xE6\xB8\xB8\xE6\x88\x8F";   // 游戏
  EXPECT_NE(exported.find("\r\n" + shouji + "," + shouji + ",4789,1837,"), std::string::npos);
  EXPECT_NE(exported.find("\r\n" + shouji + ",1," + shouji + youxi + ",53,"), std::string::npos);
  EXPECT_NE(exported.find("\r\n\xE7\x94\xB5\xE8\x84\x91,"), std::string::npos);  // 电脑
}

TEST_F(RealService, UnknownKeywordIsSegmented) {
  const std::wstring view = Query(L"手机游戏大全推荐", L"未收录");
  EXPECT_NE(view.find(L"手机游戏 / 大全 / 推荐"), std::wstring::npos);
}

}  // namespace
