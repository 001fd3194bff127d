/*
 * Turns a BatchPageState into the HTML of the batch page. The output runs in a fixed order: a
 * heading whose wording depends on the phase, a progress bar, a status line, notes on dropped and
 * skipped lines, the failed keywords (only once the batch has ended), a rule, and then the newest
 * blocks. Keywords and reasons are code page 936 bytes and are escaped byte by byte. Skipped lines
 * are UTF-16 and are written as numeric character references. A found block's text goes in as it
 * stands. DurationText and RemainingMs supply the times in the status line.
 */
#include "lookup/batch_page.h"

#include <algorithm>

namespace {

// Only the first this many skipped lines are written out; the count in the note is still the full
// size.
constexpr size_t kSkippedListed = 50;

// Code page 936 text keeps its markup characters below 0x40, where no trail byte lies, so escaping
// byte by byte is safe.
void AppendEscaped(std::string& out, const std::string& text) {
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out.push_back(c);
    }
  }
}

// Text that code page 936 cannot hold goes into the page as character references.
void AppendReferences(std::string& out, const std::u16string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // A high surrogate followed by a low one becomes one code point. For example, D83D DE00 gives
    // 0x10000 + (0x3D << 10) + 0x200 = 128512. A surrogate without its partner becomes U+FFFD.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    // Only printable ASCII other than the four markup characters goes in as is; control characters
    // and everything above 0x7E become decimal references.
    if (c >= 0x20 && c < 0x7F && c != '&' && c != '<' && c != '>' && c != '"') {
      out.push_back(static_cast<char>(c));
    } else {
      out += "&#" + std::to_string(static_cast<uint32_t>(c)) + ";";
    }
  }
}

std::string Number(size_t n) { return std::to_string(n); }

std::string Heading(const BatchPageState& s) {
  const std::string counts = "成功 " + Number(s.found) + "，无结果 " + Number(s.noResult) + "，失败 " + Number(s.failed);
  // kRunning and kStopping both take the default, which shows progress and no counts.
  switch (s.phase) {
    case BatchPhase::kFinished: return "完成 " + Number(s.total) + "：" + counts;
    case BatchPhase::kStopped: return "已停止 " + Number(s.done) + "/" + Number(s.total) + "：" + counts;
    default: return "批量查询 " + Number(s.done) + "/" + Number(s.total);
  }
}

void AppendBar(std::string& out, const BatchPageState& s) {
  // An empty batch shows a full bar, and the value is capped at 100. Integer division rounds down:
  // 37 done of 200 gives 3700 / 200 = 18.
  const size_t percent = s.total == 0 ? 100 : std::min<size_t>(100, s.done * 100 / s.total);
  out += "<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\"><tr>";
  // At 0 or 100 percent the unused cell is left out, so no cell is drawn with zero width.
  if (percent > 0) out += "<td width=\"" + Number(percent) + "%\" height=\"10\" bgcolor=\"#3A7BD5\"></td>";
  if (percent < 100) out += "<td height=\"10\" bgcolor=\"#DDDDDD\"></td>";
  out += "</tr></table>\n";
}

// While running, the 停止 link comes first, where the changing figures cannot move it.
void AppendStatusLine(std::string& out, const BatchPageState& s) {
  out += "<p>";
  if (s.phase == BatchPhase::kRunning || s.phase == BatchPhase::kStopping) {
    if (s.phase == BatchPhase::kStopping) {
      out += "正在停止…";
    } else {
      out += "<a href=\"";
      AppendEscaped(out, s.stopAddress);
      out += "\">停止</a>";
    }
    if (!s.current.empty()) {
      out += "　正在查询：";
      AppendEscaped(out, s.current);
    }
    out += "　用时 " + DurationText(s.elapsedMs);
    const int64_t left = RemainingMs(s.done, s.total, s.elapsedMs);
    // RemainingMs gives -1 when there is no pace yet, and then the estimate is left out.
    if (left >= 0) out += "，预计还需 " + DurationText(left);
  } else {
    out += "用时 " + DurationText(s.elapsedMs) + "。按 Ctrl+S 或右键“导出表格…”把全部结果导出为一个 CSV 文件。";
  }
  out += "</p>\n";
}

