// The lexicon's source files: the dictionary (`word frequency tag` a line) and the IDF list
// (`word idf` a line), read as untrusted text: a line that does not parse is counted and skipped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace service {

struct DictLine {
  std::string_view word;
  std::int64_t frequency = 0;
  std::string_view tag;  // may be empty
};

struct IdfLine {
  std::string_view word;
  double idf = 0;
};

// A word is well-formed UTF-8 without spaces or control characters, at most kMaxWordBytes long.
constexpr size_t kMaxWordBytes = 256;
bool IsAcceptableWord(std::string_view word);

std::optional<DictLine> ParseDictLine(std::string_view line);
std::optional<IdfLine> ParseIdfLine(std::string_view line);

}  // namespace service
