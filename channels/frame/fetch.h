#pragma once
// The page fetch of a list step: one options structure over the HTTP layer, so that a site
// states what it sends and never calls the request functions itself.
#include <optional>
#include <string>
#include <string_view>

class ChannelStep;

enum class Charset {
  gbk,   // the body as GBK text, a zero byte read as a blank
  utf8,  // UTF-8 converted to GBK
};

struct Fetch {
  enum class Via {
    page,     // the everyday page fetch (its agent, default headers and 18 s time-outs)
    request,  // the fuller request, with its own time-out
  };
  std::string url = {};        // with or without "http://"
  std::string method = "GET";  // "POST" (any letter case) posts the body
  std::string headers = {};    // CR LF ended lines, sent before the defaults
  std::string body = {};
  std::string referer = {};  // empty: the URL itself
  Charset charset = Charset::gbk;
  Via via = Via::page;
  int timeout_s = 15;  // with Via::request
  // Single-byte characters taken out of the page text (line breaks, backslashes); the
  // bytes of two-byte characters are never touched.
  std::string_view remove = {};
};

// The page text, or nothing when the step has been ended (before or during the transfer,
// which ending the step aborts). A failed transfer gives the empty text, as every site's
// fetch does; nothing is retried.
std::optional<std::string> fetch_page(ChannelStep& step, const Fetch& fetch);
// The body as the step reads it, without the characters in remove.
std::string page_text_of(std::string_view body, Charset charset, std::string_view remove = {});
