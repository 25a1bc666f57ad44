/*
 * Turns a sweep's plan into shell lines, and recognises such a line later by its fixed pieces.
 */
#include "tools/simhost/sweep/jobs_file.h"

#include <ostream>

namespace simhost::sweep {

std::string ShellQuoted(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      // Closes the quotes, adds an escaped quote and reopens them, so it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

void WriteJobsFile(const Plan& plan, std::ostream& out) {
  for (const Run& run : plan.runs) {
    std::string line;
    for (const std::string& argument : RunArguments(plan, run))
      line += (line.empty() ? "" : " ") + ShellQuoted(argument);
    out << line << " > " << ShellQuoted(RunLog(plan, run).string()) << " 2>&1; echo $? > "
        << ShellQuoted(RunStatus(plan, run).string()) << '\n';
  }
}

bool IsJobsFile(std::string_view line) {
  // These pieces mirror the line WriteJobsFile builds, so a change to its format must be made here
  // too.
  return line.starts_with('\'') && line.find("' 'run' '") != std::string_view::npos &&
         line.find(" 2>&1; echo $? > '") != std::string_view::npos && line.ends_with(".status'");
}

}  // namespace simhost::sweep
