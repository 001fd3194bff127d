// The built-in engine against the system's VBScript.RegExp, both driven through the same automation
// members in UTF-16 in one process: hand-written cases for every construct and option, then random
// patterns and subjects from a small grammar. QV_REGEX_CASES sets the random run's length (2000 by
// default), QV_REGEX_SEED its seed.
//
// Wine's engine is wrong in places against the dialect's documented behaviour; there the built-in engine
// must give the documented answer instead (each has a case below with that answer):
//   - a Global "Execute" that meets an empty match fails outright;
//   - a group captured inside a lookahead comes back holding garbage;
//   - IgnoreCase folds ASCII letters only;
//   - \s also takes U+0085;
//   - a lookahead that is empty or only lazy quantifiers matching empty counts as failed;
//   - a group keeps what a failed try gave it (also seen through back-references), and a loop's
//     groups are not cleared for the next iteration.
// The random run gives Wine's engine every case it can run (not a Global pattern that may match empty)
// and compares the answers whole, the replaced text too; a difference passes only where one of these
// faults explains it. It prints how many cases went uncompared and why, and fails above a tenth.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <random>
#include <string>

#include "regex/builtin_regex.h"
#include "regex/regex_automation.h"

namespace {

struct Engines {
  ComLibrary com;
  ComObject system = CreateRegexEngine("system");
  ComObject builtin = CreateRegexEngine("builtin");
};

struct Case {
  std::string pattern, flags, subject;
  const char* replacement = nullptr;
  // The documented answer where Wine's engine is wrong; null to compare with the system's answer.
  const char* documented = nullptr;
};

std::string Describe(const Case& c) {
  std::string out = "pattern " + JsonString(Utf16FromUtf8(c.pattern)) + " flags \"" + c.flags + "\" subject " +
                    JsonString(Utf16FromUtf8(c.subject));
  if (c.replacement) out += " replacement " + JsonString(Utf16FromUtf8(c.replacement));
  return out;
}

std::string Run(ComObject& engine, const Case& c) {
  const std::u16string replacement = c.replacement ? Utf16FromUtf8(c.replacement) : std::u16string();
  return RegexOutcomeJson(RunThroughAutomation(engine, Utf16FromUtf8(c.pattern), c.flags, Utf16FromUtf8(c.subject),
                                               c.replacement ? &replacement : nullptr));
}

void Compare(Engines& engines, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // Where Wine is wrong it is not asked: on an empty match under Global it spends minutes failing.
    EXPECT_EQ(Run(engines.builtin, c), c.documented ? c.documented : Run(engines.system, c))
        << Describe(c) << (c.documented ? " (documented answer)" : "");
  }
}

HRESULT LookUp(const ComObject& object, const wchar_t* name) {
  DISPID id = DISPID_UNKNOWN;
  auto* names = const_cast<LPOLESTR>(name);
  return object.get()->GetIDsOfNames(IID_NULL, &names, 1, LOCALE_USER_DEFAULT, &id);
}

// The members PatternMatcher uses are there on both engines, in any letter case; a name the system does
// not know (PatternMatcher writes "Singleline") fails the same way on both.
TEST(RegexOracleTest, MembersByName) {
  Engines engines;
  engines.system.WriteProperty(L"Pattern", Text("(a)"));
  engines.builtin.WriteProperty(L"Pattern", Text("(a)"));
  const Variant subject = Variant::FromText(Text("a"));
  const ComObject engine[] = {engines.system, engines.builtin};
  const ComObject matches[] = {engine[0].CallObject(L"Execute", {subject}), engine[1].CallObject(L"Execute", {subject})};
  const ComObject match[] = {matches[0].ReadObject(L"Item", {int32_t{0}}), matches[1].ReadObject(L"Item", {int32_t{0}})};
  const ComObject groups[] = {match[0].ReadObject(L"SubMatches"), match[1].ReadObject(L"SubMatches")};
  struct Member {
    const ComObject* objects;  // the system's, then the built-in engine's
    const wchar_t* name;
  } members[] = {
      {engine, L"IgnoreCase"}, {engine, L"multiline"}, {engine, L"GLOBAL"}, {engine, L"Pattern"},
      {engine, L"Execute"}, {engine, L"Replace"}, {engine, L"Test"}, {engine, L"Singleline"},
      {matches, L"Count"}, {matches, L"Item"},
      {match, L"Value"}, {match, L"FirstIndex"}, {match, L"Length"}, {match, L"SubMatches"}, {match, L"Index"},
      {groups, L"Count"}, {groups, L"Item"},
  };
  for (const Member& m : members) {
    ASSERT_FALSE(m.objects[0].IsEmpty() || m.objects[1].IsEmpty()) << m.name;
    EXPECT_EQ(LookUp(m.objects[1], m.name), LookUp(m.objects[0], m.name)) << m.name;
  }
}

