// The forum's frame pieces and its first lists: the main menu, the sections menu, the thread
// list of one section with its post row, the paging rows, the page jump and the home page.
#include "channels/forum/forum_channel.h"
#include "channels/forum/forum_steps.h"
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/frame/fetch.h"
#include "core/html_text.h"
#include "core/list_entry.h"
#include "core/list_model.h"
#include "core/text.h"

namespace {

// login_form_hash uses this link both as the sign of a logged-in page and as the end of the hash.
constexpr std::string_view logout_marker = "\">退出</a>";
// The single-byte and the two-byte characters that mark a ListEntry's fields.
constexpr std::string_view entry_marks = "[](){}<>!@#$%";
// entry_field compares these with two-byte slices, so each must be two bytes long in the program's
// text encoding.
constexpr std::string_view entry_wide_marks[] = {"‘", "’", "【", "】", "￥"};

// Just after the first marker; 0 when it is missing.
int end_of(std::string_view text, std::string_view marker, int start = 1) {
  // Positions count from 1, so 0 is free to mean a miss; a marker of 4 bytes found at 5 gives 9.
  const int at = text_find(text, marker, start);
  return at < 0 ? 0 : at + static_cast<int>(marker.size());
}

constexpr Column one_column[] = {{"", 100}};
// The columns after 主题 show the cells of section_rows in the same order: author, views, replies,
// abstract, post time. Change both together.
constexpr Column section_columns[] = {{"主题", 300}, {"作者", 120}, {"点击", 90},
                                      {"回复", 90},  {"摘要", 600}, {"发表时间", 120}};

Rows main_menu_rows(std::string_view, const StepInput& in) {
  return {{"版块", "$111${1}[bankuai]()", {}, {}},
          {"最新", "$111${1}[remen]()", {}, {}},
          {"我的", "{1}[wode]()" + forum_base(in) + "forum.php?mod=guide&view=my", {}, {}}};
}
std::string no_page(const StepInput&) {
  return {};
}

constexpr MenuCaption singer_caption[] = {{ListMenuItem::singer, "当前作者的全部帖子(&T)"}};

constexpr ListStep main_menu{
    .columns = one_column,
    .header = Header::hidden,
    .controls = {.main_list = Switch::on, .search_site = Switch::off},
    .verb = "打开",
    .captions = singer_caption,
    .menu_before = forum_menu::menu_hidden,
    .menu_after = forum_menu::delete_hidden,
    .source = no_page,
    .parse = main_menu_rows,
    .ending = Ending::mode2_only,
};

constexpr ListStep section_list =
    forum_thread_list(section_columns, "<h3><a ", "获取“晴砚论坛”版块数据失败。");

}  // namespace

// The slash is added here, so paths are appended without one. An empty host gives an empty base,
// by which send_login knows to make no request.
std::string forum_base(const StepInput& in) {
  return in.host.empty() ? std::string() : in.host + "/";
}

Fetch forum_fetch(const StepInput& in) {
  Fetch fetch = entry_fetch(in);
  // An address with a scheme is taken as it stands; only a relative one gets the base in front.
  if (!text_contains(fetch.url, "://")) fetch.url = forum_base(in) + fetch.url;
  return fetch;
}

std::string entry_field(std::string_view page_text) {
  std::string kept;
  kept.reserve(page_text.size());
  for (size_t i = 0; i < page_text.size(); ++i) {
    // The second byte of a two-byte character can have the value of a mark such as [ or {, so the
    // pair is tested and kept as a whole. A lone lead byte at the end is treated as a single byte.
    if (is_lead_byte(page_text[i]) && i + 1 < page_text.size()) {
      const std::string_view pair = page_text.substr(i, 2);
      bool mark = false;
      for (std::string_view wide : entry_wide_marks) mark = mark || pair == wide;
      if (!mark) kept.append(pair);
      ++i;
    } else if (entry_marks.find(page_text[i]) == std::string_view::npos) {
      kept += page_text[i];
    }
  }
  return kept;
}

// Author and time are stripped of marks so that they cannot break the entry's fields; the address
// goes in unchanged. The page part at the end gives forum_page_jump something to replace.
std::string thread_entry(std::string_view author, std::string_view post_time,
                         std::string_view address) {
  return "‘11’【晴砚论坛】<" + entry_field(author) + ">!@@!#%" + entry_field(post_time) +
         "%#{1}[tiezi](-1)" + std::string(address) + "&page=1";
}

