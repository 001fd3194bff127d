/*
 * Runs a child window that shows an HTML page and lets the user scroll it, select and copy its
 * text, open its links, drop files on it and export its tables. Navigate posts a message.
 * FinishNavigation then loads the address, and Show swaps in the new document. Render rebuilds
 * page_ from the document's source and resets pictures, selection and scroll. Relayout lays the
 * page out in 96-DPI pixels and sets the scroll bars, and Paint draws it through a back buffer.
 * After each paint, waiting picture requests go to the fetcher, whose results come back as
 * kImageMessage. The WebView lives in GWLP_USERDATA from WM_NCCREATE to WM_NCDESTROY, and every
 * view shares the callbacks in g_host.
 */
#include "browser/web_view.h"

#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <utility>
#include <memory>
#include <string>

#include "trace/test_trace.h"
#include "browser/html_boxes.h"
#include "browser/html_chars.h"
#include "browser/html_layout.h"
#include "browser/html_paint.h"
#include "browser/image_address.h"
#include "browser/image_fetch.h"
#include "browser/table_export.h"
#include "browser/web_view_document.h"
#include "browser/web_view_drop.h"
#include "browser/web_view_export.h"
#include "browser/web_view_gdi.h"
#include "browser/web_view_loader.h"
#include "win32/dpi.h"
#include "win32/dpi_scale.h"

// ViewOf compares a window's class against this name before it treats GWLP_USERDATA as a WebView
// pointer.
const wchar_t kWebViewClassName[] = L"QuorvaneWebView";

namespace {

// Navigate posts it with its sequence number in wParam, so a page loads on a later turn of the
// message loop rather than inside the caller.
constexpr UINT kNavigateMessage = WM_APP + 0x51;
// The fetcher is given this message at construction; its handler takes every waiting result in one
// go.
constexpr UINT kImageMessage = WM_APP + 0x52;  // pictures wait in the fetcher
// Ticks every 50 ms while a drag selection has the pointer above or below the client area.
constexpr UINT_PTR kAutoScrollTimer = 1;
// Fires once the queue holds nothing else (a timer message comes after every paint), so that the
// window's first paint does not wait for what it does not show.
constexpr UINT_PTR kDropTargetTimer = 2;
// The page's base font size; its line height also becomes lineStep_, the unit of line scrolling.
constexpr int kFontSize = 14;
// Host commands start at 1000 so they cannot clash with the view's own three; OnContextMenu
// forwards any id at or above it to g_host.command.
enum MenuCommand : UINT { kCopyCommand = 1, kSelectAllCommand = 2, kExportCommand = 3, kFirstHostCommand = 1000 };

// Set by SetWebViewHost and shared by every view; any member may be empty, and each use checks it
// first.
WebViewHost g_host;

#if QUORVANE_TEST_HOOKS
WebViewLinkOpener g_linkOpener = nullptr;
#endif

// Copies each UTF-16 unit unchanged; wchar_t is 16 bits on Windows, so surrogate pairs pass
// through intact.
std::wstring ToWide(std::u16string_view s) { return std::wstring(s.begin(), s.end()); }

bool OpensOutside(std::u16string_view href) {
  return html::StartsWithNoCase(href, "http://") || html::StartsWithNoCase(href, "https://") ||
         html::StartsWithNoCase(href, "ftp://") || html::StartsWithNoCase(href, "mailto:");
}

// Setting a scroll bar redraws it there and then, which is a good part of showing a new page; a
// page of the same extent as the last (result blocks mostly are) leaves the bar as it is.
void SetScrollBar(HWND hwnd, int bar, const SCROLLINFO& info) {
  SCROLLINFO now = {};
  now.cbSize = sizeof(now);
  now.fMask = SIF_ALL;
  // The bar keeps a page no longer than its range.
  const UINT page = std::min(info.nPage, static_cast<UINT>(std::max(info.nMax - info.nMin + 1, 0)));
  if (GetScrollInfo(hwnd, bar, &now) && now.nMin == info.nMin && now.nMax == info.nMax && now.nPage == page &&
      now.nPos == info.nPos) {
    return;
  }
  SetScrollInfo(hwnd, bar, &info, TRUE);
}

// Holds one view window's state; as a DocumentHost it hears from its document when that document
// closes.
class WebView final : public DocumentHost {
 public:
  // cache_ is built on fonts_, which is declared before it and so constructed first; lineStep_ is
  // the base font's line height, so one line step moves one text line.
  explicit WebView(HWND hwnd) : hwnd_(hwnd), cache_(fonts_), fetcher_(hwnd, kImageMessage) {
    html::FontKey base;
    base.size = kFontSize;
    lineStep_ = cache_.Metrics(cache_.Index(base)).lineHeight;
    TestTraceTimeLater("start-up: view font measured");
  }

