// Skinned top-level windows: the engine measures, draws and hit-tests the frame itself, with its own
// caption buttons (tracked with the mouse captured, as the system's own are).
#include <windowsx.h>

#include <string>

#include "skinengine/engine.h"
#include "skinengine/gdi.h"
#include "skinengine/window_skin.h"
#include "win32/dpi.h"
#include "win32/dpi_scale.h"

using engine::SkinColour;
using engine::SkinMetric;
using skin::Colour;
using skin::FrameHit;
using skin::Metric;

namespace {

// The small icon is preferred, the window's before its class's, and the large one is the fallback.
// The result is null when none of the four is set.
HICON WindowIcon(HWND hwnd) {
  if (auto icon = reinterpret_cast<HICON>(SendMessageW(hwnd, WM_GETICON, ICON_SMALL, 0))) return icon;
  if (auto icon = reinterpret_cast<HICON>(GetClassLongPtrW(hwnd, GCLP_HICONSM))) return icon;
  if (auto icon = reinterpret_cast<HICON>(SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0))) return icon;
  return reinterpret_cast<HICON>(GetClassLongPtrW(hwnd, GCLP_HICON));
}

// Everything the layout depends on is read afresh from the window's styles and state on each call,
// so a style change shows at the next measure or paint.
skin::FrameFlags FlagsOf(HWND hwnd) {
  const DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
  const DWORD exStyle = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE));
  skin::FrameFlags flags;
  // WS_SYSMENU alone decides the close box, and when it is false the layout places no caption
  // buttons at all.
  flags.closeBox = style & WS_SYSMENU;
  flags.minimizeBox = style & WS_MINIMIZEBOX;
  flags.maximizeBox = style & WS_MAXIMIZEBOX;
  // Dialog frames show no icon, as the system draws them.
  flags.icon = flags.closeBox && !(exStyle & WS_EX_DLGMODALFRAME) && WindowIcon(hwnd);
  flags.resizable = style & WS_THICKFRAME;
  flags.iconic = IsIconic(hwnd);
  flags.dpi = WindowDpi(hwnd);
  return flags;
}

// One reading of the window: its outer size, its flags and the layout made from them. A paint or
// hit test therefore works from a single consistent set.
struct Measured {
  int width, height;
  skin::FrameFlags flags;
  skin::FrameLayout layout;
};

// The size is the whole window rectangle, so the layout is in window coordinates with 0,0 at the
// frame's outer corner. Nothing is cached: each message measures again.
Measured Measure(HWND hwnd) {
  RECT rc;
  GetWindowRect(hwnd, &rc);
  Measured m{rc.right - rc.left, rc.bottom - rc.top, FlagsOf(hwnd), {}};
  m.layout = skin::LayOutFrame(m.width, m.height, engine::Skin(), m.flags);
  return m;
}

// Keeps only the three caption buttons; every other hit code, the resize edges and the caption
// included, becomes Nowhere. Nonclient mouse messages carry in wParam the code this file's
// WM_NCHITTEST answered.
FrameHit ButtonOfHitCode(WPARAM code) {
  switch (code) {
    case HTCLOSE:
      return FrameHit::Close;
    case HTMINBUTTON:
      return FrameHit::Minimize;
    case HTMAXBUTTON:
      return FrameHit::Maximize;
    default:
      return FrameHit::Nowhere;
  }
}

LRESULT HitCode(FrameHit hit) {
  switch (hit) {
    case FrameHit::Nowhere: return HTNOWHERE;
    case FrameHit::Client: return HTCLIENT;
    case FrameHit::Caption: return HTCAPTION;
    case FrameHit::SystemMenu: return HTSYSMENU;
    case FrameHit::Minimize: return HTMINBUTTON;
    case FrameHit::Maximize: return HTMAXBUTTON;
    case FrameHit::Close: return HTCLOSE;
    case FrameHit::Border: return HTBORDER;
    case FrameHit::Left: return HTLEFT;
    case FrameHit::Right: return HTRIGHT;
    case FrameHit::Top: return HTTOP;
    case FrameHit::Bottom: return HTBOTTOM;
    case FrameHit::TopLeft: return HTTOPLEFT;
    case FrameHit::TopRight: return HTTOPRIGHT;
    case FrameHit::BottomLeft: return HTBOTTOMLEFT;
    case FrameHit::BottomRight: return HTBOTTOMRIGHT;
  }
  // Values outside the enum fall through the switch to HTNOWHERE.
  return HTNOWHERE;
}