std::string login_form_hash(std::string_view page) {
  const int logout = text_find(page, logout_marker);
  if (logout < 0) return {};
  constexpr std::string_view key = "formhash=";
  const int hash = text_find_last(page, key, logout - static_cast<int>(key.size()));
  if (hash < 0) return {};
  // The key stays in the result, ready for the form data: with the key at 30 and the link at 47,
  // these are the 17 bytes of formhash= and 8 more characters.
  return text_mid(page, hash, logout - hash);
}

// With a null next_entry the next page is worked out from the link, provided the page has a next
// link of its own. A given entry is used as it is, and an empty one means no next page.
void append_forum_paging(Rows& rows, std::string_view page, std::string_view link,
                         std::string_view jump_text, const std::string* next_entry) {
  const std::string name(page_row_name);
  const int equals = text_find_last(link, "=");
  // For a link ending in page=3 the number is 3 and the head ends in page=, so the rows lead to
  // pages 4 and 2.
  const double number = equals < 0 ? 0 : number_of(text_mid(link, equals + 1));
  const std::string head = equals < 0 ? std::string(link) : text_left(link, equals);
  if (next_entry != nullptr) {
    if (!next_entry->empty()) rows.push_back({name, *next_entry, "下一页", {}});
  } else if (text_contains(page, ">下一页</a>")) {
    rows.push_back({name, head + number_text(number + 1), "下一页", {}});
  }
  // Page 2 gives 0 and gets a previous row; page 1 gives -1 and gets none.
  if (number_at_least(number - 2, 0))
    rows.push_back({name, head + number_text(number - 1), "上一页", {}});
  if (!rows.empty() && rows.back().name == name)
    rows.push_back({name, "{1}[step31]()fanyezhuanyong", std::string(jump_text), {}});
}

std::string author_entry(std::string_view user_id) {
  return "{1}[zuozhezhuti]()" + entry_field(user_id);
}

void run_forum_list(ChannelStep& step, const ListStep& def, const StepInput& in, ForumListCut cut) {
  std::optional<ListPage> read = read_step_page(step, in, def.address ? def.address : forum_fetch);
  if (!read) return;
  const std::string& text = read->text;
  CutPage page;
  if (read->fetched) page.fetched = text;
  ForumListPage list;
  // An empty marker accepts any page. A page without its marker is not cut, and show_page gets
  // found as false with no rows.
  page.found = def.marker.empty() || text_contains(text, def.marker);
  if (page.found) {
    list = cut(text, in);
    page.rows = std::move(list.rows);
  }
  show_page(step, def, page);
}

// The piece starts inside the link's title attribute, where T, 12人围观, 3次回复, 作者：A and S follow one
// another, parted by non-breaking spaces, up to the closing quotation mark. That gives title T,
// views 12, replies 3 and abstract S. The author's name and id come from the profile link instead,
// and stay empty without one.
ThreadFields thread_fields(std::string_view piece) {
  ThreadFields f;
  if (text_contains(piece, "<em><span class=\"xi1\"><span title=\""))
    f.post_time = text_between(piece, "<em><span class=\"xi1\"><span title=\"", "\"");
  else if (text_contains(piece, "<em><span><span title=\""))
    f.post_time = text_between(piece, "<em><span><span title=\"", "\"");
  else
    f.post_time = text_between(piece, "<em><span>", "</span>");
  f.title = text_before(piece, "&nbsp;");
  const int id_at = end_of(piece, "home.php?mod=space&amp;uid=");
  if (id_at > 0) {
    f.author_id = text_between(piece, "", "\"", id_at);
    f.author = text_between(piece, "\">", "</a>", id_at);
  }
  f.path = text_replace(text_between(piece, "href=\"", "\""), "amp;", "");
  f.views = text_between(piece, "&nbsp;", "人围观&nbsp;");
  const int views_end = end_of(piece, "人围观&nbsp;");
  if (views_end > 0) f.replies = text_between(piece, "", "次回复&nbsp;", views_end);
  const int author_field = end_of(piece, "&nbsp;作者：");
  if (author_field > 0) f.abstract = text_between(piece, "&nbsp;", "\"", author_field);
  return f;
}

