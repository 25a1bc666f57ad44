// The parts of simhost that once turned running out of memory into something
// worse, each walked over every allocation it makes (n = 1, 2, ... failing
// once, in this process): each attempt either succeeds as without the fault
// or throws std::bad_alloc, and leaves nothing half made.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "tests/simhost/injected_faults.h"
#include "tests/simhost/simhost_process.h"
#include "tools/simhost/output/folder_tree.h"
#include "tools/simhost/output/output_file.h"
#include "tools/simhost/output/output_folder.h"
#include "tools/simhost/scenario/scenario_file.h"

namespace {

namespace fs = std::filesystem;
namespace injected = testing_support::injected;

// Runs `attempt` with allocation n failing, for n = 1, 2, ... until it makes
// fewer than n allocations; `judge` gets whether it threw std::bad_alloc.
// Answers the number of allocations the walk went through.
long WalkAllocations(const std::function<void()>& attempt, const std::function<void(long n, bool threw)>& judge) {
  struct Stopper {
    ~Stopper() { injected::Stop(); }  // whatever else the attempt throws
  };
  for (long n = 1;; ++n) {
    bool threw = false;
    {
      const Stopper stopper;
      injected::Start(-1);
      injected::FailAllocation(n, injected::Mode::kOnce);
      try {
        attempt();
      } catch (const std::bad_alloc&) {
        threw = true;
      }
    }
    if (!injected::AllocationFailed()) return n - 1;
    judge(n, threw);
  }
}

class OutOfMemory : public ::testing::Test {
 protected:
  testing_support::ScratchFolder scratch_;
};

// Its buffer was allocated after the partial file was made, and a failure
// there left the file and its descriptor behind.
TEST_F(OutOfMemory, AnOutputFileLeavesNoPartialFile) {
  const fs::path file = scratch_.Path() / "summary.txt";
  const long walked = WalkAllocations(
      [&] { simhost::output::WriteOutputFile(file, [](std::ostream& out) { out << "complete\n"; }); },
      [&](long n, bool threw) {
        EXPECT_TRUE(threw) << "allocation " << n;
        EXPECT_TRUE(testing_support::PartialFiles(scratch_.Path()).empty()) << "allocation " << n;
        EXPECT_FALSE(fs::exists(file)) << "allocation " << n;
      });
  EXPECT_GT(walked, 2);
}

// The marker was read through a stream that ends its lines early when it
// runs out of memory, and simhost's own entries looked like the user's; a
// run stopped while it made the copy's folder afresh left it without its
// marker, and every later run refused the folder as the user's.
TEST_F(OutOfMemory, TheOutputFolderNeverTakesItsOwnEntriesForTheUsers) {
  const fs::path out = scratch_.Path() / "out", host = scratch_.Path() / "host";
  fs::create_directories(host);
  const std::vector<std::string> entries{"host-folder", "trace.csv", "map.svg", "chart.svg", "summary.txt"};
  simhost::output::OutputFolder(out, host, entries).FreshFolder("host-folder");
  for (const std::string& e : entries) {
    if (e != "host-folder") std::ofstream(out / e) << "an earlier flight's\n";
  }
  const long walked = WalkAllocations(
      [&] { simhost::output::OutputFolder(out, host, entries).FreshFolder("host-folder"); },
      [&](long n, bool threw) {
        EXPECT_TRUE(threw) << "allocation " << n;
        EXPECT_NO_THROW(simhost::output::OutputFolder(out, host, entries)) << "after allocation " << n;
      });
  EXPECT_GT(walked, 10);
}

// The C++ library's directory iterators end the process when they run out
// of memory; the copy and the removal of the host folder must throw instead.
TEST_F(OutOfMemory, CopyingAndRemovingAFolderTreeThrow) {
  const fs::path from = scratch_.Path() / "from", to = scratch_.Path() / "to";
  for (const char* name : {"a/b/c/one.txt", "a/two.txt", "d/three.txt", "four.txt"}) {
    fs::create_directories((from / name).parent_path());
    std::ofstream(from / name) << name;
  }
  const auto fingerprint = testing_support::Fingerprint(from);
  const long walked = WalkAllocations(
      [&] {
        fs::create_directories(to);
        simhost::output::CopyTree(from, to);
        std::error_code error;
        simhost::output::RemoveTree(to, error);
        ASSERT_FALSE(error) << error.message();
      },
      [&](long n, bool threw) {
        EXPECT_TRUE(threw) << "allocation " << n;
        std::error_code error;
        simhost::output::RemoveTree(to, error);  // what the failed attempt left
        EXPECT_FALSE(error) << error.message();
        EXPECT_FALSE(fs::exists(to)) << "allocation " << n;
      });
  EXPECT_GT(walked, 20);
  EXPECT_EQ(testing_support::Fingerprint(from), fingerprint);
}

// The TOML reader converts a float's text through a stream that leaves 0
// when it runs out of memory: the scenario's 1.5 s step became 0 s, and the
// flight changed without a word.
TEST_F(OutOfMemory, AScenarioIsReadWhole) {
  fs::create_directories(scratch_.Path() / "addon");
  const fs::path file = scratch_.Path() / "short.toml";
  const std::string text =
      "name = \"short\"\nfolder = \"addon\"\nplugins = []\n[flight]\nseconds = 2.5\n"
      "[user]\ntitle = \"Glider\"\nsize = 0.2\nrest_height = 2\nx = 5998.5\ny = 6090\naltitude = 502\nheading = 0\n"
      "[[timeline]]\nat = 1.5\nkey = [65, 0]\n";
  const simhost::scenario::Scenario whole = simhost::scenario::ReadScenarioText(text, file);
  ASSERT_EQ(whole.durationSeconds, 2.5);
  ASSERT_EQ(whole.timeline.at(0).atSeconds, 1.5);
  ASSERT_EQ(whole.user.position.x, 5998.5);
  const long walked = WalkAllocations(
      [&] {
        const simhost::scenario::Scenario read = simhost::scenario::ReadScenarioText(text, file);
        EXPECT_EQ(read.durationSeconds, 2.5);
        EXPECT_EQ(read.timeline.at(0).atSeconds, 1.5);
        EXPECT_EQ(read.user.position.x, 5998.5);
      },
      [](long, bool) {});
  EXPECT_GT(walked, 100);
}

}  // namespace
