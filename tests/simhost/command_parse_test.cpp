// simhost's command line, parsed in-process: what its bounds let through and
// what they refuse before the parser sees it.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tools/simhost/command/command_line.h"

namespace {

using simhost::command::CommandLine;

// The parser's complaint, empty when the arguments parse.
std::string Refusal(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "simhost");
  std::vector<const char*> argv;
  for (const std::string& a : arguments) argv.push_back(a.c_str());
  CommandLine line;
  try {
    line.Parse(int(argv.size()), argv.data());
  } catch (const CLI::ParseError& e) {
    return e.what();
  }
  return {};
}

std::vector<std::string> RunWith(std::vector<std::string> more) {
  more.insert(more.begin(), "run");
  return more;
}

TEST(CommandLineBounds, RefusesWhatNoUseNeedsAndTakesEverythingUpToIt) {
  const std::string longest(CommandLine::kMaxArgumentLength, 'x');
  const std::string bundle = "-" + std::string(CommandLine::kMaxBundle, 'q');
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    const char* refusal;  // "" when it parses
  };
  const Case cases[] = {
      {"arguments at the bound", RunWith(std::vector<std::string>(CommandLine::kMaxArguments - 1, "-q")), ""},
      {"one argument more", RunWith(std::vector<std::string>(CommandLine::kMaxArguments, "-q")), "more than 1000 arguments"},
      {"the longest argument", RunWith({"-o", longest}), ""},
      {"one character longer", RunWith({"-o", longest + "x"}), "argument 3 is longer than 4096 characters"},
      {"the largest bundle of flags", RunWith({bundle}), ""},
      {"one flag more", RunWith({bundle + "q"}), "argument 2: more than 16 short options in one"},
      {"flags of both kinds", {"validate", "-" + std::string(CommandLine::kMaxBundle + 1, 'v'), "p"}, "more than 16"},
      {"a long value after a short option", RunWith({"-o" + std::string(100, 'q')}), ""},
      {"flags, then an option's value", RunWith({"-qqo" + std::string(100, 'q')}), ""},
  };
  for (const Case& c : cases) {
    const std::string refusal = Refusal(c.arguments);
    if (*c.refusal == '\0') {
      EXPECT_EQ(refusal, "") << c.what;
    } else {
      EXPECT_NE(refusal.find(c.refusal), std::string::npos) << c.what << ": " << refusal;
    }
  }
}

// The JSON goes to standard output alone: only "-" is taken, and never with
// the meter's lines beside it.
TEST(CommandLineBounds, TheSummaryAsJson) {
  EXPECT_EQ(Refusal(RunWith({"--summary-json", "-"})), "");
  EXPECT_NE(Refusal(RunWith({"--summary-json", "out.json"})), "");
  EXPECT_NE(Refusal(RunWith({"--summary-json", "-", "--meter"})).find("excludes"), std::string::npos);
}

// A duration as a user writes it, in seconds; every other text is refused
// with the forms it takes.
TEST(CommandLineDurations, TakeSecondsMinutesAndHoursAndRefuseTheRest) {
  struct Case {
    const char* given;
    double seconds;  // negative: refused
  };
  const Case cases[] = {
      // Each unit, a bare number, a fraction, a space before the unit, and
      // the longest flight there is.
      {"90s", 90}, {"30min", 1800}, {"10m", 600}, {"1h", 3600}, {"1800", 1800}, {"1.5h", 5400}, {"2 min", 120},
      {"0", 0}, {"0.5s", 0.5}, {"16666h", 5.99976e7},
      // No number, a unit there is not (days, months), a number after the
      // unit, nothing, not a number, and too long.
      {"soon", -1}, {"10x", -1}, {"2d", -1}, {"10M", -1}, {"h", -1}, {"10h5", -1}, {"10 m s", -1}, {"", -1},
      {"nan", -1}, {"inf", -1}, {"1e9", -1}, {"16667h", -1},
  };
  for (const Case& c : cases) {
    CommandLine line;
    const char* argv[] = {"simhost", "run", "--duration", c.given};
    std::string refusal;
    try {
      line.Parse(4, argv);
    } catch (const CLI::ParseError& e) {
      refusal = e.what();
    }
    if (c.seconds < 0) {
      EXPECT_NE(refusal.find("--duration: '" + std::string(c.given) + "'"), std::string::npos) << c.given << ": " << refusal;
    } else {
      EXPECT_EQ(refusal, "") << c.given;
      EXPECT_DOUBLE_EQ(line.run.durationSeconds, c.seconds) << c.given;
    }
  }
}

// Each command's help ends with every exit status the command answers, and
// where the manual is.
TEST(CommandLineHelp, EachCommandListsItsExitStatusAndTheManual) {
  CommandLine line;
  const struct {
    CLI::App* command;
    std::vector<std::string> codes;
  } commands[] = {
      {line.runCommand, {"0", "1", "2", "128+N"}},
      {line.validateCommand, {"0", "1", "2", "3"}},
      {line.sweepCommand, {"0", "1", "2", "128+N"}},
  };
  for (const auto& c : commands) {
    const std::string help = c.command->help();
    const std::size_t block = help.find("\nExit status:\n");
    ASSERT_NE(block, std::string::npos) << help;
    std::vector<std::string> listed;
    const std::regex code("\n  ([0-9+N]+) +\\S");
    for (std::sregex_iterator m(help.begin() + long(block), help.end(), code), end; m != end; ++m) {
      listed.push_back((*m)[1]);
    }
    EXPECT_EQ(listed, c.codes) << help;
    EXPECT_NE(help.find("docs/simhost.md"), std::string::npos) << help;
    EXPECT_NE(help.find("man simhost"), std::string::npos) << help;
    for (std::size_t start = 0, end; start < help.size(); start = end + 1) {
      end = std::min(help.find('\n', start), help.size());
      EXPECT_LE(end - start, 80u) << c.command->get_name() << ": " << help.substr(start, end - start);
    }
  }
}

}  // namespace
