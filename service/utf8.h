// UTF-8 text as a sequence of characters (code points), the unit words and grams are made of.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace service {

// The characters of well-formed UTF-8, each as its own bytes; empty when `text` is not well-formed.
std::vector<std::string_view> Utf8Characters(std::string_view text);
bool IsWellFormedUtf8(std::string_view text);

}  // namespace service
