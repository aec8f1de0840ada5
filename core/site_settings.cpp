/*
 * Ties the program's site settings to their keys in config.ini and turns the stored text into
 * addresses. A reader passes a SiteSetting to site_host or site_address, which fetch the text
 * through read_site_setting and wrap it in a SiteHost; net-disk services hold a display name and a
 * host in one value and are taken apart by read_netdisk_service. The table lists the settings for
 * site_settings and for add_missing_site_settings. Nothing is cached here, so each call asks the
 * settings store again.
 */
#include "core/site_settings.h"

#include <array>
#include <cctype>
#include <vector>

#include "core/paths.h"
#include "core/settings.h"
#include "core/text.h"
#include "core/url_parts.h"
#include "platform/profile/profile.h"

namespace {

using namespace site_setting;

// The key of each entry is its position plus one, which netdisk_service relies on when it turns a
// service number into an index. A new service needs an entry here, a larger netdisk_service_count
// and a line in the table below.
constexpr std::array<SiteSetting, netdisk_service_count> netdisk_services = {{
    {"netdisk", "1", "网盘搜索", "net-disk service 1, as display name and host",
     "网盘服务 1，写作“显示名称，主机名”"},
    {"netdisk", "2", "网盘搜索", "net-disk service 2, as display name and host",
     "网盘服务 2，写作“显示名称，主机名”"},
    {"netdisk", "3", "网盘搜索", "net-disk service 3, as display name and host",
     "网盘服务 3，写作“显示名称，主机名”"},
    {"netdisk", "4", "网盘搜索", "net-disk service 4, as display name and host",
     "网盘服务 4，写作“显示名称，主机名”"},
    {"netdisk", "5", "网盘搜索", "net-disk service 5, as display name and host",
     "网盘服务 5，写作“显示名称，主机名”"},
    {"netdisk", "6", "网盘搜索", "net-disk service 6, as display name and host",
     "网盘服务 6，写作“显示名称，主机名”"},
    {"netdisk", "7", "网盘搜索", "net-disk service 7, as display name and host",
     "网盘服务 7，写作“显示名称，主机名”"},
    {"netdisk", "8", "网盘搜索", "net-disk service 8, as display name and host",
     "网盘服务 8，写作“显示名称，主机名”"},
    {"netdisk", "9", "网盘搜索", "net-disk service 9, as display name and host",
     "网盘服务 9，写作“显示名称，主机名”"},
    {"netdisk", "10", "网盘搜索", "net-disk service 10, as display name and host",
     "网盘服务 10，写作“显示名称，主机名”"},
    {"netdisk", "11", "网盘搜索", "net-disk service 11, as display name and host",
     "网盘服务 11，写作“显示名称，主机名”"},
    {"netdisk", "12", "网盘搜索", "net-disk service 12, as display name and host",
     "网盘服务 12，写作“显示名称，主机名”"},
    {"netdisk", "13", "网盘搜索", "net-disk service 13, as display name and host",
     "网盘服务 13，写作“显示名称，主机名”"},
    {"netdisk", "14", "网盘搜索", "net-disk service 14, as display name and host",
     "网盘服务 14，写作“显示名称，主机名”"},
}};

// A setting left out of this list can still be read and written through its own object, but
// site_settings does not show it and add_missing_site_settings does not put its key into the file.
// The net-disk entries are listed one by one, so they have to follow the array above.
constexpr const SiteSetting* table[] = {
    &news_qq,
    &news_qq_domain,
    &news_sina,
    &news_sina_roll,
    &news2_search,
    &news_sina_top,
    &news_sina_domain,
    &news_sina_slide,
    &news_sina_video,
    &news_sina_blog,
    &news_163,
    &news_163_domain,
    &news_huanqiu,
    &news_huanqiu_ranking,
    &news_huanqiu_domain,
    &news_ifeng,
    &news_ifeng_domain,
    &news_chinanews,
    &news_chinanews_domain,
    &news_people,
    &news_people_news,
    &news_people_domain,
    &news_eastday,
    &news_eastday_domain,
    &news_qingyan,
    &news_qingyan_domain,
    &news_history,
    &news_history_domain,
    &news_history_watermark,
    &news3_history_search,
    &news3_search,
    &news3_portal,
    &news4_hot,
    &news4_list,
    &music1,
    &music1_files,
    &music1_radio,
    &music1_player,
    &music2,
    &music2_search,
    &music2_home,
    &music2_files,
    &music2_detail,
    &music3,
    &music3_service,
    &music4,
    &music4_search,
    &music4_service,
    &music5,
    &music5_list,
    &music6,
    &music6_portal,
    &music6_search,
    &music6_player,
    &music7,
    &music7_search,
    &music7_files,
    &video_portal,
    &video_parse,
    &audiobook_woting,
    &audiobook_aiting,
    &audiobook_xiaba,
    &audiobook_tingchina,
    &audiobook_lebo,
    &audiobook_lebo_link,
    &audiobook_ximalaya,
    &audiobook_ximalaya_albums,
    &audiobook_ximalaya_anchors,
    &audiobook_ximalaya_sounds,
    &novel_suimeng,
    &novel_zhixuan,
    &novel_qishu,
    &novel_qishu_search,
    &novel_qishu_label,
    &novel_qishu_mirror_label,
    &novel_dajia,
    &novel_xunshu,
    &novel_16k,
    &novel_shuhaha,
    &novel_kuaiyan,
    &novel_kuaiyan_watermark,
    &novel_xundu,
    &baike,
    &zhidao,
    &websearch,
    &wenku,
    &wenkudesktop,
    &wenkuuid,
    &jingyan,
    &weather,
    &weatherapi,
    &weatherapp,
    &stockquote,
    &stocksuggest,
    &stocknotice,
    &express,
    &expressid1,
    &expresssecret1,
    &expressid2,
    &expresssecret2,
    &drama,
    &netdisksearch,
    &netdisk_services[0],
    &netdisk_services[1],
    &netdisk_services[2],
    &netdisk_services[3],
    &netdisk_services[4],
    &netdisk_services[5],
    &netdisk_services[6],
    &netdisk_services[7],
    &netdisk_services[8],
    &netdisk_services[9],
    &netdisk_services[10],
    &netdisk_services[11],
    &netdisk_services[12],
    &netdisk_services[13],
    &software,
    &dictionary,
    &translation,
    &shorturl,
    &ipquery,
    &numberquery,
    &postcode,
    &shopping1,
    &shopping1_web,
    &shopping1_chat,
    &shopping1_shop,
    &shopping1_tmall,
    &shopping1_rating,
    &shopping1_tmall_rating,
    &shopping2_search,
    &shopping2_price,
    &shopping2_cart,
    &shopping2_review,
    &bbs,
    &live_guide,
    &live_guide2,
    &live_sports,
    &live_sports_mobile,
    &live_radio_api,
    &live_radio_stream,
    &website_ip_lookup,
    &engine_baidu,
    &engine_google,
    &engine_sogou,
    &engine_bing,
    &engine_360,
    &chat_room_web,
    &update,
    &site,
    &forum,
    &patches,
    &usage,
    &iplookup,
    &horoscope,
    &lottery,
    &history,
    &worldclock,
    &quotes,
};

}  // namespace

