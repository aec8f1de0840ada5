/*
 * Turns a filled-in search form into a plan: a step entry to run, an address for the browser, or a
 * refusal with the control to focus. build_search first applies the checks of the word, then walks
 * the rows of the form's category in order and lets the first match expand its pattern. The word
 * is cleaned before that, because an entry holds its site, its step label and the word in one
 * text. search_row finds the same row without building anything and numbers rows across all
 * categories, so inserting or moving a row shifts the numbers behind it.
 */
#include "channels/table/search_entries.h"

#include <span>

#include "channels/frame/channel_step.h"
#include "channels/frame/pattern.h"
#include "channels/reference/documents.h"
#include "channels/reference/netdisk.h"
#include "channels/reference/parcel.h"
#include "channels/table/channel_table.h"
#include "core/settings.h"
#include "core/site_settings.h"
#include "core/text.h"
#include "core/url.h"

namespace {

using Run = SearchPlan::Run;
using Focus = SearchPlan::Focus;

// Which rows a search option selects. Rows are tested in order; the first that matches
// the site, the option and the word decides.
enum class Match {
  any,
  value,               // option value == n
  value_below_one,     // option value < 1
  position_below_one,  // option position < 1
  position_none,       // nothing selected
};
// stock_code asks for exactly six digits, while six_characters compares only the byte count.
enum class Word { any, stock_code, six_characters };
// How a row runs: by its category's rule, on the list worker, on the user-interface
// thread, or in the browser.
enum class RunRule { category, view, worker, direct, browser };

inline constexpr int views = -100;  // sites 100 and 101

// Patterns: literal text with `token` pieces (the templates hold no backquote):
//   `A` the row's search address   `W` the word as typed   `Q` the word as a query value
//   `U` url_encode_utf8   `K8` keep-marks of UTF-8   `KG` keep-marks of GBK   `AG` alnum
//   `S` site  `v` option value  `p` option position  `f` filter value  `M`/`L` option/filter
//   value - 1  `N` news portal host  `I` library identifier  `H` short-URL address  `D` all
//   net-disk hosts  `h` the chosen one  `R` courier code  `n` parcel number  `T` text to
//   translate  `tab`/`sort`/`loc` the shopping scope, sort and region parts
struct SearchRow {
  // A site number, -1 for every site of the category, or views for the view sites.
  int site;
  Match match = Match::any;
  int n = 0;
  Word word = Word::any;
  std::string_view pattern = {};
  // The host setting of `A`, or of the service the entry's step reaches: while it is empty
  // the button names it and runs nothing.
  const SiteSetting* host = nullptr;
  RunRule run = RunRule::category;
  bool voice = false;          // ChannelMode 2 while voice output is checked
  const char* kind = nullptr;  // null: the category's kind; "": no history step
  bool none = false;           // matched, but builds nothing: the current entry again
};

// The defaults of a category. A matching row replaces kind when its own is not null, and run when
// its own is not RunRule::category.
struct CategoryRows {
  int category;
  std::string_view kind;
  RunRule run;
  bool history_first;
  std::span<const SearchRow> rows;
};

constexpr SearchRow chat_rows[] = {{.site = -1, .pattern = "{`S`}[sousuo]()`W`"}};

// Option values 1 to 5 open a search engine in the browser, and any other value falls through to
// the last row, which runs the site's own step. That row has no condition and must stay last.
// Value 3 with the word "abc" gives the engine_sogou address followed by "/web?query=abc".
constexpr SearchRow website_rows[] = {
    {.site = -1,
     .match = Match::value,
     .n = 1,
     .pattern = "`A`/s?wd=`U`",
     .host = &site_setting::engine_baidu,
     .run = RunRule::browser},
    {.site = -1,
     .match = Match::value,
     .n = 2,
     .pattern =
         "`A`/search?q=`K8`&hl=zh-CN&gbv=2&gs_l=hp.3...671.3421.0.3734.6.6.0.0.0.0.0.0..0.0..."
         "0.0.5lSS3s8LEkM&oq=`K8`&aq=f&aqi=&aql=",
     .host = &site_setting::engine_google,
     .run = RunRule::browser},
    {.site = -1,
     .match = Match::value,
     .n = 3,
     .pattern = "`A`/web?query=`K8`",
     .host = &site_setting::engine_sogou,
     .run = RunRule::browser},
    {.site = -1,
     .match = Match::value,
     .n = 4,
     .pattern = "`A`/search?q=`K8`",
     .host = &site_setting::engine_bing,
     .run = RunRule::browser},
    {.site = -1,
     .match = Match::value,
     .n = 5,
     .pattern = "`A`/s?q=`K8`",
     .host = &site_setting::engine_360,
     .run = RunRule::browser},
    {.site = -1, .pattern = "{`S`}[sousuo]()`W`"},
};

// The category's own kind is empty, so sites 1 and 2 name theirs here, and the view row sets an
// empty one to leave no history step. That is why this table writes the row out and does not use
// VIEW_ROW.
constexpr SearchRow radio_tv_rows[] = {
    {.site = 1, .pattern = "{1}[step3]()`W`", .kind = "television"},
    {.site = 2, .pattern = "{2}[step3]()`W`", .kind = "radio"},
    {.site = views, .pattern = "{`S`}[step2]()`W`", .kind = ""},
};

// Leaves kind and run at the category's defaults, so a search in a view is filed under the same
// kind as one on a site.
#define VIEW_ROW \
  { .site = views, .pattern = "{`S`}[step2]()`W`" }

// Within a site, the rows tied to an option value stand before the one without a condition. The
// other way round, the general row would match first and the special ones would never be reached.
// The tables below depend on the same order.
constexpr SearchRow news_rows[] = {
    {.site = 2,
     .match = Match::value,
     .n = 2,
     .pattern = "{2}[step0]()`A`/search/query.php?key=`U`&c=%E6%90%9C%E6%A0%87%E9%A2%98&vt=1&"
                "force_pg=1",
     .host = &site_setting::news2_search},
    {.site = 2,
     .pattern = "{2}[step0]()`A`/search/query.php?key=`U`&vt=1&force_pg=1",
     .host = &site_setting::news2_search},
    {.site = 3,
     .match = Match::value,
     .n = 2,
     .pattern = "{3}[step24]()`A`/cse/search?q=`U`&s=13760229540400167492&p=0",
     .host = &site_setting::news3_history_search},
    {.site = 3,
     .pattern = "{3}[step0]()`A`/search?q=`U`+site%3A`N`&ue=utf8&s=rank&tl=&keyfrom=news.result."
                "top&start=0",
     .host = &site_setting::news3_search},
    VIEW_ROW,
};

// For site 4 the option value is not the number sent as filter: value 2 sends filter=2, value 3
// sends filter=1, and any other value sends filter=3. Check each row by itself when changing the
// options.
constexpr SearchRow music_rows[] = {
    {.site = 1,
     .match = Match::value,
     .n = 2,
     .pattern = "{1}[step0]()`A`/search/lrc?key=`K8`",
     .host = &site_setting::music1},
    {.site = 1,
     .match = Match::value,
     .n = 3,
     .pattern = "{1}[step11]()`A`/search/album?key=`K8`",
     .host = &site_setting::music1},
    {.site = 1, .pattern = "{1}[step6]()`A`/search?key=`K8`&s=1", .host = &site_setting::music1},
    {.site = 2,
     .pattern = "{2}[step3]()`A`/fcgi-bin/search_cp?catZhida=1&lossless=1&json=1&n=30&t=0&utf8="
                "1&g_tk=5381&loginUin=0&hostUin=0&format=jsonp&inCharset=GB2312&outCharset="
                "gb2312&notice=0&platform=yqq&jsonpCallback=MusicJsonCallback&needNewCode=0&w="
                "`U`&p=1",
     .host = &site_setting::music2_search},
    {.site = 3,
     .match = Match::value,
     .n = 2,
     .pattern = "{3}[zhuanjisousuo]()`A`/search/album/page/1?key=`U`",
     .host = &site_setting::music3},
    {.site = 3,
     .pattern = "{3}[step0]()`A`/search/song/page/1?key=`U`&is_pub=y",
     .host = &site_setting::music3},
    {.site = 4,
     .match = Match::value,
     .n = 2,
     .pattern = "{4}[step3]()`A`/home/json?keyword=`K8`&type=0&filter=2&sort=1&page=1",
     .host = &site_setting::music4_search},
    {.site = 4,
     .match = Match::value,
     .n = 3,
     .pattern = "{4}[step3]()`A`/home/json?keyword=`K8`&type=0&filter=1&sort=1&page=1",
     .host = &site_setting::music4_search},
    {.site = 4,
     .pattern = "{4}[step3]()`A`/home/json?keyword=`K8`&type=0&filter=3&sort=1&page=1",
     .host = &site_setting::music4_search},
    {.site = 5,
     .match = Match::value,
     .n = 2,
     .pattern = "{5}[step3]()`A`/search_pjz.php?txt=`KG`&in=singername&by=banzou&page=1",
     .host = &site_setting::music5},
    {.site = 5,
     .match = Match::value,
     .n = 3,
     .pattern = "{5}[step3]()`A`/search_pjz.php?txt=`KG`&in=orisinger&by=banzou&page=1",
     .host = &site_setting::music5},
    {.site = 5,
     .match = Match::value,
     .n = 4,
     .pattern = "{5}[step3]()`A`/search_pjz.php?txt=`KG`&in=nickname&by=banzou&page=1",
     .host = &site_setting::music5},
    {.site = 5,
     .pattern = "{5}[step3]()`A`/search_pjz.php?txt=`KG`&in=songname&by=banzou&page=1",
     .host = &site_setting::music5},
    {.site = 6,
     .match = Match::value,
     .n = 2,
     .pattern = "{6}[step15]()`A`/ws/NSearch?key=`U`&type=album&pn=1",
     .host = &site_setting::music6_search},
    {.site = 6,
     .pattern = "{6}[step0]()`A`/ws/NSearch?key=`U`&type=music&pn=1",
     .host = &site_setting::music6_search},
    {.site = 7,
     .match = Match::value,
     .n = 2,
     .pattern = "{7}[step15]()`A`/album?q=`U`&page=1",
     .host = &site_setting::music7_search},
    {.site = 7,
     .pattern = "{7}[step0]()`A`/song?q=`U`&page=1",
     .host = &site_setting::music7_search},
    VIEW_ROW,
};

constexpr SearchRow video_rows[] = {
    {.site = 1,
     .pattern = "{1}[step6]()`A`/v?keyword=`U`&curpage=1",
     .host = &site_setting::video_portal},
    VIEW_ROW,
};

// Site 5 numbers its two categories one below the combo values, so option value 1 with filter
// value 3 gives mainlei=0 and lei=2. Site 3 names no host because its pattern holds only form
// fields, so the test for an unset host does not apply to it.
constexpr SearchRow audio_book_rows[] = {
    {.site = 1,
     .pattern = "{1}[]()`A`/so.asp?keyword=`KG`&page=1",
     .host = &site_setting::audiobook_woting},
    {.site = 3, .pattern = "{3}[sousuo]()ModuleName=soft&Keyword=`Q`&Field=Title&page=1"},
    {.site = 5,
     .pattern = "{5}[]()`A`/search1.asp?mainlei=`M`&lei=`L`&keyword=`KG`",
     .host = &site_setting::audiobook_tingchina},
    {.site = 6,
     .pattern = "{6}[]()`A`/so_dabao.asp?keyword=`KG`&page=1",
     .host = &site_setting::audiobook_xiaba},
    {.site = 7,
     .match = Match::value,
     .n = 2,
     .pattern = "{7}[soushengyin]()`A`/search/song?key=`U`&fr=frame&limit=10&start=1",
     .host = &site_setting::audiobook_lebo},
    {.site = 7,
     .pattern = "{7}[souzhuanji]()`A`/search/album?key=`U`&fr=frame&limit=10&start=1",
     .host = &site_setting::audiobook_lebo},
    {.site = 8,
     .match = Match::value,
     .n = 2,
     .pattern = "{8}[soushengyin]()`A`/search/`U`/t2p1",
     .host = &site_setting::audiobook_ximalaya},
    {.site = 8,
     .match = Match::value,
     .n = 3,
     .pattern = "{8}[souyonghu]()`A`/search/`U`/t4p1",
     .host = &site_setting::audiobook_ximalaya},
    {.site = 8,
     .pattern = "{8}[souzhuanji]()`A`/search/`U`/t3p1",
     .host = &site_setting::audiobook_ximalaya},
    VIEW_ROW,
};

// For sites 6 and 11 the option value differs from the search class sent: value 2 sends 0, value 3
// sends 2, and any other value sends 1. Site 13 passes only a key and names no host.
constexpr SearchRow novel_rows[] = {
    {.site = 1,
     .match = Match::value,
     .n = 2,
     .pattern = "{1}[step4]()`A`/modules/article/search.php?searchkey=`KG`&searchtype=author&x=-1&"
                "y=-1&page=1",
     .host = &site_setting::novel_suimeng},
    {.site = 1,
     .pattern = "{1}[step4]()`A`/modules/article/search.php?searchkey=`KG`&searchtype=articlename&"
                "x=-1&y=-1&page=1",
     .host = &site_setting::novel_suimeng},
    {.site = 3,
     .pattern = "{3}[step4]()`A`/cse/search?s=2672242722776283010&q=`KG`&p=0",
     .host = &site_setting::novel_qishu_search},
    {.site = 5,
     .match = Match::value,
     .n = 2,
     .pattern = "{5}[step4]()`A`/modules/article/searcha.php?searchtype=author&searchkey=`KG`&"
                "Submit=+%CB%D1+%CB%F7+&page=1",
     .host = &site_setting::novel_dajia},
    {.site = 5,
     .pattern = "{5}[step4]()`A`/modules/article/searcha.php?searchtype=articlename&searchkey=`KG`"
                "&page=1",
     .host = &site_setting::novel_dajia},
    {.site = 6,
     .match = Match::value,
     .n = 2,
     .pattern = "{6}[step7]()`A`/book/search2.aspx?searchkey=`KG`&searchclass=0",
     .host = &site_setting::novel_16k},
    {.site = 6,
     .match = Match::value,
     .n = 3,
     .pattern = "{6}[step7]()`A`/book/search2.aspx?searchkey=`KG`&searchclass=2",
     .host = &site_setting::novel_16k},
    {.site = 6,
     .pattern = "{6}[step7]()`A`/book/search2.aspx?searchkey=`KG`&searchclass=1",
     .host = &site_setting::novel_16k},
    {.site = 9,
     .match = Match::value,
     .n = 2,
     .pattern = "{9}[step4]()`A`/modules/article/search.php?searchkey=`KG`&searchtype=author&"
                "page=1",
     .host = &site_setting::novel_xunshu},
    {.site = 9,
     .pattern = "{9}[step4]()`A`/modules/article/search.php?searchkey=`KG`&searchtype=articlename&"
                "page=1",
     .host = &site_setting::novel_xunshu},
    {.site = 10,
     .match = Match::value,
     .n = 2,
     .pattern = "{10}[step4]()`A`/modules/article/authorarticle.php?author=`KG`&page=1",
     .host = &site_setting::novel_kuaiyan},
    {.site = 10,
     .pattern = "{10}[step4]()`A`/modules/article/search.php?t=articlename&searchkey=`KG`&page=1",
     .host = &site_setting::novel_kuaiyan},
    {.site = 11,
     .match = Match::value,
     .n = 2,
     .pattern = "{11}[sousuo]()`A`/Book/Search.aspx?SearchKey=`AG`&SearchClass=0",
     .host = &site_setting::novel_shuhaha},
    {.site = 11,
     .match = Match::value,
     .n = 3,
     .pattern = "{11}[sousuo]()`A`/Book/Search.aspx?SearchKey=`AG`&SearchClass=2",
     .host = &site_setting::novel_shuhaha},
    {.site = 11,
     .pattern = "{11}[sousuo]()`A`/Book/Search.aspx?SearchKey=`AG`&SearchClass=1",
     .host = &site_setting::novel_shuhaha},
    {.site = 12,
     .pattern = "‘8’{12}[sousuo]()`A`/index.php?keyword=`U`&page=1",
     .host = &site_setting::novel_zhixuan},
    {.site = 13, .pattern = "{13}[step4]()key=`AG`"},
    VIEW_ROW,
};

// The category's kind is empty, so each row sets its own, and an empty one, as for sites 5 and 16,
// leaves no history step. At site 12 a word of six characters such as 310000 takes the zip2area
// row, and 0571 falls to the zone2area row. At site 25 the word decides before the option does:
// 600000 with option value 3 opens the gsgg page, while a word that is not six digits reaches
// souzimu whatever the option is.
constexpr SearchRow query_rows[] = {
    {.site = 1,
     .match = Match::value,
     .n = 2,
     .pattern = "{1}[step2]()`A`/search?word=`U`&pn=0",
     .host = &site_setting::baike,
     .kind = "baike"},
    {.site = 1,
     .pattern = "{1}[step3]()`A`/search/word?word=`U`&pic=1",
     .host = &site_setting::baike,
     .kind = "baike"},
    {.site = 2,
     .match = Match::position_below_one,
     .pattern = "{2}[step2]()`A`/search?word=`KG`&sn=normal&site=-1&sites=0&lm=0&oa=0&pn=0",
     .host = &site_setting::zhidao,
     .kind = "zhidao"},
    {.site = 2,
     .pattern = "{2}[step2]()`A`/search?word=`KG`&date=`p`&sn=normal&site=-1&sites=0&lm=0&oa=0&"
                "pn=0",
     .host = &site_setting::zhidao,
     .kind = "zhidao"},
    {.site = 3,
     .pattern = "{3}[sousuo]()`A`/search?type=0&bd_page_type=1&uid=`I`&pu=rc@1,pic@on,sl@1,"
                "pw@1000,sz@240_320,pd@1,fz@2,lp@1,tpl@color,&st=1&wk=sh&maxpage=300000&word=`U`"
                "&sort=0&pn=1",
     .host = &site_setting::wenku,
     .kind = "wenku"},
    {.site = 4,
     .match = Match::value_below_one,
     .pattern = "{4}[sousuo]()`A`/search?word=`U`&lm=0&pn=0",
     .host = &site_setting::jingyan,
     .kind = "jingyan"},
    {.site = 4,
     .pattern = "{4}[sousuo]()`A`/search?word=`U`&lm=`v`&pn=0",
     .host = &site_setting::jingyan,
     .kind = "jingyan"},
    {.site = 5,
     .pattern = "{5}[step2]()&com=`R`&nu=`n`",
     .host = &site_setting::express,
     .voice = true,
     .kind = ""},
    {.site = 9,
     .pattern = "{9}[step2]()`A`/?IP=`Q`",
     .host = &site_setting::ipquery,
     .voice = true,
     .kind = "ip"},
    {.site = 10,
     .pattern = "{10}[step2]()`A`/sj.asp?word=`Q`",
     .host = &site_setting::numberquery,
     .voice = true,
     .kind = "phone"},
    {.site = 11,
     .pattern = "{11}[step2]()`A`/post/search.asp?action=area2zip&area=`KG`",
     .host = &site_setting::postcode,
     .voice = true,
     .kind = "postplace"},
    {.site = 12,
     .word = Word::six_characters,
     .pattern = "{12}[step2]()`A`/post/search.asp?zip=`Q`&action=zip2area",
     .host = &site_setting::postcode,
     .voice = true,
     .kind = "postalcode"},
    {.site = 12,
     .pattern = "{12}[step3]()`A`/post/search.asp?action=zone2area&zone=`Q`",
     .host = &site_setting::postcode,
     .voice = true,
     .kind = "postalcode"},
    {.site = 13,
     .pattern = "{13}[step2]()`A`/idcard.asp?word=`Q`",
     .host = &site_setting::numberquery,
     .voice = true,
     .kind = "identity"},
    {.site = 14,
     .match = Match::value,
     .n = 2,
     .pattern = "{14}[step3]()`H`/query.php",
     .host = &site_setting::shorturl,
     .voice = true,
     .kind = "url"},
    {.site = 14,
     .pattern = "{14}[step2]()`H`/create.php",
     .host = &site_setting::shorturl,
     .voice = true,
     .kind = "url"},
    {.site = 15, .pattern = "{15}[step8]()q=`U`&status=1", .voice = true, .kind = "dictionary"},
    {.site = 16,
     .match = Match::value,
     .n = 2,
     .pattern = "{16}[step8]()text=`T`&sl=en&tl=zh-CN",
     .voice = true,
     .kind = ""},
    {.site = 16, .pattern = "{16}[step8]()text=`T`&sl=zh-CN&tl=en", .voice = true, .kind = ""},
    {.site = 17,
     .pattern = "{17}[step5]()`A`/search.asp?action=s&sType=ResName&catalog=&keyword=`KG`&page=1",
     .host = &site_setting::software,
     .kind = "software"},
    {.site = 19, .pattern = "{19}[step4]()`W`", .run = RunRule::direct, .kind = "weather"},
    {.site = 21,
     .match = Match::position_none,
     .pattern = "{21}[step2]()`A`/web?query=`U`&insite=`D`&freecode=1&num=50&page=1",
     .host = &site_setting::netdisksearch,
     .kind = "netdisk"},
    {.site = 21,
     .pattern = "{21}[step2]()`A`/web?query=`U`&insite=`h`&freecode=1&num=50&page=1",
     .host = &site_setting::netdisksearch,
     .kind = "netdisk"},
    {.site = 25,
     .match = Match::value,
     .n = 2,
     .word = Word::stock_code,
     .pattern = "{25}[lishihangqing]()`W`",
     .host = &site_setting::stocknotice,
     .run = RunRule::direct,
     .kind = "stock"},
    {.site = 25,
     .match = Match::value,
     .n = 3,
     .word = Word::stock_code,
     .pattern = "{25}[sougonggao]()`A`/cn/`W`/gsgg.shtml",
     .host = &site_setting::stocknotice,
     .kind = "stock"},
    {.site = 25,
     .word = Word::stock_code,
     .pattern = "{25}[step8](hangqing)`W`",
     .voice = true,
     .kind = "stock"},
    {.site = 25, .pattern = "{25}[souzimu]()`W`", .kind = "stock"},
    {.site = 26,
     .pattern = "‘9’{26}[sousuo]()`A`/search.asp?KeyWords=`AG`&KeyType=2",
     .host = &site_setting::drama,
     .kind = "drama"},
};

// The four tokens of site 1 stand side by side and each brings its own "&". The word abc with
// scope position 1, sort position 0 and region position 0 gives
// "q=abc&tab=mall&sort=default&style=list" and the rest of the region part. The channel's related
// searches cut their tail from "&tab=" to the last "&s=", so the scope has to stay in front and
// the offset at the end.
constexpr SearchRow shopping_rows[] = {
    {.site = 1,
     .pattern = "{1}[step2]()`A`/search?q=`AG``tab``sort``loc`",
     .host = &site_setting::shopping1},
    {.site = 2,
     .pattern = "{2}[step2]()`A`/Search?keyword=`U`&enc=utf-8&psort=`v`&wtype=`f`&page=1",
     .host = &site_setting::shopping2_search},
    VIEW_ROW,
};

constexpr SearchRow forum_rows[] = {
    {.site = 1,
     .pattern = "{1}[sousuo]()`A`/search.php?mod=forum&orderby=lastpost&&ascdesc=desc&"
                "searchsubmit=yes&srchtxt=`AG`&page=1",
     .host = &site_setting::bbs},  // the forum channel's base address
    VIEW_ROW,
};

#undef VIEW_ROW

// Searched by the category member and not indexed by it, but the order still fixes the numbers
// that search_row returns. RunRule::view splits a category: its ordinary sites run on the worker
// and its view sites run directly.
constexpr CategoryRows categories[] = {
    {category::chat_room, "chat", RunRule::direct, false, chat_rows},
    {category::website, "website", RunRule::direct, false, website_rows},
    {category::radio_tv, "", RunRule::direct, true, radio_tv_rows},
    {category::news, "news", RunRule::view, false, news_rows},
    {category::music, "music", RunRule::view, false, music_rows},
    {category::video, "video", RunRule::view, false, video_rows},
    {category::audio_book, "audiobook", RunRule::view, false, audio_book_rows},
    {category::novel, "novel", RunRule::view, false, novel_rows},
    {category::query, "", RunRule::worker, false, query_rows},
    {category::shopping, "shopping", RunRule::view, false, shopping_rows},
    {category::forum, "bbs", RunRule::view, false, forum_rows},
};

// The reference sites' checks of the word (a whole-word match) or of the text.
struct Check {
  // A query site without a row in checks accepts any word.
  int site;
  std::string_view pattern;  // empty: see min_bytes / text
  int min_bytes = 0;
  bool text = false;  // the text of "密码" must not be empty
  std::string_view message;
  Focus focus = Focus::user_name;
};
// The expressions must match the whole word. At site 10, 11 digits or exactly 7 beginning with 1
// pass, and 8 do not. Site 13 takes 15 or 18 characters, of which the last may be anything. Site
// 11 counts bytes, and as a Chinese character takes two in GBK, its minimum of 4 means two
// characters.
constexpr Check checks[] = {
    {5, R"([A-Za-z0-9]{5,}|[A-Za-z0-9]{5,} \- .+)", 0, false,
     "输入内容不正确。请输入要查询的完整快递单号。"},
    {10, R"(1\d{10}|1\d{6})", 0, false, "输入内容不正确。请输入要查询的手机号（至少前七位）。"},
    {11, {}, 4, false, "输入内容不正确。请输入要查询的地区名称。"},
    {12, R"(0\d{2,3}|\d{6})", 0, false, "输入内容不正确。请输入要查询的区号或邮编。"},
    {13, R"(\d{14}.|\d{17}.)", 0, false, "输入内容不正确。请输入要查询的18位完整身份证号码。"},
    {16, {}, 0, true, "请输入要翻译的内容。", Focus::password},
};

// The group keeps an expression with alternatives together between the two anchors. Without it, \A
// would bind only to the first alternative and \z only to the last, and 1\d{10}|1\d{6} would
// accept 991234567 because of its last seven digits.
bool whole_match(std::string_view word, std::string_view expression) {
  const Pattern pattern("\\A(?:" + std::string(expression) + ")\\z");
  return pattern.found_in(word);
}

// Shopping site 1: scope, sort and region parts by position.
constexpr std::string_view scope_parts[] = {"&tab=all", "&tab=mall", "&tab=old"};
constexpr std::string_view sort_parts[] = {
    "&sort=default",     "&sort=renqi-desc", "&sort=sale-desc",
    "&sort=credit-desc", "&sort=old_starts", "&sort=price-asc",
    "&sort=price-desc",  "&sort=total-asc",  "&sort=total-desc"};
// Ends with the offset, which the paging of the shopping channel rewrites to move through the
// result.
constexpr std::string_view region_tail =
    "&style=list&p=detail&cd=false&nouniq=true&promote=0&"
    "bcoffset=1&s=0";
// Region positions 1 to 4 stand for these groups, so the region list of the site has to keep its
// four group items directly behind its first item.
constexpr std::string_view region_groups[] = {
    "江苏,浙江,上海", "广州,深圳,中山,珠海,佛山,东莞,惠州", "香港,澳门,台湾",
    "美国,英国,法国,瑞士,澳洲,新西兰,加拿大,奥地利,韩国,日本,德国,意大利,西班牙,俄罗斯,泰国,印度,"
    "荷兰,新加坡,其它国家"};

// A position of nothing selected counts as the first item, as the channel selects it.
std::string_view part_at(std::span<const std::string_view> parts, int position) {
  // Position -1 gives the first part, for example "&tab=all". A position past the end gives an
  // empty string, which leaves the field out of the address.
  const size_t i = position < 0 ? 0 : static_cast<size_t>(position);
  return i < parts.size() ? parts[i] : std::string_view();
}

// Position 0 or nothing selected searches everywhere, with a field set of its own and no loc
// field. Positions 1 to 4 become the name lists above, so position 3 gives "&loc=香港,澳门,台湾". From
// position 5 on the text of the combo item is used, cleaned because it goes into the entry as it
// stands.
std::string region_part(const SearchForm& f) {
  if (f.region_position < 1)
    return "&style=list&m=seller&p=detail&commend=all&cd=false&nouniq=true&promote=0&"
           "bcoffset=1&s=0";
  const size_t group = static_cast<size_t>(f.region_position) - 1;
  const std::string names = group < std::size(region_groups) ? std::string(region_groups[group])
                                                             : entry_safe_word(f.region_text);
  return "&loc=" + names + std::string(region_tail);
}

std::string parcel_number(std::string_view word) {
  const int at = text_find(word, " - ");
  return at < 0 ? std::string(word) : text_left(word, at - 1);
}

// The word's bytes that would end or start a field of a query or a posted form, encoded;
// other bytes stay as typed.
std::string as_query_value(std::string_view word) {
  std::string out;
  // Going byte by byte does not split a Chinese character: the second byte of a GBK pair is 0x40
  // or higher, and the characters tested here all lie below that. "A&B" becomes "A%26B".
  for (char c : word) {
    if (c == '&' || c == '=' || c == '%' || c == '+' || c == '#' || c == ' ' || c == '?')
      out += url_encode_alnum(std::string_view(&c, 1));
    else
      out += c;
  }
  return out;
}

// Holds references to the form and the row, so it must not outlive them; build_search uses it
// within one pass of its loop. W and Q insert word, while U, K8, KG and AG encode encodable, which
// still has its brackets and quotation marks.
struct Expansion {
  const SearchForm& form;
  const SearchRow& row;
  std::string word;       // the word with every mark and step label removed
  std::string encodable;  // ... with the step labels and the page-jump mark removed
  // What a shipped data file the expansion read was found to be, when not whole.
  mutable std::string data_file_problem = {};

