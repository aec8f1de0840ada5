// The site 奇书网 (site 3): an e-book site of UTF-8 pages whose category pages number their
// pages in the file name ("index.html", "index_2.html" ...), searched through a site-search
// service. Opening a work opens its e-book's download link in the browser.
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/frame/fetch.h"
#include "channels/frame/pattern.h"
#include "channels/novel/novel_steps.h"
#include "core/list_entry.h"
#include "core/list_model.h"
#include "core/settings.h"
#include "core/text.h"
#include "core/url.h"

namespace {

constexpr Column works_columns[] = {{"书名", 270}, {"作者", 200}, {"更新", 110}, {"大小", 90}};
constexpr Column search_columns[] = {{"书名", 270}};

// A category's first page, "index_1.html" in the entries, is the site's "index.html", fetched
// through the fuller request; every other page through the everyday fetch.
Fetch works_fetch(const StepInput& in) {
  Fetch fetch = site_fetch_utf8(in);
  if (text_contains(in.entry, "/index_1.html", true)) {
    fetch.url = text_replace(fetch.url, "index_1.html", "index.html");
    fetch.via = Fetch::Via::request;
  }
  return fetch;
}

// The result page index counts from 0.
PageLinks search_pages(std::string_view page, const StepInput& in) {
  return page_links(in.entry, page_rule::equals, text_contains(page, ">下一页&gt;</a>"), 1, 0);
}

}  // namespace

constinit const ListStep qishu_works_list{
    .columns = works_columns,
    .verb = "下载",
    .menu_after = novel_menu::work_commands,
    .address = works_fetch,
    .parse = qishu_works_rows,
    .paging = qishu_works_pages,
    .jump_label = "step5",
    .message = "获取“奇书网”作品数据失败。",
};

constinit const ListStep qishu_search_results{
    .columns = search_columns,
    .verb = "下载",
    .menu_after = novel_menu::work_commands,
    .address = site_fetch_utf8,
    .parse = qishu_search_rows,
    .paging = search_pages,
    .jump_label = "step6",
    .message = no_search_result,
    .found_focus = Focus::main_list,
    .empty_focus = Focus::search_box,
};

void qishu_category_menu(ChannelStep& step, const StepInput& in) {
  novel_category_menu(step, in, {}, novel_menu::work_caption);
}

Rows qishu_works_rows(std::string_view page, const StepInput& in) {
  // The author is a link (group 2) or plain text (group 3).
  static const Pattern work(
      "s\">作者：(<a href=.+?\">(.+?)</a><br />|(.+?)<br />)大小：(.+?)<br>.+?>更新：(.+?)</"
      "div>.+?href=\"(.+?)\".+?>《(.+?)》.+?",
      true);
  Rows rows;
  for (const Pattern::Groups& m : work.all(page)) {
    const std::string& author = m[2].empty() ? m[3] : m[2];
    rows.push_back({m[7],
                    "‘8’#$$#【奇书网】!@@!<" + author + ">{3}[step3]()" + in.host + m[6],
                    {},
                    {author, m[5], m[4]}});
  }
  return rows;
}

// Page 1 is "index.html" (no "_") or "index_1.html"; page 2 leads back to "index.html".
PageLinks qishu_works_pages(std::string_view page, const StepInput& in) {
  const std::string& link = in.entry;
  const bool has_next = text_contains(page, ">下一页</a>");
  if (text_find_last(link, "_") < 0) {
    PageLinks links;
    if (has_next) links.next = text_replace(link, ".html", "_2.html");
    return links;
  }
  PageLinks links = page_links(link, page_rule::underscore, has_next);
  const int u = text_find_last(link, "_");
  const int h = text_find_last(link, ".html");
  if (!links.previous.empty() && text_mid(link, u + 1, h - u - 1) == "2")
    links.previous = text_replace(link, "_2.html", ".html");
  return links;
}

std::string qishu_works_jump_link(std::string_view list_link, std::string_view number) {
  const std::string link = text_replace(list_link, "index.html", "index_1.html");
  const int u = text_find_last(link, "_");
  if (u < 0) return link_for_page(link, page_rule::underscore, number);
  return number == "1" ? text_left(link, u - 1) + ".html"
                       : text_left(link, u) + std::string(number) + ".html";
}

void qishu_works_jump(ChannelStep& step, const StepInput& in) {
  novel_page_jump(step, in, qishu_works_jump_link);
}

// The user counts result pages from 1, the address from 0.
void qishu_search_jump(ChannelStep& step, const StepInput& in) {
  jump_to_page(step, in, page_rule::equals, 1);
}

std::string qishu_result_link(std::string_view link, std::string_view site_label,
                              std::string_view mirror_label) {
  if (mirror_label.empty()) return std::string(link);
  return text_replace(link, std::string(mirror_label) + ".", std::string(site_label) + ".");
}

Rows qishu_search_rows(std::string_view page, const StepInput&) {
  static const Pattern result("c-title.+?href=\"(.+?)\".+?>(.+?) - ", true);
  // The service marks the words found; the marks never reach a title.
  const std::string text = text_replace(text_replace(page, "<em>", ""), "</em>", "");
  const std::string site_label = read_site_text(site_setting::novel_qishu_label);
  const std::string mirror_label = read_site_text(site_setting::novel_qishu_mirror_label);
  Rows rows;
  for (const Pattern::Groups& m : result.all(text))
    rows.push_back({m[2], "‘8’#$$#【奇书网】!@@!<>{3}[step3]()" +
                              qishu_result_link(m[1], site_label, mirror_label)});
  return rows;
}

Article qishu_introduction_text(std::string_view page) {
  Article article;
  const int at = text_find(page, "class=\"showInfo");
  if (at < 0) return article;
  const int first = at + 17;
  article.body = text_replace(cut_span(page, first, text_find(page, "<a", first)), "<div>", "\r\n");
  return article;
}

void qishu_introduction(ChannelStep& step, const StepInput& in) {
  static constexpr ArticleStep introduction =
      novel_introduction_step(qishu_introduction_text, site_fetch_utf8);
  run_article_step(step, introduction, in);
}

// The work's page, read as GBK, names the e-book's link; the list stays as it is.
void qishu_download(ChannelStep& step, const StepInput& in) {
  const std::optional<std::string> page = fetch_page(step, site_fetch(in));
  if (!page) return;
  ChannelHost* host = step.host();
  if (!step.change_list([&](ListModel& model) { model.page_text = *page; }) || host == nullptr)
    return;
  constexpr std::string_view marker = "downButton\" href='";
  if (!text_contains(*page, marker)) {
    host->message_box({.text = "获取当前电子书下载地址失败。", .title = notice_title});
    return;
  }
  open_site_page(step, site_url(in, text_between(*page, marker, "'")), in.host_key);
}
