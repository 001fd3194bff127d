#include "lookup/main_block_bytes.h"

#include <cstdint>
#include <cstring>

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

// True when the eight bytes at `p` are all ASCII other than zero.
bool PlainAscii8(const char* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  constexpr uint64_t kLow = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  // A zero byte sets its high bit in (word - kLow) & ~word; a byte of 80 or above has it set itself.
  return ((word | ((word - kLow) & ~word)) & kHigh) == 0;
}

// True when every byte is part of a whole character of code page 936: ASCII other than zero, or a
// lead byte 81-FE followed by a trail byte 40-7E or 80-FE. In such text an ASCII byte is always a
// character of its own (no trail byte is below 40, where '<' lies, and no ASCII byte is a lead), so
// the byte search above finds exactly what a search over the converted text finds. One pass, runs of
// ASCII eight bytes at a time: the bytes before the block can be most of a large page.
bool WholeCharacters(std::string_view text) {
  const char* const data = text.data();
  const size_t size = text.size();
  size_t i = 0;
  while (i < size) {
    if (size - i >= 8 && PlainAscii8(data + i)) {
      i += 8;
      continue;
    }
    const unsigned char b = static_cast<unsigned char>(data[i]);
    if (b == 0) return false;
    ++i;
    if (b < 0x80) continue;
    if (b == 0x80 || b == 0xFF || i == size) return false;
    const unsigned char trail = static_cast<unsigned char>(data[i++]);
    if (trail < 0x40 || trail == 0x7F || trail == 0xFF) return false;
  }
  return true;
}

}  // namespace

BlockBytes MainBlockBytes(std::string_view page, int number) {
  const BlockBytes wholePage = {0, page.size(), number};
  size_t start = 0, end = 0;
  for (int block = 0; block < number; ++block) {
    start = FindFolded(page, kMainTag, end);
    if (start == std::string_view::npos) return wholePage;
    const size_t close = FindFolded(page, kCloseTag, start + kMainTag.size());
    if (close == std::string_view::npos) return wholePage;
    end = close + kCloseTag.size();
  }
  if (number < 1 || !WholeCharacters(page.substr(0, end))) return wholePage;
  return {start, end, 1};
}
