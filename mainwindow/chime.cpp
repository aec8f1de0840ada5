#include "mainwindow/chime.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "core/settings.h"
#include "mainwindow/daily_rules.h"
#include "mainwindow/daily_services.h"

const std::string& chime_prelude_wav() {
  // Four bell strokes, each a struck partial series that dies away: 44,100 Hz, 16 bits,
  // stereo, 4.05 s. Made once, the first time it is asked for.
  static const std::string wav = [] {
    constexpr int rate = 44100, channels = 2;
    constexpr int frames = rate * 405 / 100;
    constexpr double strokes[4] = {659.26, 523.25, 587.33, 392.00};  // E5 C5 D5 G4
    constexpr double stroke_s = 0.9;
    constexpr double partials[][2] = {{1.0, 1.0}, {2.0, 0.5}, {2.76, 0.25}, {5.4, 0.12}};
    std::string out(44 + static_cast<size_t>(frames) * channels * 2, '\0');
    auto put = [&out](size_t at, uint32_t value, int bytes) {
      for (int i = 0; i < bytes; ++i)
        out[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
    };
    const uint32_t data_bytes = static_cast<uint32_t>(frames) * channels * 2;
    out.replace(0, 4, "RIFF");
    put(4, 36 + data_bytes, 4);
    out.replace(8, 8, "WAVEfmt ");
    put(16, 16, 4);
    put(20, 1, 2);  // PCM
    put(22, channels, 2);
    put(24, rate, 4);
    put(28, rate * channels * 2, 4);
    put(32, channels * 2, 2);
    put(34, 16, 2);
    out.replace(36, 4, "data");
    put(40, data_bytes, 4);
    for (int f = 0; f < frames; ++f) {
      const double t = static_cast<double>(f) / rate;
      double sample = 0;
      for (int s = 0; s < 4; ++s) {
        const double since = t - s * stroke_s;
        if (since < 0) continue;
        const double envelope = std::exp(-since * 2.2) * std::min(1.0, since * 400);
        for (const auto& p : partials)
          sample += p[1] * envelope * std::sin(2 * std::numbers::pi * strokes[s] * p[0] * since);
      }
      const auto value =
          static_cast<int16_t>(std::lround(std::clamp(sample * 0.22, -1.0, 1.0) * 32767));
      for (int c = 0; c < channels; ++c)
        put(44 + (static_cast<size_t>(f) * channels + static_cast<size_t>(c)) * 2,
            static_cast<uint16_t>(value), 2);
    }
    return out;
  }();
  return wav;
}

void DailyServices::select_chime(int index) {
  const ChimeMode& chosen = chime_modes[index];
  // The chime starts afresh: a mark passed while it was stopped is not told late.
  last_chime_tick_.reset();
  host_.set_chime_period(chosen.divisor == 0 ? 0 : 1000);
  for (const ChimeMode& mode : chime_modes) host_.set_checked(mode.item, &mode == &chosen);
  write_config_value("settings", "timeway", chosen.timeway);
}

void DailyServices::settings_menu_chime_hourly_selected() {
  select_chime(0);
}
void DailyServices::settings_menu_chime_half_hour_selected() {
  select_chime(1);
}
void DailyServices::settings_menu_chime_twenty_minutes_selected() {
  select_chime(2);
}
void DailyServices::settings_menu_chime_quarter_selected() {
  select_chime(3);
}
void DailyServices::settings_menu_chime_ten_minutes_selected() {
  select_chime(4);
}
void DailyServices::settings_menu_chime_five_minutes_selected() {
  select_chime(5);
}
void DailyServices::settings_menu_chime_stop_selected() {
  select_chime(6);
}

void DailyServices::settings_menu_chime_by_voice_selected() {
  toggle_and_store("使用音库报时(&V)", "settings", "clocktts");
}

void DailyServices::settings_menu_chime_prelude_off_selected() {
  toggle_and_store("关闭报时前奏声音(&C)", "settings", "clocksound");
}

void DailyServices::chime_timer_tick() {
  const DateTime now = host_.now();
  // The first tick after the chime starts stands for its own second only.
  const DateTime last = last_chime_tick_.value_or(now - 1.0 / 86400);
  // Set before anything sounds: a tick that comes during the prelude's wait is the next one.
  last_chime_tick_ = now;
  const ChimeMode* mode = nullptr;
  // The six sounding modes in menu order; "停止报时(&S)" is the seventh.
  for (int i = 0; i < 6 && mode == nullptr; ++i)
    if (host_.checked(chime_modes[i].item)) mode = &chime_modes[i];
  if (mode == nullptr) return;
  // Only the mark of the minute the tick reads: what sounds names that minute.
  const std::optional<DateTime> mark = chime_mark(*mode, now);
  if (!mark || !tick_keeps_mark(last, now, *mark)) return;
  if (datetime_parts(*mark).minute == 0)
    chime_full_hour();
  else
    announce_time();
}

void DailyServices::chime_full_hour() {
  const int hour = datetime_parts(host_.now()).hour;
  if (!host_.checked("关闭报时前奏声音(&C)")) {
    // The time begins while the prelude still sounds.
    host_.play_prelude();
    host_.wait(900);
  }
  if (host_.checked("使用音库报时(&V)")) {
    host_.speak(full_hour_text(hour));
    return;
  }
  host_.play_recorded({"\\Sound\\Clock\\Integral\\Now.mp3",
                       "\\Sound\\Clock\\Integral\\" + std::to_string(hour) + ".mp3"});
}

void DailyServices::announce_time() {
  const DateParts now = datetime_parts(host_.now());
  if (host_.checked("使用音库报时(&V)")) {
    host_.speak(announcement_text(now.hour, now.minute));
    return;
  }
  host_.stop_cue();
  host_.play_recorded({"\\Sound\\Clock\\hour\\" + std::to_string(now.hour) + ".mp3",
                       "\\Sound\\Clock\\minute\\" + std::to_string(now.minute) + ".mp3"});
}
