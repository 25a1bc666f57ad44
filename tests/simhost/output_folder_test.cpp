// simhost never deletes or overwrites what it did not make: an output folder
// that overlaps the host folder, or holds entries of the user's under the
// names simhost writes, stops the run before anything is touched.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/simhost/simhost_process.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Fingerprint;
using testing_support::Outcome;

// The helpers the tests call unqualified (Simhost, Path, Write, CopyOfAddon, SessionIn) come from
// the protected base, which the test bodies reach because each test is a class derived from this
// one.
class OutputFolder : public ::testing::Test, protected testing_support::SimhostRun {};

// The cases share one folder tree, which works because a refused run must leave it as it was. A
// run that changed something would fail its own case and could upset the later ones too.
TEST_F(OutputFolder, OverlappingTheHostFolderIsRefusedAndNothingIsTouched) {
  // An earlier flight in "out", whose copy of the host folder a user then
  // takes as the host folder itself.
  const fs::path user = CopyOfAddon("user-addon");
  // Status 0 or 1 means the run went ahead; 2 is the refusal expected below. This run makes
  // out/host-folder, the host folder of the third case.
  ASSERT_LE(Simhost("run --quiet --duration 1 --output out").status, 1);
  // The text of link-to-addon/flight shares no folder with user-addon, so the overlap shows only
  // once links are resolved.
  fs::create_directory_symlink(user, Path() / "link-to-addon");
  fs::create_directory(Path() / "holder");
  // The same trap on the host's side: link-to-holder/addon is really holder/addon, inside the
  // output folder holder.
  fs::create_directory_symlink(Path() / "holder", Path() / "link-to-holder");
  fs::copy(user, Path() / "holder" / "addon", fs::copy_options::recursive);
  struct Case {
    const char* what;
    fs::path hostFolder;
    const char* output;
    const char* problem;
  };
  const Case cases[] = {
      {"the same folder", user, "user-addon", "is the host folder"},
      {"output inside the host folder", user, "user-addon/flight", "lies inside the host folder"},
      {"host folder inside the output", Path() / "out" / "host-folder", "out", "lies inside the output folder"},
      {"output through a link into the host folder", user, "link-to-addon/flight", "lies inside the host folder"},
      {"the same through a link", user, "link-to-addon", "is the host folder"},
      {"host folder through a link inside the output", Path() / "link-to-holder" / "addon", "holder",
       "lies inside the output folder"},
  };
  for (const Case& c : cases) {
    // The session is set up before the first fingerprint, so only the run itself lies between the
    // two.
    SessionIn("session.toml", c.hostFolder);
    const auto before = Fingerprint(Path());
    const Outcome o = Simhost(std::string("run --quiet --duration 1 session.toml --output ") + c.output);
    EXPECT_EQ(o.status, 2) << c.what << "\n" << o.out << o.err;
    EXPECT_NE(o.err.find(c.problem), std::string::npos) << c.what << "\n" << o.err;
    // The message has to give the resolved path: holder/addon in the last case, not the link it
    // was reached by.
    EXPECT_NE(o.err.find(fs::canonical(c.hostFolder).string()), std::string::npos) << c.what << "\n" << o.err;
    // The first newline is also the last character, so there is just one line. Empty output would
    // pass here as well, since both sides become npos; the checks above rule that out.
    EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << c.what << ": one line\n" << o.err;
    const auto after = Fingerprint(Path());
    EXPECT_TRUE(before == after) << c.what << ": files changed";
  }
}

TEST_F(OutputFolder, EntriesSimhostDidNotMakeStopTheRun) {
  struct Case {
    const char* what;
    const char* entry;
    bool folder;  // the user's entry is a folder
    // A listed name alone must not be enough: the entry now under it is the user's, so the run
    // still has to stop.
    bool listed;  // an earlier run's marker lists the entry's name
  };
  const Case cases[] = {
      {"a summary of the user's", "summary.txt", false, false},
      {"a trace of the user's", "trace.csv", false, false},
      {"a replay page of the user's", "replay.html", false, false},
      {"a folder named like the copy", "host-folder", true, false},
      {"the copy replaced by a folder of the user's", "host-folder", true, true},
      {"a folder where the summary goes", "summary.txt", true, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case gets its own folder, out1 to out6, so no marker carries over from another case.
    const std::string folder = "out" + std::to_string(++n);
    const fs::path out = Path() / folder;
    if (c.listed) {
      ASSERT_LE(Simhost("run --quiet --duration 1 --output " + folder).status, 1);
    }
    // Clears what the earlier run made under this name; where no run was made there is nothing to
    // remove, which is no error.
    fs::remove_all(out / c.entry);
    Write(folder + "/" + c.entry + (c.folder ? "/mine.txt" : ""), "the user's\n");
    const auto before = Fingerprint(out);
    const Outcome o = Simhost("run --quiet --duration 1 --output " + folder);
    EXPECT_EQ(o.status, 2) << c.what << "\n" << o.out << o.err;
    EXPECT_NE(o.err.find((out / c.entry).string()), std::string::npos) << c.what << "\n" << o.err;
    EXPECT_TRUE(before == Fingerprint(out)) << c.what << ": files changed";
  }
}

TEST_F(OutputFolder, ARunReplacesWhatTheLastOneMadeAndNothingElse) {
  const fs::path out = Path() / "out";
  // The user's file is there before the first run: an entry under a name simhost does not write is
  // no reason to refuse.
  Write("out/notes.txt", "the user's notes\n");
  ASSERT_LE(Simhost("run --quiet --duration 2 --output out").status, 1);
  // Unlike notes.txt, this file lies inside the copy, which is replaced as a whole, strays
  // included.
  Write("out/host-folder/stray.txt", "left by a plug-in\n");
  ASSERT_LE(Simhost("run --quiet --duration 1 --output out").status, 1);
  EXPECT_EQ(testing_support::Slurp(out / "notes.txt"), "the user's notes\n");
  EXPECT_FALSE(fs::exists(out / "host-folder" / "stray.txt")) << "the copy is made afresh";
  for (const char* name : {"trace.csv", "map.svg", "chart.svg", "summary.txt", "summary.json", "replay.html"}) {
    EXPECT_TRUE(fs::is_regular_file(out / name)) << name;
  }
  // A run without a trace takes away the last one's, which would not match.
  ASSERT_LE(Simhost("run --quiet --duration 1 --no-trace --output out").status, 1);
  EXPECT_FALSE(fs::exists(out / "trace.csv"));
  EXPECT_TRUE(fs::is_regular_file(out / "summary.txt"));
  // Looks at the top level of the folder only, not inside the host folder's copy.
  for (const auto& entry : fs::directory_iterator(out)) {
    EXPECT_NE(entry.path().extension(), ".part") << "a partial file was left: " << entry.path();
  }
}

}  // namespace
