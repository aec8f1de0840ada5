// The search entries of every category and site, the reference sites' checks, the words
// made safe for an entry, and the stored histories' texts.
#include "channels/table/search_entries.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "channels/frame/channel_step.h"
#include "channels/frame/site.h"
#include "channels/video/video_steps.h"
#include "core/list_entry.h"
#include "core/paths.h"
#include "core/settings.h"
#include "core/site_settings.h"
#include "mainwindow/search_history.h"
#include "tests/core/temp_folder.h"

namespace {

using Run = SearchPlan::Run;

// A word with every kind of byte that could break a query or an entry.
const std::string word = "a b&c%d+e=f中(g)";
const std::string raw = "a b&c%d+e=f中g";  // the marks of the entry grammar removed
// The word percent-encoded from its UTF-8 bytes with the space left as it is: "中" becomes
// %E4%B8%AD, and "(g)" becomes %28g%29, so brackets survive here although a raw word loses them.
const std::string U = "a b%26c%25d%2Be%3Df%E4%B8%AD%28g%29";
// The same UTF-8 bytes as above, but the space becomes %20. That space is the one difference that
// tells the two forms apart in the expected entries.
const std::string K8 = "a%20b%26c%25d%2Be%3Df%E4%B8%AD%28g%29";
// Percent-encoded from the GBK bytes: "中" is the two bytes %D6%D0 instead of three. A site that
// reads GBK would see other characters if it were sent the UTF-8 form.
const std::string KG = "a%20b%26c%25d%2Be%3Df%D6%D0%28g%29";
// The same text as the constant above, so a row that expects one of them would also match the
// other.
const std::string AG = "a%20b%26c%25d%2Be%3Df%D6%D0%28g%29";
const std::string A = "http://a.example";

// Gives each test a program folder in which every host is set, so a row that is refused or left
// without an entry fails for its own reason and not for a missing setting.
class SearchEntries : public testing::Test {
 protected:
  void SetUp() override {
    // Points the program at the fixture's folder before the menu file is copied there and before
    // the settings are written.
    set_program_folder(folder.path());
    // The shipped menu file: the parcel search takes its carriers from there.
    std::filesystem::create_directories(folder.path() / "appdata");
    // This overload throws when the source file is missing or the target exists, so a wrong
    // TESSARIN_PROGRAM_DIR shows up here and not as a puzzling parcel row later.
    std::filesystem::copy_file(std::filesystem::path(TESSARIN_PROGRAM_DIR) / "appdata" / "Item.dat",
                               folder.path() / "appdata" / "Item.dat");
    // Every host setting of the table, as the README names them.
    for (const SiteSetting* setting : site_settings())
      if (setting->section == "hosts") write_site_setting(*setting, "a.example");
    // A scheme is kept, a trailing "/" dropped.
    write_config_value("hosts", "novel_suimeng", "http://a.example/");
    // News site 3 puts this host inside its query as "site%3Anews.example", so both the scheme and
    // the "/" have to go there, unlike in an address.
    write_config_value("hosts", "news3_portal", "http://news.example/");
    write_config_value("hosts", "shorturl", "https://s.example");
    // Sent by the documents search in its uid field. A test of its own clears it again to see the
    // fixed value.
    write_site_setting(site_setting::wenkuuid, "0123456789ABCDEF0123456789ABCDEF");
    // A service is its name and its host with a full-width comma between them, and the services
    // are counted from 1. Only the host reaches the query, so this one gives "pan.example" and the
    // next "vdisk.example".
    write_site_setting(netdisk_service(1), "百度网盘，pan.example");
    write_site_setting(netdisk_service(2), "微盘，vdisk.example");
  }

  // gtest builds a new fixture object for each test, so settings cleared or changed by one test
  // are not seen by the next.
  TempFolder folder;
};

// Fills in what the search form would hold. The value is the one stored with the chosen option,
// the position its place in the list counted from zero; some rows read one and some the other, so
// tests often pass both. -1 stands for nothing chosen. Filter, region, voice and text keep their
// defaults and are set by the tests that need them.
SearchForm form(int category, int site, std::string_view w, int value = -1, int position = -1) {
  SearchForm f;
  f.category = category;
  f.site = site;
  f.word = w;
  f.option_value = value;
  f.option_position = position;
  return f;
}

// One form and the plan expected from it. It stays an aggregate, so rows can be written as plain
// lists and leave out the mode.
struct Case {
  SearchForm form;
  std::string built;  // the entry, or the browser's address
  Run run;
  // The kind under which the word's history is kept. It is empty for the radio and television
  // views, the parcel search and the translation.
  std::string kind;
  // The mode the step runs in: 1 unless a row says otherwise, 2 where the row follows the voice
  // output.
  int mode = 1;
};

// Builds each form's plan and compares it field by field. It also demands that no row is refused,
// so refusals need a test of their own. The checks do not stop at the first mismatch, so one run
// reports every row that differs.
void expect_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // The rows sit in one long list and fail at the same source line, so the trace is what tells
    // which of them went wrong.
    SCOPED_TRACE("category " + std::to_string(c.form.category) + " site " +
                 std::to_string(c.form.site) + " option " + std::to_string(c.form.option_value));
    const SearchPlan plan = build_search(c.form);
    EXPECT_EQ(plan.refusal, "");
    EXPECT_EQ(plan.run, c.run);
    // A browser search has an address and neither an entry nor a display name, because the list in
    // the window stays as it is. The other runs are the reverse: the entry is what gets opened and
    // shown.
    if (c.run == Run::browser) {
      EXPECT_EQ(plan.address, c.built);
      EXPECT_FALSE(plan.entry.has_value());
      EXPECT_FALSE(plan.display_name);
    } else {
      // With value_or a plan without an entry is reported as "(none)" next to the expected text,
      // where dereferencing an empty optional would be undefined.
      EXPECT_EQ(plan.entry.value_or("(none)"), c.built);
      EXPECT_TRUE(plan.display_name);
    }
    EXPECT_EQ(plan.kind, c.kind);
    EXPECT_EQ(plan.mode, c.mode);
  }
}

