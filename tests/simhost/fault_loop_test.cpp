// simhost run with one failure injected at a time, at every site the
// fault-free flight reaches: the n-th write and the close of each output
// file, and the n-th heap allocation outside plug-in code, failing once or
// from then on. Every such run must end with exit status 2 and a message
// that names what failed, never by a signal, and leave the output folder
// holding, under each final name, either this flight's file as the
// fault-free run writes it or the earlier flight's untouched: never a
// partial file, never one half overwritten.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tests/simhost/forked_simhost.h"
#include "tests/simhost/simhost_process.h"

namespace {

namespace fs = std::filesystem;
namespace injected = testing_support::injected;
using testing_support::ForkedRun;

// Failures grouped by what went wrong, so a flaw that every site shares
// reads as one line with its first site and a count, not hundreds.
class Findings {
 public:
  void Add(const std::string& problem, const std::string& site, const std::string& where) {
    Finding& f = found_[problem];
    if (f.count++ == 0) f.first = site + (where.empty() ? "" : ", failed at\n" + testing_support::Symbolised(where));
  }
  void Report() const {
    for (const auto& [problem, f] : found_) {
      ADD_FAILURE() << problem << "\n  first at " << f.first << (f.count > 1 ? ", and at " : "")
                    << (f.count > 1 ? std::to_string(f.count - 1) + " more sites" : "");
    }
  }

 private:
  struct Finding {
    std::string first;
    long count = 0;
  };
  std::map<std::string, Finding> found_;
};

// A folder's files with the run's identity blanked out, since every run
// has its own; the rest must match byte for byte.
std::map<std::string, std::string> Files(const fs::path& folder) {
  std::map<std::string, std::string> files = testing_support::Fingerprint(folder);
  for (auto& [name, content] : files) {
    for (const std::string prefix : {"\"run_id\": \"", "RUNID:", "# run id "}) {
      for (std::size_t at = content.find(prefix); at != std::string::npos; at = content.find(prefix, at + 1)) {
        content.replace(at + prefix.size(), std::min<std::size_t>(16, content.size() - at - prefix.size()), "<run>");
      }
    }
  }
  return files;
}

class SimhostFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(streams_);
    // The default session, with a file of its own for the host folder: one more output.
    const std::string session = testing_support::Slurp(GLIDING_SCENARIO);
    std::ofstream(scenario_) << std::regex_replace(session, std::regex("\nfolder = \"[^\"]*\""),
                                                   "\nfolder = \"" SIMHOST_SESSION_DIR "\"")
                             << "\n[files]\n\"notes/session.txt\" = { text = \"flown by the fault loops\", new = true }\n";
    // An earlier, shorter flight's output is there when the faulted one starts.
    const ForkedRun earlier = Fly(previous_, "10", [] {});
    ASSERT_EQ(earlier.status, 1) << earlier.err;
    previousFiles_ = Files(previous_);
    reference_ = Fly("20", [] {});
    ASSERT_EQ(reference_.status, 1) << "the fault-free flight\n" << reference_.err;
    referenceFiles_ = Files(out_);
    ASSERT_NE(referenceFiles_, previousFiles_);
  }

  // Flies the default session for `seconds` into `folder` with the failure `fail` names.
  ForkedRun Fly(const fs::path& folder, const std::string& seconds, const std::function<void()>& fail) const {
    return testing_support::RunForked({"run", scenario_.string(), "--duration", seconds, "--plugins",
                                       GLIDING_PLUGIN_DIR, "--output", folder.string()},
                                      fail, streams_.string());
  }
  // Into the output folder, as the earlier flight left it.
  ForkedRun Fly(const std::string& seconds, const std::function<void()>& fail) const {
    fs::remove_all(out_);
    fs::copy(previous_, out_, fs::copy_options::recursive);
    return Fly(out_, seconds, fail);
  }

  // Judges a faulted run: how it ended, what it said, what it left. A failed
  // allocation that changed nothing the user sees (a stream that lost
  // part of an option's help text) passes when `absorbed` is given, and is
  // counted there.
  void Judge(const ForkedRun& run, const std::string& site, const std::regex& message,
             std::vector<std::string>* absorbed = nullptr) {
    if (absorbed != nullptr && run.signal == 0 && run.status == reference_.status && run.err == reference_.err &&
        run.out == reference_.out && Files(out_) == referenceFiles_) {
      absorbed->push_back(
          site + (std::getenv("SIMHOST_FAULT_AT") ? ", failed at\n" + testing_support::Symbolised(run.where) : ""));
      return;
    }
    if (run.signal != 0) {
      findings_.Add(std::string("ended by signal ") + strsignal(run.signal) + ", printing\n" + run.err, site,
                    run.where);
      return;
    }
    if (run.status != 2)
      findings_.Add("exit status " + std::to_string(run.status) + ", not 2: " + run.err, site, run.where);
    if (!std::regex_match(run.err, message))
      findings_.Add("the message does not name the failure:\n" + run.err, site, run.where);
    for (const auto& [name, content] : Files(out_)) {
      if (name.ends_with(".part")) {
        findings_.Add("left the partial file " + name, site, run.where);
        continue;
      }
      const auto written = referenceFiles_.find(name);
      const bool asWritten = written != referenceFiles_.end() && written->second == content;
      // The plug-ins' working copy is made afresh by every run, so only this run's copy counts there.
      const auto earlier = previousFiles_.find(name);
      const bool asBefore =
          !name.starts_with("host-folder") && earlier != previousFiles_.end() && earlier->second == content;
      if (!asWritten && !asBefore)
        findings_.Add(name + " is neither this flight's file nor the earlier one's", site, run.where);
    }
  }

  testing_support::ScratchFolder scratch_;
  const fs::path streams_ = scratch_.Path() / "streams";
  const fs::path scenario_ = scratch_.Path() / "session.toml";
  const fs::path previous_ = scratch_.Path() / "previous";
  const fs::path out_ = scratch_.Path() / "out";
  std::map<std::string, std::string> previousFiles_;
  ForkedRun reference_;
  std::map<std::string, std::string> referenceFiles_;
  Findings findings_;
};

