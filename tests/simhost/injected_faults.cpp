#include "tests/simhost/injected_faults.h"

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>

#include "host/alloc_meter.h"
#include "tools/simhost/output/file_calls.h"

namespace testing_support::injected {
namespace {

// Counting and failing are separate: an armed plan with `call` 0 only counts, which tells how many
// calls there are to fail.
struct Plan {
  bool armed = false;
  Mode mode = Mode::kOnce;
  long call = 0;  // 0: none
  long calls = 0;
  bool failed = false;
};

// Its initial value is a constant, so an operator new that runs before main finds the plan
// disarmed.
Plan gAllocation;
int gWhereFd = -1;  // gets the stack of the first failure
int gAbortFd = -1;  // and of an abort, should one come

// Written without allocating: the addresses, for addr2line.
void WriteStack(int fd) {
  // Innermost frame first; a stack deeper than 64 frames loses its outermost ones.
  void* frames[64];
  ::backtrace_symbols_fd(frames, ::backtrace(frames, 64), fd);
}

// Clearing the descriptor keeps this to the first failure, also when every later call fails.
// gAbortFd is a copy that stays, so an abort after that can still add its stack.
void TellWhere() {
  if (gWhereFd < 0) return;
  WriteStack(gWhereFd);
  gWhereFd = -1;
}

// An abort (std::terminate's, or the C library's) shows where it came from.
extern "C" void TellAbort(int signal) {
  if (gAbortFd >= 0) {
    // Plain write, since stdio may not be used in a signal handler.
    constexpr char kHeading[] = "aborted\n";
    if (::write(gAbortFd, kHeading, sizeof kHeading - 1) > 0) WriteStack(gAbortFd);
  }
  // With the default action back, raising the signal again ends the process by SIGABRT, which a
  // waiting parent can see.
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

// Output files by their partial file's path, in fixed storage.
constexpr std::size_t kFiles = 32;
constexpr std::size_t kPathBytes = 1024;
// One entry for each path, not for each open, so a file created again under the same path goes on
// with its counts.
struct File {
  std::array<char, kPathBytes> partial{};
  long writes = 0;
  long closes = 0;
};
std::array<File, kFiles> gFiles{};
std::size_t gFileCount = 0;
// An index into gFiles for each descriptor, or -1 for one not followed. It holds zeros until Start
// fills it, which does no harm because gFilesArmed is false until then.
std::array<int, 1024> gFileOfDescriptor{};
bool gFilesArmed = false;
std::array<char, kPathBytes> gArmedPartial{};
FileCall gArmedKind = FileCall::kWrite;
long gArmedCall = 0;
int gArmedError = 0;
bool gFileFailed = false;

// With `call` 3, kOnce fails the third call alone and kFromThenOn the third and all that follow.
// The call is counted before it is compared, so numbers start at 1.
bool FailsNow(Plan& plan) {
  if (!plan.armed) return false;
  ++plan.calls;
  if (plan.call == 0) return false;
  if (plan.calls == plan.call || (plan.mode == Mode::kFromThenOn && plan.calls > plan.call)) {
    plan.failed = true;
    TellWhere();
    return true;
  }
  return false;
}

void* Allocate(std::size_t size, std::size_t alignment) {
  // The plug-in check comes first, so allocations in plug-in code are neither counted nor failed.
  if (!host::meter::InPluginCode() && FailsNow(gAllocation)) throw std::bad_alloc();
  // malloc(0) may return null, which would be taken for a lack of memory below.
  if (size == 0) size = 1;
  void* p = nullptr;
  // The plain forms pass 0 and end up here. Larger alignments need posix_memalign, whose memory
  // also goes back through free, so one kind of delete fits both.
  if (alignment <= alignof(std::max_align_t)) {
    p = std::malloc(size);
  } else if (::posix_memalign(&p, alignment, size) != 0) {
    p = nullptr;
  }
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

// Null for a descriptor that is out of the table's range or not followed; FileCallFails then lets
// the call through uncounted.
File* FileOf(int fd) {
  if (fd < 0 || static_cast<std::size_t>(fd) >= gFileOfDescriptor.size()) return nullptr;
  const int index = gFileOfDescriptor[static_cast<std::size_t>(fd)];
  return index < 0 ? nullptr : &gFiles[static_cast<std::size_t>(index)];
}

// Counts one call on the file and tells whether it is the armed one.
bool FileCallFails(File* file, FileCall kind) {
  if (!gFilesArmed || file == nullptr) return false;
  // Writes and closes have separate counts for each file, so the second write is the second to
  // that file, whatever happens to others.
  const long n = kind == FileCall::kWrite ? ++file->writes : ++file->closes;
  // Only the exact number fails: the same call tried again is number n + 1 and goes through.
  if (gArmedCall == 0 || kind != gArmedKind || n != gArmedCall) return false;
  if (std::strcmp(file->partial.data(), gArmedPartial.data()) != 0) return false;
  gFileFailed = true;
  TellWhere();
  return true;
}

}  // namespace

void Start(int whereFd) {
  // The unwinder loads its library on the first call; not while armed.
  void* frame[1];
  ::backtrace(frame, 1);
  gWhereFd = gAbortFd = whereFd;
  std::signal(SIGABRT, TellAbort);
  // Replaces the whole plan, so a failure chosen before Start is lost.
  gAllocation = Plan{true, Mode::kOnce, 0, 0, false};
  // Only the entries in use are cleared, so this must come before gFileCount goes back to 0.
  for (std::size_t i = 0; i < gFileCount; ++i) gFiles[i] = File{};
  gFileCount = 0;
  gFileOfDescriptor.fill(-1);
  gArmedCall = 0;
  gFileFailed = false;
  gFilesArmed = true;
}

// `call` counts from Start, not from here, because the calls already made stay in the count.
void FailAllocation(long call, Mode mode) {
  gAllocation.call = call;
  gAllocation.mode = mode;
}

// `partial` must be the path exactly as CreateNew gets it, since the two are compared as text.
// `error` is the errno the failed call leaves.
void FailFile(const std::string& partial, FileCall kind, long call, int error) {
  gArmedPartial.fill('\0');
  // One byte less than the buffer holds, so the zero that ends the text survives.
  partial.copy(gArmedPartial.data(), gArmedPartial.size() - 1);
  gArmedKind = kind;
  gArmedCall = call;
  gArmedError = error;
}

// Comes before the results are read: Files allocates, and would otherwise add to the count it is
// reported with.
void Stop() {
  gAllocation.armed = false;
  gFilesArmed = false;
}

long Allocations() { return gAllocation.calls; }
bool AllocationFailed() { return gAllocation.failed; }
bool FileFailed() { return gFileFailed; }

// In the order the paths were first created.
std::vector<FileCounts> Files() {
  std::vector<FileCounts> files;
  for (std::size_t i = 0; i < gFileCount; ++i) files.push_back({gFiles[i].partial.data(), gFiles[i].writes, gFiles[i].closes});
  return files;
}

}  // namespace testing_support::injected

// simhost's file calls, counted per file; see file_calls.h for why the
// library's own are not linked beside these.
namespace simhost::output::file_calls {

using namespace testing_support::injected;

int CreateNew(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0 || !gFilesArmed || static_cast<std::size_t>(fd) >= gFileOfDescriptor.size()) return fd;
  // Kept without the run's identity (".trace.csv.<16 digits>.part" as
  // ".trace.csv.part"), so that the same file of every run has one name.
  const std::size_t length = std::strlen(path.c_str());
  if (length >= kPathBytes) std::abort();  // the table is too small
  std::array<char, kPathBytes> name{};
  std::memcpy(name.data(), path.c_str(), length);
  constexpr std::size_t kId = 16 + 1, kPart = 5;  // ".<id>", ".part"
  if (length > kId + kPart && std::strcmp(name.data() + length - kPart, ".part") == 0 &&
      name[length - kPart - kId] == '.') {
    std::memmove(name.data() + length - kPart - kId, name.data() + length - kPart, kPart + 1);
  }
  std::size_t index = 0;
  while (index < gFileCount && std::strcmp(gFiles[index].partial.data(), name.data()) != 0) ++index;
  if (index == gFileCount) {
    if (gFileCount == kFiles) std::abort();  // the table is too small
    gFiles[gFileCount++].partial = name;
  }
  gFileOfDescriptor[static_cast<std::size_t>(fd)] = static_cast<int>(index);
  return fd;
}

long WriteSome(int fd, const char* data, std::size_t size) {
  // Decided before the system is called, so a failed write puts no byte in the file.
  if (FileCallFails(FileOf(fd), FileCall::kWrite)) {
    errno = gArmedError;
    return -1;
  }
  return static_cast<long>(::write(fd, data, size));
}

// A failed close has still closed the descriptor, as the system's does.
int CloseFile(int fd) {
  // Asked before the descriptor's entry is cleared, as FileOf needs it. The entry must go because
  // the system may give the same number to another file.
  const bool fails = FileCallFails(FileOf(fd), FileCall::kClose);
  if (fd >= 0 && static_cast<std::size_t>(fd) < gFileOfDescriptor.size()) {
    gFileOfDescriptor[static_cast<std::size_t>(fd)] = -1;
  }
  const int closed = ::close(fd);
  if (!fails) return closed;
  // Set after the real close, which could change errno itself.
  errno = gArmedError;
  return -1;
}

}  // namespace simhost::output::file_calls

// The process's allocation functions. Only the throwing forms fail: the
// nothrow ones are left to the C library.
void* operator new(std::size_t size) { return testing_support::injected::Allocate(size, 0); }
// Each form calls Allocate directly and not through another operator new, so one allocation counts
// once.
void* operator new[](std::size_t size) { return testing_support::injected::Allocate(size, 0); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  return testing_support::injected::Allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return testing_support::injected::Allocate(size, static_cast<std::size_t>(alignment));
}
// Neither counted nor failed, and null when malloc finds no memory.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size == 0 ? 1 : size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size == 0 ? 1 : size); }
// Every form of new here gets its memory from malloc or posix_memalign, so free suits every
// delete, and size and alignment can be ignored.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
