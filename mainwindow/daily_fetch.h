#pragma once
// What the daily services read from outside: a page of a site named by its [hosts] key,
// and the shipped data files under appdata\, which are only ever read.
#include <optional>
#include <string>
#include <string_view>

#include "core/data_files.h"
#include "core/page_text.h"
#include "core/site_settings.h"

// A GET of the host setting's address (by the host rule, its scheme kept) followed by path,
// as page text; the empty text when the setting is empty or the fetch fails.
std::string fetch_from_host(const SiteSetting& host_key, std::string_view path,
                            Charset charset = Charset::gbk);
// The whole text of a shipped data file. A file that is missing, damaged or empty is
// named in a box and gives nothing; it is never created.
std::optional<std::string> read_shipped_data_file(const DataFile& file);
