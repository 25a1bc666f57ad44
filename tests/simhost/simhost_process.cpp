/*
 * Runs the simhost program through the shell in a scratch folder and collects what it leaves for
 * the tests to check. Write, CopyOfAddon and SessionIn lay out the input under Path(); Simhost
 * then runs there and returns the exit status and both output streams. Slurp reads files whole,
 * and Fingerprint maps a folder's contents so that two states can be compared.
 */
#include "tests/simhost/simhost_process.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

namespace testing_support {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& path) {
  // A file that cannot be opened reads as "".
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::map<std::string, std::string> Fingerprint(const fs::path& folder) {
  std::map<std::string, std::string> seen;
  std::error_code error;
  // With the error code, a missing folder gives an empty map and no exception.
  for (auto it = fs::recursive_directory_iterator(folder, error); it != fs::recursive_directory_iterator();
       it.increment(error)) {
    const fs::path relative = fs::relative(it->path(), folder);
    // Links are tested first because is_regular_file follows them.
    if (it->is_symlink()) {
      seen[relative.string()] = "-> " + fs::read_symlink(it->path()).string();
    } else if (it->is_regular_file()) {
      seen[relative.string()] = Slurp(it->path());
    } else {
      seen[relative.string()] = "(folder)";
    }
  }
  return seen;
}

std::vector<std::string> PartialFiles(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& [name, content] : Fingerprint(folder)) {
    if (name.ends_with(".part")) found.push_back(name);
  }
  return found;
}

Outcome SimhostRun::Simhost(const std::string& arguments, const std::string& prefix) const {
  const fs::path out = streams_.Path() / "stdout.txt", err = streams_.Path() / "stderr.txt";
  // The arguments go in unquoted, so the shell splits them and callers quote where needed.
  const std::string command = "cd '" + Path().string() + "' && " + prefix + " '" SIMHOST_PATH "' " + arguments + " >'" +
                              out.string() + "' 2>'" + err.string() + "'";
  const int raw = std::system(command.c_str());
  Outcome o;
  // Death by a signal is reported as shells do: signal 11 gives 139.
  o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  o.out = Slurp(out);
  o.err = Slurp(err);
  return o;
}

fs::path SimhostRun::Write(const std::string& name, const std::string& text) const {
  const fs::path path = Path() / name;
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

fs::path SimhostRun::CopyOfAddon(const std::string& name) const {
  fs::copy(SIMHOST_SESSION_DIR, Path() / name, fs::copy_options::recursive);
  return Path() / name;
}

fs::path SimhostRun::SessionIn(const std::string& name, const fs::path& hostFolder, const std::string& extra) const {
  const std::string session = Slurp(GLIDING_SCENARIO);
  const std::string moved =
      std::regex_replace(session, std::regex("\nfolder = \"[^\"]*\""), "\nfolder = \"" + hostFolder.string() + "\"");
  return Write(name, moved + extra);
}

}  // namespace testing_support
