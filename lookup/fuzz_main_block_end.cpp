// Any page: the leading bytes MainBlocksEnd gives hold the same fourth block as the whole page, read
// either way a converter might read a byte that is not a whole character.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "lookup/main_block_end.h"
#include "lookup/main_block_oracle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string page(reinterpret_cast<const char*>(data), size);
  const size_t end = MainBlocksEnd(page, 4);
  if (end > page.size()) std::abort();
  for (Reading reading : {Reading::LeadTakesNextByte, Reading::LeadStandsAlone}) {
    if (FourthBlockOf(page.substr(0, end), reading) != FourthBlockOf(page, reading)) std::abort();
  }
  return 0;
}
