// simhost's program run in a child of the test process, with failures
// injected into it (injected_faults.h): its exit status or the signal that
// ended it, what it printed, and what it counted.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tests/simhost/injected_faults.h"

namespace testing_support {

struct ForkedRun {
  int status = -1;  // the exit status, or -1 when a signal ended the run
  int signal = 0;
  std::string out;
  std::string err;
  std::string where;  // the stack of the failed call, as addresses in the test binary and libraries
  long allocations = 0;  // made outside plug-in code
  bool allocationFailed = false;
  std::vector<injected::FileCounts> files;
  bool fileFailed = false;
};

// A stack from ForkedRun::where with file and line for each of its frames
// that addr2line can place, up to the test's own frames.
std::string Symbolised(const std::string& where);

// Runs simhost::Main("simhost", arguments...) in a child process. `fail`
// runs in the child just after injected::Start(), to name the failure.
// `streams` is a folder for what the child prints.
ForkedRun RunForked(const std::vector<std::string>& arguments, const std::function<void()>& fail,
                    const std::string& streams);

}  // namespace testing_support
