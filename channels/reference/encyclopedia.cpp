#include "channels/reference/encyclopedia.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "channels/frame/channel_host.h"
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/frame/pattern.h"
#include "channels/reference/query_frame.h"
#include "core/html_text.h"
#include "core/list_entry.h"
#include "core/list_model.h"
#include "core/text.h"

namespace {

constexpr std::string_view site_name = "百度百科";
constexpr std::string_view article_failed = "获取“百度百科”词条数据失败。";
constexpr std::string_view text_failed = "获取当前词条正文失败。";
constexpr std::string_view summary_head = "headline-content\">百科名片</span></h2>";
constexpr std::string_view whole_head = "headline-content\">词条全文</span></h2>";

void setup(ChannelStep& step, const StepInput&) {
  ChannelHost* host = step.host();
  if (host == nullptr) return;
  clear_list(step);
  set_choices(*host, {"进入词条", "搜索词条"}, 1, "查询方式");
  host->set_text(HostControl::搜索, "查询(&Q)");
  host->set_text(HostControl::标签2, "输入查询内容");
  set_enabled(*host, search_controls, true);
  host->set_menu_caption(ListMenuItem::open_with, "阅读方式(&H)");
  host->show_menu_item(ListMenuItem::details, false);
  host->show_menu_item(ListMenuItem::copy_title, false);
  host->load_search_history("baike");
}

// The site's pages are UTF-8.
Fetch utf8_fetch(const StepInput& in) {
  Fetch fetch = entry_fetch(in);
  fetch.charset = Charset::utf8;
  return fetch;
}

// Search results.

const Pattern& result_pattern() {
  static const Pattern pattern(
      "result-title\" href=\"(.+?)\".+?>(.+?)_百度百科</a>.+?result-summary\">(.+?)</p>.+?"
      "result-date\">(.+?)</span>");
  return pattern;
}

std::string without_emphasis(std::string_view page) {
  return text_replace(text_replace(page, "<em>", ""), "</em>", "");
}

Rows parse_results(std::string_view page, const StepInput&) {
  Rows rows;
  for (const Pattern::Groups& g : result_pattern().all(without_emphasis(page)))
    rows.push_back({g[2], "‘9’{1}[step3]()" + g[1], {}, {g[3], g[4]}});
  return rows;
}

PageLinks result_pages(std::string_view page, const StepInput& in) {
  const bool full = result_pattern().all(without_emphasis(page)).size() == 10;
  return page_links(in.entry, page_rule::equals, full, 10, 0);
}

constexpr Column result_columns[] = {{"标题", 360}, {"摘要", 1000}, {"编辑时间", 200}};
constexpr MenuShown result_menu_before[] = {{ListMenuItem::open_with, false},
                                            {ListMenuItem::ctrl_enter, false}};
constexpr MenuShown copy_url_shown[] = {{ListMenuItem::copy_url, true}};
constexpr ListStep search_results{
    .columns = result_columns,
    .header = Header::shown,
    .controls = {.main_list = Switch::on},
    .verb = "打开",
    .menu_before = result_menu_before,
    .menu_after = copy_url_shown,
    .address = utf8_fetch,
    .parse = parse_results,
    .paging = result_pages,
    .jump_label = "step11",
    .message = no_search_result,
    .found_focus = Focus::main_list,
    .empty_focus = Focus::search_box,
};

// Articles and meanings.

constexpr Column article_columns[] = {{"", 360}};
constexpr MenuShown meanings_menu[] = {{ListMenuItem::open_with, false},
                                       {ListMenuItem::ctrl_enter, false},
                                       {ListMenuItem::copy_url, true}};
constexpr MenuShown article_menu[] = {{ListMenuItem::open_with, true},
                                      {ListMenuItem::copy_url, true},
                                      {ListMenuItem::ctrl_enter, true}};
constexpr ListStep meanings_list{.columns = article_columns,
                                 .header = Header::hidden,
                                 .controls = {.main_list = Switch::on},
                                 .verb = "打开",
                                 .menu_before = meanings_menu,
                                 .found_focus = Focus::main_list};
constexpr ListStep article_list{.columns = article_columns,
                                .header = Header::hidden,
                                .controls = {.main_list = Switch::on},
                                .verb = "阅读",
                                .menu_before = article_menu,
                                .message = article_failed,
                                .found_focus = Focus::main_list,
                                .empty_focus = Focus::search_box};
// An article of one meaning sends no focus event and leaves the list's state alone.
constexpr ListStep meaning_article_list{.columns = article_columns,
                                        .header = Header::hidden,
                                        .verb = "阅读",
                                        .menu_before = article_menu,
                                        .message = article_failed};

Rows meaning_rows(std::string_view page, const StepInput& in) {
  Rows rows;
  for (std::string_view piece : pieces_after(page, "href=\"/subview/")) {
    const std::string name = text_replace(text_between(piece, "\">", "</a>"), "&nbsp;", " ");
    rows.push_back(
        {name, "‘9’{1}[step4]()" + site_address(in, "/subview/") + text_before(piece, "\"")});
  }
  return rows;
}

// The rows of an article: its sections, the whole article, and from a search the other
// meanings of its word.
Rows article_rows(std::string_view page, const std::vector<std::string>& sections,
                  const StepInput& in, std::string_view reader_title, bool from_meaning) {
  Rows rows;
  const std::string address = entry_url(in.entry);
  for (size_t i = 1; i < sections.size(); ++i) {
    const std::string title = section_title(sections[i]);
    const std::string name =
        from_meaning ? in.display_name + "_" + title : title + "_" + std::string(reader_title);
    rows.push_back({name, "‘9’$111${1}[step8](fenlei)" + address, title});
  }
  if (rows.size() >= 2)
    rows.push_back(
        {in.display_name + "_全文", "‘9’$111${1}[step8](quanwen)" + address, "词条全文"});
  if (from_meaning) return rows;
  constexpr std::string_view others = "义项</a>上选择浏览（<a href=";
  const int at = text_find(page, others);
  if (at > 0) {
    const int quote = at + static_cast<int>(others.size());
    std::string path;
    if (text_mid(page, quote, 1) == "\"") path = text_before(text_mid(page, quote + 1), "\"");
    if (path.empty()) path = "/view/" + text_between(page, "href='/subview/", "/") + ".htm?force=1";
    rows.push_back({std::string(special_row_name), "{1}[step3]()" + site_address(in, path),
                    "当前多义词全部义项"});
  }
  return rows;
}

void article(ChannelStep& step, const StepInput& in, bool from_meaning) {
  std::optional<ListPage> read = read_step_page(step, in, utf8_fetch);
  if (!read) return;
  const std::string& page = read->text;
  CutPage cut;
  if (read->fetched) cut.fetched = page;
  const ListStep* def = from_meaning ? &meaning_article_list : &article_list;
  std::vector<std::string> sections;
  std::string title;
  if (!text_contains(page, "</h1")) {
    cut.found = false;
  } else if (!from_meaning && text_contains(page, "这是一个<a href=")) {
    def = &meanings_list;
    cut.rows = meaning_rows(page, in);
  } else {
    if (!from_meaning) title = text_between(page, "<title>", "_");
    sections = article_sections(page);
    cut.rows = article_rows(page, sections, in, title, from_meaning);
  }
  if (!show_page(step, *def, cut) || def == &meanings_list || !cut.found) return;
  ChannelHost* host = step.host();
  if (host == nullptr) return;
  step.change_list([&](ListModel&) {
    host->row_array(RowArray::side_entries) = std::move(sections);
    if (!from_meaning) host->host_text(HostText::reader_title) = title;
  });
}

void article_or_meanings(ChannelStep& step, const StepInput& in) {
  article(step, in, false);
}
void meaning_article(ChannelStep& step, const StepInput& in) {
  article(step, in, true);
}

// Sections as text.

}  // namespace

