#include "core/html_text.h"

#include <cstring>
#include <string_view>

#include "core/text.h"
#include "platform/codepage/codepage.h"
#include "platform/html/html_document.h"

namespace {

// Removes every occurrence of run at or after `from`, left to right, in place. The needles
// used here start with bytes that are never the second byte of a GBK character, so a plain
// byte search finds what a character-aware one does.
void remove_all(std::string& text, size_t from, const std::string& run) {
  size_t w = from, r = from;
  for (size_t p; (p = text.find(run, r)) != std::string::npos; r = p + run.size()) {
    std::memmove(text.data() + w, text.data() + r, p - r);
    w += p - r;
  }
  std::memmove(text.data() + w, text.data() + r, text.size() - r);
  text.resize(w + text.size() - r);
}

// Removes each block from "<name" to the first closing tag after it, and every other
// occurrence of the same block, without regard to case.
void remove_blocks(std::string& text, std::string_view open, std::string_view close) {
  for (;;) {
    const int s = text_find(text, open, 1, true);
    if (s < 0) return;
    const int e = text_find(text, close, s, true);
    if (e < 0) return;
    const std::string block = text_mid(text, s, e + static_cast<int>(close.size()) - s);
    text = text_replace(text, block, "", true);
  }
}

void remove_tags(std::string& text) {
  // Nothing before the first "<" can change again, so each round starts there.
  size_t from = 0;
  for (;;) {
    const size_t lt = text.find('<', from);
    if (lt == std::string::npos) return;
    const size_t gt = text.find('>', lt + 1);
    if (gt == std::string::npos) return;
    remove_all(text, lt, text.substr(lt, gt - lt + 1));
    from = lt;
  }
}

struct Entity {
  const char* from;
  const char* to;
  bool ignore_case;
};

constexpr Entity entities[] = {
    {"&nbsp;", " ", true},    {"\t", "", false},        {"&#183;", "·", false},
    {"&mdash;", "—", false},  {"&#8212;", "—", false},  {"&ldquo;", "“", false},
    {"&rdquo;", "”", false},  {"&lt;", "<", false},     {"&amp;", "&", false},
    {"&gt;", ">", false},     {"&quot;", "\"", false},  {"&apos;", "'", false},
    {"&hellip;", "…", false}, {"&middot;", "·", false}, {"&nbsp", " ", true},
};

bool blank_line(std::string_view line) {
  for (char c : line)
    if (!std::strchr(" \t\n\r\f\v", c) || c == '\0') return false;
  return true;
}

void collect_links(std::string_view text, std::vector<std::string>& links) {
  links.clear();
  const std::vector<std::string> pieces = text_split(text, "href=\"http://");
  for (size_t k = 1; k < pieces.size(); ++k) {
    const std::string& piece = pieces[k];
    std::string caption = text_between(piece, "\">", "</a>", 1, true);
    html_to_text(caption, 0);
    caption.resize(caption.size() >= 2 ? caption.size() - 2 : 0);
    const int quote = text_find(piece, "\"");
    const std::string address =
        text_replace(quote < 0 ? piece : text_left(piece, quote - 1), "&amp;", "&");
    links.push_back(caption + "<link>http://" + address);
  }
}

}  // namespace

std::string html_to_text(std::string& text, int mode, std::vector<std::string>* reader_links) {
  if (mode == 1 && reader_links) collect_links(text, *reader_links);
  std::string t = text;
  remove_blocks(t, "<script", "</script>");
  remove_blocks(t, "<style", "</style>");
  remove_tags(t);
  for (const auto& e : entities) t = text_replace(t, e.from, e.to, e.ignore_case);
  std::string out;
  out.reserve(t.size());
  for (const std::string& line : text_split(t, "\r\n")) {
    if (blank_line(line)) continue;
    out += line;
    out += "\r\n";
  }
  text = text_replace(out, "#huanhang#", "\r\n");
  return text;
}

std::string html_to_text_mshtml(std::string& fragment) {
  fragment = platform::utf8_to_gbk(platform::html_body_outer_text(platform::gbk_to_utf8(fragment)));
  return fragment;
}
