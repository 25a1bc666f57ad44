// A swept setting checked as `run --set` checks it, so that a sweep refuses a
// mistake before anything flies.
#pragma once

#include <string>

namespace simhost::sweep {

// Throws SweepError, saying what is wrong and which keys there are.
void CheckSetting(const std::string& key, const std::string& value);

}  // namespace simhost::sweep
