/*
 * Checks that a stream table splits text into items at whitespace and hands them out one by one as
 * ints, floats, doubles or text. A stream belongs to the record it was opened with, not to a path,
 * so two records on one file each keep their own position. Tests of paths and modes write real
 * files into a temporary working folder; tests of parsing mostly put the text straight in with
 * OpenText. Targets are preset before reads that must fail, which shows that such a read leaves
 * them alone.
 */
#include "host/files/streams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace host::files {
namespace {

// Zeroes the record, then copies both strings through "%s", so a percent sign or backslash in a
// path is taken literally and an overlong one is cut and still terminated.
frame::StreamRecord Record(const char* path, const char* mode = "rt") {
  frame::StreamRecord record{};
  std::snprintf(record.path, sizeof record.path, "%s", path);
  std::snprintf(record.mode, sizeof record.mode, "%s", mode);
  return record;
}

// Runs each test in a fresh folder of its own, as the host's folder.
class StreamFiles : public ::testing::Test {
 protected:
  // The random number in the folder's name keeps parallel runs of one test apart. The working
  // folder is saved before the switch, since TearDown has to go back to it.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = std::filesystem::temp_directory_path() /
              (std::string("streams_test_") + info->name() + "_" + std::to_string(std::random_device()()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
  }
  // Leaves the folder before deleting it: some systems refuse to remove the current folder, and
  // the next test would start in one that no longer exists.
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(folder_);
  }
  // Binary mode keeps "\r\n" as written on every platform. The temporary stream closes at the end
  // of its statement, so the text is on disk before a test opens the file.
  static void Write(const std::filesystem::path& path, const std::string& text) {
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }

  StreamTable table_;

