/*
 * Checks that reading an input file yields either its whole text or a short reason in words, and
 * how byte counts are spelled in such reasons. The fixture gives each test a fresh folder under
 * the system's temporary directory and removes it afterwards. Write puts a file there and returns
 * its path, so its result can go straight into ReadInputFile, whose text and problem members the
 * tests then compare.
 */
#include "host/files/input_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace host::files {
namespace {

using namespace std::string_literals;

class InputFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / ("input_file_test_" + std::to_string(std::random_device()()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::filesystem::path Write(const char* name, const std::string& text) {
    // Binary mode stores the bytes as given, and the temporary stream closes at the end of this
    // statement, so the text is on disk before the path is handed back.
    std::ofstream(folder_ / name, std::ios::binary) << text;
    return folder_ / name;
  }
  std::filesystem::path folder_;
};

TEST_F(InputFiles, ReadsARegularFileWholeUpToTheLimit) {
  // The s suffix keeps the embedded NUL: 10000 + 4 = 10004 bytes, where a C string would end at
  // 10000.
  const std::string text = std::string(10000, 'x') + "\0end"s;
  // The first limit equals the file's size, so the limit itself is still allowed.
  for (const std::size_t limit : {text.size(), kInputFileLimit}) {
    const InputFile read = ReadInputFile(Write("f", text), limit);
    ASSERT_TRUE(read.text) << read.problem;
    EXPECT_EQ(*read.text, text);
  }
  const InputFile empty = ReadInputFile(Write("e", ""));
  ASSERT_TRUE(empty.text);
  EXPECT_TRUE(empty.text->empty());
}

TEST_F(InputFiles, RefusesWhatIsNotAReadableRegularFileInWords) {
  // Opening a FIFO for reading normally blocks until a writer comes, so a reader that opened it
  // before looking at its type would hang here.
  ASSERT_EQ(::mkfifo((folder_ / "fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(folder_ / "dir");
  // One byte over the limit of 100 used for it below.
  Write("big", std::string(101, 'x'));
  std::filesystem::create_symlink(folder_ / "missing", folder_ / "dangling");
  struct Case {
    std::filesystem::path path;
    std::size_t limit;
    const char* problem;
  };
  const Case cases[] = {
      {folder_ / "missing", kInputFileLimit, "does not exist"},
      {folder_ / "dangling", kInputFileLimit, "does not exist"},
      {folder_ / "big" / "below", kInputFileLimit, "does not exist"},
      {folder_ / "dir", kInputFileLimit, "is a folder"},
      {folder_ / "fifo", kInputFileLimit, "is a FIFO"},
      {"/dev/zero", kInputFileLimit, "is a device"},
      {folder_ / "big", 100, "is larger than 100 bytes"},
      {"", kInputFileLimit, "does not exist"},
  };
  for (const Case& c : cases) {
    const InputFile read = ReadInputFile(c.path, c.limit);
    EXPECT_FALSE(read.text) << c.path;
    EXPECT_EQ(read.problem, c.problem) << c.path;
  }
}

TEST(InputFileSize, LimitsInWords) {
  EXPECT_EQ(SizeInWords(kInputFileLimit), "16 MiB");
  EXPECT_EQ(SizeInWords(512 * 1024), "512 KiB");
  // 1000 is no whole number of KiB, so it stays in bytes.
  EXPECT_EQ(SizeInWords(1000), "1000 bytes");
}

}  // namespace
}  // namespace host::files
