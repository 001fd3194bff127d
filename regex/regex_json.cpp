/*
 * Turns UTF-8 case text into UTF-16 and prints outcomes as one line of UTF-8 JSON. The decoder
 * takes one sequence at a time and replaces any it cannot accept. JsonString writes surrogate
 * pairs as single code points and escapes control units and lone surrogates. RegexOutcomeJson
 * writes the keys in a fixed order, so two outcomes give equal strings only when every field
 * agrees.
 */
#include "regex/regex_json.h"

#include "text/utf8.h"

namespace {

void AppendEscaped(std::string& out, unsigned unit) {
  static const char kHex[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
}

bool IsHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

std::u16string Utf16FromUtf8(std::string_view in) {
  std::u16string out;
  for (size_t i = 0; i < in.size();) {
    const unsigned char c = static_cast<unsigned char>(in[i]);
    // Sequence length comes from the lead byte's high bits: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx
    // is 3 and 11110xxx is 4. A continuation byte or 0xF8 and above gives 0.
    const int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    char32_t cp = length == 1 ? c : length == 2 ? c & 0x1F : length == 3 ? c & 0x0F : c & 0x07;
    bool ok = length > 0 && i + length <= in.size();
    for (int k = 1; ok && k < length; ++k) {
      const unsigned char t = static_cast<unsigned char>(in[i + k]);
      ok = (t & 0xC0) == 0x80;
      cp = (cp << 6) | (t & 0x3F);
    }
    // Rejects overlong forms by length; C0 80 decodes to 0, which is below 0x80, so it is refused.
    static const char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (!ok || cp < kLeast[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out += u'\uFFFD';
      // Moves on only one byte, so the bytes that follow are tried again as leads; C0 80 gives two
      // U+FFFD.
      ++i;
      continue;
    }
    if (cp >= 0x10000) {
      // U+1F600 minus 0x10000 is 0xF600, which splits into high 0x3D and low 0x200, giving D83D
      // DE00.
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
    i += length;
  }
  return out;
}

std::string JsonString(std::u16string_view units) {
  std::string out = "\"";
  for (size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    switch (u) {
      case u'"': out += "\\\""; continue;
      case u'\\': out += "\\\\"; continue;
      case u'\n': out += "\\n"; continue;
      case u'\r': out += "\\r"; continue;
      case u'\t': out += "\\t"; continue;
      default: break;
    }
    if (u < 0x20) {
      AppendEscaped(out, u);
    } else if (IsHigh(u) && i + 1 < units.size() && IsLow(units[i + 1])) {
      AppendUtf8(out, 0x10000 + ((char32_t{u} - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else if (IsHigh(u) || IsLow(u)) {
      AppendEscaped(out, u);
    } else {
      AppendUtf8(out, u);
    }
  }
  return out + "\"";
}

std::string RegexOutcomeJson(const RegexOutcome& outcome) {
  // An error hides any matches and replaced text that were gathered.
  if (outcome.error) return "{\"error\":true}";
  std::string out = "{\"matches\":[";
  for (size_t m = 0; m < outcome.matches.size(); ++m) {
    const RegexOutcome::Match& match = outcome.matches[m];
    if (m) out += ',';
    out += "{\"index\":" + std::to_string(match.index) + ",\"length\":" + std::to_string(match.length) +
           ",\"value\":" + JsonString(match.value) + ",\"submatches\":[";
    for (size_t g = 0; g < match.submatches.size(); ++g) {
      if (g) out += ',';
      // A group that did not take part prints null, while an empty capture prints "".
      out += match.submatches[g] ? JsonString(*match.submatches[g]) : "null";
    }
    out += "]}";
  }
  out += ']';
  // The key appears only when Replace was asked for and succeeded.
  if (outcome.replaced) out += ",\"replaced\":" + JsonString(*outcome.replaced);
  return out + '}';
}