  ~WebView() {
    // Detaching stops the document from calling back into a view that no longer exists.
    if (document_) document_->Detach();
  }

  void Create() {
    // Read before anything is laid out, because ClientSize unscales by it.
    dpi_ = WindowDpi(hwnd_);
    // The settings, in order. No border: the frame styles go.
    LONG_PTR style = GetWindowLongPtrW(hwnd_, GWL_STYLE);
    LONG_PTR exStyle = GetWindowLongPtrW(hwnd_, GWL_EXSTYLE);
    SetWindowLongPtrW(hwnd_, GWL_STYLE, style & ~(WS_BORDER | WS_DLGFRAME | WS_THICKFRAME));
    SetWindowLongPtrW(hwnd_, GWL_EXSTYLE, exStyle & ~(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE | WS_EX_WINDOWEDGE));
    // SWP_FRAMECHANGED makes Windows recompute the non-client area, so removing the frame styles
    // takes effect.
    SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    // Silent: the view has no dialog of its own. Offline: the loader reads only local pages.
    // Drop target: registered once the window has been painted (AcceptDrops).
    SetTimer(hwnd_, kDropTargetTimer, 0, nullptr);
    // Not registered as a browser: nothing outside the program can find it by a frame name.
    ShowScrollBar(hwnd_, SB_VERT, TRUE);
    TestTraceTimeLater("start-up: view scroll bar shown");
    // Then about:blank, at once, so that the view holds a document from its creation on.
    Show(HtmlDocument::Create(this, u""), {});
    TestTraceTimeLater("start-up: view blank page shown");
  }

  void Navigate(const wchar_t* address) {
    // A null address becomes empty. Example: two calls before the queue runs post sequences 1 and
    // 2; message 1 finds navigation_ at 2 and returns, and message 2 loads the second address.
    pendingAddress_ = address ? address : L"";
    ++navigation_;
    PostMessageW(hwnd_, kNavigateMessage, navigation_, 0);
  }

  void FinishNavigation(WPARAM sequence) {
    if (sequence != navigation_) return;  // a later navigation replaced this one
    // Loads synchronously from pendingAddress_, the address of the latest Navigate.
    LoadedPage page = LoadAddress(pendingAddress_);
    Show(HtmlDocument::Create(this, std::move(page.html)), page.fragment);
  }

  ComPtr<IDispatch> Document() const { return ComPtr<IDispatch>::Share(document_.get()); }
  void KeepScrollPosition(bool keep) { keepScroll_ = keep; }

