/*
 * Runs the query channel against a local fixture server and a headless host, then checks what each
 * step left in the list model, the view, the host controls, the reader and the speech state. A
 * step is driven by an entry string, in which "{15}[step8]()q=x" names site 15, its step 8 and the
 * data for it. Steps chain through the model: the rows a list step adds carry the entries that the
 * next step runs, so tests open rows by index and watch the requests that follow. Routes,
 * settings, the selected row and the typed page number must be in place before a step runs. The
 * fixture's members last for the whole test, so boxes, follow-ups and request counts add up over
 * its runs. The footnote tests stand apart and compare the one-pass removal with a slow, literal
 * model of it.
 */
#include "channels/reference/query_channel.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "channels/reference/answers.h"
#include "channels/reference/dictionary.h"
#include "channels/reference/encyclopedia.h"
#include "channels/reference/query_frame.h"
#include "core/item_state.h"
#include "core/list_entry.h"
#include "core/list_model.h"
#include "core/paths.h"
#include "core/settings.h"
#include "core/text.h"
#include "output/reader_window.h"
#include "output/speech_control.h"
#include "platform/inet/inet.h"
#include "tests/channels/search_button_entry.h"
#include "tests/core/temp_folder.h"
#include "tests/support/fixture_server.h"
#include "tools/list/headless.h"

