/*
 * Tests MainBlockBytes for block 4 in two ways. The first is a table of pages whose expected
 * extent is known byte for byte. The second is 20000 random pages built from tag fragments,
 * mixed-case tags, broken lead bytes, zero bytes and whole blocks. For each random page the
 * oracle's match found in the returned bytes must equal the oracle's fourth match in the whole
 * page, under both readings of a broken lead byte. Counts of narrowed pages make the test fail if
 * the function only ever returned the whole page.
 */
#include "lookup/main_block_bytes.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "lookup/main_block_oracle.h"

using namespace std::string_literals;

namespace {

// 22 bytes: a 15-byte main tag, one byte of content and a 6-byte close tag, so three is 66 and
// four is 88.
const std::string kBlock = "<div id=\"main\">x</div>";

// One table row: a name for failure messages, the page, and the fourth block's expected extent.
struct ExtentCase {
  const char* what;
  std::string page;
  // The fourth block's bytes as [start, end); both 0 when the whole page must be searched.
  size_t start, end;
};

TEST(MainBlockBytesTest, GivesTheFourthBlocksOwnBytesOrTheWholePage) {
  const std::string three = kBlock + kBlock + kBlock;
  const std::string four = three + kBlock;
  // Valid two-byte pairs whose trail bytes are ASCII letters: WholeCharacters accepts them, so
  // they must not stop the page from being cut.
  const std::string gbk = "\xD6\xD0\x81\x64\x81\x69\x81\x76\xB0\xA1";  // trail bytes d, i, v among them
  // The lazy match ends at the first </div>, the nested one, so "b</div>" lies outside every
  // block.
  const std::string nested = "<div id=\"main\"><div>a</div>b</div>";
  // The second main tag lies inside the first block, so only one block starts here.
  const std::string inner = "<div id=\"main\"><div id=\"main\"></div>";
  // Double space, single quotes and a space before '>' each fail the exact tag match.
  const std::string spellings = "<div  id=\"main\"></div><div id='main'></div><div id=\"main\" ></div>";
  // A long ASCII run between blocks, stepped over eight bytes at a time by PlainAscii8.
  const std::string bulk(5000, 'p');
  // Worked case "two-byte characters": gbk is 10 bytes, so the block starts at 10+66=76, and the
  // fourth block is 15+10+6=31 bytes, ending at 107 (10+88-1+10).
  const ExtentCase cases[] = {
      {"empty page", "", 0, 0},
      {"three blocks", three + "tail", 0, 0},
      {"four blocks and more", four + kBlock + "tail", three.size(), four.size()},
      {"letters in any case", "<DIV ID=\"MAIN\">a</DIV><Div iD=\"Main\">b</dIv>" + kBlock + "<dIV Id=\"mAIN\">z</DIV>t",
       3 * kBlock.size(), 4 * kBlock.size()},
      {"a nested div ends its block early", nested + three + "tail", nested.size() + 2 * kBlock.size(),
       nested.size() + 3 * kBlock.size()},
      {"a main tag inside a block starts none", inner + three + "tail", inner.size() + 2 * kBlock.size(),
       inner.size() + 3 * kBlock.size()},
      {"other spellings of the tag are no blocks", spellings + four, spellings.size() + three.size(),
       spellings.size() + four.size()},
      {"text between the blocks", three + bulk + kBlock + bulk, three.size() + bulk.size(),
       three.size() + bulk.size() + kBlock.size()},
      {"a block without its end", three + "<div id=\"main\">no end", 0, 0},
      {"two-byte characters before, inside and after the block", gbk + three + "<div id=\"main\">" + gbk + "</div>" + gbk,
       gbk.size() + three.size(), gbk.size() + four.size() - 1 + gbk.size()},
      {"a zero byte after the end", four + "\0tail"s, three.size(), four.size()},
      {"a zero byte before the end", "\0"s + four, 0, 0},
      {"a zero byte inside the block", three + "<div id=\"main\">\0</div>"s, 0, 0},
      {"a lead byte before '<'", "\x81" + four, 0, 0},
      {"a lone lead byte at the end of the block", three + "<div id=\"main\">\xB0</div>", 0, 0},
      {"a byte 80", "\x80" + four, 0, 0},
      {"a byte FF inside the block", three + "<div id=\"main\">\xFF</div>", 0, 0},
      {"a trail byte 7F", "\xB0\x7F" + four, 0, 0},
      {"broken bytes after the block only", four + "\x80\xFF\x81", three.size(), four.size()},
  };
  for (const ExtentCase& c : cases) {
    const BlockBytes block = MainBlockBytes(c.page, 4);
    // An end of 0 marks a page that must be searched whole. Then number stays 4, while a cut block
    // is always match 1 of its own bytes.
    if (c.end == 0) {
      EXPECT_EQ(block.start, 0u) << c.what;
      EXPECT_EQ(block.end, c.page.size()) << c.what;
      EXPECT_EQ(block.number, 4) << c.what;
    } else {
      EXPECT_EQ(block.start, c.start) << c.what;
      EXPECT_EQ(block.end, c.end) << c.what;
      EXPECT_EQ(block.number, 1) << c.what;
    }
  }
}

TEST(MainBlockBytesTest, TheEngineFindsTheSameFourthBlockInItsOwnBytes) {
  // Tag halves such as "<div id=\"ma" + "in\">" let tags form across piece boundaries. Lone leads,
  // 80, FF and zero bytes hit each refusal in WholeCharacters.
  const std::vector<std::string> pieces = {
      "<div id=\"main\">", "<DIV id=\"Main\">", "</div>", "</DiV>", "<div>", "<div id=\"side\">", "x", "\n",
      "<", "/", "d", "iv>", "\xD6\xD0", "\x81\x64", "\xB0\x69v", "\x81", "\x81<", "\x80", "\xFF", "\xB0\x7F",
      "\0"s, "<div id=\"ma", "in\">", "abcdefgh"};
  // A fixed seed makes every failing page reproducible.
  std::mt19937 random(936);
  int cut = 0, cutAtBothEnds = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string page;
    const int count = static_cast<int>(random() % 40);
    for (int i = 0; i < count; ++i) {
      // Whole blocks often enough that most pages have four.
      page += random() % 3 == 0 ? kBlock : pieces[random() % pieces.size()];
    }
    const BlockBytes block = MainBlockBytes(page, 4);
    ASSERT_LE(block.start, block.end);
    ASSERT_LE(block.end, page.size());
    const bool whole = block.start == 0 && block.end == page.size();
    ASSERT_EQ(block.number, whole ? 4 : 1);
    cut += !whole;
    // Counts cuts that drop bytes before the block and after it.
    cutAtBothEnds += block.start > 0 && block.end < page.size();
    const std::string bytes = page.substr(block.start, block.end - block.start);
    for (Reading reading : {Reading::LeadTakesNextByte, Reading::LeadStandsAlone}) {
      ASSERT_EQ(BlockOf(bytes, block.number, reading), BlockOf(page, 4, reading))
          << "page: " << testing::PrintToString(page) << " bytes " << block.start << "-" << block.end;
    }
  }
  // The block is usually less than the page, and often cut off at both ends.
  EXPECT_GT(cut, 2000);
  // Without a cut start, the first case and the prefix test would be the same thing.
  EXPECT_GT(cutAtBothEnds, 1000);
}

}  // namespace
