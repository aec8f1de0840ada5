#pragma once
// Where a lower layer's warning (a damaged list file) is shown: in the boxes of the work that
// runs on this thread, which installs them for as long as it runs, so that a channel step's
// warnings go through its host whether a window or a tool runs it.
#include <functional>
#include <string>

class ScopedNoticeBox {
 public:
  explicit ScopedNoticeBox(std::function<void(const std::string& text)> box);
  ~ScopedNoticeBox();
  ScopedNoticeBox(const ScopedNoticeBox&) = delete;
  ScopedNoticeBox& operator=(const ScopedNoticeBox&) = delete;

  // Shows text in the box installed last on this thread; false when there is none.
  static bool show(const std::string& text);

 private:
  std::function<void(const std::string&)> box_;
  ScopedNoticeBox* outer_;
};