namespace {

using tessarin::test::FixtureAnswer;

// A page of tests/fixtures/reference/, its bytes as the site sends them.
std::string fixture(std::string_view name) {
  // Binary mode keeps the page's CR LF and two-byte text as stored, which the line-break checks
  // depend on.
  std::ifstream in(
      std::string(TESSARIN_SOURCE_DIR) + "/tests/fixtures/reference/" + std::string(name),
      std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // A missing file shows up here as an empty page. The check does not stop the test, so later
  // failures in the same test may only follow from this one.
  EXPECT_FALSE(bytes.str().empty()) << name;
  return bytes.str();
}

// Gives each test its own settings folder, server, list and output state. The two later fixtures
// build on it, so a change to a member or to SetUp reaches their tests too.
class QueryChannelTest : public testing::Test {
 protected:
  void SetUp() override {
    // The temporary folder becomes the program folder before the first setting is written, so that
    // order must stay.
    set_program_folder(folder.path());
    // Only these four sites lead to the fixture server; a test that needs another host setting
    // writes it itself.
    for (const char* key : {"dictionary", "translation", "baike", "zhidao"})
      write_config_value("hosts", key, server.url(""));
  }

  // Builds a step without running it, for tests that call a step function directly or need a row
  // in the list beforehand. The selected row is read at the call, so it has to be set earlier.
  HeadlessStep step(int mode, std::string entry, std::string name = "搜索") {
    return HeadlessStep({mode, std::move(entry), std::move(name), model.page_text, page_number,
                         view.selected_row(), &host},
                        model);
  }
  // Runs the channel with the entry and returns the step for its events.
  std::unique_ptr<HeadlessStep> run(int mode, std::string entry) {
    auto s = std::make_unique<HeadlessStep>(
        ChannelStep::Start{mode, std::move(entry), "搜索", model.page_text, page_number,
                           view.selected_row(), &host},
        model);
    // Records the follow-up instead of running it. A step that hands over to another one therefore
    // ends here, and the test can read the entry it prepared in model.current_entry.
    s->follow_up = [this](int category, int follow_mode) {
      follow_ups.emplace_back(category, follow_mode);
      return true;
    };
    query_channel(*s);
    return s;
  }
  const std::string& reader_title() { return host.host_text(HostText::reader_title); }
  std::vector<std::string> box_texts() const {
    std::vector<std::string> texts;
    for (const HeadlessHost::Box& box : host.boxes) texts.push_back(box.text);
    return texts;
  }

  TempFolder folder;
  tessarin::test::FixtureServer server;
  HeadlessListView view;
  // Built from view, so view must stay declared above it.
  ListModel model{view};
  HeadlessHost host;
  std::string page_number;
  std::vector<std::pair<int, int>> follow_ups;
  SpeechState speech;
  ReadingQueue queue;
  ReaderState reader;
  ItemState item;
  // Ties together the four states declared above it, which must be constructed first. Output tests
  // then read speech and reader directly.
  SpeechControl control{speech, queue, reader, item, {}};
};

// The footnote removal as its rounds read: the first "<sup>" and its text up to the next
// "</sup" found from the start, then removed over the whole text, round after round.
std::string footnotes_by_rounds(std::string text) {
  // Each round takes out one distinct note, so at most 10000 different notes are removed and later
  // ones stay in the text.
  for (int i = 0; i < 10000; ++i) {
    // Positions count from 1, so a result below 1 means that no opening marker is left.
    const int at = text_find(text, "<sup>");
    if (at < 1) break;
    const int end = text_find(text, "</sup", at);
    // The note stops before its close marker, which therefore stays in the text. Without a close,
    // the note runs to the end of the text.
    const std::string note = end > 0 ? text_mid(text, at, end - at) : text_mid(text, at);
    // Removal covers every occurrence, including a note that merely begins another one: the round
    // for note "1" also cuts note "12" down to a stray "2". The one-pass version has to give this
    // same result.
    text = text_replace(text, note, "");
  }
  return text;
}

// Compares the one-pass removal with the round-by-round model on real sections, on random mixtures
// of markers and text, and on a few hand-made pages whose removals affect each other.
TEST(Footnotes, OnePassLeavesWhatTheRoundsLeave) {
  std::vector<std::string> pages;
  for (const std::string& section : article_sections(fixture("baike/article.html")))
    pages.push_back(section);
  pages.push_back(fixture("baike/article.html"));
  // Notes that begin other notes ("<sup>1" begins "<sup>12"), notes in two-byte text and
  // with a character whose trail byte is "<" before the close ("\x81<" is one character),
  // and, in the rough pages, nested and open notes and pieces that a removal joins into
  // a marker.
  const std::string tidy[] = {"<sup>[1]</sup>",
                              "<sup>[2]</sup>",
                              "<sup>1</sup>",
                              "<sup>12</sup>",
                              "<sup>[12]</sup>",
                              "长城",
                              "<p>",
                              "\x81<",
                              "<sup>注\x81<</sup>",
                              "<sup>[1]<a name=\"r1\"></a></sup>"};
  const std::string rough[] = {
      "<sup>", "</sup>", "</sup", "<su", "p>", "sup>", ">", "<sup>a<sup>b</sup>", "</su"};
  // Two-byte characters whose second byte is the "<" of a marker, and a lone lead byte that
  // makes the first byte of what follows a second byte: neither is a marker there.
  const std::string trail[] = {"\xA1<sup>[1]</sup>", "\xB3</sup>", "\xB3",
                               "<sup>注\xA1",        "\xA1<sup>",  "<sup>\xB3</sup>"};
  // A fixed seed gives the same pages on each run, so a failing page can be produced again. Plain
  // remainders are used because the engine's output is fixed by the standard, while that of the
  // library's distributions is not.
  std::mt19937 gen(5);
  for (int round = 0; round < 3000; ++round) {
    std::string page;
    const int pieces = static_cast<int>(gen() % 40);
    for (int k = 0; k < pieces; ++k) {
      // The round decides which piece lists may be drawn on. Rounds divisible by 6 use tidy pieces
      // alone, odd rounds give a quarter of the picks to rough ones, and rounds not divisible by 3
      // give a quarter to trail ones. Round 3 thus mixes tidy and rough, round 2 tidy and trail,
      // and round 1 all three.
      const unsigned pick = gen() % 8;
      page += round % 2 == 1 && pick < 2    ? rough[gen() % std::size(rough)]
              : round % 3 != 0 && pick >= 6 ? trail[gen() % std::size(trail)]
                                            : tidy[gen() % std::size(tidy)];
    }
    pages.push_back(page);
  }
  // The benchmark's shape, notes met again among new ones, in runs of two-byte text.
  std::string notes;
  // The numbers wrap at 250, so the last 50 of the 300 notes repeat numbers 0 to 49 and must go
  // together with their first occurrence.
  for (int k = 0; k < 300; ++k)
    notes += "<p>长城是古代中国的军事工程<sup>[" + std::to_string(k % 250) + "]</sup></p>\r\n";
  pages.push_back(notes);
  pages.push_back("<sup>x</sup><su<sup>xp>y</sup>z");  // a removal that makes a "<sup>"
  // The note "1" also opens the nested pair, so its round cuts both places and leaves note "2"
  // whole for the next round. In the end "a" and "b" each keep one close marker.
  pages.push_back("a<sup>1</sup>b<sup>1<sup>2</sup>");
  for (const std::string& page : pages)
    ASSERT_EQ(without_footnotes(page), footnotes_by_rounds(page)) << page;
}

// Pins the limit of 10000 rounds with 10002 different notes, numbered 0 to 10001.
TEST(Footnotes, NotesPastTheTenThousandthStay) {
  std::string page, want;
  for (int k = 0; k < 10002; ++k) {
    // The closing bracket keeps "[1" from being the whole of a shorter note that begins "[12]", so
    // each round removes exactly one of these notes.
    const std::string note = "<sup>[" + std::to_string(k) + "]</sup>";
    page += "第" + note;
    // Notes 0 to 9999 lose everything but their close marker; notes 10000 and 10001 come after the
    // last round and stay whole.
    want += k < 10000 ? "第</sup>" : "第" + note;
  }
  page += "<sup>[3]</sup>";  // a note met early is removed after the last round too
  want += "</sup>";
  EXPECT_EQ(without_footnotes(page), want);
}

// Checks that the number in braces is matched as a whole: "{11}" and "{21}" have to reach their
// own sites and not site 1 or 2. An expected 0 stands for no site.
TEST_F(QueryChannelTest, DispatchFindsEachSiteByItsFieldAndNothingElse) {
  const std::pair<std::string_view, int> cases[] = {
      {"{11}[step1]()", 11},
      {"{21}[step1]()", 21},
      {"{13}[step1]()", 13},
      {"{15}[step8]()q=x", 15},
      {"{1}[step11]()fanyezhuanyong", 1},
      {"{2}[step2]()x", 2},
      {"{7}[step1]()", 0},
      {"‘9’", 0},
  };
  for (const auto& [entry, site] : cases) {
    // A null result means that no site claims the entry; it is turned into 0 to fit the table.
    const SiteDef* found = find_site(query_channel_def, entry);
    EXPECT_EQ(found ? found->value : 0, site) << entry;
  }
  // An entry of no site, or of no step of its site, does nothing and shows nothing.
  run(1, "{7}[step1]()");
  // Site 15 exists but has no step 9, so this covers a known site with an unknown step, while the
  // run before covers an unknown site.
  run(1, "{15}[step9]()");
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_EQ(server.request_count(), 0u);
  EXPECT_TRUE(follow_ups.empty());
}

// A page holds ten hits, so the offset is the typed page less one, times ten: page 3 gives 20,
// page 1 gives 0 and page 12 gives 110. It takes the place of the offset at the end of
// last_list_link.
TEST_F(QueryChannelTest, ThePageJumpLoadsTheTypedPageOfTheListOnShowAtItsOffset) {
  model.last_list_link = "{1}[step2]()http://baike.example.com/search?word=x&pn=0";
  for (const auto& [typed, offset] : {std::pair{"3", "20"}, {"1", "0"}, {"12", "110"}}) {
    page_number = typed;
    // run appends to follow_ups, so without this the second round would find two entries instead
    // of one.
    follow_ups.clear();
    run(1, "{1}[step11]()fanyezhuanyong");
    EXPECT_EQ(model.current_entry,
              std::string("{1}[step2]()http://baike.example.com/search?word=x&pn=") + offset);
    // The jump does not load the page itself: it leaves the new entry in the model and asks for a
    // follow-up in the same mode 1 that it was run with.
    EXPECT_EQ(follow_ups, (std::vector<std::pair<int, int>>{{category::query, 1}}));
  }
}

TEST_F(QueryChannelTest, TheAddressInputAsksUntilTheTextHoldsTheHostWord) {
  // Replaces the server's address with a name of three labels, so that the host word is
  // "zhidao.example." and the first answer below fails on it.
  write_config_value("hosts", "zhidao", "http://zhidao.example.com");
  host.clipboard = "剪贴板";
  // Given in turn: the first address lacks the host word and is refused, the second one is
  // accepted.
  host.input_answers = {"http://other.example.com/q/1.html",
                        "http://zhidao.example.com/question/7.html"};
  HeadlessStep s = step(1, "{2}[step201]()");
  s.follow_up = [this](int category, int mode) {
    follow_ups.emplace_back(category, mode);
    return true;
  };
  // The input is built by hand because the step function is called directly here, without the
  // dispatch in query_channel.
  StepInput in = step_input(s, 2, &site_setting::zhidao);
  in.category = category::query;
  // In order: the title of the input box, the message for a refused address, and the entry prefix
  // that is put in front of the accepted one.
  const AddressInput input{"百度知道", "输入内容不正确！请输入一个正确的页面地址。",
                           "{2}[step8]()"};
  address_input_step(s, in, input);
  ASSERT_EQ(host.inputs.size(), 2u);
  for (const auto& asked : host.inputs) {
    EXPECT_EQ(asked.prompt, "页面地址：");
    EXPECT_EQ(asked.title, "百度知道");
    // The second question starts from the clipboard again, not from the address that was just
    // refused.
    EXPECT_EQ(asked.initial, "剪贴板");
  }
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"输入内容不正确！请输入一个正确的页面地址。"}));
  EXPECT_EQ(model.current_entry, "{2}[step8]()http://zhidao.example.com/question/7.html");
  EXPECT_EQ(follow_ups, (std::vector<std::pair<int, int>>{{category::query, 1}}));

  // Cancel changes nothing.
  model.current_entry = "旧";
  // Both prepared answers have been used, so this input gets none and counts as cancelled.
  HeadlessStep cancelled = step(1, "{2}[step201]()");
  address_input_step(cancelled, in, input);
  EXPECT_EQ(model.current_entry, "旧");
  // The one follow-up is still that of the accepted address above.
  EXPECT_EQ(follow_ups.size(), 1u);

  home_page_step(cancelled, in);
  EXPECT_EQ(host.browser_addresses, (std::vector<std::string>{"http://zhidao.example.com/"}));
  // The port and the last label go, while the dot before that label stays in the word.
  EXPECT_EQ(host_word("zhidao.example.com:8080"), "zhidao.example.");
}

