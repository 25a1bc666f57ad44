// How a sweep scales with cores: 64 flights of the default session, each its
// own simhost process, on 1, 2, 4, ... cores up to every CPU this process may
// use, and the speed-up against one core. "On N cores" holds the sweep to N
// CPUs by affinity, which its flights inherit, as well as -j N: the flights
// cannot borrow the rest of the machine. A brief run (a --benchmark_min_time
// under 0.1 s, as benchmarks_check passes) flies a few short flights on one
// and two cores instead, to check that the sweep still completes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "benchmarks/checked_run.h"

namespace {

struct Load {
  int flights;
  const char* duration;  // each flight's simulated time, as -d takes it
};
// 64 flights of 10 minutes: well under a minute on one core.
constexpr Load kFull{64, "10min"};
constexpr Load kBrief{4, "30s"};

// The CPUs this process may run on, in order.
std::vector<int> AllowedCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<int> cpus;
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &set)) cpus.push_back(cpu);
    }
  }
  if (cpus.empty()) cpus.push_back(0);
  return cpus;
}

// 1, 2, 4, ... below `all`, then `all`; a brief run takes 1 and 2.
std::vector<int> CoreCounts(int all, bool brief) {
  std::vector<int> counts;
  for (int n = 1; n < all && !(brief && n > 2); n *= 2) counts.push_back(n);
  if (!brief || all <= 2) counts.push_back(all);
  return counts;
}

bool BriefRun(int argc, char** argv) {
  constexpr std::string_view kOption = "--benchmark_min_time=";
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.substr(0, kOption.size()) == kOption) return std::strtod(argv[i] + kOption.size(), nullptr) < 0.1;
  }
  return false;
}

// A folder of its own under the system's temporary folder, removed with it.
class Scratch {
 public:
  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sweep_scaling-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~Scratch() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Runs `command` held to `cpus`, its output to `log`, and waits for it;
// answers its exit status (128 + the signal that ended it), or -1 when it
// could not start.
int RunOn(const std::vector<std::string>& command, const std::vector<int>& cpus, const std::filesystem::path& log) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (const int cpu : cpus) CPU_SET(cpu, &set);
  std::vector<char*> argv;
  for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (out < 0 || in < 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Only async-signal-safe calls until the program is replaced.
    if (::sched_setaffinity(0, sizeof set, &set) != 0) ::_exit(126);
    ::dup2(in, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(out, STDERR_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out);
  ::close(in);
  if (pid < 0) return -1;
  int waited = 0;
  while (::waitpid(pid, &waited, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(waited) ? WEXITSTATUS(waited) : 128 + WTERMSIG(waited);
}

// A line of the table split at its commas, empty fields kept.
std::vector<std::string> Fields(std::string_view line) {
  std::vector<std::string> fields;
  for (std::size_t start = 0;;) {
    const std::size_t comma = line.find(',', start);
    fields.emplace_back(line.substr(start, comma - start));
    if (comma == std::string_view::npos) return fields;
    start = comma + 1;
  }
}

// What keeps the sweep's table from showing every flight flown to its end,
// or "". A flight that flies its time but not all the session (no landing in
// ten minutes) exits 1, as it should; one that stopped short or failed
// otherwise does not count.
std::string Incomplete(const std::filesystem::path& csv, int flights) {
  std::ifstream table(csv);
  std::string line;
  if (!std::getline(table, line)) return "no sweep.csv";
  const std::vector<std::string> header = Fields(line);
  auto column = [&](std::string_view name) {
    for (std::size_t i = 0; i < header.size(); ++i) {
      if (header[i] == name) return i;
    }
    return header.size();
  };
  const std::size_t status = column("exit_status"), flown = column("flown_s"), asked = column("asked_s");
  if (status == header.size() || flown == header.size() || asked == header.size()) {
    return "sweep.csv lacks exit_status, flown_s or asked_s";
  }
  int rows = 0;
  while (std::getline(table, line)) {
    const std::vector<std::string> f = Fields(line);
    const std::string run = f.empty() ? "?" : f[0];
    if (f.size() != header.size()) {
      return "run " + run + " has " + std::to_string(f.size()) + " fields, not " + std::to_string(header.size());
    }
    if (f[status] != "0" && f[status] != "1") return "run " + run + " exited '" + f[status] + "'";
    if (std::strtod(f[flown].c_str(), nullptr) < std::strtod(f[asked].c_str(), nullptr)) {
      return "run " + run + " flew " + f[flown] + " s of " + f[asked];
    }
    ++rows;
  }
  if (rows != flights) return std::to_string(rows) + " runs in sweep.csv, not " + std::to_string(flights);
  return "";
}

// The first line the sweep printed, as " (LINE)", or "".
std::string FirstLine(const std::filesystem::path& log) {
  std::ifstream printed(log);
  std::string first;
  return std::getline(printed, first) ? " (" + first + ")" : "";
}

double gOneCoreSeconds = 0.0;  // a sweep's mean time on one core, for the speed-ups

void SweepOnCores(benchmark::State& state, Load load, const std::vector<int>& allowed) {
  const int cores = static_cast<int>(state.range(0));
  const std::vector<int> cpus(allowed.begin(), allowed.begin() + cores);
  const Scratch scratch;
  if (scratch.Path().empty()) {
    state.SkipWithError("no scratch folder");
    return;
  }
  const std::filesystem::path output = scratch.Path() / "sweep";
  const std::filesystem::path log = scratch.Path() / "sweep.log";
  const std::vector<std::string> command{GLIDING_SIMHOST,
                                         "sweep",
                                         GLIDING_SCENARIO,
                                         "--seeds",
                                         std::to_string(load.flights),
                                         "-d",
                                         load.duration,
                                         "-j",
                                         std::to_string(cores),
                                         "-q",
                                         "-o",
                                         output.string()};
  double seconds = 0.0;
  int sweeps = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const int status = RunOn(command, cpus, log);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(took);
    std::string wrong;
    if (status < 0) {
      wrong = "simhost sweep did not start";
    } else if (status > 1) {
      wrong = "simhost sweep exited " + std::to_string(status) + FirstLine(log);
    } else {
      wrong = Incomplete(output / "sweep.csv", load.flights);
    }
    if (!wrong.empty()) {
      state.SkipWithError(wrong.c_str());
      break;
    }
    seconds += took;
    ++sweeps;
    std::filesystem::remove_all(output);
  }
  if (sweeps == 0) return;
  const double mean = seconds / sweeps;
  if (cores == 1) gOneCoreSeconds = mean;
  state.counters["flights_per_s"] = double(load.flights) / mean;
  if (gOneCoreSeconds > 0.0) {
    state.counters["speedup"] = gOneCoreSeconds / mean;
    state.counters["efficiency"] = gOneCoreSeconds / mean / cores;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool brief = BriefRun(argc, argv);
  const Load load = brief ? kBrief : kFull;
  const std::vector<int> cpus = AllowedCpus();
  const std::string name = "Sweep" + std::to_string(load.flights) + "Flights";
  benchmark::internal::Benchmark* sweep = benchmark::RegisterBenchmark(
      name.c_str(), [load, cpus](benchmark::State& state) { SweepOnCores(state, load, cpus); });
  sweep->ArgName("cores")->UseManualTime()->Unit(benchmark::kMillisecond);
  for (const int n : CoreCounts(static_cast<int>(cpus.size()), brief)) sweep->Arg(n);
  return benchmarks::RunChecked(argc, argv);
}
