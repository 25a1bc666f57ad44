// The folder a flight's output goes to. simhost replaces only what it made
// there: a marker file in the folder lists the entries it wrote, and an entry
// of the same name that the marker does not list is the user's and stops the
// run before anything is touched. The output folder and the scenario's host
// folder must not overlap, since the copy of one goes into the other.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace simhost::output {

// The marker's name, in the output folder and in the host-folder copy.
inline constexpr const char* kMarkerName = ".simhost";

class OutputFolder {
 public:
  // Checks that `folder` and `hostFolder` do not overlap once links are
  // resolved and that every entry of `entries` that exists in `folder` is
  // simhost's; then makes the folder if need be and lists the entries in its
  // marker. Throws OutputError; nothing is touched when it does.
  OutputFolder(const std::filesystem::path& folder, const std::filesystem::path& hostFolder,
               const std::vector<std::string>& entries);

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::string& entry) const { return path_ / entry; }

  // Removes a file entry left by an earlier run (one this run does not write).
  void RemoveFile(const std::string& entry) const;
  // Makes the entry an empty folder of simhost's, with its own marker, after
  // clearing an earlier run's. Throws OutputError.
  std::filesystem::path FreshFolder(const std::string& entry) const;

 private:
  std::filesystem::path path_;
};

}  // namespace simhost::output