// A name of three labels loses its last one, but a name of two or one is kept whole, because
// "baike." alone would match far too much. Scheme, port and path are dropped in each case.
TEST_F(QueryChannelTest, TheHostWordOfAShortHostNameIsTheNameItself) {
  const std::pair<std::string_view, std::string_view> words[] = {
      {"http://baike.example.com", "baike.example."},
      {"http://baike.test:8080/", "baike.test"},
      {"baike.test", "baike.test"},
      {"http://localhost:8080", "localhost"},
  };
  for (const auto& [host_setting, word] : words) EXPECT_EQ(host_word(host_setting), word);
  // The encyclopaedia's address input on a host of two labels takes its own addresses.
  write_config_value("hosts", "baike", "http://baike.test");
  host.clipboard = "";
  // The first address does not contain "baike.test" and is refused. The second passes, and its
  // Chinese path has to reach the entry unchanged.
  host.input_answers = {"http://other.test/item/1", "http://baike.test/item/春天/7"};
  run(1, "{1}[step201]()");
  EXPECT_EQ(host.inputs.size(), 2u);
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"输入内容不正确！请输入一个正确的百科地址。"}));
  EXPECT_EQ(model.current_entry, "{1}[step3]()http://baike.test/item/春天/7");
  EXPECT_EQ(follow_ups, (std::vector<std::pair<int, int>>{{category::query, 1}}));
}

// With its host empty no address could ever pass: each address input names the setting
// once instead of asking for addresses in a loop.
TEST_F(QueryChannelTest, AnAddressInputWithItsHostEmptyNamesTheSetting) {
  const struct {
    const char* entry;
    const SiteSetting* setting;
  } inputs[] = {
      {"{1}[step201]()", &site_setting::baike},
      {"{2}[step201]()", &site_setting::zhidao},
      {"{3}[step201]()", &site_setting::wenkudesktop},
      {"{4}[step201]()", &site_setting::jingyan},
  };
  // Inputs and boxes are cleared for each site so that their counts belong to it alone; follow_ups
  // is left as it is because it must stay empty throughout.
  for (const auto& input : inputs) {
    SCOPED_TRACE(input.entry);
    write_site_setting(*input.setting, "");
    host.inputs.clear();
    host.boxes.clear();
    // Answers are ready on purpose: if a step did ask, it would be recorded in host.inputs and
    // fail the check below.
    host.input_answers = {"http://baike.example.com/item/1", "http://x.example.com/1"};
    run(1, input.entry);
    EXPECT_TRUE(host.inputs.empty());
    EXPECT_EQ(box_texts(), std::vector<std::string>{unset_site_message(*input.setting)});
    EXPECT_TRUE(follow_ups.empty());
  }
}