// Rows that run directly carry the raw word, since the step itself receives it. Worker and browser
// rows carry it encoded inside a finished address.
TEST_F(SearchEntries, ChatRoomsWebSitesRadioAndNews) {
  using namespace category;
  // For the web sites the option value picks the engine: values 1 to 5 open the browser, and 0
  // keeps the search in the program as a direct step of the chosen site. For news sites 2 and 3,
  // option 2 searches titles through another query or step than option 1, so site 3 moves from
  // step0 to step24.
  expect_cases({
      {form(chat_room, 3, word), "{3}[sousuo]()" + raw, Run::direct, "chat"},
      {form(website, 1, word, 1), A + "/s?wd=" + U, Run::browser, "website"},
      {form(website, 1, word, 2),
       A + "/search?q=" + K8 +
           "&hl=zh-CN&gbv=2&gs_l=hp.3...671.3421.0.3734.6.6.0.0.0.0.0.0..0.0...0.0.5lSS3s8LEkM&"
           "oq=" +
           K8 + "&aq=f&aqi=&aql=",
       Run::browser, "website"},
      {form(website, 2, word, 3), A + "/web?query=" + K8, Run::browser, "website"},
      {form(website, 2, word, 4), A + "/search?q=" + K8, Run::browser, "website"},
      {form(website, 100, word, 5), A + "/s?q=" + K8, Run::browser, "website"},
      {form(website, 2, word, 0), "{2}[sousuo]()" + raw, Run::direct, "website"},
      {form(website, 101, word, 0), "{101}[sousuo]()" + raw, Run::direct, "website"},
      {form(radio_tv, 1, word), "{1}[step3]()" + raw, Run::direct, "television"},
      {form(radio_tv, 2, word), "{2}[step3]()" + raw, Run::direct, "radio"},
      {form(radio_tv, 100, word), "{100}[step2]()" + raw, Run::direct, ""},
      {form(radio_tv, 101, word), "{101}[step2]()" + raw, Run::direct, ""},
      {form(news, 2, word, 2),
       "{2}[step0]()" + A + "/search/query.php?key=" + U +
           "&c=%E6%90%9C%E6%A0%87%E9%A2%98&vt=1&force_pg=1",
       Run::worker, "news"},
      {form(news, 2, word, 1),
       "{2}[step0]()" + A + "/search/query.php?key=" + U + "&vt=1&force_pg=1", Run::worker, "news"},
      {form(news, 3, word, 2),
       "{3}[step24]()" + A + "/cse/search?q=" + U + "&s=13760229540400167492&p=0", Run::worker,
       "news"},
      {form(news, 3, word, 1),
       "{3}[step0]()" + A + "/search?q=" + U +
           "+site%3Anews.example&ue=utf8&s=rank&tl=&keyfrom=news.result.top&start=0",
       Run::worker, "news"},
      {form(news, 100, word), "{100}[step2]()" + raw, Run::direct, "news"},
      {form(news, 101, word), "{101}[step2]()" + raw, Run::direct, "news"},
  });
  // Radio and television keep the word before the channel runs.
  EXPECT_TRUE(build_search(form(radio_tv, 1, word)).history_first);
  // News takes the other order, so the flag has to depend on the category and cannot simply be set
  // for every search.
  EXPECT_FALSE(build_search(form(news, 2, word)).history_first);
}