namespace {

constexpr std::string_view note_open = "<sup>";
constexpr std::string_view note_close = "</sup";
constexpr int most_notes = 10000;

// The rounds as they read: the first note, from "<sup>" up to the "</sup" after it, removed
// wherever its text stands, again and again.
std::string without_footnotes_by_rounds(std::string text) {
  for (int i = 0; i < most_notes; ++i) {
    const int at = text_find(text, note_open);
    if (at < 1) break;
    const int end = text_find(text, note_close, at);
    const std::string note = end > 0 ? text_mid(text, at, end - at) : text_mid(text, at);
    text = text_replace(text, note, "");
  }
  return text;
}

// The notes met so far, in a table keyed by a hash of their bytes. A hash of a text's
// beginning grows byte by byte, so every note that begins a text is found in one walk along
// it, looked up only at the lengths some note has.
class MetNotes {
 public:
  explicit MetNotes(std::string_view text) : text_(text), slots_(256) {}
  int size() const { return static_cast<int>(notes_.size()); }
  // A note of the text, not met before.
  void add(std::string_view note) {
    if ((notes_.size() + 1) * 2 > slots_.size()) grow();
    uint64_t h = hash_basis;
    for (char c : note) h = hash_step(h, c);
    notes_.push_back(
        {static_cast<uint32_t>(note.data() - text_.data()), static_cast<uint32_t>(note.size()), h});
    place(notes_.size() - 1);
    if (lengths_.size() <= note.size()) lengths_.resize(note.size() + 1, 0);
    lengths_[note.size()] = 1;
  }
  // The length of the earliest note met that the text begins with, or 0.
  size_t earliest_prefix(std::string_view text) const {
    const size_t top = std::min(text.size(), lengths_.empty() ? 0 : lengths_.size() - 1);
    const size_t mask = slots_.size() - 1;
    uint64_t h = hash_basis;
    size_t length = 0;
    uint32_t earliest = UINT32_MAX;
    for (size_t k = 0; k < top; ++k) {
      h = hash_step(h, text[k]);
      if (lengths_[k + 1] == 0) continue;
      for (size_t s = slot_of(h, mask); slots_[s] != 0; s = (s + 1) & mask) {
        const uint32_t order = slots_[s] - 1;
        const Note& note = notes_[order];
        if (note.hash == h && note.length == k + 1 && order < earliest &&
            std::memcmp(text_.data() + note.offset, text.data(), k + 1) == 0) {
          earliest = order;
          length = k + 1;
          break;
        }
      }
    }
    return length;
  }

