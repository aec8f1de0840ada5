#pragma once
// The frame of every article step: the item entry and index taken, the row read again,
// the article fetched and cut into its title and body, the body made plain text with its
// links, and the text handed to the channel's item action. A page without its body gives
// the queue its failure (queue modes) or offers the page in the browser.
#include <optional>
#include <string>
#include <string_view>

#include "channels/frame/list_step.h"

class ChannelStep;

// An article as its site's rule cuts it from the page text.
struct Article {
  std::optional<std::string> title;  // nothing: the reader title stays as it was
  std::optional<std::string> body;   // nothing: the page lacks the body's opening marker
  std::optional<std::string> page;   // what the page text becomes; nothing: the whole page
};

// What the step hands over before its fetch, for the item action and the user lists.
enum class ItemHandOver {
  entry_and_row,       // item entry := the entry; item index := the selected row
  title_and_argument,  // item title := the display name; item index := the entry's "(...)"
  none,
};

struct ArticleStep {
  ItemHandOver hand_over = ItemHandOver::entry_and_row;
  bool reread_row = true;  // the current entry and display name read again from the row
  // The fetch: null is entry_url of the item entry, a GET read as GBK without the
  // characters of remove.
  Fetch (*address)(const StepInput&) = nullptr;
  std::string_view remove = {};
  // The transfer itself, for a site that retries or sends a request first; null: fetch_page.
  std::optional<std::string> (*fetch_with)(ChannelStep&, const StepInput&, const Fetch&) = nullptr;
  // Page text in, title and HTML body out; no network and no window.
  Article (*cut)(std::string_view page) = nullptr;
  bool empty_fails = false;  // a body that reduces to no text counts as missing
  bool as_cut = false;       // the body is plain text already: handed on as cut, no links
  // The plain text tidied before it is handed on (a site's own name taken out).
  void (*tidy)(std::string& text, const StepInput&) = nullptr;
  bool colon_to_full_width = false;  // ":" in the title becomes "："
  std::string_view failure_question = "获取项目正文失败。\r\n是否需要使用浏览器查看？";
  // Instead of the question and the queue's failure: this message in every mode, in a
  // warning box of the main window titled notice_title, or in a plain box of no window
  // (no icon, no title) when plain_notice.
  std::string_view failure_notice = {};
  bool plain_notice = false;
  // The channel's item action, given the step's mode and the plain text.
  void (*action)(ChannelStep& step, int mode, std::string& text) = nullptr;
};

// The question (Yes and No, No the default) whose Yes opens the selected row's page in the
// browser; nothing without a window.
void offer_in_browser(ChannelStep& step, std::string_view question);

// Runs the article step; returns at once, changing nothing more, when the step is ended.
void run_article_step(ChannelStep& step, const ArticleStep& def, const StepInput& in);

// A leaf step that found nothing to hand on: in the queue modes (above batch_above: 3, or 4
// where mode 4 is not a queue's) the queue is told of its failed item ("标签7"); otherwise
// the question (Yes/No, No the default) offers the row's page in the browser.
void item_not_found(ChannelStep& step, int mode, std::string_view question, int batch_above = 3);