// These sites differ mainly in the encoding they take and in the step that reads their result. A
// row with the right address but the wrong step would fetch the page and then parse it as
// something else.
TEST_F(SearchEntries, MusicVideoAudioBooksAndNovels) {
  using namespace category;
  // The option decides either a field or the step. For music site 1, value 2 gives step0 with
  // /search/lrc, 3 gives step11 with /search/album, and 1 gives step6 with /search. For music site
  // 4 only the filter field moves: value 1 sends 3, value 2 sends 2 and value 3 sends 1. Audio
  // book site 3 and novel site 13 carry form fields after the "()" instead of an address. Novel
  // site 12 has a ‘8’ mark before its site number, which has to stay at the head of the entry.
  expect_cases({
      {form(music, 1, word, 2), "{1}[step0]()" + A + "/search/lrc?key=" + K8, Run::worker, "music"},
      {form(music, 1, word, 3), "{1}[step11]()" + A + "/search/album?key=" + K8, Run::worker,
       "music"},
      {form(music, 1, word, 1), "{1}[step6]()" + A + "/search?key=" + K8 + "&s=1", Run::worker,
       "music"},
      {form(music, 2, word),
       "{2}[step3]()" + A +
           "/fcgi-bin/search_cp?catZhida=1&lossless=1&json=1&n=30&t=0&utf8=1&g_tk=5381&loginUin="
           "0&hostUin=0&format=jsonp&inCharset=GB2312&outCharset=gb2312&notice=0&platform=yqq&"
           "jsonpCallback=MusicJsonCallback&needNewCode=0&w=" +
           U + "&p=1",
       Run::worker, "music"},
      {form(music, 3, word, 2), "{3}[zhuanjisousuo]()" + A + "/search/album/page/1?key=" + U,
       Run::worker, "music"},
      {form(music, 3, word, 1), "{3}[step0]()" + A + "/search/song/page/1?key=" + U + "&is_pub=y",
       Run::worker, "music"},
      {form(music, 4, word, 2),
       "{4}[step3]()" + A + "/home/json?keyword=" + K8 + "&type=0&filter=2&sort=1&page=1",
       Run::worker, "music"},
      {form(music, 4, word, 3),
       "{4}[step3]()" + A + "/home/json?keyword=" + K8 + "&type=0&filter=1&sort=1&page=1",
       Run::worker, "music"},
      {form(music, 4, word, 1),
       "{4}[step3]()" + A + "/home/json?keyword=" + K8 + "&type=0&filter=3&sort=1&page=1",
       Run::worker, "music"},
      {form(music, 5, word, 2),
       "{5}[step3]()" + A + "/search_pjz.php?txt=" + KG + "&in=singername&by=banzou&page=1",
       Run::worker, "music"},
      {form(music, 5, word, 3),
       "{5}[step3]()" + A + "/search_pjz.php?txt=" + KG + "&in=orisinger&by=banzou&page=1",
       Run::worker, "music"},
      {form(music, 5, word, 4),
       "{5}[step3]()" + A + "/search_pjz.php?txt=" + KG + "&in=nickname&by=banzou&page=1",
       Run::worker, "music"},
      {form(music, 5, word, 1),
       "{5}[step3]()" + A + "/search_pjz.php?txt=" + KG + "&in=songname&by=banzou&page=1",
       Run::worker, "music"},
      {form(music, 6, word, 2), "{6}[step15]()" + A + "/ws/NSearch?key=" + U + "&type=album&pn=1",
       Run::worker, "music"},
      {form(music, 6, word, 1), "{6}[step0]()" + A + "/ws/NSearch?key=" + U + "&type=music&pn=1",
       Run::worker, "music"},
      {form(music, 7, word, 2), "{7}[step15]()" + A + "/album?q=" + U + "&page=1", Run::worker,
       "music"},
      {form(music, 7, word, 1), "{7}[step0]()" + A + "/song?q=" + U + "&page=1", Run::worker,
       "music"},
      {form(music, 100, word), "{100}[step2]()" + raw, Run::direct, "music"},
      {form(video, 1, word), "{1}[step6]()" + A + "/v?keyword=" + U + "&curpage=1", Run::worker,
       "video"},
      {form(video, 101, word), "{101}[step2]()" + raw, Run::direct, "video"},
      {form(audio_book, 1, word), "{1}[]()" + A + "/so.asp?keyword=" + KG + "&page=1", Run::worker,
       "audiobook"},
      // A posted form: the bytes that would start a field of their own are encoded.
      {form(audio_book, 3, word),
       "{3}[sousuo]()ModuleName=soft&Keyword=a%20b%26c%25d%2Be%3Df中g&Field=Title&page=1",
       Run::worker, "audiobook"},
      {form(audio_book, 6, word), "{6}[]()" + A + "/so_dabao.asp?keyword=" + KG + "&page=1",
       Run::worker, "audiobook"},
      {form(audio_book, 7, word, 2),
       "{7}[soushengyin]()" + A + "/search/song?key=" + U + "&fr=frame&limit=10&start=1",
       Run::worker, "audiobook"},
      {form(audio_book, 7, word, 1),
       "{7}[souzhuanji]()" + A + "/search/album?key=" + U + "&fr=frame&limit=10&start=1",
       Run::worker, "audiobook"},
      {form(audio_book, 8, word, 2), "{8}[soushengyin]()" + A + "/search/" + U + "/t2p1",
       Run::worker, "audiobook"},
      {form(audio_book, 8, word, 3), "{8}[souyonghu]()" + A + "/search/" + U + "/t4p1", Run::worker,
       "audiobook"},
      {form(audio_book, 8, word, 1), "{8}[souzhuanji]()" + A + "/search/" + U + "/t3p1",
       Run::worker, "audiobook"},
      {form(audio_book, 100, word), "{100}[step2]()" + raw, Run::direct, "audiobook"},
      {form(novel, 1, word, 2),
       "{1}[step4]()" + A + "/modules/article/search.php?searchkey=" + KG +
           "&searchtype=author&x=-1&y=-1&page=1",
       Run::worker, "novel"},
      {form(novel, 1, word, 1),
       "{1}[step4]()" + A + "/modules/article/search.php?searchkey=" + KG +
           "&searchtype=articlename&x=-1&y=-1&page=1",
       Run::worker, "novel"},
      {form(novel, 3, word),
       "{3}[step4]()" + A + "/cse/search?s=2672242722776283010&q=" + KG + "&p=0", Run::worker,
       "novel"},
      {form(novel, 5, word, 2),
       "{5}[step4]()" + A + "/modules/article/searcha.php?searchtype=author&searchkey=" + KG +
           "&Submit=+%CB%D1+%CB%F7+&page=1",
       Run::worker, "novel"},
      {form(novel, 5, word, 1),
       "{5}[step4]()" + A + "/modules/article/searcha.php?searchtype=articlename&searchkey=" + KG +
           "&page=1",
       Run::worker, "novel"},
      {form(novel, 6, word, 2),
       "{6}[step7]()" + A + "/book/search2.aspx?searchkey=" + KG + "&searchclass=0", Run::worker,
       "novel"},
      {form(novel, 6, word, 3),
       "{6}[step7]()" + A + "/book/search2.aspx?searchkey=" + KG + "&searchclass=2", Run::worker,
       "novel"},
      {form(novel, 6, word, 1),
       "{6}[step7]()" + A + "/book/search2.aspx?searchkey=" + KG + "&searchclass=1", Run::worker,
       "novel"},
      {form(novel, 9, word, 2),
       "{9}[step4]()" + A + "/modules/article/search.php?searchkey=" + KG +
           "&searchtype=author&page=1",
       Run::worker, "novel"},
      {form(novel, 9, word, 1),
       "{9}[step4]()" + A + "/modules/article/search.php?searchkey=" + KG +
           "&searchtype=articlename&page=1",
       Run::worker, "novel"},
      {form(novel, 10, word, 2),
       "{10}[step4]()" + A + "/modules/article/authorarticle.php?author=" + KG + "&page=1",
       Run::worker, "novel"},
      {form(novel, 10, word, 1),
       "{10}[step4]()" + A + "/modules/article/search.php?t=articlename&searchkey=" + KG +
           "&page=1",
       Run::worker, "novel"},
      {form(novel, 11, word, 2),
       "{11}[sousuo]()" + A + "/Book/Search.aspx?SearchKey=" + AG + "&SearchClass=0", Run::worker,
       "novel"},
      {form(novel, 11, word, 3),
       "{11}[sousuo]()" + A + "/Book/Search.aspx?SearchKey=" + AG + "&SearchClass=2", Run::worker,
       "novel"},
      {form(novel, 11, word, 1),
       "{11}[sousuo]()" + A + "/Book/Search.aspx?SearchKey=" + AG + "&SearchClass=1", Run::worker,
       "novel"},
      {form(novel, 12, word), "‘8’{12}[sousuo]()" + A + "/index.php?keyword=" + U + "&page=1",
       Run::worker, "novel"},
      {form(novel, 13, word), "{13}[step4]()key=" + AG, Run::worker, "novel"},
      {form(novel, 101, word), "{101}[step2]()" + raw, Run::direct, "novel"},
  });
}

