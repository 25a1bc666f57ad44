#include "tools/simhost/output/output_file.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <streambuf>

#include "tools/simhost/output/file_calls.h"
#include "tools/simhost/output/run_id.h"

namespace simhost::output {
namespace {

#ifdef _WIN32
int Unlink(const std::filesystem::path& path) { return ::_wunlink(path.c_str()); }
// The C library's rename keeps an existing target; this one replaces it.
int Rename(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code error;
  std::filesystem::rename(from, to, error);
  // Fail reads errno through strerror, so the system's code is first mapped to its portable
  // condition.
  if (error) errno = error.default_error_condition().value();
  return error ? -1 : 0;
}
#else
int Unlink(const std::filesystem::path& path) { return ::unlink(path.c_str()); }
int Rename(const std::filesystem::path& from, const std::filesystem::path& to) {
  return std::rename(from.c_str(), to.c_str());
}
#endif

}  // namespace

// A stream buffer over a file descriptor that keeps the first write's
// failure (its errno) instead of losing it in a stream state bit.
class OutputFile::Buffer : public std::streambuf {
 public:
  Buffer() { setp(block_.data(), block_.data() + block_.size()); }
  // Closes without draining, so bytes still in the block are dropped unless Commit wrote them
  // first.
  ~Buffer() override { Close(); }

  void Attach(int fd) { fd_ = fd; }
  int Error() const { return error_; }
  // Writes out the buffer; 0, or the errno of the failure.
  int Drain() {
    if (error_ == 0) WriteAll(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    setp(block_.data(), block_.data() + block_.size());
    return error_;
  }
  int Close() {
    if (fd_ < 0) return error_;
    if (file_calls::CloseFile(fd_) != 0 && error_ == 0) error_ = errno;
    fd_ = -1;
    return error_;
  }

 protected:
  int_type overflow(int_type c) override {
    if (Drain() != 0) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
  }
  std::streamsize xsputn(const char* data, std::streamsize n) override {
    if (error_ != 0) return 0;
    const auto room = static_cast<std::streamsize>(epptr() - pptr());
    if (n <= room) {
      std::memcpy(pptr(), data, static_cast<std::size_t>(n));
      pbump(static_cast<int>(n));
      return n;
    }
    // With 1000 bytes of room, 3000 bytes drain the block and are then copied into it, while 70000
    // skip it; draining first keeps the bytes in order.
    if (Drain() != 0) return 0;
    if (n < static_cast<std::streamsize>(block_.size())) return xsputn(data, n);
    return WriteAll(data, static_cast<std::size_t>(n)) ? n : 0;
  }
  int sync() override { return Drain() == 0 ? 0 : -1; }

 private:
  bool WriteAll(const char* data, std::size_t size) {
    while (size > 0) {
      // One call may take only part of the data, so the loop goes on from where it stopped; an
      // interrupted call is simply repeated.
      const long wrote = file_calls::WriteSome(fd_, data, size);
      if (wrote < 0) {
        if (errno == EINTR) continue;
        error_ = errno;
        return false;
      }
      data += wrote;
      size -= static_cast<std::size_t>(wrote);
    }
    return true;
  }

  int fd_ = -1;
  int error_ = 0;
  std::array<char, 64 * 1024> block_{};
};

namespace {

// This run's name for the file's partial file: no other run, and nothing
// of the user's, is ever taken for it.
std::filesystem::path PartialOf(const std::filesystem::path& path) {
  return path.parent_path() / ("." + path.filename().string() + "." + RunId() + ".part");
}

// The partial files open now, for a signal handler or an exit from a
// plug-in to remove: the paths stay put while their files live.
using PathText = const std::filesystem::path::value_type*;
constexpr std::size_t kSlots = 32;
std::array<std::atomic<PathText>, kSlots> gPartials{};

void Register(PathText path) {
  for (std::atomic<PathText>& slot : gPartials) {
    PathText empty = nullptr;
    if (slot.compare_exchange_strong(empty, path)) return;
  }
}

void Unregister(PathText path) {
  for (std::atomic<PathText>& slot : gPartials) {
    PathText held = path;
    if (slot.compare_exchange_strong(held, nullptr)) return;
  }
}

}  // namespace

void RemovePartialFiles() {
  for (std::atomic<PathText>& slot : gPartials) {
    if (PathText path = slot.exchange(nullptr)) {
#ifdef _WIN32
      ::_wunlink(path);
#else
      ::unlink(path);
#endif
    }
  }
}

// Everything is allocated before the partial file is made, so nothing can
// fail between its creation and the destructor that removes it. The file is
// made new, never opened where one is already: what is at that name is not
// this run's.
OutputFile::OutputFile(std::filesystem::path path)
    : path_(std::move(path)), partial_(PartialOf(path_)), buffer_(std::make_unique<Buffer>()), stream_(nullptr) {
  const int fd = file_calls::CreateNew(partial_);
  if (fd < 0) Fail(errno);
  Register(partial_.c_str());
  buffer_->Attach(fd);
  stream_.rdbuf(buffer_.get());
}

OutputFile::~OutputFile() {
  if (committed_) return;
  buffer_.reset();
  Unlink(partial_);
  Unregister(partial_.c_str());
}

void OutputFile::Fail(int error) const { throw OutputError(path_.string() + ": " + std::strerror(error)); }

void OutputFile::Check() const {
  if (buffer_->Error() != 0) Fail(buffer_->Error());
}

void OutputFile::Commit() {
  if (buffer_->Drain() != 0 || buffer_->Close() != 0) Fail(buffer_->Error());
  if (Rename(partial_, path_) != 0) Fail(errno);
  Unregister(partial_.c_str());
  committed_ = true;
}

}  // namespace simhost::output
