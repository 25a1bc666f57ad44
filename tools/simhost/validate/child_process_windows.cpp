#include <windows.h>

#include <chrono>
#include <exception>
#include <string>

#include "tools/simhost/validate/child_process.h"

namespace simhost::validate {

namespace fs = std::filesystem;

Outcome InChild(double, const std::function<void(std::vector<std::string>&)>& body) {
  Outcome o;
  const auto start = std::chrono::steady_clock::now();
  try {
    body(o.lines);
  } catch (const std::exception& e) {
    o.lines.push_back(std::string("the test stopped: ") + e.what());
  }
  o.finished = true;
  o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return o;
}

SharedProgress::SharedProgress() : progress_(new Progress{}) {}

SharedProgress::~SharedProgress() { delete progress_; }

Scratch::Scratch() {
  const fs::path base = fs::temp_directory_path();
  const std::string prefix = "simhost-validate-" + std::to_string(GetCurrentProcessId()) + "-";
  for (unsigned n = 0;; ++n) {
    path_ = base / (prefix + std::to_string(n));
    if (fs::create_directory(path_)) return;  // throws when the folder cannot be made at all
  }
}

Scratch::~Scratch() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

}  // namespace simhost::validate
