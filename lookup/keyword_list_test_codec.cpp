/*
 * Gives native tests a code page 936 codec built on iconv. Decode converts to UTF-16LE bytes and
 * packs them into units. Encode unpacks units into UTF-16LE and converts back. Either one returns
 * nothing when Convert fails.
 */
#include "lookup/keyword_list_test_codec.h"

#include <iconv.h>

#include <cerrno>

namespace {

// Converts all of `in` with a descriptor of its own (iconv_t holds state); false when some sequence is
// malformed or has no exact form in the target.
bool Convert(const char* to, const char* from, std::string_view in, std::string& out) {
  const iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  bool ok = true;
  char buffer[4096];
  // E2BIG only means the 4096-byte buffer filled; its bytes are kept and the loop converts the
  // rest.
  while (ok && srcLeft > 0) {
    char* dst = buffer;
    size_t dstLeft = sizeof buffer;
    const size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    out.append(buffer, dst - buffer);
    if (rc == static_cast<size_t>(-1) ? errno != E2BIG : rc > 0) ok = false;  // rc > 0: inexact conversions
  }
  if (ok) {
    char* dst = buffer;
    size_t dstLeft = sizeof buffer;
    // A call with no input flushes any state the descriptor still holds.
    ok = iconv(cd, nullptr, nullptr, &dst, &dstLeft) != static_cast<size_t>(-1);
    out.append(buffer, dst - buffer);
  }
  iconv_close(cd);
  return ok;
}

std::optional<std::u16string> Decode(std::string_view bytes) {
  std::string le;
  if (!Convert("UTF-16LE", "CP936", bytes, le)) return std::nullopt;
  std::u16string out(le.size() / 2, u'\0');
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<char16_t>(static_cast<unsigned char>(le[2 * i + 1]) << 8 | static_cast<unsigned char>(le[2 * i]));
  return out;
}

std::optional<std::string> Encode(std::u16string_view text) {
  std::string le;
  le.reserve(text.size() * 2);
  for (char16_t u : text) {
    le += static_cast<char>(u & 0xFF);
    le += static_cast<char>(u >> 8);
  }
  std::string out;
  if (!Convert("CP936", "UTF-16LE", le, out)) return std::nullopt;
  return out;
}

}  // namespace

const Cp936Codec& IconvCp936Codec() {
  // Built once and kept for the whole program, so callers may hold on to the reference.
  static const Cp936Codec codec{Decode, Encode};
  return codec;
}
