// What a request target asks for: the keyword of /word/<keyword>.html, the search form's keyword,
// or another path. The keyword is raw bytes (the tool sends code page 936 as it is, browsers
// percent-encode it); both arrive here and are decoded the same way.
#pragma once

#include <string>
#include <string_view>

namespace service {

struct Target {
  enum class Kind { kWord, kSearch, kHome, kHealth, kOther };
  Kind kind = Kind::kOther;
  std::string keyword;  // bytes, percent-decoded (kWord, kSearch)
};

Target ParseTarget(std::string_view target);
// Percent-decodes; a '%' not followed by two hex digits stays as it is. With `plusIsSpace`, as in
// form fields, '+' is a space.
std::string PercentDecode(std::string_view text, bool plusIsSpace = false);
// Every byte outside the unreserved set as %XX: safe in a path and in a Location header.
std::string PercentEncode(std::string_view bytes);
// The path of a keyword's page.
std::string WordPath(std::string_view keywordBytes);

}  // namespace service
