/*
 * Checks the Text helpers and the UTF-8 encoder against tables of inputs and expected results. The
 * cases separate a null text from one whose first byte is the terminator. They count lengths and
 * positions in bytes, not characters. They expect a byte of 0x80 or above to be taken together
 * with the byte after it, so that byte is never matched or case-mapped on its own. Parsed numbers
 * go through ExpectNumber, which checks the sign as well as the value.
 */
#include "text/text.h"
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
const Text kNull;            // no storage: the null text
const Text kTerminated("");  // storage whose first byte is the terminator
}  // namespace

TEST(TextTest, CutsAtTheFirstZeroByte) {
  // The view holds 5 bytes, but the text ends at the zero byte, so only "ab" remains.
  EXPECT_EQ(Text(std::string_view("ab\0cd", 5)).str(), "ab");
  EXPECT_EQ(Text(static_cast<const char*>(nullptr)).length(), 0);
  // Each part is cut at its own zero byte, so the middle part adds only "b".
  EXPECT_EQ(JoinTexts("a", std::string_view("b\0x", 3), "c").str(), "abc");
}

TEST(TextTest, CompareTexts) {
  // The expected values are exactly -1, 0 or 1, so CompareTexts must return a sign rather than a
  // byte difference. Bytes compare unsigned: "\xB0" ranks after "a" and "ABC" before "abc". A
  // prefix ranks before the longer text.
  struct Case {
    Text a, b;
    int expected;
  } cases[] = {
      {kNull, kTerminated, 0}, {kNull, "a", -1},       {"a", kNull, 1},     {"abc", "abc", 0},
      {"ab", "abc", -1},       {"abc", "ab", 1},       {"\xB0", "a", 1},    {"a", "\xB0", -1},
      {"abd", "abc", 1},       {"ABC", "abc", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(CompareTexts(c.a, c.b), c.expected) << c.a.str() << " vs " << c.b.str();
}

TEST(TextTest, CompareTextsNoCaseFoldsOnlyAsciiLetters) {
  EXPECT_EQ(CompareTextsNoCase("HTTP://", "http://"), 0);
  EXPECT_EQ(CompareTextsNoCase(kNull, kTerminated), 0);
  EXPECT_NE(CompareTextsNoCase("http:/", "http://"), 0);
  // '[' and '{' differ only in bit 0x20, as letter cases do, so folding by that bit alone would
  // make them equal.
  EXPECT_NE(CompareTextsNoCase("[", "{"), 0);  // brackets are not letters
}

TEST(TextTest, JoinTexts) {
  // Empty parts, null or terminated alike, give an empty join.
  EXPECT_EQ(JoinTexts(kNull, kTerminated, ""), kNull);
  EXPECT_EQ(JoinTexts("a", kNull, "b").str(), "ab");
  EXPECT_EQ(JoinTexts(Text("http://h/word/"), Text("\xD6\xD0"), ".html").str(), "http://h/word/\xD6\xD0.html");
}

// TextMid counts from 1. A start of 0, a negative start or a start past the end gives "", while a
// length past the end is cut: (5, 10) on "abcdef" gives "ef". A negative count for TextRight gives
// "".
TEST(TextTest, LeftRightMidClamp) {
  struct Case {
    Text result;
    const char* expected;
  } cases[] = {
      {TextLeft("abc", 5), "abc"},        {TextLeft("abc", 0), ""},          {TextLeft("abc", 2), "ab"},
      {TextLeft(kNull, 3), ""},           {TextRight("abc", -1), ""},        {TextRight("abc", 2), "bc"},
      {TextRight("abc", 9), "abc"},       {TextMid("abcdef", 3, 2), "cd"},   {TextMid("abcdef", 5, 10), "ef"},
      {TextMid("abcdef", 7, 1), ""},      {TextMid("abcdef", 0, 2), ""},     {TextMid("abcdef", 1, 0), ""},
      {TextMid("abcdef", -5, 3), ""},     {TextMid("abcdef", 6, 1), "f"},
      // Byte counts: a two-byte character can be split.
      {TextLeft("\xD6\xD0" "a", 1), "\xD6"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result.str(), c.expected);
}

// Results are 1-based positions, or -1 when nothing is found. Start is 1-based too, and nullopt or
// a value below 1 scans from the beginning. An empty sub-text gives 1 while the start lies within
// the text, and -1 past it or in an empty text.
TEST(TextTest, FindText) {
  struct Case {
    Text t, s;
    // nullopt means no start was given.
    std::optional<int32_t> start;
    bool ignoreCase;
    int32_t expected;
  } cases[] = {
      {"a/b/c", "/", 3, false, 4},          // counted from the start of the text
      {"abc", "", 2, false, 1},             // empty sub-text with something left
      {"abc", "", 4, false, -1},            // nothing left to search
      {kNull, "a", std::nullopt, false, -1},
      {kTerminated, "", std::nullopt, false, -1},
      {"accept: x", "Accept: ", std::nullopt, true, 1},
      {"accept: x", "Accept: ", std::nullopt, false, -1},
      {"\xB0\x41\x41", "A", std::nullopt, false, 3},  // the first 0x41 is a trail byte
      {"abcabc", "abc", 2, false, 4},
      {"abc", "abc", 0, false, 1},          // start below 1 scans from the beginning
      {"abc", "abcd", std::nullopt, false, -1},
      {"ab\xB0", "x", std::nullopt, false, -1},  // a lead byte at the end ends the scan
      {"[x]", "{X}", std::nullopt, true, -1},
      {"X-Accept: a", "Accept: ", std::nullopt, true, 3},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindText(c.t, c.s, c.start, c.ignoreCase), c.expected) << c.t.str() << " / " << c.s.str();
}

// The byte after a high lead byte keeps its case: 0x41 stays upper and 0x61 stays lower, while the
// ASCII letters around them change. A lone lead byte at the end is kept as it is.
TEST(TextTest, CaseMappingSkipsTwoByteCharacters) {
  EXPECT_EQ(ToLowerCase("\xC4\x41" "AbC").str(), "\xC4\x41" "abc");
  EXPECT_EQ(ToUpperCase("post\xD6\x61x").str(), "POST\xD6\x61X");
  EXPECT_EQ(ToUpperCase("a\xB0").str(), "A\xB0");
  EXPECT_EQ(ToUpperCase(kNull), kNull);
}

namespace {

// Equal values of the same sign: -0.0 compares equal to +0.0, and only its sign tells them apart.
void ExpectNumber(double got, double expected, const std::string& what) {
  EXPECT_EQ(got, expected) << what;
  EXPECT_EQ(std::signbit(got), std::signbit(expected)) << what << ": the sign of " << got;
}

}  // namespace

// A leading number is read and the rest is ignored, and no number gives 0. "1e" reads as 1, "e5",
// "0x10" and a leading comma stop at once, and "1,5" stops at the comma. Overflow gives infinity,
// underflow gives 0, and "-0" keeps its sign. The two-byte full-width digits, blank and minus
// count as their ASCII forms, as the 80, 12 and -3 cases show.
TEST(TextTest, TextToNumber) {
  struct Case {
    Text t;
    double expected;
  } cases[] = {
      {"  42abc", 42},          {"abc", 0},          {kNull, 0},            {"8.5", 8.5},
      {"\xA3\xB8\xA3\xB0", 80},  // full-width digits
      {"-2.5e2x", -250},        {"+7", 7},           {"1e", 1},             {".5", 0.5},
      {"5.", 5},                {"\xA1\xA1" "12", 12},  // full-width space is skipped as a blank
      {"\xA3\xAD" "3", -3},      // full-width minus
      {"0x10", 0},              {" 81/x", 81},       {"1,5", 1},            {"e5", 0},
      {"\t\n9", 9},             {"1e400", INFINITY}, {"1e-400", 0},        {"-0", -0.0},
  };
  for (const Case& c : cases) ExpectNumber(TextToNumber(c.t), c.expected, c.t.str());
}

// Out of range: the digits and the exponent together decide whether the value went over or under.
TEST(TextTest, TextToNumberOutOfRange) {
  // digits is 10^400. "0." + zeros + "1e500" is 10^-401 times 10^500, which is 1e99, and digits +
  // "e-390" is 10^10. Neither part on its own settles the range. Exponents of 20 digits must clamp
  // rather than wrap.
  const std::string zeros(400, '0'), digits = "1" + zeros;
  struct Case {
    std::string t;
    double expected;
  } cases[] = {
      {"0." + zeros + "1", 0},        {"-0." + zeros + "1", -0.0},  {digits + "e-1", INFINITY},
      {digits, INFINITY},             {"0." + zeros + "1e500", 1e99}, {"0.1e-400", 0},
      {"1e-99999999999999999999", 0}, {"1e99999999999999999999", INFINITY},
      {"." + zeros + "7e-1", 0},      {digits + "e-390", 1e10},
  };
  // Only the first 20 characters label a failure, because the inputs run to about 400.
  for (const Case& c : cases) ExpectNumber(TextToNumber(Text(c.t)), c.expected, c.t.substr(0, 20));
}

// Truncation goes toward zero. Values outside int32 clamp to its bounds, and NaN gives 0.
TEST(TextTest, TruncateAndIntegerToText) {
  EXPECT_EQ(TruncateToInteger(2.9), 2);
  EXPECT_EQ(TruncateToInteger(-2.9), -2);
  EXPECT_EQ(TruncateToInteger(8.5), 8);
  EXPECT_EQ(TruncateToInteger(1e20), 2147483647);  // clamped, never undefined
  EXPECT_EQ(TruncateToInteger(-1e20), -2147483647 - 1);
  EXPECT_EQ(TruncateToInteger(NAN), 0);
  EXPECT_EQ(IntegerToText(0).str(), "0");
  EXPECT_EQ(IntegerToText(-1300).str(), "-1300");
  // This is the one int32 whose negation does not fit in int32.
  EXPECT_EQ(IntegerToText(-2147483647 - 1).str(), "-2147483648");
}

// Start counts from 1, and 0 acts as 1. A count past the end stops at the end, a start past the
// end appends, a count of 0 inserts before the start, and a negative count changes nothing.
TEST(TextTest, ReplaceTextRange) {
  EXPECT_EQ(ReplaceTextRange("http://host", 1, 7).str(), "host");
  EXPECT_EQ(ReplaceTextRange("http://host", 0, 7).str(), "host");
  EXPECT_EQ(ReplaceTextRange("abcdef", 3, 100).str(), "ab");
  EXPECT_EQ(ReplaceTextRange("abc", 10, 2, Text("xy")).str(), "abcxy");
  EXPECT_EQ(ReplaceTextRange("abc", 2, 0, Text("X")).str(), "aXbc");
  EXPECT_EQ(ReplaceTextRange("abc", 2, -1).str(), "abc");
  EXPECT_EQ(ReplaceTextRange(kNull, 1, 1, Text("z")).str(), "z");
}

TEST(TextTest, ReplaceSubText) {
  EXPECT_EQ(ReplaceSubText("a#b#c", "#", "\"", true).str(), "a\"b\"c");
  EXPECT_EQ(ReplaceSubText(kNull, "#", "x", true), kNull);
  EXPECT_EQ(ReplaceSubText("abc", "", "x", true).str(), "abc");
  // A false fourth argument matches without case, so the 'A' is replaced too.
  EXPECT_EQ(ReplaceSubText("aAa", "a", "b", false).str(), "bbb");
  EXPECT_EQ(ReplaceSubText("aAa", "a", "b", true).str(), "bAb");
  EXPECT_EQ(ReplaceSubText("aaa", "aa", "x", true).str(), "xa");  // left to right, no overlap
  // A match never starts on the second byte of a two-byte character.
  EXPECT_EQ(ReplaceSubText("\xB0\x41\x41", "A", "z", true).str(), "\xB0\x41z");
  EXPECT_EQ(ReplaceSubText("<div id=#引号main#引号>", "#引号", "\"", true).str(), "<div id=\"main\">");
}

TEST(TextTest, BlankText) {
  EXPECT_EQ(BlankText(3).str(), "   ");
  // A count of zero or below yields the null text.
  EXPECT_EQ(BlankText(0), kNull);
  EXPECT_EQ(BlankText(-4), kNull);
}

// Each pair sits at the edge between encoded lengths: 0x7F/0x80, 0x7FF/0x800 and 0xFFFF/0x10000.
// 0x10FFFF is the highest code point.
TEST(Utf8Test, EachLengthAtItsBounds) {
  const struct {
    char32_t codePoint;
    const char* bytes;
  } cases[] = {
      {0x41, "A"},       {0x7F, "\x7F"},          {0x80, "\xC2\x80"},         {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"}, {0x4E2D, "\xE4\xB8\xAD"}, {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"}, {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const auto& c : cases) {
    // The output starts as "x", so the test checks that bytes are appended after what is already
    // there.
    std::string out = "x";
    AppendUtf8(out, c.codePoint);
    EXPECT_EQ(out, std::string("x") + c.bytes) << std::hex << static_cast<uint32_t>(c.codePoint);
  }
}
