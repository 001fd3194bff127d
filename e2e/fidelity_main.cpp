// Shows HTML fragments in the web view as the tool does (written into an empty document with
// "write", then "close") and saves what the view shows, one BMP per fragment, for comparison with
// a browser (tools/fidelity.sh):
//   fidelity_view.exe WIDTH HEIGHT IN.html OUT.bmp [IN.html OUT.bmp ...]
// The fragments are UTF-8 files. Prints "client: W H", the view's client size (its vertical scroll
// bar takes the rest), and "scrolls: IN" when a page did not fit the height.
#include <oaidl.h>

#include <cstdio>
#include <string>

#include "browser/web_view.h"
#include "e2e/driver.h"

namespace {

HRESULT Call(IDispatch* object, const wchar_t* name, VARIANT* argument) {
  DISPID id = 0;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) return hr;
  DISPPARAMS params = {argument, nullptr, argument ? 1u : 0u, 0};
  return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
}

std::wstring FromUtf8(const std::string& bytes) {
  int n = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring out(n, L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), out.data(), n);
  return out;
}

bool Show(HWND view, const std::wstring& html) {
  ComPtr<IDispatch> doc = WebViewDocument(view);
  if (!doc) return false;
  VARIANT text;
  text.vt = VT_BSTR;
  text.bstrVal = SysAllocStringLen(html.data(), static_cast<UINT>(html.size()));
  HRESULT hr = Call(doc.get(), L"write", &text);
  VariantClear(&text);
  return SUCCEEDED(hr) && SUCCEEDED(Call(doc.get(), L"close", nullptr));
}

bool Scrolls(HWND view) {
  SCROLLINFO si = {};
  si.cbSize = sizeof(si);
  si.fMask = SIF_ALL;
  return GetScrollInfo(view, SB_VERT, &si) && si.nMax >= static_cast<int>(si.nPage) && si.nPage > 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 5 || argc % 2 != 1) {
    std::fputs("usage: fidelity_view.exe WIDTH HEIGHT IN.html OUT.bmp [IN.html OUT.bmp ...]\n", stderr);
    return 2;
  }
  const int width = _wtoi(argv[1]), height = _wtoi(argv[2]);
  OleInitialize(nullptr);
  HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!RegisterWebViewClass(instance)) return 3;
  WNDCLASSW wc = {};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = instance;
  wc.lpszClassName = L"FidelityHost";
  RegisterClassW(&wc);
  ScopedWindow host(CreateWindowExW(WS_EX_TOPMOST, L"FidelityHost", L"fidelity", WS_POPUP | WS_VISIBLE, 0, 0, width,
                                    height, nullptr, nullptr, instance, nullptr));
  HWND view = CreateWindowExW(0, kWebViewClassName, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, width, height,
                              host.get(), nullptr, instance, nullptr);
  if (!host || !view) return 3;
  e2e::Bring(host.get());
  RECT client = {};
  GetClientRect(view, &client);
  std::wprintf(L"client: %ld %ld\n", client.right, client.bottom);
  std::fflush(stdout);
  int failures = 0;
  for (int i = 3; i + 1 < argc; i += 2) {
    const std::string bytes = e2e::ReadFileBytes(argv[i]);
    if (bytes.empty() || !Show(view, FromUtf8(bytes))) {
      std::fwprintf(stderr, L"cannot show %ls\n", argv[i]);
      ++failures;
      continue;
    }
    RedrawWindow(view, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    e2e::WaitUntil([] { return false; }, 150);  // lets the virtual desktop put the pixels on screen
    if (Scrolls(view)) std::wprintf(L"scrolls: %ls\n", argv[i]);
    if (!e2e::SaveWindowBitmap(view, argv[i + 1])) ++failures;
  }
  OleUninitialize();
  return failures ? 1 : 0;
}