// The form's values start at 1 and the site's fields at 0, so each is sent one lower: mainlei is
// the option value minus 1 and lei the filter value minus 1.
TEST_F(SearchEntries, AudioBookSiteFiveSendsTheKindAndFieldCountedFromZero) {
  SearchForm f = form(category::audio_book, 5, word, 1, 0);
  f.filter_value = 1;
  // Comparing the optional with a string also fails when there is no entry, so no separate check
  // is needed.
  EXPECT_EQ(build_search(f).entry, "{5}[]()" + A + "/search1.asp?mainlei=0&lei=0&keyword=" + KG);
  // The position stays 0 while the value becomes 3. The expected mainlei=2 therefore shows that
  // the value is used and not the position.
  f.option_value = 3;
  f.filter_value = 2;
  EXPECT_EQ(build_search(f).entry, "{5}[]()" + A + "/search1.asp?mainlei=2&lei=1&keyword=" + KG);
}

// Covers the accepted form of each reference site, including those whose step depends on the shape
// of the word. The refused forms are tested separately below.
TEST_F(SearchEntries, ReferenceSitesRunAsTheirRowsSay) {
  using enum SearchPlan::Run;
  const int q = category::query;
  // The same word as the plain row for site 15. The entry must come out identical and only the
  // mode change to 2.
  SearchForm voiced = form(q, 15, word);
  voiced.voice = true;
  // The translation leaves the word empty and takes its input from the text field. Option 2 gives
  // sl=en and tl=zh-CN.
  SearchForm translation = form(q, 16, "", 2);
  // Holds both marks that separate form fields. Sent raw, "a&b=中" would end the text at "a" and
  // add a field "b"; encoded it stays one value, a%26b%3D%E4%B8%AD.
  translation.text = "a&b=中";
  // The carrier of the item chosen in "搜索站点", in the order of the shipped menu file.
  SearchForm parcel = form(q, 5, "AB12345 - 家里的", 2, 2);
  // Several rows choose by the word itself. At site 12 "210000" is looked up as a postal code in
  // step2, while "0251" is looked up as an area code in step3. At site 25 the code "600000" with
  // option 2 runs lishihangqing directly, but a name with the same option goes to souzimu on the
  // worker. The parcel row sends only AB12345, since the part from " - " on is the user's note. At
  // site 2, option value 4 adds date=3, while value 1 leaves the date out.
  expect_cases({
      {form(q, 1, word, 2), "{1}[step2]()" + A + "/search?word=" + U + "&pn=0", worker, "baike"},
      {form(q, 1, word, 1), "{1}[step3]()" + A + "/search/word?word=" + U + "&pic=1", worker,
       "baike"},
      {form(q, 2, word, 1, 0),
       "{2}[step2]()" + A + "/search?word=" + KG + "&sn=normal&site=-1&sites=0&lm=0&oa=0&pn=0",
       worker, "zhidao"},
      {form(q, 2, word, 4, 3),
       "{2}[step2]()" + A + "/search?word=" + KG +
           "&date=3&sn=normal&site=-1&sites=0&lm=0&oa=0&pn=0",
       worker, "zhidao"},
      {form(q, 3, word),
       "{3}[sousuo]()" + A +
           "/search?type=0&bd_page_type=1&uid=0123456789ABCDEF0123456789ABCDEF&pu=rc@1,pic@on,"
           "sl@1,pw@1000,sz@240_320,pd@1,fz@2,lp@1,tpl@color,&st=1&wk=sh&maxpage=300000&word=" +
           U + "&sort=0&pn=1",
       worker, "wenku"},
      {form(q, 4, word, 0), "{4}[sousuo]()" + A + "/search?word=" + U + "&lm=0&pn=0", worker,
       "jingyan"},
      {form(q, 4, word, 7), "{4}[sousuo]()" + A + "/search?word=" + U + "&lm=7&pn=0", worker,
       "jingyan"},
      {parcel, "{5}[step2]()&com=yuantong&nu=AB12345", worker, ""},
      {form(q, 9, word), "{9}[step2]()" + A + "/?IP=a%20b%26c%25d%2Be%3Df中g", worker, "ip"},
      {form(q, 10, "1381234"), "{10}[step2]()" + A + "/sj.asp?word=1381234", worker, "phone"},
      {form(q, 11, "南京"),
       "{11}[step2]()" + A + "/post/search.asp?action=area2zip&area=%C4%CF%BE%A9", worker,
       "postplace"},
      {form(q, 12, "210000"), "{12}[step2]()" + A + "/post/search.asp?zip=210000&action=zip2area",
       worker, "postalcode"},
      {form(q, 12, "0251"), "{12}[step3]()" + A + "/post/search.asp?action=zone2area&zone=0251",
       worker, "postalcode"},
      {form(q, 13, "12345678901234567X"),
       "{13}[step2]()" + A + "/idcard.asp?word=12345678901234567X", worker, "identity"},
      // The identity check lets any last character through: "&" stays in its field.
      {form(q, 13, "12345678901234567&"),
       "{13}[step2]()" + A + "/idcard.asp?word=12345678901234567%26", worker, "identity"},
      {form(q, 14, word, 2), "{14}[step3]()https://s.example/query.php", worker, "url"},
      {form(q, 14, word, 1), "{14}[step2]()https://s.example/create.php", worker, "url"},
      {form(q, 15, word), "{15}[step8]()q=" + U + "&status=1", worker, "dictionary"},
      {voiced, "{15}[step8]()q=" + U + "&status=1", worker, "dictionary", 2},
      {translation, "{16}[step8]()text=a%26b%3D%E4%B8%AD&sl=en&tl=zh-CN", worker, ""},
      {form(q, 17, word),
       "{17}[step5]()" + A + "/search.asp?action=s&sType=ResName&catalog=&keyword=" + KG +
           "&page=1",
       worker, "software"},
      {form(q, 19, word), "{19}[step4]()" + raw, direct, "weather"},
      {form(q, 21, word),
       "{21}[step2]()" + A + "/web?query=" + U +
           "&insite=pan.example%7Cvdisk.example&freecode=1&num=50&page=1",
       worker, "netdisk"},
      // The range's item values: 1 every service, n + 1 service n.
      {form(q, 21, word, 1, 0),
       "{21}[step2]()" + A + "/web?query=" + U +
           "&insite=pan.example%7Cvdisk.example&freecode=1&num=50&page=1",
       worker, "netdisk"},
      {form(q, 21, word, 3, 2),
       "{21}[step2]()" + A + "/web?query=" + U + "&insite=vdisk.example&freecode=1&num=50&page=1",
       worker, "netdisk"},
      {form(q, 21, word, 2, 1),
       "{21}[step2]()" + A + "/web?query=" + U + "&insite=pan.example&freecode=1&num=50&page=1",
       worker, "netdisk"},
      {form(q, 25, "600000", 2), "{25}[lishihangqing]()600000", direct, "stock"},
      {form(q, 25, "600000", 3), "{25}[sougonggao]()" + A + "/cn/600000/gsgg.shtml", worker,
       "stock"},
      {form(q, 25, "600000", 1), "{25}[step8](hangqing)600000", worker, "stock"},
      {form(q, 25, "中国石油", 2), "{25}[souzimu]()中国石油", worker, "stock"},
      {form(q, 26, word), "‘9’{26}[sousuo]()" + A + "/search.asp?KeyWords=" + AG + "&KeyType=2",
       worker, "drama"},
  });
  // Voice output changes only the rows that follow it.
  SearchForm baike = form(q, 1, word, 1);
  // Site 1 does not follow the voice output, so the mode stays 1 even with it on.
  baike.voice = true;
  EXPECT_EQ(build_search(baike).mode, 1);
  SearchForm quote = form(q, 25, "600000", 1);
  // Option 1 of the stock site, the current quote, does follow it and gives mode 2.
  quote.voice = true;
  EXPECT_EQ(build_search(quote).mode, 2);
}

