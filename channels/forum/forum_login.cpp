// The forum's login: the search area turned into a login form, then the login posted to the
// forum, its answer read, another account logged out on request, and the page shown before
// the login rebuilt as a logged-in page.
#include "channels/forum/forum_channel.h"
#include "channels/forum/forum_steps.h"
#include "channels/frame/channel_step.h"
#include "core/list_entry.h"
#include "core/list_model.h"
#include "core/text.h"

namespace {

constexpr std::string_view logged_in_marker = "{'username':'";
// Each logout leads to one more login request; a forum that never logs out ends the loop.
constexpr int logouts_tried = 3;

void show_login_form(ChannelStep& step) {
  ChannelHost* host = step.host();
  if (host == nullptr) return;
  host->set_text(HostControl::标签2, "输入或选择用户名");
  host->set_text(HostControl::标签3, "密 码");
  host->set_text(HostControl::搜索, "登 录(&L)");
  host->set_enabled(HostControl::标签3, true);
  host->set_enabled(HostControl::超级列表框1, false);
  // The search box offers the saved accounts, the password box the chosen one's password
  // (the author entries make way for the passwords).
  host->load_saved_pairs("qyvt");
  host->set_focus(HostControl::用户名);
}

HostBox warning(std::string_view text, std::string_view title = notice_title) {
  return {.text = text, .title = title};
}

// The logout link of the forum's home page: the last href before the first "退出" link.
std::string logout_path(std::string_view page) {
  const int logout = text_find(page, ">退出</a>");
  if (logout < 0) return {};
  const int href = text_find_last(page, "href=", logout);
  if (href < 0) return {};
  const int quote = text_find(page, "\"", href);
  if (quote < 0 || quote > logout) return {};
  return text_replace(text_between(page, "", "\"", quote + 1), "&amp;", "&");
}

// The page before the login, fetched afresh and shown as its step cuts it; a temporary
// level gives it row 0 and goes again.
void rebuild_page_before(ChannelStep& step, const StepInput& in) {
  std::string entry, name;
  if (!step.change_list([&](ListModel& model) {
        if (model.history.empty()) return;
        // The level's entry as paging last left it.
        if (!model.last_list_link.empty()) model.history.top().entry = model.last_list_link;
        entry = model.history.top().entry;
        name = model.history.top().display_name;
        // The login's form data (with the password) is no part of the level.
        model.history.push({"$111${1}[dengluzhanghao]()", {}, 0, in.display_name});
      }))
    return;
  if (entry.empty()) return;
  Fetch fetch;
  fetch.url = entry_url(entry);
  if (!text_contains(fetch.url, "://")) fetch.url = forum_base(in) + fetch.url;
  const std::optional<std::string> page = fetch_page(step, fetch);
  if (!page) return;
  if (!step.change_list([&](ListModel& model) {
        const int d = model.history.depth() - 1;
        if (d >= 1) model.history.at(d).page_text = *page;
        model.current_entry = entry;
        model.page_text = *page;
      }))
    return;
  run_forum_within(step, channel_mode::back, entry, name, *page);
}

void send_login(ChannelStep& step, const StepInput& in) {
  ChannelHost* host = step.host();
  if (host == nullptr) return;
  const std::string base = forum_base(in);
  const std::string& name = in.display_name;
  for (int logouts = 0;; ++logouts) {
    Fetch post;
    post.url = base + "member.php";
    post.method = "POST";
    post.body = entry_url(in.entry);
    // Without a base address the login fails as its request would.
    std::optional<std::string> answer = std::string();
    if (!base.empty()) answer = fetch_page(step, post);
    if (!answer) return;

    if (text_contains(*answer, logged_in_marker)) {
      const std::string logged_in = text_between(*answer, logged_in_marker, "','");
      if (logged_in == name) {
        host->message_box(warning("相同账号已经登录。"));
        return;
      }
      if (logouts == logouts_tried) break;
      const std::string question = "程序检测到用户名为“" + logged_in +
                                   "”的账号已经登录，要想登录其他账号必须先注销此账号。\r\n"
                                   "是否现在注销？";
      if (host->message_box({.text = question,
                             .title = "账号登录：",
                             .icon = HostBox::Icon::question,
                             .buttons = HostBox::Buttons::yes_no,
                             .default_button = 2}) != box_yes)
        return;
      Fetch home;
      home.url = base;
      const std::optional<std::string> page = fetch_page(step, home);
      if (!page) return;
      Fetch logout;
      logout.url = base + logout_path(*page);
      if (!fetch_page(step, logout)) return;
      continue;
    }
    if (text_contains(*answer, "<root><![CDATA[登录")) {
      const int at = text_find(*answer, "登录");
      const std::string refusal = text_between(*answer, "", "<script", at) + "。";
      host->message_box(warning(refusal, "Tessarin提醒您:"));
      return;
    }
    if (text_contains(*answer, "<root><![CDATA[<")) {
      // The account is stored now that the forum took it, and only by a step still running.
      if (!step.change_list([host](ListModel&) { host->forum_login_accepted(); })) return;
      host->message_box({.text = "登录成功！\r\n点击“确定”后将为您跳转到登录前页面。",
                         .title = "恭喜您：",
                         .icon = HostBox::Icon::information});
      rebuild_page_before(step, in);
      return;
    }
    break;
  }
  host->message_box(warning("登录当前账号失败。"));
}

}  // namespace

void forum_login(ChannelStep& step, const StepInput& in) {
  if (in.mode == channel_mode::open)
    show_login_form(step);
  else
    send_login(step, in);
}
