/*
 * Runs lookup services that each turn one typed query into one piece of text. A set-up step
 * captions the search form and loads its history; a query step later fetches the page, cuts the
 * answer out and passes it to hand_text under a title. Five services share look_up and differ in
 * the Cut record that says where the answer lies, while the short-address service posts a form and
 * reads one quoted field. No state is kept here: a query works from the step's entry, the host and
 * these constant tables.
 */
#include "channels/reference/lookups.h"

#include "channels/frame/channel_host.h"
#include "channels/frame/channel_step.h"
#include "channels/frame/cut.h"
#include "channels/reference/query_frame.h"
#include "core/list_entry.h"
#include "core/settings.h"
#include "core/text.h"
#include "core/url.h"

namespace {

struct Setup {
  std::string_view caption, kind;
};

// Without a host there is no form to prepare, so nothing is done. Each caller passes a different
// kind, which keeps the histories of the services apart.
void prepare(ChannelStep& step, const Setup& setup) {
  ChannelHost* host = step.host();
  if (host == nullptr) return;
  search_box_only(*host, setup.caption, "查询(&Q)");
  host->load_search_history(setup.kind);
}

void ip_setup(ChannelStep& step, const StepInput&) {
  prepare(step, {"IP地址/域名", "ip"});
}
void mobile_setup(ChannelStep& step, const StepInput&) {
  prepare(step, {"手机号码", "phone"});
}
void identity_setup(ChannelStep& step, const StepInput&) {
  prepare(step, {"身份证号码", "identity"});
}
void place_setup(ChannelStep& step, const StepInput&) {
  prepare(step, {"地区名称", "postplace"});
}
void code_setup(ChannelStep& step, const StepInput&) {
  prepare(step, {"邮政编码/区号", "postalcode"});
}

// Does not go through prepare, because the user also has to choose a direction; the two choices
// correspond to shorten and restore below. The list box is disabled since both steps answer with
// text.
void short_url_setup(ChannelStep& step, const StepInput&) {
  ChannelHost* host = step.host();
  if (host == nullptr) return;
  set_choices(*host, {"压缩", "还原"}, 1, "解析方式");
  host->set_text(HostControl::标签2, "网站地址");
  host->set_text(HostControl::搜索, "生成(&A)");
  host->set_enabled(HostControl::超级列表框1, false);
  set_enabled(*host, search_controls, true);
  host->load_search_history("url");
}

// How the answer is cut from the page.
struct Cut {
  Charset charset;
  std::string_view anchor;
  bool last;   // the anchor's last occurrence, else its first
  int offset;  // the answer starts this many bytes after the anchor's start
  std::string_view end;
  bool post_office;  // "&nbsp;" made blanks and CR LF appended; else every "<br/>" removed
  std::string_view title_prefix, failure;
};

// The offset 14 is the anchor's own length at two bytes per Chinese character (1 + 8 + 5), so the
// answer starts right behind it.
constexpr Cut ip_cut{Charset::utf8, ">查询结果[1]: ",
                     false,         14,
                     "</strong",    false,
                     "IP查询_",     "查询当前IP/域名地理位置失败。"};
// With offset 0 the anchor itself stays in the answer as its first label.
constexpr Cut mobile_cut{
    Charset::utf8,           "手机号码:", false, 0, "<br/>---", false, "手机归属地查询_",
    "查询当前手机归属地失败"};
// The label is taken at its last occurrence, so earlier mentions of it on the page are passed
// over.
constexpr Cut identity_cut{
    Charset::utf8, "身份证号码", true,          0,
    "<br/>---",    false,        "身份证查询_", "查询当前身份证号码信息失败。"};
// The anchor stops before the ">" but offsets count from its start, so 20 leads to the same byte
// of a cell as in zone_cut.
constexpr Cut place_cut{Charset::gbk,
                        "noswap class=tdc2",
                        false,
                        20,
                        "</td>",
                        true,
                        "邮编/区号查询_",
                        "查询当前地区的区号/邮政编码失败。"};
// The anchor is 17 bytes long and the offset 19, so two bytes behind the ">" are skipped too.
constexpr Cut zip_cut{Charset::gbk, "nowap class=tdc2>",           false, 19, "</td>", true,
                      "邮编查询_",  "查询当前邮政编码所属地失败。"};
constexpr Cut zone_cut{Charset::gbk, "noswap class=tdc2>",      false, 20, "</td>", true,
                       "区号查询_",  "查询当前区号所属地失败。"};

// The answer of a lookup page, or nothing when the anchor is missing.
std::optional<std::string> cut_answer(std::string_view page, const Cut& cut) {
  // Positions count from 1, and a value below 1 means not found. The end mark is searched from
  // start onwards, so a copy of it ahead of the answer cannot close the cut. With zip_cut, an
  // anchor at 200 gives a start of 219.
  const int at = cut.last ? text_find_last(page, cut.anchor) : text_find(page, cut.anchor);
  if (at < 1) return std::nullopt;
  const int start = at + cut.offset;
  std::string answer = cut_span(page, start, text_find(page, cut.end, start));
  if (cut.post_office) return text_replace(answer, "&nbsp;", " ") + "\r\n";
  return text_replace(answer, "<br/>", "");
}

// A failed fetch ends the step without the warning, which is kept for a page that came but held no
// answer. answer_of lets a service reshape the cut text, as ip_answer does; the others pass
// cut_answer itself.
void look_up(ChannelStep& step, const StepInput& in, const Cut& cut,
             std::optional<std::string> (*answer_of)(std::string_view page, const Cut& cut)) {
  const std::optional<std::string> page =
      fetch_page(step, {.url = entry_url(in.entry), .charset = cut.charset});
  if (!page) return;
  const std::optional<std::string> answer = answer_of(*page, cut);
  if (!answer) {
    warn(step, cut.failure);
    return;
  }
  hand_text(step, std::string(cut.title_prefix) + in.display_name, *answer);
}

// The IP answer: the address, its location and its numeric form.
std::optional<std::string> ip_answer(std::string_view page, const Cut& cut) {
  const std::optional<std::string> answer = cut_answer(page, cut);
  if (!answer) return std::nullopt;
  const std::vector<std::string> pieces = text_split(*answer, " ==>> ");
  if (pieces.size() < 3) return std::nullopt;
  return "IP地址：" + pieces[0] + "\r\n地理位置：" + pieces[2] + "\r\n数字地址：" + pieces[1] +
         "\r\n";
}

void ip_lookup(ChannelStep& step, const StepInput& in) {
  look_up(step, in, ip_cut, ip_answer);
}
void mobile_lookup(ChannelStep& step, const StepInput& in) {
  look_up(step, in, mobile_cut, cut_answer);
}
void identity_lookup(ChannelStep& step, const StepInput& in) {
  look_up(step, in, identity_cut, cut_answer);
}
void place_lookup(ChannelStep& step, const StepInput& in) {
  look_up(step, in, place_cut, cut_answer);
}
void zip_lookup(ChannelStep& step, const StepInput& in) {
  look_up(step, in, zip_cut, cut_answer);
}
void zone_lookup(ChannelStep& step, const StepInput& in) {
  look_up(step, in, zone_cut, cut_answer);
}

// The short-address service: the typed address posted as one field, the other form of it
// read from the answer.
void short_url(ChannelStep& step, const StepInput& in, std::string_view field,
               std::string_view answer_field, std::string_view failure) {
  const std::string typed = step.host() ? step.host()->search_word() : std::string();
  const std::optional<std::string> page =
      fetch_page(step, {.url = entry_url(in.entry),
                        .method = "POST",
                        .body = std::string(field) + "=" + url_encode_keep_marks(typed)});
  if (!page) return;
  // The answer must contain ":0," to count as a success; this is tested before any field is read.
  if (!text_contains(*page, ":0,")) {
    warn(step, failure);
    return;
  }
  const int at = text_find(*page, answer_field);
  // Both field names used have seven letters, and the three characters "\":\"" follow, so 10 leads
  // to the first character of the value. A field name of another length would need another offset.
  // The backslashes that escape slashes in the quoted value are removed afterwards.
  const int start = at + 10;
  const std::string result =
      at > 0 ? text_replace(cut_span(*page, start, text_find(*page, "\"", start)), "\\", "")
             : std::string();
  hand_text(step, "解析结果_" + in.display_name, result);
}

void shorten(ChannelStep& step, const StepInput& in) {
  short_url(step, in, "url", "tinyurl", "压缩当前网址失败。");
}
void restore(ChannelStep& step, const StepInput& in) {
  short_url(step, in, "tinyurl", "longurl", "还原当前网址失败。");
}

}  // namespace

constinit const StepDef ip_lookup_steps[2] = {{.label = "[step1](", .run = ip_setup},
                                              {.label = "[step2](", .run = ip_lookup}};
constinit const StepDef mobile_lookup_steps[2] = {{.label = "[step1](", .run = mobile_setup},
                                                  {.label = "[step2](", .run = mobile_lookup}};
constinit const StepDef identity_lookup_steps[2] = {{.label = "[step1](", .run = identity_setup},
                                                    {.label = "[step2](", .run = identity_lookup}};
constinit const StepDef place_lookup_steps[2] = {{.label = "[step1](", .run = place_setup},
                                                 {.label = "[step2](", .run = place_lookup}};
// One set-up serves both directions of input: the second step reads a post code's page, the third
// an area code's, each with its own Cut.
constinit const StepDef code_lookup_steps[3] = {{.label = "[step1](", .run = code_setup},
                                                {.label = "[step2](", .run = zip_lookup},
                                                {.label = "[step3](", .run = zone_lookup}};
constinit const StepDef short_url_steps[3] = {{.label = "[step1](", .run = short_url_setup},
                                              {.label = "[step2](", .run = shorten},
                                              {.label = "[step3](", .run = restore}};
