// Code page 936 (GBK), the tool's text, to and from UTF-8, the lexicon's text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace service {

// The UTF-8 text of code page 936 bytes; nothing when a byte sequence is not code page 936.
std::optional<std::string> Utf8FromCp936(std::string_view bytes);
// Code page 936 bytes of UTF-8 text for an HTML page: a character the code page cannot hold becomes
// a numeric character reference, so no character is lost. `text` must be well-formed UTF-8.
std::string Cp936HtmlFromUtf8(std::string_view text);
// The code page 936 bytes of UTF-8 text, or nothing when a character has none.
std::optional<std::string> Cp936FromUtf8(std::string_view text);

}  // namespace service
