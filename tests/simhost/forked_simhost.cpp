#include "tests/simhost/forked_simhost.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "tools/simhost/program.h"

namespace testing_support {
namespace {

namespace fs = std::filesystem;

std::string Slurped(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A run that hangs ends on this alarm, which the parent sees as a signal.
constexpr unsigned kChildSeconds = 60;

[[noreturn]] void Child(const std::vector<std::string>& arguments, const std::function<void()>& fail,
                        const fs::path& streams) {
  std::vector<std::string> words{"simhost"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const int out = ::open((streams / "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int err = ::open((streams / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int where = ::open((streams / "where.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0 || err < 0 || where < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(125);
  ::alarm(kChildSeconds);

  injected::Start(where);
  fail();
  // An exception that escapes ends the child as it would end simhost's main.
  const int status = [&]() noexcept { return simhost::Main(static_cast<int>(words.size()), argv.data()); }();
  injected::Stop();

  std::fflush(stdout);
  std::fflush(stderr);
  std::ofstream counts(streams / "counts.txt");
  counts << injected::Allocations() << ' ' << injected::AllocationFailed() << ' ' << injected::FileFailed() << '\n';
  for (const injected::FileCounts& f : injected::Files()) counts << f.writes << ' ' << f.closes << ' ' << f.partial << '\n';
  counts.close();
  ::_exit(counts ? status : 126);
}

// The output of a command, or nothing when it cannot run.
std::string OutputOf(const std::string& command) {
  std::string text;
  if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
    char chunk[4096];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) text.append(chunk, got);
    ::pclose(pipe);
  }
  return text;
}

}  // namespace

std::string Symbolised(const std::string& where) {
  // "<file>(+0x<offset>)[0x<address>]", or with a symbol before the offset.
  static const std::regex frame(R"(^(.*)\(\+(0x[0-9a-f]+)\)\[0x[0-9a-f]+\]$)");
  std::istringstream lines(where);
  std::string placed;
  int skipped = 0;
  bool done = false;  // with this stack: the test's own frames follow
  for (std::string line; std::getline(lines, line);) {
    if (line == "aborted") {  // a second stack follows: where the abort came from
      placed += "and then aborted, at\n";
      skipped = 0;
      done = false;
      continue;
    }
    if (done) continue;
    if (skipped < 2) {  // the injector's own frames
      ++skipped;
      continue;
    }
    std::smatch m;
    std::string text = line;
    if (std::regex_match(line, m, frame)) {
      const std::string found = OutputOf("addr2line -f -C -i -p -e '" + m[1].str() + "' " + m[2].str() + " 2>/dev/null");
      if (!found.empty() && found.find("??") == std::string::npos) text = found.substr(0, found.size() - 1);
    }
    if (text.find("testing_support::RunForked") != std::string::npos) {
      done = true;
      continue;
    }
    // The C++ library's own frames say little about where simhost was.
    std::istringstream inlined(text);
    for (std::string part; std::getline(inlined, part);) {
      const std::string bare = part.starts_with(" (inlined by) ") ? part.substr(14) : part;
      if (bare.starts_with("std::") || bare.starts_with("__gnu_cxx::")) continue;
      placed += "  " + bare.substr(0, 240) + "\n";
    }
  }
  return placed;
}

ForkedRun RunForked(const std::vector<std::string>& arguments, const std::function<void()>& fail,
                    const std::string& streams) {
  const fs::path folder(streams);
  fs::remove(folder / "counts.txt");
  std::fflush(nullptr);  // or the child prints the test's buffered output again
  const pid_t child = ::fork();
  if (child == 0) Child(arguments, fail, folder);
  ForkedRun run;
  int raw = 0;
  if (child < 0 || ::waitpid(child, &raw, 0) != child) {
    run.err = "the child process could not be started or waited for";
    return run;
  }
  if (WIFEXITED(raw)) {
    run.status = WEXITSTATUS(raw);
  } else if (WIFSIGNALED(raw)) {
    run.signal = WTERMSIG(raw);
  }
  run.out = Slurped(folder / "stdout.txt");
  run.err = Slurped(folder / "stderr.txt");
  run.where = Slurped(folder / "where.txt");
  std::istringstream counts(Slurped(folder / "counts.txt"));
  counts >> run.allocations >> run.allocationFailed >> run.fileFailed;
  for (injected::FileCounts f; counts >> f.writes >> f.closes && std::getline(counts >> std::ws, f.partial);) {
    run.files.push_back(f);
  }
  return run;
}

}  // namespace testing_support
