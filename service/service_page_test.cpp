// The service's pages and the pieces they are made of: the lexicon files, the import, the
// look-ups, segmentation, code page 936, the request targets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "service/answer.h"
#include "service/gbk.h"
#include "service/lexicon.h"
#include "service/lexicon_files.h"
#include "service/lexicon_import.h"
#include "service/request_target.h"
#include "service/segmentation.h"
#include "service/service_test_lexicon.h"

namespace service {
namespace {

size_t Count(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// The UTF-8 text of a page's fourth main block, as the tool cuts it: from the fourth opening tag to
// the first </div> after it. Also checks the page's frame.
std::string FourthBlock(const Answer& answer) {
  const auto text = Utf8FromCp936(answer.body);
  EXPECT_TRUE(text) << "the page is not code page 936";
  if (!text) return {};
  EXPECT_EQ(Count(*text, "<div id=\"main\">"), 5u);
  EXPECT_EQ(Count(*text, "<div"), 5u) << "a block holds a div of its own";
  size_t at = 0;
  for (int i = 0; i < 4; ++i) at = text->find("<div id=\"main\">", i ? at + 1 : 0);
  const size_t end = text->find("</div>", at);
  return text->substr(at, end - at);
}

std::string Gbk(const std::string& utf8) { return *Cp936FromUtf8(utf8); }

class JiebaPage : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testing::JiebaDatabase().empty()) GTEST_SKIP() << "python3-jieba is not installed";
  }
};

TEST_F(JiebaPage, KeywordHasItsFiguresRelatedWordsAndParts) {
  Lexicon lexicon(testing::JiebaDatabase());
  const Answer answer = AnswerForTarget("/word/" + Gbk("手机") + ".html", lexicon);
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.contentType, "text/html; charset=gbk");
  const std::string block = FourthBlock(answer);
  EXPECT_NE(block.find("<td align=\"right\">4789</td>"), std::string::npos);
  EXPECT_NE(block.find("名词"), std::string::npos);
  // 48 words of the dictionary hold 手机, itself one of them; 手机游戏 (53) leads the rest.
  EXPECT_NE(block.find("共 47 个"), std::string::npos);
  EXPECT_NE(block.find("<a href=\"/word/%CA%D6%BB%FA%D3%CE%CF%B7.html\">手机游戏</a></td><td align=\"right\">53</td>"),
            std::string::npos);
  EXPECT_LT(block.find("手机游戏"), block.find("手机号"));
  // The words it contains, and the data named.
  EXPECT_NE(block.find(">手</a>"), std::string::npos);
  EXPECT_NE(block.find(">机</a>"), std::string::npos);
  EXPECT_NE(block.find("数据来源：jieba"), std::string::npos);
  EXPECT_EQ(block.find("未收录"), std::string::npos);
}

TEST_F(JiebaPage, UnknownKeywordIsSegmentedIntoKnownWords) {
  Lexicon lexicon(testing::JiebaDatabase());
  const std::string block = FourthBlock(AnswerForTarget("/word/" + Gbk("手机游戏大全推荐") + ".html", lexicon));
  EXPECT_NE(block.find("“手机游戏大全推荐”未收录"), std::string::npos);
  EXPECT_NE(block.find("<p>手机游戏 / 大全 / 推荐</p>"), std::string::npos);
}

TEST_F(JiebaPage, RelatedWordsOfOneCharacterAreTheMostFrequent) {
  Lexicon lexicon(testing::JiebaDatabase());
  const RelatedWords related = lexicon.Related("一", 50);
  ASSERT_EQ(related.ranked.size(), 50u);
  EXPECT_EQ(related.total, 5664);
  for (size_t i = 1; i < related.ranked.size(); ++i)
    EXPECT_GE(related.ranked[i - 1].frequency, related.ranked[i].frequency);
}

