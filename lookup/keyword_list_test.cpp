/*
 * Runs ReadKeywordList over small files given as bytes, checking the keywords it keeps as code
 * page 936 bytes and the lines it skips as UTF-16, then checks the keyword cap. The same
 * expectations run on Windows with the system conversion and elsewhere with iconv, so both codecs
 * must agree on every case.
 */
#include "lookup/keyword_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifndef _WIN32
#include "lookup/keyword_list_test_codec.h"
#endif

using namespace std::string_literals;

namespace {

// Narrow literals in this file are code page 936 bytes (the build's execution character set); u8 literals
// are UTF-8 files.

const Cp936Codec& Codec() {
#ifdef _WIN32
  return SystemCp936Codec();
#else
  return IconvCp936Codec();
#endif
}

// Copies the u8 literal's bytes unchanged, so the file is UTF-8 whatever the execution character
// set.
std::string Utf8(std::u8string_view text) { return std::string(text.begin(), text.end()); }

// A UTF-16 file with its byte order mark.
std::string Utf16File(std::u16string_view text, bool bigEndian) {
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t u : text) {
    // Each unit splits into its high and low byte; U+0041 gives 41 00 little-endian and 00 41
    // big-endian.
    const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    bytes += bigEndian ? hi : lo;
    bytes += bigEndian ? lo : hi;
  }
  return bytes;
}

// One file, read as `kind`, with the keywords and skipped lines expected in file order.
struct Case {
  const char* what;
  std::string file;
  KeywordFileKind kind;
  std::vector<std::string> keywords;
  std::vector<std::u16string> skipped;
};

constexpr KeywordFileKind kText = KeywordFileKind::kText;
constexpr KeywordFileKind kCsv = KeywordFileKind::kCsv;