// The span refers to the static table, so it stays valid for the whole run and callers need not
// copy it.
std::span<const SiteSetting* const> site_settings() {
  return table;
}

// Service numbers start at 1: k = 3 gives index 2. A number outside the range, such as 0, gives
// service 1, so the reference returned is always to an existing entry.
const SiteSetting& netdisk_service(int k) {
  return netdisk_services[k >= 1 && k <= netdisk_service_count ? k - 1 : 0];
}

namespace {

// The setting as the user wrote it: only the host rule and the text settings read it.
std::string read_site_setting(const SiteSetting& setting) {
  return read_config_value(setting.section, setting.key);
}

}  // namespace

// The text comes back as stored, without the host rule; an unset setting gives the empty text.
std::string read_site_text(const SiteText& setting) {
  return read_site_setting(setting);
}

// The value goes into the file as given and is made into an address only when it is read. Without
// a value the key is deleted.
bool write_site_setting(const SiteSetting& setting, std::optional<std::string_view> value) {
  return write_config_value(setting.section, setting.key, value);
}

std::string host_address(std::string_view value) {
  std::string address(value);
  while (address.ends_with("/")) address.pop_back();
  if (!address.empty() && split_url(address).scheme.empty()) address = "http://" + address;
  return address;
}

// Checks the form of the text only and looks up no name. The host must be present and made of
// permitted characters; after that, text without a scheme needs a further sign that it is a host.
// So "a.b" passes for its dot, while a single word passes only with a scheme, a leading "//", a
// port or a path, unless it is "localhost".
bool address_has_host(std::string_view address) {
  const UrlParts parts = split_url(address);
  const std::string_view host = host_of_authority(parts.authority);
  if (host.empty()) return false;
  // An IPv6 address stands in brackets and contains colons, which the character check below would
  // refuse, so here the closing bracket decides.
  if (host.starts_with("[")) return host.ends_with("]");
  // The cast is needed because isalnum is undefined for negative values, which bytes from 0x80 up
  // have where char is signed.
  for (char c : host)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_'))
      return false;
  // Without a scheme the text is taken for a host only where it looks like one (a dotted
  // name, a port, a name before a path): a query or a word left where the host should have
  // been is not.
  return !parts.scheme.empty() || address.starts_with("//") ||
         host.find('.') != std::string_view::npos ||
         parts.authority.find(':') != std::string_view::npos || host == "localhost" ||
         parts.path.starts_with("/");
}