TEST(RegexOracleTest, CharactersEscapesAndClasses) {
  Engines engines;
  ASSERT_FALSE(engines.system.IsEmpty());
  Compare(engines, {
      {"abc", "g", "xabcabc"},
      {R"(\x41\u0042\103\cJ\t\v\f\r\n)", "", "ABC\n\t\v\f\r\n"},
      {R"(\x4\u12G\xZZ)", "", "x4u12GxZZ"},
      {R"(\012\0123\400\08)", "", "\n\n3 0\08"},
      {R"(a\.b\*\?\(\)\[\]\{\}\|\^\$\\\/)", "", R"(a.b*?()[]{}|^$\/)"},
      {R"(\q\-\ \中)", "", "q- 中"},
      {".", "g", "a\nb\rc\xE2\x80\xA8" "d\xE2\x80\xA9" "e"},
      {"[a-c]+", "g", "abcdcba"},
      {"[^a-c]+", "g", "abcdcba"},
      {R"([\d-z]+)", "", "1-z5"},
      {R"([a-\d]+)", "", "a-5"},
      {R"([\d-\s]+)", "", "1- "},
      {R"([\d-A-Z]+)", "", "B-5"},
      {R"([\b]\d\D\w\W\s\S)", "", "\b1a_!\xE3\x80\x80x"},
      {R"(\s)", "g", " \t\n\v\f\r\xC2\xA0\xE3\x80\x80\xE2\x80\x83\xE2\x80\xAF\xE2\x81\x9F\xE1\x9A\x80x"},
      // Wine's \s takes U+0085 too, which is no white space in the dialect.
      {R"(\s)", "g", "\xC2\x85\xEF\xBB\xBF ", nullptr, R"({"matches":[{"index":2,"length":1,"value":" ","submatches":[]}]})"},
      {R"([\1\12\8\9\x41\u0042\cA\c1\c_])", "g", "\x01\n89AB\x01\\c1_\x1F"},
      {"[]a", "", "a"},
      {"[^]", "g", "a\n"},
      {"a{,2}}]", "", "a{,2}}]"},
      {"a{1,2", "", "a{1,2"},
      {R"(\c1\c)", "", R"(\c1\c)"},
      {R"(\8\9)", "", R"(\8\9)"},
      {R"([z-a])", "", "a"},
      {R"([a-)", "", "a"},
      {R"(a{65535})", "", "a"},
      {R"(a{65536})", "", "a"},
      {R"(a{2,1})", "", "a"},
  });
}