// The dictionary shows its answers in the reader, so its set-up leaves the rows of an earlier list
// in place. The encyclopaedia and the question site clear them instead.
TEST_F(QueryChannelTest, TheDictionarySetUpPreparesTheSearchControlsAndKeepsTheRows) {
  HeadlessStep earlier = step(1, "{1}[step2]()x");
  earlier.append_list_row("旧词条", "‘9’{1}[step3]()x", "旧词条");
  // Switched off beforehand, so that finding it enabled later proves the set-up did it.
  host.set_enabled(HostControl::用户名, false);
  run(1, "{15}[step1]()");
  EXPECT_EQ(host.text(HostControl::标签2), "汉字/词语/成语");
  EXPECT_EQ(host.text(HostControl::搜索), "查询(&Q)");
  for (HostControl off : {HostControl::超级列表框1, HostControl::搜索站点, HostControl::标签5})
    EXPECT_FALSE(host.enabled(off));
  for (HostControl on : {HostControl::用户名, HostControl::标签2, HostControl::搜索})
    EXPECT_TRUE(host.enabled(on));
  EXPECT_EQ(host.search_kind, "dictionary");
  EXPECT_EQ(model.row_count(), 1);
  EXPECT_EQ(server.request_count(), 0u);
}

// Follows one word from the typed text to the request body and on to each kind of output: mode 1
// for the reader, mode 2 for speech and mode 5 for the download queue.
TEST_F(QueryChannelTest, TheDictionaryPostsTheWordAndReadsTheLastArticle) {
  server.route("/zi/", FixtureAnswer::ok(fixture("dictionary/two_articles.html")));
  host.set_text(HostControl::用户名, "和&status=0");
  const size_t depth = model.history.depth();
  std::unique_ptr<HeadlessStep> s = run(1, query_search_entry(15, "和&status=0"));

  // An assertion, because the next line indexes the first request.
  ASSERT_EQ(server.requests().size(), 1u);
  const auto request = server.requests()[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path, "/zi/");
  // The typed "&" and "=" stay inside the word's field.
  EXPECT_EQ(request.body, "q=%E5%92%8C%26status%3D0&status=1");
  EXPECT_EQ(reader_title(), "词典查询_和&status=0");
  // The fixture holds two articles, and this text must not come through from the one that is
  // passed over.
  EXPECT_FALSE(text_contains(reader.reader_text, "首块"));
  // The page's own line break is gone; the markup's breaks are CR LF.
  EXPECT_TRUE(text_contains(reader.reader_text, "和睦，相安\r\n和平\r\n共处\r\n第三段"))
      << reader.reader_text;
  EXPECT_EQ(text_find(trim_spaces_and_controls(reader.reader_text), "基本释义"), 1)
      << reader.reader_text;
  EXPECT_EQ(s->events, (std::vector<std::pair<int, int>>{{feedback_label::reader, 0}}));
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_EQ(model.history.depth(), depth);  // an answer pushes no history

  // With the speech output chosen the same text is spoken under the same title.
  std::unique_ptr<HeadlessStep> spoken = run(2, query_search_entry(15, "和&status=0"));
  EXPECT_EQ(speech.speech_text, reader.reader_text);
  EXPECT_EQ(reader_title(), "词典查询_和&status=0");
  EXPECT_EQ(spoken->events, (std::vector<std::pair<int, int>>{{feedback_label::speak, 0}}));

  // A download-queue item runs its step and gives no output.
  reader.reader_text.clear();
  std::unique_ptr<HeadlessStep> queued = run(5, query_search_entry(15, "和"));
  // The queued run did ask the server, as the third request after the read and the spoken one;
  // only its output is left out.
  EXPECT_EQ(server.request_count(), 3u);
  EXPECT_TRUE(queued->events.empty());
  EXPECT_EQ(reader.reader_text, "");
  EXPECT_TRUE(host.boxes.empty());
}

// Three ways to fail: a page without an article, an error status and a host that is not set. The
// first two share one message, while the third names the setting and sends no request, so the
// count stays at 2.
TEST_F(QueryChannelTest, ADictionaryAnswerWithoutAnArticleFails) {
  server.route("/zi/", FixtureAnswer::ok(fixture("dictionary/no_article.html")));
  run(1, query_search_entry(15, "龘"));
  // Routing a path again replaces its earlier answer.
  server.route("/zi/", FixtureAnswer::status_only(500));
  run(1, query_search_entry(15, "龘"));
  write_config_value("hosts", "dictionary");
  run(1, query_search_entry(15, "龘"));
  EXPECT_EQ(server.request_count(), 2u);
  EXPECT_EQ(box_texts(),
            (std::vector<std::string>{
                "查询当前内容失败。", "查询当前内容失败。",
                "“词典查询”的站点地址尚未设置，请在 config.ini 的 [hosts] 中填写 dictionary。"}));
  EXPECT_EQ(host.boxes[0].title, "Tessarin提醒您：");
  EXPECT_EQ(host.boxes[0].icon, HostBox::Icon::warning);
  EXPECT_EQ(reader.reader_text, "");
}

// Site 16 uses the choice list for the direction instead of the word box, so the controls it
// switches on and off differ from the dictionary's.
TEST_F(QueryChannelTest, TheTranslationSetUpOffersBothDirections) {
  run(1, "{16}[step1]()");
  const std::vector<std::pair<std::string, int>> directions{{"中译英", 1}, {"英译中", 2}};
  EXPECT_EQ(host.controls[HostControl::搜索站点].items, directions);
  EXPECT_EQ(host.value(HostControl::搜索站点), 1);
  EXPECT_EQ(host.text(HostControl::标签5), "选择语言");
  EXPECT_EQ(host.text(HostControl::搜索), "翻译(&T)");
  for (HostControl off : {HostControl::超级列表框1, HostControl::用户名, HostControl::标签2})
    EXPECT_FALSE(host.enabled(off));
  for (HostControl on : {HostControl::搜索站点, HostControl::标签5, HostControl::搜索})
    EXPECT_TRUE(host.enabled(on));
  EXPECT_EQ(host.search_kind, "");
}

