// simhost's command line, parsed in-process: what its bounds let through and
// what they refuse before the parser sees it.
#include <gtest/gtest.h>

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

}  // namespace
