#pragma once
// The single instance of the program. The first start owns the name until its process
// ends; a later start finds it owned, asks the first one to raise its window and ends.
// The name is a lock file and a local socket beside it in the temporary folder.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class SingleInstance {
 public:
  // Claims the name, waiting at most 100 ms for it. When the lock cannot be made at all the
  // program runs as the only instance.
  explicit SingleInstance(std::string_view name);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  bool claimed() const { return claimed_; }
  // A later start: asks the first instance to raise its window when its caption holds
  // caption_part. Returns without an answer.
  void raise_first(std::string_view caption_part);
  // The first instance: runs handler on the user-interface thread with the caption part of
  // each request.
  void on_raise(std::function<void(const std::string&)> handler);

  struct Listener;

 private:
  bool claimed_ = true;
  int lock_fd_ = -1;
  std::string socket_path_;
  std::shared_ptr<Listener> listener_;
};
