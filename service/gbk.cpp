/*
 * Converts between code page 936 and UTF-8 through iconv, opening a new Converter in each call so
 * no descriptor is shared between threads. Convert pushes its input through a fixed 4096-byte
 * buffer, appending each filled part, and counts both an iconv error and any irreversible
 * conversion as failure. Cp936HtmlFromUtf8 first converts the whole text and, only when that
 * fails, goes character by character with one reused converter, writing a decimal character
 * reference for each character that has no form.
 */
#include "service/gbk.h"

#include <iconv.h>

#include <cerrno>
#include <memory>

#include "service/utf8.h"

namespace service {

namespace {

// One conversion descriptor per call: iconv_t is not safe to share between threads.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts all of `in`; false when a sequence has no conversion.
  bool Convert(std::string_view in, std::string& out) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) return false;
    // Resets the conversion state, so a converter reused across calls, as in the per-character
    // loop, starts clean after a failed character.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buffer[4096];
    while (srcLeft > 0) {
      char* dst = buffer;
      size_t dstLeft = sizeof buffer;
      const size_t rc = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      out.append(buffer, dst - buffer);
      // E2BIG only means the buffer filled: its bytes were appended and the loop goes on; an
      // invalid or incomplete sequence fails the whole conversion.
      if (rc == static_cast<size_t>(-1) && errno != E2BIG) return false;
      // iconv counts irreversible conversions in rc; any is a character with no exact mapping.
      if (rc != static_cast<size_t>(-1) && rc > 0) return false;
    }
    char* dst = buffer;
    size_t dstLeft = sizeof buffer;
    // The flush call writes any bytes needed to end the shift state.
    if (iconv(cd_, nullptr, nullptr, &dst, &dstLeft) == static_cast<size_t>(-1)) return false;
    out.append(buffer, dst - buffer);
    return true;
  }

 private:
  iconv_t cd_;
};

}  // namespace

std::optional<std::string> Utf8FromCp936(std::string_view bytes) {
  std::string out;
  // A two-byte code page 936 character becomes three UTF-8 bytes, hence the 3/2 estimate.
  out.reserve(bytes.size() * 3 / 2);
  Converter converter("UTF-8", "CP936");
  if (!converter.Convert(bytes, out)) return std::nullopt;
  return out;
}

std::optional<std::string> Cp936FromUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  Converter converter("CP936", "UTF-8");
  if (!converter.Convert(text, out)) return std::nullopt;
  return out;
}

std::string Cp936HtmlFromUtf8(std::string_view text) {
  if (auto whole = Cp936FromUtf8(text)) return *whole;
  // Rare: some character has no code page 936 form. Convert character by character.
  std::string out;
  Converter converter("CP936", "UTF-8");
  for (std::string_view character : Utf8Characters(text)) {
    std::string one;
    if (converter.Convert(character, one)) {
      out += one;
      continue;
    }
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(character[i]) & 0x3Fu; };
    const auto lead = static_cast<unsigned char>(character[0]);
    // Decodes the UTF-8 sequence by its length; for F0 9F 98 80: (0 << 18) | (0x1F << 12) | (0x18
    // << 6) | 0 = 0x1F600, written "&#128512;".
    unsigned code = character.size() == 1 ? lead
                    : character.size() == 2 ? ((lead & 0x1Fu) << 6) | byte(1)
                    : character.size() == 3 ? ((lead & 0x0Fu) << 12) | (byte(1) << 6) | byte(2)
                                            : ((lead & 0x07u) << 18) | (byte(1) << 12) | (byte(2) << 6) | byte(3);
    out += "&#" + std::to_string(code) + ";";
  }
  return out;
}

}  // namespace service
