#pragma once
// What the daily services read from outside: a page of a site named by its [hosts] key,
// and the shipped data files under appdata\, which are only ever read.
#include <optional>
#include <string>
#include <string_view>

#include "core/site_settings.h"

// A GET of the host setting's address (by the host rule, its scheme kept) followed by path;
// the empty text when the setting is empty or the fetch fails.
std::string fetch_from_host(const SiteSetting& host_key, std::string_view path);
// The whole text of a shipped data file ("\appdata\weather.dat") with its kind word's
// password. A file that is missing or cannot be opened is reported in a box naming it and
// gives nothing; it is never created.
std::optional<std::string> read_shipped_data_file(std::string_view windows_path,
                                                  std::string_view kind_word);