TEST_F(QueryChannelTest, TheTranslationPostsTheTextWithItsDirectionAndReadsItsLines) {
  server.route("/", FixtureAnswer::ok(fixture("translation/two_lines.html")));
  // The numbers 1, 0 and 2, 1 are the value and the position of the two directions offered by the
  // set-up, so swapping the choice swaps "sl" and "tl".
  EXPECT_EQ(query_search_entry(16, "", 1, 0, "你好"),
            "{16}[step8]()text=%E4%BD%A0%E5%A5%BD&sl=zh-CN&tl=en");
  run(1, query_search_entry(16, "", 2, 1, "a&b=c+d%"));
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].method, "POST");
  // The characters with a meaning in a form body are escaped, as %26, %3D, %2B and %25, so the
  // text cannot end its field early or turn "+" into a space.
  EXPECT_EQ(server.requests()[0].body, "text=a%26b%3Dc%2Bd%25&sl=en&tl=zh-CN");
  EXPECT_EQ(reader.reader_text, "Hello\r\nWorld\r\n");
  EXPECT_EQ(reader_title(), "翻译结果");

  run(2, query_search_entry(16, "", 2, 1, "Hello"));
  EXPECT_EQ(speech.speech_text, "Hello\r\nWorld\r\n");
  EXPECT_EQ(reader_title(), "翻译结果");

  server.route("/", FixtureAnswer::ok(fixture("translation/failed.html")));
  run(1, query_search_entry(16, "", 1, 0, "Hello"));
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"翻译当前内容失败。"}));
}

// The encyclopaedia.

class EncyclopediaTest : public QueryChannelTest {
 protected:
  // The entry of one page of results at the given offset, so "10" is the second page.
  std::string search(std::string_view offset) {
    return "{1}[step2]()" + server.url("/search?word=x&pn=") + std::string(offset);
  }
  // The first column of each row, which is what a test compares to see the list as a whole.
  std::vector<std::string> shown() const {
    std::vector<std::string> texts;
    for (const auto& row : view.rows) texts.push_back(row[0]);
    return texts;
  }
  // Opens a row of the list on show as Enter does.
  std::unique_ptr<HeadlessStep> open_row(int row, int mode = 1) {
    // Selected before the step is built, because the step is given the view's selected row.
    view.selected = row;
    return run_named(mode, model.row_entries()[static_cast<size_t>(row)],
                     model.row_names()[static_cast<size_t>(row)]);
  }
  // Passes the row's own name, from which titles and row names such as "长城_全文" are made, where run
  // always passes "搜索". It sets no follow_up.
  std::unique_ptr<HeadlessStep> run_named(int mode, std::string entry, std::string name) {
    auto s = std::make_unique<HeadlessStep>(
        ChannelStep::Start{mode, std::move(entry), std::move(name), model.page_text, page_number,
                           view.selected_row(), &host},
        model);
    query_channel(*s);
    return s;
  }
};

// The earlier row belongs to another site, so the set-up has to empty both the model and the view,
// which are checked apart because rows live in each.
TEST_F(EncyclopediaTest, TheSetUpClearsTheListAndPreparesTheSearchControls) {
  HeadlessStep earlier = step(1, "{2}[step2]()x");
  earlier.append_list_row("旧问题", "‘9’{2}[step8](1)x", "旧问题");
  host.set_enabled(HostControl::搜索站点, false);
  run(1, "{1}[step1]()");
  EXPECT_EQ(model.row_count(), 0);
  EXPECT_TRUE(view.rows.empty());
  EXPECT_FALSE(host.enabled(HostControl::超级列表框1));
  for (HostControl on : {HostControl::用户名, HostControl::标签2, HostControl::搜索站点,
                         HostControl::标签5, HostControl::搜索})
    EXPECT_TRUE(host.enabled(on));
  const std::vector<std::pair<std::string, int>> kinds{{"进入词条", 1}, {"搜索词条", 2}};
  EXPECT_EQ(host.controls[HostControl::搜索站点].items, kinds);
  EXPECT_EQ(host.value(HostControl::搜索站点), 1);
  EXPECT_EQ(host.text(HostControl::标签2), "输入查询内容");
  EXPECT_EQ(host.text(HostControl::标签5), "查询方式");
  EXPECT_EQ(host.menu_caption(ListMenuItem::open_with), "阅读方式(&H)");
  EXPECT_FALSE(host.menu[static_cast<size_t>(ListMenuItem::details)].shown);
  EXPECT_FALSE(host.menu[static_cast<size_t>(ListMenuItem::copy_title)].shown);
  EXPECT_EQ(host.search_kind, "baike");
  EXPECT_EQ(server.request_count(), 0u);
}

// Ten hits make a full page, which gets two more rows: the next page at offset 10 and the page
// jump. At offset 0 there is no row for a previous page.
TEST_F(EncyclopediaTest, AFullResultPageGetsTheNextPageAndTheJumpAndBackCutsItAgain) {
  server.route("/search?word=x&pn=0", FixtureAnswer::ok(fixture("baike/search_10.html")));
  std::unique_ptr<HeadlessStep> s = run(1, search("0"));
  ASSERT_EQ(model.row_count(), 12);
  EXPECT_EQ(model.row_names()[0], "词1");
  EXPECT_EQ(model.row_entries()[0], "‘9’{1}[step3]()http://baike.example.com/item/1");
  EXPECT_EQ(view.rows[9], (std::vector<std::string>{"词10", "第10条摘要", "2020-01-10"}));
  EXPECT_EQ(shown()[10], "下一页");
  EXPECT_EQ(model.row_entries()[10], search("10"));
  EXPECT_EQ(shown()[11], "输入页数跳转");
  EXPECT_EQ(model.row_entries()[11], "{1}[step11]()fanyezhuanyong");
  EXPECT_EQ(view.columns, (std::vector<std::pair<std::string, int>>{
                              {"标题", 360}, {"摘要", 1000}, {"编辑时间", 200}}));
  EXPECT_TRUE(view.header_visible);
  EXPECT_EQ(model.open_caption, "打开\tEnter");
  EXPECT_FALSE(host.menu[static_cast<size_t>(ListMenuItem::open_with)].shown);
  EXPECT_TRUE(host.menu[static_cast<size_t>(ListMenuItem::copy_url)].shown);
  EXPECT_EQ(s->events, (std::vector<std::pair<int, int>>{{feedback_label::focus, 1}}));

  view.selected = 4;
  // Records the fifth row as the place to come back to, with its entry, its index and its name.
  model.history.push({model.row_entries()[4], "", 4, "词5"});
  const size_t requests = server.request_count();
  // On a list entry mode 2 means going back, not speaking. The list has to be there again with its
  // 12 rows and row 4 selected, without another request.
  run(2, search("0"));
  EXPECT_EQ(server.request_count(), requests);
  EXPECT_EQ(model.row_count(), 12);
  EXPECT_EQ(view.selected, 4);
}

