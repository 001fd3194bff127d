#include "regex/wide_text.h"

#include <algorithm>
#include <climits>
#include <string>

namespace {

// Measures, then converts: the slower way, for when the room of one pass cannot be made.
int MeasureAndConvert(UINT codePage, DWORD flags, const wchar_t* units, int count, std::string& out) {
  const int size = WideCharToMultiByte(codePage, flags, units, count, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return 0;
  out.assign(static_cast<size_t>(size), '\0');
  return WideCharToMultiByte(codePage, flags, units, count, out.data(), size, nullptr, nullptr);
}

}  // namespace

// One pass, into room for the most bytes the units can give (the code page's longest character for
// each unit): converting is the costly part (the composition check most of all), and measuring first
// would do it twice.
Text WideToText(UINT codePage, DWORD flags, const wchar_t* units, int count) {
  if (!units || count <= 0) return Text();
  CPINFO info = {};
  const size_t longest = GetCPInfo(codePage, &info) && info.MaxCharSize > 0 ? info.MaxCharSize : 0;
  const size_t room = static_cast<size_t>(count) * longest;
  std::string out;
  int written = 0;
  if (longest > 0 && room <= static_cast<size_t>(INT_MAX)) {
    out.assign(room, '\0');
    written = WideCharToMultiByte(codePage, flags, units, count, out.data(), static_cast<int>(room), nullptr, nullptr);
  }
  if (written <= 0) written = MeasureAndConvert(codePage, flags, units, count, out);
  if (written <= 0) return Text();
  out.resize(std::min(out.find('\0'), static_cast<size_t>(written)));
  out.shrink_to_fit();  // the text may be kept long: it holds no more than its bytes
  return TextFromTrustedBytes(std::move(out));
}
