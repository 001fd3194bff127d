/*
 * Builds the UTF-8 HTML page for one keyword request. It first checks the keyword's raw bytes:
 * their length, their GBK decoding and any control characters. It then looks up every dictionary
 * word among the keyword's substrings. Depending on whether the whole keyword was found, it shows
 * the keyword's own figures or a maximum-probability segmentation of it. It then lists the longer
 * words that contain the keyword and the shorter words it contains. Frame wraps every result in
 * the same five blocks, and PageWriter formats figure cells against the one lexicon.
 */
#include "service/keyword_page.h"

#include <cstdio>
#include <map>
#include <vector>

#include "service/gbk.h"
#include "service/html_text.h"
#include "service/part_of_speech.h"
#include "service/request_target.h"
#include "service/segmentation.h"
#include "service/utf8.h"

namespace service {

namespace {

// The 64-byte buffer bounds the text. snprintf truncates rather than overruns for long output.
std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string Quoted(std::string_view text) { return "“" + EscapeHtml(text) + "”"; }

// The link to a word's own page; its path carries the word's code page 936 bytes.
std::string WordLink(const std::string& word) {
  // With no code page 936 form the word cannot be put into a link path, so it is shown as plain
  // escaped text.
  const auto bytes = Cp936FromUtf8(word);
  if (!bytes) return EscapeHtml(word);
  return "<a href=\"" + WordPath(*bytes) + "\">" + EscapeHtml(word) + "</a>";
}

class PageWriter {
 public:
  explicit PageWriter(const Lexicon& lexicon) : lexicon_(lexicon) {}

  static constexpr const char* kStatsHeader =
      "<th>词频</th><th>词频排名</th><th>每百万词</th><th>词性</th><th>IDF</th>";

  // totalFrequency is positive, because Lexicon's constructor throws otherwise. Worked example:
  // frequency 500 against a total of 60,000,000 gives 8.33 per million.
  std::string StatsCells(const WordStats& stats) const {
    const double perMillion = 1e6 * static_cast<double>(stats.frequency) / static_cast<double>(lexicon_.totalFrequency());
    // Exactly five cells, in kStatsHeader's order. The segmentation table relies on this for its
    // colspan="5" row.
    return "<td align=\"right\">" + std::to_string(stats.frequency) + "</td><td align=\"right\">" +
           std::to_string(stats.rank) + "</td><td align=\"right\">" + Format("%.2f", perMillion) + "</td><td>" +
           EscapeHtml(PartOfSpeechName(stats.tag)) + "</td><td align=\"right\">" +
           (stats.idf ? Format("%.2f", *stats.idf) : std::string("—")) + "</td>";
  }

  // A table of words with their figures, numbered, each linked to its page.
  std::string WordTable(const std::vector<WordStats>& words) const {
    std::string html = "<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\">\n<tr><th>序号</th><th>词语</th>" +
                       std::string(kStatsHeader) + "</tr>\n";
    for (size_t i = 0; i < words.size(); ++i)
      html += "<tr><td align=\"right\">" + std::to_string(i + 1) + "</td><td>" + WordLink(words[i].word) + "</td>" +
              StatsCells(words[i]) + "</tr>\n";
    return html + "</table>\n";
  }

  std::string SourceLine() const {
    return "<p><font size=\"2\">数据来源：jieba 中文分词的词典 dict.txt（" + std::to_string(lexicon_.wordCount()) +
           " 个词，语料词频与词性）和 idf.txt（" + std::to_string(lexicon_.idfWordCount()) +
           " 个词的逆文档频率 IDF），MIT 许可。词频排名在全部 " + std::to_string(lexicon_.wordCount()) +
           " 个词中排列；每百万词 = 词频 ÷ 词典总词频 " + std::to_string(lexicon_.totalFrequency()) +
           " × 1 000 000。</font></p>\n";
  }