  // Returns the text for one name from the pattern key above. An unknown name gives an empty
  // string, so a mistyped token drops out of the result without a message. Tokens that combine
  // several form fields, such as loc, leave the work to their own functions.
  std::string token(std::string_view t) const {
    // Empty when the row has no host, so a pattern that uses this token needs the host member set.
    if (t == "A") return row.host ? site_address(*row.host) : std::string();
    if (t == "W") return word;
    if (t == "Q") return as_query_value(word);
    if (t == "U") return url_encode_utf8(encodable);
    if (t == "K8") return url_encode_keep_marks(gbk_to_utf8(encodable));
    if (t == "KG") return url_encode_keep_marks(encodable);
    if (t == "AG") return url_encode_alnum(encodable);
    if (t == "S") return std::to_string(form.site);
    if (t == "v") return std::to_string(form.option_value);
    if (t == "p") return std::to_string(form.option_position);
    if (t == "f") return std::to_string(form.filter_value);
    if (t == "M") return std::to_string(form.option_value - 1);
    if (t == "L") return std::to_string(form.filter_value - 1);
    if (t == "N") return url_encode_keep_marks(site_host(site_setting::news3_portal).name());
    if (t == "I") return url_encode_alnum(documents_client_id());
    if (t == "H") return site_host(site_setting::shorturl).address();
    // Range value 1 is the one that covers all hosts, so choosing the option with value 1 searches
    // the same hosts as choosing nothing.
    if (t == "D") return netdisk_range_hosts(1);
    if (t == "h") return netdisk_range_hosts(form.option_value);
    // The carrier of "搜索站点", from the table its set-up fills the combo from: the main
    // list holds no carriers.
    if (t == "R")
      return url_encode_keep_marks(parcel_carrier_code(form.option_position, data_file_problem));
    if (t == "n") return as_query_value(entry_safe_word(parcel_number(form.word)));
    // Percent-encoded, so that no "&" or "=" of the text can add a field to the form.
    if (t == "T") return url_encode_bytes(form.text, true, true);
    if (t == "tab") return std::string(part_at(scope_parts, form.option_position));
    if (t == "sort") return std::string(part_at(sort_parts, form.filter_position));
    if (t == "loc") return region_part(form);
    return {};
  }

