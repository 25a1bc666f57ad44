// Every plug-in library built on the frame exports the five entry points and
// nothing else.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/support/elf_exports.h"
#include "tests/support/host_fixture.h"

namespace {

TEST(PluginLibraries, ExportExactlyTheFiveEntryPoints) {
  const std::set<std::string> expected = {"DLLGetReferenceNumber", "DLLGetSDKVersion", "DLLInit", "DLLInitPrivate",
                                          "DLLKill"};
  for (const char* name : {"nimbra", "thermara", "towlane", "vexilo"}) {
    EXPECT_EQ(testing_support::ElfExports(testing_support::PluginPath(name)), expected) << name;
  }
}

}  // namespace
