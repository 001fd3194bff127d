// The built-in engine against the dialect's documented answers (ECMAScript 3 regular expressions).
#include <gtest/gtest.h>

#include <pthread.h>

#include <string>

#include "regex/builtin_outcome.h"
#include "regex/builtin_regex.h"

namespace {

std::string Utf8(std::u16string_view units) {
  const std::string json = JsonString(units);
  return json.substr(1, json.size() - 2);
}

// Each match as @index'value' followed by its groups, (text) or (-) for Empty; "refused" for a refused
// pattern.
std::string Render(const std::string& pattern, const std::string& flags, const std::string& subject) {
  const RegexOutcome outcome = BuiltinOutcome(Utf16FromUtf8(pattern), flags, Utf16FromUtf8(subject));
  if (outcome.error) return "refused";
  std::string out;
  for (const RegexOutcome::Match& m : outcome.matches) {
    if (!out.empty()) out += ' ';
    out += "@" + std::to_string(m.index) + "'" + Utf8(m.value) + "'";
    EXPECT_EQ(m.length, static_cast<int32_t>(m.value.size()));
    for (const auto& group : m.submatches) out += group ? "(" + Utf8(*group) + ")" : "(-)";
  }
  return out;
}

struct Case {
  const char* pattern;
  const char* flags;
  const char* subject;
  const char* expected;
};

void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(Render(c.pattern, c.flags, c.subject), c.expected)
        << "pattern " << c.pattern << " flags " << c.flags << " subject " << c.subject;
  }
}

TEST(BuiltinRegexTest, CharactersEscapesAndClasses) {
  RunCases({
      {"abc", "g", "xabcabc", "@1'abc' @4'abc'"},
      {R"(\x41\u0042\103\cJ\t\v\f\r)", "", "ABC\n\t\v\f\r", "@0'ABC\\n\\t\\u000b\\u000c\\r'"},
      {R"(a\.b\*\?\(\)\[\]\{\}\|\^\$\\\/)", "", R"(a.b*?()[]{}|^$\/)", R"(@0'a.b*?()[]{}|^$\\/')"},
      {R"(\q\-\ )", "", "q- ", "@0'q- '"},
      {".", "g", "a\nb\r\xE2\x80\xA8" "c", "@0'a' @2'b' @5'c'"},
      {"[a-c]+", "g", "abcdcba", "@0'abc' @4'cba'"},
      {"[^a-c]+", "g", "abcdcba", "@3'd'"},
      {R"([\d-z]+)", "", "1-z", "@0'1-z'"},
      {R"([\d-\s]+)", "", "1- ", "@0'1- '"},
      {R"([\d-A-Z]+)", "", "B-5", "@0'B-5'"},
      {R"(\s+)", "", "\xC2\x85\xEF\xBB\xBF \xE2\x80\x8A", "@2' \xE2\x80\x8A'"},
      {R"([\b]\d\D\w\W\s\S)", "", "\b1a_!\xE3\x80\x80x", "@0'\\u00081a_!\xE3\x80\x80x'"},
      {R"(\d+|\s+)", "g", "12 \xE3\x80\x80\t34", "@0'12' @2' \xE3\x80\x80\\t' @5'34'"},
      {"[]a", "", "a", ""},
      {"[^]", "g", "a\n", "@0'a' @1'\\n'"},
      {"a{,2}}]", "", "a{,2}}]", "@0'a{,2}}]'"},
      {R"(\c1)", "", R"(\c1)", R"(@0'\\c1')"},
  });
}

