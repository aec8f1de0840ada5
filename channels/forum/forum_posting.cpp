// The forum's posts: a new thread in a section, a reply to a thread and a reply to a floor,
// each written in the post editor, sent to the forum, and followed by the list where the
// post can be seen.
#include "channels/forum/forum_steps.h"
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "core/item_state.h"
#include "core/list_entry.h"
#include "core/list_model.h"
#include "core/settings.h"
#include "core/text.h"
#include "core/url.h"
#include "output/post_editor_window.h"
#include "userlists/list_rows.h"
#include "userlists/positions.h"
#include "userlists/recent_lists.h"

namespace {

constexpr int recent_view = 101;

enum class PostKind { new_thread, reply, floor_reply };

struct EditorSetup {
  std::string_view caption_head;
  std::string_view body_caption;
  std::string_view send_caption;
};
constexpr EditorSetup new_thread_setup{"发表主题_", "正文(Ctrl+Enter发表)", "发表(&S)"};
constexpr EditorSetup reply_setup{"回复主题_", "正文(Ctrl+Enter回复)", "回复(&H)"};
constexpr EditorSetup floor_setup{"回复楼层_", "正文(Ctrl+Enter回复)", "回复(&H)"};

const EditorSetup& setup_of(PostKind kind) {
  switch (kind) {
    case PostKind::new_thread:
      return new_thread_setup;
    case PostKind::reply:
      return reply_setup;
    case PostKind::floor_reply:
      break;
  }
  return floor_setup;
}

// The text after the first "&fid=" or "&tid=" of a text up to the next "&", with the key
// ("tid=88"); empty without it.
std::string field_of(std::string_view text, std::string_view key) {
  const int at = text_find(text, "&" + std::string(key) + "=");
  if (at < 0) return {};
  return entry_field(cut_span(text, at + 1, text_find(text, "&", at + 1)));
}

// "\r\n来源：[url=" home "]Tessarin[/url]", the program's home page under [hosts] site;
// while that is empty the source stands without a link, which would lead nowhere.
std::string signature_line() {
  const SiteHost home = site_host(site_setting::site);
  if (home.empty()) return "\r\n来源：Tessarin";
  return "\r\n来源：[url=" + home + "]Tessarin[/url]";
}

// Opens the editor set up for the kind of post, over the list and history as they are.
void open_editor(ChannelStep& step, const StepInput& in, PostKind kind, std::string kept_form) {
  ChannelHost* host = step.host();
  if (host == nullptr) return;
  step.change_list([&](ListModel& model) {
    const std::string thread_title =
        model.history.empty() ? std::string() : model.history.top().display_name;
    PostEditorWindow* editor = host->open_post_editor();
    if (editor == nullptr) return;
    const EditorSetup& setup = setup_of(kind);
    std::string caption(setup.caption_head);
    if (kind == PostKind::floor_reply) caption += in.display_name + "_";
    editor->window.set_caption(caption + thread_title + " - 晴砚论坛");
    for (platform::ui::Control* c : std::initializer_list<platform::ui::Control*>{
             &editor->表情组合框, &editor->表情标签, &editor->添加表情按钮})
      c->set_visible(false);
    if (kind == PostKind::new_thread) {
      editor->标题标签.set_caption("帖子标题");
    } else {
      editor->标题编辑框.set_visible(false);
      editor->标题标签.set_visible(false);
    }
    editor->正文标签.set_caption(setup.body_caption);
    editor->添加链接按钮.set_caption("插入链接(&L)");
    editor->添加音乐.set_caption("插入音乐(&M)");
    editor->发送按钮.set_caption(setup.send_caption);
    editor->选择框1.set_caption("不显示来源(&N)");
    editor->kept_form = std::move(kept_form);
    (kind == PostKind::new_thread ? editor->标题编辑框 : editor->正文编辑框).set_focus();
  });
}

// A thread page's recording after a reply: the row, the recent list and the favourites.
void record_reply_place(ChannelStep& step, ChannelHost& host) {
  ItemState items;
  std::string link;
  if (!step.change_list([&](ListModel& model) {
        ItemState& state = host.item_state();
        state.item_row_text = std::to_string(model.view().selected_row());
        if (host.value(HostControl::检索框) == recent_view && !model.history.empty())
          model.history.top().selection = 0;
        if (!model.history.empty()) {
          link = model.history.top().entry;
          state.opened_item_line = model.history.top().display_name + "，" + link;
        }
        items = state;
      }))
    return;
  record_recent_audio_or_forum(items, item_kind::opened);
  NoRows none;
  std::string unused;
  ListPlace place{link, unused, none};
  forum_bookmark(items, place, 3);
  step.change_list([&](ListModel&) {
    host.item_state().access_time_text = items.access_time_text;
    host.set_focus(HostControl::超级列表框1);
  });
}

void after_new_thread(ChannelStep& step, ChannelHost& host, const std::string& kept_title) {
  std::string section;
  if (!step.change_list([&](ListModel& model) {
        if (PostEditorWindow* editor = host.post_editor()) editor->close_after_post();
        if (!model.history.empty()) section = field_of(model.history.top().entry, "fid");
      }))
    return;
  // The section's first page, fetched afresh in place of the list the post was written on.
  if (!run_forum_within(
          step, channel_mode::open,
          "‘11’{1}[bankuaixiangmu]()forum.php?mod=forumdisplay&" + section + "&page=1",
          std::string(page_row_name), {}))
    return;
  step.change_list([&](ListModel& model) {
    const std::vector<std::string> names = model.row_names();
    int row = -1;
    for (size_t r = 0; r < names.size() && row < 0; ++r)
      if (names[r] == kept_title) row = static_cast<int>(r);
    model.view().select_row(row);
    host.set_focus(HostControl::超级列表框1);
  });
}

void after_reply(ChannelStep& step, ChannelHost& host, const std::string& answer) {
  const int answer_pieces = text_count(answer, "<h2>\r\n") + 1;
  std::string link, name;
  if (!step.change_list([&](ListModel& model) {
        link = model.last_list_link;
        const int d = model.history.depth();
        // The page's pieces without the leading empty element: the head and the floors.
        const int page_pieces = static_cast<int>(host.row_array(forum_pieces).size()) - 1;
        if (page_pieces >= answer_pieces) {
          // The answer holds no more floors than the page: the reply went to the next page.
          const int equals = text_find_last(link, "=");
          const double number = equals < 0 ? 0 : number_of(text_mid(link, equals + 1));
          link = text_left(link, equals) + number_text(number + 1);
          model.last_list_link = link;
          if (d >= 1) model.history.at(d).entry = link;
        }
        if (d >= 1) name = model.history.at(d).display_name;
        model.history.push({"", {}, answer_pieces - 2, ""});
        if (PostEditorWindow* editor = host.post_editor()) editor->close_after_post();
        model.current_entry = link;
        model.page_text = answer;
      }))
    return;
  if (!run_forum_within(step, channel_mode::back, link, name, answer)) return;
  record_reply_place(step, host);
}

void send_post(ChannelStep& step, const StepInput& in, PostKind kind) {
  ChannelHost* host = step.host();
  if (host == nullptr) return;
  std::string title, message, kept_form;
  bool signed_off = false, open = false;
  if (!step.change_list([&](ListModel&) {
        PostEditorWindow* editor = host->post_editor();
        open = editor != nullptr;
        if (!open) return;
        title = editor->标题编辑框.text();
        message = editor->正文编辑框.text();
        signed_off = editor->选择框1.checked();
        kept_form = editor->kept_form;
      }) ||
      !open)
    return;
  if (!signed_off) message += signature_line();
  std::string form = kind == PostKind::floor_reply ? kept_form : entry_url(in.entry);
  if (kind == PostKind::new_thread) form += "&subject=" + url_encode_alnum(title);
  form += "&message=" + url_encode_alnum(message);

  const std::string base = forum_base(in);
  Fetch post;
  post.url = base + "forum.php";
  post.method = "POST";
  post.body = std::move(form);
  std::optional<std::string> answer = std::string();
  if (!base.empty()) answer = fetch_page(step, post);
  if (!answer) return;
  if (!step.change_list([&](ListModel& model) { model.page_text = *answer; })) return;

  const bool new_thread = kind == PostKind::new_thread;
  if (!text_contains(*answer, new_thread ? "<h2>\r\n楼主" : "<h2>\r\n")) {
    step.change_list([&](ListModel&) {
      if (PostEditorWindow* editor = host->post_editor()) editor->make_usable_again(new_thread);
    });
    host->message_box({.text = new_thread ? "发表失败。" : "回复失败。",
                       .title = "Tessarin提醒您",
                       .owned = false});
    return;
  }
  if (new_thread) {
    host->message_box({.text = "发表成功!\r\n点击“确定”后将为您刷新并跳转到发帖前页面。",
                       .title = "恭喜您：",
                       .icon = HostBox::Icon::information,
                       .owned = false});
    after_new_thread(step, *host, title);
  } else {
    host->message_box({.text = "回复成功!\r\n点击“确定”后将为您跳转到所回帖子页面。",
                       .title = "恭喜您：",
                       .icon = HostBox::Icon::information,
                       .owned = false});
    after_reply(step, *host, *answer);
  }
}

}  // namespace

