#pragma once
// The settings of "config.ini" that name the outside sites and servers: every key of
// [hosts], the net-disk services of [netdisk] and the sites' identifiers of [settings].
// Each key is named here once, with the site as the user knows it and what the program
// reaches through it; every reader takes its key from here by name, so that a key cannot
// be spelt two ways. The README's table of settings and the one of the user's guide
// (readme.txt) are checked against this one.
#include <optional>
#include <span>
#include <string>
#include <string_view>

struct SiteSetting {
  std::string_view section;  // "hosts", "netdisk" or "settings"
  std::string_view key;
  std::string_view site;        // the site's name, as the program shows it (GBK)
  std::string_view serves;      // what it is for, as the README says it
  std::string_view guide = {};  // the same in Chinese, as the user's guide says it (GBK)
};
// A setting whose value is text of its own (an identifier, a label, a sign-off), read as
// it stands; every other setting names a host and is read only through the host rule.
struct SiteText : SiteSetting {};

namespace site_setting {

// News.
inline constexpr SiteSetting news_qq{"hosts", "news_qq", "腾讯网", "rolling-news interface",
                                     "滚动新闻接口"};
inline constexpr SiteSetting news_qq_domain{"hosts", "news_qq_domain", "腾讯网",
                                            "domain its articles are known by", "识别其文章的域名"};
inline constexpr SiteSetting news_sina{"hosts", "news_sina", "新浪网", "rolling news", "滚动新闻"};
inline constexpr SiteSetting news_sina_roll{"hosts", "news_sina_roll", "新浪网",
                                            "rolling-news interface of its category lines",
                                            "分类栏目的滚动新闻接口"};
inline constexpr SiteSetting news2_search{"hosts", "news2_search", "新浪网",
                                          "news search (host, with or without scheme)",
                                          "新闻搜索（主机名，带不带协议均可）"};
inline constexpr SiteSetting news_sina_top{
    "hosts", "news_sina_top", "新浪网", "ranking interface of the hot news", "热点新闻的排行接口"};
inline constexpr SiteSetting news_sina_domain{
    "hosts", "news_sina_domain", "新浪网", "domain its articles are known by", "识别其文章的域名"};
inline constexpr SiteSetting news_sina_slide{"hosts", "news_sina_slide", "新浪网",
                                             "host name of its slide shows", "其图集的主机名"};
inline constexpr SiteSetting news_sina_video{"hosts", "news_sina_video", "新浪网",
                                             "host name of its videos", "其视频的主机名"};
inline constexpr SiteSetting news_sina_blog{"hosts", "news_sina_blog", "新浪网",
                                            "host name of its blog posts", "其博客文章的主机名"};
inline constexpr SiteSetting news_163{"hosts", "news_163", "网易网",
                                      "rolling news and hot-news categories",
                                      "滚动新闻和热点新闻分类"};
inline constexpr SiteSetting news_163_domain{
    "hosts", "news_163_domain", "网易网", "domain its articles are known by", "识别其文章的域名"};
inline constexpr SiteSetting news_huanqiu{"hosts", "news_huanqiu", "环球网",
                                          "rolling news and category lines", "滚动新闻和分类栏目"};
inline constexpr SiteSetting news_huanqiu_ranking{
    "hosts", "news_huanqiu_ranking", "环球网", "ranking page of the hot news", "热点新闻的排行页"};
inline constexpr SiteSetting news_huanqiu_domain{"hosts", "news_huanqiu_domain", "环球网",
                                                 "domain its articles are known by",
                                                 "识别其文章的域名"};
inline constexpr SiteSetting news_ifeng{"hosts", "news_ifeng", "凤凰网",
                                        "rolling news and hot-news categories",
                                        "滚动新闻和热点新闻分类"};
inline constexpr SiteSetting news_ifeng_domain{
    "hosts", "news_ifeng_domain", "凤凰网", "domain its articles are known by", "识别其文章的域名"};
inline constexpr SiteSetting news_chinanews{"hosts", "news_chinanews", "中新网",
                                            "rolling news and hot-news categories",
                                            "滚动新闻和热点新闻分类"};
inline constexpr SiteSetting news_chinanews_domain{"hosts", "news_chinanews_domain", "中新网",
                                                   "domain its articles are known by",
                                                   "识别其文章的域名"};
inline constexpr SiteSetting news_people{"hosts", "news_people", "人民网", "rolling news",
                                         "滚动新闻"};
inline constexpr SiteSetting news_people_news{"hosts", "news_people_news", "人民网",
                                              "news server (host without scheme)",
                                              "新闻服务器（不带协议的主机名）"};
inline constexpr SiteSetting news_people_domain{"hosts", "news_people_domain", "人民网",
                                                "domain its articles are known by",
                                                "识别其文章的域名"};
inline constexpr SiteSetting news_eastday{"hosts", "news_eastday", "东方网", "rolling news",
                                          "滚动新闻"};
inline constexpr SiteSetting news_eastday_domain{"hosts", "news_eastday_domain", "东方网",
                                                 "domain its articles are known by",
                                                 "识别其文章的域名"};
inline constexpr SiteSetting news_qingyan{"hosts", "news_qingyan", "晴砚网 - 视障资讯",
                                          "the blind readers' news", "视障资讯"};
inline constexpr SiteSetting news_qingyan_domain{
    "hosts", "news_qingyan_domain", "晴砚网 - 视障资讯", "domain its articles are known by",
    "识别其文章的域名"};
inline constexpr SiteSetting news_history{"hosts", "news_history", "历史上的今天",
                                          "the day's events and history pages (root address)",
                                          "当天事件和历史页（根地址）"};
inline constexpr SiteSetting news_history_domain{"hosts", "news_history_domain", "历史上的今天",
                                                 "domain its articles are known by",
                                                 "识别其文章的域名"};
inline constexpr SiteSetting news_history_watermark{
    "hosts", "news_history_watermark", "历史上的今天", "second host name its notes quote",
    "其注释引用的第二个主机名"};
inline constexpr SiteSetting news3_history_search{"hosts", "news3_history_search", "历史上的今天",
                                                  "history search", "历史搜索"};
inline constexpr SiteSetting news3_search{"hosts", "news3_search", "热点新闻", "news search",
                                          "新闻搜索"};
inline constexpr SiteSetting news3_portal{"hosts", "news3_portal", "热点新闻",
                                          "portal the news search is restricted to",
                                          "新闻搜索限定的门户网站"};
inline constexpr SiteSetting news4_hot{"hosts", "news4_hot", "视频精选", "hot video list",
                                       "热门视频列表"};
inline constexpr SiteSetting news4_list{"hosts", "news4_list", "视频精选", "video category lists",
                                        "视频分类列表"};

// Music.
inline constexpr SiteSetting music1{"hosts", "music1", "百度音乐",
                                    "web pages, searches and the keyword lyric search",
                                    "网页、搜索和关键词歌词搜索"};
inline constexpr SiteSetting music1_files{"hosts", "music1_files", "百度音乐", "song files",
                                          "歌曲文件"};
inline constexpr SiteSetting music1_radio{"hosts", "music1_radio", "百度音乐",
                                          "radio host skipped among the categories",
                                          "分类中跳过的电台主机"};
inline constexpr SiteSetting music1_player{"hosts", "music1_player", "百度音乐",
                                           "web player that opens a song", "打开歌曲的网页播放器"};
inline constexpr SiteSetting music2{"hosts", "music2", "QQ音乐", "web pages", "网页"};
inline constexpr SiteSetting music2_search{"hosts", "music2_search", "QQ音乐", "song search",
                                           "歌曲搜索"};
inline constexpr SiteSetting music2_home{"hosts", "music2_home", "QQ音乐", "home page", "首页"};
inline constexpr SiteSetting music2_files{"hosts", "music2_files", "QQ音乐", "audio files",
                                          "音频文件"};
inline constexpr SiteSetting music2_detail{"hosts", "music2_detail", "QQ音乐",
                                           "song details with the lyrics", "带歌词的歌曲详情"};
inline constexpr SiteSetting music3{"hosts", "music3", "虾米音乐", "web pages and searches",
                                    "网页和搜索"};
inline constexpr SiteSetting music3_service{"hosts", "music3_service", "虾米音乐",
                                            "song-address service", "歌曲地址服务"};
inline constexpr SiteSetting music4{"hosts", "music4", "中国原创音乐基地", "lists and home page",
                                    "列表和首页"};
inline constexpr SiteSetting music4_search{"hosts", "music4_search", "中国原创音乐基地", "search",
                                           "搜索"};
inline constexpr SiteSetting music4_service{"hosts", "music4_service", "中国原创音乐基地",
                                            "song service", "歌曲服务"};
inline constexpr SiteSetting music5{"hosts", "music5", "伴奏网 - WO99",
                                    "songs, search and home page", "歌曲、搜索和首页"};
inline constexpr SiteSetting music5_list{"hosts", "music5_list", "伴奏网 - WO99", "weekly chart",
                                         "周排行榜"};
inline constexpr SiteSetting music6{"hosts", "music6", "酷我音乐", "web pages and home page",
                                    "网页和首页"};
inline constexpr SiteSetting music6_portal{"hosts", "music6_portal", "酷我音乐",
                                           "charts and categories", "排行榜和分类"};
inline constexpr SiteSetting music6_search{"hosts", "music6_search", "酷我音乐",
                                           "song and album search", "歌曲和专辑搜索"};
inline constexpr SiteSetting music6_player{"hosts", "music6_player", "酷我音乐",
                                           "song-address service", "歌曲地址服务"};
inline constexpr SiteSetting music7{"hosts", "music7", "一听音乐", "web pages", "网页"};
inline constexpr SiteSetting music7_search{"hosts", "music7_search", "一听音乐", "searches",
                                           "搜索"};
inline constexpr SiteSetting music7_files{"hosts", "music7_files", "一听音乐", "song files",
                                          "歌曲文件"};

// Video.
inline constexpr SiteSetting video_portal{"hosts", "video_portal", "全网视频",
                                          "menus, lists, searches and work pages",
                                          "菜单、列表、搜索和作品页"};
inline constexpr SiteSetting video_parse{"hosts", "video_parse", "全网视频",
                                         "address service of the downloads", "下载地址服务"};

// Audio books.
inline constexpr SiteSetting audiobook_woting{"hosts", "audiobook_woting", "我听评书",
                                              "the site (scheme and host)", "网站（协议和主机名）"};
inline constexpr SiteSetting audiobook_aiting{"hosts", "audiobook_aiting", "爱听网",
                                              "the site (scheme and host)", "网站（协议和主机名）"};
inline constexpr SiteSetting audiobook_xiaba{"hosts", "audiobook_xiaba", "有声下吧",
                                             "the site (scheme and host)", "网站（协议和主机名）"};
inline constexpr SiteSetting audiobook_tingchina{
    "hosts", "audiobook_tingchina", "听中国", "the site (scheme and host)", "网站（协议和主机名）"};
inline constexpr SiteSetting audiobook_lebo{"hosts", "audiobook_lebo", "百度乐播",
                                            "the site (scheme and host)", "网站（协议和主机名）"};
inline constexpr SiteSetting audiobook_lebo_link{"hosts", "audiobook_lebo_link", "百度乐播",
                                                 "link service of the media addresses",
                                                 "媒体地址的链接服务"};
inline constexpr SiteSetting audiobook_ximalaya{"hosts", "audiobook_ximalaya", "喜马拉雅",
                                                "albums, episodes, tracks and searches",
                                                "专辑、节目、曲目和搜索"};
inline constexpr SiteSetting audiobook_ximalaya_albums{"hosts", "audiobook_ximalaya_albums",
                                                       "喜马拉雅", "album categories", "专辑分类"};
inline constexpr SiteSetting audiobook_ximalaya_anchors{
    "hosts", "audiobook_ximalaya_anchors", "喜马拉雅", "anchor categories", "主播分类"};
inline constexpr SiteSetting audiobook_ximalaya_sounds{"hosts", "audiobook_ximalaya_sounds",
                                                       "喜马拉雅", "sound categories", "声音分类"};

// Novels.
inline constexpr SiteSetting novel_suimeng{"hosts", "novel_suimeng", "随梦小说网", "the site",
                                           "网站"};
inline constexpr SiteSetting novel_zhixuan{"hosts", "novel_zhixuan", "知轩藏书", "the site",
                                           "网站"};
inline constexpr SiteSetting novel_qishu{"hosts", "novel_qishu", "奇书网", "the site", "网站"};
inline constexpr SiteSetting novel_qishu_search{"hosts", "novel_qishu_search", "奇书网",
                                                "site-search service", "站内搜索服务"};
inline constexpr SiteText novel_qishu_label{
    {"hosts", "novel_qishu_label", "奇书网", "domain label of its host", "其主机的域名标签"}};
inline constexpr SiteText novel_qishu_mirror_label{{"hosts", "novel_qishu_mirror_label", "奇书网",
                                                    "domain label of the search's mirror",
                                                    "搜索镜像的域名标签"}};
inline constexpr SiteSetting novel_dajia{"hosts", "novel_dajia", "大家读书", "the site", "网站"};
inline constexpr SiteSetting novel_xunshu{"hosts", "novel_xunshu", "寻书网", "the site", "网站"};
inline constexpr SiteSetting novel_16k{"hosts", "novel_16k", "16K小说网", "the site", "网站"};
inline constexpr SiteSetting novel_shuhaha{"hosts", "novel_shuhaha", "书哈哈小说网", "the site",
                                           "网站"};
inline constexpr SiteSetting novel_kuaiyan{"hosts", "novel_kuaiyan", "快眼看书", "the site",
                                           "网站"};
inline constexpr SiteText novel_kuaiyan_watermark{{"hosts", "novel_kuaiyan_watermark", "快眼看书",
                                                   "sign-off taken out of its chapters",
                                                   "从章节中去掉的落款"}};
inline constexpr SiteSetting novel_xundu{"hosts", "novel_xundu", "迅读网", "the site", "网站"};

// Reference.
inline constexpr SiteSetting baike{"hosts", "baike", "百度百科", "the encyclopaedia", "百科"};
inline constexpr SiteSetting zhidao{"hosts", "zhidao", "百度知道", "questions and answers", "问答"};
inline constexpr SiteSetting websearch{"hosts", "websearch", "百度知道",
                                       "web search whose user pages name the answerers",
                                       "网页搜索，其用户页给出回答者"};
inline constexpr SiteSetting wenku{"hosts", "wenku", "百度文库", "mobile pages and search",
                                   "手机版网页和搜索"};
inline constexpr SiteSetting wenkudesktop{"hosts", "wenkudesktop", "百度文库",
                                          "home page; a typed address must hold its host word",
                                          "首页；输入的地址须含其主机名中的词"};
inline constexpr SiteText wenkuuid{{"settings", "wenkuuid", "百度文库",
                                    "client identifier of the search (a fixed one when empty)",
                                    "搜索的客户端标识（为空时用固定标识）"}};
inline constexpr SiteSetting jingyan{"hosts", "jingyan", "百度经验", "the how-to guides",
                                     "经验指南"};
inline constexpr SiteSetting weather{"hosts", "weather", "天气预报",
                                     "weather area pages, also of the daily weather",
                                     "天气地区页，也用于每日天气"};
inline constexpr SiteSetting weatherapi{"hosts", "weatherapi", "天气预报",
                                        "weather service of the forecasts", "天气预报服务"};
inline constexpr SiteText weatherapp{{"settings", "weatherapp", "天气预报",
                                      "caller name sent to the weather service",
                                      "发给天气服务的调用者名称"}};
inline constexpr SiteSetting stockquote{"hosts", "stockquote", "股票查询", "quote records",
                                        "行情记录"};
inline constexpr SiteSetting stocksuggest{"hosts", "stocksuggest", "股票查询",
                                          "codes for typed letters or digits",
                                          "输入字母或数字的编码"};
inline constexpr SiteSetting stocknotice{"hosts", "stocknotice", "股票查询",
                                         "history quotes and announcements", "历史行情和公告"};
inline constexpr SiteSetting express{"hosts", "express", "快递查询", "the tracking service",
                                     "快递查询服务"};
inline constexpr SiteText expressid1{{"settings", "expressid1", "快递查询",
                                      "first credential id (the service's own when empty)",
                                      "第一组凭据的 ID（为空时用服务自带的）"}};
inline constexpr SiteText expresssecret1{{"settings", "expresssecret1", "快递查询",
                                          "first credential secret (the service's own when empty)",
                                          "第一组凭据的密钥（为空时用服务自带的）"}};
inline constexpr SiteText expressid2{{"settings", "expressid2", "快递查询",
                                      "second credential id (the service's own when empty)",
                                      "第二组凭据的 ID（为空时用服务自带的）"}};
inline constexpr SiteText expresssecret2{{"settings", "expresssecret2", "快递查询",
                                          "second credential secret (the service's own when empty)",
                                          "第二组凭据的密钥（为空时用服务自带的）"}};
inline constexpr SiteSetting drama{"hosts", "drama", "剧情查询", "the programme-guide site",
                                   "节目单网站"};
inline constexpr SiteSetting netdisksearch{"hosts", "netdisksearch", "网盘搜索",
                                           "the web search engine", "网页搜索引擎"};
inline constexpr SiteSetting software{"hosts", "software", "软件搜索", "the software downloads",
                                      "软件下载"};
inline constexpr SiteSetting dictionary{"hosts", "dictionary", "词典查询", "the dictionary",
                                        "词典"};
inline constexpr SiteSetting translation{"hosts", "translation", "在线翻译", "the translation",
                                         "翻译"};
inline constexpr SiteSetting shorturl{"hosts", "shorturl", "短网址解析", "short addresses",
                                      "短网址"};
inline constexpr SiteSetting ipquery{"hosts", "ipquery", "IP/域名地址查询",
                                     "IP addresses and domains", "IP 地址和域名查询"};
inline constexpr SiteSetting numberquery{"hosts", "numberquery", "手机归属地查询、身份证查询",
                                         "mobile and identity numbers", "手机号码和身份证号码"};
inline constexpr SiteSetting postcode{"hosts", "postcode", "邮编/区号查询",
                                      "post codes and area codes", "邮编和区号"};

// Shopping.
inline constexpr SiteSetting shopping1{"hosts", "shopping1", "淘宝", "search", "搜索"};
inline constexpr SiteSetting shopping1_web{"hosts", "shopping1_web", "淘宝", "web chat page",
                                           "网页聊天页"};
inline constexpr SiteSetting shopping1_chat{"hosts", "shopping1_chat", "淘宝", "seller chat",
                                            "联系卖家"};
inline constexpr SiteSetting shopping1_shop{"hosts", "shopping1_shop", "淘宝",
                                            "shop host of HTML results", "网页结果的店铺主机"};
inline constexpr SiteSetting shopping1_tmall{"hosts", "shopping1_tmall", "淘宝", "Tmall item host",
                                             "天猫商品的主机"};
inline constexpr SiteSetting shopping1_rating{
    "hosts", "shopping1_rating", "淘宝", "rating service (host only)", "评价服务（只填主机名）"};
inline constexpr SiteSetting shopping1_tmall_rating{"hosts", "shopping1_tmall_rating", "淘宝",
                                                    "Tmall rating service (host only)",
                                                    "天猫评价服务（只填主机名）"};
inline constexpr SiteSetting shopping2_search{"hosts", "shopping2_search", "京东商城", "search",
                                              "搜索"};
inline constexpr SiteSetting shopping2_price{"hosts", "shopping2_price", "京东商城",
                                             "price service", "价格服务"};
inline constexpr SiteSetting shopping2_cart{"hosts", "shopping2_cart", "京东商城", "cart",
                                            "购物车"};
inline constexpr SiteSetting shopping2_review{"hosts", "shopping2_review", "京东商城",
                                              "review service", "评论服务"};

// Forum.
inline constexpr SiteSetting bbs{"hosts", "bbs", "晴砚论坛", "the forum's base address",
                                 "论坛的基本地址"};

// Radio and television.
inline constexpr SiteSetting live_guide{"hosts", "live_guide", "电视节目表",
                                        "programme guide (menu lines are paths under it)",
                                        "节目单（菜单各行是它下面的路径）"};
inline constexpr SiteSetting live_guide2{"hosts", "live_guide2", "电视节目表",
                                         "second guide site, known by its host name",
                                         "第二个导航网站，按其主机名识别"};
inline constexpr SiteSetting live_sports{"hosts", "live_sports", "体育直播",
                                         "the sports site's home page", "体育网站的首页"};
inline constexpr SiteSetting live_sports_mobile{"hosts", "live_sports_mobile", "体育直播",
                                                "the sports site's JSON pages",
                                                "体育网站的 JSON 页面"};
inline constexpr SiteSetting live_radio_api{"hosts", "live_radio_api", "听听广播",
                                            "station and programme service", "电台和节目服务"};
inline constexpr SiteSetting live_radio_stream{"hosts", "live_radio_stream", "听听广播",
                                               "stream host", "音视频流的主机"};

// Web sites and chat rooms.
inline constexpr SiteSetting website_ip_lookup{"hosts", "website_ip_lookup", "网址大全",
                                               "IP lookup of a site", "网站的 IP 查询"};
inline constexpr SiteSetting engine_baidu{"hosts", "engine_baidu", "百度", "web search engine 1",
                                          "网页搜索引擎 1"};
inline constexpr SiteSetting engine_google{"hosts", "engine_google", "谷歌", "web search engine 2",
                                           "网页搜索引擎 2"};
inline constexpr SiteSetting engine_sogou{"hosts", "engine_sogou", "搜狗", "web search engine 3",
                                          "网页搜索引擎 3"};
inline constexpr SiteSetting engine_bing{"hosts", "engine_bing", "必应", "web search engine 4",
                                         "网页搜索引擎 4"};
inline constexpr SiteSetting engine_360{"hosts", "engine_360", "360搜索", "web search engine 5",
                                        "网页搜索引擎 5"};
inline constexpr SiteSetting chat_room_web{"hosts", "chat_room_web", "YY",
                                           "web page of a room without the room link",
                                           "没有房间链接时房间的网页"};

// The program's own servers and the daily services.
inline constexpr SiteSetting update{"hosts", "update", "升级服务器",
                                    "version check, announcements and the updater",
                                    "检测升级、官方公告和升级程序"};
inline constexpr SiteSetting site{"hosts", "site", "官方网站",
                                  "the official site and the posts' signature link",
                                  "官方网站和帖子签名中的链接"};
inline constexpr SiteSetting forum{"hosts", "forum", "交流论坛",
                                   "feedback and the cabin menu's sign-up page",
                                   "建议反馈和舱菜单的注册页"};
inline constexpr SiteSetting patches{"hosts", "patches", "补丁下载", "the patch packs", "补丁包"};
inline constexpr SiteSetting usage{"hosts", "usage", "使用统计", "usage reports (/user.php)",
                                   "使用统计报告（/user.php）"};
inline constexpr SiteSetting iplookup{"hosts", "iplookup", "使用统计", "the public IP lookup page",
                                      "公网 IP 查询页"};
inline constexpr SiteSetting horoscope{"hosts", "horoscope", "星座运势", "the daily horoscope",
                                       "每日星座运势"};
inline constexpr SiteSetting lottery{"hosts", "lottery", "彩票开奖", "the lottery results",
                                     "彩票开奖结果"};
inline constexpr SiteSetting history{"hosts", "history", "历史上的今天",
                                     "the festival caption's events", "标题栏节日和历史事件"};
inline constexpr SiteSetting worldclock{"hosts", "worldclock", "时间同步",
                                        "network time (host without scheme)",
                                        "网络对时（不带协议的主机名）"};
inline constexpr SiteSetting quotes{"hosts", "quotes", "股票报价", "the live stock quotes",
                                    "实时股票行情"};

}  // namespace site_setting