TEST(RegexOracleTest, Quantifiers) {
  Engines engines;
  Compare(engines, {
      {"a.*b", "", "aXbYb"},
      {"a.*?b", "", "aXbYb"},
      {"a{2,3}", "g", "aaaaaaa"},
      {"a{2,3}?", "g", "aaaaaaa"},
      {"a{2}", "g", "aaaaa"},
      {"a{2,}", "g", "aaaaa"},
      {"(ab)+?c", "", "ababc"},
      {"(a|ab)(c|bcd)(d*)", "", "abcd"},
      {"(aa|aabaac|ba|b|c)*", "", "aabaac"},
      {"(z)((a+)?(b+)?(c))*", "", "zaacbbbcac"},
      {"(a*)*", "", "b"},
      {"(a*)+", "", "b"},
      {"(a*)b\\1+", "", "baaaac"},
      {"(x)*y", "", "xxy"},
      {"(x)*?x", "", "xx"},
      {"(?:a|b)+?c", "", "ababc"},
      {"a**", "", "a"},
      {"a*?*", "", "a"},
      {"a{1}{2}", "", "a"},
      {"*a", "", "a"},
      {"a|*", "", "a"},
      {"^*", "", "a"},
      {"$+", "", "a"},
      {"\\b*", "", "a"},
      {"(?=a)*", "", "a"},
      {"(?!a)+", "", "a"},
      {"(?=a)+?a", "", "a"},
      {"(?=b?)+?a", "", "a"},
      // A quantified lookahead matches as any other quantified atom would; Wine's engine finds nothing
      // when the lookahead holds a lazy quantifier that matches empty.
      {"(?=b??)+?a", "", "a", nullptr, R"({"matches":[{"index":0,"length":1,"value":"a","submatches":[]}]})"},
      {"{1}", "", "a"},
      {"a{0}b", "", "ab"},
      {"(a){0}b", "", "ab"},
  });
}

TEST(RegexOracleTest, EmptyMatchesUnderGlobalAdvanceByOneUnit) {
  Engines engines;
  Compare(engines, {
      {"a*", "g", "baa", nullptr, R"({"matches":[{"index":0,"length":0,"value":"","submatches":[]},{"index":1,"length":2,"value":"aa","submatches":[]},{"index":3,"length":0,"value":"","submatches":[]}]})"},
      {"^", "gm", "a\nb", nullptr, R"({"matches":[{"index":0,"length":0,"value":"","submatches":[]},{"index":2,"length":0,"value":"","submatches":[]}]})"},
      {"$", "gm", "a\nb", nullptr, R"({"matches":[{"index":1,"length":0,"value":"","submatches":[]},{"index":3,"length":0,"value":"","submatches":[]}]})"},
      {R"(\B)", "g", "abc", nullptr, R"({"matches":[{"index":1,"length":0,"value":"","submatches":[]},{"index":2,"length":0,"value":"","submatches":[]}]})"},
      {"x*?", "g", "xx", nullptr, R"({"matches":[{"index":0,"length":0,"value":"","submatches":[]},{"index":1,"length":0,"value":"","submatches":[]},{"index":2,"length":0,"value":"","submatches":[]}]})"},
      {"a|", "g", "ab", nullptr, R"({"matches":[{"index":0,"length":1,"value":"a","submatches":[]},{"index":1,"length":0,"value":"","submatches":[]},{"index":2,"length":0,"value":"","submatches":[]}]})"},
      {"x*", "g", "ab", "-", R"({"matches":[{"index":0,"length":0,"value":"","submatches":[]},{"index":1,"length":0,"value":"","submatches":[]},{"index":2,"length":0,"value":"","submatches":[]}],"replaced":"-a-b-"})"},
      // Without Global, or without an empty match, both engines agree.
      {"a*", "", "baa"},
      {"^", "m", "a\nb"},
      {"a+|b", "g", "aab"},
  });
}

TEST(RegexOracleTest, AnchorsAndBoundaries) {
  Engines engines;
  Compare(engines, {
      {"^b", "", "a\nb"},
      {"^b", "m", "a\nb"},
      {"^b", "gm", "b\rb\r\nb\xE2\x80\xA8" "b"},
      {"a$", "", "a\nb"},
      {"a$", "gm", "a\r\na\xE2\x80\xA9" "a"},
      {"^\\w+$", "gm", "ab\ncd\nef"},
      {R"(\b\w)", "g", "中a文b c"},
      {R"(\w\b)", "g", "中a文b c"},
      {R"(\B\w)", "g", "中ab文"},
      {R"(\b\w+\b)", "g", "ab中cd 12"},
  });
}

