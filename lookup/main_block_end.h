// Where the keyword page's main blocks end, found without the regular-expression engine, so that
// the engine need not be given the rest of the page. Pure: no Windows headers.
#pragma once

#include <cstddef>
#include <string_view>

// The number of leading bytes of `page` (code page 936 text) that decide its first `count` blocks
// of the pattern <div id="main">[\s\S]*?</div> with case ignored: the end of block number `count`,
// the blocks found from left to right without overlap. A search over those bytes finds the same
// first `count` blocks as a search over the whole page, since a block's place and extent depend
// only on what precedes its end. The whole page's length when it has fewer blocks, or when some
// byte before that end might not convert to UTF-16 as a character of its own (a zero byte, which
// ends the converted text; a byte that starts no character; a lead byte without its trail byte):
// then only a search over the whole page is sure to agree with the engine's.
size_t MainBlocksEnd(std::string_view page, int count);
