#include <sstream>
#include <string>
#include <vector>

#include "tests/fuzz/entries.h"
#include "tests/fuzz/memory_folder.h"
#include "tools/simhost/command/command_line.h"
#include "tools/simhost/scenario/scenario_file.h"

namespace fuzz_entry {

std::string Scenario(std::string_view input) {
  // Laid out as the shipped scenarios are: the file in scenarios/, the host
  // folder it names beside it, in memory so that no input touches the disk.
  static constexpr char kFile[] = "scenarios/fuzzed.toml";
  MemoryFolder files;
  files.MakeFolder("addon/data");
  files.MakeFolder("addon/modules/pc");
  files.Put(kFile, input);
  try {
    simhost::scenario::ReadScenario(kFile);
  } catch (const simhost::scenario::ScenarioError& e) {
    // Any other exception escapes, and the fuzzer counts it a crash.
    if (std::string_view(e.what()).find(kFile) == std::string_view::npos)
      return std::string("an error that does not name the file: ") + e.what();
  }
  return {};
}

std::string CommandLine(std::string_view input) {
  std::vector<std::string> arguments{"simhost"};
  for (std::size_t start = 0; start <= input.size();) {
    std::size_t end = input.find_first_of(std::string_view("\0\n", 2), start);
    if (end == std::string_view::npos) end = input.size();
    arguments.emplace_back(input.substr(start, end - start));
    start = end + 1;
  }
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  simhost::command::CommandLine line;
  try {
    line.Parse(int(arguments.size()), argv.data());
  } catch (const CLI::ParseError& e) {
    // What simhost prints for it: the help, or the mistake and a hint.
    std::ostringstream out, err;
    line.app.exit(e, out, err);
  }
  return {};
}

}  // namespace fuzz_entry