// Screen coordinates become window coordinates by subtracting the window's top-left corner. For
// example, a window at (100, 50) hit at (884, 65) tests (784, 15), which is the close box of the
// main window's layout.
FrameHit HitAt(HWND hwnd, POINT screen) {
  RECT rc;
  GetWindowRect(hwnd, &rc);
  const Measured m = Measure(hwnd);
  return skin::HitFrame(m.layout, m.width, m.height, m.flags, screen.x - rc.left, screen.y - rc.top);
}

FrameHit HitAtCursor(HWND hwnd) {
  POINT pt;
  GetCursorPos(&pt);
  return HitAt(hwnd, pt);
}

// The caption button the pointer is over now, where it really is (and not over another window).
FrameHit ButtonAtCursor(HWND hwnd) {
  POINT pt;
  GetCursorPos(&pt);
  if (WindowFromPoint(pt) != hwnd) return FrameHit::Nowhere;
  // The round trip through HitCode and back keeps only the caption buttons, so the caption,
  // borders and client all count as Nowhere.
  return ButtonOfHitCode(static_cast<WPARAM>(HitCode(HitAt(hwnd, pt))));
}

std::wstring WindowTextOf(HWND hwnd) {
  // One extra character holds the terminator. The string is then cut to the count actually copied,
  // which stays correct if the text shrank between the two calls.
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

// The caption font at the window's DPI; the system's is made for the system's DPI.
NONCLIENTMETRICSW NonClientMetrics(int dpi) {
  NONCLIENTMETRICSW metrics = {};
  metrics.cbSize = sizeof(metrics);
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
  // Only the caption font's height is rescaled here; the other fonts in the structure keep the
  // system DPI.
  metrics.lfCaptionFont.lfHeight = FontHeightForDpi(metrics.lfCaptionFont.lfHeight, SystemDpi(), dpi);
  return metrics;
}

void DrawTitle(HDC dc, HWND hwnd, const skin::Box& box, COLORREF colour, int dpi) {
  if (box.empty()) return;
  NONCLIENTMETRICSW metrics = NonClientMetrics(dpi);
  // The skin decides the weight, whatever weight the system's caption font uses.
  metrics.lfCaptionFont.lfWeight = SkinMetric(Metric::TitleBold) ? FW_BOLD : FW_NORMAL;
  ScopedGdiObject font(CreateFontIndirectW(&metrics.lfCaptionFont));
  ScopedSelectObject selectFont(dc, font ? font.get() : GetStockObject(DEFAULT_GUI_FONT));
  SetTextColor(dc, colour);
  SetBkMode(dc, TRANSPARENT);
  RECT rc = ToRect(box);
  const std::wstring title = WindowTextOf(hwnd);
  const UINT align = SkinMetric(Metric::TitleCentred) ? DT_CENTER : DT_LEFT;
  // DT_NOPREFIX shows an ampersand in the title as itself, and DT_END_ELLIPSIS cuts a long title
  // short with an ellipsis inside the box.
  DrawTextW(dc, title.c_str(), static_cast<int>(title.size()), &rc,
            align | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
}

void DrawCaptionButton(HDC dc, const skin::Box& box, FrameHit part, const FrameState& state, Glyph glyph,
                       COLORREF glyphColour, int dpi) {
  if (box.empty()) return;
  const bool close = part == FrameHit::Close;
  // A pressed button looks pressed only while the pointer is still over it, and is drawn plain
  // once the pointer leaves. While any button is pressed, no other button lights up.
  const bool pressed = state.pressed == part && state.hot == part;
  const bool hot = state.pressed == FrameHit::Nowhere && state.hot == part;
  if (pressed || hot) {
    // The close button has its own hot and pressed fills, and its own glyph colour on top of them.
    const COLORREF fill = close ? SkinColour(pressed ? Colour::CloseButtonPressed : Colour::CloseButtonHot)
                                : SkinColour(pressed ? Colour::CaptionButtonPressed : Colour::CaptionButtonHot);
    FillRounded(dc, ToRect(box), ScaleForDpi(SkinMetric(Metric::CaptionButtonRadius), dpi), fill, fill, fill);
    if (close) glyphColour = SkinColour(Colour::CloseGlyphHot);
  }
  RECT glyphBox = ToRect(box);
  // A pressed glyph moves down by one scaled pixel.
  if (pressed) OffsetRect(&glyphBox, 0, ScaleForDpi(1, dpi));
  DrawGlyph(dc, glyphBox, glyph, glyphColour, dpi);
}

// The whole window is drawn into an off-screen canvas, then copied to the window DC in one step at
// the end.
void PaintFrame(HWND hwnd, const FrameState& state) {
  const Measured m = Measure(hwnd);
  if (m.width <= 0 || m.height <= 0) return;
  ScopedWindowDC target = ScopedWindowDC::WholeWindow(hwnd);
  if (!target.get()) return;
  Canvas canvas(target.get(), m.width, m.height);
  if (!canvas.valid()) return;
  const HDC dc = canvas.dc();
  const skin::FrameLayout& l = m.layout;
  const int dpi = m.flags.dpi;
  const int line = ScaleForDpi(1, dpi);

  const COLORREF top = SkinColour(state.active ? Colour::CaptionActiveTop : Colour::CaptionInactiveTop);
  const COLORREF bottom = SkinColour(state.active ? Colour::CaptionActiveBottom : Colour::CaptionInactiveBottom);
  const COLORREF outline = SkinColour(state.active ? Colour::FrameActive : Colour::FrameInactive);
  const COLORREF text = SkinColour(state.active ? Colour::CaptionTextActive : Colour::CaptionTextInactive);

  // The layers go back to front: the bottom colour under everything, then the caption gradient,
  // the outline, the hairline, and finally the icon, title and buttons.
  FillSolid(dc, {0, 0, m.width, m.height}, bottom);
  // The caption band runs under the top border; its upper half carries the skin's gloss.
  const int captionBottom = l.caption.bottom;
  const int middle = l.caption.top + l.caption.height() / 2;
  // The gloss metric is scaled by 6/10 before mixing towards white; for example, a gloss of 50
  // mixes with 30.
  const COLORREF shine = MixColours(top, RGB(255, 255, 255), SkinMetric(Metric::CaptionGloss) * 6 / 10);
  FillVertical(dc, {0, 0, m.width, middle}, shine, top);
  FillVertical(dc, {0, middle, m.width, captionBottom}, top, bottom);
  FrameSolid(dc, {0, 0, m.width, m.height}, line, outline);
  // At 96 DPI the line is 1 pixel, so a 2-pixel border gets no hairline and a 3-pixel border does.
  if (!l.client.empty() && l.client.left > 2 * line) {
    // A hairline between a wide frame and the client area.
    const RECT around = {l.client.left - line, l.client.top - line, l.client.right + line, l.client.bottom + line};
    FrameSolid(dc, around, line, MixColours(bottom, outline, 50));
  }

  if (m.flags.icon && !l.icon.empty()) {
    // The icon is drawn at the layout's box size: 16 scaled pixels, or the band's height if that
    // is smaller.
    DrawIconEx(dc, l.icon.left, l.icon.top, WindowIcon(hwnd), l.icon.width(), l.icon.height(), 0, nullptr, DI_NORMAL);
  }
  DrawTitle(dc, hwnd, l.title, text, dpi);
  // A minimized window's minimize button shows the restore glyph. The maximize button shows
  // restore only when the window is maximized and not minimized, matching the commands RunButton
  // sends.
  DrawCaptionButton(dc, l.minimize, FrameHit::Minimize, state, m.flags.iconic ? Glyph::Restore : Glyph::Minimize,
                    text, dpi);
  DrawCaptionButton(dc, l.maximize, FrameHit::Maximize, state,
                    IsZoomed(hwnd) && !m.flags.iconic ? Glyph::Restore : Glyph::Maximize, text, dpi);
  DrawCaptionButton(dc, l.close, FrameHit::Close, state, Glyph::Close, text, dpi);

  // Only the frame: the client area is the window's own.
  if (!l.client.empty()) ExcludeClipRect(target.get(), l.client.left, l.client.top, l.client.right, l.client.bottom);
  canvas.CopyTo(target.get());
}

void SetHot(HWND hwnd, FrameState& state, FrameHit hot) {
  // Nothing is repainted when the hot part is unchanged, so mouse moves within one part cost no
  // paint.
  if (state.hot == hot) return;
  state.hot = hot;
  PaintFrame(hwnd, state);
}

void TrackLeave(HWND hwnd, FrameState& state) {
  if (state.trackingLeave) return;
  TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE | TME_NONCLIENT, hwnd, 0};
  // TME_NONCLIENT asks for WM_NCMOUSELEAVE. One notice uses up the request, so the flag is cleared
  // there. A failed request leaves the flag false, to be tried again on the next move.
  state.trackingLeave = TrackMouseEvent(&track);
}

// What the system's own caption buttons do.
void RunButton(HWND hwnd, FrameHit part) {
  WPARAM command = 0;
  switch (part) {
    case FrameHit::Close:
      command = SC_CLOSE;
      break;
    case FrameHit::Minimize:
      // On a minimized window both the minimize and maximize buttons restore; on a maximized
      // window the maximize button restores.
      command = IsIconic(hwnd) ? SC_RESTORE : SC_MINIMIZE;
      break;
    case FrameHit::Maximize:
      command = IsZoomed(hwnd) || IsIconic(hwnd) ? SC_RESTORE : SC_MAXIMIZE;
      break;
    default:
      return;
  }
  POINT pt;
  GetCursorPos(&pt);
  // The pointer's screen position goes in lParam. The send is synchronous, so the command
  // (SC_CLOSE above all) may have destroyed the window by the time it returns.
  SendMessageW(hwnd, WM_SYSCOMMAND, command, MAKELPARAM(pt.x, pt.y));
}

bool IsEdit(HWND hwnd) {
  wchar_t name[16] = {};
  // The class name is cut at 15 characters plus the terminator, which is enough to compare against
  // "Edit".
  GetClassNameW(hwnd, name, 16);
  return lstrcmpiW(name, L"Edit") == 0;
}

// The app's own colours win; only the system's defaults give way to the skin's background.
LRESULT ControlColour(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The window's own procedure answers first. A null brush, or the system's button-face brush,
  // counts as having no colour of its own.
  const LRESULT given = DefSubclassProc(hwnd, message, wParam, lParam);
  const auto brush = reinterpret_cast<HBRUSH>(given);
  if (brush && brush != GetSysColorBrush(COLOR_BTNFACE)) return given;
  // A read-only or disabled edit sends WM_CTLCOLORSTATIC, and it keeps the system's colours rather
  // than the skin's background.
  if (message == WM_CTLCOLORSTATIC && IsEdit(reinterpret_cast<HWND>(lParam))) return given;
  const HDC dc = reinterpret_cast<HDC>(wParam);
  SetBkColor(dc, SkinColour(Colour::WindowBackground));
  SetTextColor(dc, SkinColour(Colour::WindowText));
  // The DC's background and text colours are set to match the returned brush, so text drawn with
  // an opaque background fills with the skin's colour too.
  return reinterpret_cast<LRESULT>(engine::BackgroundBrush());
}

}  // namespace

