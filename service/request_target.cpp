/*
 * Turns a raw request target into a Target by splitting off the query at the first '?', matching
 * the path against fixed routes and percent-decoding the keyword of a word page or the kw field of
 * the search form. PercentEncode works the other way for links, so a keyword's bytes passed
 * through WordPath come back unchanged from ParseTarget. Decoding is lenient: an escape that is
 * not '%' plus two hex digits passes through as it is.
 */
#include "service/request_target.h"

namespace service {

namespace {
// Returns -1 for any character that is not a hex digit, which callers test with >= 0.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// substr clamps to the text's length, so a text shorter than the prefix just compares unequal.
bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The value of the form field `name` in a query string, percent-decoded.
std::string FieldValue(std::string_view query, std::string_view name) {
  // Fields are split on '&' and the first field named exactly `name` wins; "kwx=1" does not match
  // "kw" because the byte after the name must be '='. A bare "kw" with no '=' is skipped, and an
  // absent field gives an empty string.
  while (!query.empty()) {
    const size_t end = query.find('&');
    std::string_view field = query.substr(0, end);
    if (StartsWith(field, name) && field.size() > name.size() && field[name.size()] == '=')
      return PercentDecode(field.substr(name.size() + 1), true);
    if (end == std::string_view::npos) break;
    query.remove_prefix(end + 1);
  }
  return {};
}
}  // namespace

std::string PercentDecode(std::string_view text, bool plusIsSpace) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // For example "%ca" gives 12*16 + 10 = 202, the byte 0xCA; a '%' with fewer than two
    // characters after it is copied as it is.
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else if (plusIsSpace && text[i] == '+') {
      out += ' ';
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string PercentEncode(std::string_view bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    // The unreserved set of RFC 3986; every other byte, including '/', '%' and any byte of 0x80 or
    // above, is escaped.
    const bool unreserved = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                            (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' || byte == '.' || byte == '~';
    if (unreserved) {
      out += c;
    } else {
      out += '%';
      // High nibble, then low, in upper case: 0xCA becomes "%CA".
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

// For example the bytes "a b" give "/word/a%20b.html".
std::string WordPath(std::string_view keywordBytes) { return "/word/" + PercentEncode(keywordBytes) + ".html"; }

Target ParseTarget(std::string_view target) {
  const size_t question = target.find('?');
  const std::string_view path = target.substr(0, question);
  const std::string_view query = question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
  constexpr std::string_view kWord = "/word/", kHtml = ".html";
  // Both paths give the home page, and any query on them is ignored.
  if (path == "/" || path == "/word/") return {Target::Kind::kHome, {}};
  if (path == "/healthz") return {Target::Kind::kHealth, {}};
  // The keyword comes from the kw field with '+' as a space: "kw=%CA%D6+%BB%FA" gives the bytes CA
  // D6 20 BB FA.
  if (path == "/search") return {Target::Kind::kSearch, FieldValue(query, "kw")};
  // The length check keeps the "/word/" prefix and the ".html" suffix from overlapping.
  // "/word/.html" gives an empty keyword, and "/word/...html" gives the keyword "..".
  if (path.size() >= kWord.size() + kHtml.size() && StartsWith(path, kWord) &&
      path.substr(path.size() - kHtml.size()) == kHtml) {
    const std::string_view raw = path.substr(kWord.size(), path.size() - kWord.size() - kHtml.size());
    // A raw '/' would make the keyword a path of folders (/word/../x.html): no such page.
    if (raw.find('/') != std::string_view::npos) return {};
    // Path keywords are decoded without plusIsSpace, so a '+' stays a plus.
    return {Target::Kind::kWord, PercentDecode(raw)};
  }
  // A default Target: kind kOther with an empty keyword.
  return {};
}

}  // namespace service
