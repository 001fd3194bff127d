/*
 * Reads a page into UTF-16 units one character per byte or valid pair, stopping at the first zero
 * byte. It then runs the built-in engine globally over the units and returns the numbered match's
 * text.
 */
#include "lookup/main_block_oracle.h"

#include <vector>

#include "regex/builtin_regex.h"

std::u16string UnitsOf(const std::string& page, Reading reading) {
  std::u16string out;
  for (size_t i = 0; i < page.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(page[i]);
    // A zero byte ends the converted text; nothing after it is searched.
    if (b == 0) break;
    if (b < 0x80) {
      out += static_cast<char16_t>(b);
      continue;
    }
    // 80 and FF start no pair, and a lead at the end or before a zero byte has no trail.
    const bool hasTrail = b != 0x80 && b != 0xFF && i + 1 < page.size() && page[i + 1] != 0;
    const unsigned char t = hasTrail ? static_cast<unsigned char>(page[i + 1]) : 0;
    const bool wellFormed = hasTrail && t >= 0x40 && t != 0x7F && t != 0xFF;
    // LeadTakesNextByte also swallows an invalid trail, so "\x81<" hides the '<'.
    if (wellFormed || (hasTrail && reading == Reading::LeadTakesNextByte)) {
      // Each pair becomes one unit in 4E00-9DFF, never ASCII; for example 81 64 gives 0x8164 %
      // 0x5000 = 0x3164, and 0x4E00 + 0x3164 = 0x7F64.
      out += static_cast<char16_t>(0x4E00 + ((b << 8) | t) % 0x5000);
      ++i;
    } else {
      out += u'\uFFFD';
    }
  }
  out += u'\0';  // the engine is given the terminated form
  return out;
}

std::u16string BlockOf(const std::string& page, int number, Reading reading) {
  // Compiled once and reused by every call.
  static const auto program =
      builtin_regex::Compile(u"<div id=\\\"main\\\">[\\s\\S]*?</div>", {/*ignoreCase=*/true, /*multiline=*/true});
  const std::u16string units = UnitsOf(page, reading);
  const std::vector<builtin_regex::Match> matches = builtin_regex::Execute(*program, units, /*global=*/true);
  // Number below 1 or too few matches gives "(none)", so pages without the block still compare
  // equal.
  if (number < 1 || matches.size() < static_cast<size_t>(number)) return u"(none)";
  const builtin_regex::Match& match = matches[static_cast<size_t>(number) - 1];
  return units.substr(static_cast<size_t>(match.index), static_cast<size_t>(match.length));
}