TEST(RegexOracleTest, GroupsBackReferencesAndLookahead) {
  Engines engines;
  Compare(engines, {
      {R"((a)?b\1)", "", "b"},
      {R"((?:(a)|b)\1c)", "", "bc"},
      {R"(\1(a))", "", "a"},
      {R"((a)\1)", "i", "aA"},
      {R"((a)|(b))", "g", "ab"},
      {R"(\2(a)(b))", "", "ab"},
      {R"((a)\2)", "", "a\x02"},
      {R"((a\1b))", "", "ab"},
      // Inside its own group a back-reference matches empty; Wine's engine sees the group's failed try.
      {R"((\1+?a)$)", "", "aa", nullptr, R"({"matches":[{"index":1,"length":1,"value":"a","submatches":["a"]}]})"},
      // Each iteration starts with the loop's groups cleared; Wine's engine keeps the last iteration's.
      {R"((?:\1(\s)){2})", "", "  ", nullptr, R"({"matches":[{"index":0,"length":2,"value":"  ","submatches":[" "]}]})"},
      {R"((a)\10)", "", "a\b"},
      {R"((a)(b)(c)(d)(e)(f)(g)(h)(i)(j)\10)", "", "abcdefghijj"},
      {R"((a(b)?)+)", "", "aba"},
      {R"(a(?=b))", "g", "abac"},
      {R"(a(?!b))", "g", "abac"},
      {R"((?!(a)b)\w)", "", "ab"},
      {R"(x(?=a|b)\w)", "", "xb"},
      {R"((?:)", "", "a"},
      {R"((?x))", "", "a"},
      {R"(())", "", "a"},
      // A lookahead that is one lazy quantifier matching empty succeeds, as does an empty one; Wine's
      // engine takes them for failed.
      {"(?=)A", "", "bA", nullptr, R"({"matches":[{"index":1,"length":1,"value":"A","submatches":[]}]})"},
      {R"((?=a*?)\w)", "", "b", nullptr, R"({"matches":[{"index":0,"length":1,"value":"b","submatches":[]}]})"},
      {R"((?=x|a*?)\w)", "", "b"},
      {R"((?![^\s]??))", "", "éA", nullptr, R"({"matches":[]})"},
      {R"((?=[^\s]??)é)", "", "éA", nullptr, R"({"matches":[{"index":0,"length":1,"value":"é","submatches":[]}]})"},
      {"(?=(a+))a*b\\1", "", "baaabac",
       nullptr, R"({"matches":[{"index":3,"length":3,"value":"aba","submatches":["a"]}]})"},
      {R"((?=(\w+))\w)", "", "ab", nullptr, R"({"matches":[{"index":0,"length":1,"value":"a","submatches":["ab"]}]})"},
      {"((ab)*?)+", "", "x", nullptr, R"({"matches":[{"index":0,"length":0,"value":"","submatches":["",null]}]})"},
      {"((ab)*)+", "", "x"},
      {R"((\B.+?){1,2}?a)", "", "xy Ba", nullptr, R"({"matches":[{"index":1,"length":4,"value":"y Ba","submatches":["y B"]}]})"},
      {R"(((\D(.)){1,3}){2,}?)", "", "B中éc1", nullptr, R"({"matches":[{"index":0,"length":4,"value":"B中éc","submatches":["éc","éc","c"]}]})"},
      {"(?:(a)|b)+", "", "ab"},
      {"(x*)+", "", "y"},
      {"(x*)*?y", "", "y"},
      {R"((.*?)a(?!(a+)b\2c)\2(.*))", "", "baaabaac",
       nullptr, R"({"matches":[{"index":0,"length":8,"value":"baaabaac","submatches":["ba",null,"abaac"]}]})"},
  });
}