 private:
  const Lexicon& lexicon_;
};

// The title and keyword are escaped here, but `statistics` is inserted as it stands. Every caller
// must escape its own text before passing it in.
std::string Frame(std::string_view title, std::string_view keyword, std::string_view statistics) {
  std::string html =
      "<!DOCTYPE html>\n<html><head><meta charset=\"gbk\"><title>" + EscapeHtml(title) +
      " - Quorvane 词库服务</title></head>\n<body>\n"
      "<div id=\"main\"><a href=\"/\">Quorvane 词库服务</a> | 关键词统计</div>\n"
      "<div id=\"main\"><form method=\"get\" action=\"/search\">关键词：<input name=\"kw\" value=\"" +
      EscapeHtml(keyword) +
      "\"> <input type=\"submit\" value=\"查询\"></form></div>\n"
      "<div id=\"main\"><p>词频、词性与 IDF 均取自公开词库，相关词按词频排列。</p></div>\n"
      "<div id=\"main\">\n";
  html += statistics;
  html +=
      "</div>\n"
      "<div id=\"main\"><p>Quorvane 词库服务 · 数据：jieba 词典（MIT 许可）</p></div>\n"
      "</body></html>\n";
  return html;
}

KeywordPage Refusal(std::string_view message) {
  // The message goes into the page unescaped. The keyword field of the form stays empty.
  return {400, Frame("无法查询", "", "<h2>无法查询</h2>\n<p>" + std::string(message) + "</p>\n")};
}

bool HasControlCharacter(std::string_view text) {
  // The cast keeps bytes of 0x80 and above, which are parts of multibyte UTF-8 characters, from
  // counting as control characters where char is signed.
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  return false;
}

// Trims only ASCII spaces and tabs.
std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The caller keeps start + length within the character list.
std::string JoinCharacters(const std::vector<std::string_view>& characters, size_t start, size_t length) {
  std::string text;
  for (size_t i = start; i < start + length; ++i) text += characters[i];
  return text;
}

}  // namespace

KeywordPage BuildKeywordPage(std::string_view keywordBytes, Lexicon& lexicon) {
  // The size is checked on the raw bytes before decoding, so an oversized request is refused
  // without being decoded.
  if (keywordBytes.size() > kMaxKeywordBytes)
    return Refusal("关键词有 " + std::to_string(keywordBytes.size()) + " 个字节，太长了：最多 " +
                   std::to_string(kMaxKeywordBytes) + " 个字节（约 128 个汉字）。");
  const auto decoded = Utf8FromCp936(keywordBytes);
  if (!decoded) return Refusal("关键词含有不是 GBK（代码页 936）编码的字节，无法识别。");
  if (HasControlCharacter(*decoded)) return Refusal("关键词含有控制字符，无法查询。");
  // An owned copy is needed because `characters` and the grams in Lexicon::Related are views into
  // this string, so it must outlive them.
  const std::string keyword(TrimSpaces(*decoded));
  // An empty or all-space keyword gets a prompt with status 200, not a refusal.
  if (keyword.empty()) return {200, Frame("关键词统计", "", "<h2>请输入关键词</h2>\n<p>在查询框中输入一个关键词。</p>\n")};

  PageWriter writer(lexicon);
  const auto characters = Utf8Characters(keyword);
  std::string html = "<h2>" + Quoted(keyword) + "的词频统计</h2>\n";

  // Every dictionary word among the keyword's substrings (the keyword itself included).
  std::vector<WordSpan> spans;
  std::map<std::pair<size_t, size_t>, WordStats> found;
  for (size_t start = 0; start < characters.size(); ++start) {
    // Tries every substring up to the lexicon's longest word. With 4 characters and a maximum of 3
    // that is 3+3+2+1 = 9 look-ups. A keyword longer than the maximum is never found whole.
    for (size_t length = 1; length <= lexicon.maxWordCharacters() && start + length <= characters.size(); ++length) {
      if (auto stats = lexicon.Find(JoinCharacters(characters, start, length))) {
        spans.push_back({start, length, stats->frequency});
        // Keyed by (start, length), the map orders entries by start and then length. The
        // segmentation and the contained list below read the stats back by that key.
        found.emplace(std::make_pair(start, length), std::move(*stats));
      }
    }
  }

  // The whole keyword is the entry starting at 0 and spanning every character.
  const auto whole = found.find({0, characters.size()});
  if (whole != found.end()) {
    html += "<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\">\n<tr><th>词语</th>" +
            std::string(PageWriter::kStatsHeader) + "</tr>\n<tr><td><b>" + EscapeHtml(keyword) + "</b></td>" +
            writer.StatsCells(whole->second) + "</tr>\n</table>\n";
  } else {
    html += "<p><b>" + Quoted(keyword) + "未收录</b>：词典中没有这个词，没有它自己的词频。";
    // A word missing from the dictionary may still appear in the separate IDF list.
    if (const auto idf = lexicon.IdfOnly(keyword)) html += "IDF 列表收有它：IDF " + Format("%.2f", *idf) + "。";
    html += "</p>\n";
    const auto pieces = SegmentByProbability(characters.size(), spans, lexicon.totalFrequency());
    html += "<h3>按最大概率切分</h3>\n<p>";
    for (size_t i = 0; i < pieces.size(); ++i)
      html += (i ? " / " : "") + EscapeHtml(JoinCharacters(characters, pieces[i].start, pieces[i].length));
    html += "</p>\n<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\">\n<tr><th>序号</th><th>切分出的词</th>" +
            std::string(PageWriter::kStatsHeader) + "</tr>\n";
    for (size_t i = 0; i < pieces.size(); ++i) {
      const std::string text = JoinCharacters(characters, pieces[i].start, pieces[i].length);
      html += "<tr><td align=\"right\">" + std::to_string(i + 1) + "</td>";
      if (pieces[i].known) {
        // A known piece is looked up under the same (start, length) key its span was stored with.
        // found.at throws std::out_of_range if the key is absent.
        html += "<td>" + WordLink(text) + "</td>" + writer.StatsCells(found.at({pieces[i].start, pieces[i].length}));
      } else {
        // The colspan covers the five figure columns that StatsCells would have filled.
        html += "<td>" + EscapeHtml(text) + "</td><td colspan=\"5\">未收录</td>";
      }
      html += "</tr>\n";
    }
    html += "</table>\n";
  }

  // Related leaves out the keyword itself, so an empty list means no longer word contains it.
  const RelatedWords related = lexicon.Related(keyword, kRelatedWordsShown);
  if (related.ranked.empty()) {
    html += "<h3>包含" + Quoted(keyword) + "的词语</h3>\n<p>词典中没有包含" + Quoted(keyword) + "的其他词语。</p>\n";
  } else {
    html += "<h3>包含" + Quoted(keyword) + "的词语：共 " + std::to_string(related.total) + " 个，按词频列出前 " +
            std::to_string(related.ranked.size()) + " 个</h3>\n" + writer.WordTable(related.ranked);
  }

  std::vector<WordStats> contained;
  for (const auto& [place, stats] : found) {
    // Only the whole keyword has a length equal to the character count, so this skips just that
    // entry.
    if (place.second == characters.size()) continue;
    bool repeated = false;
    // The same word can occur at several places, for example "哈" three times in "哈哈哈". Only its
    // first occurrence in map order is kept.
    for (const WordStats& earlier : contained) repeated = repeated || earlier.word == stats.word;
    if (!repeated) contained.push_back(stats);
  }
  if (contained.empty()) {
    html += "<h3>" + Quoted(keyword) + "包含的词语</h3>\n<p>没有比它短的词典词语。</p>\n";
  } else {
    html += "<h3>" + Quoted(keyword) + "包含的词语：" + std::to_string(contained.size()) + " 个</h3>\n" +
            writer.WordTable(contained);
  }
  html += writer.SourceLine();
  // The keyword forms the page title and fills the search box.
  return {200, Frame(keyword + " - 关键词统计", keyword, html)};
}

std::string BuildHomePage(const Lexicon& lexicon) {
  PageWriter writer(lexicon);
  return Frame("关键词统计", "",
               "<h2>关键词统计</h2>\n<p>输入一个关键词，查看它的语料词频、排名、词性、IDF，以及包含它的词语。</p>\n" +
                   writer.SourceLine());
}

}  // namespace service