  void DocumentClosed(HtmlDocument* document) override {
    // A closed document that is no longer current is ignored; the current one is rebuilt from its
    // source with no fragment to scroll to.
    if (document == document_.get()) Render({});
  }

  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case WM_CREATE:
        Create();
        return 0;
      case WM_DESTROY: {
        // If the window dies before its first timer, the drop target was never registered and this
        // call just returns an error that is ignored.
        RevokeDragDrop(hwnd_);
        if (document_) document_->Detach();
        document_.reset();
        return 0;
      }
      case kImageMessage:
        // Each result goes through ImageArrived, which drops results for an earlier page.
        for (std::unique_ptr<FetchedImage>& image : fetcher_.TakeResults()) ImageArrived(std::move(image));
        return 0;
      case kNavigateMessage:
        FinishNavigation(wParam);
        return 0;
      case WM_SIZE:
        OnSize();
        return 0;
      case WM_DPICHANGED_AFTERPARENT:
        // Windows sends no DPI; the main window sends the one it moved to.
        OnDpiChanged(wParam ? static_cast<int>(wParam) : WindowDpi(hwnd_));
        return 0;
      // Reports the background as erased: Paint covers the whole client area from the back buffer,
      // so an erase would only cause flicker.
      case WM_ERASEBKGND:
        return 1;
      case WM_PAINT:
        Paint();
        TestTraceTime("view painted");
        return 0;
      case WM_VSCROLL:
        OnScroll(SB_VERT, LOWORD(wParam));
        return 0;
      case WM_HSCROLL:
        OnScroll(SB_HORZ, LOWORD(wParam));
        return 0;
      case WM_MOUSEWHEEL:
        OnWheel(GET_WHEEL_DELTA_WPARAM(wParam));
        return 0;
      case WM_GETDLGCODE:
        // Asks for arrow keys and characters, so a dialog holding the view does not take them for
        // navigation.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
      case WM_KEYDOWN:
        OnKey(wParam);
        return 0;
      case WM_SETFOCUS:
      case WM_KILLFOCUS:
        // Repaints because Paint chooses the selection colours by whether the view has focus.
        InvalidateRect(hwnd_, nullptr, FALSE);
        return 0;
      case WM_LBUTTONDOWN:
        OnButtonDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), (wParam & MK_SHIFT) != 0);
        return 0;
      case WM_LBUTTONDBLCLK:
        OnDoubleClick(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
      case WM_MOUSEMOVE:
        // selecting_ is set only between a button press and the loss of capture.
        if (selecting_) Extend(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
      case WM_LBUTTONUP:
        OnButtonUp(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
      // Any loss of capture, whether from ReleaseCapture in OnButtonUp or another window, ends the
      // selection drag and its auto-scroll.
      case WM_CAPTURECHANGED:
        selecting_ = false;
        KillTimer(hwnd_, kAutoScrollTimer);
        return 0;
      case WM_TIMER:
        if (wParam == kAutoScrollTimer) OnAutoScroll();
        if (wParam == kDropTargetTimer) AcceptDrops();
        return 0;
      case WM_SETCURSOR:
        // Outside the client area the default handler picks the cursor, for example over the
        // scroll bars.
        if (LOWORD(lParam) == HTCLIENT) {
          OnSetCursor();
          return TRUE;
        }
        break;
      case WM_CONTEXTMENU:
        OnContextMenu(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
      case WM_DROPFILES:
        OnDrop(reinterpret_cast<HDROP>(wParam));
        return 0;
      case WM_GETTEXTLENGTH:
        // The window text is the page's export text, so anything reading the view's text gets what
        // the page shows.
        return static_cast<LRESULT>(exported_.size());
      case WM_GETTEXT: {
        if (wParam == 0 || !lParam) return 0;
        // wParam is the buffer size in characters, including the NUL. Example: 10 exported
        // characters with wParam 5 copies 4, writes NUL at out[4] and returns 4.
        size_t n = std::min<size_t>(exported_.size(), wParam - 1);
        auto* out = reinterpret_cast<wchar_t*>(lParam);
        std::copy_n(exported_.data(), n, out);
        out[n] = L'\0';
        return static_cast<LRESULT>(n);
      }
      case WM_SETTEXT:
        return TRUE;  // the view's text is its page's
      default:
        break;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
  }

 private:
  // A dropped link, text or file is navigated to; files dropped the old way too.
  void AcceptDrops() {
    // Killed first so that registration happens once.
    KillTimer(hwnd_, kDropTargetTimer);
    RegisterViewDropTarget(hwnd_);
    DragAcceptFiles(hwnd_, TRUE);
    TestTraceTime("start-up: after the first paint");
  }

  // ---- documents ----

  void Show(ComPtr<HtmlDocument> document, const std::u16string& fragment) {
    // The old document is detached before it is replaced, so it can no longer report to this view.
    if (document_) document_->Detach();
    document_ = std::move(document);
    Render(fragment);
  }

  void Render(const std::u16string& fragment) {
    html::BuildOptions options;
    options.fontSize = kFontSize;
    options.textColor = FromColorRef(GetSysColor(COLOR_WINDOWTEXT));
    options.background = FromColorRef(GetSysColor(COLOR_WINDOW));
    // Without a document an empty source is built; system colours make the page follow the window
    // theme.
    page_ = html::BuildPage(document_ ? document_->source() : std::u16string(), options);
    FetchImages();
    // Kept for WM_GETTEXT and WM_GETTEXTLENGTH.
    exported_ = ToWide(html::ExportText(page_.text));
    // The old offsets point into the previous page's text, so both are reset to stay within the
    // new one.
    anchor_ = caret_ = 0;
    // A kept position may exceed the new page; Relayout's UpdateScrollBars clamps it.
    if (!keepScroll_) scrollX_ = scrollY_ = 0;
    Relayout();
    // Anchors need the finished layout, so this comes after Relayout.
    if (!fragment.empty()) ScrollToAnchor(fragment);
    InvalidateRect(hwnd_, nullptr, FALSE);
  }

  void Relayout() {
    // Remembered so that OnSize lays the page out again only when the width changes.
    layoutWidth_ = ClientSize().cx;
    layout_ = html::LayOutPage(page_, cache_, layoutWidth_, &imageStates_);
    UpdateScrollBars();
  }

  // ---- pictures ----

  // The page's pictures that can come are asked for once the page is painted without them.
  void FetchImages() {
    // The new generation lets ImageArrived drop late results for the previous page.
    ++pageGeneration_;
    imageStates_.assign(page_.images.size(), html::ImageState{});
    pictures_.clear();
    pictures_.resize(page_.images.size());
    pendingImages_.clear();
    for (uint32_t i = 0; i < page_.images.size(); ++i) {
      // Only pictures with an address that parses are marked loading; the rest keep a default
      // state.
      if (auto address = html::ParseImageAddress(page_.images[i].source)) {
        imageStates_[i].kind = html::ImageState::kLoading;
        pendingImages_.push_back({i, std::move(*address)});
      }
    }
    // Transfers of an earlier page stop at once.
    fetcher_.Fetch(pageGeneration_, {});
  }

  void ImageArrived(std::unique_ptr<FetchedImage> image) {
    // Drops results for an earlier page and indexes beyond this page's pictures.
    if (!image || image->generation != pageGeneration_ || image->index >= imageStates_.size()) return;
    html::ImageState& state = imageStates_[image->index];
    // No picture data, or a picture that yields no bitmap, marks the image broken.
    if (image->picture) pictures_[image->index] = MakePictureBitmap(*image->picture);
    if (pictures_[image->index].bitmap) {
      state = {html::ImageState::kLoaded, pictures_[image->index].width, pictures_[image->index].height};
    } else {
      state = {html::ImageState::kBroken};
    }
    // A picture that arrives in the room the page gives it only needs painting; one without a size, or
    // one that cannot come (a placeholder instead), changes the page's layout.
    const html::InlineImage& info = page_.images[image->index];
    if (info.width < 0 || info.height < 0 || state.kind == html::ImageState::kBroken) Relayout();
    InvalidateRect(hwnd_, nullptr, FALSE);
  }

  void ScrollToAnchor(std::u16string_view name) {
    for (const auto& [id, offset] : page_.anchors) {
      if (id == name) {
        // A negative top means the anchor's offset has no laid-out position, so the view stays
        // where it is.
        int32_t top = html::OffsetTop(layout_, offset);
        if (top >= 0) ScrollTo(scrollX_, top);
        return;
      }
    }
  }

  // ---- scrolling ----

  // Pages are laid out and scrolled in pixels of 96 DPI; the window's pixels are the DPI's.
  SIZE DeviceClientSize() const {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    return {rc.right, rc.bottom};
  }
  SIZE ClientSize() const {
    const SIZE c = DeviceClientSize();
    return {UnscaleForDpi(c.cx, dpi_), UnscaleForDpi(c.cy, dpi_)};
  }
  int ToLayout(int devicePixels) const { return UnscaleForDpi(devicePixels, dpi_); }

  void UpdateScrollBars() {
    // Setting a bar can resize the client area and send WM_SIZE, which calls back in through
    // OnSize; the flag stops that recursion.
    if (updatingBars_) return;
    updatingBars_ = true;
    SIZE c = ClientSize();
    SCROLLINFO si = {};
    si.cbSize = sizeof(si);
    // SIF_DISABLENOSCROLL leaves the vertical bar shown but disabled when the page fits; the
    // horizontal bar lacks it and hides.
    si.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
    // nMax is the last pixel: a page 1000 high gives a range of 0 to 999.
    si.nMax = std::max(layout_.height - 1, 0);
    si.nPage = static_cast<UINT>(std::max<LONG>(c.cy, 0));
    // Example: height 1000 and client height 400 clamp scrollY_ into 0 to 600.
    scrollY_ = std::clamp(scrollY_, 0, std::max(0, layout_.height - static_cast<int>(c.cy)));
    si.nPos = scrollY_;
    SetScrollBar(hwnd_, SB_VERT, si);
    // Measured again because setting the vertical bar may have changed the client size.
    c = ClientSize();
    SCROLLINFO sh = {};
    sh.cbSize = sizeof(sh);
    sh.fMask = SIF_ALL;
    sh.nMax = std::max(layout_.width - 1, 0);
    sh.nPage = static_cast<UINT>(std::max<LONG>(c.cx, 0));
    scrollX_ = std::clamp(scrollX_, 0, std::max(0, layout_.width - static_cast<int>(c.cx)));
    sh.nPos = scrollX_;
    SetScrollBar(hwnd_, SB_HORZ, sh);
    updatingBars_ = false;
  }

  void ScrollTo(int x, int y) {
    SIZE c = ClientSize();
    x = std::clamp(x, 0, std::max(0, layout_.width - static_cast<int>(c.cx)));
    y = std::clamp(y, 0, std::max(0, layout_.height - static_cast<int>(c.cy)));
    // An unchanged position skips both the bar updates and the repaint.
    if (x == scrollX_ && y == scrollY_) return;
    scrollX_ = x;
    scrollY_ = y;
    SetScrollPos(hwnd_, SB_VERT, scrollY_, TRUE);
    SetScrollPos(hwnd_, SB_HORZ, scrollX_, TRUE);
    InvalidateRect(hwnd_, nullptr, FALSE);
  }

  void OnSize() {
    SIZE c = ClientSize();
    // A new width changes line breaks and needs a full layout; a new height only changes the bars.
    if (c.cx != layoutWidth_) Relayout(); else UpdateScrollBars();
    InvalidateRect(hwnd_, nullptr, FALSE);
  }

  // The parent moved to a screen of another DPI and has resized the view: the page is drawn at the
  // new DPI from the same layout, at the same scroll position (both in 96-DPI pixels).
  void OnDpiChanged(int dpi) {
    // A repeated or non-positive DPI is ignored.
    if (dpi == dpi_ || dpi <= 0) return;
    dpi_ = dpi;
    OnSize();
  }

  void OnScroll(int bar, WORD code) {
    SIZE c = ClientSize();
    // Keeps one line of overlap but moves at least one line: a client 400 high with lineStep_ 16
    // pages by 384.
    int page = std::max<int>((bar == SB_VERT ? c.cy : c.cx) - lineStep_, lineStep_);
    int pos = bar == SB_VERT ? scrollY_ : scrollX_;
    switch (code) {
      case SB_LINEUP: pos -= lineStep_; break;
      case SB_LINEDOWN: pos += lineStep_; break;
      case SB_PAGEUP: pos -= page; break;
      case SB_PAGEDOWN: pos += page; break;
      case SB_TOP: pos = 0; break;
      // ScrollTo clamps this to the last scroll position.
      case SB_BOTTOM: pos = INT_MAX / 2; break;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION: {
        SCROLLINFO si = {};
        si.cbSize = sizeof(si);
        // Read from the bar as a 32-bit position rather than from the message's 16-bit high word.
        si.fMask = SIF_TRACKPOS;
        GetScrollInfo(hwnd_, bar, &si);
        pos = si.nTrackPos;
        break;
      }
      default: return;
    }
    if (bar == SB_VERT) ScrollTo(scrollX_, pos); else ScrollTo(pos, scrollY_);
  }

  void OnWheel(int delta) {
    // Remainders carry across messages from fine-step wheels. Example: three deltas of 40 add up
    // to one notch with rest 0; a delta of -130 gives -1 notch with rest -10.
    wheelRest_ += delta;
    // Stays 3 if the system query fails.
    UINT lines = 3;
    SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    int notches = wheelRest_ / WHEEL_DELTA;
    wheelRest_ -= notches * WHEEL_DELTA;
    if (notches == 0) return;
    int step = lines == WHEEL_PAGESCROLL ? std::max<int>(ClientSize().cy - lineStep_, lineStep_)
                                         : static_cast<int>(lines) * lineStep_;
    // A positive delta scrolls up.
    ScrollTo(scrollX_, scrollY_ - notches * step);
  }

  void OnKey(WPARAM key) {
    // The high bit, which makes the value negative, means the key is down.
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    switch (key) {
      case VK_UP: OnScroll(SB_VERT, SB_LINEUP); break;
      case VK_DOWN: OnScroll(SB_VERT, SB_LINEDOWN); break;
      case VK_PRIOR: OnScroll(SB_VERT, SB_PAGEUP); break;
      case VK_NEXT: case VK_SPACE: OnScroll(SB_VERT, SB_PAGEDOWN); break;
      case VK_HOME: OnScroll(SB_VERT, SB_TOP); break;
      case VK_END: OnScroll(SB_VERT, SB_BOTTOM); break;
      case VK_LEFT: OnScroll(SB_HORZ, SB_LINEUP); break;
      case VK_RIGHT: OnScroll(SB_HORZ, SB_LINEDOWN); break;
      case 'A': if (ctrl) SelectAll(); break;
      case 'C': case VK_INSERT: if (ctrl) Copy(); break;
      case 'S': if (ctrl) ExportTables(); break;
      default:
        if (ctrl && g_host.ctrlKeyCommand && g_host.command) {
          // The host maps the key to a command; zero means it has none.
          if (UINT command = g_host.ctrlKeyCommand(key)) g_host.command(command);
        }
        break;
    }
  }

  // ---- selection ----

  html::Hit HitAt(int x, int y) {
    // Device pixels in the client area become page pixels: unscale, then add the scroll offset.
    return html::HitTest(layout_, page_, cache_, ToLayout(x) + scrollX_, ToLayout(y) + scrollY_);
  }

  void OnButtonDown(int x, int y, bool shift) {
    SetFocus(hwnd_);
    html::Hit hit = HitAt(x, y);
    caret_ = hit.offset;
    // With Shift held, the old anchor stays and the press extends the selection.
    if (!shift) anchor_ = caret_;
    pressLink_ = hit.link;
    pressPoint_ = {x, y};
    dragged_ = false;
    selecting_ = true;
    // Capture keeps mouse moves coming while the pointer is outside, which drives auto-scroll.
    SetCapture(hwnd_);
    InvalidateRect(hwnd_, nullptr, FALSE);
  }

  void OnDoubleClick(int x, int y) {
    html::Hit hit = HitAt(x, y);
    uint32_t start, end;
    html::WordAt(page_, hit.offset, start, end);
    anchor_ = start;
    caret_ = end;
    InvalidateRect(hwnd_, nullptr, FALSE);
  }

  void Extend(int x, int y) {
    // Once past the system drag threshold the press is no longer a click, so OnButtonUp will not
    // open a link.
    if (std::abs(x - pressPoint_.x) > GetSystemMetrics(SM_CXDRAG) || std::abs(y - pressPoint_.y) > GetSystemMetrics(SM_CYDRAG)) {
      dragged_ = true;
    }
    lastMouse_ = {x, y};
    uint32_t before = caret_;
    caret_ = HitAt(x, y).offset;
    if (caret_ != before) InvalidateRect(hwnd_, nullptr, FALSE);
    SIZE c = DeviceClientSize();
    bool outside = y < 0 || y >= c.cy;
    // Only leaving above or below starts auto-scrolling; leaving sideways does not.
    if (outside) SetTimer(hwnd_, kAutoScrollTimer, 50, nullptr); else KillTimer(hwnd_, kAutoScrollTimer);
  }

  void OnAutoScroll() {
    if (!selecting_) return;
    SIZE c = DeviceClientSize();
    if (lastMouse_.y < 0) ScrollTo(scrollX_, scrollY_ - lineStep_);
    else if (lastMouse_.y >= c.cy) ScrollTo(scrollX_, scrollY_ + lineStep_);
    caret_ = HitAt(lastMouse_.x, lastMouse_.y).offset;
    InvalidateRect(hwnd_, nullptr, FALSE);
  }

  void OnButtonUp(int x, int y) {
    if (!selecting_) return;
    bool click = !dragged_;
    // Copied before ReleaseCapture, which sends WM_CAPTURECHANGED right away and clears
    // selecting_.
    int32_t link = pressLink_;
    ReleaseCapture();  // WM_CAPTURECHANGED ends the selecting
    // A link opens only when the press and the release land on the same link with no drag between.
    if (click && link >= 0 && HitAt(x, y).link == link) OpenLink(page_.links[link]);
  }

  void SelectAll() {
    anchor_ = 0;
    caret_ = static_cast<uint32_t>(page_.text.size());
    InvalidateRect(hwnd_, nullptr, FALSE);
  }

  uint32_t SelectionStart() const { return std::min(anchor_, caret_); }
  uint32_t SelectionEnd() const { return std::max(anchor_, caret_); }

  void Copy() {
    if (SelectionEnd() <= SelectionStart()) return;
    std::u16string text = html::ExportText(std::u16string_view(page_.text).substr(SelectionStart(), SelectionEnd() - SelectionStart()));
    if (!OpenClipboard(hwnd_)) return;
    EmptyClipboard();
    // Room for the text plus its NUL; if a later step fails, ScopedGlobalMemory still owns the
    // block.
    ScopedGlobalMemory memory(GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t)));
    if (memory) {
      if (auto* p = static_cast<wchar_t*>(GlobalLock(memory.get()))) {
        std::copy(text.begin(), text.end(), p);
        p[text.size()] = L'\0';
        GlobalUnlock(memory.get());
        if (SetClipboardData(CF_UNICODETEXT, memory.get())) memory.release();  // the clipboard owns it now
      }
    }
    CloseClipboard();
  }

  void OnSetCursor() {
    POINT p;
    GetCursorPos(&p);
    ScreenToClient(hwnd_, &p);
    html::Hit hit = HitAt(p.x, p.y);
    LPCWSTR cursor = hit.link >= 0 ? IDC_HAND : (hit.onText ? IDC_IBEAM : IDC_ARROW);
    SetCursor(LoadCursorW(nullptr, cursor));
  }

  void OnContextMenu(int x, int y) {
    // A menu opened from the keyboard reports -1,-1, so it opens at the client area's top left.
    if (x == -1 && y == -1) {  // from the keyboard
      POINT p = {0, 0};
      ClientToScreen(hwnd_, &p);
      x = p.x;
      y = p.y;
    }
    ScopedMenu menu(CreatePopupMenu());
    if (!menu) return;
    bool any = SelectionEnd() > SelectionStart();
    AppendMenuW(menu.get(), MF_STRING | (any ? 0 : MF_GRAYED), kCopyCommand, L"复制(&C)");
    AppendMenuW(menu.get(), MF_STRING, kSelectAllCommand, L"全选(&A)");
    AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu.get(), MF_STRING | (CanExport() ? 0 : MF_GRAYED), kExportCommand, L"导出表格(&E)…");
    if (g_host.menuItems) {
      for (const WebViewMenuItem& item : g_host.menuItems()) {
        AppendMenuW(menu.get(), MF_STRING | (item.enabled ? 0 : MF_GRAYED), item.command, item.label.c_str());
      }
    }
    // TPM_RETURNCMD returns the chosen id, or 0 for none, instead of posting WM_COMMAND.
    UINT command = TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, x, y, 0, hwnd_, nullptr);
    if (command == kCopyCommand) Copy();
    if (command == kSelectAllCommand) SelectAll();
    if (command == kExportCommand) ExportTables();
    if (command >= kFirstHostCommand && g_host.command) g_host.command(command);
  }

  // Without a host callback the view exports its own page.
  WebViewExport ExportMode() const { return g_host.exportMode ? g_host.exportMode() : WebViewExport::kShownPage; }
  bool CanExport() const {
    const WebViewExport mode = ExportMode();
    // Program export is always enabled; shown-page export needs a table with a cell; any other
    // mode stays greyed.
    return mode == WebViewExport::kByProgram || (mode == WebViewExport::kShownPage && html::HasExportableTable(page_));
  }

  // The tables as shown now: a page that arrives while the dialog is open changes nothing.
  void ExportTables() {
    if (ExportMode() == WebViewExport::kByProgram && g_host.exportTables) {
      // The root window owns the dialog.
      g_host.exportTables(GetAncestor(hwnd_, GA_ROOT));
      return;
    }
    if (ExportMode() != WebViewExport::kShownPage || !html::HasExportableTable(page_)) return;
    std::string csv = html::TablesAsCsv(page_);
    SaveCsvWithDialog(GetAncestor(hwnd_, GA_ROOT), csv);
  }

  void OpenLink(const std::u16string& href) {
    // A link starting with '#' scrolls within the page, and program links go to the host.
    std::u16string_view h = html::TrimSpaces(href);
    if (!h.empty() && h.front() == '#') {
      ScrollToAnchor(h.substr(1));
      return;
    }
    if (html::StartsWithNoCase(h, "quorvane:")) {
      if (g_host.programLink) g_host.programLink(ToWide(h));
      return;
    }
    if (!OpensOutside(h)) return;  // relative and script addresses lead nowhere outside
    std::wstring address = ToWide(h);
#if QUORVANE_TEST_HOOKS
    if (g_linkOpener) {
      g_linkOpener(address.c_str());
      return;
    }
#endif
    ShellExecuteW(hwnd_, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  }

  void OnDrop(HDROP drop) {
    // The first call returns the length without the NUL; the second passes length+1 because
    // std::wstring keeps room for its terminator. Only the first dropped file is used.
    UINT length = DragQueryFileW(drop, 0, nullptr, 0);
    std::wstring path(length, L'\0');
    if (length > 0) DragQueryFileW(drop, 0, path.data(), length + 1);
    DragFinish(drop);
    if (length > 0) Navigate(path.c_str());
  }

  // ---- painting ----

  void Paint() {
    ScopedPaint paint(hwnd_);
    SIZE c = DeviceClientSize();
    // A minimised or empty client area has nothing to draw.
    if (c.cx <= 0 || c.cy <= 0) return;
    // The buffer only grows, and a larger one is reused at smaller sizes.
    if (!buffer_ || bufferSize_.cx < c.cx || bufferSize_.cy < c.cy) {
      buffer_.reset(CreateCompatibleBitmap(paint.get(), c.cx, c.cy));
      bufferSize_ = c;
    }
    ScopedMemoryDC dc(CreateCompatibleDC(paint.get()));
    if (!buffer_ || !dc) return;
    ScopedSelectObject bitmap(dc.get(), buffer_.get());
    GdiPainter painter(dc.get(), fonts_, cache_, pictures_, dpi_);
    // The surface in page pixels, rounded up to cover every device pixel.
    const SIZE v = {UnscaleForDpi(c.cx, dpi_) + (dpi_ != kBaseDpi), UnscaleForDpi(c.cy, dpi_) + (dpi_ != kBaseDpi)};
    painter.Fill({0, 0, v.cx, v.cy}, layout_.background);
    html::Selection sel;
    sel.start = SelectionStart();
    sel.end = SelectionEnd();
    bool focused = GetFocus() == hwnd_;
    // An unfocused view shows its selection in button-face colours.
    sel.background = FromColorRef(GetSysColor(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    sel.color = FromColorRef(GetSysColor(focused ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT));
    // The clip rectangle is in page pixels, and the negative offsets move the scrolled page onto
    // the buffer's origin.
    html::PaintPage(layout_, page_, cache_, painter, {scrollX_, scrollY_, v.cx, v.cy}, -scrollX_, -scrollY_, sel);
    BitBlt(paint.get(), 0, 0, c.cx, c.cy, dc.get(), 0, 0, SRCCOPY);
    // The page's text is on the screen: now its pictures may take the processor.
    if (!pendingImages_.empty()) fetcher_.Fetch(pageGeneration_, std::exchange(pendingImages_, {}));
  }

  HWND hwnd_;
  // Declared before cache_, which is constructed from it.
  GdiFonts fonts_;
  html::FontCache cache_;
  ComPtr<HtmlDocument> document_;
  html::BoxTree page_;
  html::PageLayout layout_;
  std::wstring exported_;
  int layoutWidth_ = 0;
  int scrollX_ = 0, scrollY_ = 0;
  int dpi_ = kBaseDpi;
  int lineStep_ = 16;
  int wheelRest_ = 0;
  bool updatingBars_ = false;
  bool keepScroll_ = false;
  // Offsets into page_.text: anchor_ is the fixed end of the selection and caret_ the moving one.
  uint32_t anchor_ = 0, caret_ = 0;
  bool selecting_ = false, dragged_ = false;
  int32_t pressLink_ = -1;
  POINT pressPoint_ = {}, lastMouse_ = {};
  std::wstring pendingAddress_;
  // Only a posted sequence equal to this value loads.
  WPARAM navigation_ = 0;
  ScopedGdiObject buffer_;
  SIZE bufferSize_ = {};
  ImageFetcher fetcher_;
  uint32_t pageGeneration_ = 0;
  std::vector<html::ImageState> imageStates_;
  std::vector<ImageRequest> pendingImages_;  // asked for after the page's next paint
  std::vector<PictureBitmap> pictures_;
};

WebView* ViewOf(HWND hwnd) {
  if (!hwnd || !IsWindow(hwnd)) return nullptr;
  // Any class name longer than the buffer is cut short and fails the comparison.
  wchar_t name[64] = {};
  if (!GetClassNameW(hwnd, name, 64) || lstrcmpW(name, kWebViewClassName) != 0) return nullptr;
  return reinterpret_cast<WebView*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

LRESULT CALLBACK WebViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_NCCREATE comes before WM_CREATE, so the view exists when Handle gets WM_CREATE; earlier
  // messages find a null pointer and go to the default handler.
  if (message == WM_NCCREATE) {
    auto view = std::make_unique<WebView>(hwnd);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(view.release()));
  }
  auto* view = reinterpret_cast<WebView*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (message == WM_NCDESTROY) {
    // Cleared first so nothing reaches a deleted view; owned deletes it once DefWindowProcW
    // returns.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    std::unique_ptr<WebView> owned(view);
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  if (!view) return DefWindowProcW(hwnd, message, wParam, lParam);
  return view->Handle(message, wParam, lParam);
}

}  // namespace

bool RegisterWebViewClass(HINSTANCE instance) {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  // An existing registration counts as success.
  if (GetClassInfoExW(instance, kWebViewClassName, &wc)) return true;
  // CS_DBLCLKS is what makes Windows send WM_LBUTTONDBLCLK.
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = WebViewProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // No background brush, since Paint covers the whole client area.
  wc.hbrBackground = nullptr;
  wc.lpszClassName = kWebViewClassName;
  return RegisterClassExW(&wc) != 0;
}

// Copied, and it applies to every view.
void SetWebViewHost(const WebViewHost& host) { g_host = host; }

void WebViewNavigate(HWND view, const wchar_t* address) {
  // Handles that are not views of this class are ignored.
  if (WebView* v = ViewOf(view)) v->Navigate(address);
}

void WebViewKeepScrollPosition(HWND view, bool keep) {
  if (WebView* v = ViewOf(view)) v->KeepScrollPosition(keep);
}

ComPtr<IDispatch> WebViewDocument(HWND view) {
  WebView* v = ViewOf(view);
  return v ? v->Document() : ComPtr<IDispatch>();
}

#if QUORVANE_TEST_HOOKS
void SetWebViewLinkOpenerForTests(WebViewLinkOpener opener) { g_linkOpener = opener; }
#endif
