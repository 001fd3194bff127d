#include "lookup/keyword_list.h"

#include <unordered_set>

namespace {

constexpr char16_t kReplacement = 0xFFFD;

enum class Encoding { kUtf8, kUtf16, kCp936 };

// The length of the well-formed UTF-8 sequence at s[i] and its code point, or 0 when there is none:
// no overlong forms, no surrogates, nothing above U+10FFFF.
size_t Utf8SequenceAt(std::string_view s, size_t i, char32_t& cp) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = byte(i);
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  size_t length;
  unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    cp = b0 & 0x0F;
    if (b0 == 0xE0) low = 0xA0;
    if (b0 == 0xED) high = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    cp = b0 & 0x07;
    if (b0 == 0xF0) low = 0x90;
    if (b0 == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (s.size() - i < length) return 0;
  for (size_t k = 1; k < length; ++k) {
    const unsigned char b = byte(i + k);
    if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF)) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  return length;
}

bool IsUtf8(std::string_view s) {
  char32_t cp;
  for (size_t i = 0; i < s.size();) {
    // Runs of ASCII are most of a keyword file.
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    const size_t length = Utf8SequenceAt(s, i, cp);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
}

// The text of UTF-8 bytes; a byte that starts no well-formed sequence becomes U+FFFD. False when any did.
bool DecodeUtf8(std::string_view s, std::u16string& out) {
  bool wellFormed = true;
  char32_t cp;
  for (size_t i = 0; i < s.size();) {
    const size_t length = Utf8SequenceAt(s, i, cp);
    if (length == 0) {
      out += kReplacement;
      wellFormed = false;
      ++i;
    } else {
      AppendUtf16(out, cp);
      i += length;
    }
  }
  return wellFormed;
}

// UTF-16 units as they are, a surrogate without its partner as U+FFFD. False when any was.
bool CheckUtf16(std::u16string_view s, std::u16string& out) {
  bool wellFormed = true;
  for (size_t i = 0; i < s.size(); ++i) {
    const char16_t u = s[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      out += u;
      out += s[++i];
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      out += kReplacement;
      wellFormed = false;
    } else {
      out += u;
    }
  }
  return wellFormed;
}

bool IsAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

bool IsAscii(std::u16string_view s) {
  for (char16_t c : s)
    if (c >= 0x80) return false;
  return true;
}

// A line of code page 936 that the codec refuses, shown character by character: what converts alone
// as itself, every other byte as U+FFFD.
std::u16string ShowBrokenCp936(std::string_view s, const Cp936Codec& codec) {
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      out += static_cast<char16_t>(b);
      ++i;
      continue;
    }
    const bool pair = b >= 0x81 && b <= 0xFE && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0x40;
    std::optional<std::u16string> one;
    if (codec.decode && pair) one = codec.decode(s.substr(i, 2));
    if (one && !one->empty()) {
      out += *one;
      i += 2;
      continue;
    }
    one = codec.decode ? codec.decode(s.substr(i, 1)) : std::nullopt;
    out += one && !one->empty() ? *one : std::u16string(1, kReplacement);
    ++i;
  }
  return out;
}

bool IsTrimmed(char16_t c) { return c == u' ' || c == u'\t' || c == 0x3000 || c == 0x00A0 || c == 0xFEFF; }

std::u16string_view Trim(std::u16string_view s) {
  size_t begin = 0, end = s.size();
  while (begin < end && IsTrimmed(s[begin])) ++begin;
  while (end > begin && IsTrimmed(s[end - 1])) --end;
  return s.substr(begin, end - begin);
}

bool HasControl(std::u16string_view s) {
  for (char16_t c : s)
    if (c < 0x20) return true;
  return false;
}

// The records of a file, as runs of code units (bytes, or UTF-16 units): for a text file each line, for
// CSV the first field of each record. Every character that splits lines or fields is ASCII, and in
// code page 936 no trail byte is below 0x40, so the split is safe before conversion.
template <typename Unit>
class Records {
 public:
  Records(std::basic_string_view<Unit> units, KeywordFileKind kind) : s_(units), kind_(kind) {}

  bool Next(std::basic_string<Unit>& field) {
    if (pos_ >= s_.size()) return false;
    field.clear();
    if (kind_ == KeywordFileKind::kCsv && s_[pos_] == Unit('"')) {
      ++pos_;
      ReadQuoted(&field);
      SkipRestOfRecord();
      return true;
    }
    const size_t start = pos_;
    while (pos_ < s_.size() && !IsLineEnd(s_[pos_]) && !(kind_ == KeywordFileKind::kCsv && s_[pos_] == Unit(',')))
      ++pos_;
    field.assign(s_.substr(start, pos_ - start));
    SkipRestOfRecord();
    return true;
  }

 private:
  static bool IsLineEnd(Unit u) { return u == Unit('\r') || u == Unit('\n'); }

