#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <array>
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

// The signals that stop a sweep as a Ctrl-C does: a closed terminal's, a
// batch system's, a reader of its output gone.
constexpr std::array<int, 5> kStopSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

// Catches the first stop signal while the runs fly, so that waiting for a
// run is cut short by it; puts the handlers back after.
class StopSignals {
 public:
  StopSignals() {
    gStopSignal = 0;
    struct sigaction action {};
    action.sa_handler = OnSweepStopSignal;
    action.sa_flags = SA_RESETHAND;  // no SA_RESTART: waitpid returns
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kStopSignals.size(); ++i) sigaction(kStopSignals[i], &action, &saved_[i]);
  }
  ~StopSignals() {
    for (std::size_t i = 0; i < kStopSignals.size(); ++i) sigaction(kStopSignals[i], &saved_[i], nullptr);
  }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

 private:
  std::array<struct sigaction, kStopSignals.size()> saved_{};
};

// Starts the job with its log as standard output and error and nothing to
// read; answers its process, or -1. Between fork and exec only calls that
// are safe there.
pid_t Start(const Job& job) {
  std::vector<char*> argv;
  argv.reserve(job.arguments.size() + 1);
  for (const std::string& a : job.arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  // A group of its own, so that a Ctrl-C or a SIGTERM to the sweep's group
  // reaches the run once, passed on by the sweep.
  ::setpgid(0, 0);
#ifdef __linux__
  // A run ends with its sweep, even one killed outright: it is told as by a
  // SIGTERM, and writes what it flew.
  if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != parent) ::_exit(127);
#else
  (void)parent;
#endif
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  for (const int signal : kStopSignals) ::signal(signal, SIG_DFL);
  const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int log = ::open(job.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (in < 0 || log < 0 || ::dup2(in, STDIN_FILENO) < 0 || ::dup2(log, STDOUT_FILENO) < 0 ||
      ::dup2(log, STDERR_FILENO) < 0)
    ::_exit(127);
  ::execve(argv[0], argv.data(), environ);
  ::_exit(127);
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
