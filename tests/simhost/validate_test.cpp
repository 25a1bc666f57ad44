// `simhost validate` as a plug-in developer runs it: the real plug-ins pass,
// a plug-in committing one fault fails the test that should catch it, and a
// seed replays a run exactly.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "tests/support/host_fixture.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The report without its timings, which differ from run to run.
std::string Untimed(const std::string& report) {
  return std::regex_replace(report, std::regex(" +[0-9]+\\.[0-9]+ s  seed"), " seed");
}

class Validate : public ::testing::Test {
 protected:
  // Runs `command` (with simhost's path prefixed unless it starts with it) in the scratch folder.
  Outcome Shell(const std::string& environment, const std::string& command) {
    const fs::path out = scratch_.Path() / "stdout.txt", err = scratch_.Path() / "stderr.txt";
    const std::string line = "cd '" + scratch_.Path().string() + "' && " + environment + " " + command + " >'" +
                             out.string() + "' 2>'" + err.string() + "'";
    const int raw = std::system(line.c_str());
    Outcome o;
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    o.out = Slurp(out);
    o.err = Slurp(err);
    return o;
  }
  Outcome Simhost(const std::string& arguments, const std::string& fault = "") {
    return Shell(fault.empty() ? "" : "FAULTY_PLUGIN_FAULT=" + fault, "'" SIMHOST_PATH "' validate " + arguments);
  }
  static std::string Faulty() { return "'" + testing_support::TestPluginPath("faulty") + "'"; }

  testing_support::ScratchFolder scratch_;
};

TEST_F(Validate, TheFourPlugInsPassEveryTest) {
  const Outcome o = Simhost("--seed 5 --frames 5000 --cycles 5 nimbra thermara towlane vexilo");
  ASSERT_EQ(o.status, 0) << o.out << o.err;
  for (const char* plugin : {"nimbra.so", "thermara.so", "towlane.so", "vexilo.so"}) {
    for (const char* test : {"load-cycles", "init", "instance-orders", "event-storm", "damaged-folder"}) {
      EXPECT_TRUE(std::regex_search(o.out, std::regex(std::string("PASS +") + plugin + " +" + test + " ")))
          << plugin << " " << test << "\n"
          << o.out;
    }
  }
  // All four in one host, as simhost loads them.
  EXPECT_TRUE(std::regex_search(o.out, std::regex("PASS +\\(4 plug-ins\\) +together "))) << o.out;
  EXPECT_NE(o.out.find("21 test(s): 21 passed, 0 failed; seed 5"), std::string::npos) << o.out;
}

// Each fault is caught by the test named, which says what broke; the same
// plug-in without a fault passes, so the fault is what the report shows.
TEST_F(Validate, AFaultFailsTheTestThatCatchesItAndSaysWhat) {
  struct Case {
    const char* fault;
    const char* test;
    const char* said;
  };
  const Case cases[] = {
      {"table-overrun", "init", "DLLInit wrote past the end of the callback table"},
      {"null-slot", "init", "DLLInit wrote a null into callback slot 1 (byte 0x4)"},
      {"info-overrun", "init", "DLLInit wrote past the 644 bytes of the info record"},
      {"second-load-differs", "load-cycles", "load 2: DLLInit registered other types than on the first load"},
      {"leak", "load-cycles", "left 1 block(s) of host memory after DLLKill"},
      {"object", "init", "left 1 world object(s) after DLLKill"},
      {"crash", "init", "crashed with signal 11 (Segmentation fault), in frame 10 during a frame"},
      {"hang", "init", "still running at the time limit of 2 s: killed (a hang?), in frame 10 during a frame"},
      {"unused-service", "init", "unexpected service 1"},
      {"slice-before-start", "instance-orders", "crashed with signal 11"},
      {"huge-area", "event-storm", "HostSetObjectPosition with a coordinate that is not a finite number"},
      {"throws", "init", "frame 10, a frame of 0.0166667 s: Faulty DLL: DLLOnTimeSlice let an exception out"},
      // Slow on every flight: named with its frame, and timed on each flight.
      {"slow-slice", "init", "frame 10, a frame of 0.0166667 s: Faulty DLL: DLLOnTimeSlice took "},
      {"slow-slice", "event-storm", "(over the budget here in each of 3 flights of the test: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    const Outcome o = Simhost(
        std::string("--seed 3 --frames 20000 --cycles 3 --time-limit 2 --test ") + c.test + " " + Faulty(), c.fault);
    EXPECT_EQ(o.status, 1) << o.out << o.err;
    EXPECT_TRUE(std::regex_search(o.out, std::regex(std::string("FAIL +faulty.so +") + c.test + " "))) << o.out;
    EXPECT_NE(o.out.find(c.said), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("replay: " SIMHOST_PATH " validate --seed 3 --test " + std::string(c.test)), std::string::npos)
        << o.out;
  }
  const Outcome clean = Simhost("--seed 3 --frames 20000 --cycles 3 " + Faulty());
  EXPECT_EQ(clean.status, 0) << clean.out << clean.err;
}

