// The dictionary's part-of-speech tags in Chinese words, as the page shows them.
#pragma once

#include <string>
#include <string_view>

namespace service {

// "名词" for "n", and so on; a tag without a name shows as "其他（tag）", no tag as "—".
std::string PartOfSpeechName(std::string_view tag);

}  // namespace service
