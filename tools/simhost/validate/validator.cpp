#include "tools/simhost/validate/validator.h"

#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <random>
#include <string_view>

#include "host/loader.h"
#include "tools/simhost/flight/host_folder.h"
#include "tools/simhost/scenario/scenario_file.h"
#include "tools/simhost/validate/plugin_tests.h"

namespace simhost::validate {

const std::vector<std::string>& TestNames() {
  static const std::vector<std::string> kNames = {"load-cycles", "init", "instance-orders", "event-storm"};
  return kNames;
}

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// How a child process ended.
struct Outcome {
  std::vector<std::string> lines;  // what it reported, in order
  bool finished = false;           // it reported to the end
  bool timedOut = false;
  int signal = 0;  // the signal that ended it, or 0
  int exitStatus = 0;
  double seconds = 0.0;
};

void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Runs `body` in a child process that reports lines back through a pipe;
// kills it at the time limit.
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
    const int ready = ::poll(&wait, 1, static_cast<int>(std::min<long long>(left, 1000)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the child is gone
    received.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  if (o.timedOut) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  o.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (WIFSIGNALED(status) && !o.timedOut) o.signal = WTERMSIG(status);
  if (WIFEXITED(status)) o.exitStatus = WEXITSTATUS(status);
  std::size_t from = 0;
  while (from < received.size()) {
    const std::size_t end = received.find('\n', from);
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

// A scratch folder that removes itself.
class Scratch {
 public:
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "simhost-validate-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw fs::filesystem_error("cannot make a scratch folder", std::make_error_code(std::errc(errno)));
    }
    path_ = pattern;
  }
  ~Scratch() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// Each test's own seed, from the run's seed and the library's file name and
// the test's name: the same whichever other plug-ins or tests run beside it.
std::uint32_t TestSeed(std::uint32_t seed, const std::string& plugin, const std::string& test) {
  std::uint64_t h = 1469598103934665603ULL ^ seed;
  for (const char ch : fs::path(plugin).filename().string() + "/" + test) {
    h = (h ^ static_cast<unsigned char>(ch)) * 1099511628211ULL;
  }
  h ^= h >> 33;
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

std::string Quoted(const std::string& text) {
  if (text.find_first_of(" \t'\"\\$`") == std::string::npos && !text.empty()) return text;
  std::string quoted = "'";
  for (const char ch : text) {
    if (ch == '\'') {
      quoted += "'\\''";
    } else {
      quoted += ch;
    }
  }
  return quoted + "'";
}

std::string ReplayCommand(const ValidateOptions& o, const std::vector<std::string>& tests,
                          const std::vector<std::string>& plugins) {
  std::string command = Quoted(o.program) + " validate --seed " + std::to_string(o.seed);
  for (const std::string& test : tests) command += " --test " + test;
  command += " --frames " + std::to_string(o.frames) + " --cycles " + std::to_string(o.cycles);
  if (o.hostFolderGiven) command += " --host-folder " + Quoted(o.hostFolder.string());
  if (o.worldGiven) command += " --world " + Quoted(o.worldScenario.string());
  for (const std::string& p : plugins) command += " " + Quoted(p);
  return command;
}

}  // namespace

int Validate(const ValidateOptions& given, std::FILE* out) {
  ValidateOptions options = given;
  if (!options.seedGiven) options.seed = std::random_device{}();

  scenario::Scenario world;
  try {
    world = scenario::ReadScenario(options.worldScenario);
  } catch (const scenario::ScenarioError& e) {
    std::fprintf(stderr, "simhost validate: bad world: %s\n", e.what());
    return kCannotValidate;
  }
  world.hostFolder = options.hostFolder;
  if (!fs::is_directory(options.hostFolder)) {
    std::fprintf(stderr, "simhost validate: no host folder %s\n", options.hostFolder.c_str());
    return kCannotValidate;
  }

  // Every library must open before any test runs; each is opened in a child,
  // so the tests' own loads start from a library never loaded before.
  bool unopenable = false;
  for (const std::string& plugin : options.plugins) {
    const Outcome o = InChild(options.timeLimitSeconds, [&](std::vector<std::string>& lines) {
      std::string error;
      std::unique_ptr<host::Plugin> opened = host::OpenPlugin(plugin, &error);
      if (!opened) {
        lines.push_back(error);
        return;
      }
      host::ClosePlugin(*opened);
    });
    if (!o.finished || !o.lines.empty()) {
      std::fprintf(stderr, "simhost validate: %s\n",
                   o.lines.empty() ? ("cannot open plug-in " + plugin + ": it crashed or hung when opened").c_str()
                                   : o.lines.front().c_str());
      unopenable = true;
    }
  }
  if (unopenable) return kCannotValidate;

  const std::vector<std::string>& tests = options.tests.empty() ? TestNames() : options.tests;
  if (!options.quiet) {
    std::fprintf(out, "validating %zu plug-in(s), %zu test(s) each, seed %u\n", options.plugins.size(), tests.size(),
                 options.seed);
  }
  int passed = 0, failed = 0;
  for (const std::string& plugin : options.plugins) {
    const std::string shownName = fs::path(plugin).filename().string();
    for (const std::string& test : tests) {
      Scratch scratch;
      const fs::path folder = scratch.Path() / "host-folder";
      flight::PrepareHostFolder(world, folder);
      TestSetup setup;
      setup.pluginPath = fs::absolute(plugin).string();
      setup.hostFolder = folder;
      setup.world = &world;
      setup.seed = TestSeed(options.seed, plugin, test);
      setup.frames = options.frames;
      setup.cycles = options.cycles;
      // Shared with the child, so a crash or a hang can say where it happened.
      void* shared = ::mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
      if (shared == MAP_FAILED) throw fs::filesystem_error("cannot map memory", std::make_error_code(std::errc(errno)));
      auto* progress = new (shared) Progress{};
      const Outcome o = InChild(options.timeLimitSeconds, [&](std::vector<std::string>& lines) {
        ReportProgressIn(progress);
        Findings findings;
        if (!RunTest(test, setup, findings)) findings.Add("no such test");
        lines = std::move(findings.first);
        if (findings.total > static_cast<long>(lines.size())) {
          lines.push_back("... " + std::to_string(findings.total - static_cast<long>(lines.size())) + " more");
        }
      });

      std::string verdict;
      if (o.timedOut) {
        char text[96];
        std::snprintf(text, sizeof text, "still running at the time limit of %g s: killed (a hang?)",
                      options.timeLimitSeconds);
        verdict = text;
      } else if (o.signal != 0) {
        verdict = "crashed with signal " + std::to_string(o.signal) + " (" + strsignal(o.signal) + ")";
      } else if (!o.finished) {
        verdict = "ended without finishing (exit status " + std::to_string(o.exitStatus) + ")";
      }
      if (!verdict.empty() && progress->doing[0] != '\0') {
        progress->doing[sizeof progress->doing - 1] = '\0';
        verdict += ", in frame " + std::to_string(progress->frame) + " during " + progress->doing;
      }
      ::munmap(shared, sizeof(Progress));
      const bool ok = verdict.empty() && o.lines.empty();
      ok ? ++passed : ++failed;
      if (ok && options.quiet) continue;
      std::fprintf(out, "%s  %-16s %-16s %7.2f s  seed %u\n", ok ? "PASS" : "FAIL", shownName.c_str(), test.c_str(),
                   o.seconds, setup.seed);
      if (ok) continue;
      if (!verdict.empty()) std::fprintf(out, "      %s\n", verdict.c_str());
      const std::size_t shown =
          options.shownBreaches < 0
              ? o.lines.size()
              : std::min<std::size_t>(o.lines.size(), static_cast<std::size_t>(options.shownBreaches));
      for (std::size_t i = 0; i < shown; ++i) std::fprintf(out, "      %s\n", o.lines[i].c_str());
      if (shown < o.lines.size())
        std::fprintf(out, "      (%zu more lines; --verbose shows all)\n", o.lines.size() - shown);
      std::fprintf(out, "      replay: %s\n", ReplayCommand(options, {test}, {plugin}).c_str());
    }
  }
  std::fprintf(out, "%d test(s): %d passed, %d failed; seed %u (replay: %s)\n", passed + failed, passed, failed,
               options.seed, ReplayCommand(options, options.tests, options.plugins).c_str());
  return failed == 0 ? kAllPassed : kSomeFailed;
}

}  // namespace simhost::validate