// Seeds the active flag before the first WM_NCACTIVATE arrives, so the first paint uses the right
// caption colours.
void StartFrame(HWND hwnd, FrameState& state) { state.active = GetActiveWindow() == hwnd; }

LRESULT FrameMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, FrameState& state) {
  switch (message) {
    case WM_NCCALCSIZE: {
      // A minimized window keeps the system's own client calculation.
      if (IsIconic(hwnd)) break;
      // When wParam is true, the first rectangle of NCCALCSIZE_PARAMS is the proposed window
      // rectangle; when it is false, lParam is the rectangle itself. Either way it is replaced in
      // place by the client rectangle.
      RECT* rc = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
      const skin::FrameLayout l =
          skin::LayOutFrame(rc->right - rc->left, rc->bottom - rc->top, engine::Skin(), FlagsOf(hwnd));
      *rc = {rc->left + l.client.left, rc->top + l.client.top, rc->left + l.client.right, rc->top + l.client.bottom};
      return 0;
    }
    case WM_NCPAINT:
      // The update region in wParam is not used: the whole frame is drawn each time, and returning
      // 0 keeps the system from drawing its own.
      PaintFrame(hwnd, state);
      return 0;
    case WM_NCACTIVATE: {
      // Set before the call and the paint, so the frame is drawn in its new state.
      state.active = wParam != 0;
      // -1 keeps the system from drawing its own caption; the activation itself still happens.
      const LRESULT result = DefSubclassProc(hwnd, message, wParam, -1);
      PaintFrame(hwnd, state);
      return result;
    }
    case WM_SETTEXT:
    case WM_SETICON: {
      // The system draws the new title or icon into its own caption: paint ours over it.
      const LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
      PaintFrame(hwnd, state);
      return result;
    }
    case 0x00AE:  // WM_NCUAHDRAWCAPTION: themed caption drawing of some systems
    case 0x00AF:  // WM_NCUAHDRAWFRAME
      return 0;
    case WM_NCHITTEST:
      // GET_X_LPARAM keeps the sign, which screen points left of or above the primary monitor
      // need.
      return HitCode(HitAt(hwnd, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}));
    case WM_NCMOUSEMOVE: {
      // wParam is the code answered at WM_NCHITTEST. While a button is pressed, the captured
      // WM_MOUSEMOVE drives the hot part instead of this message. Leave tracking is requested only
      // over a button, so that leaving it clears the hot look.
      const FrameHit hot = ButtonOfHitCode(wParam);
      if (state.pressed == FrameHit::Nowhere) SetHot(hwnd, state, hot);
      if (hot != FrameHit::Nowhere) TrackLeave(hwnd, state);
      break;
    }
    case WM_NCMOUSELEAVE: {
      // The notice comes from where the pointer really is, which the last move need not have said:
      // under Wine a late pointer event can report the position before the last move, and no event
      // follows for the real one. So the parts are set from the pointer's place now, a pressed one
      // too, and a button still under it stays hot and is tracked again.
      state.trackingLeave = false;
      const FrameHit at = ButtonAtCursor(hwnd);
      if (state.pressed != FrameHit::Nowhere) {
        SetHot(hwnd, state, at == state.pressed ? state.pressed : FrameHit::Nowhere);
      } else {
        SetHot(hwnd, state, at);
      }
      if (at != FrameHit::Nowhere) TrackLeave(hwnd, state);
      break;
    }
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK: {
      // Only caption buttons are taken here; a press on the caption, border or icon goes on to the
      // system. A double click counts as another press, so quick repeated clicks each work.
      const FrameHit part = ButtonOfHitCode(wParam);
      if (part == FrameHit::Nowhere) break;
      state.pressed = part;
      state.hot = part;
      // The capture makes the moves and the release arrive as client WM_MOUSEMOVE and
      // WM_LBUTTONUP. Returning 0 keeps the system's own button tracking from starting.
      SetCapture(hwnd);
      PaintFrame(hwnd, state);
      return 0;
    }
    case WM_NCLBUTTONUP:
      if (ButtonOfHitCode(wParam) != FrameHit::Nowhere) return 0;  // the capture delivers the release
      break;
    case WM_MOUSEMOVE:
      if (state.pressed != FrameHit::Nowhere) {
        // The pointer is read with GetCursorPos because lParam holds client coordinates. Returning
        // 0 keeps these captured moves from reaching the window's procedure.
        SetHot(hwnd, state, HitAtCursor(hwnd) == state.pressed ? state.pressed : FrameHit::Nowhere);
        return 0;
      }
      // With nothing pressed, a move in the client area means the pointer is off the caption
      // buttons.
      SetHot(hwnd, state, FrameHit::Nowhere);
      break;
    case WM_LBUTTONUP:
      if (state.pressed != FrameHit::Nowhere) {
        const FrameHit part = state.pressed;
        // The state is cleared and the capture released before the command runs. The
        // WM_CAPTURECHANGED that ReleaseCapture sends therefore finds nothing pressed and does
        // nothing.
        const bool over = HitAtCursor(hwnd) == part;
        state.pressed = FrameHit::Nowhere;
        state.hot = over ? part : FrameHit::Nowhere;
        ReleaseCapture();
        PaintFrame(hwnd, state);
        // The command may destroy the window and with it `state`: nothing may follow it.
        if (over) RunButton(hwnd, part);
        return 0;
      }
      break;
    case WM_CAPTURECHANGED:
      // lParam is the window gaining the capture. If another window takes it in the middle of a
      // press, the press is cancelled without running the command.
      if (state.pressed != FrameHit::Nowhere && reinterpret_cast<HWND>(lParam) != hwnd) {
        state.pressed = FrameHit::Nowhere;
        state.hot = FrameHit::Nowhere;
        PaintFrame(hwnd, state);
      }
      break;
    case WM_ERASEBKGND: {
      RECT rc;
      GetClientRect(hwnd, &rc);
      // The client area is filled with the skin's background, and returning 1 tells the system it
      // has been erased.
      FillRect(reinterpret_cast<HDC>(wParam), &rc, engine::BackgroundBrush());
      return 1;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORBTN:
      // Colour requests from dialogs, statics and buttons go through ControlColour; other kinds of
      // control get the default handling.
      return ControlColour(hwnd, message, wParam, lParam);
    default:
      break;
  }
  return DefSubclassProc(hwnd, message, wParam, lParam);
}
