// The regular expressions of VBScript.RegExp's dialect (ECMAScript 3) over UTF-16 units, with no
// platform underneath: a pattern is compiled once, then run by a backtracking matcher whose state lives
// on a stack of its own (no recursion on the subject, so a big page cannot exhaust the thread's stack).
// Positions and lengths count UTF-16 units.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace builtin_regex {

struct Flags {
  bool ignoreCase = false;
  bool multiline = false;
};

struct Program;

// The compiled pattern, or null when the dialect refuses the pattern.
std::shared_ptr<const Program> Compile(std::u16string_view pattern, Flags flags);
// The number of capturing groups.
int GroupCount(const Program& program);
// False when every match takes at least one unit (a conservative answer: true may still mean never).
bool MayMatchEmpty(const Program& program);

struct Match {
  int32_t index = 0;
  int32_t length = 0;
  std::vector<int32_t> groups;  // start and end of each group in turn; -1, -1 when it took part in no match
  bool Matched(int group) const { return groups[2 * (group - 1)] >= 0; }  // group counts from 1
};

// Thrown when a search exceeds the step budget it was given.
struct StepBudgetExceeded : std::runtime_error {
  StepBudgetExceeded() : std::runtime_error("regular expression step budget exceeded") {}
};

// Bounds a run: 0 steps means no bound. Steps are instructions the matcher executes.
struct Budget {
  uint64_t steps = 0;
};

// The bound on each call of the automation members that run a pattern ("Execute", "Test", "Replace"):
// a pattern that backtracks without end (e.g. (a*)*b on a run of a's) fails that call, as a refused
// pattern does, after under a second of work on the UI thread. The query's pattern on a 20 MB page
// takes under a tenth of it, under a third when the page is one 20 MB block.
constexpr Budget kCallBudget{40'000'000};

// The first match starting at or after `from`. Throws std::bad_alloc when the backtracking state does
// not fit in memory and StepBudgetExceeded when the budget runs out.
bool Search(const Program& program, std::u16string_view subject, size_t from, Match* match, Budget budget = {});
// The matches "Execute" gives: the first one, or with `global` every one, a search going on where the
// last match ended (one unit further after an empty match).
std::vector<Match> Execute(const Program& program, std::u16string_view subject, bool global, Budget budget = {});
// The subject with the first match (with `global` every match) replaced. In the replacement $1..$99
// stand for a group's text, $& for the match, $` for what precedes it, $' for what follows it, $$ for $.
std::u16string Replace(const Program& program, std::u16string_view subject, std::u16string_view replacement,
                       bool global, Budget budget = {});

// The unit that case-insensitive matching compares: the unit's simple upper-case mapping when it is a
// single unit and does not turn a non-ASCII unit into an ASCII one; the unit itself otherwise.
char16_t Canonical(char16_t unit);

}  // namespace builtin_regex