TEST(BuiltinRegexTest, QuantifiersGreedyAndLazy) {
  RunCases({
      {"a.*b", "", "aXbYb", "@0'aXbYb'"},
      {"a.*?b", "", "aXbYb", "@0'aXb'"},
      {"a{2,3}", "g", "aaaaaaa", "@0'aaa' @3'aaa'"},
      {"a{2,3}?", "g", "aaaaaaa", "@0'aa' @2'aa' @4'aa'"},
      {"a{2}", "g", "aaaaa", "@0'aa' @2'aa'"},
      {"a{2,}", "g", "aaaaa", "@0'aaaaa'"},
      {"(ab)+?c", "", "ababc", "@0'ababc'(ab)"},
      {"(?:ab|a)*?b", "", "aab", "@0'aab'"},
      {"(a|ab)(c|bcd)(d*)", "", "abcd", "@0'abcd'(a)(bcd)()"},
      {"a[a-z]{2,4}", "", "abcdefghi", "@0'abcde'"},
      {"a[a-z]{2,4}?", "", "abcdefghi", "@0'abc'"},
      {"(aa|aabaac|ba|b|c)*", "", "aabaac", "@0'aaba'(ba)"},
      {"(z)((a+)?(b+)?(c))*", "", "zaacbbbcac", "@0'zaacbbbcac'(z)(ac)(a)(-)(c)"},
      {"(a*)*", "", "b", "@0''(-)"},
      {"(a*)b\\1+", "", "baaaac", "@0'b'()"},
      {"(x)*y", "", "xxy", "@0'xxy'(x)"},
      {"(x)*?x", "", "xx", "@0'x'(-)"},
  });
}

TEST(BuiltinRegexTest, EmptyMatchesUnderGlobalAdvanceByOneUnit) {
  RunCases({
      {"a*", "g", "baa", "@0'' @1'aa' @3''"},
      {"^", "gm", "a\nb", "@0'' @2''"},
      {"$", "gm", "a\nb", "@1'' @3''"},
      {R"(\B)", "g", "abc", "@1'' @2''"},
      {"x*?", "g", "xx", "@0'' @1'' @2''"},
      {"a|", "g", "ab", "@0'a' @1'' @2''"},
  });
}

TEST(BuiltinRegexTest, AnchorsAndBoundaries) {
  RunCases({
      {"^b", "", "a\nb", ""},
      {"^b", "m", "a\nb", "@2'b'"},
      {"a$", "", "a\nb", ""},
      {"a$", "m", "a\r\nb", "@0'a'"},
      {"^\\w+$", "gm", "ab\ncd\xE2\x80\xA9" "ef", "@0'ab' @3'cd' @6'ef'"},
      {R"(\b)", "g", "中a文", "@1'' @2''"},
      {R"(\b\w+\b)", "g", "ab中cd 12", "@0'ab' @3'cd' @6'12'"},
  });
}

TEST(BuiltinRegexTest, GroupsBackReferencesAndLookahead) {
  RunCases({
      {R"((a)?b\1)", "", "b", "@0'b'(-)"},
      {R"((?:(a)|b)\1c)", "", "bc", "@0'bc'(-)"},
      {R"(\1(a))", "", "a", "@0'a'(a)"},
      {R"((a)\1)", "i", "aA", "@0'aA'(a)"},
      {R"((?=(a+))a*b\1)", "", "baaabac", "@3'aba'(a)"},
      {R"((?=(\w+))\w)", "g", "ab", "@0'a'(ab) @1'b'(b)"},
      {R"((?!(a)b)\w)", "", "ab", "@1'b'(-)"},
      {R"((.*?)a(?!(a+)b\2c)\2(.*))", "", "baaabaac", "@0'baaabaac'(ba)(-)(abaac)"},
      {R"(a(?=b))", "g", "abac", "@0'a'"},
      {R"(a(?!b))", "g", "abac", "@2'a'"},
      {"(?=a)*a", "", "a", "@0'a'"},
      {"(?!b)+a", "", "a", "@0'a'"},
      {"(?=)a", "", "a", "@0'a'"},
      {"(?!a??)", "", "a", ""},
      {R"((?:\1(\s)){2})", "", "  ", "@0'  '( )"},
      {R"((a)|(b))", "g", "ab", "@0'a'(a)(-) @1'b'(-)(b)"},
      {R"(\2(a)(b))", "", "ab", "@0'ab'(a)(b)"},
      {R"((a)\8)", "", "a\\8", "@0'a\\\\8'(a)"},
      {R"(\12)", "", "\n", "@0'\\n'"},
  });
}

