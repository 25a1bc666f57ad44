#include "tools/simhost/output/output_folder.h"

#include <algorithm>
#include <sstream>
#include <system_error>

#include "host/files/input_file.h"
#include "tools/simhost/output/folder_tree.h"
#include "tools/simhost/output/output_file.h"
#include "tools/simhost/output/run_id.h"

namespace simhost::output {
namespace {

namespace fs = std::filesystem;

constexpr const char* kMarkerHeading =
    "# simhost made this folder's entries listed below and replaces them on its next run.\n";

[[noreturn]] void Refuse(const std::string& text) { throw OutputError(text); }

fs::path Resolved(const fs::path& path) {
  std::error_code error;
  fs::path resolved = fs::weakly_canonical(fs::absolute(path), error);
  if (error) Refuse(path.string() + ": " + error.message());
  return resolved;
}

bool Exists(const fs::path& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type() != fs::file_type::not_found;
}

// The entries the folder's marker lists; none when there is no marker.
std::set<std::string> Listed(const fs::path& folder) {
  const fs::path marker = folder / kMarkerName;
  std::set<std::string> listed;
  if (!Exists(marker)) return listed;
  const host::files::InputFile read = host::files::ReadInputFile(marker, 64 * 1024);
  if (!read.text) Refuse(marker.string() + ": " + read.problem);
  std::istringstream lines(*read.text);
  lines.exceptions(std::ios::badbit);  // running out of memory must not end the list early
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line[0] != '#') listed.insert(line);
  }
  return listed;
}

// The folder and each existing folder above it. Compared with
// fs::equivalent (device and inode), so that a bind mount, a link or another
// spelling of a folder on a case-blind file system is found for what it is.
std::vector<fs::path> FoldersUp(const fs::path& resolved) {
  std::vector<fs::path> chain;
  for (fs::path at = resolved;; at = at.parent_path()) {
    if (Exists(at)) chain.push_back(at);
    if (!at.has_relative_path()) break;
  }
  return chain;
}

bool Same(const fs::path& a, const fs::path& b) {
  std::error_code error;
  return fs::equivalent(a, b, error);
}

// True when the folder whose chain is `inner` is `outer` or lies inside it.
bool Within(const std::vector<fs::path>& inner, const fs::path& outer) {
  return std::any_of(inner.begin(), inner.end(), [&](const fs::path& p) { return Same(p, outer); });
}

// The entries of `entries` that `folder` holds are an earlier run's, or the
// run is refused; answers what the marker lists.
std::set<std::string> CheckedEntries(const fs::path& folder, const std::vector<std::string>& entries) {
  std::set<std::string> listed = Listed(folder);
  std::error_code error;
  for (const std::string& entry : entries) {
    const fs::path at = folder / entry;
    const fs::file_type type = fs::symlink_status(at, error).type();
    if (type == fs::file_type::not_found) continue;
    if (!listed.contains(entry)) {
      Refuse(at.string() + " was not made by simhost (" + (folder / kMarkerName).string() +
             " does not list it); move it away or choose another output folder");
    }
    // A folder is cleared whole, so it must carry a marker of its own too,
    // unless there is nothing in it to lose (a run stopped before marking it).
    if (type == fs::file_type::directory &&
        fs::symlink_status(at / kMarkerName, error).type() != fs::file_type::regular && !fs::is_empty(at, error)) {
      Refuse(at.string() + " is a folder without simhost's " + kMarkerName + " marker; move it away");
    }
  }
  return listed;
}

void WriteMarker(const fs::path& folder, const std::set<std::string>& entries) {
  WriteOutputFile(folder / kMarkerName, [&](std::ostream& out) {
    out << kMarkerHeading << "# run id " << RunId() << '\n';
    for (const std::string& e : entries) out << e << '\n';
  });
}

}  // namespace

OutputFolder::OutputFolder(const fs::path& folder, const fs::path& hostFolder, const std::vector<std::string>& entries,
                           const fs::path& pluginFolder)
    : path_(Resolved(folder)) {
  const fs::path host = Resolved(hostFolder);
  const std::vector<fs::path> outChain = FoldersUp(path_);
  if (Exists(path_) && Same(path_, host)) {
    Refuse("the output folder " + path_.string() + " is the host folder; choose another output folder");
  }
  if (Within(outChain, host)) {
    Refuse("the output folder " + path_.string() + " lies inside the host folder " + host.string() +
           "; choose an output folder outside it");
  }
  if (Exists(path_) && Within(FoldersUp(host), path_)) {
    Refuse("the host folder " + host.string() + " lies inside the output folder " + path_.string() +
           "; choose an output folder that does not hold it");
  }
  if (!pluginFolder.empty() && Within(outChain, pluginFolder)) {
    Refuse("the output folder " + path_.string() + " lies in the plug-ins' folder " + Resolved(pluginFolder).string() +
           "; choose an output folder outside it");
  }
  std::error_code error;
  const fs::file_status status = fs::status(path_, error);
  if (status.type() == fs::file_type::not_found) {
    fs::create_directories(path_, error);
    if (error) Refuse(path_.string() + ": " + error.message());
  } else if (status.type() != fs::file_type::directory) {
    Refuse("the output folder " + path_.string() + " is not a folder");
  } else {
    try {
      CheckedEntries(path_, entries);  // before the lock's file is made in a folder of the user's
    } catch (const OutputError&) {
      // A run in the folder now may have made an entry it has not yet
      // marked: that run is the reason, not the entry. Its lock's file is
      // already there, so taking the lock makes nothing new.
      if (fs::symlink_status(path_ / kLockName, error).type() == fs::file_type::regular) FolderLock held(path_);
      throw;
    }
  }
  lock_ = std::make_unique<FolderLock>(path_);
  // Again under the lock: a run that held it until now may have changed it.
  std::set<std::string> listed = CheckedEntries(path_, entries);
  for (const std::string& entry : entries) {
    if (fs::symlink_status(path_ / entry, error).type() == fs::file_type::regular) {
      fs::remove(path_ / entry, error);
      if (error) Refuse((path_ / entry).string() + ": " + error.message());
    }
  }
  listed.insert(entries.begin(), entries.end());
  WriteMarker(path_, listed);
}

fs::path OutputFolder::FreshFolder(const std::string& entry) const {
  const fs::path folder = path_ / entry;
  std::error_code error;
  const fs::file_status status = fs::symlink_status(folder, error);
  error.clear();
  if (status.type() == fs::file_type::directory) {
    // Checked when the folder was claimed: an earlier run's, marked as such
    // or empty. The marker stays to the end, so a run stopped halfway leaves
    // a folder the next one still knows as its own.
    for (const fs::path& name : EntriesOf(folder, error)) {
      if (name != kMarkerName) RemoveTree(folder / name, error);
      if (error) break;
    }
  } else if (status.type() != fs::file_type::not_found) {
    RemoveTree(folder, error);
  }
  if (!error && !fs::is_directory(folder)) fs::create_directory(folder, error);
  if (error) Refuse(folder.string() + ": " + error.message());
  if (fs::symlink_status(folder / kMarkerName, error).type() != fs::file_type::regular) WriteMarker(folder, {});
  return folder;
}

std::unique_ptr<FolderLock> LockFolder(const fs::path& folder, const std::vector<std::string>& entries) {
  const fs::path path = Resolved(folder);
  auto lock = std::make_unique<FolderLock>(path);
  std::set<std::string> listed = CheckedEntries(path, entries);
  listed.insert(entries.begin(), entries.end());
  WriteMarker(path, listed);
  return lock;
}

}  // namespace simhost::output
