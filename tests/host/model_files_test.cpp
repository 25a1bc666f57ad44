/*
 * Checks how a model name becomes a file name and how an object definition is completed from that
 * file, found through the current directory.
 */
#include "host/files/model_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/host_fixture.h"

namespace host::files {
namespace {

TEST(ModelFilePath, PlainStemsOnly) {
  EXPECT_EQ(ModelFilePath("thermal_cloud"), "thermal_cloud.boy");
  for (const char* name : {"", "a/b", "a\\b", "c:x", "..", "../x"}) EXPECT_FALSE(ModelFilePath(name)) << name;
}

TEST(WithModelFile, FillsOnlyWhatTheDefinitionLeavesOut) {
  testing_support::ScratchFolder folder;
  const std::filesystem::path previous = std::filesystem::current_path();
  // The model files are named by relative paths, so the working directory moves here and is put
  // back before the scratch folder goes out of scope.
  std::filesystem::current_path(folder.Path());
  testing_support::WriteFile("Mk.boy", "<bgno>\n<modl>\nmk\n<size>\n0.5\n<rest>\n3\n<endo>\n");
  // With no <modl> and no <endo> this text is malformed, so its size of 0.5 must not reach a
  // definition.
  testing_support::WriteFile("bad.boy", "<bgno>\n<size>\n0.5\n");

  ObjectDefinition marker;
  marker.model = "mk";  // matched whatever its case
  const ObjectDefinition filled = WithModelFile(marker);
  EXPECT_EQ(filled.size, 0.5);
  EXPECT_EQ(filled.restHeight, 3.0);

  ObjectDefinition own = marker;
  // A height already set beats the file's 3, while the missing size is still filled in.
  own.restHeight = 1.0;
  EXPECT_EQ(WithModelFile(own).restHeight, 1.0);
  EXPECT_EQ(WithModelFile(own).size, 0.5);

  for (const char* model : {"missing", "bad"}) {
    ObjectDefinition none;
    none.model = model;
    EXPECT_FALSE(WithModelFile(none).size) << model;
    EXPECT_FALSE(WithModelFile(none).restHeight) << model;
  }
  std::filesystem::current_path(previous);
}

}  // namespace
}  // namespace host::files
