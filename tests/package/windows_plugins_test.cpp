// The cross-built Windows plug-ins are what the host's platform loads: 32-bit
// i386 DLLs exporting exactly the five entry points under their plain names,
// needing no compiler runtime DLL beside them, lean and stripped, with their
// debug information in a file of their own, and saying in their version
// resource which plug-in and which release they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tools/pe/pe_image.h"

namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

TEST(WindowsPlugins, AreI386DllsExportingFiveEntryPointsImportingOnlySystemDlls) {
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
    const std::vector<std::string> system = {"kernel32.dll", "msvcrt.dll", "user32.dll"};
    for (const std::string& dll : imports)
      EXPECT_NE(std::find(system.begin(), system.end(), dll), system.end()) << name << " imports " << dll;
  }
}

TEST(WindowsPlugins, AreStrippedAndLeanWithTheirDebugInformationBeside) {
  // The C++ runtime is linked in, but not its streams, locales or demangler:
  // what remains beside the plug-in's own code is the exception unwinder and
  // the C library's number formatting, about 50 KB of each.
  const struct {
    const char* name;
    std::uintmax_t limit;
  } plugins[] = {{"vexilo", 100'000}, {"thermara", 128'000}, {"towlane", 128'000}, {"nimbra", 200'000}};
  for (const auto& plugin : plugins) {
    const std::string path = std::string(GLIDING_WINDOWS_PLUGIN_DIR) + "/" + plugin.name + ".dll";
    EXPECT_LT(std::filesystem::file_size(path), plugin.limit) << plugin.name;
    const pe::ReadResult read = pe::ReadImageFile(path);
    ASSERT_TRUE(read.ok()) << plugin.name << ": " << read.error;
    for (const std::string& section : read.image.sections) {
      EXPECT_FALSE(section.starts_with(".debug") || section.starts_with("/")) << plugin.name << " keeps " << section;
    }
    const auto& sections = read.image.sections;
    EXPECT_NE(std::find(sections.begin(), sections.end(), ".gnu_debuglink"), sections.end()) << plugin.name;
    EXPECT_GT(std::filesystem::file_size(path + ".debug"), std::filesystem::file_size(path)) << plugin.name;
  }
}

// "1.0" as the resource's four numbers, the missing ones zero.
std::array<std::uint16_t, 4> VersionNumbers(const std::string& text) {
  std::array<std::uint16_t, 4> numbers{};
  std::istringstream parts(text);
  std::string part;
  for (std::size_t i = 0; i < numbers.size() && std::getline(parts, part, '.'); ++i)
    numbers[i] = std::uint16_t(std::stoul(part));
  return numbers;
}

TEST(WindowsPlugins, CarryTheProjectsVersionTheirNameAndTheirDescription) {
  const struct {
    const char* name;
    const char* description;
  } plugins[] = {
      {"nimbra", "nimbra: weather that follows the time of day"},
      {"thermara", "thermara: thermals to climb in"},
      {"towlane", "towlane: aerotow behind an AI tow aircraft"},
      {"vexilo", "vexilo: lively variometer needle"},
  };
  const std::array<std::uint16_t, 4> numbers = VersionNumbers(GLIDING_VERSION);
  for (const auto& plugin : plugins) {
    const std::string file = std::string(plugin.name) + ".dll";
    const pe::ReadResult read = pe::ReadImageFile(std::string(GLIDING_WINDOWS_PLUGIN_DIR) + "/" + file);
    ASSERT_TRUE(read.ok()) << plugin.name << ": " << read.error;
    ASSERT_TRUE(read.image.version) << plugin.name << " has no version resource";
    const pe::VersionInfo& version = *read.image.version;
    EXPECT_EQ(version.fileVersion, numbers) << plugin.name;
    EXPECT_EQ(version.productVersion, numbers) << plugin.name;
    const std::map<std::string, std::string> expected = {
        {"FileDescription", plugin.description}, {"FileVersion", GLIDING_VERSION},
        {"InternalName", plugin.name},           {"OriginalFilename", file},
        {"ProductName", "Gliding add-on"},       {"ProductVersion", GLIDING_VERSION},
    };
    EXPECT_EQ(version.strings, expected) << plugin.name;
  }
}

}  // namespace
