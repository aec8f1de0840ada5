#include "platform/system/lunar.h"

#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include <memory>

namespace platform::system {

std::optional<LunarDate> lunar_date(int year, int month, int day) {
  UErrorCode status = U_ZERO_ERROR;
  // The civil date alone counts, so both calendars work in one fixed zone at noon.
  icu::GregorianCalendar gregorian(*icu::TimeZone::getGMT(), status);
  if (U_FAILURE(status)) return std::nullopt;
  gregorian.setLenient(false);
  gregorian.clear();
  gregorian.set(year, month - 1, day, 12, 0, 0);
  const UDate when = gregorian.getTime(status);
  if (U_FAILURE(status)) return std::nullopt;

  std::unique_ptr<icu::Calendar> chinese(icu::Calendar::createInstance(
      icu::TimeZone::getGMT()->clone(), icu::Locale("zh_CN@calendar=chinese"), status));
  if (U_FAILURE(status) || !chinese) return std::nullopt;
  chinese->setTime(when, status);
  LunarDate out;
  // The chinese calendar counts its extended years from 2637 BC.
  out.year = chinese->get(UCAL_EXTENDED_YEAR, status) - 2637;
  out.month = chinese->get(UCAL_MONTH, status) + 1;
  out.day = chinese->get(UCAL_DATE, status);
  out.leap_month = chinese->get(UCAL_IS_LEAP_MONTH, status) != 0;
  out.month_days = chinese->getActualMaximum(UCAL_DATE, status);
  if (U_FAILURE(status)) return std::nullopt;
  return out;
}

}  // namespace platform::system
