// Any page: the block's own bytes that MainBlockBytes gives hold the same fourth block as the whole
// page, read either way a converter might read a byte that is not a whole character.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "lookup/main_block_bytes.h"
#include "lookup/main_block_oracle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string page(reinterpret_cast<const char*>(data), size);
  const BlockBytes block = MainBlockBytes(page, 4);
  if (block.start > block.end || block.end > page.size()) std::abort();
  const bool whole = block.start == 0 && block.end == page.size() && block.number == 4;
  if (!whole && block.number != 1) std::abort();
  const std::string bytes = page.substr(block.start, block.end - block.start);
  for (Reading reading : {Reading::LeadTakesNextByte, Reading::LeadStandsAlone}) {
    if (BlockOf(bytes, block.number, reading) != BlockOf(page, 4, reading)) std::abort();
  }
  return 0;
}
