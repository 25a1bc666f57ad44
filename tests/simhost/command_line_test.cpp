// simhost as a user runs it: exit status, messages, the files it leaves, and
// a flight that replays exactly.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <string>

#include "tests/simhost/simhost_process.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Outcome;
using testing_support::Slurp;

// gtest turns each test body into a class derived from this fixture, so protected inheritance is
// enough for the bodies to call Simhost, Path and Write unqualified. Each test gets a fixture
// object of its own.
class CommandLine : public ::testing::Test, protected testing_support::SimhostRun {};

TEST_F(CommandLine, TheDefaultSessionLeavesItsTraceAndPictures) {
  // No scenario and no duration are given, so simhost flies its default session to the end. Only
  // here does a flight have to exit with 0; the shortened flights below may also exit with 1.
  const Outcome o = Simhost("run --quiet --output out");
  ASSERT_EQ(o.status, 0) << o.out << o.err;
  EXPECT_NE(o.out.find("session complete"), std::string::npos) << o.out;
  EXPECT_EQ(o.out.find("progress:"), std::string::npos) << "quiet prints only the summary";
  for (const char* name : {"trace.csv", "map.svg", "chart.svg", "summary.txt", "summary.json", "replay.html"}) {
    // This overload of file_size throws when the file is missing, so an absent picture fails the
    // test just as an empty one does.
    EXPECT_GT(fs::file_size(Path() / "out" / name), 0u) << name;
  }
  // The plug-ins worked in the copy; the shipped folder is untouched.
  EXPECT_TRUE(fs::exists(Path() / "out" / "host-folder" / "modules" / "pc" / "Thermara.txt"));
}

// The same calendar time gives the same random draws in every plug-in, so
// the same flight, frame for frame, jittered frames included.
TEST_F(CommandLine, TheMeterPrintsEachPluginsTimePerFrame) {
  const Outcome o = Simhost("run --quiet --meter --duration 5s --output out");
  // Five seconds are too short for a flight to show everything, so status 1 is accepted; 2 would
  // mean that the arguments were refused.
  ASSERT_NE(o.status, 2) << o.out << o.err;
  for (const char* plugin : {"nimbra", "thermara", "towlane", "vexilo"}) {
    // min, mean and max in µs, then mean and max against 60 Hz, over every frame of 5 s at 60 Hz
    const std::regex line(std::string("\\n  ") + plugin +
                          " +([0-9.]+) +([0-9.]+) +([0-9.]+) +([0-9.]+)% +([0-9.]+)%  \\(([0-9]+) frames\\)\\n");
    // The match holds iterators into o.out, not copies, so o has to outlive it. The groups are 1
    // min, 2 mean, 3 max, 4 mean in percent, 5 max in percent and 6 the frame count.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(o.out, m, line)) << plugin << "\n" << o.out;
    const double min = std::stod(m[1]), mean = std::stod(m[2]), max = std::stod(m[3]);
    EXPECT_LE(min, mean);
    EXPECT_LE(mean, max);
    EXPECT_GT(max, 0.0);
    EXPECT_GE(std::stoi(m[6]), 300);
    // The percentage is the share of one 60 Hz frame, 1e6 / 60 = 16,667 µs: a max of 50 µs has to
    // print as 0.3 %. The tolerance of 0.001 points is worth about 0.17 µs, which leaves room for
    // the rounding of both printed figures.
    EXPECT_NEAR(std::stod(m[5]), 100.0 * max / (1e6 / 60.0), 1e-3);
  }
  EXPECT_EQ(Simhost("run --quiet --duration 5s --output out").out.find("time per frame"), std::string::npos);
}

TEST_F(CommandLine, AFixedCalendarTimeReplaysTheFlightExactly) {
  // The jitter seed is fixed for all three flights, so the calendar time is the only input that
  // differs between them.
  const std::string flight = "run --quiet --duration 10min --jitter 0.2 --jitter-seed 7 ";
  ASSERT_LE(Simhost(flight + "--calendar-time 1000000 --output a").status, 1) << "a short flight need not show everything";
  ASSERT_LE(Simhost(flight + "--calendar-time 1000000 --output b").status, 1) << "a short flight need not show everything";
  ASSERT_LE(Simhost(flight + "--calendar-time 2000000 --output c").status, 1) << "a short flight need not show everything";
  const std::string a = Slurp(Path() / "a" / "trace.csv");
  // Two empty or header-only traces would compare equal, so the replay check means something only
  // once the trace has real content.
  EXPECT_GT(a.size(), 1000u);
  // Comparing inside EXPECT_TRUE keeps a failure to one short message; EXPECT_EQ would print both
  // traces.
  EXPECT_TRUE(a == Slurp(Path() / "b" / "trace.csv")) << "a replay differs";
  // Without this a simhost that ignored --calendar-time would pass the replay check.
  EXPECT_FALSE(a == Slurp(Path() / "c" / "trace.csv")) << "another calendar time changed nothing";
}

