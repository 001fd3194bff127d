/*
 * Replaces the five HTML-significant characters with entities and copies every other byte
 * unchanged, so multibyte UTF-8 passes through intact.
 */
#include "service/html_text.h"

namespace service {

std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace service
