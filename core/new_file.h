#pragma once
// The program's own temporary, partial and copied files are always new files: whatever
// stands at the name (a stale file of an earlier run, or a link planted there) is removed
// first and the file is created with O_CREAT | O_EXCL | O_NOFOLLOW, so that writing it can
// never reach another file through a link.
#include <cstdint>
#include <filesystem>
#include <string_view>

// A file descriptor of a newly created file, closed with the object.
class NewFile {
 public:
  // Removes what stands at the path (never a folder) and creates the file anew; an invalid
  // object when that failed. The mode is masked by the umask as usual.
  static NewFile create(const std::filesystem::path& path, unsigned mode = 0666);

  NewFile() = default;
  NewFile(NewFile&& other) noexcept : fd_(other.release()) {}
  NewFile& operator=(NewFile&& other) noexcept;
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  ~NewFile();

  bool valid() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  // Hands the descriptor over (to fdopen, say); the object holds none afterwards.
  int release();
  // Writes every byte; false on a short or failed write.
  bool write_all(std::string_view bytes);
  // Flushes to the disk and closes; false when either failed.
  bool sync_and_close();

 private:
  explicit NewFile(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// Writes the bytes as the whole file: into the new file "<file>.tmp<pid>" of the same
// folder, flushed to the disk and renamed over the file, so that a failure leaves the old
// file as it was and no temporary file behind. The file keeps its mode; a read-only file is
// not replaced. False when nothing was stored.
bool replace_file_contents(const std::filesystem::path& file, std::string_view bytes);

// Appends the bytes to the file that this program wrote there with expected_size bytes: a
// regular file of that size with no other name, reached without following a link and
// without waiting on a pipe, and not read-only. Anything else at the name (nothing, a link, a file
// changed or put there since) is left alone and false returned, so that the caller can write the
// whole file anew. A write that fails midway is cut off again, so the file keeps exactly what it
// held before. False when nothing was stored.
bool append_file_contents(const std::filesystem::path& file, std::string_view bytes,
                          std::uintmax_t expected_size);
