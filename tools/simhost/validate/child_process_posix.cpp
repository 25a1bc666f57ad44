/*
 * Runs a test body in a forked child, so that a crash or a hang there ends up in the Outcome and
 * the caller lives on. The child gathers its lines, writes them to a pipe and closes with a marker
 * line; the parent reads until end of file or the deadline, reaps the child and only then splits
 * the text into lines. SharedProgress maps memory that stays common to both sides of a fork, so it
 * must exist before InChild is called.
 */
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <new>
#include <string_view>
#include <system_error>

#include "tools/simhost/validate/child_process.h"

namespace simhost::validate {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

void WriteAll(int fd, std::string_view text) {
  // A pipe may take only part of the text, so the loop drops what went through and tries the rest;
  // an interrupted write is repeated.
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

// Lines come back through a pipe.
Outcome InChild(double timeLimitSeconds, const std::function<void(std::vector<std::string>&)>& body) {
  Outcome o;
  int fds[2];
  if (::pipe(fds) != 0) throw fs::filesystem_error("cannot make a pipe", std::make_error_code(std::errc(errno)));
  std::fflush(nullptr);  // the child must not write the parent's buffered output again
  const Clock::time_point start = Clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) throw fs::filesystem_error("cannot fork", std::make_error_code(std::errc(errno)));
  if (pid == 0) {
    ::close(fds[0]);
    std::vector<std::string> lines;
    try {
      body(lines);
    } catch (const std::exception& e) {
      lines.push_back(std::string("the test stopped: ") + e.what());
    }
    for (std::string& line : lines) {
      for (char& ch : line) {
        // A newline inside a line would split it in two on the parent's side.
        if (ch == '\n' || ch == '\0') ch = ' ';
      }
      WriteAll(fds[1], line + "\n");
    }
    WriteAll(fds[1], "\x04\n");  // the end; a crash never writes it
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string received;
  char buffer[4096];
  const auto deadline = start + std::chrono::duration<double>(timeLimitSeconds);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      o.timedOut = true;
      break;
    }
    pollfd wait{fds[0], POLLIN, 0};
    // Waits at most a second at a time: with 2500 ms left it polls for 1000, 1000 and then the
    // rest.
    const int ready = ::poll(&wait, 1, static_cast<int>(std::min<long long>(left, 1000)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // End of file comes once no write end is open, which is why the parent closed its own copy.
    if (n <= 0) break;  // the child is gone
    received.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  // The kill has to come before waitpid, which would otherwise wait for a hung child.
  if (o.timedOut) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  o.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  // After a timeout the signal is the parent's own SIGKILL, so it is not reported as a crash.
  if (WIFSIGNALED(status) && !o.timedOut) o.signal = WTERMSIG(status);
  if (WIFEXITED(status)) o.exitStatus = WEXITSTATUS(status);
  std::size_t from = 0;
  while (from < received.size()) {
    const std::size_t end = received.find('\n', from);
    // Text without its newline was cut off in the middle of a write and is dropped.
    if (end == std::string::npos) break;
    std::string line = received.substr(from, end - from);
    from = end + 1;
    if (line == "\x04") {
      o.finished = true;
      break;
    }
    o.lines.push_back(std::move(line));
  }
  return o;
}

SharedProgress::SharedProgress() {
  void* shared = ::mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) throw fs::filesystem_error("cannot map memory", std::make_error_code(std::errc(errno)));
  progress_ = new (shared) Progress{};
}

SharedProgress::~SharedProgress() { ::munmap(progress_, sizeof(Progress)); }

}  // namespace simhost::validate
