#pragma once
// The weather (site 19): the regions of the shipped region file as provinces, groups and
// places, a search by part of a place name, the default region, and the forecast of a
// place cut from the weather service's answer into one text.
#include <optional>
#include <string>
#include <string_view>

#include "channels/frame/site.h"

// Its steps, tested in this order.
extern const StepDef weather_steps[6];

// The forecast cut from the service's answer: the area title ("苏州天气") and the text.
struct Forecast {
  std::string area_title;
  std::string text;
};
// Nothing when the answer lacks the forecast's anchor.
std::optional<Forecast> cut_forecast(std::string_view page);

// The request for the area code at the Unix time t (seconds from 08:00 of 1970-01-01).
std::string weather_request(const SiteHost& service, std::string_view app, std::string_view code,
                            long long t);
