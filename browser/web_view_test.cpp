// The web view control in a window of the test's own: documents through automation, addresses,
// text for WM_GETTEXT, selection and the clipboard, scrolling, drops and links.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "browser/web_view.h"
#include "e2e/driver.h"
#include "testsupport/loopback_server.h"
#include "testsupport/solid_bmp.h"

namespace {

// Looks up the member's DISPID by name and returns that lookup's failure unchanged, such as
// DISP_E_UNKNOWNNAME. Otherwise it invokes the member with no named arguments, which is the form a
// property get also accepts. The VARIANTs in args are shallow copies, so any BSTR they hold stays
// owned by the caller. A result the caller asks for must be cleared by the caller.
HRESULT CallMember(IDispatch* object, const wchar_t* name, std::vector<VARIANT> args, WORD flags = DISPATCH_METHOD,
                   VARIANT* result = nullptr) {
  DISPID id = 0;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) return hr;
  // IDispatch::Invoke reads rgvarg from the last argument to the first, so {a, b} is handed over
  // as {b, a}.
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());  // automation passes arguments last first
  DISPPARAMS params = {reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  // Catches a return value when the caller wants none, so that VariantClear can free it, for
  // instance a returned BSTR.
  VARIANT ignored;
  VariantInit(&ignored);
  hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result ? result : &ignored, nullptr, nullptr);
  VariantClear(&ignored);
  return hr;
}

// Owns one BSTR VARIANT and frees it on destruction. Copies of v handed to CallMember point at the
// same string, so the Bstr must outlive the call.
struct Bstr {
  // An explicit length allocates an empty BSTR for an empty string and keeps any embedded nulls.
  explicit Bstr(const std::wstring& s) { v.vt = VT_BSTR; v.bstrVal = SysAllocStringLen(s.data(), static_cast<UINT>(s.size())); }
  ~Bstr() { VariantClear(&v); }
  VARIANT v;
};

HRESULT Write(IDispatch* doc, const std::wstring& html) {
  Bstr text(html);
  return CallMember(doc, L"write", {text.v});
}
HRESULT Close(IDispatch* doc) { return CallMember(doc, L"close", {}); }

// Returns an empty string when the clipboard cannot be opened or holds no Unicode text. The waits
// below treat empty as "nothing copied yet".
std::wstring Clipboard() {
  std::wstring out;
  if (!OpenClipboard(nullptr)) return out;
  if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
    if (auto* p = static_cast<const wchar_t*>(GlobalLock(h))) {
      // Copies up to the terminating null while the handle is still locked.
      out = p;
      GlobalUnlock(h);
    }
  }
  CloseClipboard();
  return out;
}

// Tests clear the clipboard first so that text copied by an earlier test or program cannot satisfy
// their waits.
void ClearClipboard() {
  if (OpenClipboard(nullptr)) {
    EmptyClipboard();
    CloseClipboard();
  }
}

// Filled by RecordLink once a test installs it as the view's link opener. The link test clears it
// before use, and TearDown uninstalls the opener.
std::vector<std::wstring> g_opened;
void RecordLink(const wchar_t* address) { g_opened.push_back(address); }

class WebViewTest : public ::testing::Test {
 protected:
  // Runs once for the suite: OLE is initialized here on the test thread and released in
  // TearDownTestSuite. Both window classes are registered here, not once per test.
  static void SetUpTestSuite() {
    OleInitialize(nullptr);
    ASSERT_TRUE(RegisterWebViewClass(GetModuleHandleW(nullptr)));
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"WebViewTestHost";
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    // The result is not checked here; SetUp's ASSERT_TRUE(host_) stops each test if this host
    // class is missing.
    RegisterClassW(&wc);
  }
  static void TearDownTestSuite() { OleUninitialize(); }

