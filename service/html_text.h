// Text placed into the pages: escaped so that no keyword or word can add markup (a keyword holding
// "<div id=\"main\">" must not add a block).
#pragma once

#include <string>
#include <string_view>

namespace service {

std::string EscapeHtml(std::string_view text);

}  // namespace service