// An unset identifier is no reason to refuse this search, unlike an unset host: the entry is still
// built, with a fixed value in the uid field.
TEST_F(SearchEntries, TheDocumentsSearchSendsTheFixedIdentifierWhenNoneIsSet) {
  // Called without a value, this clears the setting that SetUp wrote.
  write_site_setting(site_setting::wenkuuid);
  const SearchPlan plan = build_search(form(category::query, 3, "abc"));
  // The next check dereferences the entry, so the test has to stop here when there is none.
  ASSERT_TRUE(plan.entry);
  // The "&" on both sides ties the match to the complete field, so a longer or a cut value would
  // not pass.
  EXPECT_NE(plan.entry->find("&uid=5A3C0E9B7D214F68A1B2C3D4E5F60718&"), std::string::npos)
      << *plan.entry;
}

// The plan points at the setting object itself, so the window can name its section and key to the
// user. The pointers are compared, not the names, and nullptr means that no host is lacking.
TEST_F(SearchEntries, ARowWhoseHostIsUnsetNamesItsSetting) {
  EXPECT_EQ(build_search(form(category::query, 9, "1.2.3.4")).unset_host, nullptr);
  // The same form built a moment earlier had its host, so the difference comes from this one
  // cleared setting.
  write_site_setting(site_setting::ipquery);
  EXPECT_EQ(build_search(form(category::query, 9, "1.2.3.4")).unset_host, &site_setting::ipquery);
  // A second category shows that the row's own setting is named and not the first one found empty:
  // ipquery is still cleared at this point.
  write_site_setting(site_setting::music1);
  EXPECT_EQ(build_search(form(category::music, 1, "ab")).unset_host, &site_setting::music1);
  // A row without a host of its own needs none.
  EXPECT_EQ(build_search(form(category::query, 19, "北京")).unset_host, nullptr);
}

