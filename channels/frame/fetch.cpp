#include "channels/frame/fetch.h"

#include <algorithm>
#include <string_view>

#include "channels/frame/channel_step.h"
#include "core/escapes.h"
#include "core/http_fetch.h"
#include "core/text.h"
#include "core/winhttp_request.h"
#include "platform/inet/inet.h"

std::string page_text_of(std::string_view body, Charset charset, std::string_view remove) {
  // A stray zero byte would end the text there (the UTF-8 conversion stops at it) and lose
  // the rows after it: it reads as a blank in every code page. No code page the sites send
  // has a zero byte inside a character, so the bytes are mended before the conversion.
  std::string raw(body);
  std::replace(raw.begin(), raw.end(), '\0', ' ');
  std::string text = charset == Charset::utf8 ? utf8_to_ansi(raw) : std::move(raw);
  if (remove.empty()) return text;
  std::string kept;
  kept.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (is_lead_byte(text[i]) && i + 1 < text.size()) {
      kept.append(text, i, 2);
      ++i;
    } else if (remove.find(text[i]) == std::string_view::npos) {
      kept += text[i];
    }
  }
  return kept;
}

std::optional<std::string> fetch_page(ChannelStep& step, const Fetch& fetch) {
  if (step.ended()) return std::nullopt;
  std::string headers = fetch.headers;
  if (!fetch.referer.empty()) headers += "Referer: " + fetch.referer + "\r\n";
  std::string body;
  {
    // Steps on the list worker have this check already; a step run elsewhere gets it here.
    platform::inet::ScopedCancelCheck cancel([&step] { return step.ended(); });
    const bool post = ascii_upper(fetch.method) == "POST";
    if (fetch.via == Fetch::Via::request) {
      body = http_request_winhttp(fetch.url, post ? 1 : 0, fetch.body, nullptr, nullptr, &headers,
                                  nullptr, nullptr, false, {}, {},
                                  fetch.timeout_s >= 1 ? fetch.timeout_s : 0);
    } else {
      std::string method = fetch.method;
      body =
          http_fetch_wininet(fetch.url, &method, nullptr, &headers, post ? &fetch.body : nullptr);
    }
  }
  if (step.ended()) return std::nullopt;
  return page_text_of(body, fetch.charset, fetch.remove);
}
