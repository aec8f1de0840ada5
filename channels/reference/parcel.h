#pragma once
// The parcel tracking (site 5): the carriers of the shipped menu file in "搜索站点", the
// remembered parcels in "用户名", and the tracking events of a parcel as one text.
#include <optional>
#include <string>
#include <string_view>

#include "channels/frame/site.h"

// Its steps, tested in this order.
extern const StepDef parcel_steps[2];

// The code of the carrier at this index of "搜索站点" (the set-up's order); empty for none.
// A menu file that is missing, damaged or empty leaves the words that name it in problem.
std::string parcel_carrier_code(int index, std::string& problem);
inline constexpr std::string_view parcel_refusal = "输入内容不正确。请输入要查询的完整快递单号。";

// The remembered parcels: config.ini [infomation] express, enciphered, each entry followed
// by "#||#", newest first. Storing puts the entry first and keeps up to 10 older entries
// whose part before the last "，" differs from its own.
void remember_parcel(std::string_view entry);
