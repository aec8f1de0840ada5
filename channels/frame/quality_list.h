#pragma once
// The quality list of a media item: the files a site offers for one song, each as three
// rows that play it, download it and copy its address, named by quality, size and format.
// The rows run their file actions on the user-interface thread ("$111$" in their entries).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "channels/frame/list_step.h"
#include "channels/frame/menu_items.h"

class ChannelStep;

struct FileOffer {
  std::string address = {};
  int64_t length = 0;             // bytes
  std::string_view quality = {};  // "无损品质 ", "高品质 ", "标准品质 "
  std::string_view format = {};   // "FLAC", "MP3", "WMA"
};

// The length in MB (1048576 bytes) rounded to 2 decimal places, without trailing zeros.
std::string megabytes_text(int64_t length);
// quality + size + " MB(" + format + ")": "高品质 3.52 MB(MP3)".
std::string quality_text(const FileOffer& offer);

struct QualityList {
  std::string_view source_name = {};  // in "解析“" + source name + "”作品地址失败。"
  // The offers of the song named by the list link, in the list's order; may fetch.
  std::vector<FileOffer> (*offers)(ChannelStep& step, const StepInput& in) = nullptr;
  bool focus_list = false;  // a list that found files also takes the focus ("标签5" with 1)
  // What each of an offer's three rows opens: the prefix, then the file address.
  std::string_view play_prefix = {};
  std::string_view download_prefix = {};
  std::string_view copy_prefix = {};
  // The item commands the list shows and hides; those not named keep their state.
  std::span<const MenuShown> menu = no_item_commands;
  // Shown when no file is found; empty: "解析“" + source name + "”作品地址失败。".
  std::string_view failure_message = {};
};

// The three rows of each offer, named by the item title.
Rows quality_rows(const QualityList& def, std::string_view title,
                  std::span<const FileOffer> offers);
// The quality list step: item title := the display name; one column of 120, header
// hidden, "执行" and no item command; the rows, or the failure message over an empty list;
// then the page finished with the mode. Changes nothing when the step is ended meanwhile.
void run_quality_list(ChannelStep& step, const QualityList& def, const StepInput& in);
// The candidates whose address answers with a length (HttpClient::remote_file_size), each
// with that length, in their order.
std::vector<FileOffer> answering_offers(std::vector<FileOffer> candidates);