  // Copies the pattern and puts the value of each token in its place: "{`S`}[sousuo]()`W`" with
  // site 2 and the word abc becomes "{2}[sousuo]()abc". Inserted text is not scanned again, so a
  // backquote typed in the word stays plain text.
  std::string expand() const {
    std::string out;
    std::string_view p = row.pattern;
    while (!p.empty()) {
      const size_t open = p.find('`');
      if (open == std::string_view::npos) {
        out += p;
        break;
      }
      // Each token needs its closing backquote. Without one, close + 1 would wrap round to 0, p
      // would not get shorter and the loop would not end.
      const size_t close = p.find('`', open + 1);
      out += p.substr(0, open);
      out += token(p.substr(open + 1, close - open - 1));
      p.remove_prefix(close + 1);
    }
    return out;
  }
};

// The two special values are negative and so stay clear of the site numbers. A views row takes any
// site from first_view_site upwards.
bool site_matches(const SearchRow& row, int site) {
  if (row.site == -1) return true;
  if (row.site == views) return site >= first_view_site;
  return row.site == site;
}

// Site, word and option must all agree. Word rules are tested first, so a row for a stock code is
// passed over for other text even when its option value fits.
bool row_matches(const SearchRow& row, const SearchForm& f) {
  if (!site_matches(row, f.site)) return false;
  switch (row.word) {
    case Word::any:
      break;
    case Word::stock_code:
      if (!whole_match(f.word, R"(\d{6})")) return false;
      break;
    case Word::six_characters:
      if (f.word.size() != 6) return false;
      break;
  }
  switch (row.match) {
    case Match::any:
      return true;
    case Match::value:
      return f.option_value == row.n;
    case Match::value_below_one:
      return f.option_value < 1;
    case Match::position_below_one:
      // True for the first item (0) as well as for no selection (-1); position_none below accepts
      // only the latter.
      return f.option_position < 1;
    case Match::position_none:
      return f.option_position < 0;
  }
  return false;
}

// A refusal of the word by its site's check; nothing when it passes.
std::optional<SearchPlan> refusal(const SearchForm& f) {
  if (f.category != category::query) return std::nullopt;
  for (const Check& c : checks) {
    if (c.site != f.site) continue;
    bool passes = true;
    if (!c.pattern.empty()) passes = whole_match(f.word, c.pattern);
    // Each of the three tests overwrites the result of the one before. That works because each row
    // of checks uses just one of them; a row with two would be judged by the last alone.
    if (c.min_bytes > 0) passes = static_cast<int>(f.word.size()) >= c.min_bytes;
    if (c.text) passes = !f.text.empty();
    // Leaves the loop and not the function, so that a parcel number that passes still reaches the
    // test for a chosen courier.
    if (passes) break;
    SearchPlan plan;
    plan.refusal = c.message;
    plan.focus = c.focus;
    return plan;
  }
  // No courier code exists without a courier: one must be chosen first.
  if (f.site == parcel_tracking_site && f.option_position < 0) {
    SearchPlan plan;
    plan.refusal = "请先选择快递公司。";
    plan.focus = Focus::option;
    return plan;
  }
  return std::nullopt;
}

// Under RunRule::view site 3 goes to the worker, while site 100, a view, runs directly.
// RunRule::category is no way of running by itself and gives Run::none.
Run run_of(RunRule rule, int site) {
  switch (rule) {
    case RunRule::view:
      return site >= first_view_site ? Run::direct : Run::worker;
    case RunRule::worker:
      return Run::worker;
    case RunRule::direct:
      return Run::direct;
    case RunRule::browser:
      return Run::browser;
    case RunRule::category:
      break;
  }
  return Run::none;
}

}  // namespace

