// Where the keyword page's main block lies, found without the regular-expression engine, so that the
// engine need be given only that block's bytes. Pure: no Windows headers.
#pragma once

#include <cstddef>
#include <string_view>

// The bytes of a page to hand the engine, [start, end), and the number of the match among them that
// is the block asked for.
struct BlockBytes {
  size_t start;
  size_t end;
  int number;
};

// Block number `number` (from 1) of the pattern <div id="main">[\s\S]*?</div>, case ignored, the
// blocks found from left to right without overlap, in `page` (code page 936 text): its own bytes, in
// which it is match 1. Where a block starts and ends depends only on what precedes its end, and the
// engine finds in a block's own bytes that one block, whole.
// The whole page with `number` itself when the page has fewer blocks, or when some byte before the
// block's end might not convert to UTF-16 as a character of its own (a zero byte, which ends the
// converted text; a byte that starts no character; a lead byte without its trail byte): then only a
// search over the whole page is sure to agree with the engine's.
BlockBytes MainBlockBytes(std::string_view page, int number);