  // From just after an opening quote to just after its closing quote (or the end of the file): "" is one quote,
  // and line breaks belong to the field.
  void ReadQuoted(std::basic_string<Unit>* field) {
    while (pos_ < s_.size()) {
      const size_t start = pos_;
      while (pos_ < s_.size() && s_[pos_] != Unit('"')) ++pos_;
      if (field) field->append(s_.substr(start, pos_ - start));
      if (pos_ >= s_.size()) return;
      if (pos_ + 1 < s_.size() && s_[pos_ + 1] == Unit('"')) {
        if (field) *field += Unit('"');
        pos_ += 2;
      } else {
        ++pos_;
        return;
      }
    }
  }

  // Past the end of the line, or for CSV of the record, whose later quoted fields may hold line breaks.
  void SkipRestOfRecord() {
    while (pos_ < s_.size()) {
      const Unit u = s_[pos_++];
      if (u == Unit('\r')) {
        if (pos_ < s_.size() && s_[pos_] == Unit('\n')) ++pos_;
        return;
      }
      if (u == Unit('\n')) return;
      if (kind_ == KeywordFileKind::kCsv && u == Unit(',') && pos_ < s_.size() && s_[pos_] == Unit('"')) {
        ++pos_;
        ReadQuoted(nullptr);
      }
    }
  }

  std::basic_string_view<Unit> s_;
  KeywordFileKind kind_;
  size_t pos_ = 0;
};

class Collector {
 public:
  explicit Collector(const Cp936Codec& codec) : codec_(codec) {}

  // One record's text; `wellFormed` false when its bytes did not all convert (then shown with U+FFFD).
  void Add(std::u16string_view text, bool wellFormed) {
    const std::u16string_view trimmed = Trim(text);
    if (trimmed.empty()) {
      if (!wellFormed) Skip(std::u16string(1, kReplacement));
      return;
    }
    if (!wellFormed || HasControl(trimmed)) {
      Skip(std::u16string(trimmed));
      return;
    }
    std::optional<std::string> bytes;
    if (IsAscii(trimmed))
      bytes.emplace(trimmed.begin(), trimmed.end());
    else if (codec_.encode)
      bytes = codec_.encode(trimmed);
    if (!bytes || bytes->empty()) {
      Skip(std::u16string(trimmed));
      return;
    }
    if (!seen_.insert(*bytes).second) return;
    if (list_.keywords.size() < kMaxBatchKeywords)
      list_.keywords.push_back(std::move(*bytes));
    else
      ++list_.dropped;
  }

  KeywordList Take() { return std::move(list_); }

 private:
  void Skip(std::u16string text) {
    if (seenSkipped_.insert(text).second) list_.skipped.push_back(std::move(text));
  }

  const Cp936Codec& codec_;
  KeywordList list_;
  std::unordered_set<std::string> seen_;
  std::unordered_set<std::u16string> seenSkipped_;
};

std::u16string Utf16Units(std::string_view bytes, bool bigEndian) {
  std::u16string units(bytes.size() / 2, u'\0');  // an odd last byte is no unit
  for (size_t i = 0; i < units.size(); ++i) {
    const auto hi = static_cast<unsigned char>(bytes[2 * i + (bigEndian ? 0 : 1)]);
    const auto lo = static_cast<unsigned char>(bytes[2 * i + (bigEndian ? 1 : 0)]);
    units[i] = static_cast<char16_t>(hi << 8 | lo);
  }
  return units;
}

}  // namespace

KeywordList ReadKeywordList(std::string_view fileBytes, KeywordFileKind kind, const Cp936Codec& codec) {
  Collector collector(codec);
  std::u16string text;
  if (fileBytes.starts_with("\xFF\xFE") || fileBytes.starts_with("\xFE\xFF")) {
    const std::u16string units = Utf16Units(fileBytes.substr(2), fileBytes[0] == '\xFE');
    Records<char16_t> records(units, kind);
    std::u16string field;
    while (records.Next(field)) {
      text.clear();
      const bool wellFormed = CheckUtf16(field, text);
      collector.Add(text, wellFormed);
    }
    return collector.Take();
  }

  Encoding encoding = Encoding::kCp936;
  if (fileBytes.starts_with("\xEF\xBB\xBF")) {
    fileBytes.remove_prefix(3);
    encoding = Encoding::kUtf8;
  } else if (IsUtf8(fileBytes)) {
    encoding = Encoding::kUtf8;
  }
  Records<char> records(fileBytes, kind);
  std::string field;
  while (records.Next(field)) {
    text.clear();
    bool wellFormed = true;
    if (IsAscii(field)) {
      text.assign(field.begin(), field.end());
    } else if (encoding == Encoding::kUtf8) {
      wellFormed = DecodeUtf8(field, text);
    } else if (std::optional<std::u16string> decoded = codec.decode ? codec.decode(field) : std::nullopt) {
      text = std::move(*decoded);
    } else {
      text = ShowBrokenCp936(field, codec);
      wellFormed = false;
    }
    collector.Add(text, wellFormed);
  }
  return collector.Take();
}
