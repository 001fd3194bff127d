#include "lookup/main_block_end.h"

namespace {

constexpr std::string_view kMainTag = "<div id=\"main\">";
constexpr std::string_view kCloseTag = "</div>";

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The first place at or after `from` where `lowerCaseWord` stands with its letters in any case, or npos.
// Only ASCII letters fold: no character of code page 936 beyond ASCII has an ASCII letter as its
// upper or lower case, so the engine's case-blind match finds nothing else either.
size_t FindFolded(std::string_view text, std::string_view lowerCaseWord, size_t from) {
  while (from < text.size()) {
    const size_t at = text.find(lowerCaseWord.front(), from);
    if (at == std::string_view::npos || text.size() - at < lowerCaseWord.size()) return std::string_view::npos;
    size_t i = 1;
    while (i < lowerCaseWord.size() && FoldAscii(text[at + i]) == lowerCaseWord[i]) ++i;
    if (i == lowerCaseWord.size()) return at;
    from = at + 1;
  }
  return std::string_view::npos;
}

// True when every byte is part of a whole character of code page 936: ASCII other than zero, or a
// lead byte 81-FE followed by a trail byte 40-7E or 80-FE. In such text an ASCII byte is always a
// character of its own (no trail byte is below 40, where '<' lies, and no ASCII byte is a lead), so
// the byte search above finds exactly what a search over the converted text finds.
bool WholeCharacters(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b == 0) return false;
    if (b < 0x80) continue;
    if (b == 0x80 || b == 0xFF || i + 1 == text.size()) return false;
    const unsigned char trail = static_cast<unsigned char>(text[++i]);
    if (trail < 0x40 || trail == 0x7F || trail == 0xFF) return false;
  }
  return true;
}

}  // namespace

size_t MainBlocksEnd(std::string_view page, int count) {
  size_t end = 0;
  for (int block = 0; block < count; ++block) {
    const size_t tag = FindFolded(page, kMainTag, end);
    if (tag == std::string_view::npos) return page.size();
    const size_t close = FindFolded(page, kCloseTag, tag + kMainTag.size());
    if (close == std::string_view::npos) return page.size();
    end = close + kCloseTag.size();
  }
  return WholeCharacters(page.substr(0, end)) ? end : page.size();
}
