// The system's code page 936, strict both ways: no replacement characters, no best-fit substitutes.
#include <windows.h>

#include <climits>

#include "lookup/keyword_list.h"

namespace {

constexpr UINT kCodePage936 = 936;

// Decoding takes two calls to MultiByteToWideChar: the first only sizes the output, and the second
// fills it. MB_ERR_INVALID_CHARS makes any byte sequence that is not code page 936 fail with 0,
// which becomes nullopt instead of a replacement character. Empty input returns early because the
// call's 0 result is how it reports failure.
std::optional<std::u16string> Decode(std::string_view bytes) {
  if (bytes.empty()) return std::u16string();
  // The API takes int lengths, so longer input is refused rather than truncated.
  if (bytes.size() > INT_MAX) return std::nullopt;
  const int size = static_cast<int>(bytes.size());
  const int n = MultiByteToWideChar(kCodePage936, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
  if (n <= 0) return std::nullopt;
  std::u16string out(static_cast<size_t>(n), u'\0');
  // wchar_t is 16 bits here, so the u16string's own storage is filled directly, and anything other
  // than exactly n units is a failure.
  if (MultiByteToWideChar(kCodePage936, MB_ERR_INVALID_CHARS, bytes.data(), size,
                          reinterpret_cast<wchar_t*>(out.data()), n) != n)
    return std::nullopt;
  return out;
}

std::optional<std::string> Encode(std::u16string_view text) {
  if (text.empty()) return std::string();
  if (text.size() > INT_MAX) return std::nullopt;
  const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
  const int size = static_cast<int>(text.size());
  BOOL usedDefault = FALSE;
  // WC_NO_BEST_FIT_CHARS stops lookalike substitutions. A character with no code of its own then
  // gets the default character and sets usedDefault, which is turned into failure.
  const int n = WideCharToMultiByte(kCodePage936, WC_NO_BEST_FIT_CHARS, wide, size, nullptr, 0, nullptr, &usedDefault);
  if (n <= 0 || usedDefault) return std::nullopt;
  std::string out(static_cast<size_t>(n), '\0');
  // Reset so that the second call's report is read on its own.
  usedDefault = FALSE;
  if (WideCharToMultiByte(kCodePage936, WC_NO_BEST_FIT_CHARS, wide, size, out.data(), n, nullptr, &usedDefault) != n ||
      usedDefault)
    return std::nullopt;
  return out;
}

}  // namespace

// Built once on first call; every caller shares the same Decode/Encode pair.
const Cp936Codec& SystemCp936Codec() {
  static const Cp936Codec codec{Decode, Encode};
  return codec;
}
