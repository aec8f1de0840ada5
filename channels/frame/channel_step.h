#pragma once
// One run of a channel routine. A channel routine is called with one ChannelStep: the
// ChannelMode it runs with, the copies of the list state taken when it was started, and
// the way to the shared list model. Every change reaches the model on the user-interface
// thread, for a step of the list worker only while it still holds the worker's slot. Once a
// step has been ended every change, cue and feedback event of it is dropped, and it should
// give up at its next check.
//
// The set-up of a new page (begin_list_page, the columns, the tracking option and the open
// caption) is kept back and handed over together with the step's next change, which as a
// rule comes once the page has been fetched: the list shown stays as it is while a page
// loads, and a step ended during its fetch leaves no trace in the list or its history.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/channel_codes.h"

class ChannelHost;
struct SiteSetting;
class ListModel;

class ChannelStep {
 public:
  struct Start {
    int mode = channel_mode::open;
    std::string entry;         // current_entry
    std::string display_name;  // current_display_name
    std::string page_text;
    std::string page_number;
    int selection = -1;           // the selected row of the list being left
    ChannelHost* host = nullptr;  // null where a step runs without a window
  };

  explicit ChannelStep(Start start) : start_(std::move(start)) {}
  virtual ~ChannelStep() = default;
  ChannelStep(const ChannelStep&) = delete;
  ChannelStep& operator=(const ChannelStep&) = delete;

  int mode() const { return start_.mode; }
  const std::string& entry() const { return start_.entry; }
  const std::string& display_name() const { return start_.display_name; }
  const std::string& page_text() const { return start_.page_text; }
  const std::string& page_number() const { return start_.page_number; }
  // The main window as channels see it: its controls may be used from any thread; the
  // program-wide state it holds (the per-row arrays, the texts of the item actions) only
  // inside change_list. Null without a window.
  ChannelHost* host() const { return start_.host; }

  // True once the step has been ended (a new step started, Back, exit).
  virtual bool ended() const = 0;
  // Runs change with the list model on the user-interface thread, after the page set-up
  // kept back, and returns when it has run; false (and nothing run) when the step has been
  // ended. Inside a change the step is on the user-interface thread: a feedback event sent
  // from there runs its handler at once, without a further hand-over.
  bool change_list(const std::function<void(ListModel&)>& change);
  // Hands over the page set-up kept back, if any (done when the step returns).
  bool flush();
  // Sends the FeedbackEvent of a label and returns when its handler has returned; false
  // when it was dropped. Label 4 decodes work_text in place.
  virtual bool send_feedback_event(int label, int value) = 0;
  // Starts a follow-up step of the category's channel on the list worker, in this step's
  // place and with copies of the list state as they are now (a step that continues after
  // rewriting current_entry). False when this step has been ended.
  virtual bool start_follow_up(int category, int mode) = 0;

  // The text that the escape-decoding event ("标签4") decodes in place.
  std::string work_text;

  // The page protocol. begin_list_page pushes the history with the entry, display name and
  // selection the step was started with; it and the next four are kept back (see above).
  bool begin_list_page();
  bool delete_list_columns();
  bool insert_column(std::string_view title, int width);
  bool set_hot_tracking(bool on);
  bool set_open_caption(std::string_view caption);
  // One row in a hand-over of its own: a page of rows goes through show_page at once.
  bool append_list_row(std::string_view display_name, std::string_view entry,
                       std::string_view visible_text);
  // page_text := page, and a copy into the history's top.
  bool store_page(std::string_view page);
  bool finish_list_page();
  // A sound cue such as "\sound\finish.wav".
  bool play_cue(std::string_view windows_path);

  // The step has told the user of its own why its list is short (a missing data file): an
  // empty list then needs no further word.
  void note_told() { told_ = true; }
  bool told() const { return told_; }

  // The host setting of the addresses the step reaches (its step's own, else its site's,
  // as the dispatch found them): what an address of the step without a host lacks. Null
  // where none is known.
  // Above batch_above the step runs for a queue, which is told of its failure instead.
  void set_address_setting(const SiteSetting* setting, int batch_above = 3) {
    address_setting_ = setting;
    batch_above_ = batch_above;
  }
  const SiteSetting* address_setting() const { return address_setting_; }
  int batch_above() const { return batch_above_; }
  // The step has named an unset setting and gives up: it is not named twice.
  void note_unset_named() {
    unset_named_ = true;
    told_ = true;
  }
  bool unset_named() const { return unset_named_; }

 protected:
  // Runs change on the user-interface thread unless the step has been ended.
  virtual bool hand_over(const std::function<void(ListModel&)>& change) = 0;

 private:
  bool keep(std::function<void(ListModel&)> change);

  Start start_;
  std::vector<std::function<void(ListModel&)>> kept_;
  bool told_ = false;
  const SiteSetting* address_setting_ = nullptr;
  int batch_above_ = 3;
  bool unset_named_ = false;
};

using ChannelRoutine = std::function<void(ChannelStep&)>;
