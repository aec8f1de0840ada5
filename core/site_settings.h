#pragma once
// The settings of "config.ini" that name the outside sites and servers: every key of
// [hosts], the net-disk services of [netdisk] and the sites' identifiers of [settings].
// Each key is named here once, with the site as the user knows it and what the program
// reaches through it; every reader takes its key from here by name, so that a key cannot
// be spelt two ways. The README's table of settings is checked against this one.
#include <optional>
#include <span>
#include <string>
#include <string_view>

struct SiteSetting {
  std::string_view section;  // "hosts", "netdisk" or "settings"
  std::string_view key;
  std::string_view site;    // the site's name, as the program shows it (GBK)
  std::string_view serves;  // what it is for, as the README says it
};

namespace site_setting {

// News.
inline constexpr SiteSetting news_qq{"hosts", "news_qq", "腾讯网", "rolling-news interface"};
inline constexpr SiteSetting news_qq_domain{"hosts", "news_qq_domain", "腾讯网",
                                            "domain its articles are known by"};
inline constexpr SiteSetting news_sina{"hosts", "news_sina", "新浪网", "rolling news"};
inline constexpr SiteSetting news_sina_roll{"hosts", "news_sina_roll", "新浪网",
                                            "rolling-news interface of its category lines"};
inline constexpr SiteSetting news2_search{"hosts", "news2_search", "新浪网",
                                          "news search (host, with or without scheme)"};
inline constexpr SiteSetting news_sina_top{"hosts", "news_sina_top", "新浪网",
                                           "ranking interface of the hot news"};
inline constexpr SiteSetting news_sina_domain{"hosts", "news_sina_domain", "新浪网",
                                              "domain its articles are known by"};
inline constexpr SiteSetting news_sina_slide{"hosts", "news_sina_slide", "新浪网",
                                             "host name of its slide shows"};
inline constexpr SiteSetting news_sina_video{"hosts", "news_sina_video", "新浪网",
                                             "host name of its videos"};
inline constexpr SiteSetting news_sina_blog{"hosts", "news_sina_blog", "新浪网",
                                            "host name of its blog posts"};
inline constexpr SiteSetting news_163{"hosts", "news_163", "网易网",
                                      "rolling news and hot-news categories"};
inline constexpr SiteSetting news_163_domain{"hosts", "news_163_domain", "网易网",
                                             "domain its articles are known by"};
inline constexpr SiteSetting news_huanqiu{"hosts", "news_huanqiu", "环球网",
                                          "rolling news and category lines"};
inline constexpr SiteSetting news_huanqiu_ranking{"hosts", "news_huanqiu_ranking", "环球网",
                                                  "ranking page of the hot news"};
inline constexpr SiteSetting news_huanqiu_domain{"hosts", "news_huanqiu_domain", "环球网",
                                                 "domain its articles are known by"};
inline constexpr SiteSetting news_ifeng{"hosts", "news_ifeng", "凤凰网",
                                        "rolling news and hot-news categories"};
inline constexpr SiteSetting news_ifeng_domain{"hosts", "news_ifeng_domain", "凤凰网",
                                               "domain its articles are known by"};
inline constexpr SiteSetting news_chinanews{"hosts", "news_chinanews", "中新网",
                                            "rolling news and hot-news categories"};
inline constexpr SiteSetting news_chinanews_domain{"hosts", "news_chinanews_domain", "中新网",
                                                   "domain its articles are known by"};
inline constexpr SiteSetting news_people{"hosts", "news_people", "人民网", "rolling news"};
inline constexpr SiteSetting news_people_news{"hosts", "news_people_news", "人民网",
                                              "news server (host without scheme)"};
inline constexpr SiteSetting news_people_domain{"hosts", "news_people_domain", "人民网",
                                                "domain its articles are known by"};
inline constexpr SiteSetting news_eastday{"hosts", "news_eastday", "东方网", "rolling news"};
inline constexpr SiteSetting news_eastday_domain{"hosts", "news_eastday_domain", "东方网",
                                                 "domain its articles are known by"};
inline constexpr SiteSetting news_qingyan{"hosts", "news_qingyan", "晴砚网 - 视障资讯",
                                          "the blind readers' news"};
inline constexpr SiteSetting news_qingyan_domain{
    "hosts", "news_qingyan_domain", "晴砚网 - 视障资讯", "domain its articles are known by"};
inline constexpr SiteSetting news_history{"hosts", "news_history", "历史上的今天",
                                          "the day's events and history pages (root address)"};
inline constexpr SiteSetting news_history_domain{"hosts", "news_history_domain", "历史上的今天",
                                                 "domain its articles are known by"};
inline constexpr SiteSetting news_history_watermark{
    "hosts", "news_history_watermark", "历史上的今天", "second host name its notes quote"};
inline constexpr SiteSetting news3_history_search{"hosts", "news3_history_search", "历史上的今天",
                                                  "history search"};
inline constexpr SiteSetting news3_search{"hosts", "news3_search", "热点新闻", "news search"};
inline constexpr SiteSetting news3_portal{"hosts", "news3_portal", "热点新闻",
                                          "portal the news search is restricted to"};
inline constexpr SiteSetting news4_hot{"hosts", "news4_hot", "视频精选", "hot video list"};
inline constexpr SiteSetting news4_list{"hosts", "news4_list", "视频精选", "video category lists"};

// Music.
inline constexpr SiteSetting music1{"hosts", "music1", "百度音乐",
                                    "web pages, searches and the keyword lyric search"};
inline constexpr SiteSetting music1_files{"hosts", "music1_files", "百度音乐", "song files"};
inline constexpr SiteSetting music1_radio{"hosts", "music1_radio", "百度音乐",
                                          "radio host skipped among the categories"};
inline constexpr SiteSetting music1_player{"hosts", "music1_player", "百度音乐",
                                           "web player that opens a song"};
inline constexpr SiteSetting music2{"hosts", "music2", "QQ音乐", "web pages"};
inline constexpr SiteSetting music2_search{"hosts", "music2_search", "QQ音乐", "song search"};
inline constexpr SiteSetting music2_home{"hosts", "music2_home", "QQ音乐", "home page"};
inline constexpr SiteSetting music2_files{"hosts", "music2_files", "QQ音乐", "audio files"};
inline constexpr SiteSetting music2_detail{"hosts", "music2_detail", "QQ音乐",
                                           "song details with the lyrics"};
inline constexpr SiteSetting music3{"hosts", "music3", "虾米音乐", "web pages and searches"};
inline constexpr SiteSetting music3_service{"hosts", "music3_service", "虾米音乐",
                                            "song-address service"};
inline constexpr SiteSetting music4{"hosts", "music4", "中国原创音乐基地", "lists and home page"};
inline constexpr SiteSetting music4_search{"hosts", "music4_search", "中国原创音乐基地", "search"};
inline constexpr SiteSetting music4_service{"hosts", "music4_service", "中国原创音乐基地",
                                            "song service"};
inline constexpr SiteSetting music5{"hosts", "music5", "伴奏网 - WO99",
                                    "songs, search and home page"};
inline constexpr SiteSetting music5_list{"hosts", "music5_list", "伴奏网 - WO99", "weekly chart"};
inline constexpr SiteSetting music6{"hosts", "music6", "酷我音乐", "web pages and home page"};
inline constexpr SiteSetting music6_portal{"hosts", "music6_portal", "酷我音乐",
                                           "charts and categories"};
inline constexpr SiteSetting music6_search{"hosts", "music6_search", "酷我音乐",
                                           "song and album search"};
inline constexpr SiteSetting music6_player{"hosts", "music6_player", "酷我音乐",
                                           "song-address service"};
inline constexpr SiteSetting music7{"hosts", "music7", "一听音乐", "web pages"};
inline constexpr SiteSetting music7_search{"hosts", "music7_search", "一听音乐", "searches"};
inline constexpr SiteSetting music7_files{"hosts", "music7_files", "一听音乐", "song files"};

// Video.
inline constexpr SiteSetting video_portal{"hosts", "video_portal", "全网视频",
                                          "menus, lists, searches and work pages"};
inline constexpr SiteSetting video_parse{"hosts", "video_parse", "全网视频",
                                         "address service of the downloads"};

// Audio books.
inline constexpr SiteSetting audiobook_woting{"hosts", "audiobook_woting", "我听评书",
                                              "the site (scheme and host)"};
inline constexpr SiteSetting audiobook_aiting{"hosts", "audiobook_aiting", "爱听网",
                                              "the site (scheme and host)"};
inline constexpr SiteSetting audiobook_xiaba{"hosts", "audiobook_xiaba", "有声下吧",
                                             "the site (scheme and host)"};
inline constexpr SiteSetting audiobook_tingchina{"hosts", "audiobook_tingchina", "听中国",
                                                 "the site (scheme and host)"};
inline constexpr SiteSetting audiobook_lebo{"hosts", "audiobook_lebo", "百度乐播",
                                            "the site (scheme and host)"};
inline constexpr SiteSetting audiobook_lebo_link{"hosts", "audiobook_lebo_link", "百度乐播",
                                                 "link service of the media addresses"};
inline constexpr SiteSetting audiobook_ximalaya{"hosts", "audiobook_ximalaya", "喜马拉雅",
                                                "albums, episodes, tracks and searches"};
inline constexpr SiteSetting audiobook_ximalaya_albums{"hosts", "audiobook_ximalaya_albums",
                                                       "喜马拉雅", "album categories"};
inline constexpr SiteSetting audiobook_ximalaya_anchors{"hosts", "audiobook_ximalaya_anchors",
                                                        "喜马拉雅", "anchor categories"};
inline constexpr SiteSetting audiobook_ximalaya_sounds{"hosts", "audiobook_ximalaya_sounds",
                                                       "喜马拉雅", "sound categories"};

// Novels.
inline constexpr SiteSetting novel_suimeng{"hosts", "novel_suimeng", "随梦小说网", "the site"};
inline constexpr SiteSetting novel_zhixuan{"hosts", "novel_zhixuan", "知轩藏书", "the site"};
inline constexpr SiteSetting novel_qishu{"hosts", "novel_qishu", "奇书网", "the site"};
inline constexpr SiteSetting novel_qishu_search{"hosts", "novel_qishu_search", "奇书网",
                                                "site-search service"};
inline constexpr SiteSetting novel_qishu_label{"hosts", "novel_qishu_label", "奇书网",
                                               "domain label of its host"};
inline constexpr SiteSetting novel_qishu_mirror_label{"hosts", "novel_qishu_mirror_label", "奇书网",
                                                      "domain label of the search's mirror"};
inline constexpr SiteSetting novel_dajia{"hosts", "novel_dajia", "大家读书", "the site"};
inline constexpr SiteSetting novel_xunshu{"hosts", "novel_xunshu", "寻书网", "the site"};
inline constexpr SiteSetting novel_16k{"hosts", "novel_16k", "16K小说网", "the site"};
inline constexpr SiteSetting novel_shuhaha{"hosts", "novel_shuhaha", "书哈哈小说网", "the site"};
inline constexpr SiteSetting novel_kuaiyan{"hosts", "novel_kuaiyan", "快眼看书", "the site"};
inline constexpr SiteSetting novel_kuaiyan_watermark{"hosts", "novel_kuaiyan_watermark", "快眼看书",
                                                     "sign-off taken out of its chapters"};
inline constexpr SiteSetting novel_xundu{"hosts", "novel_xundu", "迅读网", "the site"};

// Reference.
inline constexpr SiteSetting baike{"hosts", "baike", "百度百科", "the encyclopaedia"};
inline constexpr SiteSetting zhidao{"hosts", "zhidao", "百度知道", "questions and answers"};
inline constexpr SiteSetting websearch{"hosts", "websearch", "百度知道",
                                       "web search whose user pages name the answerers"};
inline constexpr SiteSetting wenku{"hosts", "wenku", "百度文库", "mobile pages and search"};
inline constexpr SiteSetting wenkudesktop{"hosts", "wenkudesktop", "百度文库",
                                          "home page; a typed address must hold its host word"};
inline constexpr SiteSetting wenkuuid{"settings", "wenkuuid", "百度文库",
                                      "client identifier of the search (a fixed one when empty)"};
inline constexpr SiteSetting jingyan{"hosts", "jingyan", "百度经验", "the how-to guides"};
inline constexpr SiteSetting weather{"hosts", "weather", "天气预报",
                                     "weather area pages, also of the daily weather"};
inline constexpr SiteSetting weatherapi{"hosts", "weatherapi", "天气预报",
                                        "weather service of the forecasts"};
inline constexpr SiteSetting weatherapp{"settings", "weatherapp", "天气预报",
                                        "caller name sent to the weather service"};
inline constexpr SiteSetting stockquote{"hosts", "stockquote", "股票查询", "quote records"};
inline constexpr SiteSetting stocksuggest{"hosts", "stocksuggest", "股票查询",
                                          "codes for typed letters or digits"};
inline constexpr SiteSetting stocknotice{"hosts", "stocknotice", "股票查询",
                                         "history quotes and announcements"};
inline constexpr SiteSetting express{"hosts", "express", "快递查询", "the tracking service"};
inline constexpr SiteSetting expressid1{"settings", "expressid1", "快递查询",
                                        "first credential id (the service's own when empty)"};
inline constexpr SiteSetting expresssecret1{
    "settings", "expresssecret1", "快递查询",
    "first credential secret (the service's own when empty)"};
inline constexpr SiteSetting expressid2{"settings", "expressid2", "快递查询",
                                        "second credential id (the service's own when empty)"};
inline constexpr SiteSetting expresssecret2{
    "settings", "expresssecret2", "快递查询",
    "second credential secret (the service's own when empty)"};
inline constexpr SiteSetting drama{"hosts", "drama", "剧情查询", "the programme-guide site"};
inline constexpr SiteSetting netdisksearch{"hosts", "netdisksearch", "网盘搜索",
                                           "the web search engine"};
inline constexpr SiteSetting software{"hosts", "software", "软件搜索", "the software downloads"};
inline constexpr SiteSetting dictionary{"hosts", "dictionary", "词典查询", "the dictionary"};
inline constexpr SiteSetting translation{"hosts", "translation", "在线翻译", "the translation"};
inline constexpr SiteSetting shorturl{"hosts", "shorturl", "短网址解析", "short addresses"};
inline constexpr SiteSetting ipquery{"hosts", "ipquery", "IP/域名地址查询",
                                     "IP addresses and domains"};
inline constexpr SiteSetting numberquery{"hosts", "numberquery", "手机归属地查询、身份证查询",
                                         "mobile and identity numbers"};
inline constexpr SiteSetting postcode{"hosts", "postcode", "邮编/区号查询",
                                      "post codes and area codes"};

// Shopping.
inline constexpr SiteSetting shopping1{"hosts", "shopping1", "淘宝", "search"};
inline constexpr SiteSetting shopping1_web{"hosts", "shopping1_web", "淘宝", "web chat page"};
inline constexpr SiteSetting shopping1_chat{"hosts", "shopping1_chat", "淘宝", "seller chat"};
inline constexpr SiteSetting shopping1_shop{"hosts", "shopping1_shop", "淘宝",
                                            "shop host of HTML results"};
inline constexpr SiteSetting shopping1_tmall{"hosts", "shopping1_tmall", "淘宝", "Tmall item host"};
inline constexpr SiteSetting shopping1_rating{"hosts", "shopping1_rating", "淘宝",
                                              "rating service (host only)"};
inline constexpr SiteSetting shopping1_tmall_rating{"hosts", "shopping1_tmall_rating", "淘宝",
                                                    "Tmall rating service (host only)"};
inline constexpr SiteSetting shopping2_search{"hosts", "shopping2_search", "京东商城", "search"};
inline constexpr SiteSetting shopping2_price{"hosts", "shopping2_price", "京东商城",
                                             "price service"};
inline constexpr SiteSetting shopping2_cart{"hosts", "shopping2_cart", "京东商城", "cart"};
inline constexpr SiteSetting shopping2_review{"hosts", "shopping2_review", "京东商城",
                                              "review service"};

// Forum.
inline constexpr SiteSetting bbs{"hosts", "bbs", "晴砚论坛", "the forum's base address"};

// Radio and television.
inline constexpr SiteSetting live_guide{"hosts", "live_guide", "电视节目表",
                                        "programme guide (menu lines are paths under it)"};
inline constexpr SiteSetting live_guide2{"hosts", "live_guide2", "电视节目表",
                                         "second guide site, known by its host name"};
inline constexpr SiteSetting live_sports{"hosts", "live_sports", "体育直播",
                                         "the sports site's home page"};
inline constexpr SiteSetting live_sports_mobile{"hosts", "live_sports_mobile", "体育直播",
                                                "the sports site's JSON pages"};
inline constexpr SiteSetting live_radio_api{"hosts", "live_radio_api", "听听广播",
                                            "station and programme service"};
inline constexpr SiteSetting live_radio_stream{"hosts", "live_radio_stream", "听听广播",
                                               "stream host"};

// Web sites and chat rooms.
inline constexpr SiteSetting website_ip_lookup{"hosts", "website_ip_lookup", "网址大全",
                                               "IP lookup of a site"};
inline constexpr SiteSetting engine_baidu{"hosts", "engine_baidu", "百度", "web search engine 1"};
inline constexpr SiteSetting engine_google{"hosts", "engine_google", "谷歌", "web search engine 2"};
inline constexpr SiteSetting engine_sogou{"hosts", "engine_sogou", "搜狗", "web search engine 3"};
inline constexpr SiteSetting engine_bing{"hosts", "engine_bing", "必应", "web search engine 4"};
inline constexpr SiteSetting engine_360{"hosts", "engine_360", "360搜索", "web search engine 5"};
inline constexpr SiteSetting chat_room_web{"hosts", "chat_room_web", "YY",
                                           "web page of a room without the room link"};

// The program's own servers and the daily services.
inline constexpr SiteSetting update{"hosts", "update", "升级服务器",
                                    "version check, announcements and the updater"};
inline constexpr SiteSetting site{"hosts", "site", "官方网站",
                                  "the official site and the posts' signature link"};
inline constexpr SiteSetting forum{"hosts", "forum", "交流论坛",
                                   "feedback and the cabin menu's sign-up page"};
inline constexpr SiteSetting patches{"hosts", "patches", "补丁下载", "the patch packs"};
inline constexpr SiteSetting usage{"hosts", "usage", "使用统计", "usage reports (/user.php)"};
inline constexpr SiteSetting iplookup{"hosts", "iplookup", "使用统计", "the public IP lookup page"};
inline constexpr SiteSetting horoscope{"hosts", "horoscope", "星座运势", "the daily horoscope"};
inline constexpr SiteSetting lottery{"hosts", "lottery", "彩票开奖", "the lottery results"};
inline constexpr SiteSetting history{"hosts", "history", "历史上的今天",
                                     "the festival caption's events"};
inline constexpr SiteSetting worldclock{"hosts", "worldclock", "时间同步",
                                        "network time (host without scheme)"};
inline constexpr SiteSetting quotes{"hosts", "quotes", "股票报价", "the live stock quotes"};

}  // namespace site_setting

