/*
 * Turns whatever is dragged onto a web view into an address and navigates the view to it.
 * DroppedAddress tries the accepted clipboard formats in order of preference. It fetches each one
 * as global memory through ScopedMedium, reads it through LockedBytes as wide text, ANSI text or a
 * file list, and keeps the first non-empty first line. ViewDropTarget calls DroppedAddress on
 * DragEnter to decide whether to accept the drag, repeats that answer on every DragOver, and reads
 * the data again on Drop before navigating.
 */
#include "browser/web_view_drop.h"

#include <shellapi.h>

#include <string_view>
#include <vector>

#include "browser/web_view.h"
#include "win32/com_unknown.h"
#include "win32/scoped.h"

namespace {

// Releases what GetData handed over.
class ScopedMedium {
 public:
  ScopedMedium() = default;
  ~ScopedMedium() {
    if (held_) ReleaseStgMedium(&medium_);
  }
  ScopedMedium(const ScopedMedium&) = delete;
  ScopedMedium& operator=(const ScopedMedium&) = delete;
  // Fills the medium from `data` in `format` as global memory; false when it has no such data.
  bool Get(IDataObject* data, CLIPFORMAT format) {
    // lindex -1 asks for all of the data; only global memory is requested, because every reader
    // below locks an HGLOBAL.
    FORMATETC request = {format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    held_ = SUCCEEDED(data->GetData(&request, &medium_));
    // A medium of another kind, or one without memory, still counts as held, so the destructor
    // releases it even though Get reports failure.
    if (held_ && (medium_.tymed != TYMED_HGLOBAL || !medium_.hGlobal)) return false;
    return held_;
  }
  HGLOBAL memory() const { return medium_.hGlobal; }

 private:
  STGMEDIUM medium_ = {};
  bool held_ = false;
};

// The bytes of a global memory block, locked while this lives.
class LockedBytes {
 public:
  explicit LockedBytes(HGLOBAL memory)
      : memory_(memory), bytes_(static_cast<const char*>(GlobalLock(memory))), size_(bytes_ ? GlobalSize(memory) : 0) {}
  ~LockedBytes() {
    if (bytes_) GlobalUnlock(memory_);
  }
  LockedBytes(const LockedBytes&) = delete;
  LockedBytes& operator=(const LockedBytes&) = delete;
  const char* bytes() const { return bytes_; }
  size_t size() const { return bytes_ ? size_ : 0; }

