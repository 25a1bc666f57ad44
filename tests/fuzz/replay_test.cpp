// Every shipped file, kept corpus input, seed and kept regression input of
// each fuzz target, through the same entry the fuzzer calls. One test per
// shipped file, seed and regression input, so a crash names the input that
// caused it; one per target's corpus, hundreds of inputs, which names each
// input on the error output before it runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/fuzz/entries.h"

namespace {

using Entry = std::string (*)(std::string_view);

struct Target {
  std::string name;
  Entry entry;
};

const Target kTargets[] = {
    {"settings_document", fuzz_entry::SettingsDocument},
    {"thermara_settings", fuzz_entry::ThermaraSettings},
    {"object_definition", fuzz_entry::ObjectDefinition},
    {"window_definition", fuzz_entry::WindowDefinition},
    {"scenario", fuzz_entry::Scenario},
    {"command_line", fuzz_entry::CommandLine},
    {"setting_files", fuzz_entry::SettingFiles},
    {"igc_log", fuzz_entry::IgcLog},
};

struct ShippedSeed {
  const char* target;
  const char* path;
};
const ShippedSeed kShipped[] = {
#include "shipped_seeds.inc"
};

struct Input {
  Entry entry;
  std::string testName;
  std::filesystem::path path;  // a file, or a folder of them
};
void PrintTo(const Input& input, std::ostream* out) { *out << input.path.string(); }

// Short, with no path in it: ctest prints every name on a line of its own.
std::string TestName(const std::string& target, const std::string& kind, const std::filesystem::path& path) {
  std::string name = target + "_" + kind + "_" + path.stem().string();
  std::replace_if(name.begin(), name.end(), [](unsigned char c) { return !std::isalnum(c); }, '_');
  return name;
}

std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> files;
  if (!std::filesystem::is_directory(dir)) return files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    // ".keep" holds an otherwise empty folder in the repository.
    if (entry.is_regular_file() && entry.path().filename().string().front() != '.') files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<Input> AllInputs() {
  std::vector<Input> inputs;
  for (const Target& target : kTargets) {
    for (const ShippedSeed& seed : kShipped) {
      if (seed.target == target.name) inputs.push_back({target.entry, TestName(target.name, "shipped", seed.path), seed.path});
    }
    const std::filesystem::path corpus = std::filesystem::path(GLIDING_FUZZ_DIR) / "corpus" / target.name;
    if (!FilesIn(corpus).empty()) inputs.push_back({target.entry, target.name + "_corpus", corpus});
    for (const char* kind : {"seed", "regression"}) {
      const std::filesystem::path dir =
          std::filesystem::path(GLIDING_FUZZ_DIR) / (kind + std::string("s")) / target.name;
      for (const auto& file : FilesIn(dir)) inputs.push_back({target.entry, TestName(target.name, kind, file), file});
    }
  }
  return inputs;
}

class Fuzz : public testing::TestWithParam<Input> {};

void ReplayFile(Entry entry, const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  ASSERT_TRUE(file) << path;
  std::ostringstream bytes;
  bytes << file.rdbuf();
  EXPECT_EQ(entry(bytes.str()), "") << path;
}

TEST_P(Fuzz, Replay) {
  if (!std::filesystem::is_directory(GetParam().path)) return ReplayFile(GetParam().entry, GetParam().path);
  for (const auto& file : FilesIn(GetParam().path)) {
    std::fprintf(stderr, "%s\n", file.string().c_str());
    ReplayFile(GetParam().entry, file);
  }
}

// No prefix: the names are long enough ("Fuzz.Replay/scenario_seed_...").
INSTANTIATE_TEST_SUITE_P(, Fuzz, testing::ValuesIn(AllInputs()),
                         [](const testing::TestParamInfo<Input>& input) { return input.param.testName; });

}  // namespace
