// The cross-built Windows plug-ins are what the host's platform loads: 32-bit
// i386 DLLs exporting exactly the five entry points under their plain names,
// and needing no compiler runtime DLL beside them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "tools/pe/pe_image.h"

namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

TEST(WindowsPlugins, AreI386DllsExportingTheFiveEntryPointsAndImportingOnlySystemDlls) {
  // The export name table is sorted, so this is also its order.
  const std::vector<std::string> expected = {"DLLGetReferenceNumber", "DLLGetSDKVersion", "DLLInit", "DLLInitPrivate",
                                             "DLLKill"};
  for (const char* name : {"nimbra", "thermara", "towlane", "vexilo"}) {
    const pe::ReadResult read = pe::ReadImageFile(std::string(GLIDING_WINDOWS_PLUGIN_DIR) + "/" + name + ".dll");
    ASSERT_TRUE(read.ok()) << name << ": " << read.error;
    EXPECT_EQ(read.image.machine, pe::kMachineI386) << name;
    EXPECT_EQ(read.image.optionalMagic, pe::kOptionalMagicPe32) << name;
    EXPECT_TRUE(read.image.characteristics & pe::kCharacteristicDll) << name;
    EXPECT_EQ(read.image.exports, expected) << name;
    // The compiler's runtime DLLs (libgcc_s_*, libstdc++-*, libwinpthread-*)
    // are linked in; the system's own DLLs remain.
    std::vector<std::string> imports;
    for (const std::string& dll : read.image.imports) imports.push_back(Lower(dll));
    EXPECT_NE(std::find(imports.begin(), imports.end(), "kernel32.dll"), imports.end()) << name;
    for (const std::string& dll : imports) EXPECT_FALSE(dll.starts_with("lib")) << name << " imports " << dll;
  }
}

}  // namespace