TEST(RegexOracleTest, IgnoreCase) {
  Engines engines;
  Compare(engines, {
      {"abc", "gi", "ABC abc AbC"},
      {"[a-z]+", "i", "ABC"},
      {"[^a]", "gi", "Ab"},
      {R"([\W])", "gi", "a!"},
      {"<DIV id=\"main\">", "i", "<div ID=\"MAIN\">"},
      {"中", "gi", "中文"},
      // Wine folds ASCII only; the documented answer folds each unit by its simple upper-case mapping.
      {"σ", "gi", "Σςσ", nullptr, R"({"matches":[{"index":0,"length":1,"value":"Σ","submatches":[]},{"index":1,"length":1,"value":"ς","submatches":[]},{"index":2,"length":1,"value":"σ","submatches":[]}]})"},
      {"я", "gi", "ЯяЁ", nullptr, R"({"matches":[{"index":0,"length":1,"value":"Я","submatches":[]},{"index":1,"length":1,"value":"я","submatches":[]}]})"},
      {"ａ", "gi", "ＡａA", nullptr, R"({"matches":[{"index":0,"length":1,"value":"Ａ","submatches":[]},{"index":1,"length":1,"value":"ａ","submatches":[]}]})"},
      {"é", "gi", "ÉéE", nullptr, R"({"matches":[{"index":0,"length":1,"value":"É","submatches":[]},{"index":1,"length":1,"value":"é","submatches":[]}]})"},
      {"s", "gi", "ſSs", nullptr, R"({"matches":[{"index":1,"length":1,"value":"S","submatches":[]},{"index":2,"length":1,"value":"s","submatches":[]}]})"},
      {"ß", "gi", "ßSS", nullptr, R"({"matches":[{"index":0,"length":1,"value":"ß","submatches":[]}]})"},
  });
}

TEST(RegexOracleTest, SurrogatePairsAndReplace) {
  Engines engines;
  Compare(engines, {
      {".", "g", "😀"},
      {"^.$", "", "😀"},
      {R"(\uD83D)", "", "a😀"},
      {"😀+", "", "😀😀"},
      {"[😀]", "g", "😀"},
      {"(a)(b)?", "g", "xaby a", "[$2$1]"},
      {"b", "", "abcb", "<$&|$`|$'|$$>"},
      {"b", "g", "abcb", "$"},
      {"(a)", "", "a", "$0$1$10$01$2$"},
      {"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)", "", "abcdefghijk", "$11$10$100$012$99$1$"},
      {"q", "g", "ab", "-"},
      {"a", "g", "aaa", "$&$&"},
      {"(", "", "a", "x"},
  });
}

// What a random case's pattern holds where Wine's engine is known to be wrong.
struct Forms {
  const char* wineWrong = nullptr;   // a form where Wine's engine may match wrongly: a difference passes
  std::vector<int> loopGroups;       // groups inside a quantified atom
  std::vector<int> lookaheadGroups;  // groups inside a lookahead: their text is not compared
};

// Random cases: patterns from a small grammar over a small alphabet, most of them valid.
class Generator {
 public:
  explicit Generator(uint32_t seed) : random_(seed) {}