 private:
  HGLOBAL memory_;
  const char* bytes_;
  size_t size_;
};

// The text up to its first zero unit, within the block: what another program puts there is not
// trusted to be terminated.
std::wstring WideTextOf(HGLOBAL memory) {
  const LockedBytes block(memory);
  const auto* units = reinterpret_cast<const wchar_t*>(block.bytes());
  // An odd trailing byte is dropped by the division: a block of 7 bytes gives 3 units.
  const std::wstring_view text(units, units ? block.size() / sizeof(wchar_t) : 0);
  return std::wstring(text.substr(0, text.find(L'\0')));
}

std::wstring AnsiTextOf(HGLOBAL memory) {
  const LockedBytes block(memory);
  std::string_view text(block.bytes(), block.size());
  // The text is cut at its first zero byte (npos keeps all of it) and then converted with the
  // system ANSI code page: the first call measures, the second fills.
  text = text.substr(0, text.find('\0'));
  if (text.empty()) return {};
  const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

std::wstring FirstFileOf(HGLOBAL memory) {
  const auto drop = static_cast<HDROP>(memory);
  // With no buffer, the call returns the first name's length without its terminator; the buffer
  // gets one more unit for it, and the string is then cut to what was copied.
  const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
  if (length == 0) return {};
  std::wstring path(length + 1, L'\0');
  path.resize(DragQueryFileW(drop, 0, path.data(), length + 1));
  return path;
}

// The first line, without the blanks around it.
std::wstring FirstLine(std::wstring text) {
  // Example: two spaces, a path, a space and CR LF followed by more text gives just the path; a
  // line of nothing but blanks gives an empty string, which counts as carrying no address.
  text = text.substr(0, text.find_first_of(L"\r\n"));
  const size_t start = text.find_first_not_of(L" \t");
  if (start == std::wstring::npos) return {};
  return text.substr(start, text.find_last_not_of(L" \t") - start + 1);
}

enum class Reading { kWide, kAnsi, kFile };
struct Format {
  CLIPFORMAT id;
  Reading reading;
};

// In order of preference: a link's own formats, then a file, then text.
std::vector<Format> AcceptedFormats() {
  // Ids for named formats are registered on each call; a registration that fails gives id 0, which
  // DroppedAddress skips.
  return {{static_cast<CLIPFORMAT>(RegisterClipboardFormatW(L"UniformResourceLocatorW")), Reading::kWide},
          {static_cast<CLIPFORMAT>(RegisterClipboardFormatW(L"UniformResourceLocator")), Reading::kAnsi},
          {CF_HDROP, Reading::kFile},
          {CF_UNICODETEXT, Reading::kWide},
          {CF_TEXT, Reading::kAnsi}};
}

// Takes the first effect the source allows, preferring link, then copy, then move; when none is
// allowed, the drop is refused.
DWORD LinkEffect(DWORD allowed) {
  for (DWORD effect : {DROPEFFECT_LINK, DROPEFFECT_COPY, DROPEFFECT_MOVE})
    if (allowed & effect) return effect;
  return DROPEFFECT_NONE;
}

class ViewDropTarget final : public ComUnknown<IDropTarget> {
 public:
  explicit ViewDropTarget(HWND view) : view_(view) {}

  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
    // The data is read in full here, so a source that offers nothing usable is refused as soon as
    // it enters.
    accepting_ = data && !DroppedAddress(data).empty();
    return Answer(effect);
  }
  // DragOver gets no data object, so it repeats the decision DragEnter made.
  HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override { return Answer(effect); }
  HRESULT STDMETHODCALLTYPE DragLeave() override {
    accepting_ = false;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
    const std::wstring address = data ? DroppedAddress(data) : std::wstring();
    // The answer comes from the data actually dropped; accepting_ is cleared afterwards, so a
    // later drag stays refused until its own DragEnter.
    accepting_ = !address.empty();
    const HRESULT result = Answer(effect);
    accepting_ = false;
    if (!address.empty()) WebViewNavigate(view_, address.c_str());  // does nothing once the view is gone
    return result;
  }

 private:
  HRESULT Answer(DWORD* effect) {
    // A null effect pointer is rejected; otherwise an accepted drag gets the effect chosen from
    // what the source allows.
    if (!effect) return E_INVALIDARG;
    *effect = accepting_ ? LinkEffect(*effect) : DROPEFFECT_NONE;
    return S_OK;
  }

  HWND view_;
  bool accepting_ = false;
};

}  // namespace

std::wstring DroppedAddress(IDataObject* data) {
  // Formats are tried in order, and each medium is released before the next is tried; a format
  // whose first line is empty falls through, so a blank URL still lets a file or plain text win.
  for (const Format& format : AcceptedFormats()) {
    ScopedMedium medium;
    if (!format.id || !medium.Get(data, format.id)) continue;
    std::wstring address;
    switch (format.reading) {
      case Reading::kWide: address = WideTextOf(medium.memory()); break;
      case Reading::kAnsi: address = AnsiTextOf(medium.memory()); break;
      case Reading::kFile: address = FirstFileOf(medium.memory()); break;
    }
    address = FirstLine(std::move(address));
    if (!address.empty()) return address;
  }
  return {};
}

bool RegisterViewDropTarget(HWND view) {
  // RegisterDragDrop keeps its own reference to the target, so the local one can be dropped at
  // return; if registration fails, the target is released with it.
  const ComPtr<IDropTarget> target = ComPtr<IDropTarget>::Attach(new ViewDropTarget(view));
  return SUCCEEDED(RegisterDragDrop(view, target.get()));
}