// Every way a request can name a page, on the small lexicon.
TEST(ServiceAnswer, Targets) {
  Lexicon lexicon(testing::SmallDatabase());
  const std::string phone = Gbk("手机");
  struct Case {
    std::string target;
    int status;
    std::string inBlock;  // text of the fourth block; empty: not a keyword page
  };
  const Case cases[] = {
      {"/word/" + phone + ".html", 200, "4789"},
      {"/word/%CA%D6%BB%FA.html", 200, "4789"},          // percent-encoded
      {"/word/%ca%d6%bb%fa.html?from=tool", 200, "4789"},  // lower-case escapes, a query
      {"/word/" + phone + "%20.html", 200, "4789"},      // a space after it, as the tool escapes it
      {"/word/" + Gbk("手机游戏大全") + ".html", 200, "<p>手机 / 游戏 / 大全</p>"},
      {"/word/" + Gbk("卢巴") + ".html", 200, "IDF 12.11"},  // only the IDF list has it
      {"/word/%FF%FF.html", 400, "GBK"},                      // not code page 936
      {"/word/\xCA.html", 400, "GBK"},                        // a lead byte alone
      {"/word/a%00b.html", 400, "控制字符"},
      {"/word/" + std::string(257, 'a') + ".html", 400, "257 个字节"},
      {"/word/" + std::string(256, 'a') + ".html", 200, "未收录"},
      {"/word/%3Cdiv%20id=%22main%22%3E.html", 200, "&lt;div id=&quot;main&quot;&gt;"},
      {"/word/.html", 200, "请输入关键词"},
      {"/word/...html", 200, "未收录"},  // the keyword "..", not a path
      {"/word/../etc/passwd.html", 404, ""},
      {"/word/a/b.html", 404, ""},
      {"/etc/passwd", 404, ""},
      {"/word/手机", 404, ""},
      {"/", 200, "关键词统计"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const Answer answer = AnswerForTarget(c.target, lexicon);
    EXPECT_EQ(answer.status, c.status);
    if (c.inBlock.empty()) continue;
    const std::string block = FourthBlock(answer);
    EXPECT_NE(block.find(c.inBlock), std::string::npos) << block;
  }

  const Answer health = AnswerForTarget("/healthz", lexicon);
  EXPECT_EQ(health.body, "ok");
  EXPECT_FALSE(health.cacheable);
  const Answer search = AnswerForTarget("/search?x=1&kw=%CA%D6+%BB%FA", lexicon);
  EXPECT_EQ(search.status, 303);
  EXPECT_EQ(search.location, "/word/%CA%D6%20%BB%FA.html");
}

TEST(ServiceSegmentation, LargestProductOfProbabilities) {
  // Characters 0..3; total frequency 1000.
  struct Case {
    const char* name;
    size_t characters;
    std::vector<WordSpan> spans;
    std::vector<std::pair<size_t, bool>> pieces;  // length, known
  };
  const Case cases[] = {
      {"one long word beats its parts", 4, {{0, 4, 10}, {0, 2, 50}, {2, 2, 50}}, {{4, true}}},
      {"two likely words beat a rare long one", 4, {{0, 4, 1}, {0, 2, 500}, {2, 2, 500}}, {{2, true}, {2, true}}},
      {"uncovered characters are joined", 4, {{1, 1, 100}}, {{1, false}, {1, true}, {2, false}}},
      {"nothing known", 3, {}, {{3, false}}},
      {"spans past the end are ignored", 2, {{1, 5, 100}}, {{2, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto pieces = SegmentByProbability(c.characters, c.spans, 1000);
    ASSERT_EQ(pieces.size(), c.pieces.size());
    size_t start = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
      EXPECT_EQ(pieces[i].start, start);
      EXPECT_EQ(pieces[i].length, c.pieces[i].first);
      EXPECT_EQ(pieces[i].known, c.pieces[i].second);
      start += pieces[i].length;
    }
  }
}

TEST(ServiceLexiconFiles, LinesThatDoNotParseAreSkipped) {
  EXPECT_TRUE(ParseDictLine("手机 4789 n"));
  EXPECT_TRUE(ParseDictLine("手机 4789\r"));
  EXPECT_EQ(ParseDictLine("AT&T 3 nz")->word, "AT&T");
  for (const char* bad : {"", "手机", "手机 -1 n", "手机 12x n", "手机 1 n extra", "手机 99999999999999 n",
                          "\xFF\xFE 3 n", "手机 1 <b>"}) {
    EXPECT_FALSE(ParseDictLine(bad)) << bad;
  }
  EXPECT_DOUBLE_EQ(ParseIdfLine("手机 6.17")->idf, 6.17);
  for (const char* bad : {"手机", "手机 nan", "手机 inf", "手机 -1", "手机 1e400", "手机 6.1.7"})
    EXPECT_FALSE(ParseIdfLine(bad)) << bad;
}

TEST(ServiceImport, SmallLexiconFigures) {
  Lexicon lexicon(testing::SmallDatabase());
  EXPECT_EQ(lexicon.wordCount(), 13);  // the repeated and the malformed line are not words
  EXPECT_EQ(lexicon.Find("的")->rank, 1);
  EXPECT_EQ(lexicon.Find("手机")->idf, 6.17);
  EXPECT_EQ(lexicon.Find("B超")->rank, 12);  // ties share a rank
  EXPECT_EQ(lexicon.Find("AT&T")->rank, 12);
  EXPECT_FALSE(lexicon.Find("卢巴"));
  EXPECT_EQ(lexicon.IdfOnly("卢巴"), 12.11);
  const RelatedWords related = lexicon.Related("手机", 1);
  EXPECT_EQ(related.total, 2);
  ASSERT_EQ(related.ranked.size(), 1u);
  EXPECT_EQ(related.ranked[0].word, "手机游戏");
}

// An import cut off at any point leaves no database and no temporary file; the next one succeeds.
TEST(ServiceImport, CutOffImportLeavesNothing) {
  struct CutOff final : ImportProgress {
    double at;
    explicit CutOff(double share) : at(share) {}
    void Update(double fraction, std::uint64_t) override {
      if (fraction >= at) throw std::runtime_error("cut off");
    }
    void Finish(std::uint64_t) override {}
  };
  const std::string folder = testing::TemporaryFolder("cut-off");
  const std::string db = folder + "/keywords.sqlite";
  const std::string dict = testing::SmallLexiconDir() + "/dict.txt", idf = testing::SmallLexiconDir() + "/idf.txt";
  for (double at : {0.0, 0.3, 0.5, 1.0}) {
    CutOff cut(at);
    EXPECT_THROW(ImportLexicon(dict, idf, db, cut), std::runtime_error);
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << "after a cut at " << at;
    EXPECT_FALSE(IsLexiconDatabase(db));
  }
  SilentProgress quiet;
  EXPECT_THROW(ImportLexicon(folder + "/missing.txt", idf, db, quiet), std::runtime_error);
  ImportLexicon(dict, idf, db, quiet);
  EXPECT_TRUE(IsLexiconDatabase(db));
  // A file that is not a lexicon is not taken for one.
  std::ofstream(folder + "/other.sqlite") << "not a database";
  EXPECT_FALSE(IsLexiconDatabase(folder + "/other.sqlite"));
}

TEST(ServiceCodePage, ConversionsBothWays) {
  EXPECT_EQ(Gbk("手机"), "\xCA\xD6\xBB\xFA");
  EXPECT_EQ(*Utf8FromCp936("\xCA\xD6\xBB\xFA"), "手机");
  EXPECT_EQ(*Utf8FromCp936("\x80"), "€");  // code page 936's one single byte above ASCII
  EXPECT_FALSE(Utf8FromCp936("\xFF"));
  EXPECT_FALSE(Utf8FromCp936("\xCA"));
  // A character code page 936 lacks stays on the page as a character reference.
  EXPECT_EQ(Cp936HtmlFromUtf8("手\xF0\x9F\x98\x80机"), "\xCA\xD6&#128512;\xBB\xFA");
  EXPECT_EQ(PercentDecode("%zz%4"), "%zz%4");
  EXPECT_EQ(PercentEncode("a b/\xCA"), "a%20b%2F%CA");
}

}  // namespace
}  // namespace service