TEST(BuiltinRegexTest, IgnoreCaseFoldsByTheSimpleUpperCaseMapping) {
  RunCases({
      {"abc", "gi", "ABC abc AbC", "@0'ABC' @4'abc' @8'AbC'"},
      {"σ", "gi", "Σςσ", "@0'Σ' @1'ς' @2'σ'"},
      {"я", "gi", "ЯяЁ", "@0'Я' @1'я'"},
      {"ａ", "gi", "ＡａA", "@0'Ａ' @1'ａ'"},
      {"é", "gi", "ÉéE", "@0'É' @1'é'"},
      {"s", "gi", "ſSs", "@1'S' @2's'"},
      {"i", "gi", "ıİI", "@2'I'"},
      {"ß", "gi", "ßSS", "@0'ß'"},
      {"k", "gi", "\xE2\x84\xAAKk", "@1'K' @2'k'"},
      {"[a-z]+", "i", "ABC", "@0'ABC'"},
      {"[^a]", "gi", "Ab", "@1'b'"},
      {R"(\W)", "gi", "a!", "@1'!'"},
  });
}

TEST(BuiltinRegexTest, UnitsOfSurrogatePairsAreMatchedOneByOne) {
  RunCases({
      {".", "g", "😀", "@0'\\ud83d' @1'\\ude00'"},
      {"^.$", "", "😀", ""},
      {R"(\uD83D)", "", "a😀", "@1'\\ud83d'"},
      {"😀+", "", "😀😀", "@0'😀'"},
  });
}

TEST(BuiltinRegexTest, RefusedPatterns) {
  for (const char* pattern : {"(", ")", "a)", "(a", "*a", "a**", "+", "?", "a|*", "[b-a]", "[a", "a{3,2}",
                              "\\", "(?<a)", "(?", "{1}", "a{1}{2}", "a{70000}", "^*", "\\b+", "[a-\\d]"}) {
    EXPECT_EQ(Render(pattern, "", "a"), "refused") << pattern;
  }
}

TEST(BuiltinRegexTest, ReplaceExpandsDollarForms) {
  struct ReplaceCase {
    const char* pattern;
    const char* flags;
    const char* subject;
    const char* replacement;
    const char* expected;
  } cases[] = {
      {"(a)(b)?", "g", "xaby a", "[$2$1]", "x[ba]y [a]"},
      {"b", "", "abcb", "<$&|$`|$'|$$>", "a<b|a|cb|$>cb"},
      {"(a)", "", "a", "$0$1$10$01$2$", "$0aa0a$2$"},
      {"x*", "g", "ab", "-", "-a-b-"},
      {"q", "g", "ab", "-", "ab"},
  };
  for (const ReplaceCase& c : cases) {
    const std::u16string replacement = Utf16FromUtf8(c.replacement);
    const RegexOutcome outcome =
        BuiltinOutcome(Utf16FromUtf8(c.pattern), c.flags, Utf16FromUtf8(c.subject), &replacement);
    ASSERT_TRUE(outcome.replaced) << c.pattern;
    EXPECT_EQ(Utf8(*outcome.replaced), c.expected) << c.pattern;
  }
}

TEST(BuiltinRegexTest, JsonOfAnOutcome) {
  RegexOutcome outcome;
  outcome.matches.push_back({2, 3, u"a\"\\", {u"\U0001F600", std::nullopt, std::u16string(1, u'\xD800')}});
  outcome.replaced = u"中\x01";
  EXPECT_EQ(RegexOutcomeJson(outcome),
            "{\"matches\":[{\"index\":2,\"length\":3,\"value\":\"a\\\"\\\\\",\"submatches\":[\"😀\",null,"
            "\"\\ud800\"]}],\"replaced\":\"中\\u0001\"}");
  RegexOutcome refused;
  refused.error = true;
  EXPECT_EQ(RegexOutcomeJson(refused), "{\"error\":true}");
  EXPECT_EQ(Utf16FromUtf8("a\xFF\xE4\xB8\xAD\xED\xA0\x80"), u"a\xFFFD中\xFFFD\xFFFD\xFFFD");
}

// Runs `work` on a thread with a stack of `size` bytes, by default the program's 1 MB.
template <typename Work>
void OnSmallStack(Work work, size_t size = 1 << 20) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, size);
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attributes, [](void* w) -> void* { (*static_cast<Work*>(w))(); return nullptr; }, &work), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