// Repeats until nothing changes, because taking one mark out can join the text round it into
// another: "fanyefanyezhuanyongzhuanyong" becomes "fanyezhuanyong" after the first pass and empty
// after the second. The text only gets shorter, so the loop ends.
std::string without_page_jump_mark(std::string_view word) {
  std::string w(word);
  for (std::string before; before != w;) {
    before = w;
    w = text_replace(w, "fanyezhuanyong", "");
  }
  return w;
}

// Removes the marks that entries use round their parts, such as the brackets of the site and the
// step label, along with the page-jump mark. The outer loop is needed because a later removal can
// form an earlier mark: "!fanyezhuanyong@" turns into "!@", which goes in the second pass.
std::string entry_safe_word(std::string_view word) {
  // The two-character marks are removed only as pairs, so a lone "!" or "@" in the word stays.
  static constexpr std::string_view marks[] = {"{", "}", "[",  "]",  "(",  ")",  "<",  ">",  "$",
                                               "‘", "’", "【", "】", "￥", "!@", "@!", "，‘"};
  std::string w(word);
  for (std::string before; before != w;) {
    before = w;
    for (std::string_view m : marks) w = text_replace(w, m, "");
    w = without_page_jump_mark(w);
  }
  return w;
}

// Takes the labels of the form's own site out of the word, so that typed text is not left holding
// a label in the entry built round it. Labels of other sites stay, and so do those that begin with
// a bracket. The loop repeats because a removal can join the rest into a new label. A category
// without a definition returns the word unchanged.
std::string without_step_labels(std::string_view word, int category, int site) {
  std::string w(word);
  const ChannelDef* def = channel_def(category);
  if (def == nullptr) return w;
  for (std::string before; before != w;) {
    before = w;
    for (const SiteDef& s : def->sites) {
      if (s.value != site) continue;
      // Empty labels are skipped because there is nothing to look for. Each label is compared with
      // the same regard for case as its step definition states.
      for (const StepDef& step : s.steps)
        if (!step.label.empty() && !step.label.starts_with("["))
          w = text_replace(w, step.label, "", step.ignore_case);
    }
  }
  return w;
}

