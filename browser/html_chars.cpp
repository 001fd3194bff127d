/*
 * ASCII case-insensitive comparison between UTF-16 text and narrow strings, trimming of HTML white
 * space, UTF-16 surrogate decoding and encoding, and the line-breaking rules that layout asks
 * about between two adjacent code points. CanBreakBetween builds on NoBreakBefore, NoBreakAfter
 * and IsCjk; none of the functions keep any state.
 */
#include "browser/html_chars.h"

namespace html {

// Strings of different lengths never match. Each byte of b goes through unsigned char first, so a
// byte above 0x7F is compared as a value from 0x80 to 0xFF rather than as a negative number.
bool EqualsNoCase(std::u16string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

bool StartsWithNoCase(std::u16string_view a, std::string_view b) {
  // The prefix is cut to b's length only after the length check, so substr never runs past the end
  // of a.
  return a.size() >= b.size() && EqualsNoCase(a.substr(0, b.size()), b);
}

// Each byte becomes one UTF-16 unit of the same value.
std::u16string AsciiToUtf16(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

std::u16string_view TrimSpaces(std::u16string_view s) {
  while (!s.empty() && IsHtmlSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsHtmlSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Precondition: i < s.size(). A high surrogate followed by a low one gives one code point and two
// units. For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Any other unit,
// including a lone surrogate, is returned as it is, with one unit.
char32_t CodePointAt(std::u16string_view s, size_t i, size_t* units) {
  char16_t c = s[i];
  if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
    *units = 2;
    return 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(s[i + 1]) - 0xDC00);
  }
  *units = 1;
  return c;
}

// This is the inverse of CodePointAt: 0x1F600 - 0x10000 = 0xF600, which gives a high unit of
// 0xD800 + 0x3D = 0xD83D and a low unit of 0xDC00 + 0x200 = 0xDE00. Code points below 0x10000 are
// pushed as one unit.
void AppendCodePoint(std::u16string& out, char32_t cp) {
  if (cp >= 0x10000 && cp <= 0x10FFFF) {
    cp -= 0x10000;
    out.push_back(char16_t(0xD800 + (cp >> 10)));
    out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
  } else {
    out.push_back(char16_t(cp));
  }
}

bool IsCjk(char32_t c) {
  return (c >= 0x2E80 && c <= 0x2FFF) ||    // radicals, ideographic description
         (c >= 0x3000 && c <= 0x30FF) ||    // CJK punctuation, kana
         (c >= 0x3100 && c <= 0x31FF) ||    // bopomofo, kanbun, kana extensions
         (c >= 0x3200 && c <= 0x4DBF) ||    // enclosed, compatibility, extension A
         (c >= 0x4E00 && c <= 0x9FFF) ||    // unified ideographs
         (c >= 0xA000 && c <= 0xA4CF) ||    // yi
         (c >= 0xAC00 && c <= 0xD7AF) ||    // hangul syllables
         (c >= 0xF900 && c <= 0xFAFF) ||    // compatibility ideographs
         (c >= 0xFE30 && c <= 0xFE4F) ||    // compatibility forms
         (c >= 0xFF00 && c <= 0xFFEF) ||    // full-width forms
         (c >= 0x20000 && c <= 0x3FFFF);    // supplementary ideographs
}

bool NoBreakBefore(char32_t c) {
  switch (c) {
    case ',': case '.': case ';': case ':': case '!': case '?': case ')': case ']': case '}':
    case 0x2019: case 0x201D: case 0x2026: case 0x2030:
    case 0x3001: case 0x3002: case 0x3009: case 0x300B: case 0x300D: case 0x300F: case 0x3011:
    case 0x3015: case 0x3017: case 0x3019: case 0x301B: case 0x301E: case 0x30FC:
    case 0x3005: case 0x309D: case 0x309E: case 0x30FD: case 0x30FE:
    case 0xFF01: case 0xFF09: case 0xFF0C: case 0xFF0E: case 0xFF1A: case 0xFF1B: case 0xFF1F:
    case 0xFF3D: case 0xFF5D: case 0xFF60: case 0xFF61: case 0xFF63: case 0xFF64:
      return true;
    default:
      // Small kana are kept with the syllable before them.
      return c == 0x3041 || c == 0x3043 || c == 0x3045 || c == 0x3047 || c == 0x3049 || c == 0x3063 ||
             c == 0x3083 || c == 0x3085 || c == 0x3087 || c == 0x30A1 || c == 0x30A3 || c == 0x30A5 ||
             c == 0x30A7 || c == 0x30A9 || c == 0x30C3 || c == 0x30E3 || c == 0x30E5 || c == 0x30E7;
  }
}

bool NoBreakAfter(char32_t c) {
  switch (c) {
    case '(': case '[': case '{': case 0x2018: case 0x201C:
    case 0x3008: case 0x300A: case 0x300C: case 0x300E: case 0x3010: case 0x3014: case 0x3016:
    case 0x3018: case 0x301A: case 0x301D: case 0xFF08: case 0xFF3B: case 0xFF5B: case 0xFF5F:
    case 0xFF62:
      return true;
    default:
      return false;
  }
}

bool CanBreakBetween(char32_t before, char32_t after) {
  // The prohibitions are checked before every permission below, so closing punctuation after an
  // ideograph, or an opening bracket before one, still gets no break even though one side is CJK.
  if (NoBreakBefore(after) || NoBreakAfter(before)) return false;
  // After a zero-width space a break is allowed even between two Latin letters, as long as neither
  // side is prohibited above.
  if (before == 0x200B) return true;
  // Between CJK characters, and between CJK and anything else, a break is allowed without a space.
  if (IsCjk(before) || IsCjk(after)) return true;
  // After a hyphen inside a word ("keyword-research", "2024-12") and after a question mark inside
  // one (an address's query: "result?keyword="), as browsers break; not after '/', '&' or '='.
  return (before == '-' || before == '?') && IsAsciiAlnum(after);
}

}  // namespace html
