/*
 * Text holds bytes in a double-byte form where any byte of 0x80 or more leads a two-byte
 * character, and the functions on it count positions from 1. Construction from raw bytes cuts at
 * the first NUL, while TextFromTrustedBytes moves a built string in as is. Search and replace step
 * over whole two-byte characters, so a match begins only on a character boundary. Case mapping
 * changes ASCII letters outside those characters. TextToNumber first narrows full-width forms,
 * then parses a decimal, saturating out-of-range values.
 */
#include "text/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// A byte of 0x80 or more starts a two-byte character, and the byte after it is its trail.
bool IsLeadByte(unsigned char c) { return c >= 0x80; }

unsigned char FoldAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

bool BytesEqual(const char* a, const char* b, size_t n, bool ignoreCase) {
  // Byte-exact comparison when case matters. Otherwise only A–Z fold, byte by byte.
  if (!ignoreCase) return std::memcmp(a, b, n) == 0;
  for (size_t i = 0; i < n; ++i) {
    if (FoldAscii(static_cast<unsigned char>(a[i])) != FoldAscii(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

template <typename MapAscii>
Text MapCase(const Text& t, MapAscii map) {
  std::string out(t.view());
  for (size_t i = 0; i < out.size(); ++i) {
    auto c = static_cast<unsigned char>(out[i]);
    if (IsLeadByte(c)) {
      // A lead byte in the last position steps past the end and ends the loop.
      ++i;  // the trail byte is copied unchanged, even an ASCII letter
      continue;
    }
    out[i] = static_cast<char>(map(c));
  }
  return TextFromTrustedBytes(std::move(out));
}

// Full-width ASCII forms (A3 A1..A3 FE) and a few punctuation marks become single bytes.
std::string NarrowFullWidth(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    auto c = static_cast<unsigned char>(in[i]);
    if (!IsLeadByte(c)) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    // A lone lead byte at the end is copied as it is.
    if (i + 1 >= in.size()) {
      out.push_back(static_cast<char>(c));
      break;
    }
    auto d = static_cast<unsigned char>(in[i + 1]);
    ++i;
    // The trail minus 0x80 gives the ASCII byte; for example, A3 C1 becomes 0x41, 'A'.
    if (c == 0xA3 && d >= 0xA1 && d <= 0xFE) {
      out.push_back(static_cast<char>(d - 0x80));
    } else if (c == 0xA1 && d == 0xA1) {
      out.push_back(' ');
    } else if (c == 0xA1 && d == 0xAB) {
      out.push_back('~');
    } else if (c == 0xA1 && (d == 0xEE || d == 0xEF)) {
      out.push_back('*');
    } else {
      // Any other pair is kept whole.
      out.push_back(static_cast<char>(c));
      out.push_back(static_cast<char>(d));
    }
  }
  return out;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Space plus tab, line feed, vertical tab, form feed and carriage return.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Whether `number` (digits [. digits] [(e|E) [sign] digits], out of the double's range) went over
// rather than under: the power of ten of its first significant digit, mantissa and exponent
// together, is not negative.
bool GoesOver(std::string_view number) {
  const size_t e = number.find_first_of("eE");
  const std::string_view mantissa = number.substr(0, e);
  int64_t exponent = 0;
  if (e != std::string_view::npos) {
    size_t j = e + 1;
    const bool negative = j < number.size() && number[j] == '-';
    if (j < number.size() && (number[j] == '+' || number[j] == '-')) ++j;
    // Saturated: far beyond any digit count the mantissa can have.
    for (; j < number.size(); ++j) exponent = std::min<int64_t>(exponent * 10 + (number[j] - '0'), int64_t{1} << 50);
    if (negative) exponent = -exponent;
  }
  const size_t point = std::min(mantissa.find('.'), mantissa.size());
  const size_t first = mantissa.find_first_of("123456789");
  if (first == std::string_view::npos) return false;  // all zeros: never out of range
  // lead is the exponent of the first nonzero digit. For "123.4" it is 2 and for "0.001" it is -3,
  // so "123.4e306" goes over and "0.001e-400" goes under.
  const int64_t lead = first < point ? static_cast<int64_t>(point - first) - 1 : -static_cast<int64_t>(first - point);
  return lead + exponent >= 0;
}

// Reads [sign] digits [. digits] [(e|E) [sign] digits] from the start of s; 0 when no number.
double ReadDecimal(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && IsSpace(s[i])) ++i;
  bool negative = false;
  // The sign is handled here because from_chars rejects a leading '+'.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  const size_t start = i;
  size_t digits = 0;
  while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  }
  // A sign or point without digits, or no number at all, gives 0.
  if (digits == 0) return 0.0;
  size_t end = i;
  // The exponent counts only if digits follow it; "2e" and "2e+" read as 2.
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < s.size() && IsDigit(s[j])) {
      while (j < s.size() && IsDigit(s[j])) ++j;
      end = j;
    }
  }
  double value = 0.0;
  auto [ptr, ec] = std::from_chars(s.data() + start, s.data() + end, value, std::chars_format::general);
  // from_chars reports range errors without a value, so GoesOver decides between infinity and
  // zero.
  if (ec == std::errc::result_out_of_range) {
    // Too large gives infinity, too small gives zero, as reading the number exactly would.
    value = GoesOver(s.substr(start, end - start)) ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (ec != std::errc()) {
    value = 0.0;
  }
  // A minus sign before a zero gives -0.0.
  return negative ? -value : value;
}

}  // namespace

Text::Text(const char* zeroTerminated) {
  if (zeroTerminated) bytes_.assign(zeroTerminated);
}

// Bytes from the first NUL on are dropped.
Text::Text(std::string_view bytes) : bytes_(bytes.substr(0, bytes.find('\0'))) {}

Text TextFromTrustedBytes(std::string&& bytes) {
  Text t;
  t.bytes_ = std::move(bytes);
  return t;
}

int32_t TextLength(const Text& t) { return t.length(); }

// Each part is cut at its own NUL. The total is summed first so the result is allocated once.
Text JoinTexts(std::initializer_list<std::string_view> parts) {
  size_t total = 0;
  for (auto p : parts) total += p.substr(0, p.find('\0')).size();
  std::string out;
  out.reserve(total);
  for (auto p : parts) out.append(p.substr(0, p.find('\0')));
  return TextFromTrustedBytes(std::move(out));
}

int CompareTexts(const Text& a, const Text& b) {
  const int c = a.view().compare(b.view());  // char_traits<char> compares as unsigned char
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Compares with only A–Z folded, then the shorter text first; "ab" against "ABC" gives -1.
int CompareTextsNoCase(const Text& a, const Text& b) {
  const size_t n = std::min(a.view().size(), b.view().size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = FoldAscii(a.at(i));
    const unsigned char y = FoldAscii(b.at(i));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.view().size() == b.view().size()) return 0;
  return a.view().size() < b.view().size() ? -1 : 1;
}

Text TextLeft(const Text& t, int32_t count) {
  if (count <= 0) return Text();
  // A count past the end gives the whole text.
  return Text(t.view().substr(0, static_cast<size_t>(count)));
}

Text TextRight(const Text& t, int32_t count) {
  if (count <= 0) return Text();
  const size_t n = std::min(static_cast<size_t>(count), t.view().size());
  return Text(t.view().substr(t.view().size() - n));
}

Text TextMid(const Text& t, int32_t start, int32_t count) {
  const int64_t p = static_cast<int64_t>(start) - 1;
  if (p < 0 || p >= t.length() || count <= 0) return Text();
  // start is 1-based; start below 1 or past the end gives empty, and substr clamps the count. For
  // example, "hello" at 2 for 3 gives "ell".
  return Text(t.view().substr(static_cast<size_t>(p), static_cast<size_t>(count)));
}

int32_t FindText(const Text& t, const Text& sub, std::optional<int32_t> start, bool ignoreCase) {
  const std::string_view hay = t.view();
  const std::string_view needle = sub.view();
  // A missing start, or one below 1, searches from the first byte. The result is a 1-based
  // position or -1.
  size_t offset = (start && *start >= 1) ? static_cast<size_t>(*start - 1) : 0;
  if (offset >= hay.size()) return -1;
  if (needle.empty()) return 1;
  while (offset + needle.size() <= hay.size()) {
    if (BytesEqual(hay.data() + offset, needle.data(), needle.size(), ignoreCase))
      return static_cast<int32_t>(offset + 1);
    const auto c = static_cast<unsigned char>(hay[offset]);
    // A lone lead byte at the end cannot start a match.
    if (IsLeadByte(c) && offset + 1 == hay.size()) break;
    // Skipping the trail byte keeps a match from starting inside a two-byte character.
    offset += IsLeadByte(c) ? 2 : 1;
  }
  return -1;
}

Text ToUpperCase(const Text& t) {
  return MapCase(t, [](unsigned char c) { return (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c; });
}

Text ToLowerCase(const Text& t) {
  return MapCase(t, [](unsigned char c) { return FoldAscii(c); });
}

// Narrowing first lets full-width digits, signs and points parse like ASCII.
double TextToNumber(const Text& t) { return ReadDecimal(NarrowFullWidth(t.view())); }

int32_t TruncateToInteger(double value) {
  // Values outside the 32-bit range are clamped; NaN gives 0.
  if (std::isnan(value)) return 0;
  const double truncated = std::trunc(value);
  // For example, 3e9 gives INT32_MAX and -2.7 gives -2.
  if (truncated >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (truncated <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(truncated);
}

Text IntegerToText(int32_t value) { return TextFromTrustedBytes(std::to_string(value)); }

Text ReplaceTextRange(const Text& t, int32_t start, int32_t count, const std::optional<Text>& insert) {
  const int64_t length = t.length();
  // The 1-based start is clamped to 1..length+1. For example, "hello" with start 2, count 3 and
  // insert "XY" gives "hXYo". A count of 0 or less only inserts, and no insert only deletes.
  const auto p = static_cast<size_t>(std::min<int64_t>(std::max<int64_t>(int64_t{start} - 1, 0), length));
  std::string out(t.view());
  if (count > 0) out.erase(p, std::min<size_t>(static_cast<size_t>(count), out.size() - p));
  if (insert) out.insert(p, insert->view());
  return TextFromTrustedBytes(std::move(out));
}

Text ReplaceSubText(const Text& t, const Text& sub, const Text& replacement, bool caseSensitive) {
  const std::string_view hay = t.view();
  const std::string_view needle = sub.view();
  // Returns t unchanged when either the text or the pattern is empty.
  if (hay.empty() || needle.empty()) return t;
  std::string out;
  out.reserve(hay.size());
  size_t i = 0;
  while (i < hay.size()) {
    if (i + needle.size() <= hay.size() &&
        BytesEqual(hay.data() + i, needle.data(), needle.size(), !caseSensitive)) {
      out.append(replacement.view());
      i += needle.size();
      continue;
    }
    // A two-byte character is copied whole, so the next match test starts on a character boundary.
    const size_t step = (IsLeadByte(static_cast<unsigned char>(hay[i])) && i + 1 < hay.size()) ? 2 : 1;
    out.append(hay.substr(i, step));
    i += step;
  }
  return TextFromTrustedBytes(std::move(out));
}

Text BlankText(int32_t count) {
  // A count below 1 gives empty text.
  if (count < 1) return Text();
  return TextFromTrustedBytes(std::string(static_cast<size_t>(count), ' '));
}
