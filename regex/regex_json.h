// The outcome of running one pattern over one subject, as the regex probe prints it: one line of UTF-8
// JSON. Shared by the probe and the tests that compare the built-in engine with the system's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct RegexOutcome {
  struct Match {
    int32_t index = 0;
    int32_t length = 0;
    std::u16string value;
    std::vector<std::optional<std::u16string>> submatches;  // nullopt: the group is Empty
  };
  bool error = false;  // the pattern was refused
  std::vector<Match> matches;
  std::optional<std::u16string> replaced;
};

// UTF-8 to UTF-16; a malformed sequence becomes U+FFFD.
std::u16string Utf16FromUtf8(std::string_view utf8);
// A JSON string literal of the units: UTF-8, with a lone surrogate written as \uXXXX.
std::string JsonString(std::u16string_view units);
// {"error":true}, or {"matches":[{"index":N,"length":N,"value":"…","submatches":[…]},…]} with
// "replaced" after the matches when there is one.
std::string RegexOutcomeJson(const RegexOutcome& outcome);