// The pointers are borrowed: a row built with c_str() is valid only while the string it came from
// lives and stays unchanged.
struct Refusal {
  const char* what;
  const char* scenario;  // written as bad.toml; null to run with the arguments alone
  const char* arguments;
  const char* expected;  // in the error output
};

// Bad input is refused with status 2 and a message, never a crash.
TEST_F(CommandLine, BadInputExitsWithStatusTwoAndSaysWhy) {
  const std::string folder = "folder = \"" + fs::path(SIMHOST_SESSION_DIR).string() + "\"\n";
  const std::string user = "[user]\ntitle = \"G\"\nsize = 0.2\nx = 6000\ny = 6000\naltitude = 500\n";
  const std::string unknownPlugin = "name = \"x\"\n" + folder + "plugins = [\"nosuch\"]\n" + user;
  const std::string unknownType = "name = \"x\"\n" + folder + "plugins = [\"vexilo\"]\n" + user +
                                  "[[instances]]\nkind = \"subs\"\ntype = \"zzzz\"\n";
  const std::string twice = "name = \"x\"\n" + folder + "plugins = [\"vexilo\", \"vexilo\"]\n" + user;
  // Opening a FIFO for reading normally blocks until someone writes to it, and nobody does here,
  // so a simhost that did not look at the file's type first would hang.
  ASSERT_EQ(::mkfifo((Path() / "fifo.toml").c_str(), 0600), 0);
  // One "a" and 89,999 times ".a" make 90,000 parts. deepKey copies them before the second loop
  // adds 10,000 more for the header.
  std::string parts = "a";
  for (int i = 1; i < 90000; ++i) parts += ".a";
  const std::string deepKey = parts + " = 1\n";
  for (int i = 90000; i < 100000; ++i) parts += ".a";
  const std::string deepHeader = "[" + parts + "]\n";
  std::string manyArguments = "run";
  for (int i = 0; i < 1000; ++i) manyArguments += " -q";
  // A null scenario leaves the bad.toml of an earlier row on disk, which is harmless because no
  // such row names that file. An empty scenario is different: it writes an empty file, which the
  // row passing bad.toml as the plug-in folder relies on.
  const Refusal cases[] = {
      {"syntax", "name = \"x\n", "run bad.toml", "bad.toml"},
      {"unknown key", "name = \"x\"\nspeed = 3\n", "run bad.toml", "bad.toml:2: speed: unknown key"},
      {"empty file", "", "run bad.toml", "bad.toml"},
      {"binary junk", "\x01\x02\xff\xfe[[[\n", "run bad.toml", "bad.toml"},
      {"no such file", nullptr, "run none.toml", "none.toml: does not exist"},
      {"a plug-in that is not there", unknownPlugin.c_str(), "run bad.toml",
       "bad.toml: plugins[1]: no plug-in \"nosuch\" is built beside simhost"},
      {"a plug-in folder that is not there", nullptr, "run --plugins nowhere", "--plugins nowhere: does not exist"},
      {"a file as the plug-in folder", "", "run --plugins bad.toml", "--plugins bad.toml: is not a folder"},
      {"a plug-in folder without the plug-ins", nullptr, "run --plugins .", "--plugins .: holds no nimbra.so"},
      {"a library that is not one", nullptr, "run --plugins fake", "fake/nimbra.so: file too short"},
      {"an instance no plug-in makes", unknownType.c_str(), "run bad.toml", "instances[1]: no plug-in made"},
      {"a plug-in listed twice", twice.c_str(), "run bad.toml", "bad.toml:3: plugins[2]: \"vexilo\" is listed twice"},
      {"a folder as the scenario", nullptr, "run fake", "fake: is a folder"},
      {"a key of 90,000 parts", deepKey.c_str(), "run bad.toml",
       "bad.toml:1: a key or table header of more than 32 parts"},
      {"a header of 100,000 parts", deepHeader.c_str(), "run bad.toml",
       "bad.toml:1: a key or table header of more than 32 parts"},
      {"a device as the scenario", nullptr, "run /dev/zero", "/dev/zero: is a device"},
      {"a FIFO as the scenario", nullptr, "run fifo.toml", "fifo.toml: is a FIFO"},
      {"unknown option", nullptr, "run --wings 3", "wings"},
      {"no command", nullptr, "", "simhost: no command given (the commands are run, validate"},
      {"an unknown command", nullptr, "fly", "simhost: unknown command 'fly' (the commands are run, validate"},
      {"a scenario without the command", nullptr, "my.toml", "simhost: unknown command 'my.toml'"},
      {"a duration in days", nullptr, "run -d 2d", "simhost: --duration: '2d' is not a duration (90s, 30min, 10m or 1h"},
      {"duration with no number", nullptr, "run --duration soon", "duration"},
      {"negative rate", nullptr, "run --frame-rate -5", "frame-rate"},
      {"more arguments than any use takes", nullptr, manyArguments.c_str(), "more than 1000 arguments"},
  };
  // All four names must exist so that the run gets past "holds no nimbra.so" and reaches the
  // loader. The 14 bytes are fewer than an ELF header, hence "file too short". The folder made
  // here also serves the row that gives a folder as the scenario.
  for (const char* name : {"nimbra", "thermara", "towlane", "vexilo"}) {
    Write(std::string("fake/") + name + ".so", "not a library\n");
  }
  for (const Refusal& c : cases) {
    if (c.scenario != nullptr) Write("bad.toml", c.scenario);
    const Outcome o = Simhost(c.arguments);
    EXPECT_EQ(o.status, 2) << c.what << "\n" << o.out << o.err;
    // Both streams are searched, so a row does not fix which of them carries the message.
    EXPECT_NE((o.err + o.out).find(c.expected), std::string::npos) << c.what << "\n" << o.out << o.err;
    if (o.err.starts_with("simhost: ")) {
      // The first newline has to be the last character. A message without any newline fails too,
      // since find then gives npos.
      EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << c.what << ": one line\n" << o.err;
    }
  }
}

