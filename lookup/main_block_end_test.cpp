/*
 * Tests MainBlocksEnd for four blocks against a table of known ends and against 20000 random
 * pages. A table end of 0 stands for the page's whole length. In the random pages, the fourth
 * block found in the leading bytes must equal the one found in the whole page, under both readings
 * of a broken lead byte. The count of shortened pages makes the test fail if the function only
 * ever returned the whole length.
 */
#include "lookup/main_block_end.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "lookup/main_block_oracle.h"

using namespace std::string_literals;

namespace {

// 22 bytes, so four blocks are 88.
const std::string kBlock = "<div id=\"main\">x</div>";

struct ExtentCase {
  const char* what;
  std::string page;
  // 0 means the whole page is expected, whatever its length.
  size_t end;
};

TEST(MainBlocksEndTest, EndsAtTheFourthBlockOrTakesTheWholePage) {
  const std::string four = kBlock + kBlock + kBlock + kBlock;
  const std::string gbk = "\xD6\xD0\x81\x64\x81\x69\x81\x76\xB0\xA1";  // trail bytes d, i, v among them
  // The "three blocks" row spells out 66+4=70, the page's whole length. In the nested row, the
  // first block ends after 27 bytes at the nested </div>, "b</div>" adds 7, and three more blocks
  // end at 27+7+66=100.
  const ExtentCase cases[] = {
      {"empty page", "", 0},
      {"three blocks", kBlock + kBlock + kBlock + "tail", 3 * kBlock.size() + 4},
      {"four blocks and more", four + kBlock + "tail", four.size()},
      {"letters in any case",
       "<DIV ID=\"MAIN\">a</DIV><Div iD=\"Main\">b</dIv>" + kBlock + kBlock + "tail",
       4 * kBlock.size()},
      {"a nested div ends its block early",
       "<div id=\"main\"><div>a</div>b</div>" + kBlock + kBlock + kBlock + "tail",
       std::string("<div id=\"main\"><div>a</div>").size() + std::string("b</div>").size() + 3 * kBlock.size()},
      {"a main tag inside a block starts none",
       "<div id=\"main\"><div id=\"main\"></div>" + kBlock + kBlock + kBlock + "tail",
       std::string("<div id=\"main\"><div id=\"main\"></div>").size() + 3 * kBlock.size()},
      {"other spellings of the tag are no blocks",
       "<div  id=\"main\"></div><div id='main'></div><div id=\"main\" ></div>" + four,
       std::string("<div  id=\"main\"></div><div id='main'></div><div id=\"main\" ></div>").size() + four.size()},
      {"a block without its end", kBlock + kBlock + kBlock + "<div id=\"main\">no end", 0},
      {"two-byte characters before the end", gbk + four + gbk, gbk.size() + four.size()},
      {"a zero byte after the end", four + "\0tail"s, four.size()},
      {"a zero byte before the end", "\0"s + four, 0},
      {"a lead byte before '<'", "\x81" + four, 0},
      {"a lone lead byte at the end of the block", kBlock + kBlock + kBlock + "<div id=\"main\">\xB0</div>", 0},
      {"a byte 80", "\x80" + four, 0},
      {"a byte FF", "\xFF" + four, 0},
      {"a trail byte 7F", "\xB0\x7F" + four, 0},
  };
  for (const ExtentCase& c : cases) {
    // The empty page expects 0 either way, since its length is 0.
    const size_t expected = c.end ? c.end : c.page.size();
    EXPECT_EQ(MainBlocksEnd(c.page, 4), expected) << c.what;
  }
}

TEST(MainBlocksEndTest, TheEngineFindsTheSameFourthBlockInTheLeadingBytes) {
  // Split tag halves build tags across pieces, and lone leads, 80, FF, 7F trails and zero bytes
  // reach each refusal in WholeCharacters.
  const std::vector<std::string> pieces = {
      "<div id=\"main\">", "<DIV id=\"Main\">", "</div>", "</DiV>", "<div>", "<div id=\"side\">", "x", "\n",
      "<", "/", "d", "iv>", "\xD6\xD0", "\x81\x64", "\xB0\x69v", "\x81", "\x81<", "\x80", "\xFF", "\xB0\x7F",
      "\0"s, "<div id=\"ma", "in\">"};
  // A fixed seed makes each failing page reproducible.
  std::mt19937 random(936);
  int shortened = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string page;
    const int count = static_cast<int>(random() % 40);
    for (int i = 0; i < count; ++i) {
      // Whole blocks often enough that most pages have four.
      page += random() % 3 == 0 ? kBlock : pieces[random() % pieces.size()];
    }
    // The end must never pass the page's length, since it is used as a substr length.
    const size_t end = MainBlocksEnd(page, 4);
    ASSERT_LE(end, page.size());
    shortened += end < page.size();
    // Both readings are compared, because the result must hold however a broken lead byte
    // converts.
    for (Reading reading : {Reading::LeadTakesNextByte, Reading::LeadStandsAlone}) {
      ASSERT_EQ(FourthBlockOf(page.substr(0, end), reading), FourthBlockOf(page, reading))
          << "page: " << testing::PrintToString(page) << " end " << end;
    }
  }
  // At least a tenth of the pages must actually be shortened.
  EXPECT_GT(shortened, 2000);  // the leading bytes are usually less than the page
}

}  // namespace
