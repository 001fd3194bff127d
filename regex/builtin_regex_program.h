// The compiled form of a pattern, shared by the compiler and the matcher of builtin_regex.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "regex/builtin_regex.h"

namespace builtin_regex {

// A set of UTF-16 units, one bit each. The bits live on the heap: the compiler recurses on the
// pattern's nesting and must not spend the stack on sets.
class UnitSet {
 public:
  bool Has(char16_t unit) const { return (bits_[unit >> 6] >> (unit & 63)) & 1; }
  void Add(char16_t unit) { bits_[unit >> 6] |= uint64_t{1} << (unit & 63); }
  void AddRange(char32_t first, char32_t last) {
    for (char32_t u = first; u <= last; ++u) Add(static_cast<char16_t>(u));
  }
  void AddAll(const UnitSet& other) {
    for (size_t i = 0; i < bits_.size(); ++i) bits_[i] |= other.bits_[i];
  }
  void Invert() {
    for (uint64_t& word : bits_) word = ~word;
  }

 private:
  std::vector<uint64_t> bits_ = std::vector<uint64_t>(1024);
};

enum class Op : uint8_t {
  kUnit,       // a: unit set; one unit of the set
  kLineStart,  // ^
  kLineEnd,    // $
  kWordBoundary,
  kNotWordBoundary,
  kBackReference,  // a: group
  kSave,           // a: capture slot; the position goes there
  kSplit,          // go on; on failure resume at a
  kJump,           // a: target
  kStar,           // a: unit set, b: min, c: max (-1 none), d: group of the unit or -1; greedy
  kRepeatStart,    // a: repeat; its iteration count starts at 0
  kRepeatHead,     // a: repeat, b: exit, c: min, d: max (-1 none); greedy
  kRepeatEnter,    // a: repeat, b..c: capture slots the iteration clears
  kRepeatTail,     // a: repeat, b: head, c: min, d: max
  kLookStart,      // a: where the program goes on; negative
  kLookEnd,        // a: where the program goes on; negative
  kMatch,
};

struct Instruction {
  Op op;
  bool flag = false;  // greedy, or negative lookahead
  int32_t a = 0, b = 0, c = 0, d = 0;
};

struct Program {
  Flags flags;
  int groups = 0;   // capturing groups, without the whole match
  int repeats = 0;  // counted loops
  std::vector<Instruction> code;
  std::vector<UnitSet> sets;  // folded already when case is ignored
  bool anchoredStart = false;
  bool hasFirstUnits = false;  // every match starts with a unit of firstUnits
  UnitSet firstUnits;
};

inline bool IsLineTerminator(char16_t u) { return u == u'\n' || u == u'\r' || u == 0x2028 || u == 0x2029; }
inline bool IsWordUnit(char16_t u) {
  return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

// Appends the replacement for one match, its $ forms expanded.
void AppendReplacement(const Program& program, std::u16string_view subject, const Match& match,
                       std::u16string_view replacement, std::u16string* out);

}  // namespace builtin_regex