// Every site setting, in the order of the README's table.
std::span<const SiteSetting* const> site_settings();
// The net-disk services, [netdisk] 1 to 14, each "display name，host"; an empty one is not
// offered. k outside 1..14 gives service 1.
inline constexpr int netdisk_service_count = 14;
const SiteSetting& netdisk_service(int k);

// The value of a text setting as it stands; the empty text when unset.
std::string read_site_text(const SiteText& setting);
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

// A host setting's value, read by the host rule: only site_host and the net-disk services
// make one, so no reader gets the setting as the user wrote it. "a.example",
// "http://a.example/" and "http://a.example" are the same value; a scheme and a port are
// kept.
class SiteHost {
 public:
  SiteHost() = default;
  bool empty() const { return address_.empty(); }
  // As host_address: "https://a.example:8080", the empty text when unset.
  const std::string& address() const { return address_; }
  // As host_name: "a.example:8080", where the table says a host name or a domain.
  std::string name() const { return host_name(address_); }
  bool operator==(const SiteHost&) const = default;

 private:
  friend SiteHost site_host(const SiteSetting& setting);
  friend std::optional<struct NetdiskService> read_netdisk_service(int k);
  explicit SiteHost(std::string_view value) : address_(host_address(value)) {}
  std::string address_;
};
// The setting by the host rule; empty while the setting is.
SiteHost site_host(const SiteSetting& setting);
// The address followed by a path (the path alone while the host is empty, which no
// transfer reaches and which names the setting), and a text followed by the address.
std::string operator+(const SiteHost& host, std::string_view path);
std::string operator+(std::string_view head, const SiteHost& host);
// The setting's address followed by path; empty when the setting is.
std::string site_address(const SiteSetting& setting, std::string_view path = {});

// A net-disk service of [netdisk]: its display name and its host (by the host rule).
struct NetdiskService {
  std::string name;
  SiteHost host;
};
// Service k (1 to 14); nothing while its line is empty or has no "，" after a name.
std::optional<NetdiskService> read_netdisk_service(int k);
// What a step or a search says of a site whose host setting is empty.
std::string unset_site_message(const SiteSetting& setting);
// What a failure the user asked about says: its own words and, on a new line while the
// setting is empty, unset_site_message, since trying later cannot help then.
std::string failure_naming_unset(std::string_view failure, const SiteSetting& setting);
// Adds every missing key of [hosts] and [netdisk] with an empty value, in one write, so
// that the user finds them in "config.ini"; a present value is never changed. False when
// keys were missing and could not be written.
bool add_missing_site_settings();