// One more than the highest number search_row can return.
int search_row_count() {
  int n = 0;
  for (const CategoryRows& c : categories) n += static_cast<int>(c.rows.size());
  return n;
}

// The number counts the rows of all categories from 0 in table order. With one chat row in front,
// option value 3 in the website category is its third row and returns 1 + 2 = 3. The result is -1
// for a refused word, an unknown category or a site without a matching row.
int search_row(const SearchForm& f) {
  // Keeps the answer in step with build_search, which expands no row for a refused word either.
  if (refusal(f)) return -1;
  int n = 0;
  for (const CategoryRows& c : categories) {
    if (c.category == f.category)
      for (const SearchRow& row : c.rows) {
        if (row_matches(row, f)) return n;
        ++n;
      }
    else
      n += static_cast<int>(c.rows.size());
  }
  return -1;
}

// Fills the plan from the category first and lets the matching row override it, so the defaults
// also hold when no row matches and the plan goes back without an entry. An unknown category gives
// a default plan.
SearchPlan build_search(const SearchForm& f) {
  if (std::optional<SearchPlan> refused = refusal(f)) return *refused;
  SearchPlan plan;
  for (const CategoryRows& c : categories) {
    if (c.category != f.category) continue;
    plan.kind = c.kind;
    plan.history_first = c.history_first;
    plan.run = run_of(c.run, f.site);
    for (const SearchRow& row : c.rows) {
      if (!row_matches(row, f)) continue;
      // Labels go first, and both forms of the word are made from the result: one without any
      // marks, one that loses only the page-jump mark.
      const std::string unlabelled = without_step_labels(f.word, f.category, f.site);
      const Expansion x{f, row, entry_safe_word(unlabelled), without_page_jump_mark(unlabelled)};
      // The plan is still completed when the host is unset. Whoever runs it has to look at
      // unset_host before using the entry.
      if (row.host && site_host(*row.host).empty()) plan.unset_host = row.host;
      if (row.kind != nullptr) plan.kind = row.kind;
      if (row.run != RunRule::category) plan.run = run_of(row.run, f.site);
      if (row.voice && f.voice) plan.mode = channel_mode::back;
      // Has to come after the row's own rule is applied, since run decides whether the text
      // becomes an address or an entry. In the website table the browser rows override the direct
      // default.
      if (plan.run == Run::browser) {
        plan.address = x.expand();
        plan.display_name = false;
      } else {
        plan.entry = x.expand();
      }
      // Can be tested only now, because the carrier table is read while the pattern is expanded.
      // The half-built plan is dropped for a new one, so no entry or address goes out with the
      // refusal.
      if (!x.data_file_problem.empty()) {
        // A search built from a broken file is not run: the box names the file.
        SearchPlan refused;
        refused.refusal = std::move(x.data_file_problem);
        refused.focus = SearchPlan::Focus::option;
        return refused;
      }
      return plan;
    }
    // A site without a search form: its current entry runs again.
    return plan;
  }
  return {};
}

// Builds the entry of the login step with the form fields behind the label. User name and password
// are both encoded, so a "&" or "=" in either stays part of its value and does not begin a new
// field.
std::string forum_login_entry(std::string_view user, std::string_view password) {
  return "{1}[dengluzhanghao]()mod=logging&action=login&loginsubmit=yes&infloat=yes&lssubmit="
         "yes&inajax=1&username=" +
         url_encode_alnum(user) + "&cookietime=1&password=" + url_encode_alnum(password) +
         "&quickforward=yes&handlekey=lsi";
}
