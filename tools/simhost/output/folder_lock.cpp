#include "tools/simhost/output/folder_lock.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>
#include <string>

#include "tools/simhost/output/output_file.h"

namespace simhost::output {
namespace {

std::string Busy(const std::filesystem::path& folder, const std::string& holder) {
  return folder.string() + " is in use by another simhost" + holder +
         "; wait for it to end or choose another output folder";
}

}  // namespace

#ifdef _WIN32
// A second open of the file fails while the first is open: the lock.
FolderLock::FolderLock(const std::filesystem::path& folder) {
  const std::filesystem::path file = folder / kLockName;
  HANDLE h = ::CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    if (::GetLastError() == ERROR_SHARING_VIOLATION) throw OutputError(Busy(folder, ""));
    throw OutputError(file.string() + ": cannot be opened to lock the folder");
  }
  handle_ = h;
}

FolderLock::~FolderLock() { ::CloseHandle(static_cast<HANDLE>(handle_)); }
#else
// fcntl's lock rather than flock's: it tells who holds it. It goes with any
// close of the file in this process, and nothing else here opens it.
FolderLock::FolderLock(const std::filesystem::path& folder) {
  const std::filesystem::path file = folder / kLockName;
  fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
  if (fd_ < 0) throw OutputError(file.string() + ": " + std::strerror(errno));
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd_);
    throw OutputError(file.string() + ": is not a regular file; move it away");
  }
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (::fcntl(fd_, F_SETLK, &lock) == 0) return;
  const int error = errno;
  struct flock held {};
  held.l_type = F_WRLCK;
  held.l_whence = SEEK_SET;
  const bool known = ::fcntl(fd_, F_GETLK, &held) == 0 && held.l_type != F_UNLCK && held.l_pid > 0;
  ::close(fd_);
  if (error != EAGAIN && error != EACCES) throw OutputError(file.string() + ": " + std::strerror(error));
  throw OutputError(Busy(folder, known ? " (process " + std::to_string(held.l_pid) + ")" : ""));
}

FolderLock::~FolderLock() { ::close(fd_); }
#endif

}  // namespace simhost::output