  Case Next(Forms* forms) {
    lazyInLookahead_ = false;
    loopGroups_.clear();
    lookaheadGroups_.clear();
    backReferences_.clear();
    inLookahead_ = 0;
    groups_ = 0;
    Case c;
    static const char* const kFlags[] = {"", "g", "i", "m", "gi", "gm", "im", "gim"};
    c.flags = kFlags[Pick(8)];
    // With IgnoreCase no letter beyond ASCII has a case here: Wine's engine folds ASCII only.
    ignoreCase_ = c.flags.find('i') != std::string::npos;
    bool lazyEmpty = false;
    c.pattern = Alternation(0, &lazyEmpty);
    for (int n = Pick(13); n > 0; --n) c.subject += Choose(kSubjectUnits, 2);
    static const char* const kReplacements[] = {"[$1|$&]", "$2$`", "<$'$$>", "-", "$10$01$9"};
    if (Pick(3) == 0) c.replacement = kReplacements[Pick(5)];
    *forms = Forms();
    forms->loopGroups = loopGroups_;
    forms->lookaheadGroups = lookaheadGroups_;
    if (lazyInLookahead_) forms->wineWrong = "a lookahead of lazy quantifiers that may match empty";
    // The faults with groups also show through a back-reference to such a group.
    for (int group : backReferences_) {
      if (std::find(loopGroups_.begin(), loopGroups_.end(), group) != loopGroups_.end()) {
        forms->wineWrong = "a back-reference to a group in a loop";
      }
      if (std::find(lookaheadGroups_.begin(), lookaheadGroups_.end(), group) != lookaheadGroups_.end()) {
        forms->wineWrong = "a back-reference to a group in a lookahead";
      }
    }
    return c;
  }

 private:
  int Pick(int n) { return static_cast<int>(random_() % static_cast<uint32_t>(n)); }

  // Each of these also tells whether what it made is only atoms under lazy quantifiers that may match
  // empty (through non-capturing groups): as the whole of a lookahead, Wine's engine takes (?=a*?) and
  // (?=\d??a??) for failed (though not (?=x|a*?) or (?=ba*?)).
  std::string Alternation(int depth, bool* lazyEmpty) {
    std::string out = Sequence(depth, lazyEmpty);
    bool other = false;
    while (Pick(4) == 0) out += "|" + Sequence(depth, &other), *lazyEmpty = false;
    return out;
  }
  std::string Sequence(int depth, bool* lazyEmpty) {
    std::string out;
    bool all = true;
    for (int n = Pick(4); n >= 0; --n) {
      out += Term(depth, lazyEmpty);
      all = all && *lazyEmpty;
    }
    *lazyEmpty = all;
    return out;
  }
  std::string Term(int depth, bool* lazyEmpty) {
    static const char* const kQuantifiers[] = {"*", "+", "?", "{2}", "{1,}", "{0,2}", "{1,3}", "*?", "+?", "??", "{2,}?"};
    const int before = groups_;
    std::string atom = Atom(depth, lazyEmpty);
    // A quantified lookahead is left to the table: Wine's engine gets (?=b??)+?a wrong. A quantified
    // anchor or boundary is refused: rarely, so that most patterns are valid.
    const bool anchor = atom == "^" || atom == "$" || atom == "\\b" || atom == "\\B";
    if (Pick(anchor ? 30 : 3) == 0 && atom.rfind("(?=", 0) != 0 && atom.rfind("(?!", 0) != 0) {
      const std::string quantifier = kQuantifiers[Pick(11)];
      *lazyEmpty = quantifier == "*?" || quantifier == "??";
      atom += quantifier;
      for (int group = before + 1; group <= groups_; ++group) loopGroups_.push_back(group);
    }
    return atom;
  }
  std::string Atom(int depth, bool* lazyEmpty) {
    static const char* const kSimple[] = {"a", "b", "A", "1", " ", "_", "-", "中", "\\n", ".", "\\d", "\\w",
                                          "\\s", "\\W", "\\D", "\\S", "^", "$", "\\b", "\\B", "\\x61", "\\u4E2D", "\\.", "é"};
    *lazyEmpty = false;
    bool inner = false;
    const int kind = Pick(depth < 3 ? 10 : 6);
    if (kind < 4) return Choose(kSimple, 1);
    if (kind == 4) return Class();
    // Back-references only outside groups: inside, Wine's engine sees the text of a group's failed tries
    // and of a loop's earlier iterations (both cleared in the dialect), a case for the table.
    if (kind == 5) {
      if (depth > 0) return "a";
      backReferences_.push_back(1 + Pick(3));
      return "\\" + std::to_string(backReferences_.back());
    }
    if (kind <= 7) {
      if (inLookahead_) lookaheadGroups_.push_back(groups_ + 1);
      ++groups_;
      return "(" + Alternation(depth + 1, &inner) + ")";
    }
    if (kind == 8) {
      std::string out = "(?:" + Alternation(depth + 1, &inner) + ")";
      *lazyEmpty = inner;
      return out;
    }
    ++inLookahead_;
    std::string out = (Pick(2) ? "(?=" : "(?!") + Alternation(depth + 1, &inner) + ")";
    --inLookahead_;
    if (inner) lazyInLookahead_ = true;
    return out;
  }
  std::string Class() {
    static const char* const kMembers[] = {"a", "b", "A", "a-c", "A-Z", "\\d", "\\w", "\\s", "-", "中", "\\]", "0-9", "^", "é"};
    std::string out = Pick(3) == 0 ? "[^" : "[";
    for (int n = Pick(4); n > 0; --n) out += Choose(kMembers, 1);
    return out + "]";
  }

