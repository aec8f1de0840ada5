// How the main window carries the daily services: their host, their menu items and timers,
// and the refresh command.
#include <chrono>
#include <random>

#include "channels/channel_table.h"
#include "core/paths.h"
#include "core/settings.h"
#include "mainwindow/chime.h"
#include "mainwindow/daily_services.h"
#include "mainwindow/later_parts.h"
#include "mainwindow/main_window.h"
#include "output/speech_control.h"
#include "output/speech_library.h"
#include "platform/system/clock.h"
#include "platform/system/sound.h"
#include "platform/ui/ui.h"

namespace ui = platform::ui;

namespace {

// The reference channel run by a notice on the notice's own thread: ended with the run,
// after which it changes nothing and its feedback events are dropped.
class NoticeStep : public ChannelStep {
 public:
  NoticeStep(Start start, const DailyRun& run, MainWindow& window)
      : ChannelStep(std::move(start)), run_(run), window_(window) {}

  bool ended() const override { return run_.ended(); }
  bool send_feedback_event(int label, int value) override {
    return flush() && on_ui([&] { window_.feedback(label, value, *this); });
  }
  bool start_follow_up(int category, int mode) override {
    return flush() && on_ui([&] { window_.commands().start_list_worker(category, mode); });
  }

 protected:
  bool hand_over(const std::function<void(ListModel&)>& change) override {
    return on_ui([&] { change(window_.globals().list); });
  }

 private:
  bool on_ui(const std::function<void()>& work) {
    bool ran = false;
    ui::call_on_ui([&] {
      if (ended()) return;
      work();
      ran = true;
    });
    return ran;
  }

  const DailyRun& run_;
  MainWindow& window_;
};

}  // namespace

std::unique_ptr<DailyServices> MainWindow::make_daily_services() {
  DailyHost host;
  host.now = [] { return now_datetime(); };
  host.checked = [this](std::string_view caption) { return menu_item(caption).checked(); };
  host.set_checked = [this](std::string_view caption, bool on) {
    menu_item(caption).set_checked(on);
  };
  host.speak = [this](std::string_view text) {
    ui::call_on_ui([&] { g_.speech_text = text; });
    commands_->send_feedback_event(feedback_label::speak, 0);
  };
  // The text item action's hand-over: the reader window for mode 1, speech for mode 2.
  host.present_text = [this](int mode, std::string_view title, std::string_view text,
                             std::vector<std::string> links) {
    g_.reader_title = title;
    g_.reader_links = std::move(links);
    g_.speech_text = text;
    commands_->send_feedback_event(mode == 2 ? feedback_label::speak : feedback_label::reader, 0);
  };
  host.play_prelude = [this] { cues_->play_bytes(chime_prelude_wav()); };
  host.play_recorded = [this](std::vector<std::string> windows_paths) {
    for (std::string& path : windows_paths) path = path_to_gbk(program_path(path));
    recorded_->play_sequence(windows_paths);
  };
  host.stop_cue = [this] { cues_->stop(); };
  host.wait = [](int ms) { ui::wait_ms(ms); };
  host.run_without_input = [](const std::function<void()>& fetch) { ui::run_without_input(fetch); };
  host.set_chime_period = [this](int ms) { timer(1).set_period(ms); };
  host.set_quote_period = [this](int ms) { timer(4).set_period(ms); };
  host.show_main_window = [this] {
    window_.show();
    window_.bring_to_front();
    总分类.set_focus();
  };
  host.set_caption = [this](std::string_view caption) { window_.set_caption(caption); };
  host.end_list_worker = [this] { commands_->end_list_worker(); };
  host.run_query_channel = [this](std::string_view entry, int mode, const DailyRun* run) {
    ui::call_on_ui([&] { g_.list.current_entry = entry; });
    if (run == nullptr) {
      commands_->run_channel_on_ui(9, mode);
      return;
    }
    ChannelRoutine routine = channel_for_category(9);
    if (!routine) return;
    ChannelStep::Start start;
    ui::call_on_ui([&] {
      start = {mode,
               g_.list.current_entry,
               g_.list.current_display_name,
               g_.list.page_text,
               commands_->page_number(),
               g_.list.view().selected_row(),
               this};
    });
    NoticeStep step(std::move(start), *run, *this);
    routine(step);
    step.flush();
  };
  host.seventh_row_name = [this] {
    const auto& names = g_.list.row_names();
    return names.size() > 6 ? names[6] : std::string();
  };
  host.relabel_seventh_row = [this](std::string_view name, std::string_view entry) {
    const int selected = 超级列表框1.selected();
    g_.list.remove_list_row(6);
    g_.list.insert_list_row(6, name, entry, name);
    if (selected >= 0) 超级列表框1.set_selected(selected);
  };
  host.set_clock = [](const DateParts& p) {
    return platform::system::set_local_time(p.year, p.month, p.day, p.hour, p.minute, p.second);
  };
  host.random_index = [](int count) {
    std::mt19937 generator(
        static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count()));
    return std::uniform_int_distribution<int>(0, count - 1)(generator);
  };
  host.play_announcement_audio = [this](std::string_view url) {
    g_.vlc_player.stop();
    g_.media_player.url(url, true);
  };
  host.plain_caption = [this] { return "Tessarin " + g_.numeric_version; };
  return std::make_unique<DailyServices>(std::move(host));
}

void MainWindow::connect_daily_services() {
  ui::Menu ops = window_.menu_bar().menu(0);
  for (const DailyServices::Command& command : DailyServices::menu_commands()) {
    ui::MenuItem item = command.menu == "tray"  ? 托盘菜单.find(command.caption)
                        : command.menu == "ops" ? ops.find(command.caption)
                                                : menu_item(command.caption);
    item.on_selected([this, handler = command.handler] {
      if (daily_) (daily_.get()->*handler)();
    });
  }
  ops.find("刷新(&S)").on_selected([this] { ops_menu_refresh_selected(); });
  timer(1).on_timeout([this] {
    if (daily_) daily_->chime_timer_tick();
  });
  timer(4).on_timeout([this] {
    if (daily_) daily_->stock_timer_tick();
  });
}

void MainWindow::ops_menu_refresh_selected() {
  g_.vlc_player.stop();
  g_.media_player.url("", true);
  // The end of the text being read must not move the reading queue on.
  quenvox::qvttsSetNotify(tts_notify_callback, 2, 0);
  quenvox::qvttsStop();
  if (read_config_value("settings", "unkey") != "1") {
    menu_item("禁用所有快捷键(&U)").set_checked(false);
    register_hot_keys(*this);
  } else {
    menu_item("禁用所有快捷键(&U)").set_checked(true);
  }
  总分类.set_focus();
  category_combo_item_selected();
  daily_->start_notices_thread();
}