// ".trace.csv.part" to "trace.csv", beside it.
fs::path FinalOf(const fs::path& partial) {
  const std::string name = partial.filename().string();
  return partial.parent_path() / name.substr(1, name.size() - 1 - std::strlen(".part"));
}

std::regex Literal(const std::string& text) {
  return std::regex(std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)"));
}

TEST_F(SimhostFaults, EveryWriteAndCloseOfEveryOutputFileFailsTheRunCleanly) {
  // The copy's folder keeps the marker the earlier flight wrote in it.
  ASSERT_EQ(reference_.files.size(), 16u) << "the marker, the host folder's seven files and the session's file, the "
                                             "trace, the IGC log, the map, the chart, the summary, its JSON and the "
                                             "replay";
  long runs = 0;
  for (const injected::FileCounts& file : reference_.files) {
    const std::string final = FinalOf(file.partial).string();
    struct Call {
      injected::FileCall kind;
      const char* name;
      long count;
      int error;
    };
    for (const Call& call : {Call{injected::FileCall::kWrite, "write", file.writes, ENOSPC},
                             Call{injected::FileCall::kClose, "close", file.closes, EIO}}) {
      // One past the last call fails nothing: the walk has reached the end.
      for (long n = 1; n <= call.count + 1; ++n) {
        const ForkedRun run = Fly("20", [&] { injected::FailFile(file.partial, call.kind, n, call.error); });
        ++runs;
        const std::string site = call.name + std::string(" ") + std::to_string(n) + " of " + final;
        if (n > call.count) {
          EXPECT_FALSE(run.fileFailed) << site << ": the fault-free flight made only " << call.count;
          EXPECT_EQ(run.status, reference_.status) << site << run.err;
          continue;
        }
        if (run.signal == 0 && !run.fileFailed) findings_.Add("the call was never made", site, run.where);
        Judge(run, site, Literal("simhost: " + final + ": " + std::strerror(call.error) + "\n"));
      }
    }
  }
  findings_.Report();
  RecordProperty("runs", std::to_string(runs));
}

// Every one of the first and of the last `dense` allocations, a geometric
// sequence between them: the run's start reads the scenario and builds the
// host, its end writes every output file, each path with allocations of its
// own, while the frames between repeat the same few.
std::vector<long> AllocationsToFail(long total, long dense, double ratio) {
  std::vector<long> calls;
  for (long n = 1; n <= total;
       n = n < dense || n >= total - dense ? n + 1 : std::min(total - dense, std::max(n + 1, std::lround(n * ratio))))
    calls.push_back(n);
  return calls;
}

class AllocationFaults : public SimhostFaults, public ::testing::WithParamInterface<injected::Mode> {};

