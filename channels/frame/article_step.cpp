/*
 * Carries an article from its list entry to the item action, with each site's differences supplied
 * by the function pointers and flags of ArticleStep. The entry leads to a fetch, the page is cut
 * and its body reduced to plain text, and the model and host texts are changed only inside
 * change_list, before the fetch and again after it. A missing body ends in a notice, a queue event
 * or the browser question.
 */
#include "channels/frame/article_step.h"

#include <vector>

#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "core/html_text.h"
#include "core/list_entry.h"
#include "core/list_model.h"
#include "core/text.h"

void run_article_step(ChannelStep& step, const ArticleStep& def, const StepInput& in) {
  ChannelHost* host = step.host();
  const bool taken = step.change_list([&](ListModel& model) {
    if (host && def.hand_over == ItemHandOver::entry_and_row) {
      host->host_text(HostText::item_entry) = in.entry;
      host->host_text(HostText::item_index) = std::to_string(model.view().selected_row());
    } else if (host && def.hand_over == ItemHandOver::title_and_argument) {
      host->host_text(HostText::item_title) = in.display_name;
      const int open = text_find(in.entry, "(");
      const int close = open < 0 ? -1 : text_find(in.entry, ")", open + 1);
      host->host_text(HostText::item_index) = cut_span(in.entry, open + 1, close);
    }
    if (def.reread_row) model.main_list_item_changed();
  });
  if (!taken) return;

  Fetch fetch;
  if (def.address) {
    fetch = def.address(in);
  } else {
    fetch.url = entry_url(in.entry);
    fetch.remove = def.remove;
  }
  const std::optional<std::string> page =
      def.fetch_with ? def.fetch_with(step, in, fetch) : fetch_page(step, fetch);
  // A fetch without a page ends here with no message; the failure branches below serve a page that
  // arrived but lacks its body.
  if (!page) return;
  Article article = def.cut ? def.cut(*page) : Article{};
  if (article.title && def.colon_to_full_width)
    article.title = text_replace(*article.title, ":", "：");

  std::vector<std::string> links;
  if (article.body && !def.as_cut) html_to_text(*article.body, 1, &links);
  if (article.body && def.tidy) def.tidy(*article.body, in);
  // Tested after the conversion and tidy, so a body that tidy empties also counts as missing.
  if (def.empty_fails && article.body && article.body->empty()) article.body.reset();
  if (!step.change_list([&](ListModel& model) {
        model.page_text = article.page ? *article.page : *page;
        if (!host) return;
        if (article.title) host->host_text(HostText::reader_title) = *article.title;
        // Without a body the page text and any title are already replaced, while item_text and the
        // reader links keep their former values.
        if (!article.body) return;
        host->host_text(HostText::item_text) = *article.body;
        host->reader_links() = std::move(links);
      }))
    return;

  if (article.body) {
    if (def.action) def.action(step, in.mode, *article.body);
    return;
  }
  if (!def.failure_notice.empty()) {
    if (host && def.plain_notice)
      host->message_box({.text = def.failure_notice, .icon = HostBox::Icon::none, .owned = false});
    else if (host)
      host->message_box({.text = def.failure_notice, .title = notice_title});
    return;
  }
  item_not_found(step, in.mode, def.failure_question);
}

void item_not_found(ChannelStep& step, int mode, std::string_view question, int batch_above) {
  // With the default of 3, mode 4 sends the event and mode 3 asks; with batch_above 4, mode 4 asks
  // too.
  if (mode > batch_above) {
    step.send_feedback_event(feedback_label::queue_failed, mode);
    return;
  }
  offer_in_browser(step, question);
}

void offer_in_browser(ChannelStep& step, std::string_view question) {
  ChannelHost* host = step.host();
  if (!host) return;
  HostBox box;
  box.text = question;
  box.title = notice_title;
  box.icon = HostBox::Icon::question;
  box.buttons = HostBox::Buttons::yes_no;
  box.default_button = 2;
  // Acts on the row selected once the box is answered, and inside change_list because the host
  // call belongs to the user-interface thread.
  if (host->message_box(box) == box_yes)
    step.change_list([&](ListModel&) { host->open_in_browser_selected(); });
}
