// libFuzzer target for the built-in engine. An input is FLAGS PATTERN \x01 SUBJECT [\x01 REPLACEMENT]
// in UTF-8, the first byte's low bits choosing IgnoreCase, Multiline and Global. Every run has a step
// budget (a pattern can take exponential time, as on the platform) and checks what the matches say.
#include <cstdlib>
#include <string_view>

#include "regex/builtin_regex.h"
#include "regex/regex_json.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t flags = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t split = rest.find('\x01');
  const std::u16string pattern = Utf16FromUtf8(rest.substr(0, split));
  std::string_view tail = split == std::string_view::npos ? std::string_view() : rest.substr(split + 1);
  const size_t split2 = tail.find('\x01');
  const std::u16string subject = Utf16FromUtf8(tail.substr(0, split2));
  const std::u16string replacement =
      split2 == std::string_view::npos ? std::u16string() : Utf16FromUtf8(tail.substr(split2 + 1));
  const bool global = flags & 4;

  const auto program = builtin_regex::Compile(pattern, {(flags & 1) != 0, (flags & 2) != 0});
  if (!program) return 0;
  const builtin_regex::Budget budget{200000};
  try {
    const auto matches = builtin_regex::Execute(*program, subject, global, budget);
    Require(global || matches.size() <= 1);
    int32_t previousEnd = 0;
    for (const builtin_regex::Match& m : matches) {
      Require(m.index >= previousEnd && m.length >= 0 && m.index + m.length <= static_cast<int32_t>(subject.size()));
      previousEnd = m.index + m.length;
      Require(m.groups.size() == 2u * builtin_regex::GroupCount(*program));
      for (size_t g = 0; g < m.groups.size(); g += 2) {
        const int32_t start = m.groups[g], end = m.groups[g + 1];
        Require((start == -1) == (end == -1));
        Require(start == -1 || (start <= end && end <= static_cast<int32_t>(subject.size())));
      }
    }
    builtin_regex::Match first;
    const bool found = builtin_regex::Search(*program, subject, 0, &first, budget);
    Require(found == !matches.empty());
    if (found) Require(first.index == matches[0].index && first.length == matches[0].length);
    const std::u16string replaced = builtin_regex::Replace(*program, subject, replacement, global, budget);
    if (matches.empty()) Require(replaced == subject);
  } catch (const builtin_regex::StepBudgetExceeded&) {
  }
  return 0;
}
