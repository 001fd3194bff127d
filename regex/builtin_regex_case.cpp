#include <algorithm>
#include <array>
#include <iterator>

#include "regex/builtin_regex.h"

namespace builtin_regex {
namespace {

struct UpperPair {
  char16_t unit, upper;
};
constexpr UpperPair kUpper[] = {
#include "regex/upper_case_table.inc"
};

// Every unit's canonical unit, made once.
struct CanonicalTable {
  std::array<char16_t, 0x10000> units;
  CanonicalTable() {
    for (size_t u = 0; u < units.size(); ++u) units[u] = static_cast<char16_t>(u);
    for (const UpperPair& pair : kUpper) {
      if (pair.unit >= 0x80 && pair.upper < 0x80) continue;  // e.g. dotless i and long s keep their own
      units[pair.unit] = pair.upper;
    }
  }
};

}  // namespace

char16_t Canonical(char16_t unit) {
  static const CanonicalTable table;
  return table.units[unit];
}

}  // namespace builtin_regex
