// Failures injected into simhost running inside a test process: the n-th
// heap allocation made outside plug-in code throws std::bad_alloc, and the
// n-th write or close of an output file fails with an errno. Linking
// injected_faults.cpp replaces the process's operator new and simhost's file
// calls (tools/simhost/output/file_calls.h). Nothing here allocates while a
// plan is armed, so the counting itself never perturbs what it counts.
#pragma once

#include <string>
#include <vector>

namespace testing_support::injected {

enum class Mode {
  kOnce,        // only the armed call fails
  kFromThenOn,  // the armed call and every later one fail
};

enum class FileCall { kWrite, kClose };

// Starts counting every allocation and file call from zero, failing none.
// The stack of the call that fails goes to `whereFd`, if it is not -1.
void Start(int whereFd);
// Then fails allocation number `call` (from 1) made outside plug-in code.
void FailAllocation(long call, Mode mode);
// Or fails call number `call` (from 1) of `kind` on the output file whose
// partial file is `partial` (".<name>.part" beside it), setting `error`.
void FailFile(const std::string& partial, FileCall kind, long call, int error);
// Stops failing and counting; what was counted stays readable.
void Stop();

long Allocations();      // counted while armed
bool AllocationFailed(); // the armed allocation was reached

struct FileCounts {
  std::string partial;  // as simhost created it, less the run's identity: ".<name>.part"
  long writes = 0;
  long closes = 0;
};
// Every partial file created while armed, in creation order.
std::vector<FileCounts> Files();
bool FileFailed();  // the armed file call was reached

}  // namespace testing_support::injected
