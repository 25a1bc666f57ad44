// A host folder held in memory, for a fuzz target that flies a plug-in once
// per input: while a MemoryFolder lives, every relative path the program or a
// loaded library names (the host's current folder is the host folder) is
// looked up here rather than on the disk. The C library's calls the host and
// the plug-ins make on such paths are defined by this program and exported:
// fopen and fopen64 (reading, writing, appending), remove, stat, open and
// open64 (reading only) with read, fstat and close on what they open,
// opendir, readdir and closedir. An absolute path, or
// any path while no MemoryFolder lives, goes to the real call.
#pragma once

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz_entry {

class MemoryFolder {
 public:
  // Holds the root folder only. At most one lives at a time.
  MemoryFolder();
  ~MemoryFolder();
  MemoryFolder(const MemoryFolder&) = delete;
  MemoryFolder& operator=(const MemoryFolder&) = delete;

  // Forgets every file and folder but the root.
  void Clear();
  // `path` is relative, with '/' between its parts; its folders are made.
  void MakeFolder(std::string_view path);
  void Put(std::string_view path, std::string_view text);
  // The names of the files and folders directly in `folder` ("" the root).
  std::vector<std::string> Names(std::string_view folder) const;

  // What the interposed calls use; `path` is as the caller gave it.
  struct File {
    std::string text;  // a stream open for writing puts its text here when closed
  };
  static MemoryFolder* Current();
  // The path inside the folder ("" the root), or false for one it does not hold
  // the place of (an absolute path); false also for one that climbs out of it.
  static bool Inside(const char* path, std::string* inside);
  bool IsFolder(const std::string& inside) const { return folders_.count(inside) != 0; }
  File* Find(const std::string& inside);
  // Null with errno set when the folder it would be in does not exist.
  File* Create(const std::string& inside);
  bool Remove(const std::string& inside);

 private:
  std::map<std::string, File> files_;
  std::set<std::string> folders_;
};

}  // namespace fuzz_entry
