/*
 * Turns the window's outer size, the skin's metrics and the frame flags into the boxes of the
 * frame's parts, with every skin length scaled from 96 DPI to the window's DPI, and maps a point
 * to the part it hits. LayOutFrame puts the caption band inside the border and the client below
 * it. It then places the caption buttons leftwards from the right edge, and the icon and title in
 * the space that remains. HitFrame reads the same layout, so a part is hit where it is drawn: it
 * tests the buttons first, then the client and caption, then the edges.
 */
#include "skinengine/frame_layout.h"

#include <algorithm>

#include "win32/dpi_scale.h"

namespace skin {

FrameLayout LayOutFrame(int width, int height, const SkinStyle& style, const FrameFlags& flags) {
  const auto scaled = [&](int length) { return ScaleForDpi(length, flags.dpi); };
  const int border = scaled(style.metric(Metric::BorderWidth));
  FrameLayout l;
  // A minimized window's caption fills everything inside the border, and its client is an empty
  // box at the caption's bottom. The std::max calls stop any box from turning inside out when the
  // window is smaller than its border.
  if (flags.iconic) {
    l.caption = {border, border, std::max(border, width - border), std::max(border, height - border)};
    l.client = {border, l.caption.bottom, border, l.caption.bottom};
  } else {
    // The caption ends at the border plus the caption height, cut to the window's height.
    const int captionBottom = std::min(height, border + scaled(style.metric(Metric::CaptionHeight)));
    l.caption = {border, border, std::max(border, width - border), std::max(border, captionBottom)};
    l.client = {border, l.caption.bottom, l.caption.right, std::max(l.caption.bottom, height - border)};
  }

  const int bandHeight = l.caption.height();
  const int buttonHeight = std::min(scaled(style.metric(Metric::CaptionButtonHeight)), bandHeight);
  const int buttonWidth = scaled(style.metric(Metric::CaptionButtonWidth));
  // Buttons as tall as the band sit flush with the frame; smaller ones keep an even margin.
  const int gap = (bandHeight - buttonHeight) / 2;
  const int spacing = gap > 0 ? scaled(2) : 0;
  const int buttonTop = l.caption.top + gap;
  int right = l.caption.right - gap;
  // Each present button takes the place left of the last one and moves `right` past itself and the
  // spacing. An absent button's box stays empty.
  const auto place = [&](bool present, Box& box) {
    if (!present) return;
    box = {right - buttonWidth, buttonTop, right, buttonTop + buttonHeight};
    right = box.left - spacing;
  };
  // A window without a system menu has no caption buttons at all.
  place(flags.closeBox, l.close);
  place(flags.closeBox && flags.maximizeBox, l.maximize);
  place(flags.closeBox && flags.minimizeBox, l.minimize);

  int titleLeft = l.caption.left + scaled(8);
  if (flags.icon) {
    const int size = std::min(scaled(16), bandHeight);
    // Example at 96 DPI with border 2 and gap 2: the icon's left is 2 + max(4, 4) = 6, its top is
    // 2 + (26 - 16) / 2 = 7, and the title starts at 22 + 5 = 27.
    const int left = l.caption.left + std::max(scaled(4), gap + scaled(2));
    const int top = l.caption.top + (bandHeight - size) / 2;
    l.icon = {left, top, left + size, top + size};
    titleLeft = l.icon.right + scaled(5);
  }
  // Here `right` sits one spacing left of the leftmost button (729 in the main window), so the
  // title ends at 725.
  l.title = {titleLeft, l.caption.top, std::max(titleLeft, right - scaled(4)), l.caption.bottom};
  return l;
}

FrameHit HitFrame(const FrameLayout& l, int width, int height, const FrameFlags& flags, int x, int y) {
  if (x < 0 || y < 0 || x >= width || y >= height) return FrameHit::Nowhere;
  // The buttons are tested before the client and caption because they lie inside the caption band.
  if (l.close.contains(x, y)) return FrameHit::Close;
  if (l.maximize.contains(x, y)) return FrameHit::Maximize;
  if (l.minimize.contains(x, y)) return FrameHit::Minimize;
  // When minimized, every other point in the window answers Caption, the borders included.
  if (flags.iconic) return FrameHit::Caption;
  if (l.client.contains(x, y)) return FrameHit::Client;
  if (l.caption.contains(x, y)) {
    // This test has no left bound: anything in the caption left of the icon's right edge plus 2
    // answers SystemMenu.
    if (flags.icon && x < l.icon.right + 2) return FrameHit::SystemMenu;
    return FrameHit::Caption;
  }
  if (!flags.resizable) return FrameHit::Border;
  // The frame is often thin; a wider grip keeps the edges easy to catch.
  const int grip = std::max(ScaleForDpi(6, flags.dpi), l.caption.left);
  const bool left = x < grip, right = x >= width - grip, top = y < grip, bottom = y >= height - grip;
  if (top && left) return FrameHit::TopLeft;
  if (top && right) return FrameHit::TopRight;
  if (bottom && left) return FrameHit::BottomLeft;
  if (bottom && right) return FrameHit::BottomRight;
  if (left) return FrameHit::Left;
  if (right) return FrameHit::Right;
  if (top) return FrameHit::Top;
  // In the usual layout, a point that gets this far lies in the bottom border.
  return FrameHit::Bottom;
}

}  // namespace skin