// The compiler recurses on the nesting, within a bound. AddressSanitizer makes each frame several times
// bigger, so its build gets more stack for the same depth.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kNestingStack = 8 << 20;
#else
constexpr size_t kNestingStack = 1 << 20;
#endif

TEST(BuiltinRegexTest, DeeplyNestedGroupsOnAOneMegabyteStack) {
  for (const auto& [depth, expected] : {std::pair{1000, "@0'a'"}, std::pair{1001, "refused"}}) {
    const std::string pattern = std::string(depth, '(') + "a" + std::string(depth, ')');
    std::string got;
    OnSmallStack([&] {
      got = Render(pattern, "", "a");
      if (got.rfind("@0'a'(a)", 0) == 0) got.resize(5);  // the match, without its thousand groups
    }, kNestingStack);
    EXPECT_EQ(got, expected) << depth;
  }
}

// A page-sized subject on a thread with the program's 1 MB stack: the matcher keeps its state on the heap.
struct BigCase {
  const char* pattern;
  std::u16string subject;
  int32_t length;
};

void RunBig(BigCase* c) {
  const auto program = builtin_regex::Compile(Utf16FromUtf8(c->pattern), {true, true});
  builtin_regex::Match match;
  c->length = program && builtin_regex::Search(*program, c->subject, 0, &match) ? match.length : -1;
}

TEST(BuiltinRegexTest, TwentyMegabyteSubjectsOnAOneMegabyteStack) {
  const size_t units = 10u << 20;  // 20 MB of UTF-16
  std::u16string ab(units, u'a'), xy(units, u'x');
  for (size_t i = 1; i < units; i += 3) ab[i] = u'b', xy[i] = u'y';
  std::u16string abc;  // a loop whose body is no single unit: one iteration's state per iteration
  while (abc.size() < units / 8) abc += u"abc";
  std::u16string page = u"<div id=\"main\">" + std::u16string(units, u'\n') + u"</div>";
  BigCase cases[] = {
      {R"(<div id="main">[\s\S]*?</div>)", page, static_cast<int32_t>(page.size())},
      {"(a|b)*", ab, static_cast<int32_t>(units)},
      {"(?:x|y)+?$", xy, static_cast<int32_t>(units)},
      {"(ab|c)*", abc, static_cast<int32_t>(abc.size())},
  };
  for (BigCase& c : cases) {
    const int32_t expected = c.length;
    OnSmallStack([&] { RunBig(&c); });
    EXPECT_EQ(c.length, expected) << c.pattern;
  }
}

TEST(BuiltinRegexTest, TheQueryPatternOnTwentyMegabytePagesStaysFarBelowTheCallBudget) {
  const auto query = builtin_regex::Compile(uR"(<div id=\"main\">[\s\S]*?</div>)", {});
  ASSERT_TRUE(query);
  const size_t units = 10u << 20;  // 20 MB of UTF-16
  const auto block = [](const std::u16string& body) { return u"<div id=\"main\">" + body + u"</div>\r\n"; };
  // Rows between the third and the fourth block, as a long result page has them.
  std::u16string rows = u"<html><body>" + block(u"1") + block(u"2") + block(u"3");
  const std::u16string row = u"<p class=\"row\">关键词 Filler 12345 <i>x</i></p>\r\n";
  while (rows.size() < units) rows += row;
  rows += block(u"4") + block(u"5");
  // The fourth block is the whole page.
  const std::u16string big = block(u"1") + block(u"2") + block(u"3") + block(std::u16string(units, u'x'));
  struct Case {
    const char* what;
    const std::u16string& page;
    uint64_t share;  // the part of the call budget the run is given
    size_t matches;
  };
  const Case cases[] = {{"rows between the blocks", rows, 10, 5}, {"one big block", big, 3, 4}};
  for (const Case& c : cases) {
    std::vector<builtin_regex::Match> matches;
    EXPECT_NO_THROW(matches = builtin_regex::Execute(*query, c.page, true, {builtin_regex::kCallBudget.steps / c.share}))
        << c.what;
    EXPECT_EQ(matches.size(), c.matches) << c.what;
  }
}

}  // namespace