void forum_new_thread(ChannelStep& step, const StepInput& in) {
  if (in.mode == channel_mode::open)
    open_editor(step, in, PostKind::new_thread, {});
  else
    send_post(step, in, PostKind::new_thread);
}

void forum_reply(ChannelStep& step, const StepInput& in) {
  if (in.mode == channel_mode::open)
    open_editor(step, in, PostKind::reply, {});
  else
    send_post(step, in, PostKind::reply);
}

void forum_floor_reply(ChannelStep& step, const StepInput& in) {
  if (in.mode != channel_mode::open) {
    send_post(step, in, PostKind::floor_reply);
    return;
  }
  ChannelHost* host = step.host();
  if (host == nullptr) return;
  // The login is judged from the head of the page on show.
  std::string head, link;
  if (!step.change_list([&](ListModel& model) {
        const std::vector<std::string>& pieces = host->row_array(forum_pieces);
        if (pieces.size() > 1) head = pieces[1];
        link = model.last_list_link;
      }))
    return;
  const std::string hash = login_form_hash(head);
  if (hash.empty()) {
    host->message_box(
        {.text = "请登录后在回复。\r\n点击“确定”后将为您跳转到登陆页面。", .title = notice_title});
    constexpr std::string_view login = "{1}[dengluzhanghao]()";
    if (!step.change_list([&](ListModel& model) { model.current_entry = login; })) return;
    run_forum_within(step, channel_mode::open, std::string(login), in.display_name, in.page_text);
    return;
  }
  // The quote of the floor whose HTML ends the entry; none without its marker.
  const std::string quote = text_between(in.entry, ":qyvt_cf('", "');");
  open_editor(step, in, PostKind::floor_reply,
              "mod=post&action=reply&replysubmit=yes&infloat=yes&handlekey=fastpost&" +
                  field_of(link, "tid") + "&" + entry_field(hash) +
                  "&usesig=1&subject=" + url_encode_alnum(quote));
}
