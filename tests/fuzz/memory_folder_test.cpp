// The memory folder stands in for the disk under the thermal and scenario
// targets: a file written through it must read back through the calls the
// host and the plug-ins use, or those targets would fly without their files.
#include "tests/fuzz/memory_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using fuzz_entry::MemoryFolder;

// Takes the size from fstat and expects one read to deliver all of it, which the memory reader
// does; a real file could return less. The extra one-byte read proves that the size and the
// content end together.
std::string ReadThroughDescriptor(const char* path) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "(cannot open)";
  struct stat status {};
  EXPECT_EQ(fstat(fd, &status), 0);
  std::string text(std::size_t(status.st_size), '\0');
  EXPECT_EQ(read(fd, text.data(), text.size()), ssize_t(text.size()));
  char more;
  EXPECT_EQ(read(fd, &more, 1), 0);
  EXPECT_EQ(close(fd), 0);
  return text;
}

std::vector<std::string> Listing(const char* path) {
  std::vector<std::string> names;
  DIR* listing = opendir(path);
  // A visible marker keeps a failed opendir distinct from an empty folder, which still lists "."
  // and "..".
  if (listing == nullptr) return {"(cannot list)"};
  while (const dirent* entry = readdir(listing)) names.emplace_back(entry->d_name);
  closedir(listing);
  return names;
}

TEST(MemoryFolder, WhatIsWrittenReadsBackThroughEveryCall) {
  MemoryFolder folder;
  folder.MakeFolder("data");
  folder.Put("modules/pc/Settings.txt", "kept");

  // The doubled slash here and the leading "./" below send the two opens through the tidying in
  // Inside, and both must reach the same file.
  std::FILE* out = std::fopen("data//marker.txt", "w");
  ASSERT_NE(out, nullptr);
  std::fprintf(out, "%s\n%d\n", "<bgno>", 42);
  std::fclose(out);
  // Append has to keep the first two lines, although opening empties the stored file.
  out = std::fopen("./data/marker.txt", "a");
  ASSERT_NE(out, nullptr);
  std::fputs("more\n", out);
  std::fclose(out);

  EXPECT_EQ(ReadThroughDescriptor("data/marker.txt"), "<bgno>\n42\nmore\n");
  EXPECT_EQ(ReadThroughDescriptor("modules/pc/../pc/Settings.txt"), "kept");
  struct stat status {};
  ASSERT_EQ(stat("data/marker.txt", &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
  // 7 bytes for "<bgno>\n", 3 for "42\n" and 5 for "more\n".
  EXPECT_EQ(status.st_size, 15);
  ASSERT_EQ(stat("modules", &status), 0);
  EXPECT_TRUE(S_ISDIR(status.st_mode));
  EXPECT_EQ(Listing("data"), (std::vector<std::string>{".", "..", "marker.txt"}));
  // The empty path names the root here. "modules/pc" is absent because a listing shows direct
  // entries, and "modules" exists because Put made it.
  EXPECT_EQ(Listing(""), (std::vector<std::string>{".", "..", "data", "modules"}));

  EXPECT_EQ(std::remove("data/marker.txt"), 0);
  EXPECT_EQ(stat("data/marker.txt", &status), -1);
  EXPECT_EQ(errno, ENOENT);
  // The folder outlives its last file.
  EXPECT_EQ(folder.Names("data"), std::vector<std::string>{});
}

TEST(MemoryFolder, RefusesWhatTheDiskWouldAndLeavesTheDiskAlone) {
  MemoryFolder folder;
  // Writing does not make missing folders; Put would.
  EXPECT_EQ(std::fopen("nowhere/file.txt", "w"), nullptr);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(std::fopen("missing.txt", "r"), nullptr);
  EXPECT_EQ(errno, ENOENT);
  // The path climbs out of the root, so it must fail in memory rather than fall through to the
  // real parent folder.
  EXPECT_EQ(open("../outside.txt", O_RDONLY), -1);
  // The plug-ins' writes go through fopen, so a writing open is refused.
  EXPECT_EQ(open("file.txt", O_WRONLY | O_CREAT, 0644), -1);
  EXPECT_EQ(errno, EROFS);
  EXPECT_EQ(std::remove("missing.txt"), -1);
  // An absolute path is the disk's.
  struct stat status {};
  ASSERT_EQ(stat("/", &status), 0);
  EXPECT_TRUE(S_ISDIR(status.st_mode));
}

}  // namespace
