// The folder a flight's output goes to. simhost replaces only what it made
// there: a marker file in the folder lists the entries it wrote, and an entry
// of the same name that the marker does not list is the user's and stops the
// run before anything is touched. The output folder and the scenario's host
// folder must not overlap, since the copy of one goes into the other; nor may
// the output go into the plug-ins' folder. Folders are compared as the system
// sees them (a bind mount, a link or another spelling of one folder is that
// folder). One run at a time: the folder is locked while the object lives.
#pragma once

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tools/simhost/output/folder_lock.h"

namespace simhost::output {

// The marker's name, in the output folder and in the host-folder copy.
inline constexpr const char* kMarkerName = ".simhost";

class OutputFolder {
 public:
  // Checks that `folder` and `hostFolder` do not overlap, that `folder` is
  // not in `pluginFolder` (when given), and that every entry of `entries`
  // that exists in `folder` is simhost's; then makes the folder if need be,
  // locks it, removes the files among `entries` an earlier run left (so that
  // every file there is this run's), and lists the entries in its marker
  // with this run's identity. Throws OutputError, when another run holds the
  // folder too; nothing is touched when it does, but for the lock's empty
  // file.
  OutputFolder(const std::filesystem::path& folder, const std::filesystem::path& hostFolder,
               const std::vector<std::string>& entries, const std::filesystem::path& pluginFolder = {});

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::string& entry) const { return path_ / entry; }

  // Makes the entry an empty folder of simhost's, with its own marker, after
  // clearing an earlier run's. Throws OutputError.
  std::filesystem::path FreshFolder(const std::string& entry) const;

 private:
  std::filesystem::path path_;
  std::unique_ptr<FolderLock> lock_;
};

// Locks a folder simhost made earlier (a sweep's, to gather it again) and
// claims `entries` in it as the constructor does, without removing what an
// earlier run left: the lock, or OutputError.
std::unique_ptr<FolderLock> LockFolder(const std::filesystem::path& folder, const std::vector<std::string>& entries);

}  // namespace simhost::output