TEST_F(EncyclopediaTest, PagingRowsFollowTheOffsetAndTheNumberOfHits) {
  // The full page without its last hit.
  std::string page = fixture("baike/search_10.html");
  // Cuts out the last hit to leave nine. The 7 is the length of the closing tag with its line
  // feed, so the cut ends right after them.
  const size_t last = page.rfind("<div class=\"result\">");
  page.erase(last, page.find("</div>\n", last) + 7 - last);
  // Routed without a query, so the same nine hits answer both offsets.
  server.route("/search", FixtureAnswer::ok(page));
  run(1, search("0"));
  EXPECT_EQ(model.row_count(), 9);  // no more pages, none before
  // Past the first page, nine hits get a row for the previous page and the jump row, 11 in all.
  // There is no next page because the page is not full.
  run(1, search("10"));
  ASSERT_EQ(model.row_count(), 11);
  EXPECT_EQ(shown()[9], "上一页");
  EXPECT_EQ(model.row_entries()[9], search("0"));
  EXPECT_EQ(shown()[10], "输入页数跳转");
}

TEST_F(EncyclopediaTest, ASearchWithoutHitsShowsTheMessageAndFocusesTheSearchBox) {
  server.route("/search", FixtureAnswer::ok(fixture("baike/search_none.html")));
  std::unique_ptr<HeadlessStep> s = run(1, search("0"));
  EXPECT_EQ(model.row_count(), 0);
  EXPECT_EQ(box_texts(),
            (std::vector<std::string>{
                "抱歉！没有符合您条件的搜索结果。\r\n建议您简短搜索词的长度后重新搜索。"}));
  // A focus event of -1 marks a list step that has nothing to show; with rows it is 1.
  EXPECT_EQ(s->events, (std::vector<std::pair<int, int>>{{feedback_label::focus, -1}}));
}

// The article is fetched once and cut into rows, and opening a row then reads the stored section.
// The names matter because they become the reader's title.
TEST_F(EncyclopediaTest, AnArticleListsItsSummarySectionsWholeTextAndOtherMeanings) {
  server.route("/item/cc", FixtureAnswer::ok(fixture("baike/article.html")));
  const std::string address = server.url("/item/cc");
  run_named(1, "‘9’{1}[step3]()" + address, "长城");
  EXPECT_EQ(shown(), (std::vector<std::string>{"百科名片", "历史", "结构", "保护", "词条全文",
                                               "当前多义词全部义项"}));
  EXPECT_EQ(model.row_names()[1], "历史_长城");
  EXPECT_EQ(model.row_entries()[1], "‘9’$111${1}[step8](fenlei)" + address);
  EXPECT_EQ(model.row_names()[4], "长城_全文");
  EXPECT_EQ(model.row_entries()[4], "‘9’$111${1}[step8](quanwen)" + address);
  // This row leads to another page rather than to a text, so it carries a step 3 entry like the
  // article's own and a fixed name.
  EXPECT_EQ(model.row_names()[5], "#翻页专用#特殊");
  EXPECT_EQ(model.row_entries()[5], "{1}[step3]()" + server.url("/item/长城/poly"));
  EXPECT_FALSE(view.header_visible);
  EXPECT_EQ(model.open_caption, "阅读\tEnter");
  EXPECT_EQ(reader_title(), "长城");
  // The section in row 1 is served from slot 2, as the replacement further down shows, so a row
  // number is not its slot number.
  EXPECT_EQ(host.row_array(RowArray::side_entries).size(), 5u);

  // A section in the reader, then aloud; its footnote and the page's line break gone.
  open_row(0);
  EXPECT_EQ(reader.reader_text, "长城是古代的防御工程。\r\n");
  std::unique_ptr<HeadlessStep> spoken = open_row(1, 2);
  EXPECT_EQ(speech.speech_text, "始建于春秋。\r\n延续千年。\r\n");
  EXPECT_EQ(reader_title(), "历史_长城");
  EXPECT_EQ(spoken->events, (std::vector<std::pair<int, int>>{{feedback_label::speak, 0}}));
  // Still the one request for the article: both sections came from the stored texts.
  EXPECT_EQ(server.request_count(), 1u);

  open_row(4);
  EXPECT_EQ(reader_title(), "长城_全文");
  // In the whole text each section follows its heading, which is indented by four spaces.
  EXPECT_EQ(text_find(reader.reader_text, "    百科名片\r\n长城是古代的防御工程。"), 1)
      << reader.reader_text;
  EXPECT_TRUE(text_contains(reader.reader_text, "    结构\r\n")) << reader.reader_text;

  // A section whose element holds only markup has no text.
  host.row_array(RowArray::side_entries)[2] = "\"headline-content\">历史</span></h2><div></div>";
  // Row 1 now reads the replaced slot, where nothing is left once the markup is removed, so a
  // message appears instead of an empty reader.
  open_row(1);
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"获取当前词条正文失败。"}));
}

