// The identity of one simhost process's run: sixteen hexadecimal digits,
// the same in every file it writes (summary.json, the IGC log, the folder's
// marker) and in the names of its partial files, so that the files of one
// folder can be told to come from one flight, and a partial file from
// another run is never taken for this one's.
#pragma once

#include <string>

namespace simhost::output {

// Made on the first call from the clock, the process and an address; the
// same text on every later call.
const std::string& RunId();

}  // namespace simhost::output