 private:
  struct Note {
    uint32_t offset, length;  // in the text
    uint64_t hash;
  };
  static constexpr uint64_t hash_basis = 0xcbf29ce484222325ULL;
  static uint64_t hash_step(uint64_t h, char c) {
    return (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
  }
  static size_t slot_of(uint64_t h, size_t mask) {
    return static_cast<size_t>((h * 0x9e3779b97f4a7c15ULL) >> 40) & mask;
  }
  void place(size_t order) {
    const size_t mask = slots_.size() - 1;
    size_t s = slot_of(notes_[order].hash, mask);
    while (slots_[s] != 0) s = (s + 1) & mask;
    slots_[s] = static_cast<uint32_t>(order + 1);
  }
  void grow() {
    slots_.assign(slots_.size() * 2, 0);
    for (size_t order = 0; order < notes_.size(); ++order) place(order);
  }
  std::string_view text_;
  std::vector<Note> notes_;  // in the order met
  // 1 + a note's order, 0 when free; a power of two in size, at most half full.
  std::vector<uint32_t> slots_;
  std::vector<unsigned char> lengths_;  // [n]: some note met is n bytes long
};

// The next "<" at or after the character boundary `i` that starts a character, or npos; `i`
// is left on a boundary where the scan stopped. "<" is below 0x80, so it is the second byte
// of a pair exactly when an odd run of lead bytes stands between it and the boundary.
size_t next_tag_start(std::string_view t, size_t& i) {
  while (i < t.size()) {
    const void* hit = std::memchr(t.data() + i, '<', t.size() - i);
    if (hit == nullptr) break;
    const size_t c = static_cast<size_t>(static_cast<const char*>(hit) - t.data());
    size_t run = c;
    while (run > i && is_lead_byte(t[run - 1])) --run;
    i = c + 1;  // after an ASCII "<" or after a pair's second byte, a character starts
    if ((c - run) % 2 == 0) return c;
  }
  i = t.size();
  return std::string_view::npos;
}

}  // namespace

// One pass that leaves what the rounds leave. Round k removes the first "<sup>" left and
// every copy of its note; a note holds no "</sup", so each copy begins at a "<sup>" and is a
// beginning of the text there. Walking the "<sup>"s in order, the earliest note met that
// begins the text at one is what the rounds remove there first; a "<sup>" that no note met
// begins is the next round's first, and its note joins those met. Another "<sup>" before a
// note's "</sup", or a removal that joins text into a marker, makes one round change what a
// later one finds: such a text goes through the rounds themselves. The walk jumps from one
// "<" that starts a character to the next and copies the text between removals as blocks.
std::string without_footnotes(std::string text) {
  const std::string_view t = text;
  MetNotes met(t);
  std::string out;
  size_t done = 0;  // the text before this offset is settled
  // The note from `from` up to `end`; false when the text needs the rounds.
  const auto settle = [&](size_t from, size_t end) {
    const std::string_view note = t.substr(from, end - from);
    size_t removed = met.earliest_prefix(note);
    if (removed == 0 && met.size() < most_notes) {
      removed = note.size();
      met.add(note);
    }
    if (removed == 0) return true;  // past the last round: the note stays
    const std::string_view rest = t.substr(from + removed);
    if (completes_marker(rest, note_open) || completes_marker(rest, note_close)) return false;
    if (out.empty()) out.reserve(t.size());
    out.append(t.substr(done, from - done));
    done = from + removed;
    return true;
  };
  size_t open = std::string_view::npos;  // the "<sup>" whose close is looked for
  for (size_t i = 0, c; (c = next_tag_start(t, i)) != std::string_view::npos;) {
    const std::string_view tag = t.substr(c);
    if (tag.starts_with(note_open)) {
      if (open != std::string_view::npos) return without_footnotes_by_rounds(std::move(text));
      open = c;
      i = c + note_open.size();
    } else if (open != std::string_view::npos && tag.starts_with(note_close)) {
      if (!settle(open, c)) return without_footnotes_by_rounds(std::move(text));
      open = std::string_view::npos;
      i = c + note_close.size();
    }
  }
  if (open != std::string_view::npos && !settle(open, t.size()))
    return without_footnotes_by_rounds(std::move(text));
  if (done == 0) return text;
  out.append(t.substr(done));
  return out;
}

namespace {

// The sections kept for the article on show, and the row selected.
struct Sections {
  std::vector<std::string> list;
  int selected = -1;
};
std::optional<Sections> sections_on_show(ChannelStep& step) {
  ChannelHost* host = step.host();
  if (host == nullptr) return std::nullopt;
  Sections s;
  if (!step.change_list([&](ListModel& model) {
        s.list = host->row_array(RowArray::side_entries);
        s.selected = model.view().selected_row();
      }))
    return std::nullopt;
  return s;
}

std::string title_of(const StepInput& in) {
  return text_replace(in.display_name, ":", "：");
}

// The breaks that the markup of a section makes, then the text without markup, handed on;
// a whole article loses its trailing part from its last empty lines on.
void hand_section_text(ChannelStep& step, const StepInput& in, std::string text, bool whole) {
  text = replace_each(std::move(text), {{"&lt;br&gt;", "\r\n"},
                                        {"<p", "\r\n<"},
                                        {"<br>", "\r\n"},
                                        {"</h3>", "\r\n"},
                                        {"<tr>", "\r\n"}});
  html_to_text(text, 1);
  if (text.empty()) return warn(step, text_failed);
  if (const int end = text_find_last(text, "\r\n\r\n\r\n"); whole && end > 0)
    text = text_left(text, end - 1);
  hand_text(step, title_of(in), text);
}

void one_section(ChannelStep& step, const StepInput& in) {
  const std::optional<Sections> s = sections_on_show(step);
  if (!s) return;
  const size_t element = static_cast<size_t>(s->selected + 1);
  std::string text;
  if (s->selected >= 0 && element < s->list.size()) {
    const std::string& section = s->list[element];
    const int at = text_find(section, "</h");
    if (at > 0) text = text_mid(section, at + 5);
  }
  text = text_replace(text, "<h3", "\r\n  <", true);
  text = replace_each(without_footnotes(std::move(text)), {{"\n", "<br>"}, {"\r", "<br>"}});
  hand_section_text(step, in, std::move(text), false);
}

void whole_article(ChannelStep& step, const StepInput& in) {
  const std::optional<Sections> s = sections_on_show(step);
  if (!s) return;
  std::string text;
  for (size_t i = 1; i < s->list.size(); ++i)
    text += "    " + section_title(s->list[i]) + "\r\n" + text_after(s->list[i], "</h2>") +
            "#huanhang##huanhang#";
  text = text_replace(without_footnotes(std::move(text)), "<h3", "\r\n  <", true);
  hand_section_text(step, in, std::move(text), true);
}

void address_input(ChannelStep& step, const StepInput& in) {
  address_input_step(step, in,
                     {site_name, "输入内容不正确！请输入一个正确的百科地址。", "{1}[step3]()"});
}

}  // namespace

std::vector<std::string> article_sections(std::string page) {
  int tail = text_find(page, "<div class=\"guide-title");
  if (tail < 1) tail = text_find_last(page, "<dt class=\"title");
  page = tail > 0 ? text_left(page, tail - 1) : std::string();
  page = replace_each(std::move(page), {{"<h2 class=\"block-title\">目录", "<h2><span>目录</span>"},
                                        {"<h2 class=\"block-title", "<"},
                                        {"title-text", "headline-content"},
                                        {"lemmaWgt-lemmaSummary", "lemma-summary"}});
  const int summary = text_find(page, "<div class=\"lemma-summary");
  int heading = text_find(page, "<h2><span>目录</span>");
  if (heading < 1) {
    constexpr std::string_view first = "<span class=\"headline-0-content\">";
    const int at = text_find(page, first);
    if (at > 0)
      page = text_left(page, at - 1) + "<h2 class=\"headline-content\">" +
             text_mid(page, at + static_cast<int>(first.size()));
    heading = text_find(page, "<h2 class=");
  }
  if (heading < 1) return {"sss", std::string(whole_head) + text_after(page, "class=\"para\">")};
  std::vector<std::string> sections =
      text_split(page, text_contains(page, "<h2 class=") ? "<h2 class=" : "<h3 class=");
  if (summary > 0 && !sections.empty())
    sections.insert(sections.begin() + 1,
                    std::string(summary_head) + text_mid(page, summary, heading - summary));
  return sections;
}

std::string section_title(std::string_view section) {
  const int at = text_find(section, "headline-content");
  if (at == 2) return text_between(section, "</span>", "</h2>");
  if (at < 1) return {};
  return text_before(text_mid(section, at + 18), "</span>");
}

constinit const StepDef encyclopedia_steps[9] = {
    {.label = "[step1](", .run = setup},
    {.label = "[step2](", .list = &search_results, .ignore_case = true},
    {.label = "[step11]", .run = offset_page_jump},
    {.label = "[step3](", .run = article_or_meanings, .ignore_case = true},
    {.label = "[step4](", .run = meaning_article},
    {.label = "fenlei", .run = one_section},
    {.label = "quanwen", .run = whole_article},
    {.label = "[step201]", .run = address_input},
    {.label = "[step206]", .run = home_page_step},
};