TEST_P(AllocationFaults, AFailedOneFailsTheRunCleanly) {
  const injected::Mode mode = GetParam();
  const long total = reference_.allocations;
  ASSERT_GT(total, 1000) << "the fault-free flight's allocations";
  const std::regex outOfMemory("simhost: (out of memory|.*: Cannot allocate memory)\n");
  // SIMHOST_FAULT_AT=<n> replays one site of a finding; SIMHOST_FAULT_WALK=all walks every one.
  const char* only = std::getenv("SIMHOST_FAULT_AT");
  const char* walk = std::getenv("SIMHOST_FAULT_WALK");
  const long dense = walk != nullptr && std::string(walk) == "all" ? total : 400;
  const std::vector<long> calls = only ? std::vector<long>{std::atol(only)} : AllocationsToFail(total, dense, 1.03);
  std::vector<std::string> absorbed;
  for (long n : calls) {
    const ForkedRun run = Fly("20", [&] { injected::FailAllocation(n, mode); });
    const std::string site = "allocation " + std::to_string(n) + " of " + std::to_string(total) +
                             " (replay: SIMHOST_FAULT_AT=" + std::to_string(n) + ")";
    if (run.signal == 0 && !run.allocationFailed) findings_.Add("the allocation was never made", site, run.where);
    Judge(run, site, outOfMemory, &absorbed);
  }
  // One past the last fails nothing: the walk has reached the end.
  const ForkedRun past = Fly("20", [&] { injected::FailAllocation(total + 1, mode); });
  EXPECT_FALSE(past.allocationFailed);
  EXPECT_EQ(past.status, reference_.status) << past.err;
  findings_.Report();
  RecordProperty("runs", std::to_string(calls.size() + 1));
  RecordProperty("absorbed", std::to_string(absorbed.size()));
  // Shown only when replaying: a stream inside the parsers' message building swallows them.
  if (only != nullptr) {
    for (const std::string& a : absorbed) std::printf("absorbed: %s\n", a.c_str());
  }
}

// The same for a sweep's two commands that fly nothing: writing the runs as
// a jobs file (with the plan and the folder's markers), and collecting what
// a jobs file's runs left into the table and the plot. Each into a folder
// that an earlier sweep left, as a user runs them again.
class SweepFaults : public ::testing::TestWithParam<injected::Mode> {
 protected:
  void SetUp() override {
    fs::create_directories(streams_);
    const std::string session = testing_support::Slurp(GLIDING_SCENARIO);
    std::ofstream(scenario_) << std::regex_replace(session, std::regex("\nfolder = \"[^\"]*\""),
                                                   "\nfolder = \"" SIMHOST_SESSION_DIR "\"");
    // The jobs: an earlier sweep of one seed, then this one of two.
    ASSERT_EQ(Run(JobsArguments(1), earlierJobs_).status, 0);
    jobsBefore_ = Files(earlierJobs_);
    // The runs a jobs file flew, as they leave their files: an earlier
    // collection of them, then the runs flown again with other figures.
    ASSERT_EQ(Run(JobsArguments(2), earlierTable_).status, 0);
    LeaveRuns(earlierTable_, 1.5);
    ASSERT_EQ(Run({"sweep", "--collect", earlierTable_.string(), "-q"}, earlierTable_).status, 0);
    LeaveRuns(earlierTable_, 2.5);
    tableBefore_ = Files(earlierTable_);
  }

  std::vector<std::string> JobsArguments(int seeds) const {
    std::vector<std::string> arguments{"sweep", scenario_.string(), "--seeds", std::to_string(seeds), "-d", "5"};
    arguments.insert(arguments.end(), {"-q", "-o", out_.string(), "--jobs-file", (out_ / "jobs.txt").string()});
    return arguments;
  }
  static void LeaveRuns(const fs::path& folder, double figure) {
    for (const char* run : {"000", "001"}) {
      fs::create_directories(folder / "runs" / run);
      std::ofstream(folder / "runs" / (std::string(run) + ".status")) << "0\n";
      std::ofstream(folder / "runs" / run / "summary.json")
          << "{\"average_climb_fpm\": " << figure << ", \"scenario\": \"a\"}\n";
    }
  }
  // Runs simhost into the output folder, copied from `earlier` first.
  ForkedRun Run(
      const std::vector<std::string>& arguments, const fs::path& earlier,
      const std::function<void()>& fail = [] {}) const {
    fs::remove_all(out_);
    if (fs::exists(earlier)) fs::copy(earlier, out_, fs::copy_options::recursive);
    const ForkedRun run = testing_support::RunForked(arguments, fail, streams_.string());
    if (!fs::exists(earlier)) fs::copy(out_, earlier, fs::copy_options::recursive);
    return run;
  }

