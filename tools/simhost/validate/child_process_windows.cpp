/*
 * Runs the body in the calling process: its lines go straight into the Outcome, a std::exception
 * becomes one more line, and the time limit is ignored. Progress is a plain heap object here.
 */
#include <chrono>
#include <exception>
#include <string>

#include "tools/simhost/validate/child_process.h"

namespace simhost::validate {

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

}  // namespace simhost::validate