TEST_F(EncyclopediaTest, AnArticleWithoutHeadingsIsOneRowAndAWordWithMeaningsListsThem) {
  server.route("/item/plain", FixtureAnswer::ok(fixture("baike/article_plain.html")));
  run_named(1, "‘9’{1}[step3]()" + server.url("/item/plain"), "罕字");
  EXPECT_EQ(shown(), (std::vector<std::string>{"词条全文"}));
  // Without sections the kind comes before the word, the reverse of "长城_全文" for an article that
  // has them.
  EXPECT_EQ(model.row_names()[0], "词条全文_罕字");
  open_row(0);
  EXPECT_EQ(reader.reader_text, "只有一段。\r\n");

  server.route("/search/word", FixtureAnswer::ok(fixture("baike/meanings.html")));
  std::unique_ptr<HeadlessStep> s =
      run(1, "{1}[step3]()" + server.url("/search/word?word=apple&pic=1"));
  EXPECT_EQ(shown(), (std::vector<std::string>{"苹果：水果", "苹果 公司"}));
  // A meaning opens with step 4 rather than step 3, which is why its article below is named and
  // ended differently.
  EXPECT_EQ(model.row_entries()[0], "‘9’{1}[step4]()" + server.url("/subview/1/1.htm"));
  EXPECT_EQ(model.open_caption, "打开\tEnter");
  EXPECT_EQ(s->events, (std::vector<std::pair<int, int>>{{feedback_label::focus, 1}}));

  // One meaning's article: its sections named after the row, no other-meanings row, no
  // focus event.
  server.route("/subview/1/1.htm", FixtureAnswer::ok(fixture("baike/article.html")));
  std::unique_ptr<HeadlessStep> meaning = open_row(0);
  EXPECT_EQ(shown(), (std::vector<std::string>{"百科名片", "历史", "结构", "保护", "词条全文"}));
  // Here the row's name comes first, where step 3 gives "历史_长城".
  EXPECT_EQ(model.row_names()[1], "苹果：水果_历史");
  EXPECT_TRUE(meaning->events.empty());
}

TEST_F(EncyclopediaTest, AnArticlePageWithoutItsHeadingFails) {
  server.route("/item/none", FixtureAnswer::ok(fixture("baike/no_article.html")));
  std::unique_ptr<HeadlessStep> s = run(1, "‘9’{1}[step3]()" + server.url("/item/none"));
  EXPECT_EQ(model.row_count(), 0);
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"获取“百度百科”词条数据失败。"}));
  EXPECT_EQ(s->events, (std::vector<std::pair<int, int>>{{feedback_label::focus, -1}}));
  server.route("/item/none", FixtureAnswer::status_only(404));
  // The same failure through step 4, this time from an error status, adds the second box.
  run_named(1, "‘9’{1}[step4]()" + server.url("/item/none"), "x");
  EXPECT_EQ(box_texts().size(), 2u);
}

// Questions and answers.

class AnswersTest : public EncyclopediaTest {
 protected:
  // The base set-up runs first because it chooses the folder for the settings. The fixture page's
  // HOST marker can only be filled in now, since the server's port is known at run time.
  void SetUp() override {
    EncyclopediaTest::SetUp();
    write_config_value("hosts", "websearch", "http://users.example.com");
    std::string page =
        text_replace(fixture("zhidao/search.html"), "WEBSEARCH", "users.example.com");
    server.route("/search", FixtureAnswer::ok(text_replace(page, "HOST", server.host_port())));
  }
  // Hides the encyclopaedia's version, so the tests below build entries for site 2 with the same
  // name.
  std::string search(std::string_view offset) {
    return "{2}[step2]()" + server.url("/search?word=x&sn=normal&pn=") + std::string(offset);
  }
};

TEST_F(AnswersTest, TheSetUpOffersThePeriodsAndTheSearchEntryKeepsTheWordInItsField) {
  HeadlessStep earlier = step(1, "{1}[step2]()x");
  earlier.append_list_row("旧词条", "‘9’{1}[step3]()x", "旧词条");
  run(1, "{2}[step1]()");
  EXPECT_EQ(model.row_count(), 0);
  EXPECT_FALSE(host.enabled(HostControl::超级列表框1));
  // An assertion, because the next line reads the third item.
  ASSERT_EQ(host.controls[HostControl::搜索站点].items.size(), 5u);
  EXPECT_EQ(host.controls[HostControl::搜索站点].items[2].first, "最近一周");
  EXPECT_EQ(host.text(HostControl::标签5), "搜索范围");
  EXPECT_EQ(host.search_kind, "zhidao");
  // The period is the position of "搜索站点"; the host is read with or without its scheme.
  write_config_value("hosts", "zhidao", "http://zhidao.example.com");
  // The position 2 becomes "date=2", and the typed "&" and "=" stay inside the word as %26 and
  // %3D.
  EXPECT_EQ(query_search_entry(2, "c++&pn=9", 2, 2),
            "{2}[step2]()http://zhidao.example.com/search?word=c%2B%2B%26pn%3D9&date=2"
            "&sn=normal&site=-1&sites=0&lm=0&oa=0&pn=0");
  write_config_value("hosts", "zhidao", "zhidao.example.com");
  EXPECT_EQ(query_search_entry(2, "问", 0, 0),
            "{2}[step2]()http://zhidao.example.com/search?word=%CE%CA"
            "&sn=normal&site=-1&sites=0&lm=0&oa=0&pn=0");
}

