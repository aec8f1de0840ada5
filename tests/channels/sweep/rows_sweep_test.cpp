// Every list step of the channel table, found through its site's dispatch, cuts pages of its
// channel's fixtures and broken copies of them: a page that ends in the step's marker, one
// whose pieces lack their address marks, one whose pieces lack their titles. No list it
// shows has a row without a title or without an entry, and a list cut from a site's page no
// row without an address, unless the step shows its lines as they stand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "channels/frame/site.h"
#include "core/escapes.h"
#include "core/list_entry.h"
#include "core/text.h"
#include "platform/codepage/codepage.h"
#include "tests/channels/sweep/sweep_run.h"

namespace {

namespace fs = std::filesystem;

// The fixture folder of each category's sites.
constexpr const char* fixture_folders[] = {"",      "chat",      "website",  "live",
                                           "news",  "music",     "video",    "audiobook",
                                           "novel", "reference", "shopping", "forum"};

std::vector<std::string> fixture_pages(int category) {
  std::vector<std::string> pages;
  const fs::path root = fs::path(TESSARIN_FIXTURES_DIR) / fixture_folders[category];
  for (const fs::directory_entry& file : fs::recursive_directory_iterator(root)) {
    if (!file.is_regular_file()) continue;
    std::ifstream in(file.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    pages.push_back(bytes.str());
  }
  return pages;
}

// The broken copies of a page: as read in either code page, then without its address marks
// and without the texts between its tags; each ends in the step's marker.
std::string without_texts(std::string_view page) {
  std::string kept;
  bool in_tag = false;
  for (char c : page) {
    if (c == '<') in_tag = true;
    if (in_tag || c == '\r' || c == '\n') kept += c;
    if (c == '>') in_tag = false;
  }
  return kept;
}

std::vector<std::string> broken_pages(const std::string& page, std::string_view marker) {
  std::vector<std::string> pages;
  for (const std::string& read : {page, utf8_to_ansi(page)}) {
    pages.push_back(read + std::string(marker));
    pages.push_back(text_replace(text_replace(read, "href=", "hre="), "http://", "") +
                    std::string(marker));
    pages.push_back(without_texts(read) + std::string(marker));
  }
  return pages;
}

// An entry of the site that runs the step: its mark, then its label.
std::string step_entry(const SiteDef& site, const StepDef& step) {
  std::string mark(site.mark);
  std::string label(step.label);
  if (label.ends_with("(")) label.pop_back();
  if (!label.starts_with("[")) return mark + "[x]()http://sweep.example/" + label;
  if (mark.ends_with("[")) mark.pop_back();
  return mark + label + "()";
}

// Every step of the channel tables that its own label reaches (an earlier label of its site
// may shadow one), with at most most_pages of its category's fixture pages; visit returns
// false to end the sweep.
template <class Visit>
void for_each_reached_step(size_t most_pages, Visit visit) {
  for (int category = category::first; category <= category::last; ++category) {
    const ChannelDef* channel = channel_def(category);
    ASSERT_NE(channel, nullptr);
    std::vector<std::string> pages = fixture_pages(category);
    if (pages.size() > most_pages) pages.resize(most_pages);
    for (const SiteDef& site : channel->sites)
      for (const StepDef& def : site.steps) {
        if (def.label.empty()) continue;
        const std::string entry = step_entry(site, def);
        StepInput in;
        in.entry = entry;
        if (find_step(site, in) != &def) continue;
        if (!visit(category, pages, site, def, entry)) return;
      }
  }
}

class RowsSweepTest : public SweepRunTest {};

TEST_F(RowsSweepTest, NoListShowsARowWithoutATitleOrAnAddress) {
  int swept = 0;
  for_each_reached_step(
      SIZE_MAX, [&](int category, const std::vector<std::string>& pages, const SiteDef& site,
                    const StepDef& def, const std::string& entry) {
        if (def.list == nullptr) return true;
        const bool addresses = def.list->rows == RowCheck::title_and_address && !def.list->source &&
                               !def.list->data_file;
        ++swept;
        for (const std::string& fixture : pages)
          for (const std::string& page : broken_pages(fixture, def.list->marker)) {
            run_entry(category, site.value, channel_mode::back, entry, page);
            if (def.list->rows == RowCheck::none) continue;
            const std::vector<std::string> names = model.row_names();
            const std::vector<std::string> entries = model.row_entries();
            for (size_t r = 0; r < names.size(); ++r) {
              const std::string& shown = view.rows.at(r).at(0);
              const bool paging = names[r] == "#翻页专用#";
              EXPECT_FALSE(shown.empty() || entries[r].empty())
                  << category << " " << platform::gbk_to_utf8(entry) << " row " << r << ": "
                  << platform::gbk_to_utf8(entries[r]);
              if (addresses && !paging) {
                EXPECT_FALSE(entry_url(entries[r]).empty())
                    << platform::gbk_to_utf8(entry) << " row " << r << ": "
                    << platform::gbk_to_utf8(entries[r]);
              }
            }
            if (HasFailure()) return false;
          }
        return true;
      });
  // Every channel has list steps of the frame; the sweep saw them.
  EXPECT_GT(swept, 80);
}

// Pages whose mark before a text the page holds once is gone: every copy in the page of the
// two bytes just before the text, then of the one byte, so that no other copy of the mark
// stands in for it (the text itself is kept whole). None when the text is not there once.
std::vector<std::string> without_mark_before(const std::string& page, std::string_view text) {
  if (text.size() < 2) return {};
  const size_t at = page.find(text);
  if (at == std::string::npos || at < 2 || page.find(text, at + 1) != std::string::npos) return {};
  // A text that goes on a longer one (a path after its host) has no mark of its own.
  const char before = page[at - 1];
  if (std::isalnum(static_cast<unsigned char>(before)) || before == ':' || before == '/') return {};
  std::vector<std::string> pages;
  for (size_t k : {2, 1}) {
    const std::string mark = page.substr(at - k, k);
    std::string broken = page.substr(0, at - k) + "\x01" + page.substr(at);
    broken = text_replace(text_replace(broken, mark, ""), "\x01", "");
    pages.push_back(broken);
  }
  return pages;
}

// Where a row's address stands in its page: as it is, or, when the page lacks it, from the
// path after its host.
std::vector<std::string> broken_address_pages(const std::string& page, const std::string& url) {
  const std::vector<std::string> broken = without_mark_before(page, url);
  const size_t scheme = url.find("://");
  const size_t path = scheme == std::string::npos ? scheme : url.find('/', scheme + 3);
  if (page.find(url) == std::string::npos && path != std::string::npos)
    return without_mark_before(page, std::string_view(url).substr(path));
  return broken;
}

// A cut that adds its mark's length to a search that found nothing starts at its piece's
// head and gives a title or an address all the same. So a piece whose title mark is gone
// must give no row with its address and another title, and one whose address mark is gone
// no row with its title and another address; a row of each list is broken so, its first,
// middle and last (a paging row is the step's own).
TEST_F(RowsSweepTest, APieceWithoutItsTitleOrAddressMarkGivesNoRow) {
  int swept = 0;
  for_each_reached_step(
      SIZE_MAX, [&](int category, const std::vector<std::string>& pages, const SiteDef& site,
                    const StepDef& def, const std::string& entry) {
        if (def.list == nullptr || def.list->rows == RowCheck::none || def.list->source ||
            def.list->data_file)
          return true;
        bool broke_one = false;
        bool failed = false;
        for (const std::string& fixture : pages)
          for (const std::string& page : {fixture, utf8_to_ansi(fixture)}) {
            if (failed) break;
            run_entry(category, site.value, channel_mode::back, entry, page);
            std::vector<std::string> entries = model.row_entries();
            if (entries.size() > view.rows.size()) entries.resize(view.rows.size());
            std::vector<std::string> shown;
            for (size_t r = 0; r < entries.size(); ++r) shown.push_back(view.rows[r].at(0));
            const auto once = [](const std::vector<std::string>& all, const std::string& one) {
              return std::count(all.begin(), all.end(), one) == 1;
            };
            for (size_t r : {size_t{0}, entries.size() / 2, entries.size() - 1}) {
              if (r >= entries.size() || failed) continue;
              if (!once(shown, shown[r]) || !once(entries, entries[r])) continue;
              const std::vector<std::string> names = model.row_names();
              if (r >= names.size() || names[r].starts_with("#翻页专用#")) continue;
              const std::string url = entry_url(entries[r]);
              const std::vector<std::string> without_title = without_mark_before(page, shown[r]);
              const std::vector<std::string> without_address = broken_address_pages(page, url);
              for (const std::vector<std::string>* breaks : {&without_title, &without_address})
                for (const std::string& broken : *breaks) {
                  if (failed) break;
                  broke_one = true;
                  const bool title_gone = breaks == &without_title;
                  run_entry(category, site.value, channel_mode::back, entry, broken);
                  const std::vector<std::string> now = model.row_entries();
                  for (size_t k = 0; k < now.size() && k < view.rows.size() && !failed; ++k) {
                    // The other half of the broken piece, now with a title that runs on from
                    // before its own, or with another address.
                    const std::string& title = view.rows.at(k).at(0);
                    const std::string address = entry_url(now[k]);
                    failed = title_gone ? address == url && title != shown[r] &&
                                              text_contains(title, shown[r])
                                        : title == shown[r] && address != url;
                    if (failed)
                      ADD_FAILURE()
                          << category << " " << platform::gbk_to_utf8(entry)
                          << (title_gone ? " without its title mark" : " without its address mark")
                          << ": " << platform::gbk_to_utf8(title) << " | "
                          << platform::gbk_to_utf8(now[k]);
                  }
                }
            }
          }
        if (broke_one) ++swept;
        return true;
      });
  // The sweep broke pieces of most list steps, not of a few.
  EXPECT_GT(swept, 40);
}

// Pages whose marks the sweep cannot break without breaking the pieces themselves (a
// record's fields in one line): a piece lacking its title or address mark beside one that
// has them.
struct LonePiece {
  int category;
  int site;
  std::string_view entry, page;
};
constexpr LonePiece lone_pieces[] = {
    // 人民网's instant news: a record without its "url".
    {category::news, 2, "{2}[step9]()",
     R"([{"title":"good","date":"2026-12-19","url":"http:\/\/n.example\/a.html"},)"
     R"({"title":"lone one","date":"2026-12-19","link":"b"}])"},
    // 新浪网's rolling news: a record without its "url".
    {category::news, 2, "{2}[xinlangxiangmu]()",
     R"(,title : "good",url : "http://n.example/a.shtml",time : 1766100000})"
     R"(,title : "lone",link : "b",time : 1766100000})"},
    // 东方网: a link without its "'>" before the title.
    {category::news, 2, "{2}[step5]()",
     "<a href=/>x</a><a href=http://n.example/a.html target='_blank'>good</a>"
     "<span class='hui12'>12-19 10:05</span></a><a href=http://n.example/b.html "
     "target=_blank>lone</a></div>"},
    // 16K's chapters: a chapter link without its "\">".
    {category::novel, 6, "{6}[step3]()",
     R"(<dd><a href="1.html">good</a></dd><dd><a href="2.html" lone</a></dd>)"},
};

TEST_F(RowsSweepTest, ARecordWithoutItsMarkGivesNoRow) {
  for (const LonePiece& c : lone_pieces) {
    SCOPED_TRACE(c.entry);
    run_entry(c.category, c.site, channel_mode::back, std::string(c.entry), std::string(c.page));
    const std::vector<std::string> entries = model.row_entries();
    bool good = false;
    for (size_t r = 0; r < entries.size() && r < view.rows.size(); ++r) {
      const std::string& shown = view.rows[r].at(0);
      good = good || shown == "good";
      EXPECT_FALSE(text_contains(shown, "lone") || text_contains(entries[r], "lone"))
          << shown << " | " << entries[r];
    }
    EXPECT_TRUE(good);
  }
}

// The steps of their own whose lines are shown as they stand: a room or a site line without
// its "，" is a row all the same (so is a static menu's line; those pages are told by the
// hot tracking that only they switch on).
struct Kept {
  int category, site;
  std::string_view label;
};
constexpr Kept kept_as_they_stand[] = {
    {category::chat_room, 3, "[step2]"},   // the room list
    {category::chat_room, 3, "[sousuo]"},  // the room search
    {category::website, 1, "[sousuo]"},    // the directory search
    {category::video, 1, "[step6]"},       // the video search: every piece is a row
};

bool kept(int category, const SiteDef& site, const StepDef& step) {
  for (const Kept& k : kept_as_they_stand)
    if (k.category == category && k.site == site.value && k.label == step.label) return true;
  return site.value >= 100;  // the saved views
}

// The steps of their own: every list they show is handed over by the frame, which leaves out
// a row without a title or an entry.
TEST_F(RowsSweepTest, NoStepOfItsOwnShowsARowWithoutATitle) {
  int swept = 0;
  for_each_reached_step(6, [&](int category, const std::vector<std::string>& pages,
                               const SiteDef& site, const StepDef& def, const std::string& entry) {
    if (def.run == nullptr || kept(category, site, def)) return true;
    ++swept;
    for (const std::string& fixture : pages)
      for (const std::string& page : broken_pages(fixture, "")) {
        model.begin_list_page(channel_mode::open);
        view.hot_tracking = false;
        run_entry(category, site.value, channel_mode::back, entry, page);
        if (view.hot_tracking) continue;
        const std::vector<std::string> entries = model.row_entries();
        for (size_t r = 0; r < entries.size() && r < view.rows.size(); ++r)
          EXPECT_FALSE(view.rows[r].at(0).empty() || entries[r].empty())
              << category << " " << platform::gbk_to_utf8(entry) << " row " << r << ": "
              << platform::gbk_to_utf8(entries[r]);
        if (HasFailure()) return false;
      }
    return true;
  });
  EXPECT_GT(swept, 300);
}

// What a list shows with the arrays beside it: each row's shown text and entry, and every
// array as it stands.
struct ShownList {
  std::vector<std::string> shown, names, entries;
  std::vector<std::vector<std::string>> arrays;
};

// An array's element for row r: r + 1, the floors' r + 2; empty beyond its end.
std::string element_of(const std::vector<std::string>& array, int which, size_t row) {
  const size_t at = row + (which == static_cast<int>(RowArray::forum_floors) ? 2 : 1);
  return at < array.size() ? array[at] : std::string();
}

// A row's entry where its place in the list is written: "](" + place + ")".
std::string with_place(const std::string& entry, size_t from, size_t to) {
  const std::string mark = "](" + std::to_string(from) + ")";
  const size_t at = entry.find(mark);
  if (at == std::string::npos) return entry;
  return entry.substr(0, at) + "](" + std::to_string(to) + ")" + entry.substr(at + mark.size());
}

class RowDataSweepTest : public SweepRunTest {
 protected:
  ShownList shown_list() {
    ShownList list;
    list.names = model.row_names();
    list.entries = model.row_entries();
    const size_t rows = std::min(view.rows.size(), list.entries.size());
    list.entries.resize(rows);
    for (size_t r = 0; r < rows; ++r) list.shown.push_back(view.rows[r].at(0));
    for (int a = 0; a < row_array_count; ++a)
      list.arrays.push_back(host.row_array(static_cast<RowArray>(a)));
    return list;
  }
  void clear_arrays() {
    for (int a = 0; a < row_array_count; ++a) host.row_array(static_cast<RowArray>(a)).clear();
  }
};

// A page whose middle piece lost its title gives one row less, or a row without a name where
// the step shows its pieces as they stand. Every other row keeps what stands beside it in the
// arrays the page wrote, and a place written in its entry is its place in the list shown.
TEST_F(RowDataSweepTest, ARowKeepsItsOwnDataWhenAPieceBeforeItIsLeftOut) {
  int dropped = 0;
  for_each_reached_step(
      SIZE_MAX, [&](int category, const std::vector<std::string>& pages, const SiteDef& site,
                    const StepDef& def, const std::string& entry) {
        if (def.list == nullptr && def.run == nullptr) return true;
        if (def.list && (def.list->source || def.list->data_file)) return true;
        for (const std::string& fixture : pages)
          for (const std::string& page : {fixture, utf8_to_ansi(fixture)}) {
            clear_arrays();
            view.hot_tracking = false;
            run_entry(category, site.value, channel_mode::back, entry, page);
            if (view.hot_tracking) continue;  // a static menu
            const ShownList full = shown_list();
            size_t content = 0;
            while (content < full.names.size() && !full.names[content].starts_with("#翻页专用#"))
              ++content;
            if (content < 2) continue;
            // The arrays the page wrote for its rows: one element for each row, the page rows
            // perhaps left out.
            std::vector<int> beside;
            for (int a = 0; a < row_array_count; ++a) {
              const size_t lead = a == static_cast<int>(RowArray::forum_floors) ? 2 : 1;
              const size_t n = full.arrays[a].size();
              // The side list's entries go with its own rows.
              const bool side_list = a == static_cast<int>(RowArray::side_entries) &&
                                     host.controls[HostControl::超级列表框2].items.size() + 1 == n;
              if (n >= content + lead && n <= full.shown.size() + lead && !side_list)
                beside.push_back(a);
            }
            // A piece before the last that can lose its title: a text of two bytes or more that
            // the page holds and no other row shows a part of.
            const auto breakable = [&](size_t r) {
              const std::string& title = full.shown[r];
              if (title.size() < 2 || page.find(title) == std::string::npos) return false;
              for (size_t k = 0; k < full.shown.size(); ++k)
                if (k != r && full.shown[k].find(title) != std::string::npos) return false;
              return true;
            };
            size_t middle = content;
            for (size_t r = content / 2; r + 1 < content && middle == content; ++r)
              if (breakable(r)) middle = r;
            for (size_t r = 0; r < content / 2 && middle == content; ++r)
              if (breakable(r)) middle = r;
            if (middle == content) continue;
            const std::string& removed = full.shown[middle];
            const std::string broken = text_replace(page, removed, "");
            clear_arrays();
            run_entry(category, site.value, channel_mode::back, entry, broken);
            const ShownList now = shown_list();
            if (now.shown.size() < full.shown.size()) ++dropped;
            for (size_t k = 0; k < now.shown.size(); ++k) {
              const auto same = std::find(full.shown.begin(), full.shown.end(), now.shown[k]);
              if (same == full.shown.end() ||
                  std::count(full.shown.begin(), full.shown.end(), now.shown[k]) != 1 ||
                  std::count(now.shown.begin(), now.shown.end(), now.shown[k]) != 1)
                continue;
              const size_t j = static_cast<size_t>(same - full.shown.begin());
              const std::string where = std::to_string(category) + " " +
                                        platform::gbk_to_utf8(entry) + " row " + std::to_string(k) +
                                        " (" + platform::gbk_to_utf8(now.shown[k]) + ")";
              // An entry with its place in the list (a cut that runs over the broken piece into
              // the next is the pattern's fault, not the row's).
              const bool placed =
                  full.entries[j].find("](" + std::to_string(j) + ")") != std::string::npos;
              if (placed && full.entries[j].find(removed) == std::string::npos)
                EXPECT_EQ(platform::gbk_to_utf8(now.entries[k]),
                          platform::gbk_to_utf8(with_place(full.entries[j], j, k)))
                    << where;
              for (int a : beside) {
                // The broken piece's own element lost the text too.
                const std::string before = element_of(full.arrays[a], a, j);
                if (before.find(removed) != std::string::npos) continue;
                EXPECT_EQ(platform::gbk_to_utf8(element_of(now.arrays[a], a, k)),
                          platform::gbk_to_utf8(before))
                    << where << " array " << a;
              }
              if (HasFailure()) return false;
            }
          }
        return true;
      });
  // Pieces were left out of many lists, not of a few.
  EXPECT_GT(dropped, 30);
}

}  // namespace
