/*
 * Parses a picture's source into scheme, host, port and path, or nothing. Only absolute http and
 * https addresses pass; the host is checked character by character and lowercased, an explicit
 * port is range-checked, and the path keeps printable ASCII as it is and writes everything else as
 * percent-escaped UTF-8.
 */
#include "browser/image_address.h"

#include "browser/html_chars.h"

namespace html {

namespace {
// Only ASCII letters, digits, '-' and '.' may form a host.
bool IsHostCharacter(char16_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Writes the code point as UTF-8, each byte as %XX in upper case: U+00E9 gives bytes C3 A9, so
// %C3%A9, and a space gives %20.
void AppendEscaped(std::string& out, char32_t cp) {
  static const char kHex[] = "0123456789ABCDEF";
  char bytes[4];
  int n;
  if (cp < 0x80) {
    bytes[0] = static_cast<char>(cp);
    n = 1;
  } else if (cp < 0x800) {
    bytes[0] = static_cast<char>(0xC0 | (cp >> 6));
    bytes[1] = static_cast<char>(0x80 | (cp & 0x3F));
    n = 2;
  } else if (cp < 0x10000) {
    bytes[0] = static_cast<char>(0xE0 | (cp >> 12));
    bytes[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    bytes[2] = static_cast<char>(0x80 | (cp & 0x3F));
    n = 3;
  } else {
    bytes[0] = static_cast<char>(0xF0 | (cp >> 18));
    bytes[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    bytes[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    bytes[3] = static_cast<char>(0x80 | (cp & 0x3F));
    n = 4;
  }
  for (int i = 0; i < n; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    out += '%';
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
  }
}
}  // namespace

std::optional<ImageAddress> ParseImageAddress(std::u16string_view source) {
  source = TrimSpaces(source);
  ImageAddress address;
  // The scheme is matched regardless of case; https also sets the default port 443.
  if (StartsWithNoCase(source, "http://")) {
    source.remove_prefix(7);
  } else if (StartsWithNoCase(source, "https://")) {
    source.remove_prefix(8);
    address.secure = true;
    address.port = 443;
  } else {
    return std::nullopt;
  }
  // The authority ends at the first '/', '?' or '#', or at the end of the source when there is
  // none.
  const size_t hostEnd = source.find_first_of(u"/?#");
  std::u16string_view authority = source.substr(0, hostEnd);
  if (authority.find('@') != std::u16string_view::npos) return std::nullopt;  // no user names
  std::u16string_view host = authority;
  if (const size_t colon = authority.find(':'); colon != std::u16string_view::npos) {
    host = authority.substr(0, colon);
    std::u16string_view digits = authority.substr(colon + 1);
    // One to five digits, then 1 to 65535: :8080 gives 8080, while :0 and :99999 are refused.
    if (digits.empty() || digits.size() > 5) return std::nullopt;
    uint32_t port = 0;
    for (char16_t c : digits) {
      if (c < '0' || c > '9') return std::nullopt;
      port = port * 10 + (c - '0');
    }
    if (port == 0 || port > 65535) return std::nullopt;
    address.port = static_cast<uint16_t>(port);
  }
  if (host.empty() || host.size() > 253) return std::nullopt;
  for (char16_t c : host) {
    if (!IsHostCharacter(c)) return std::nullopt;
    address.host += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  }
  std::u16string_view rest = hostEnd == std::u16string_view::npos ? std::u16string_view() : source.substr(hostEnd);
  rest = rest.substr(0, rest.find('#'));
  if (rest.empty() || rest[0] != '/') address.path = "/";
  for (size_t i = 0; i < rest.size();) {
    size_t units = 1;
    const char32_t cp = CodePointAt(rest, i, &units);
    i += units;
    if (cp > 0x20 && cp < 0x7F && cp != '"' && cp != '<' && cp != '>' && cp != '\\' && cp != '^' && cp != '`' &&
        cp != '{' && cp != '|' && cp != '}')
      address.path += static_cast<char>(cp);
    else
      AppendEscaped(address.path, cp);
    // The limit is checked after each code point, so a path is refused as soon as it passes 4096
    // bytes.
    if (address.path.size() > 4096) return std::nullopt;
  }
  return address;
}

}  // namespace html