  // Every write and close of every file the command writes, then a sample
  // of its allocations; judged as the flights' faults are.
  void Walk(const std::vector<std::string>& arguments, const fs::path& earlier,
            const std::map<std::string, std::string>& before) {
    const ForkedRun reference = Run(arguments, earlier);
    ASSERT_EQ(reference.status, 0) << reference.err;
    const std::map<std::string, std::string> written = Files(out_);
    ASSERT_FALSE(reference.files.empty());
    Findings findings;
    const auto judge = [&](const ForkedRun& run, const std::string& site, const std::regex& message, bool absorbable) {
      const std::map<std::string, std::string> left = Files(out_);
      if (absorbable && run.signal == 0 && run.status == 0 && run.err == reference.err && left == written) return;
      if (run.signal != 0)
        return findings.Add(std::string("ended by signal ") + strsignal(run.signal), site, run.where);
      if (run.status != 2)
        findings.Add("exit status " + std::to_string(run.status) + ", not 2: " + run.err, site, run.where);
      if (!std::regex_match(run.err, message))
        findings.Add("the message does not name the failure:\n" + run.err, site, run.where);
      for (const auto& [name, content] : left) {
        if (name.ends_with(".part")) findings.Add("left the partial file " + name, site, run.where);
        const auto now = written.find(name), then = before.find(name);
        if ((now == written.end() || now->second != content) && (then == before.end() || then->second != content))
          findings.Add(name + " is neither this command's file nor the earlier one's", site, run.where);
      }
    };
    for (const injected::FileCounts& file : reference.files) {
      const std::string final = FinalOf(file.partial).string();
      struct Call {
        injected::FileCall kind;
        long count;
        int error;
      };
      for (const Call call : {Call{injected::FileCall::kWrite, file.writes, ENOSPC},
                              Call{injected::FileCall::kClose, file.closes, EIO}}) {
        for (long n = 1; n <= call.count; ++n) {
          const ForkedRun run =
              Run(arguments, earlier, [&] { injected::FailFile(file.partial, call.kind, n, call.error); });
          judge(run, "call " + std::to_string(n) + " of " + final,
                Literal("simhost: " + final + ": " + std::strerror(call.error) + "\n"), false);
        }
      }
    }
    const std::regex outOfMemory("simhost: (out of memory|.*: Cannot allocate memory)\n");
    for (long n : AllocationsToFail(reference.allocations, 200, 1.05)) {
      const ForkedRun run = Run(arguments, earlier, [&] { injected::FailAllocation(n, GetParam()); });
      judge(run, "allocation " + std::to_string(n), outOfMemory, true);
    }
    findings.Report();
  }

  testing_support::ScratchFolder scratch_;
  const fs::path streams_ = scratch_.Path() / "streams";
  const fs::path scenario_ = scratch_.Path() / "session.toml";
  const fs::path out_ = scratch_.Path() / "out";
  const fs::path earlierJobs_ = scratch_.Path() / "earlier-jobs";
  const fs::path earlierTable_ = scratch_.Path() / "earlier-table";
  std::map<std::string, std::string> jobsBefore_, tableBefore_;
};

TEST_P(SweepFaults, WritingTheJobsFileFailsCleanly) { Walk(JobsArguments(2), earlierJobs_, jobsBefore_); }

TEST_P(SweepFaults, CollectingFailsCleanly) {
  Walk({"sweep", "--collect", out_.string(), "-q"}, earlierTable_, tableBefore_);
}

INSTANTIATE_TEST_SUITE_P(SimhostFaults, SweepFaults,
                         ::testing::Values(injected::Mode::kOnce, injected::Mode::kFromThenOn),
                         [](const auto& p) { return p.param == injected::Mode::kOnce ? "Once" : "FromThenOn"; });

INSTANTIATE_TEST_SUITE_P(SimhostFaults, AllocationFaults,
                         ::testing::Values(injected::Mode::kOnce, injected::Mode::kFromThenOn),
                         [](const auto& p) { return p.param == injected::Mode::kOnce ? "Once" : "FromThenOn"; });

}  // namespace