// The fault a time slice before the start exposes shows only when the host
// uses that order, which its own creation does not.
TEST_F(Validate, AnOrderTheHostMayUseIsTried) {
  const Outcome o = Simhost("--seed 3 --test init --test instance-orders " + Faulty(), "slice-before-start");
  EXPECT_EQ(o.status, 1) << o.out;
  EXPECT_TRUE(std::regex_search(o.out, std::regex("PASS +faulty.so +init "))) << o.out;
  EXPECT_TRUE(std::regex_search(o.out, std::regex("FAIL +faulty.so +instance-orders "))) << o.out;
  EXPECT_NE(o.out.find("1 passed, 1 failed"), std::string::npos) << o.out;
}

// A failure's replay line, run as printed, fails the same way; a run without
// a seed prints the one it drew, and that seed replays it.
TEST_F(Validate, ASeedReplaysTheRunExactly) {
  const Outcome first = Simhost("--seed 11 --frames 50000 --test event-storm towlane " + Faulty(), "huge-area");
  ASSERT_EQ(first.status, 1) << first.out;
  EXPECT_EQ(Untimed(Simhost("--seed 11 --frames 50000 --test event-storm towlane " + Faulty(), "huge-area").out),
            Untimed(first.out));

  std::smatch replay;
  ASSERT_TRUE(std::regex_search(first.out, replay, std::regex("replay: ([^\n]*faulty\\.so[^\n]*)\n"))) << first.out;
  const Outcome again = Shell("FAULTY_PLUGIN_FAULT=huge-area", replay[1].str());
  std::smatch failure;
  ASSERT_TRUE(std::regex_search(first.out, failure, std::regex("FAIL +faulty.so[^\n]*\n( +[^\n]*\n)+"))) << first.out;
  EXPECT_NE(Untimed(again.out).find(Untimed(failure[0].str())), std::string::npos) << again.out;

  const Outcome drawn = Simhost("--frames 2000 --test event-storm vexilo");
  ASSERT_EQ(drawn.status, 0) << drawn.out;
  std::smatch seed;
  ASSERT_TRUE(std::regex_search(drawn.out, seed, std::regex("; seed ([0-9]+) \\(replay: [^\n]*--seed ([0-9]+) ")))
      << drawn.out;
  EXPECT_EQ(seed[1].str(), seed[2].str());
  EXPECT_EQ(Untimed(Simhost("--seed " + seed[1].str() + " --frames 2000 --test event-storm vexilo").out),
            Untimed(drawn.out));
}

// A callback slow on one flight only is the machine's (a stall, a busy
// disk) and passes; a failure of the host's own is not blamed on the
// plug-in: it says so, and the exit status is 3.
TEST_F(Validate, OnlyThePlugInsOwnFaultsFailIt) {
  const std::string once = (scratch_.Path() / "slowed-once").string();
  const Outcome stalled = Shell("FAULTY_PLUGIN_FAULT=slow-once FAULTY_PLUGIN_ONCE='" + once + "'",
                                "'" SIMHOST_PATH "' validate --seed 3 --frames 2000 --cycles 3 --test init " + Faulty());
  EXPECT_EQ(stalled.status, 0) << stalled.out << stalled.err;
  EXPECT_TRUE(fs::exists(once)) << "the plug-in was slow on its first flight";

  const Outcome host = Shell("SIMHOST_VALIDATE_HOST_FAILS_AT_FRAME=5",
                             "'" SIMHOST_PATH "' validate --seed 3 --frames 2000 --test init --test event-storm vexilo");
  EXPECT_EQ(host.status, 3) << host.out << host.err;
  EXPECT_TRUE(std::regex_search(host.out, std::regex("HOST +vexilo.so +init "))) << host.out;
  EXPECT_NE(host.out.find("the host failed, not the plug-in: the failure asked for by the test hook, in frame 5"),
            std::string::npos)
      << host.out;
  EXPECT_NE(host.out.find("2 test(s): 0 passed, 0 failed, 2 failed in the host"), std::string::npos) << host.out;
}

TEST_F(Validate, WhatCannotBeValidatedIsRefusedWithStatus2) {
  struct Case {
    const char* arguments;
    const char* said;  // on stderr
  };
  const Case cases[] = {
      {"no/such/plugin.so", "cannot open plug-in no/such/plugin.so"},
      {"nosuchplugin", "cannot open plug-in"},
      {"--test no-such-test vexilo", "no-such-test"},
      {"--frames -1 vexilo", "--frames"},
      {"", "plugins is required"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Outcome o = Simhost(c.arguments);
    EXPECT_EQ(o.status, 2) << o.out << o.err;
    EXPECT_NE((o.err + o.out).find(c.said), std::string::npos) << o.err << o.out;
    EXPECT_EQ(o.out.find("PASS"), std::string::npos) << "nothing runs when a plug-in cannot be opened";
  }
}

}  // namespace