// The value goes through host_address first, so that it is split in the same way whether or not
// the user wrote a scheme. The result is a string of its own because address ends with the call.
std::string host_name(std::string_view value) {
  const std::string address = host_address(value);
  return std::string(host_and_port(split_url(address).authority));
}

// Reads the setting anew at each call. Work that builds several addresses should keep one
// SiteHost, or a change of the setting in between could mix two hosts.
SiteHost site_host(const SiteSetting& setting) {
  return SiteHost(read_site_setting(setting));
}

// Both operators join the parts as they are: the path has to bring its own "/", and an empty host
// is not noticed. site_address makes that check.
std::string operator+(const SiteHost& host, std::string_view path) {
  return host.address() + std::string(path);
}

std::string operator+(std::string_view head, const SiteHost& host) {
  return std::string(head) + host.address();
}

std::string site_address(const SiteSetting& setting, std::string_view path) {
  const SiteHost host = site_host(setting);
  // An unset host gives the empty text instead of a path with no host before it, so the caller can
  // tell that there is no address to fetch.
  if (host.empty()) return {};
  return host + path;
}

std::optional<NetdiskService> read_netdisk_service(int k) {
  const std::string line = read_site_setting(netdisk_service(k));
  constexpr std::string_view comma = "，";
  // The last comma separates, so the display name may hold commas itself: "A，B，c.d" gives the name
  // "A，B" and the host "c.d". The comma is the full-width one and takes several bytes, hence
  // comma.size() below.
  const size_t at = line.rfind(comma);
  // No comma, or one at the very start, means that the line has no display name, and the service
  // counts as not set.
  if (at == std::string::npos || at == 0) return std::nullopt;
  NetdiskService service{line.substr(0, at), SiteHost(line.substr(at + comma.size()))};
  if (service.host.empty()) return std::nullopt;
  return service;
}

// Tells the user that the site's address is not set yet and names the section and key of
// config.ini to fill in, exactly as the readers look them up.
std::string unset_site_message(const SiteSetting& setting) {
  return "“" + std::string(setting.site) + "”的站点地址尚未设置，请在 config.ini 的 [" +
         std::string(setting.section) + "] 中填写 " + std::string(setting.key) + "。";
}

std::string failure_naming_unset(std::string_view failure, const SiteSetting& setting) {
  std::string said(failure);
  // The hint is added only when the stored text is empty. A host that is set but does not answer
  // leaves the failure text as it was.
  if (read_site_setting(setting).empty()) said += "\r\n" + unset_site_message(setting);
  return said;
}

bool add_missing_site_settings() {
  std::vector<platform::ProfileKey> keys;
  // Keys of the "settings" section are left out, so this call does not add them to the file.
  for (const SiteSetting* s : table)
    if (s->section != "settings") keys.push_back({s->section, s->key});
  // The path must stay the same as the one in core/settings.cpp, or the keys would be added to a
  // file that the readers never open.
  return platform::profile_add_missing(program_path("\\config.ini"), keys);
}
