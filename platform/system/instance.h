#pragma once
// One running instance per user: the first start holds the name until its process ends; a
// later start asks the first to restore and raise its window and is then to end with exit
// code 0. Make it on the main thread once the application object exists.
#include <functional>
#include <memory>
#include <string>

namespace platform::system {

class SingleInstance {
 public:
  explicit SingleInstance(const std::string& name = "TessarinMRVN");
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True when this is the only instance. False when another one runs; it has been asked
  // for its window (whether it could be reached or not).
  bool first() const;
  // Runs on the main thread of the first instance each time a later start asks for it.
  void on_activate(std::function<void()> handler);

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace platform::system
