/*
 * Parses single lines of the dictionary and the IDF list into the DictLine and IdfLine structs.
 * The word and tag in each struct are views into the line passed in, so they are valid only while
 * that buffer lives. Every field is checked for shape and range, and a failed check returns an
 * empty optional.
 */
#include "service/lexicon_files.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "service/utf8.h"

namespace service {

namespace {
// The line's fields, split at runs of spaces and tabs (a trailing CR is white space too).
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    // Leading or trailing white space yields no empty field.
    if (i > start) fields.push_back(line.substr(start, i - start));
  }
  return fields;
}

bool IsAcceptableTag(std::string_view tag) {
  // Up to 8 ASCII letters, with nothing else allowed.
  if (tag.size() > 8) return false;
  for (char c : tag)
    if (!(c >= 'a' && c <= 'z') && !(c >= 'A' && c <= 'Z')) return false;
  return true;
}
}  // namespace

bool IsAcceptableWord(std::string_view word) {
  // Fields never contain spaces, tabs or CRs, since Fields splits on them. This check adds the
  // UTF-8, length and control-character rules.
  if (word.empty() || word.size() > kMaxWordBytes || !IsWellFormedUtf8(word)) return false;
  for (char c : word)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  return true;
}

std::optional<DictLine> ParseDictLine(std::string_view line) {
  const auto fields = Fields(line);
  if (fields.size() < 2 || fields.size() > 3 || !IsAcceptableWord(fields[0])) return std::nullopt;
  DictLine parsed;
  parsed.word = fields[0];
  // The whole field must parse. "12x" fails on the end check, "-5" fails on the sign check, and
  // values too large for int64 fail with a from_chars error. Frequencies are capped at 10^12.
  const auto [end, error] = std::from_chars(fields[1].data(), fields[1].data() + fields[1].size(), parsed.frequency);
  if (error != std::errc() || end != fields[1].data() + fields[1].size() || parsed.frequency < 0 ||
      parsed.frequency > 1'000'000'000'000LL)
    return std::nullopt;
  // The tag is optional, and with two fields it stays empty.
  if (fields.size() == 3) {
    if (!IsAcceptableTag(fields[2])) return std::nullopt;
    parsed.tag = fields[2];
  }
  return parsed;
}

std::optional<IdfLine> ParseIdfLine(std::string_view line) {
  const auto fields = Fields(line);
  if (fields.size() != 2 || !IsAcceptableWord(fields[0])) return std::nullopt;
  // strtod wants a terminated string; a field of a sane number is short.
  if (fields[1].size() > 32) return std::nullopt;
  const std::string number(fields[1]);
  char* end = nullptr;
  // strtod accepts forms such as "3.5" or "1e2". "inf" and "nan" fail the isfinite check, and the
  // accepted range is 0 to 10^6.
  const double idf = std::strtod(number.c_str(), &end);
  if (end != number.c_str() + number.size() || !std::isfinite(idf) || idf < 0 || idf > 1e6) return std::nullopt;
  return IdfLine{fields[0], idf};
}

}  // namespace service
