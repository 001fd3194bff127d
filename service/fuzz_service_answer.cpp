// Any request target against the small lexicon: the answer is made without a crash, a keyword page
// keeps its five blocks, and every page is code page 936.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "service/answer.h"
#include "service/gbk.h"
#include "service/lexicon.h"
#include "service/service_test_lexicon.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  static service::Lexicon lexicon(service::testing::SmallDatabase());
  const std::string_view target(reinterpret_cast<const char*>(data), size);
  const service::Answer answer = service::AnswerForTarget(target, lexicon);
  if (answer.contentType.find("gbk") != std::string::npos) {
    const auto text = service::Utf8FromCp936(answer.body);
    if (!text) std::abort();
    if (answer.status == 200 || answer.status == 400) {
      size_t blocks = 0;
      for (size_t at = text->find("<div"); at != std::string::npos; at = text->find("<div", at + 1)) ++blocks;
      if (blocks != 5) std::abort();
    }
  }
  return 0;
}
