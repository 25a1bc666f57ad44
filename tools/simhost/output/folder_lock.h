// One flight a folder: an advisory lock on a file in the folder, held as
// long as the object lives. The system drops it when the process ends, so
// the lock of a run that died never blocks the next one.
#pragma once

#include <filesystem>

namespace simhost::output {

// The lock file's name; it stays in the folder, empty, between runs.
inline constexpr const char* kLockName = ".simhost.lock";

class FolderLock {
 public:
  // Takes the lock of `folder`, which exists, at once or not at all. Throws
  // OutputError naming the folder, and the process that holds it where the
  // system tells, when another one does.
  explicit FolderLock(const std::filesystem::path& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
};

}  // namespace simhost::output
