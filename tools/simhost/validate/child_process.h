// Runs a piece of the validator apart from simhost, so that a plug-in that
// crashes or hangs fails its test instead of ending the run; and the scratch
// folders and shared progress record the pieces use.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tools/simhost/validate/plugin_tests.h"

namespace simhost::validate {

// How a child process ended.
struct Outcome {
  std::vector<std::string> lines;  // what it reported, in order
  bool finished = false;           // it reported to the end
  bool timedOut = false;
  int signal = 0;  // the signal that ended it, or 0
  int exitStatus = 0;
  double seconds = 0.0;
};

// Runs `body` in a child process that reports lines back; kills it at the
// time limit. Where the platform cannot fork (Windows), `body` runs in this
// process: a crash ends simhost, and the time limit is not enforced.
Outcome InChild(double timeLimitSeconds, const std::function<void(std::vector<std::string>&)>& body);

// A progress record that a child's writes reach (shared memory where there
// are children).
class SharedProgress {
 public:
  SharedProgress();
  ~SharedProgress();
  SharedProgress(const SharedProgress&) = delete;
  SharedProgress& operator=(const SharedProgress&) = delete;
  Progress* get() const { return progress_; }

 private:
  Progress* progress_;
};

// A fresh folder under the system's temporary folder, removed with it.
class Scratch {
 public:
  Scratch();
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace simhost::validate
