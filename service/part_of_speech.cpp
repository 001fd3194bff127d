/*
 * Maps a dictionary tag to the Chinese name the page shows for it by a linear scan of a fixed
 * table, with a dash for an empty tag and a labelled fallback for an unknown one.
 */
#include "service/part_of_speech.h"

#include <utility>

namespace service {

namespace {
// The tag set of the dictionary (a variant of the Peking University corpus tags).
constexpr std::pair<std::string_view, std::string_view> kNames[] = {
    {"a", "形容词"},     {"ad", "副形词"},     {"ag", "形容词性语素"}, {"an", "名形词"},
    {"b", "区别词"},     {"c", "连词"},        {"d", "副词"},         {"df", "副词"},
    {"dg", "副词性语素"}, {"e", "叹词"},        {"eng", "英文"},       {"f", "方位词"},
    {"g", "语素"},       {"h", "前缀"},        {"i", "成语"},         {"j", "简称略语"},
    {"k", "后缀"},       {"l", "习用语"},      {"m", "数词"},         {"mg", "数词性语素"},
    {"mq", "数量词"},    {"n", "名词"},        {"ng", "名词性语素"},   {"nr", "人名"},
    {"nrfg", "人名"},    {"nrt", "音译人名"},   {"ns", "地名"},        {"nt", "机构团体名"},
    {"nz", "其他专名"},   {"o", "拟声词"},      {"p", "介词"},         {"q", "量词"},
    {"r", "代词"},       {"rg", "代词性语素"},  {"rr", "人称代词"},     {"rz", "指示代词"},
    {"s", "处所词"},     {"t", "时间词"},       {"tg", "时间词性语素"}, {"u", "助词"},
    {"ud", "助词"},      {"ug", "助词"},       {"uj", "助词"},        {"ul", "助词"},
    {"uv", "助词"},      {"uz", "助词"},       {"v", "动词"},         {"vd", "副动词"},
    {"vg", "动词性语素"}, {"vi", "不及物动词"},  {"vn", "名动词"},       {"vq", "动词"},
    {"x", "非语素字"},    {"y", "语气词"},      {"z", "状态词"},        {"zg", "状态词性语素"},
};
}  // namespace

std::string PartOfSpeechName(std::string_view tag) {
  // An empty tag means the word has no tag, shown as a dash rather than as an unknown tag.
  if (tag.empty()) return "—";
  // The match is exact and case-sensitive, so "N" is not "n". Several tags share a name, such as
  // "ud" and "uj", which both show as 助词.
  for (const auto& [key, name] : kNames)
    if (key == tag) return std::string(name);
  // An unknown tag keeps its bytes inside full-width brackets: "xx" gives "其他（xx）".
  return "其他（" + std::string(tag) + "）";
}

}  // namespace service