TEST_F(AnswersTest, ASearchListsTheQuestionsWithTheirColumnsAndPages) {
  std::unique_ptr<HeadlessStep> s = run(1, search("0"));
  // Two hits are enough for a next-page row here, so unlike the encyclopaedia this site does not
  // go by a full page of ten.
  EXPECT_EQ(shown(),
            (std::vector<std::string>{"如何学习编程", "第二个问题", "下一页", "输入页数跳转"}));
  EXPECT_EQ(model.row_entries()[0],
            "‘9’{2}[step8](111111)http://" + server.host_port() + "/q/111111.html?fr=iks");
  EXPECT_EQ(view.rows[0],
            (std::vector<std::string>{"如何学习编程", "2020-01-02", "5个", "多练习。", "张三"}));
  // No answer count, no summary, no user page.
  EXPECT_EQ(view.rows[1],
            (std::vector<std::string>{"第二个问题", "2021-03-04", "", "", "知道网友"}));
  EXPECT_EQ(model.row_entries()[2], search("10"));
  EXPECT_EQ(model.row_entries()[3], "{1}[step11]()fanyezhuanyong");
  EXPECT_EQ(host.menu_caption(ListMenuItem::open_with), "查看方式(&H）");
  EXPECT_EQ(host.menu_caption(ListMenuItem::copy_title), "复制问题标题");
  EXPECT_EQ(model.open_caption, "查看\tEnter");
  EXPECT_EQ(s->events, (std::vector<std::pair<int, int>>{{feedback_label::focus, 1}}));

  // The jump row, handled by the encyclopaedia, comes back to this site at offset 30.
  page_number = "4";
  std::vector<std::string> follow;
  auto jump =
      std::make_unique<HeadlessStep>(ChannelStep::Start{1, model.row_entries()[3], "#翻页专用#",
                                                        model.page_text, page_number, 3, &host},
                                     model);
  // Unlike run, this carries the follow-up out: it builds a second step from the entry the jump
  // left in the model, so the whole path to the request is covered.
  jump->follow_up = [&](int, int mode) {
    auto again = std::make_unique<HeadlessStep>(
        ChannelStep::Start{mode, model.current_entry, "#翻页专用#", model.page_text, "", 3, &host},
        model);
    query_channel(*again);
    return true;
  };
  query_channel(*jump);
  // Page 4 gives (4 - 1) * 10 = 30, put into this site's own address because the jump works on the
  // last list shown.
  EXPECT_EQ(server.requests().back().target, "/search?word=x&sn=normal&pn=30");
  // After the two questions and the next page, the previous page is the fourth row, and it leads
  // to 30 - 10 = 20.
  EXPECT_EQ(shown()[3], "上一页");
  EXPECT_EQ(model.row_entries()[3], search("20"));

  server.route("/search", FixtureAnswer::ok(fixture("zhidao/search_none.html")));
  std::unique_ptr<HeadlessStep> none = run(1, search("0"));
  EXPECT_EQ(model.row_count(), 0);
  EXPECT_EQ(none->events, (std::vector<std::pair<int, int>>{{feedback_label::focus, -1}}));
  EXPECT_EQ(box_texts().size(), 1u);
}

TEST_F(AnswersTest, AQuestionIsOneTextWithItsAnswersInTurn) {
  server.route("/question/222222.html", FixtureAnswer::ok(fixture("zhidao/question.html")));
  server.route("/q/111111.html", FixtureAnswer::ok(fixture("zhidao/question.html")));
  run(1, search("0"));
  open_row(1);  // a relative link: built from the id and the link's query
  // The path comes from the id 222222 in the entry, while the query is taken over from the link.
  EXPECT_EQ(server.requests().back().target, "/question/222222.html?fr=qrl&index=1");
  EXPECT_EQ(reader_title(), "如何学习编程");
  // A reference, not a copy, so the last check compares the speech with what the reader holds at
  // that moment.
  const std::string& text = reader.reader_text;
  EXPECT_EQ(text_find(text, "      如何学习编程\r\n"), 1) << text;
  const int question = text_find(text, "想学编程");
  const int first = text_find(text, "\r\n\r\n  答案1：");
  const int second = text_find(text, "\r\n\r\n  答案2：");
  // Checks the order as well as the presence: the question first, then the answers numbered from
  // 1.
  EXPECT_TRUE(question > 0 && first > question && second > first) << text;
  EXPECT_TRUE(text_contains(text, "多写代码。\r\n多看书。")) << text;
  EXPECT_TRUE(text_contains(text, "从小项目开始。")) << text;
  EXPECT_FALSE(text_contains(text, "页尾")) << text;

  open_row(0, 2);  // an absolute link on the site's host, as it stands, spoken
  EXPECT_EQ(server.requests().back().target, "/q/111111.html?fr=iks");
  EXPECT_EQ(speech.speech_text, text);
}

// A question whose link is an absolute address elsewhere is read there as it stands; the
// site's address goes in front of a path only.
TEST_F(AnswersTest, AnAbsoluteQuestionLinkOnAnotherHostIsReadAsItStands) {
  // Sends this name to the fixture server, so an address on another host can be followed without
  // leaving the machine. The Host header still shows the name that was asked for.
  platform::inet::map_host("zhidao.other.example", 80, "127.0.0.1", server.port());
  server.route("/q/3.html", FixtureAnswer::ok(fixture("zhidao/question.html")));
  run(1, "‘9’{2}[step8](3)http://zhidao.other.example/q/3.html?fr=x");
  // Cleared before the assertion that could end the test early, so the mapping cannot carry over
  // into later tests.
  platform::inet::clear_host_map();
  ASSERT_FALSE(server.requests().empty());
  EXPECT_EQ(server.requests().back().target, "/q/3.html?fr=x");
  EXPECT_EQ(server.requests().back().header("Host"), "zhidao.other.example");
  EXPECT_EQ(reader_title(), "如何学习编程");
}

// The page did arrive but holds no question, so the user is asked whether to open it in the
// browser instead.
TEST_F(AnswersTest, AQuestionPageWithoutItsTitleOffersTheBrowser) {
  server.route("/question/5.html", FixtureAnswer::ok(fixture("zhidao/no_question.html")));
  run(1, "‘9’{2}[step8](5)/question/5.html");
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "获取问题详细内容失败。\r\n是否需要使用浏览器查看？");
  EXPECT_EQ(host.boxes[0].buttons, HostBox::Buttons::yes_no);
  EXPECT_TRUE(host.browser_addresses.empty());  // No by default
  // host.boxes still holds the box of the first run, so the box of the second run takes the second
  // answer, box_yes.
  host.box_answers = {box_no, box_yes};         // the answers of the first box and of the next
  run(1, "‘9’{2}[step8](5)/question/5.html");
  // The entry held only a path, so the browser must be given the full address with the site's host
  // in front.
  EXPECT_EQ(host.browser_addresses, (std::vector<std::string>{server.url("/question/5.html")}));
  EXPECT_EQ(reader.reader_text, "");
}

}  // namespace
