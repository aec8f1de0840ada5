#pragma once
// Setting the computer's clock.
#include <string>

namespace platform::system {

// Sets the clock to this local date and time. Fails, changing nothing, when the values do
// not form a valid date and time or the clock cannot be set (the user may not change the
// system time); error, when given, then says why.
bool set_local_time(int year, int month, int day, int hour, int minute, int second,
                    std::string* error = nullptr);

}  // namespace platform::system
