// A fresh host in a scratch folder for each test, the paths of the built
// plug-ins, and a way to run code as if a plug-in's callback ran it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "host/host.h"

namespace testing_support {

// "<build>/plugins/<name>.so"
std::string PluginPath(const std::string& name);
// "<build>/test-plugins/<name>.so": plug-ins made for the host's tests.
std::string TestPluginPath(const std::string& name);

// The callback table slots the plug-in's DLLInit filled.
std::set<int> FilledSlots(const host::Plugin& plugin);

// A scratch folder that removes itself.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Writes a file in the current folder (the host's), making its folders.
void WriteFile(const std::filesystem::path& relative, const std::string& text);

class HostTest : public ::testing::Test {
 protected:
  HostTest();
  ~HostTest() override;
  // Unloads everything; a breach the test did not ask for fails it, so a
  // plug-in that leaks memory or objects fails the test that caused it.
  void TearDown() override;

  // Loads "<name>.so" and fails the test when it cannot.
  host::Plugin& Load(const std::string& name);
  host::Plugin& LoadPath(const std::string& path);
  // Runs `code` with the probe plug-in as the caller, as a callback would.
  template <class Fn>
  void AsPlugin(Fn code) {
    host_->Call(probe_, code);
  }
  void ExpectNoBreaches() const;

  ScratchFolder scratch_;
  std::unique_ptr<host::Host> host_;
  host::Plugin probe_;
  bool breachesExpected_ = false;  // set by tests that provoke breaches
};

}  // namespace testing_support