  // One of the items; the last `cased` ones (letters with a case beyond ASCII) not under IgnoreCase.
  template <size_t N>
  const char* Choose(const char* const (&items)[N], int cased) {
    return items[Pick(static_cast<int>(N) - (ignoreCase_ ? cased : 0))];
  }

  static constexpr const char* kSubjectUnits[] = {"a", "b", "A", "B", "1", " ", "_", "-", "\n", "中", "c", "é", "É"};
  bool ignoreCase_ = false;
  std::mt19937 random_;
  int inLookahead_ = 0;
  bool lazyInLookahead_ = false;
  std::vector<int> lookaheadGroups_;
  int groups_ = 0;
  std::vector<int> loopGroups_;
  std::vector<int> backReferences_;
};

// Wine's engine answers wrongly: a Global search meeting an empty match, a group inside a lookahead,
// case folding beyond ASCII (these are known before asking it).
// The outcome with the text of these groups left out (Wine's engine gives garbage for a group captured
// inside a lookahead).
RegexOutcome WithoutGroups(RegexOutcome outcome, const std::vector<int>& groups) {
  for (RegexOutcome::Match& match : outcome.matches) {
    for (int group : groups) {
      if (group <= static_cast<int>(match.submatches.size())) match.submatches[group - 1] = u"(not compared)";
    }
  }
  return outcome;
}

// Why the case is not given to Wine's engine, or null when it is: under Global it fails (after a long
// time) on an empty match, also one it meets inside, e.g. in (?!x*?)a? on "b".
const char* WineCannotRun(const Case& c) {
  if (c.flags.find('g') != std::string::npos) {
    const auto program = builtin_regex::Compile(Utf16FromUtf8(c.pattern), {});
    if (program && builtin_regex::MayMatchEmpty(*program)) return "Global with a pattern that may match empty";
  }
  return nullptr;
}

// Whether `replacement` may name `group` ($n or $nn, read either way).
bool NamesGroup(const std::string& replacement, int group) {
  for (size_t at = replacement.find('$'); at != std::string::npos; at = replacement.find('$', at + 1)) {
    if (at + 1 >= replacement.size() || !std::isdigit(static_cast<unsigned char>(replacement[at + 1]))) continue;
    const int one = replacement[at + 1] - '0';
    const bool two = at + 2 < replacement.size() && std::isdigit(static_cast<unsigned char>(replacement[at + 2]));
    if (one == group || (two && one * 10 + (replacement[at + 2] - '0') == group)) return true;
  }
  return false;
}

