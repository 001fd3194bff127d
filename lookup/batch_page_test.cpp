/*
 * Unit tests for BatchPageHtml, DurationText and RemainingMs. A running state from Running() is
 * checked as is, then changed to finished, stopped and stopping. The tests cover escaping,
 * newest-first order, character references, the cap on listed skipped lines, and the worked time
 * figures.
 */
#include "lookup/batch_page.h"

#include <gtest/gtest.h>

#include <string>

namespace {

bool Has(const std::string& page, const std::string& part) { return page.find(part) != std::string::npos; }

// 37 of 200 are done in 37 s. The current keyword and one entry hold markup characters to test
// escaping. push_front leaves entry 37 ahead of entry 36.
BatchPageState Running() {
  BatchPageState s;
  s.total = 200;
  s.done = 37;
  s.found = 35;
  s.failed = 2;
  s.current = "手机<b>";
  s.elapsedMs = 37'000;
  s.stopAddress = "quorvane:batch-stop/42";
  s.newest.push_front({36, "旧词", BatchOutcome::kFound, "<div id=\"main\"><p>旧块</p></div>"});
  s.newest.push_front({37, "a&b", BatchOutcome::kFailed, "无法连接服务"});
  return s;
}

TEST(BatchPageTest, RunningShowsProgressEstimateStopLinkAndNewestFirst) {
  const std::string page = BatchPageHtml(Running());
  EXPECT_TRUE(Has(page, "批量查询 37/200"));
  // 37 × 100 / 200 = 18.
  EXPECT_TRUE(Has(page, "width=\"18%\""));  // the bar
  EXPECT_TRUE(Has(page, "正在查询：手机&lt;b&gt;"));
  // 163 keywords at 1000 ms each is 163000 ms, which is 163 s, written "2分43秒".
  EXPECT_TRUE(Has(page, "用时 37秒，预计还需 2分43秒"));
  EXPECT_TRUE(Has(page, "<a href=\"quorvane:batch-stop/42\">停止</a>"));
  EXPECT_TRUE(Has(page, "<h3>37. a&amp;b</h3>\n<p>失败：无法连接服务</p>"));
  EXPECT_LT(page.find("37. a&amp;b"), page.find("36. 旧词"));
  EXPECT_TRUE(Has(page, "<p>旧块</p>"));
  EXPECT_FALSE(Has(page, "完成"));
}

TEST(BatchPageTest, EndingGivesTheFiguresAndTheFailedKeywordsToCopy) {
  BatchPageState s = Running();
  s.phase = BatchPhase::kFinished;
  s.done = 200;
  s.found = 195;
  s.noResult = 3;
  s.failed = 2;
  s.current.clear();
  s.failedKeywords = {"a&b", "坏词"};
  s.skipped = {u"\U0001F600x", u"한"};
  s.dropped = 5;
  const std::string page = BatchPageHtml(s);
  EXPECT_TRUE(Has(page, "完成 200：成功 195，无结果 3，失败 2"));
  EXPECT_TRUE(Has(page, "<pre>a&amp;b\n坏词\n</pre>"));
  EXPECT_TRUE(Has(page, "&#128512;x、&#54620;"));
  EXPECT_TRUE(Has(page, "其余 5 个未查询"));
  EXPECT_FALSE(Has(page, "停止</a>"));

  // With 60 skipped lines, the count says 60 but only 50 are listed.
  s.skipped.assign(60, u"\U0001F600");
  EXPECT_TRUE(Has(BatchPageHtml(s), "跳过 60 个"));
  EXPECT_TRUE(Has(BatchPageHtml(s), "……（只列出前 50 个）"));

  s.phase = BatchPhase::kStopped;
  s.done = 37;
  EXPECT_TRUE(Has(BatchPageHtml(s), "已停止 37/200：成功 195，无结果 3，失败 2"));
  // While stopping, the heading still shows progress and the link is replaced by plain text.
  s.phase = BatchPhase::kStopping;
  EXPECT_TRUE(Has(BatchPageHtml(s), "正在停止"));
  EXPECT_FALSE(Has(BatchPageHtml(s), "停止</a>"));
}

TEST(BatchPageTest, DurationsAndEstimates) {
  EXPECT_EQ(DurationText(-5), "0秒");
  EXPECT_EQ(DurationText(8'999), "8秒");
  EXPECT_EQ(DurationText(65'000), "1分05秒");
  // 7380 s is 2 hours and 3 minutes; the seconds are dropped.
  EXPECT_EQ(DurationText(7'380'000), "2小时03分");
  EXPECT_EQ(RemainingMs(0, 10, 500), -1);
  EXPECT_EQ(RemainingMs(11, 10, 500), -1);
  EXPECT_EQ(RemainingMs(10, 10, 500), 0);
  EXPECT_EQ(RemainingMs(37, 200, 37'000), 163'000);
}

}  // namespace
