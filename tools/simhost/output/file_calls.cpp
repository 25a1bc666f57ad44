/*
 * Thin wrappers over the system's descriptor calls, one set for each platform, that pass results
 * and errno straight through. A write may take fewer bytes than offered, so the caller has to
 * loop.
 */
#include "tools/simhost/output/file_calls.h"

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

#include <algorithm>

namespace simhost::output::file_calls {

#ifdef _WIN32
int CreateNew(const std::filesystem::path& path) {
  return ::_wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}
long WriteSome(int fd, const char* data, std::size_t size) {
  // The system call counts in unsigned int, so a larger block is cut to 1 GiB.
  return ::_write(fd, data, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
}
int CloseFile(int fd) { return ::_close(fd); }
#else
// Never through a link someone left at the partial file's name.
int CreateNew(const std::filesystem::path& path) {
  // O_EXCL makes an existing file an error instead of overwriting it.
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
}
long WriteSome(int fd, const char* data, std::size_t size) { return static_cast<long>(::write(fd, data, size)); }
int CloseFile(int fd) { return ::close(fd); }
#endif

}  // namespace simhost::output::file_calls
