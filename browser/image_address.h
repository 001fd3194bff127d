// Where a picture of a page can be fetched from. A result block is written into an empty document,
// so only absolute http and https addresses can load (as in every browser); anything else is a
// picture that cannot come.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace html {

struct ImageAddress {
  bool secure = false;
  std::string host;  // a name of letters, digits, '-' and '.', or a dotted IPv4 address
  uint16_t port = 80;
  std::string path;  // from the first '/', query included, fragment dropped; non-ASCII as UTF-8 %XX
};

std::optional<ImageAddress> ParseImageAddress(std::u16string_view source);

}  // namespace html
