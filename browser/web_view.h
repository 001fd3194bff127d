// The web view control 彗星网页框1: a child window of our own class that shows HTML documents.
// It parses and lays out pages itself (browser/html_*), paints them with GDI, scrolls, lets the
// user select and copy text, and answers WM_GETTEXT with the shown page's text (lines end in
// CR LF, table cells are separated by tabs). It never fetches from the network: links clicked
// open in the user's default browser, and network addresses show a built-in offline page.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <string>
#include <vector>

#include "win32/scoped.h"

extern const wchar_t kWebViewClassName[];

// Registers the window class; true when it is registered (also when it already was).
bool RegisterWebViewClass(HINSTANCE instance);

// Starts loading an address into the view and returns at once; the view's document changes once
// the page has loaded, when the view's next messages are dispatched. Addresses: "about:blank",
// "res://module/[type/]name" (a page embedded in a module, type RT_HTML by default),
// "file:///C:/x.html" or a plain path (code page 936 unless a byte order mark or <meta charset>
// says otherwise); http, https and ftp addresses show the offline page.
void WebViewNavigate(HWND view, const wchar_t* address);

// The automation object of the document the view holds, with a reference for the caller; null when
// `view` is no web view. Its members, by name: "write"(text) adds HTML (on a document that has
// finished loading it first starts a new empty one), "close"() ends the writing and the view shows
// what was written, "open"() starts a new empty document, "writeln"(text), "readyState".
ComPtr<IDispatch> WebViewDocument(HWND view);

// While `keep` is true, a page that replaces the shown one opens at the same scroll position (as far
// as the new page reaches): a page rewritten as it grows, such as a batch's progress, can be read
// while it changes. Otherwise, and by default, a new page opens at its top.
void WebViewKeepScrollPosition(HWND view, bool keep);

// What the program adds to its views, as a browser's host does. Every call comes from inside the
// view's window procedure and returns at once: long work is posted to the program's own windows.
struct WebViewMenuItem {
  UINT command;  // 1000 and above; the view's own items take lower numbers
  std::wstring label;
  bool enabled = true;
};
enum class WebViewExport { kShownPage, kByProgram, kNothing };
struct WebViewHost {
  // The program's items after 导出表格…, asked for each time the right-click menu opens.
  std::vector<WebViewMenuItem> (*menuItems)() = nullptr;
  // One of those items chosen, or the command of a Ctrl key the program takes.
  void (*command)(UINT command) = nullptr;
  // The command a Ctrl key gives in the view (the key's virtual-key code), or 0 for none.
  UINT (*ctrlKeyCommand)(WPARAM key) = nullptr;
  // A link to a "quorvane:" address was clicked.
  void (*programLink)(const std::wstring& address) = nullptr;
  // Who exports for 导出表格… and Ctrl+S now: the view (the shown page's tables), the program
  // (exportTables), or nobody (the item is greyed).
  WebViewExport (*exportMode)() = nullptr;
  void (*exportTables)(HWND owner) = nullptr;
};
// Binds the program's additions for every view; before the views are created.
void SetWebViewHost(const WebViewHost& host);

#if QUORVANE_TEST_HOOKS
// Replaces the opening of clicked links in the default browser (null: the default browser again).
using WebViewLinkOpener = void (*)(const wchar_t* address);
void SetWebViewLinkOpenerForTests(WebViewLinkOpener opener);
#endif
