#pragma once
// The announcements of the program's update server ("/vkr/announcement.txt"): at start-up
// those marked for automatic display that have begun and have not been seen (once per
// release id, once a day or at every start), on request every one that has not expired;
// each with its address to open or copy, its audio and the countdown to its activity.
#include <string>
#include <string_view>
#include <vector>

#include "core/dates.h"

class MainWindow;

// One record of the file. A missing key reads as empty, which for `activity`, `audio` and
// `url` means none.
struct AnnouncementRecord {
  std::string number, stime, etime, title, url, text, activity, audio, automatic, id, everyday,
      everytime;
};

// The records in file order: each `number` pair starts one, and the pairs up to the next
// `number` belong to it (the first of a key counts); pairs before the first are ignored.
std::vector<AnnouncementRecord> read_announcements(std::string_view text);

// The message of a record at the given time: its text, and for an activity the days until
// it starts on the day of `etime`.
std::string announcement_message(const AnnouncementRecord& record, DateTime now);

// The seen-key text K that automatic display stores for a record (its id, then the time of
// day for `everytime`, else the date for `everyday`).
std::string announcement_seen_key(const AnnouncementRecord& record, DateTime now);

// Mode 1 automatic display (silent when nothing can be fetched), mode 3 the full list on
// request. "Now" is the clock's time unless given. A check whose thread's work has been
// ended (platform::inet::thread_cancelled) shows and stores nothing more.
void check_announcements(MainWindow& window, int mode);
void check_announcements(MainWindow& window, int mode, DateTime now);

// The start-up notices play the audio of the announcement shown last at start-up.
void play_pending_announcement_audio(MainWindow& window);

// "官方公告栏(&A)" of the 操作 and tray menus: the full list, on the user-interface thread.
void ops_menu_announcements_selected(MainWindow& window);
void tray_menu_announcements_selected(MainWindow& window);
void connect_announcement_menus(MainWindow& window);