// Each site checks the word's form before any entry is built. The pairs lie close to the borders:
// seven and eleven digits pass as a phone number while nine do not, and a phone number with a
// space after it is refused, so the word is not trimmed first.
TEST_F(SearchEntries, ReferenceChecksRefuseAWordOfTheWrongForm) {
  const int q = category::query;
  using Focus = SearchPlan::Focus;
  // For the parcel search the note is cut off before the length counts: "AB12 - 家里的" is refused
  // just like "AB12", though the whole text is longer than "AB123". A hyphen without spaces around
  // it starts no note, so "AB-123" is refused.
  const struct {
    int site;
    const char* word;
    bool passes;
  } cases[] = {
      {10, "13812345678", true},
      {10, "1381234", true},
      {10, "138123456", false},
      {10, "2381234", false},
      {10, "13812345678 ", false},
      {12, "025", true},
      {12, "0251", true},
      {12, "210000", true},
      {12, "21000", false},
      {12, "02", false},
      {13, "12345678901234567X", true},
      {13, "123456789012345", true},
      {13, "1234567890123456", false},
      {11, "南京", true},
      {11, "宁", false},
      {11, "abc", false},
      {5, "AB123", true},
      {5, "AB123 - 家里的", true},
      {5, "AB12", false},
      {5, "AB12 - 家里的", false},
      {5, "AB-123", false},
  };
  // Indexed by the site number, with empty texts for sites that have no case above. A new case for
  // a site above 13 needs the array extended first, or the lookup reads past its end.
  const char* messages[] = {"",
                            "",
                            "",
                            "",
                            "",
                            "输入内容不正确。请输入要查询的完整快递单号。",
                            "",
                            "",
                            "",
                            "",
                            "输入内容不正确。请输入要查询的手机号（至少前七位）。",
                            "输入内容不正确。请输入要查询的地区名称。",
                            "输入内容不正确。请输入要查询的区号或邮编。",
                            "输入内容不正确。请输入要查询的18位完整身份证号码。"};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.site) + " " + c.word);
    // An option is chosen for every site, so that the parcel rows are judged by their number and
    // not refused for a lacking courier.
    SearchForm f = form(q, c.site, c.word, 1, 0);
    const SearchPlan plan = build_search(f);
    EXPECT_EQ(plan.refusal, c.passes ? "" : messages[c.site]);
    // A refused plan has no entry at all, so a caller cannot run the search by overlooking the
    // refusal text.
    EXPECT_EQ(plan.entry.has_value(), c.passes);
    if (!c.passes) {
      // The focus is compared only for refusals: the word was wrong, so the user is sent back to
      // the box it was typed in.
      EXPECT_EQ(plan.focus, Focus::user_name);
    }
  }
  // The translation needs a text; the parcel search a courier.
  const SearchPlan no_text = build_search(form(q, 16, "", 1, 0));
  EXPECT_EQ(no_text.refusal, "请输入要翻译的内容。");
  // The word checks point at user_name. Here it is the text that is empty, so the focus target is
  // another one.
  EXPECT_EQ(no_text.focus, Focus::password);
  // The number is valid by itself, so the refusal can only come from the courier, with both value
  // and position at -1.
  const SearchPlan no_courier = build_search(form(q, 5, "AB12345", -1, -1));
  EXPECT_EQ(no_courier.refusal, "请先选择快递公司。");
  EXPECT_EQ(no_courier.focus, Focus::option);
}