ForumListPage section_rows(std::string_view page, const StepInput& in) {
  ForumListPage list;
  const std::string base = forum_base(in);
  for (std::string_view piece : pieces_after(page, "<h3><a accesskey=\"x\" title=\"")) {
    ThreadFields f = thread_fields(piece);
    if (!cut_gives_row(f.title, f.path)) continue;
    html_to_text(f.abstract, 0);
    list.rows.push_back({f.title,
                         thread_entry(f.author, f.post_time, base + f.path),
                         {},
                         {f.author, f.views, f.replies, f.abstract, f.post_time},
                         {{forum_author_entries, author_entry(f.author_id)}}});
  }

  // The post row goes first, with an empty author entry.
  Row post{std::string(page_row_name), "$111${1}[dengluzhanghao]()", "登录后在本版块发帖", {}};
  // Without a hash the page counts as logged out, and the row keeps leading to the login form.
  if (const std::string hash = login_form_hash(page); !hash.empty()) {
    const std::string last_time = text_between(page, "lasttime = ", ";var");
    const int fid = text_find(in.entry, "&fid=");
    const int fid_end = fid < 0 ? -1 : text_find(in.entry, "&", fid + 1);
    // From &fid=12&page=1 this takes fid=12, without the leading &, which the form data below adds
    // itself.
    const std::string section = cut_span(in.entry, fid + 1, fid_end);
    post.shown = "在本版块发帖";
    post.entry = "$111${1}[fabiaozhuti]()mod=post&action=newthread&" + section + "&" +
                 entry_field(hash) + "&posttime=" + entry_field(last_time) +
                 "&topicsubmit=yes&wysiwyg=1";
  }
  list.rows.insert(list.rows.begin(), std::move(post));
  append_forum_paging(list.rows, page, in.entry);
  return list;
}

void forum_main_menu(ChannelStep& step, const StepInput& in) {
  // The login form changes this button's caption, so the main menu sets it back.
  if (ChannelHost* host = step.host()) host->set_text(HostControl::搜索, "搜 索");
  run_list_step(step, main_menu, in);
}

void forum_sections_menu(ChannelStep& step, const StepInput& in) {
  show_menu_items(step, forum_menu::menu_hidden);
  show_static_menu_page(step, in, "‘11’{1}[bankuaixiangmu]()");
}

void forum_section_list(ChannelStep& step, const StepInput& in) {
  run_forum_list(step, section_list, in, section_rows);
}

void forum_page_jump(ChannelStep& step, const StepInput& in) {
  bool jumps = false;
  const bool changed = step.change_list([&](ListModel& model) {
    const std::string& link = model.last_list_link;
    const int at = text_find_last(link, "&page=");
    // A list without a page part builds no entry that a step would take.
    jumps = at > 0;
    // The text up to and including the & is kept, so &page=3 with page 7 asked for becomes
    // &page=7; whatever followed the old number is dropped.
    if (jumps) model.current_entry = text_left(link, at) + "page=" + in.page_number;
  });
  // The follow-up opens the entry just set, so it starts only when the change went through.
  if (changed && jumps) step.start_follow_up(category::forum, channel_mode::open);
}

void forum_home_page(ChannelStep& step, const StepInput& in) {
  open_site_page(step, forum_base(in), in.host_key);
}

namespace {

// A run of the forum's routine inside another step: its own start, the outer step's
// hand-overs, events, follow-ups and end.
class InnerStep : public ChannelStep {
 public:
  InnerStep(ChannelStep& outer, Start start) : ChannelStep(std::move(start)), outer_(outer) {}
  bool ended() const override { return outer_.ended(); }
  bool send_feedback_event(int label, int value) override {
    return outer_.send_feedback_event(label, value);
  }
  bool start_follow_up(int category, int mode) override {
    return outer_.start_follow_up(category, mode);
  }

 protected:
  bool hand_over(const std::function<void(ListModel&)>& change) override {
    return outer_.change_list(change);
  }

 private:
  ChannelStep& outer_;
};

}  // namespace

// Runs the forum's routine on the entry and page text given, instead of the list's current ones,
// before it returns. rebuild_page_before calls it with the back mode to have a page it already
// fetched cut and shown. False means that the outer step ended before or during the run.
bool run_forum_within(ChannelStep& step, int mode, std::string entry, std::string display_name,
                      std::string page_text) {
  if (step.ended()) return false;
  InnerStep inner(step, {.mode = mode,
                         .entry = std::move(entry),
                         .display_name = std::move(display_name),
                         .page_text = std::move(page_text),
                         .page_number = step.page_number(),
                         .selection = -1,
                         .host = step.host()});
  forum_channel(inner);
  inner.flush();
  return !step.ended();
}
