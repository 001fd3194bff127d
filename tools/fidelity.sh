#!/usr/bin/env bash
# Compares the web view's rendering with a real browser's: every HTML fragment of a corpus folder
# is shown in the view (the real control under Wine, the fragment written into an empty document
# as the tool does) and in headless Chromium (quirks mode, as a page without a doctype), both at
# the view's width; each pair goes side by side into one PNG, the view on the left.
#   tools/fidelity.sh [CORPUS_DIR] [OUT_DIR]
#     defaults: tools/fidelity/corpus, build/fidelity
# The two pictures of each also stay in OUT_DIR/raw. Each pair is measured (tools/fidelity/ink_diff.cpp):
# the ink pixels of one picture with no ink of the other within 2 px, as a share of all ink, printed
# per fragment with a total and kept in OUT_DIR/figures.txt.
#   FIDELITY_WIDTH / FIDELITY_HEIGHT: the picture's size (default 800x600, the tool's view is 800 wide)
# Not part of `make test`. Installs Debian's chromium when it is missing.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
corpus=$(cd "${1:-$here/fidelity/corpus}" && pwd)
out=${2:-$root/build/fidelity}
width=${FIDELITY_WIDTH:-800}
height=${FIDELITY_HEIGHT:-600}
# The view's base font size (kFontSize in browser/web_view.cpp); Chromium gets the same, and the
# CJK face Wine draws with, so that the pictures differ in layout rather than in the font.
font_size=${FIDELITY_FONT_SIZE:-14}
font_face="WenQuanYi Micro Hei"
# The fixed-width face on both sides: the view's <pre> face is mapped to it in the Wine prefix.
mono_face="WenQuanYi Micro Hei Mono"
label_font=$(fc-match -f '%{file}' sans)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
missing=()
command -v chromium >/dev/null 2>&1 || missing+=(chromium)
fc-list | grep -qi "WenQuanYi Micro Hei" || missing+=(fonts-wqy-microhei)
command -v convert >/dev/null 2>&1 || missing+=(imagemagick)
if [ ${#missing[@]} -gt 0 ]; then
  echo "fidelity: installing ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The cross build (as `make build` makes it; tools/setup.sh installs what it needs).
[ -f "$root/build/build.ninja" ] || cmake --preset windows >/dev/null
cmake --build --preset windows --target fidelity_view >/dev/null

work=$(mktemp -d /tmp/quorvane-fidelity.XXXXXX)
ink_diff="$root/build/fidelity-ink-diff"
if [ ! -x "$ink_diff" ] || [ "$here/fidelity/ink_diff.cpp" -nt "$ink_diff" ]; then
  g++ -O2 -std=c++20 "$here/fidelity/ink_diff.cpp" -o "$ink_diff"
fi
trap 'rm -rf "$work"' EXIT
mkdir -p "$out/raw" "$work/profile/Default" "$work/pages"
# Every script's faces, Chinese ones included: a CJK font installed besides (fonts-noto-cjk) would
# otherwise draw the Han characters, with other metrics than the view's face.
faces() {  # face -> {"Zyyy": face, "Hans": face, ...}
  local script sep="" json="{"
  for script in Zyyy Hans Hant Hani Jpan Kore Latn; do json+="$sep\"$script\": \"$1\""; sep=", "; done
  echo "$json}"
}
cat >"$work/profile/Default/Preferences" <<EOF
{"webkit": {"webprefs": {"default_font_size": $font_size, "default_fixed_font_size": $font_size,
  "fonts": {"standard": $(faces "$font_face"), "sansserif": $(faces "$font_face"),
            "serif": $(faces "$font_face"), "fixed": $(faces "$mono_face")}}}}
EOF

shopt -s nullglob
fragments=("$corpus"/*.html)
if [ ${#fragments[@]} -eq 0 ]; then
  echo "fidelity: no *.html in $corpus" >&2
  exit 1
fi

# The view: one Wine process for the whole corpus.
args=()
for f in "${fragments[@]}"; do
  name=$(basename "$f" .html)
  args+=("Z:${f//\//\\}" "Z:${work//\//\\}\\$name.bmp")
done
"$here/winrun" "$root/build/bin/fidelity_view.exe" "$width" "$height" "${args[@]}" | tr -d '\r' | tee "$work/view.log"
# Chromium gets the view's client width (the view keeps a scroll bar, as the system's browser does).
read -r _ client_width client_height < <(grep '^client:' "$work/view.log")

# Windows has Courier New, a monospace face the view draws with its fixed-width one; this machine
# does not, and Chromium would fall back to the proportional face.
cat >"$work/fonts.conf" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <alias binding="same"><family>Courier New</family><prefer><family>$mono_face</family></prefer></alias>
  <alias binding="same"><family>Courier</family><prefer><family>$mono_face</family></prefer></alias>
</fontconfig>
EOF

for f in "${fragments[@]}"; do
  name=$(basename "$f" .html)
  # A charset declaration keeps the page in quirks mode and spares Chromium's guessing.
  { printf '<meta charset="utf-8">\n'; cat "$f"; } >"$work/pages/$name.html"
  FONTCONFIG_FILE="$work/fonts.conf" chromium --headless=new --no-sandbox --disable-gpu --no-first-run --disable-background-networking \
    --disable-component-update --disable-sync --hide-scrollbars --user-data-dir="$work/profile" \
    --screenshot="$work/$name.chromium.png" --window-size="$client_width,$client_height" \
    "file://$work/pages/$name.html" >/dev/null 2>&1
  label=(-font "$label_font" -pointsize 13 -background '#E0E0E0' -gravity north -splice 0x20 -annotate +0+3)
  convert \( "$work/$name.bmp" "${label[@]}" "our view" \) \( "$work/$name.chromium.png" -gravity northwest -background white -extent "${width}x$height" "${label[@]}" "Chromium" \) \
    -bordercolor '#FF00FF' -border 2 +append "$out/$name.png"
  convert "$work/$name.bmp" "$out/raw/$name.view.png"
  cp "$work/$name.chromium.png" "$out/raw/$name.chromium.png"
  convert "$work/$name.bmp" "$work/$name.view.ppm"
  convert "$work/$name.chromium.png" "$work/$name.chromium.ppm"
  read -r ink_view ink_chromium only_view only_chromium share < <("$ink_diff" "$work/$name.view.ppm" "$work/$name.chromium.ppm" "$client_width" "$client_height")
  printf '%-28s %6.2f%%  (ink: view %d, Chromium %d; unmatched: view %d, Chromium %d)  %s\n' \
    "$name" "$share" "$ink_view" "$ink_chromium" "$only_view" "$only_chromium" "$out/$name.png" | tee -a "$work/figures.txt"
  total_ink=$((${total_ink:-0} + ink_view + ink_chromium))
  total_unmatched=$((${total_unmatched:-0} + only_view + only_chromium))
done
awk -v u="$total_unmatched" -v t="$total_ink" 'BEGIN {printf "%-28s %6.2f%%  (unmatched ink %d of %d)\n", "total", 100*u/(t?t:1), u, t}' | tee -a "$work/figures.txt"
cp "$work/figures.txt" "$out/figures.txt"
