// What is wrong with a definition file and on which line. Filling one costs
// a fixed text and a number; it is put in words only when it is reported.
#pragma once

#include <string>

namespace host::files {

struct DefinitionProblem {
  int line = 0;           // from 1; 0 for the file as a whole (a block left open, a missing title)
  const char* what = "";  // fixed text
};

// "line 3: a value before any key", or the text alone for the whole file.
inline std::string InWords(const DefinitionProblem& problem) {
  if (problem.line <= 0) return problem.what;
  return "line " + std::to_string(problem.line) + ": " + problem.what;
}

}  // namespace host::files