// Shopping site 1 reads the positions of its three lists, while site 2 reads the item values. Each
// form below changes these on purpose so that a mix-up of the two shows.
TEST_F(SearchEntries, ShoppingPartsAndTheForum) {
  using namespace category;
  // The option's value is 0 but its position is 1, and the expected tab=mall follows the position.
  SearchForm taobao = form(shopping, 1, word, 0, 1);
  // Filter position 6 gives sort=price-desc and region position 1 the fixed group of three places.
  taobao.filter_position = 6;
  taobao.region_position = 1;
  // Copied from the form above, then changed in all three choices. With option and filter at -1
  // the entry falls back to tab=all and sort=default.
  SearchForm region = taobao;
  region.option_position = -1;
  region.filter_position = -1;
  region.region_position = 7;
  // At region position 7 the place is taken from the text, so loc=杭州 appears where position 1 gave
  // a fixed group.
  region.region_text = "杭州";
  // No region at all leaves the loc field out instead of sending it empty. Option position 2 gives
  // tab=old and also brings in m=seller and commend=all.
  SearchForm none = taobao;
  none.option_position = 2;
  none.filter_position = 8;
  none.region_position = -1;
  // Value 3 and position 1 differ on purpose: psort=3 shows that site 2 takes the value. The
  // filter value 1 appears as wtype=1.
  SearchForm jd = form(shopping, 2, word, 3, 1);
  jd.filter_value = 1;
  expect_cases({
      {taobao,
       "{1}[step2]()" + A + "/search?q=" + AG +
           "&tab=mall&sort=price-desc&loc=江苏,浙江,上海&style=list&p=detail&cd=false&nouniq=true&"
           "promote=0&bcoffset=1&s=0",
       Run::worker, "shopping"},
      {region,
       "{1}[step2]()" + A + "/search?q=" + AG +
           "&tab=all&sort=default&loc=杭州&style=list&p=detail&cd=false&nouniq=true&promote=0&"
           "bcoffset=1&s=0",
       Run::worker, "shopping"},
      {none,
       "{1}[step2]()" + A + "/search?q=" + AG +
           "&tab=old&sort=total-desc&style=list&m=seller&p=detail&commend=all&cd=false&nouniq="
           "true&promote=0&bcoffset=1&s=0",
       Run::worker, "shopping"},
      {jd, "{2}[step2]()" + A + "/Search?keyword=" + U + "&enc=utf-8&psort=3&wtype=1&page=1",
       Run::worker, "shopping"},
      {form(shopping, 100, word), "{100}[step2]()" + raw, Run::direct, "shopping"},
      {form(forum, 1, word),
       "{1}[sousuo]()" + A +
           "/search.php?mod=forum&orderby=lastpost&&ascdesc=desc&searchsubmit=yes&srchtxt=" + AG +
           "&page=1",
       Run::worker, "bbs"},
      {form(forum, 101, word), "{101}[step2]()" + raw, Run::direct, "bbs"},
  });
  // Name and password are each encoded from GBK before they join the form, so "p&w=1 中" becomes
  // p%26w%3D1%20%D6%D0. Left raw, its "&" would end the password after "p" and "w=1 中" would be
  // read as a field of its own.
  EXPECT_EQ(
      forum_login_entry("me&you", "p&w=1 中"),
      "{1}[dengluzhanghao]()mod=logging&action=login&loginsubmit=yes&infloat=yes&lssubmit=yes&"
      "inajax=1&username=me%26you&cookietime=1&password=p%26w%3D1%20%D6%D0&quickforward=yes&"
      "handlekey=lsi");
}

// No entry and no refusal together mean that the current entry is to be run again on the worker.
// The kind is still filled in, so the word can be kept for that category.
TEST_F(SearchEntries, ASiteWithoutAFormRunsTheCurrentEntryAgain) {
  const SearchPlan local = build_search(form(category::music, 0, word));
  EXPECT_FALSE(local.entry.has_value());
  EXPECT_EQ(local.run, Run::worker);
  EXPECT_EQ(local.kind, "music");
  // News site 4 gives the same result as music site 0 above, so this does not hang on the site
  // number being 0.
  const SearchPlan clips = build_search(form(category::news, 4, word));
  EXPECT_FALSE(clips.entry.has_value());
  EXPECT_EQ(clips.kind, "news");
  // A category without searches gets Run::none, which differs from running the current entry
  // again.
  EXPECT_EQ(build_search(form(0, 1, word)).run, Run::none);
}

