/*
 * Gives each test its own host in its own temporary folder, and turns the breaches in the host's
 * ledger into test failures. The fixture makes the folder first, since the host is built from its
 * path; tests then load plug-ins by path, and TearDown unloads them before it looks at the ledger.
 */
#include "tests/support/host_fixture.h"

#include <cstdlib>
#include <fstream>
#include <string>

#include "host/platform/library.h"
#include "host/platform/scratch_folder.h"

namespace testing_support {

std::set<int> FilledSlots(const host::Plugin& plugin) {
  std::set<int> filled;
  for (int s = 0; s < frame::kCallbackTableSlots; ++s) {
    if (plugin.callbackTable[std::size_t(s)] != nullptr) filled.insert(s);
  }
  return filled;
}

// GLIDING_PLUGIN_DIR in the environment names another folder of the same
// plug-ins, such as an unpacked archive.
std::string PluginPath(const std::string& name) {
  // An empty variable counts as unset.
  const char* folder = std::getenv("GLIDING_PLUGIN_DIR");
  return std::string(folder != nullptr && *folder != '\0' ? folder : GLIDING_PLUGIN_DIR) + "/" + name +
         host::platform::kLibrarySuffix;
}
std::string TestPluginPath(const std::string& name) {
  return std::string(GLIDING_TEST_PLUGIN_DIR) + "/" + name + host::platform::kLibrarySuffix;
}

ScratchFolder::ScratchFolder() : path_(host::platform::MakeScratchFolder("gliding-test-")) {}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // The error_code overload reports failure without throwing, which a destructor must not do.
  std::filesystem::remove_all(path_, ignored);
}

void WriteFile(const std::filesystem::path& relative, const std::string& text) {
  if (relative.has_parent_path()) std::filesystem::create_directories(relative.parent_path());
  std::ofstream(relative, std::ios::binary) << text;
}

HostTest::HostTest() : host_(std::make_unique<host::Host>(scratch_.Path().string())) {
  probe_.path = "probe";
  probe_.referenceNumber = 99;
}

// probe_ is declared after host_ and would be destroyed first; the reset makes the host go while
// probe_ still exists.
HostTest::~HostTest() { host_.reset(); }

void HostTest::TearDown() {
  // Unloading comes first so that breaches recorded during it count too.
  host_->Unload();
  if (!breachesExpected_) ExpectNoBreaches();
}

host::Plugin& HostTest::Load(const std::string& name) { return LoadPath(PluginPath(name)); }

host::Plugin& HostTest::LoadPath(const std::string& path) {
  std::string error;
  host::Plugin* plugin = host_->Load(path, &error);
  // A reference cannot stand for a failed load, so the host's error text is thrown.
  if (plugin == nullptr) throw std::runtime_error(error);
  return *plugin;
}

void HostTest::ExpectNoBreaches() const {
  for (const std::string& breach : host_->ledger.breaches) ADD_FAILURE() << "breach: " << breach;
}

}  // namespace testing_support
