#pragma once
// The look-ups of the stock site: the quote texts of an index and of a stock, the code
// search, the history quotes (dates, periods, table) and the announcements with their
// texts. The site's step table (stock.cpp) runs them in its order.
#include <string>
#include <string_view>
#include <vector>

#include "channels/frame/list_step.h"

class ChannelStep;

void index_quote_text(ChannelStep& step, const StepInput& in);
void stock_quote_text(ChannelStep& step, const StepInput& in);
void code_search(ChannelStep& step, const StepInput& in);
void history_dates(ChannelStep& step, const StepInput& in);
void history_periods(ChannelStep& step, const StepInput& in);
extern const ListStep history_table;
extern const ListStep announcement_list;
void announcement_text(ChannelStep& step, const StepInput& in);

// "http://" + the host of a [hosts] key of the stock site + path.
std::string stock_address(const SiteSetting& host_key, std::string_view path);

// "sh" for a code whose first digit is 6, 7 or 9 (Shanghai), else "sz" (Shenzhen).
std::string_view stock_market(std::string_view code);
// The pieces of a quote record, "-" read as "负 "; fewer than two: no record.
std::vector<std::string> quote_pieces(std::string_view page);
// The reader texts of a quote record.
std::string index_quote(const std::vector<std::string>& pieces);
std::string stock_quote(const std::vector<std::string>& pieces);
// Rows of a history page: the summary first, then the periods in page order.
Rows history_rows(std::string_view page, const StepInput& in);