// An entry is parsed by its marks, so typed text that contained them could change which step or
// site runs. The first half checks the cleaned words themselves, the second whole entries.
TEST_F(SearchEntries, TypedTextNeverNamesAStepASiteOrAMark) {
  // Raw words lose every mark; encoded words lose the page-jump mark, the only one that
  // survives the encoding.
  const struct {
    const char* typed;
    const char* safe;
  } words[] = {
      {"x](y)[step9](z)", "xystep9z"},
      {"{2}[step0]()http://evil", "2step0http://evil"},
      {"‘9’$111$￥111￥【源】<a>!@t@!#$b$#", "9111111源at#b#"},
      {"fanyezhuanfanyezhuanyongyong", ""},
      {"!!@@", ""},
      {"中文(书)", "中文书"},
  };
  for (const auto& w : words) EXPECT_EQ(entry_safe_word(w.typed), w.safe) << w.typed;

  for (const char* typed : {"a](b)[step9](c)", "{9}[x](y)fanyezhuanyong", "$111$￥111￥"}) {
    SCOPED_TRACE(typed);
    // The first three rows carry the word raw and the last two carry it encoded, so both ways into
    // an entry are tried with each typed text.
    for (const auto& [category, site] :
         std::initializer_list<std::pair<int, int>>{{category::radio_tv, 100},
                                                    {category::chat_room, 3},
                                                    {category::query, 19},
                                                    {category::music, 1},
                                                    {category::novel, 13}}) {
      const std::string entry = *build_search(form(category, site, typed, 1)).entry;
      // The same form with a harmless word gives the reference. Whatever is parsed from the two
      // entries must agree, since only the typed text differs.
      const std::string plain = *build_search(form(category, site, "word", 1)).entry;
      EXPECT_EQ(entry_step(entry), entry_step(plain)) << entry;
      EXPECT_EQ(entry_site(entry), entry_site(plain)) << entry;
      EXPECT_EQ(entry_argument(entry), entry_argument(plain)) << entry;
      EXPECT_EQ(entry_head(entry), entry_head(plain)) << entry;
      // Looks for "fanyezhuanyong", which consists of plain letters that percent-encoding leaves
      // untouched. The music and novel rows therefore depend on its removal from the word and not
      // on the encoding.
      EXPECT_FALSE(entry_is_page_jump(entry)) << entry;
      EXPECT_FALSE(entry_runs_on_ui_thread(entry)) << entry;
      EXPECT_FALSE(entry_has_no_alternatives(entry)) << entry;
      EXPECT_EQ(entry_category(entry), entry_category(plain)) << entry;
    }
  }
}

// Percent-encoding does not alter letters, so a step label typed as a word would arrive in the
// entry intact and make the site take the search for its introduction step.
TEST_F(SearchEntries, AWordSpellingAStepLabelOfTheSiteLosesIt) {
  // 随梦小说网 finds its introduction step by a label anywhere in the entry.
  const std::string entry = *build_search(form(category::novel, 1, "zuopinjianjie", 1)).entry;
  EXPECT_FALSE(entry.find("zuopinjianjie") != std::string::npos) << entry;
  // Only the label is cut out and the rest of the word is still searched for: "zuopinjianjie传"
  // leaves "传". Category and site are passed along because the labels belong to a site.
  EXPECT_EQ(without_step_labels("zuopinjianjie传", category::novel, 1), "传");
  // A site without that step keeps the word (the closed site 4 has none).
  EXPECT_EQ(without_step_labels("zuopinjianjie", category::novel, 4), "zuopinjianjie");
}

// These functions work on plain text without a window or settings, so the test needs no fixture.
// In the stored form every item is followed by "#||#", the last one included.
TEST(SearchHistoryText, SplitsJoinsAndKeepsTheNewestTen) {
  EXPECT_EQ(split_history(""), std::vector<std::string>{});
  // The closing separator ends "b" and does not begin a third, empty item. Empty items between
  // separators are kept, as the next check shows.
  EXPECT_EQ(split_history("a#||#b#||#"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(split_history("#||#a#||##||#"), (std::vector<std::string>{"", "a", ""}));
  // The separator is matched on character boundaries only: "\x81#" is one character.
  EXPECT_EQ(split_history("\x81#||#x#||#"), (std::vector<std::string>{"\x81#||#x"}));
  // The empty middle item is written as a separator of its own, which gives "#||##||#". Splitting
  // this text returns the same three items.
  EXPECT_EQ(join_history({"a", "", "b"}), "a#||##||#b#||#");

  // One more than the limit. With the new word in front only w1 to w9 and w10 still fit, so w11
  // falls out.
  const std::vector<std::string> eleven = {"w1", "w2", "w3", "w4",  "w5", "w6",
                                           "w7", "w8", "w9", "w10", "w11"};
  EXPECT_EQ(history_with(eleven, "new", false),
            "new#||#w1#||#w2#||#w3#||#w4#||#w5#||#w6#||#w7#||#w8#||#w9#||#w10#||#");
  // A word already present moves to the front instead of being added twice, so the list keeps its
  // three items.
  EXPECT_EQ(history_with({"a", "b", "c"}, "c", false), "c#||#a#||#b#||#");
  EXPECT_EQ(history_with({"a", "B"}, "b", false), "b#||#a#||#B#||#");  // case counts
  // Pairs are unique by their first part: a new password replaces the old one.
  EXPECT_EQ(history_with({"tom，old", "ann，x"}, "ann，new", true), "ann，new#||#tom，old#||#");
  // The cut is made at the last full-width comma, so a name may contain one itself. The second
  // part of a pair cannot.
  EXPECT_EQ(pair_parts("a，b，c").first, "a，b");
  EXPECT_EQ(pair_parts("a，b，c").second, "c");
  // Without a comma the whole text counts as the second part and the first is empty.
  EXPECT_EQ(pair_parts("abc").first, "");
  EXPECT_EQ(pair_parts("abc").second, "abc");

  // A kind without a prefix is a key of the "keywords" section. The prefix "(#infomation#)"
  // chooses the section of that spelling, and what follows it becomes the key.
  EXPECT_EQ(history_key("music").section, "keywords");
  EXPECT_EQ(history_key("(#infomation#)qyvt").section, "infomation");
  EXPECT_EQ(history_key("(#infomation#)qyvt").key, "qyvt");
  EXPECT_TRUE(history_key("(#infomation#)express").pairs);
}

}  // namespace