// --version says the project's version and the commit built, and each
// command's help its exit status; both exit 0 with nothing on the error output.
TEST_F(CommandLine, VersionAndHelpSayWhatAUserNeeds) {
  const std::string commit = SIMHOST_COMMIT;
  // The expected text is a std::string here because the first row is put together at run time: the
  // commit part drops out when SIMHOST_COMMIT is empty.
  const struct {
    const char* arguments;
    std::string expected;  // in the output
  } cases[] = {
      {"--version", "simhost " SIMHOST_VERSION + (commit.empty() ? "" : " (commit " + commit + ")") + "\n"},
      {"--help", "Exit status: 0 the command did what it was asked; 1 the flight or a test failed;\n2 the command"},
      {"run --help", "  -d,--duration DURATION      Simulated time: 90s, 30min, 10m or 1h"},
      {"run --help", "Exit status:\n  0      the flight showed"},
      {"run --help", "  128+N  signal N ended the flight early"},
      {"validate --help", "Exit status:\n  0  every test passed\n  1  a test failed\n  2  bad input"},
      {"validate --help", "  3  the host itself failed"},
      {"--help-all", "  -d,--duration DURATION"},
  };
  for (const auto& c : cases) {
    const Outcome o = Simhost(c.arguments);
    EXPECT_EQ(o.status, 0) << c.arguments << "\n" << o.err;
    EXPECT_EQ(o.err, "") << c.arguments;
    EXPECT_NE(o.out.find(c.expected), std::string::npos) << c.arguments << ": no\n" << c.expected << "\nin\n" << o.out;
  }
  // The loop only looks for the version text somewhere in the output; this makes sure that nothing
  // follows its line.
  EXPECT_EQ(Simhost("--version").out.find('\n'), Simhost("--version").out.size() - 1) << "one line";
}

// A scenario name with control characters is refused by its line and key,
// and not printed: it could clear the screen or retitle the window.
TEST_F(CommandLine, ControlCharactersInAScenarioNameAreRefusedUnprinted) {
  const std::string session = Slurp(GLIDING_SCENARIO);
  const std::size_t name = session.find("\nname = \"");
  ASSERT_NE(name, std::string::npos);
  std::string hostile = session;
  // The 9 is the length of the text searched for, so the insertion lands just behind the opening
  // quote. The doubled backslashes put TOML escapes in the file, not raw control bytes, so the
  // characters appear only once the parser has decoded the name.
  hostile.insert(name + 9, "\\u001b]0;owned\\u0007\\u001b[2J");
  // This comes after the insertion because it can change the text's length, and the offset in name
  // was taken from the unchanged session.
  hostile = std::regex_replace(hostile, std::regex("\nfolder = \"[^\"]*\""),
                               "\nfolder = \"" + std::string(SIMHOST_SESSION_DIR) + "\"");
  Write("hostile.toml", hostile);
  const Outcome o = Simhost("run --duration 1 --output out hostile.toml");
  EXPECT_EQ(o.status, 2) << o.err;
  // regex_match has to cover the whole error output, so any echo of the name would fail it. The
  // line number is left open, so the shipped scenario can gain or lose lines.
  EXPECT_TRUE(std::regex_match(o.err, std::regex("simhost: bad scenario: hostile.toml:[0-9]+: name: holds the control "
                                                 "character U\\+001B; names and labels may not\n")))
      << o.err;
  // The refusal has to come before simhost creates its output folder.
  EXPECT_FALSE(fs::exists(Path() / "out"));
}

}  // namespace