 private:
  std::filesystem::path folder_, previous_;
};

TEST_F(StreamFiles, ReadsValuesAcrossAnyWhitespaceUntilTheEnd) {
  // Tabs, line ends, a blank line, vertical tab and form feed all separate items here, and "+3" at
  // the very end has no whitespace after it.
  Write("params.txt", "  42\t-7\r\n2.5  \n\n1e-3 name\v\f+3");
  frame::StreamRecord record = Record("params.txt");
  ASSERT_TRUE(table_.Open(&record));
  EXPECT_TRUE(table_.IsOpen(&record));
  EXPECT_EQ(table_.OpenCount(), 1u);

  std::int32_t i = 0;
  float f = 0;
  double d = 0;
  char text[16];
  EXPECT_TRUE(table_.ReadInt(&record, &i));
  EXPECT_EQ(i, 42);
  EXPECT_TRUE(table_.ReadInt(&record, &i));
  EXPECT_EQ(i, -7);
  EXPECT_TRUE(table_.ReadFloat(&record, &f));
  EXPECT_EQ(f, 2.5f);
  EXPECT_TRUE(table_.ReadDouble(&record, &d));
  EXPECT_EQ(d, 1e-3);
  EXPECT_TRUE(table_.ReadText(&record, text, sizeof text));
  EXPECT_STREQ(text, "name");
  EXPECT_TRUE(table_.ReadInt(&record, &i));
  EXPECT_EQ(i, 3);

  // Past the end every read fails and leaves its target alone.
  std::memcpy(text, "keep", 5);
  EXPECT_FALSE(table_.ReadInt(&record, &i));
  EXPECT_FALSE(table_.ReadFloat(&record, &f));
  EXPECT_FALSE(table_.ReadDouble(&record, &d));
  EXPECT_FALSE(table_.ReadText(&record, text, sizeof text));
  EXPECT_EQ(i, 3);
  EXPECT_EQ(f, 2.5f);
  EXPECT_EQ(d, 1e-3);
  EXPECT_STREQ(text, "keep");

  EXPECT_TRUE(table_.Close(&record));
  // Closing twice is harmless but reports false the second time.
  EXPECT_FALSE(table_.Close(&record));
  EXPECT_EQ(table_.OpenCount(), 0u);
}

TEST_F(StreamFiles, FindsAFileWhoseNameDiffersInCase) {
  // The folders on disk are upper case and the file name lower case, while the record asks for the
  // reverse with backslashes, so each part of the path has to be matched, not just the last.
  Write("MODULES/PC/thermara.txt", "17");
  frame::StreamRecord record = Record("modules\\pc\\Thermara.txt");
  ASSERT_TRUE(table_.Open(&record));
  std::int32_t value = 0;
  EXPECT_TRUE(table_.ReadInt(&record, &value));
  EXPECT_EQ(value, 17);
}

TEST_F(StreamFiles, RefusesWhatCannotBeOpenedForReading) {
  Write("present.txt", "1");
  std::filesystem::create_directory("folder");
  frame::StreamRecord unterminated = Record("present.txt");
  // Fills the whole array and leaves no terminator, so Open has to stop at the array's end by
  // itself.
  std::memset(unterminated.path, 'a', sizeof unterminated.path);
  frame::StreamRecord records[] = {
      Record("absent.txt"), Record("present.txt", "wt"), Record("present.txt", ""), Record("folder"), Record(""),
      unterminated};
  for (frame::StreamRecord& record : records) {
    // The path is cut at its first zero or at the array's end, because the last record has no
    // terminator to stop a plain conversion to string.
    SCOPED_TRACE(std::string(record.path, std::find(record.path, std::end(record.path), '\0')) + " / " + record.mode);
    EXPECT_FALSE(table_.Open(&record));
    EXPECT_FALSE(table_.IsOpen(&record));
  }
  EXPECT_EQ(table_.OpenCount(), 0u);

  // A failed open leaves a stream that was open as it was.
  frame::StreamRecord record = Record("present.txt");
  // Gives the record an open stream without a file. The "5" is still unread when the open of
  // absent.txt fails, so reading it afterwards shows that both content and position survived.
  table_.OpenText(&record, "5");
  std::snprintf(record.path, sizeof record.path, "absent.txt");
  EXPECT_FALSE(table_.Open(&record));
  std::int32_t value = 0;
  EXPECT_TRUE(table_.ReadInt(&record, &value));
  EXPECT_EQ(value, 5);
}

TEST_F(StreamFiles, ReopeningReplacesTheContentAndRecordsAreSeparate) {
  Write("a.txt", "1 2");
  Write("b.txt", "9");
  frame::StreamRecord first = Record("a.txt"), second = Record("a.txt");
  ASSERT_TRUE(table_.Open(&first));
  ASSERT_TRUE(table_.Open(&second));
  EXPECT_EQ(table_.OpenCount(), 2u);
  std::int32_t value = 0;
  ASSERT_TRUE(table_.ReadInt(&first, &value));
  EXPECT_EQ(value, 1);
  ASSERT_TRUE(table_.ReadInt(&second, &value));
  EXPECT_EQ(value, 1);  // its own position

  // Same record, new path: the count stays at 2 because the open replaces the record's stream
  // instead of adding one.
  std::snprintf(first.path, sizeof first.path, "b.txt");
  ASSERT_TRUE(table_.Open(&first));
  EXPECT_EQ(table_.OpenCount(), 2u);
  ASSERT_TRUE(table_.ReadInt(&first, &value));
  EXPECT_EQ(value, 9);
  // The "2" of a.txt was still unread when b.txt took its place; it must not turn up after the 9.
  EXPECT_FALSE(table_.ReadInt(&first, &value));

  table_.OpenText(&first, "3");
  ASSERT_TRUE(table_.ReadInt(&first, &value));
  EXPECT_EQ(value, 3);
}

TEST(StreamTable, ReadsOnAStreamThatIsNotOpenFail) {
  StreamTable table;
  frame::StreamRecord record = Record("x");
  std::int32_t i = 4;
  double d = 4;
  char text[4] = "abc";
  EXPECT_FALSE(table.ReadInt(&record, &i));
  EXPECT_FALSE(table.ReadDouble(&record, &d));
  EXPECT_FALSE(table.ReadText(&record, text, sizeof text));
  EXPECT_EQ(i, 4);
  EXPECT_EQ(d, 4);
  EXPECT_STREQ(text, "abc");
}

// Each row is read from a stream holding the item then "77": the item is
// consumed whether or not it parses, so the next read yields 77.
struct NumberRow {
  const char* item;
  char type;  // 'i' int32, 'f' float, 'd' double
  bool parses;
  // Compared only where parses is true; in the other rows the target must keep its initial -1.
  double value;
};

TEST(StreamTable, NumbersMustBeTheWholeItem) {
  // The int rows sit on both limits of 32 bits and one step beyond, where the read must fail and
  // not wrap. 1e50 is too large for a float, as 1e400 is for a double, while 1e300 still fits a
  // double. Hex, infinity and nan, which the C library's strtod would accept, are refused.
  const NumberRow rows[] = {
      {"2147483647", 'i', true, 2147483647.0},
      {"-2147483648", 'i', true, -2147483648.0},
      {"+12", 'i', true, 12},
      {"007", 'i', true, 7},
      {"2147483648", 'i', false, 0},
      {"-2147483649", 'i', false, 0},
      {"12x", 'i', false, 0},
      {"1.5", 'i', false, 0},
      {"0x10", 'i', false, 0},
      {"+-1", 'i', false, 0},
      {"++1", 'i', false, 0},
      {"-", 'i', false, 0},
      {"+1.5", 'f', true, 1.5},
      {".5", 'f', true, 0.5},
      {"-2e3", 'f', true, -2000},
      {"1e50", 'f', false, 0},
      {"1.5.2", 'f', false, 0},
      {"inf", 'f', false, 0},
      {"nan", 'f', false, 0},
      {"1e300", 'd', true, 1e300},
      {"3", 'd', true, 3},
      {"1e400", 'd', false, 0},
      {"-infinity", 'd', false, 0},
      {"0x1p3", 'd', false, 0},
      {"1,5", 'd', false, 0},
      {"abc", 'd', false, 0},
  };
  for (const NumberRow& row : rows) {
    SCOPED_TRACE(std::string(row.item) + " as " + row.type);
    StreamTable table;
    frame::StreamRecord record{};
    table.OpenText(&record, std::string(row.item) + " 77");
    bool parsed = false;
    double value = -1;
    if (row.type == 'i') {
      std::int32_t out = -1;
      parsed = table.ReadInt(&record, &out);
      value = out;
    } else if (row.type == 'f') {
      float out = -1;
      parsed = table.ReadFloat(&record, &out);
      value = out;
    } else {
      double out = -1;
      parsed = table.ReadDouble(&record, &out);
      value = out;
    }
    EXPECT_EQ(parsed, row.parses);
    if (row.type == 'f') {
      // The expected value is narrowed to float too, so both sides have been rounded alike before
      // the exact comparison.
      EXPECT_EQ(value, row.parses ? static_cast<float>(row.value) : -1.0f);
    } else {
      EXPECT_EQ(value, row.parses ? row.value : -1.0);
    }
    std::int32_t next = 0;
    EXPECT_TRUE(table.ReadInt(&record, &next));
    EXPECT_EQ(next, 77);
  }
}

TEST(StreamTable, TextIsCutToFitAndConsumedWhole) {
  StreamTable table;
  frame::StreamRecord record{};
  const std::string longItem(70, 'x');
  table.OpenText(&record, longItem + " short tiny none next");

  std::vector<char> out(80, '#');
  // The buffer has 80 chars but the call admits to 64: 63 letters and the terminator at index 63,
  // so index 64 must keep its '#'. The other 7 letters are dropped and do not become the next
  // item.
  ASSERT_TRUE(table.ReadText(&record, out.data(), 64));
  EXPECT_EQ(std::string(out.data()), std::string(63, 'x'));
  EXPECT_EQ(out[64], '#');  // nothing written past the size given

  // Six is an exact fit: five letters and the terminator.
  ASSERT_TRUE(table.ReadText(&record, out.data(), 6));
  EXPECT_STREQ(out.data(), "short");

  // Size 1 has room for the terminator alone, yet the read succeeds and uses up "tiny".
  ASSERT_TRUE(table.ReadText(&record, out.data(), 1));
  EXPECT_EQ(out[0], '\0');
  EXPECT_EQ(out[1], 'h');  // left from "short"

  out[0] = '#';
  // With size 0 not even a terminator may be written, so the read fails, but it still moves past
  // its item.
  EXPECT_FALSE(table.ReadText(&record, out.data(), 0));
  EXPECT_EQ(out[0], '#');

  ASSERT_TRUE(table.ReadText(&record, out.data(), 80));
  EXPECT_STREQ(out.data(), "next");  // "none" went with the zero-size read
}

TEST(StreamTable, TextInQuotesIsOneItem) {
  StreamTable table;
  frame::StreamRecord record = Record("parameter");
  // The quotes keep the space inside the item and are themselves removed from the result.
  table.OpenText(&record, "\"ASK 21\" 7 \"unclosed");
  char text[16] = {};
  EXPECT_TRUE(table.ReadText(&record, text, sizeof text));
  EXPECT_STREQ(text, "ASK 21");
  std::int32_t value = 0;
  EXPECT_TRUE(table.ReadInt(&record, &value));
  EXPECT_EQ(value, 7);
  EXPECT_TRUE(table.ReadText(&record, text, sizeof text));
  EXPECT_STREQ(text, "\"unclosed");  // no closing quote: an ordinary item
}

}  // namespace
}  // namespace host::files
