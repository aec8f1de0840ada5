#pragma once
// One running instance per program folder: the first start holds the folder's lock until
// its process ends; a later start on the same folder, from whatever environment, asks the
// first to restore and raise its window and is then to end with exit code 0. Make it on the
// main thread once the application object exists.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace platform::system {

class SingleInstance {
 public:
  // The lock is the file "." + name + ".lock" in folder (the program folder).
  SingleInstance(const std::string& name, const std::filesystem::path& folder);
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
