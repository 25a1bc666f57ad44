#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <map>
#include <system_error>
#include <thread>

#include "tools/simhost/sweep/run_processes.h"
#include "tools/simhost/sweep/sweep_plan.h"

extern char** environ;

namespace simhost::sweep {
namespace {

volatile std::sig_atomic_t gStopSignal = 0;

extern "C" void OnSweepStopSignal(int signal) { gStopSignal = signal; }

// Catches the first Ctrl-C or SIGTERM while the runs fly, so that waiting for
// a run is cut short by it; puts the handlers back after.
class StopSignals {
 public:
  StopSignals() {
    gStopSignal = 0;
    struct sigaction action {};
    action.sa_handler = OnSweepStopSignal;
    action.sa_flags = SA_RESETHAND;  // no SA_RESTART: waitpid returns
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &interrupt_);
    sigaction(SIGTERM, &action, &terminate_);
  }
  ~StopSignals() {
    sigaction(SIGINT, &interrupt_, nullptr);
    sigaction(SIGTERM, &terminate_, nullptr);
  }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

 private:
  struct sigaction interrupt_ {};
  struct sigaction terminate_ {};
};

// Starts the job with its log as standard output and error and nothing to
// read; answers its process, or -1.
pid_t Start(const Job& job) {
  posix_spawn_file_actions_t files;
  if (posix_spawn_file_actions_init(&files) != 0) return -1;
  posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, job.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
  std::vector<char*> argv;
  argv.reserve(job.arguments.size() + 1);
  for (const std::string& a : job.arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // A group of its own, so that a Ctrl-C or a SIGTERM to the sweep's group
  // reaches the run once, passed on by the sweep.
  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0) {
    posix_spawn_file_actions_destroy(&files);
    return -1;
  }
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = -1;
  const int error = posix_spawn(&pid, argv[0], &files, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&files);
  return error == 0 ? pid : -1;
}

// Waits for a child as waitpid does, calling `tick` every half second meanwhile.
pid_t WaitTicking(int& waited, const std::function<void()>& tick) {
  constexpr timespec kPause{0, 50'000'000};
  for (int pauses = 1;; ++pauses) {
    const pid_t pid = ::waitpid(-1, &waited, WNOHANG);
    if (pid != 0) return pid;
    if (::nanosleep(&kPause, nullptr) != 0 && errno == EINTR) {
      errno = EINTR;
      return -1;
    }
    if (pauses % 10 == 0) tick();
  }
}

int StatusOf(int waited) {
  if (WIFEXITED(waited)) return WEXITSTATUS(waited);
  if (WIFSIGNALED(waited)) return 128 + WTERMSIG(waited);
  return 127;
}

}  // namespace

int RunJobs(const std::vector<Job>& jobs, int parallel, const std::function<void(std::size_t, int)>& done,
            const std::function<void()>& tick) {
  const StopSignals signals;
  std::map<pid_t, std::size_t> running;
  std::size_t next = 0;
  bool forwarded = false;
  while ((next < jobs.size() && gStopSignal == 0) || !running.empty()) {
    if (gStopSignal != 0 && !forwarded) {
      for (const auto& [pid, index] : running) ::kill(pid, gStopSignal);
      forwarded = true;
    }
    while (gStopSignal == 0 && next < jobs.size() && running.size() < static_cast<std::size_t>(parallel)) {
      const pid_t pid = Start(jobs[next]);
      if (pid < 0) {
        done(next++, 127);
        continue;
      }
      running.emplace(pid, next++);
    }
    if (running.empty()) continue;
    int waited = 0;
    const pid_t pid = tick ? WaitTicking(waited, tick) : ::waitpid(-1, &waited, 0);
    if (pid < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "waiting for a run");
    }
    const auto found = running.find(pid);
    if (found == running.end()) continue;  // not one of the sweep's
    const std::size_t index = found->second;
    running.erase(found);
    done(index, StatusOf(waited));
  }
  return gStopSignal;
}

bool CanRunJobs() { return true; }

int UsableCores() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) return std::max(1, CPU_COUNT(&allowed));
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

std::filesystem::path ThisProgram(const char* argv0) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) return self;
  return std::filesystem::absolute(argv0);
}

bool ErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

}  // namespace simhost::sweep
