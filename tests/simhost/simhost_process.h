// simhost run as a user runs it, in a process of its own: its exit status,
// what it printed, and the files it left in a scratch folder.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/host_fixture.h"

namespace testing_support {

struct Outcome {
  int status = -1;  // the exit status; 128 + n when signal n ended it
  std::string out;
  std::string err;
};

std::string Slurp(const std::filesystem::path& path);

// Every file and link below `folder` with its content or target, so a test
// can tell that nothing in it changed.
std::map<std::string, std::string> Fingerprint(const std::filesystem::path& folder);

// The partial files (".NAME.<run id>.part") anywhere below `folder`.
std::vector<std::string> PartialFiles(const std::filesystem::path& folder);

class SimhostRun {
 public:
  // Runs simhost with `arguments` (a shell fragment, quoted where needed) in
  // the scratch folder. `prefix` comes just before the program: "ulimit -f 9;"
  // or "timeout 2", say.
  Outcome Simhost(const std::string& arguments, const std::string& prefix = "") const;
  // Writes a file in the scratch folder.
  std::filesystem::path Write(const std::string& name, const std::string& text) const;
  // A copy of the shipped host folder at `name`, a user's own.
  std::filesystem::path CopyOfAddon(const std::string& name) const;
  // The default session with its host folder set to `hostFolder`, written at `name`.
  std::filesystem::path SessionIn(const std::string& name, const std::filesystem::path& hostFolder,
                                  const std::string& extra = "") const;
  const std::filesystem::path& Path() const { return scratch_.Path(); }

 private:
  ScratchFolder scratch_;
  ScratchFolder streams_;  // what simhost printed, apart from the files it works on
};

}  // namespace testing_support
