#pragma once
// The version check: the update description "update.txt" of the program's update server,
// the offer (or, for a version no longer supported, the demand) to update, and the
// hand-over to the updater or, when that cannot apply the package, to the browser with the
// full installer's address. Before each check a new updater left by a package is put in
// place of the old one.
#include <string>
#include <string_view>

class MainWindow;

// The values the main program takes from "update.txt"; a missing key reads as empty.
struct UpdateInfo {
  bool received = false;  // the text holds a version: without one nothing is offered
  std::string version, oversion, packageurl, name, id, packageversion, testversion, point;
  bool automatic = false;  // automatic="1": offered at start-up as well
};

UpdateInfo read_update_info(std::string_view text);

enum class UpdateOffer {
  none,    // the running version is the newest one the description offers
  forced,  // the running version is no longer supported
  newer,   // a newer version is offered
};
// What a description means for the running version, compared with a tolerance of 1e-7.
UpdateOffer update_offer(const UpdateInfo& info, double running_version);

// GET of a path on the update server: the page fetch for http, a verified request for an
// https server. Empty when no server is set or nothing arrived. On the user-interface
// thread it keeps painting while it waits.
std::string fetch_from_update_server(std::string_view path);

// A new updater "update[1]" left by a package replaces "update" (keeping its permissions).
// A failure changes nothing; the next check tries again.
void install_new_updater();

// Mode 1 at start-up (silent unless there is something to offer), mode 2 on request.
// True when an update was launched: the main window has then been destroyed. A check
// whose thread's work has been ended (platform::inet::thread_cancelled) stops at its next
// step and changes nothing.
bool check_for_update(MainWindow& window, int mode);
// Thread entry of the check.
void update_check_thread(MainWindow& window, int mode);
// "检测升级(&U)" of the tray and help menus: the check in mode 2, in the list worker's slot.
void tray_menu_check_update_selected(MainWindow& window);
void help_menu_check_update_selected(MainWindow& window);
// Connects the two "检测升级(&U)" items to their handlers.
void connect_update_menus(MainWindow& window);
