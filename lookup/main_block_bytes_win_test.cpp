// What the byte scan assumes of the system, checked on the system: how code page 936 converts, and
// that the platform's engine cuts the same fourth block from the block's own bytes as from the page.
#include <windows.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "lookup/main_block_bytes.h"
#include "regex/pattern_matcher.h"

namespace {

// Converts at most four units with no flags. A failed conversion gives the empty string, which
// cannot equal the single unit expected below.
std::wstring Convert(const std::string& bytes) {
  wchar_t units[4] = {};
  const int n = MultiByteToWideChar(936, 0, bytes.data(), static_cast<int>(bytes.size()), units, 4);
  return std::wstring(units, static_cast<size_t>(n > 0 ? n : 0));
}

// Checks on the system what WholeCharacters assumes. Each nonzero ASCII byte converts to itself.
// Each lead 81-FE with trail 40-FE, except 7F, converts to one unit at or above 0x80. A valid pair
// therefore never yields an ASCII unit such as '<'.
TEST(MainBlockBytesSystemTest, CodePage936ConvertsWholeCharactersOneForOne) {
  for (int b = 1; b < 0x80; ++b) {
    ASSERT_EQ(Convert(std::string(1, static_cast<char>(b))), std::wstring(1, static_cast<wchar_t>(b))) << b;
  }
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      const std::wstring units = Convert({static_cast<char>(lead), static_cast<char>(trail)});
      ASSERT_EQ(units.size(), 1u) << lead << " " << trail;
      ASSERT_GE(units[0], 0x80) << lead << " " << trail;
    }
  }
}

// The matcher is recreated over the given bytes on each call, with the same escaped pattern the
// program uses, so that the platform engine does the conversion and the search.
Text Block(PatternMatcher& matcher, const std::string& page, int number) {
  matcher.Create(R"(<div id=\"main\">[\s\S]*?</div>)", TextFromTrustedBytes(std::string(page)));
  return matcher.MatchText(number);
}

TEST(MainBlockBytesSystemTest, ThePlatformEngineCutsTheSameBlockFromItsOwnBytes) {
  const std::vector<std::string> pieces = {
      "<div id=\"main\">", "<DIV id=\"Main\">", "</div>", "</DiV>", "<div>", "x", "\r\n", "<", "\xD6\xD0",
      "\x81\x64", "\xB0\x69v", "\x81<", "\x80", "\xFF", "<div id=\"main\">\xBF\xE9</div>", "text"};
  std::mt19937 random(936);
  PatternMatcher matcher;
  int cut = 0;
  for (int round = 0; round < 300; ++round) {
    std::string page;
    const int count = static_cast<int>(random() % 30);
    // A third of the pieces are whole blocks, so many pages reach four.
    for (int i = 0; i < count; ++i) page += random() % 3 == 0 ? "<div id=\"main\">x</div>" : pieces[random() % pieces.size()];
    const BlockBytes block = MainBlockBytes(page, 4);
    cut += block.number == 1;
    const Text whole = Block(matcher, page, 4);
    // The block's own bytes with the returned number must give the same text as match 4 of the
    // whole page.
    ASSERT_EQ(Block(matcher, page.substr(block.start, block.end - block.start), block.number), whole)
        << testing::PrintToString(page);
  }
  // At least a tenth of the 300 pages must be cut, so the comparison is not always whole page
  // against whole page.
  EXPECT_GT(cut, 30);
}

}  // namespace
