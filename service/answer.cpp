/*
 * Turns a request target into a finished answer: ParseTarget chooses the kind, keyword and start
 * pages are built from the lexicon in UTF-8 and encoded by Page, the search form becomes a 303
 * redirect with an empty body, and the health check is plain ASCII. StatusPage builds the small
 * error pages and ReasonPhrase gives the status line's text.
 */
#include "service/answer.h"

#include "service/gbk.h"
#include "service/keyword_page.h"
#include "service/request_target.h"

namespace service {

namespace {
constexpr const char* kHtml = "text/html; charset=gbk";

// Page output goes through Cp936HtmlFromUtf8, so a character outside code page 936 becomes a
// numeric reference instead of failing the page.
Answer Page(int status, const std::string& utf8Html) { return {status, kHtml, {}, Cp936HtmlFromUtf8(utf8Html), true}; }
}  // namespace

const char* ReasonPhrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 303: return "See Other";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 431: return "Request Header Fields Too Large";
    case 503: return "Service Unavailable";
    // Any status not listed still gets a phrase, so the status line is never empty.
    default: return "Error";
  }
}

Answer StatusPage(int status) {
  const std::string text = status == 404 ? "找不到页面" : status == 405 ? "不支持这个请求方法" : "请求无法处理";
  return Page(status, "<!DOCTYPE html>\n<html><head><meta charset=\"gbk\"><title>" + text + "</title></head><body><h1>" +
                          std::to_string(status) + " " + text + "</h1></body></html>\n");
}

Answer AnswerForTarget(std::string_view target, Lexicon& lexicon) {
  const Target parsed = ParseTarget(target);
  switch (parsed.kind) {
    case Target::Kind::kWord: {
      const KeywordPage page = BuildKeywordPage(parsed.keyword, lexicon);
      return Page(page.status, page.html);
    }
    case Target::Kind::kHome:
      return Page(200, BuildHomePage(lexicon));
    case Target::Kind::kSearch:
      return {303, kHtml, WordPath(parsed.keyword), {}, true};
    case Target::Kind::kHealth:
      // Not cacheable, so every health check reaches this code instead of being served from the
      // page cache.
      return {200, "text/plain; charset=us-ascii", {}, "ok", false};
    case Target::Kind::kOther:
      break;
  }
  return StatusPage(404);
}

}  // namespace service