TEST(KeywordListTest, ReadsTheKeywordsOfAFile) {
  // Expected keywords are narrow literals, which are code page 936, so UTF-8 and UTF-16 files are
  // checked against their converted form.
  const Case cases[] = {
      // Encodings.
      {"UTF-8 without a mark", Utf8(u8"中文\n关键词\n"), kText, {"中文", "关键词"}, {}},
      {"UTF-8 with a mark", "\xEF\xBB\xBF" + Utf8(u8"手机\r\n游戏"), kText, {"手机", "游戏"}, {}},
      {"UTF-16LE", Utf16File(u"手机\r\n游戏 app\n", false), kText, {"手机", "游戏 app"}, {}},
      {"UTF-16BE", Utf16File(u"手机\r\n游戏 app\n", true), kText, {"手机", "游戏 app"}, {}},
      {"UTF-16 with an odd last byte", Utf16File(u"ab\ncd", false) + "\x41", kText, {"ab", "cd"}, {}},
      {"code page 936", "中文\r\n手机\r游戏\n", kText, {"中文", "手机", "游戏"}, {}},
      {"ASCII", "phone\ncase\n", kText, {"phone", "case"}, {}},
      // C0 AF is an overlong '/' in UTF-8, so the file is code page 936, where it is one character.
      {"an overlong UTF-8 form makes the file code page 936", "\xC0\xAF\nab\n", kText, {"\xC0\xAF", "ab"}, {}},
      // Line ends and trimming.
      {"CR, LF and CR LF", "a\rb\nc\r\nd\n\re\r", kText, {"a", "b", "c", "d", "e"}, {}},
      {"spaces trimmed at the ends only", Utf8(u8" \t手机\u3000\r\n\u00A0mobile phone\uFEFF \n"), kText,
       {"手机", "mobile phone"}, {}},
      {"blank lines and repeats", Utf8(u8"a\n\n  \n\u3000\t\na\n b \nb\n\n"), kText, {"a", "b"}, {}},
      // CSV.
      {"CSV: the first field", "phone,12\n手机,34\n,56\n", kCsv, {"phone", "手机"}, {}},
      {"CSV: commas and doubled quotes in quotes", "\"a,b\",1\n\"say \"\"hi\"\"\",2\n\" 手机 \",3\n", kCsv,
       {"a,b", "say \"hi\"", "手机"}, {}},
      {"CSV: a quoted first field over two lines is one field", "\"two\r\nlines\",1\nnext,2\n", kCsv, {"next"},
       {u"two\r\nlines"}},
      {"CSV: a later quoted field over two lines stays in its record", "k1,\"x\ny,z\",1\nk2,\"\"\"\n\"\nk3\n", kCsv,
       {"k1", "k2", "k3"}, {}},
      {"CSV: an unclosed quote takes the rest of the file", "k1\n\"open,\nrest", kCsv, {"k1"}, {u"open,\nrest"}},
      {"the same file read as text", "\"a,b\",1\n\"a,b\",1\n", kText, {"\"a,b\",1"}, {}},
      {"CSV in UTF-16", Utf16File(u"\"手机,壳\",1\r\n游戏,2", false), kCsv, {"手机,壳", "游戏"}, {}},
      // Skipped lines: characters that code page 936 has no form for (GB18030 would have them), controls,
      // malformed text. Each is listed once, trimmed.
      {"characters outside code page 936", Utf8(u8"手机\n😀\n 한 \n笑😀\n😀\n"), kText, {"手机"},
       {u"😀", u"한", u"笑😀"}},
      {"control characters", "a\tb\n\x01x\nnul\0here\nok\na\tb\n"s, kText, {"ok"},
       {u"a\tb", u"\x01x", u"nul\0here"s}},
      {"a malformed code page 936 line among good ones", "中文\n好\xB0\n手机\n", kText, {"中文", "手机"},
       {u"好\uFFFD"}},
      {"a malformed line in a marked UTF-8 file", "\xEF\xBB\xBF" "ok\n\xC0\xAFx\n", kText, {"ok"},
       {u"\uFFFD\uFFFDx"}},
      {"overlong, surrogate and beyond U+10FFFF in a marked UTF-8 file",
       "\xEF\xBB\xBF" "\xE0\x80\xAF\n\xED\xA0\x80\n\xF4\x90\x80\x80\n\xF0\x8F\xBF\xBF\n" + Utf8(u8"\U0010FFFF\n\uFFFF\n"),
       kText, {}, {u"\uFFFD\uFFFD\uFFFD", u"\uFFFD\uFFFD\uFFFD\uFFFD", u"\U0010FFFF", u"\uFFFF"}},
      {"a lone surrogate in UTF-16", Utf16File(u"ok\n\xD800x\n\xDC00\n", false), kText, {"ok"},
       {u"\uFFFDx", u"\uFFFD"}},
      {"empty file", "", kCsv, {}, {}},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE names the failing case in each assertion message.
    SCOPED_TRACE(c.what);
    const KeywordList list = ReadKeywordList(c.file, c.kind, Codec());
    EXPECT_EQ(list.keywords, c.keywords);
    EXPECT_EQ(list.skipped, c.skipped);
    // No file here reaches kMaxBatchKeywords, so none is dropped.
    EXPECT_EQ(list.dropped, 0u);
  }
}

TEST(KeywordListTest, KeepsTheFirstKeywordsUpToTheCapAndCountsTheRest) {
  std::string file;
  // Lines k0 to k10004 are all unique: the first 10000 are kept and 5 are counted as dropped.
  for (size_t i = 0; i < kMaxBatchKeywords + 5; ++i) file += "k" + std::to_string(i) + "\n";
  // k1 repeats a kept keyword and k10002 a dropped one; both are ignored, because dropped keywords
  // are still remembered as seen, so the count stays 5.
  file += "k1\nk10002\n\xF0\x9F\x98\x80\n";  // repeats below and above the cap; a skipped line after it
  const KeywordList list = ReadKeywordList(file, KeywordFileKind::kText, Codec());
  ASSERT_EQ(list.keywords.size(), kMaxBatchKeywords);
  EXPECT_EQ(list.keywords.front(), "k0");
  // The last kept keyword is k9999, the 10000th line.
  EXPECT_EQ(list.keywords.back(), "k" + std::to_string(kMaxBatchKeywords - 1));
  EXPECT_EQ(list.dropped, 5u);
  // Skipping still works past the cap, and a skipped line never counts toward it.
  EXPECT_EQ(list.skipped, std::vector<std::u16string>{u"\U0001F600"});
}

}  // namespace