// A fault of Wine's engine seen only in its answer: a group inside a loop keeps what a failed try gave
// it. Where the dialect clears it, it reads "" (or other text) instead of Empty, or after an iteration
// was tried and failed, the tail of its text (e.g. ((ab)*?)+ on "x", (\B.+?){1,2}?a on "xy Ba"). True
// when that is the only difference; the replaced text is then compared too, unless the replacement
// names such a group.
bool WineLeftALoopGroupWrong(const Case& c, const std::vector<int>& loopGroups, RegexOutcome builtin,
                             const RegexOutcome& system) {
  if (builtin.error || system.error || builtin.matches.size() != system.matches.size()) return false;
  bool differs = false, replacementNamesOne = false;
  for (size_t m = 0; m < builtin.matches.size(); ++m) {
    auto& ours = builtin.matches[m].submatches;
    const auto& theirs = system.matches[m].submatches;
    for (size_t g = 0; g < ours.size() && g < theirs.size(); ++g) {
      if (ours[g] == theirs[g] || !theirs[g]) continue;
      const int group = static_cast<int>(g + 1);
      if (std::find(loopGroups.begin(), loopGroups.end(), group) == loopGroups.end()) continue;
      const bool tail = ours[g] && theirs[g]->size() <= ours[g]->size() &&
                        ours[g]->compare(ours[g]->size() - theirs[g]->size(), std::u16string::npos, *theirs[g]) == 0;
      if (!ours[g] || tail) {
        ours[g] = theirs[g];
        differs = true;
        replacementNamesOne = replacementNamesOne || (c.replacement && NamesGroup(c.replacement, group));
      }
    }
  }
  if (replacementNamesOne) builtin.replaced = system.replaced;
  return differs && RegexOutcomeJson(builtin) == RegexOutcomeJson(system);
}

TEST(RegexOracleTest, RandomCasesAgree) {
  Engines engines;
  const char* count = std::getenv("QV_REGEX_CASES");
  const char* seed = std::getenv("QV_REGEX_SEED");
  const long cases = count ? std::atol(count) : 2000;
  Generator generator(seed ? static_cast<uint32_t>(std::atol(seed)) : 20261212u);
  long compared = 0, refused = 0, notCompared = 0;
  std::map<std::string, long> skipped;
  for (long n = 0; n < cases; ++n) {
    Forms forms;
    const Case c = generator.Next(&forms);
    if (const char* reason = WineCannotRun(c)) {
      ++skipped[std::string(reason) + " (not run)"];
      ++notCompared;
      continue;
    }
    const std::u16string pattern = Utf16FromUtf8(c.pattern), subject = Utf16FromUtf8(c.subject);
    const std::u16string replacement = c.replacement ? Utf16FromUtf8(c.replacement) : std::u16string();
    const std::u16string* r = c.replacement ? &replacement : nullptr;
    const RegexOutcome builtin = WithoutGroups(RunThroughAutomation(engines.builtin, pattern, c.flags, subject, r),
                                               forms.lookaheadGroups);
    const RegexOutcome system = WithoutGroups(RunThroughAutomation(engines.system, pattern, c.flags, subject, r),
                                              forms.lookaheadGroups);
    if (RegexOutcomeJson(builtin) != RegexOutcomeJson(system)) {
      // A difference is Wine's only where its engine is known to be wrong.
      const char* reason = WineLeftALoopGroupWrong(c, forms.loopGroups, builtin, system)
                               ? "a group in a loop left wrong by a failed try"
                               : forms.wineWrong;
      ASSERT_TRUE(reason) << "case " << n << ": " << Describe(c) << "\n  builtin " << RegexOutcomeJson(builtin)
                          << "\n  system  " << RegexOutcomeJson(system);
      ++skipped[std::string(reason) + " (answers differ)"];
      ++notCompared;
      continue;
    }
    ++compared;
    refused += builtin.error;
  }
  const double rate = static_cast<double>(notCompared) / static_cast<double>(cases);
  std::printf("random cases: %ld, %ld compared with 0 differences (%ld refused by both); %ld not compared "
              "(%.1f %%), where Wine's engine is wrong:\n", cases, compared, refused, notCompared, 100 * rate);
  for (const auto& [reason, number] : skipped) std::printf("  %6ld %s\n", number, reason.c_str());
  EXPECT_LE(rate, 0.10) << "too many cases left out: the comparison says little";
}

}  // namespace