void AppendFileNotes(std::string& out, const BatchPageState& s) {
  if (s.dropped > 0) {
    out += "<p>文件中的关键词超过 10000 个，只查询前 10000 个，其余 " + Number(s.dropped) + " 个未查询。</p>\n";
  }
  if (!s.skipped.empty()) {
    // The page is drawn again and again while the batch runs: a file of nothing but such lines must
    // not make it long.
    out += "<p>跳过 " + Number(s.skipped.size()) + " 个含有无法查询的字符的关键词：";
    const size_t listed = std::min(s.skipped.size(), kSkippedListed);
    for (size_t i = 0; i < listed; ++i) {
      if (i > 0) out += "、";
      AppendReferences(out, s.skipped[i]);
    }
    if (listed < s.skipped.size()) out += "……（只列出前 " + Number(listed) + " 个）";
    out += "</p>\n";
  }
}

void AppendFailedList(std::string& out, const BatchPageState& s) {
  // The list appears only in kFinished and kStopped, so it never grows while requests are still
  // running.
  if (s.failedKeywords.empty() || (s.phase != BatchPhase::kFinished && s.phase != BatchPhase::kStopped)) return;
  out += "<p>失败的关键词（可选中复制）：</p>\n<pre>";
  for (const std::string& keyword : s.failedKeywords) {
    AppendEscaped(out, keyword);
    out += "\n";
  }
  out += "</pre>\n";
}

void AppendEntry(std::string& out, const BatchEntry& e) {
  out += "<h3>" + Number(e.number) + ". ";
  AppendEscaped(out, e.keyword);
  out += "</h3>\n";
  switch (e.outcome) {
    case BatchOutcome::kFound:
      // The found block goes in unescaped, so its markup is rendered as a table.
      out += e.text;
      out += "\n";
      break;
    case BatchOutcome::kNoResult:
      out += "<p>无结果</p>\n";
      break;
    case BatchOutcome::kFailed:
      out += "<p>失败：";
      AppendEscaped(out, e.text);
      out += "</p>\n";
      break;
  }
}

}  // namespace

std::string DurationText(int64_t ms) {
  // Negative times count as zero and milliseconds are dropped, so 8999 ms gives "8秒". From one
  // hour up, the seconds are not shown.
  const int64_t seconds = std::max<int64_t>(ms, 0) / 1000;
  auto two = [](int64_t n) { return (n < 10 ? "0" : "") + std::to_string(n); };
  if (seconds < 60) return std::to_string(seconds) + "秒";
  if (seconds < 3600) return std::to_string(seconds / 60) + "分" + two(seconds % 60) + "秒";
  return std::to_string(seconds / 3600) + "小时" + two(seconds / 60 % 60) + "分";
}

int64_t RemainingMs(size_t done, size_t total, int64_t elapsedMs) {
  // A done count above total is refused because the unsigned total - done would wrap around.
  // Example: 37 of 200 in 37000 ms is 1000 ms each × 163 left = 163000.
  if (done == 0 || done > total || elapsedMs < 0) return -1;
  return static_cast<int64_t>(static_cast<double>(elapsedMs) / static_cast<double>(done) *
                              static_cast<double>(total - done));
}

std::string BatchPageHtml(const BatchPageState& s) {
  std::string out = "<h2>" + Heading(s) + "</h2>\n";
  AppendBar(out, s);
  AppendStatusLine(out, s);
  AppendFileNotes(out, s);
  AppendFailedList(out, s);
  out += "<hr>\n";
  // The progress comes before every block, so a block whose markup is left open can only disturb
  // the older blocks after it.
  for (const BatchEntry& e : s.newest) AppendEntry(out, e);
  return out;
}