// Every site setting, in the order of the README's table.
std::span<const SiteSetting* const> site_settings();
// The net-disk services, [netdisk] 1 to 14, each "display name，host"; an empty one is not
// offered. k outside 1..14 gives service 1.
inline constexpr int netdisk_service_count = 14;
const SiteSetting& netdisk_service(int k);

// The stored value; the empty text when unset.
std::string read_site_setting(const SiteSetting& setting);
// Stores the value at once (no value deletes the key); false when nothing was stored.
bool write_site_setting(const SiteSetting& setting,
                        std::optional<std::string_view> value = std::nullopt);
// A host setting as an address: without its trailing "/", with "http://" before it when it
// names no scheme; the empty text stays empty.
std::string host_address(std::string_view value);
// Whether an address names a host: false for a path ("/a", "?q"), the empty text and a
// scheme or port with nothing before it ("http:///a", ":80/a"), which no transfer can
// reach and which an empty setting leaves.
bool address_has_host(std::string_view address);
// The host of a host setting by the rule of host_address, as a page or an entry writes it:
// without scheme, user and path, its port kept ("https://a.example:8080/" gives
// "a.example:8080"); the empty text for an empty setting.
std::string host_name(std::string_view value);
// The setting's address followed by path; empty when the setting is.
std::string site_address(const SiteSetting& setting, std::string_view path = {});
// What a step or a search says of a site whose host setting is empty.
std::string unset_site_message(const SiteSetting& setting);
// Adds every missing key of [hosts] and [netdisk] with an empty value, in one write, so
// that the user finds them in "config.ini"; a present value is never changed. False when
// keys were missing and could not be written.
bool add_missing_site_settings();