  void SetUp() override {
    host_.reset(CreateWindowExW(0, L"WebViewTestHost", L"web view test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                                820, 460, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
    ASSERT_TRUE(host_);
    // The view is created with WS_BORDER, yet StartsWithAnEmptyDocumentAndNoBorder expects no
    // border. The view therefore removes that style itself.
    view_ = CreateWindowExW(0, kWebViewClassName, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER, 0, 40, 800,
                            360, host_.get(), nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(view_, nullptr);
    // Lets the new view settle before the test body reads its text or document.
    Pump();
  }
  // Uninstalls RecordLink so that no later test records into g_opened.
  void TearDown() override { SetWebViewLinkOpenerForTests(nullptr); }

  // The condition is never true, so the call always spends its full timeout of 60. This gives a
  // fixed wait after each action.
  static void Pump() { e2e::WaitUntil([] { return false; }, 60); }

  // Writes a page into the current document and closes it.
  void Show(const std::wstring& html) {
    // Fetched anew on each call, because a navigation replaces the document object (see
    // NavigationReturnsAtOnceAndReplacesTheDocument).
    ComPtr<IDispatch> doc = WebViewDocument(view_);
    ASSERT_TRUE(doc);
    ASSERT_EQ(Write(doc.get(), html), S_OK);
    ASSERT_EQ(Close(doc.get()), S_OK);
    Pump();
  }
  std::wstring Text() { return e2e::WindowText(view_); }
  // WebViewNavigate returns before loading, so this waits up to 3000 for the text to differ from
  // `before`. It returns false on timeout. A page whose text equals `before` would therefore also
  // time out.
  bool NavigateAndWait(const std::wstring& address, const std::wstring& before) {
    WebViewNavigate(view_, address.c_str());
    return e2e::WaitUntil([&] { return Text() != before; }, 3000);
  }
  // The e2e mouse helpers take screen coordinates.
  POINT ViewPoint(int x, int y) {
    POINT p = {x, y};
    ClientToScreen(view_, &p);
    return p;
  }
  // SIF_ALL fills nPos, nPage and nMax together. If GetScrollInfo fails, they stay 0 from the zero
  // initialisation.
  SCROLLINFO VerticalBar() {
    SCROLLINFO si = {};
    si.cbSize = sizeof(si);
    si.fMask = SIF_ALL;
    GetScrollInfo(view_, SB_VERT, &si);
    return si;
  }

  ScopedWindow host_;
  HWND view_ = nullptr;
};

TEST_F(WebViewTest, StartsWithAnEmptyDocumentAndNoBorder) {
  EXPECT_EQ(Text(), L"");
  EXPECT_TRUE(WebViewDocument(view_));
  EXPECT_EQ(GetWindowLongPtrW(view_, GWL_STYLE) & WS_BORDER, 0);
  // The host is not a web view, so it has no document.
  EXPECT_FALSE(WebViewDocument(host_.get()));
}

TEST_F(WebViewTest, WrittenTableShowsAsLinesAndTabs) {
  Show(L"<table border=1><tr><th>关键词</th><th>搜索量</th></tr><tr><td>减肥</td><td>12,000</td></tr></table><p>完");
  // Cells are joined by tabs, and rows and the paragraph after the table by CRLF.
  EXPECT_EQ(Text(), L"关键词\t搜索量\r\n减肥\t12,000\r\n完");
  EXPECT_EQ(SendMessageW(view_, WM_GETTEXTLENGTH, 0, 0), static_cast<LRESULT>(Text().size()));
  wchar_t small[4] = {};
  // A 4-character buffer takes 3 characters plus the terminator. The return value counts only the
  // 3 copied characters.
  EXPECT_EQ(SendMessageW(view_, WM_GETTEXT, 4, reinterpret_cast<LPARAM>(small)), 3);
  EXPECT_STREQ(small, L"关键词");
}

TEST_F(WebViewTest, WritesCollectUntilCloseAndALoadedDocumentStartsAnew) {
  ComPtr<IDispatch> doc = WebViewDocument(view_);
  ASSERT_TRUE(doc);
  Write(doc.get(), L"<b>a");
  Write(doc.get(), L"b</b>");
  // Writes collect in the document and nothing is shown until close.
  EXPECT_EQ(Text(), L"");  // shown once closed
  Close(doc.get());
  EXPECT_EQ(Text(), L"ab");
  // A write after a close starts a new document, so "ab" is replaced and not extended.
  Write(doc.get(), L"c");
  Close(doc.get());
  EXPECT_EQ(Text(), L"c");
  Write(doc.get(), L"");
  Close(doc.get());
  EXPECT_EQ(Text(), L"");
  VARIANT state;
  VariantInit(&state);
  // A property get; the returned BSTR is owned by state and freed by the VariantClear below.
  ASSERT_EQ(CallMember(doc.get(), L"readyState", {}, DISPATCH_PROPERTYGET, &state), S_OK);
  ASSERT_EQ(state.vt, VT_BSTR);
  EXPECT_STREQ(state.bstrVal, L"complete");
  VariantClear(&state);
}

TEST_F(WebViewTest, MembersAreFoundByNameAsAutomationDoes) {
  ComPtr<IDispatch> doc = WebViewDocument(view_);
  ASSERT_TRUE(doc);
  EXPECT_EQ(CallMember(doc.get(), L"nonexistent", {}), DISP_E_UNKNOWNNAME);
  VARIANT none;
  VariantInit(&none);
  DISPPARAMS params = {nullptr, nullptr, 0, 0};
  // A valid-looking DISPID with no member gives DISP_E_MEMBERNOTFOUND, unlike an unknown name.
  EXPECT_EQ(doc->Invoke(12345, IID_NULL, 0, DISPATCH_METHOD, &params, &none, nullptr, nullptr), DISP_E_MEMBERNOTFOUND);
  Bstr a(L"a"), b(L"b");
  // write takes exactly one argument.
  EXPECT_EQ(CallMember(doc.get(), L"write", {a.v, b.v}), DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(CallMember(doc.get(), L"WRITE", {a.v}), S_OK);  // names are not case sensitive
  VARIANT number;
  number.vt = VT_I4;
  number.lVal = 42;
  // VT_I4 42 becomes the text "42", which is why the text ends up "a42" after the "a" written
  // through "WRITE".
  EXPECT_EQ(CallMember(doc.get(), L"write", {number}), S_OK);  // converted to text
  EXPECT_EQ(Close(doc.get()), S_OK);
  EXPECT_EQ(Text(), L"a42");

  ComPtr<ITypeInfo> info;
  // The type info resolves the same member names as the document's own GetIDsOfNames.
  ASSERT_EQ(doc->GetTypeInfo(0, 0, info.put()), S_OK);
  MEMBERID id = 0;
  LPOLESTR names[] = {const_cast<LPOLESTR>(L"close")};
  EXPECT_EQ(info->GetIDsOfNames(names, 1, &id), S_OK);
}

TEST_F(WebViewTest, DocumentOutlivesItsViewHarmlessly) {
  ComPtr<IDispatch> doc = WebViewDocument(view_);
  // Afterwards the document, held through doc, still answers calls even though it has no window.
  DestroyWindow(view_);
  EXPECT_EQ(Write(doc.get(), L"late"), S_OK);
  EXPECT_EQ(Close(doc.get()), S_OK);
}

TEST_F(WebViewTest, NavigationReturnsAtOnceAndReplacesTheDocument) {
  Show(L"old");
  ComPtr<IDispatch> before = WebViewDocument(view_);
  WebViewNavigate(view_, L"about:blank");
  EXPECT_EQ(Text(), L"old");  // loading goes on while messages are dispatched
  ASSERT_TRUE(e2e::WaitUntil([&] { return Text().empty(); }, 3000));
  ComPtr<IDispatch> after = WebViewDocument(view_);
  EXPECT_NE(before.get(), after.get());
  // Writes to the old document still succeed but no longer reach the view.
  Write(before.get(), L"stale");
  Close(before.get());
  EXPECT_EQ(Text(), L"");  // the replaced document is no longer shown
}

TEST_F(WebViewTest, ShowsPagesEmbeddedInTheExecutable) {
  ASSERT_TRUE(NavigateAndWait(L"res://web_view_test.exe/test.html", L""));
  // The 23 characters are "嵌入的网页" (5), CRLF (2), "第一段 text" (8), CRLF (2) and "filler" (6).
  EXPECT_EQ(Text().substr(0, 23), L"嵌入的网页\r\n第一段 text\r\nfiller");
  EXPECT_EQ(VerticalBar().nPos, 0);
  // Empties the view first; otherwise the next NavigateAndWait with before "" would end at once on
  // the old page's text.
  WebViewNavigate(view_, L"about:blank");
  e2e::WaitUntil([&] { return Text().empty(); }, 3000);
  // Names the resource by the numeric type 23 (RT_HTML) and an upper-case name, with the anchor
  // #end.
  ASSERT_TRUE(NavigateAndWait(L"res://web_view_test.exe/23/TEST.HTML#end", L""));
  EXPECT_GT(VerticalBar().nPos, 1000);  // scrolled to the anchor
  // Passes the current text, so the wait ends once the error page replaces it.
  ASSERT_TRUE(NavigateAndWait(L"res://web_view_test.exe/missing.html", Text()));
  EXPECT_NE(Text().find(L"无法显示此网页"), std::wstring::npos);
}

TEST_F(WebViewTest, ShowsLocalFilesInTheirCodePage) {
  e2e::TempFolder folder;
  std::wstring gbk = folder.file(L"gbk.html"), utf8 = folder.file(L"utf8.html");
  {
    ScopedFile f(CreateFileW(gbk.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD n;
    // No charset is declared in this file, unlike the UTF-8 one, so the view must pick the
    // encoding itself.
    WriteFile(f.get(), "<p>\xD6\xD0\xCE\xC4</p>", 12, &n, nullptr);
  }
  {
    ScopedFile f(CreateFileW(utf8.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD n;
    const char page[] = "<meta charset=utf-8><p>\xE4\xB8\xAD\xE6\x96\x87 utf</p>";
    // sizeof counts the terminating null, which is not written.
    WriteFile(f.get(), page, sizeof(page) - 1, &n, nullptr);
  }
  ASSERT_TRUE(NavigateAndWait(gbk, L""));
  EXPECT_EQ(Text(), L"中文");
  std::wstring url = L"file:///" + utf8;
  for (wchar_t& c : url) {
    if (c == L'\\') c = L'/';
  }
  ASSERT_TRUE(NavigateAndWait(url, Text()));
  EXPECT_EQ(Text(), L"中文 utf");
  // A plain path to a file that does not exist shows the same error page as a missing resource.
  ASSERT_TRUE(NavigateAndWait(folder.file(L"none.html"), Text()));
  EXPECT_NE(Text().find(L"无法显示此网页"), std::wstring::npos);
}

TEST_F(WebViewTest, NetworkAddressesShowTheOfflinePage) {
  ASSERT_TRUE(NavigateAndWait(L"http://127.0.0.1:9/word/<b>x</b>.html", L""));
  std::wstring text = Text();
  EXPECT_NE(text.find(L"脱机状态下无法显示此网页"), std::wstring::npos) << text;
  // The address comes back with its angle brackets as text, so the error page did not treat them
  // as markup.
  EXPECT_NE(text.find(L"http://127.0.0.1:9/word/<b>x</b>.html"), std::wstring::npos) << text;
}

TEST_F(WebViewTest, DroppedFilesAreNavigatedTo) {
  e2e::TempFolder folder;
  std::wstring path = folder.file(L"dropped.html");
  {
    ScopedFile f(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD n;
    WriteFile(f.get(), "dropped", 7, &n, nullptr);
  }
  // The DROPFILES header, then the path and two wide nulls: one ends the name and one ends the
  // list. For a 30-character path that is the header plus 64 bytes.
  size_t bytes = sizeof(DROPFILES) + (path.size() + 2) * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GHND, bytes);  // the view frees it with DragFinish
  auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  // The file list starts right after the header.
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  // Only the characters are copied; GHND zero-filled the memory, so both nulls are already in
  // place.
  std::copy(path.begin(), path.end(), reinterpret_cast<wchar_t*>(drop + 1));
  GlobalUnlock(memory);
  // Posted rather than sent, so the view handles it from the queue while the test waits.
  PostMessageW(view_, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
  EXPECT_TRUE(e2e::WaitUntil([&] { return Text() == L"dropped"; }, 3000)) << Text();
}

TEST_F(WebViewTest, MouseSelectionAndCtrlCCopyToTheClipboard) {
  Show(L"<p>first line of text</p><p>第二行</p>");
  ClearClipboard();
  e2e::Bring(host_.get());
  // A drag along y=16 covers only the first paragraph, from its start to beyond its end.
  POINT from = ViewPoint(2, 16), to = ViewPoint(700, 16);
  e2e::DragMouse(from.x, from.y, to.x, to.y);
  Pump();
  e2e::PressKey('C', false, false, true);
  // Waits for any text, which is possible because the clipboard was cleared above; the exact
  // content is checked next.
  ASSERT_TRUE(e2e::WaitUntil([] { return !Clipboard().empty(); }, 3000));
  EXPECT_EQ(Clipboard(), L"first line of text");
  // Ctrl+A selects both paragraphs, which are copied joined by CRLF.
  e2e::PressKey('A', false, false, true);
  e2e::PressKey('C', false, false, true);
  EXPECT_TRUE(e2e::WaitUntil([] { return Clipboard() == L"first line of text\r\n第二行"; }, 3000)) << Clipboard();
}

TEST_F(WebViewTest, ContextMenuSelectsAll) {
  Show(L"menu text");
  ClearClipboard();
  e2e::Bring(host_.get());
  // The click gives the view the focus, so the keys below reach it.
  POINT p = ViewPoint(200, 200);
  e2e::ClickAt(p.x, p.y);
  Pump();
  // The context menu from the keyboard, then its 全选 by its access key: both are queued before the
  // menu's own message loop (on this thread) reads them.
  e2e::PressKey(VK_F10, true);
  e2e::PressKey('A');
  Pump();
  e2e::PressKey('C', false, false, true);
  EXPECT_TRUE(e2e::WaitUntil([] { return Clipboard() == L"menu text"; }, 3000)) << Clipboard();
}

TEST_F(WebViewTest, LongDocumentsScrollWithKeysAndWheel) {
  std::wstring html;
  // 300 paragraphs make the document far taller than the 360-pixel view.
  for (int i = 0; i < 300; ++i) html += L"<p>第 " + std::to_wstring(i) + L" 行</p>";
  Show(html);
  SCROLLINFO si = VerticalBar();
  EXPECT_EQ(si.nPos, 0);
  // More than 20 pixels for each of the 300 lines, so more than 6000.
  EXPECT_GT(si.nMax, 300 * 20);
  e2e::Bring(host_.get());
  POINT p = ViewPoint(400, 100);
  e2e::ClickAt(p.x, p.y);
  e2e::PressKey(VK_NEXT);
  ASSERT_TRUE(e2e::WaitUntil([&] { return VerticalBar().nPos > 200; }, 3000));
  e2e::PressKey(VK_END);
  // At the end the last page touches the bottom. For example, nMax 8999 and nPage 360 give nPos
  // 8640.
  ASSERT_TRUE(e2e::WaitUntil([&] { return VerticalBar().nPos + static_cast<int>(VerticalBar().nPage) == VerticalBar().nMax + 1; }, 3000));
  e2e::PressKey(VK_HOME);
  ASSERT_TRUE(e2e::WaitUntil([&] { return VerticalBar().nPos == 0; }, 3000));
  // A negative delta, one notch, scrolls down. WM_MOUSEWHEEL carries screen coordinates, and
  // SendMessageW returns only after it is handled, so it can be checked at once.
  SendMessageW(view_, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), MAKELPARAM(p.x, p.y));
  EXPECT_GT(VerticalBar().nPos, 0);
  SendMessageW(view_, WM_VSCROLL, SB_LINEDOWN, 0);
  int afterLine = VerticalBar().nPos;
  SendMessageW(view_, WM_VSCROLL, SB_LINEUP, 0);
  EXPECT_LT(VerticalBar().nPos, afterLine);
}

// Each page starts at the top, with the bar of its own extent: also when the extent is the one the
// bar already has (the bar is then left as it is).
TEST_F(WebViewTest, EachPageStartsAtTheTopWithItsOwnBar) {
  std::wstring longPage;
  for (int i = 0; i < 300; ++i) longPage += L"<p>" + std::to_wstring(i) + L"</p>";
  // Element 0 of rgstate describes the bar as a whole; STATE_SYSTEM_UNAVAILABLE there means the
  // bar is disabled.
  const auto usable = [&] {
    SCROLLBARINFO bar = {};
    bar.cbSize = sizeof(bar);
    GetScrollBarInfo(view_, OBJID_VSCROLL, &bar);
    return (bar.rgstate[0] & STATE_SYSTEM_UNAVAILABLE) == 0;
  };
  Show(longPage);
  const SCROLLINFO first = VerticalBar();
  SendMessageW(view_, WM_VSCROLL, SB_PAGEDOWN, 0);
  ASSERT_GT(VerticalBar().nPos, 0);
  Show(longPage);  // the same extent, scrolled down before
  EXPECT_EQ(VerticalBar().nPos, 0);
  EXPECT_EQ(VerticalBar().nMax, first.nMax);
  EXPECT_TRUE(usable());
  // The second pass shows a page with the same extent the bar already has, which is the case the
  // comment above describes.
  for (int i = 0; i < 2; ++i) {  // a short page, then one of the same extent
    Show(L"short");
    EXPECT_EQ(VerticalBar().nPos, 0);
    // nMax below nPage means the whole page fits, so there is nothing to scroll.
    EXPECT_LT(VerticalBar().nMax, static_cast<int>(VerticalBar().nPage));
    EXPECT_FALSE(usable());
  }
  Show(longPage);
  EXPECT_EQ(VerticalBar().nMax, first.nMax);
  EXPECT_TRUE(usable());
}

TEST_F(WebViewTest, WideContentScrollsSideways) {
  // nobr keeps the 400 characters on one line, wider than the view.
  Show(L"<nobr>" + std::wstring(400, L'x') + L"</nobr>");
  SCROLLINFO si = {};
  si.cbSize = sizeof(si);
  si.fMask = SIF_ALL;
  GetScrollInfo(view_, SB_HORZ, &si);
  // The range nMax + 1 exceeding the page means the content is wider than the view.
  EXPECT_GT(si.nMax + 1, static_cast<int>(si.nPage));
  SendMessageW(view_, WM_HSCROLL, SB_PAGEDOWN, 0);
  GetScrollInfo(view_, SB_HORZ, &si);
  EXPECT_GT(si.nPos, 0);
  // A new page also resets the horizontal position.
  Show(L"narrow");
  GetScrollInfo(view_, SB_HORZ, &si);
  EXPECT_EQ(si.nPos, 0);
}

TEST_F(WebViewTest, ClickedLinksOpenOutsideOnlyForWebAddresses) {
  SetWebViewLinkOpenerForTests(RecordLink);
  g_opened.clear();
  Show(L"<a href='http://example.com/x'>web link</a><br><a href='javascript:alert(1)'>script link</a>");
  e2e::Bring(host_.get());
  // The <br> puts the second link one line, 20 pixels, below the first.
  POINT web = ViewPoint(20, 16), script = ViewPoint(20, 16 + 20);
  e2e::ClickAt(web.x, web.y);
  e2e::ClickAt(script.x, script.y);
  Pump();
  // Only the http link reached the opener; the javascript: link opened nothing.
  ASSERT_EQ(g_opened.size(), 1u);
  EXPECT_EQ(g_opened[0], L"http://example.com/x");
}

TEST_F(WebViewTest, StatisticsTablePicture) {
  Show(L"<h3>“减肥”的关键词统计（示例数据）</h3>"
       L"<table border=1 cellspacing=0 cellpadding=4><tr><th>关键词</th><th>日均搜索量</th><th>竞争程度</th><th>推荐出价</th></tr>"
       L"<tr><td>减肥方法</td><td align=right>12,400</td><td><font color=red>高</font></td><td>¥3.20</td></tr>"
       L"<tr bgcolor=#f0f0f0><td>减肥食谱一周瘦十斤</td><td align=right>8,150</td><td>中</td><td>¥2.05</td></tr>"
       L"<tr><td>快速减肥 <b>exercise</b></td><td align=right>960</td><td style='color:green'>低</td><td>¥0.80</td></tr>"
       L"</table><p>数据来源：<a href='http://example.com/'>示例服务</a>，仅供演示。</p><hr><ul><li>第一条<li>第二条</ul>");
  EXPECT_NE(Text().find(L"关键词\t日均搜索量\t竞争程度\t推荐出价"), std::wstring::npos);
  wchar_t path[MAX_PATH] = {};
  // The bitmap is saved only when QV_VIEW_SHOT names a path; GetEnvironmentVariableW returns 0
  // when the variable is unset.
  if (GetEnvironmentVariableW(L"QV_VIEW_SHOT", path, MAX_PATH)) {
    // Repaints host and view now, so the saved bitmap shows the finished page.
    RedrawWindow(host_.get(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Pump();
    EXPECT_TRUE(e2e::SaveWindowBitmap(view_, path));
  }
}

// ---- pictures ----

// The start of a PNG whose header claims width x height (checksum right), and no picture data.
std::string PngHeader(uint32_t width, uint32_t height) {
  auto crc32 = [](const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFF;
    for (unsigned char b : bytes) {
      crc ^= b;
      // 0 - (crc & 1) is all ones when the low bit is set and 0 otherwise, so the polynomial is
      // XORed in only then, without a branch.
      for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
  };
  // Most significant byte first, as PNG stores numbers; 13 becomes the bytes 0, 0, 0, 13.
  auto be32 = [](uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
  };
  // 13 bytes of chunk data: width 4, height 4, then 5 more. The checksum below covers the type and
  // the data, as PNG requires.
  const std::string ihdr = "IHDR" + be32(width) + be32(height) + std::string("\x08\x06\x00\x00\x00", 5);
  // Signature, IHDR length and chunk, and its CRC. Then an IDAT claims 4 bytes but gets only 2,
  // and the data ends.
  return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + ihdr + be32(crc32(ihdr)) + be32(4) + "IDAT" + "\x78\x9c";
}

// How many pixels of the view's client area have exactly this colour (0xRRGGBB).
int CountColour(HWND view, uint32_t rgb) {
  RECT rc;
  GetClientRect(view, &rc);
  const ScopedWindowDC window(view);
  HDC screen = window.get();
  ScopedMemoryDC dc(CreateCompatibleDC(screen));
  ScopedGdiObject bitmap(CreateCompatibleBitmap(screen, rc.right, rc.bottom));
  int count = 0;
  if (dc && bitmap) {
    HBITMAP picture = static_cast<HBITMAP>(bitmap.get());
    {
      ScopedSelectObject selected(dc.get(), picture);
      BitBlt(dc.get(), 0, 0, rc.right, rc.bottom, screen, 0, 0, SRCCOPY);
    }
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = rc.right;
    info.bmiHeader.biHeight = -rc.bottom;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    std::vector<uint32_t> pixels(static_cast<size_t>(rc.right) * rc.bottom);
    if (GetDIBits(dc.get(), picture, 0, rc.bottom, pixels.data(), &info, DIB_RGB_COLORS))
      for (uint32_t p : pixels) count += (p & 0xFFFFFF) == rgb;
  }
  return count;
}

class WebViewPictures : public WebViewTest {
 protected:
  int Count(uint32_t rgb) {
    // RDW_UPDATENOW paints before returning, so the capture sees the current state.
    RedrawWindow(view_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    return CountColour(view_, rgb);
  }
  // The count must be exact, so a picture drawn larger or smaller than expected never matches.
  bool WaitForCount(uint32_t rgb, int count, DWORD timeoutMs = 15000) {
    return e2e::WaitUntil([&] { return Count(rgb) == count; }, timeoutMs);
  }
  // The server's URL comes as CP936 bytes and the page needs UTF-16.
  std::wstring Url(const loopback::Server& server, const char* path) { return e2e::Utf16FromCp936(server.Url(path)); }
};

TEST_F(WebViewPictures, ArriveAfterTheTextInTheirPlace) {
  std::atomic<bool> slowSent{false};
  loopback::Server server([&](const loopback::Request& request) {
    if (request.requestLine.find("/slow.bmp") != std::string::npos) {
      loopback::Reply reply;
      // The red picture comes as one piece with 2000 and a callback; slowSent turns true only when
      // that piece has gone out.
      reply.pieces = {loopback::Piece(SolidBmp(40, 20, 0xFF0000), 2000, [&] { slowSent = true; })};
      return reply;
    }
    if (request.requestLine.find("/blue.bmp") != std::string::npos) return loopback::Reply::WithBody(SolidBmp(30, 10, 0x0000FF));
    return loopback::Reply::WithBody("", 404, "Not Found");
  });
  Show(L"<p>前<img src='" + Url(server, "/slow.bmp") + L"' width=40 height=20>后</p><p><img src='" +
       Url(server, "/blue.bmp") + L"'>蓝</p>");
  // The text is there before the slow picture.
  EXPECT_EQ(Text(), L"前后\r\n蓝");
  // slowSent still false proves the text was shown before the picture was sent.
  EXPECT_FALSE(slowSent);
  EXPECT_EQ(Count(0xFF0000), 0);
  // Each picture fills its room: the page's size, or its own.
  EXPECT_TRUE(WaitForCount(0xFF0000, 40 * 20));
  // The blue picture has no width or height, so it fills its own 30 x 10.
  EXPECT_TRUE(WaitForCount(0x0000FF, 30 * 10));
  // Exactly two requests: each picture was fetched once.
  EXPECT_EQ(server.RequestCount(), 2u);
  EXPECT_NE(server.Requests()[0].requestLine.find("GET "), std::string::npos);
}

TEST_F(WebViewPictures, ThoseThatCannotComeShowThePlaceholder) {
  loopback::Server server([](const loopback::Request& request) {
    const std::string& line = request.requestLine;
    if (line.find("/text.png") != std::string::npos) return loopback::Reply::WithBody("<html>not a picture</html>");
    // The header claims 30000 x 30000, with no data behind it.
    if (line.find("/huge.png") != std::string::npos) return loopback::Reply::WithBody(PngHeader(30000, 30000));
    if (line.find("/cut.bmp") != std::string::npos) {
      const std::string whole = SolidBmp(40, 40, 0xFF0000);
      // Half the bitmap, with the full length declared.
      return loopback::Reply::BrokenAfter(whole.substr(0, whole.size() / 2), static_cast<int64_t>(whole.size()));
    }
    if (line.find("/big.bmp") != std::string::npos) return loopback::Reply::WithBody(SolidBmp(1300, 1100, 0xFF0000));  // over 4 MB
    if (line.find("/hang") != std::string::npos) return loopback::Reply::HangUp();
    return loopback::Reply::WithBody("", 404, "Not Found");
  });
  std::wstring page;
  // Six server addresses here and two relative ones below make eight pictures.
  for (const char* path : {"/text.png", "/huge.png", "/cut.bmp", "/big.bmp", "/hang", "/gone.png"})
    page += L"<img src='" + Url(server, path) + L"' width=40 height=40> ";
  page += L"<img src='relative.png' width=40 height=40><img src='x.png' alt='' width=40 height=40>";
  Show(page);
  // Seven boxes framed in grey (the picture with alt="" shows nothing); none of the red.
  EXPECT_TRUE(WaitForCount(0xC0C0C0, 7 * (4 * 40 - 4)));
  EXPECT_EQ(Count(0xFF0000), 0);
  // Six spaces, one after each picture from the loop; the last two pictures have none.
  EXPECT_EQ(Text(), L"      ");
}

// Another program can post any message to the view: the pictures' message carries nothing the view
// takes, so a made-up one changes nothing.
TEST_F(WebViewPictures, AMadeUpPictureMessageIsHarmless) {
  Show(L"<p>文字</p>");
  // Four messages, WM_APP + 0x50 to WM_APP + 0x53, each with made-up parameters.
  for (UINT offset = 0x50; offset <= 0x53; ++offset) PostMessageW(view_, WM_APP + offset, 0x1234, 0x5678);
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  EXPECT_EQ(Text(), L"文字");
}

TEST_F(WebViewPictures, OfAReplacedPageAreDropped) {
  std::atomic<bool> lateSent{false};
  loopback::Server server([&](const loopback::Request& request) {
    if (request.requestLine.find("/late.bmp") != std::string::npos) {
      loopback::Reply reply;
      reply.pieces = {loopback::Piece(SolidBmp(40, 20, 0xFF0000), 1000, [&] { lateSent = true; })};
      return reply;
    }
    // Every other path, including /never.bmp, gets no answer.
    return loopback::Reply::HangUp();
  });
  Show(L"<img src='" + Url(server, "/late.bmp") + L"' width=40 height=20>");
  // Replaces the first page while /late.bmp is still on its way; its picture takes the same place
  // on the new page.
  Show(L"<p>新页面<img src='" + Url(server, "/never.bmp") + L"' width=40 height=20>");
  ASSERT_TRUE(e2e::WaitUntil([&] { return lateSent.load(); }, 10000));
  // The first page's picture arrives for the same place of the second page, and is not shown.
  EXPECT_FALSE(WaitForCount(0xFF0000, 40 * 20, 3000));
  EXPECT_EQ(Text(), L"新页面");
}

}  // namespace
