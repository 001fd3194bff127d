/*
 * Turns an address into the HTML text a web view shows. LoadAddress parses the address and
 * branches on its kind. about:blank gives an empty page and network addresses give a fixed offline
 * page. Embedded resources and files are read as bytes and decoded by DecodePageBytes. An address
 * that cannot be read gives a not-found page that names it.
 */
#include "browser/web_view_loader.h"

#include <windows.h>

#include <cwctype>

#include "browser/html_source.h"
#include "win32/atomic_file.h"
#include "win32/scoped.h"

namespace {

// 256 shifted left by 20 bits is 256 MiB; ReadFileWhole is given this as the largest size it may
// read.
constexpr uint64_t kLargestFile = 256ull << 20;

// A unit-for-unit copy, which works because wchar_t is 16 bits on Windows.
std::u16string ToU16(std::wstring_view s) { return std::u16string(s.begin(), s.end()); }
std::wstring ToWide(std::u16string_view s) { return std::wstring(s.begin(), s.end()); }

std::u16string MessagePage(const wchar_t* title, const wchar_t* note, std::wstring_view address) {
  // Only the address comes from outside, so only it is escaped; the title and the note are fixed
  // text inserted as markup.
  std::u16string page = u"<h3>" + ToU16(title) + u"</h3><p>" + ToU16(note) + u"</p><p>";
  page += html::EscapeHtml(ToU16(address));
  page += u"</p>";
  return page;
}

std::u16string OfflinePage(std::wstring_view address) {
  return MessagePage(L"脱机状态下无法显示此网页", L"本查看器只显示本机上的网页，不从网络读取。网页地址：", address);
}

std::u16string NotFoundPage(std::wstring_view address) {
  return MessagePage(L"无法显示此网页", L"找不到要显示的网页：", address);
}

bool SameFileName(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The names are compared unit by unit without regard to case, as Windows file names are.
    if (std::towlower(a[i]) != std::towlower(b[i])) return false;
  }
  return true;
}

std::wstring_view BaseName(std::wstring_view path) {
  size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring_view::npos ? path : path.substr(slash + 1);
}

// A resource name or type as FindResource takes it: "#23" and "23" are numbers.
struct ResourceId {
  std::wstring text;
  WORD number = 0;
  LPCWSTR get() const { return number ? MAKEINTRESOURCEW(number) : text.c_str(); }
};

ResourceId ReadResourceId(std::u16string_view s) {
  ResourceId id;
  // Examples: "#23" and "23" give the number 23; "0", six digits, or "70000" keep the text exactly
  // as given, including any leading '#'.
  std::u16string_view digits = !s.empty() && s[0] == '#' ? s.substr(1) : s;
  bool numeric = !digits.empty() && digits.size() <= 5;
  unsigned value = 0;
  for (char16_t c : digits) {
    numeric = numeric && c >= '0' && c <= '9';
    if (numeric) value = value * 10 + (c - '0');
  }
  if (numeric && value > 0 && value <= 0xFFFF) id.number = static_cast<WORD>(value);
  else id.text = ToWide(s);
  return id;
}

bool ReadResource(const html::Address& a, std::string& bytes) {
  std::wstring module = ToWide(a.module);
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  HMODULE handle = nullptr;
  ScopedModule loaded;
  // The program's own file, named by full path or by base name, uses the program's handle. A
  // module that is already loaded is used without loading it again. Any other module is mapped as
  // a data file only and freed when `loaded` goes out of scope.
  if (SameFileName(module, self) || SameFileName(module, BaseName(self))) {
    handle = GetModuleHandleW(nullptr);
  } else if (HMODULE already = GetModuleHandleW(module.c_str())) {
    handle = already;
  } else {
    loaded.reset(LoadLibraryExW(module.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    handle = loaded.get();
  }
  if (!handle) return false;
  ResourceId name = ReadResourceId(a.name);
  ResourceId type = a.type.empty() ? ResourceId{L"", 23} : ReadResourceId(a.type);  // RT_HTML
  HRSRC found = FindResourceW(handle, name.get(), type.get());
  if (!found) return false;
  HGLOBAL data = LoadResource(handle, found);  // resources are not freed by their users
  const void* p = data ? LockResource(data) : nullptr;
  if (!p) return false;
  // The bytes are copied out before returning, because a module loaded here is freed on exit.
  bytes.assign(static_cast<const char*>(p), SizeofResource(handle, found));
  return true;
}

}  // namespace

std::u16string DecodePageBytes(std::string_view bytes) {
  // 65001 is UTF-8, and 1200 and 1201 are UTF-16 little-endian and big-endian; every other code
  // page goes through Windows conversion.
  uint32_t cp = html::DetectCodePage(bytes);
  if (cp == 65001) return html::DecodeUtf8(bytes);
  if (cp == 1200 || cp == 1201) return html::DecodeUtf16(bytes, cp == 1201);
  if (bytes.empty()) return {};
  int n = MultiByteToWideChar(cp, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  // If Windows cannot convert with the detected code page, 936 is tried; if that also fails, the
  // page decodes as empty.
  if (n <= 0 && cp != 936) {
    cp = 936;
    n = MultiByteToWideChar(cp, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  }
  std::u16string out(static_cast<size_t>(n > 0 ? n : 0), u'\0');
  if (n > 0) MultiByteToWideChar(cp, 0, bytes.data(), static_cast<int>(bytes.size()), reinterpret_cast<wchar_t*>(out.data()), n);
  return out;
}

LoadedPage LoadAddress(std::wstring_view address) {
  LoadedPage page;
  html::Address a = html::ParseAddress(ToU16(address));
  // The fragment is kept for every kind of address, error pages included.
  page.fragment = a.fragment;
  std::string bytes;
  switch (a.kind) {
    // about:blank leaves the HTML empty.
    case html::AddressKind::kBlank:
      break;
    case html::AddressKind::kNetwork:
      page.html = OfflinePage(address);
      break;
    case html::AddressKind::kResource:
      page.html = ReadResource(a, bytes) ? DecodePageBytes(bytes) : NotFoundPage(address);
      break;
    case html::AddressKind::kFile:
      page.html = ReadFileWhole(ToWide(a.path), kLargestFile, bytes) == 0 ? DecodePageBytes(bytes) : NotFoundPage(address);
      break;
    case html::AddressKind::kUnknown:
      page.html = NotFoundPage(address);
      break;
  }
  return page;
}
