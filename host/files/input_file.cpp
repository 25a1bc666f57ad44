/*
 * Opens a path, checks the open descriptor, then reads the whole content into one string or
 * returns words for what went wrong. ReadInputFile drives this through thin per-platform wrappers,
 * while Descriptor closes the file on every way out. The limit is tested twice, on the reported
 * size and on the bytes that really arrive, because a file can grow in between.
 */
#include "host/files/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

namespace host::files {
namespace {

#ifdef _WIN32
// Windows has no FIFOs to block on and opens no folder; a folder is told
// from the failed open.
int OpenForReading(const std::filesystem::path& path) {
  // Without _O_BINARY the C library would turn CR LF into LF and stop at a Ctrl-Z, so the text
  // would differ from the file's bytes.
  return ::_wopen(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}
using Status = struct _stat64;
int StatusOf(int fd, Status* status) { return ::_fstat64(fd, status); }
int ReadSome(int fd, char* into, std::size_t size) {
  return ::_read(fd, into, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
}
int Close(int fd) { return ::_close(fd); }
#else
// Non-blocking, so that opening a FIFO does not wait for a writer; the kind
// is checked on the open file, so it cannot change after the check.
int OpenForReading(const std::filesystem::path& path) {
  return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}
using Status = struct stat;
int StatusOf(int fd, Status* status) { return ::fstat(fd, status); }
ssize_t ReadSome(int fd, char* into, std::size_t size) { return ::read(fd, into, size); }
int Close(int fd) { return ::close(fd); }
#endif

// Sole owner of one descriptor, since a copy would close the same number twice. A negative value
// from a failed open is held but not closed.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) Close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

std::string KindProblem(unsigned mode) {
  if (S_ISDIR(mode)) return "is a folder";
  if (S_ISFIFO(mode)) return "is a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device";
#ifdef S_ISSOCK
  if (S_ISSOCK(mode)) return "is a socket";
#endif
  return "is not a regular file";
}

InputFile Failed(std::string problem) { return {std::nullopt, std::move(problem)}; }

}  // namespace

// Uses a larger unit only when it divides evenly, so the figure stays exact: 1572864 gives "1536
// KiB", 1500 gives "1500 bytes".
std::string SizeInWords(std::size_t bytes) {
  if (bytes >= (std::size_t{1} << 20) && bytes % (std::size_t{1} << 20) == 0) {
    return std::to_string(bytes >> 20) + " MiB";
  }
  if (bytes >= (std::size_t{1} << 10) && bytes % (std::size_t{1} << 10) == 0) {
    return std::to_string(bytes >> 10) + " KiB";
  }
  return std::to_string(bytes) + " bytes";
}

InputFile ReadInputFile(const std::filesystem::path& path, std::size_t limit, const ReadFaultQuery& fault) {
  if (path.empty()) return Failed("does not exist");
  const Descriptor file(OpenForReading(path));
  if (file.get() < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return Failed("does not exist");
    std::error_code error;
    if (errno == EACCES && std::filesystem::is_directory(path, error)) return Failed("is a folder");
    return Failed(std::strerror(errno));
  }
  Status status{};
  if (StatusOf(file.get(), &status) != 0) return Failed(std::strerror(errno));
  if (!S_ISREG(status.st_mode)) return Failed(KindProblem(status.st_mode));
  const std::string tooLarge = "is larger than " + SizeInWords(limit);
  if (static_cast<std::uintmax_t>(status.st_size) > limit) return Failed(tooLarge);

  ReadFault planned = fault ? fault() : ReadFault::kNone;
  std::string text(static_cast<std::size_t>(status.st_size), '\0');
  std::size_t used = 0;
  // The reported size is only a first guess. A 100-byte file fills the text in one read, then the
  // buffer grows to 4096 so that a further read can return 0 and confirm the end; a read into no
  // room would return 0 too early.
  for (;;) {
    // One byte beyond the limit tells a file that grew past it.
    if (used == text.size()) text.resize(std::min(limit + 1, std::max<std::size_t>(text.size() * 2, 4096)));
    auto got = ReadSome(file.get(), text.data() + used, text.size() - used);
    // The planned fault is used up here, so later rounds of the loop read normally.
    const ReadFault now = std::exchange(planned, ReadFault::kNone);
    if (now == ReadFault::kIoError || now == ReadFault::kIsFolder) {
      got = -1;
      errno = now == ReadFault::kIoError ? EIO : EISDIR;
    }
    if (got < 0) {
      if (errno == EINTR) continue;
      return Failed(std::strerror(errno));
    }
    if (now == ReadFault::kShort) {
      // A 100-byte file that arrives in one read is cut to its first 50 bytes and still returned
      // as a success.
      used += static_cast<std::size_t>(got) / 2;
      break;
    }
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
    if (used > limit) return Failed(tooLarge);
  }
  text.resize(used);
  return {std::move(text), {}};
}

}  // namespace host::files
