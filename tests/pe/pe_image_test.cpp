// The image reader on a small DLL image built here, and on damaged copies of
// it: a damaged file gives an error, never a read outside the file.
#include "tools/pe/pe_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void Put16(Bytes& b, std::size_t at, std::uint32_t v) {
  b[at] = std::uint8_t(v);
  b[at + 1] = std::uint8_t(v >> 8);
}
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  Put16(b, at, v & 0xffff);
  Put16(b, at + 2, v >> 16);
}

// Where the builder puts things.
constexpr std::size_t kPe = 0x40;
constexpr std::size_t kOptional = kPe + 4 + 20;
constexpr std::size_t kSectionTable = kOptional + 224;
constexpr std::size_t kRaw = 0x200;
constexpr std::uint32_t kSectionAddress = 0x1000;
constexpr std::size_t kExportDirectoryEntry = kOptional + 96;
constexpr std::size_t kNameCount = kRaw + 24;
constexpr std::size_t kNameTable = kRaw + 32;

// A 32-bit i386 DLL of one section holding its export directory, the name
// pointer table and the names, the last name's terminator being the file's
// last byte.
Bytes SmallDll(const std::vector<std::string>& names) {
  Bytes b(kRaw + 40 + 4 * names.size());
  const std::uint32_t tableAddress = kSectionAddress + 40;
  b[0] = 'M';
  b[1] = 'Z';
  Put32(b, 0x3c, kPe);
  b[kPe] = 'P';
  b[kPe + 1] = 'E';
  Put16(b, kPe + 4, pe::kMachineI386);
  Put16(b, kPe + 6, 1);     // one section
  Put16(b, kPe + 20, 224);  // the optional header's size
  Put16(b, kPe + 22, pe::kCharacteristicDll | 0x0102);
  Put16(b, kOptional, pe::kOptionalMagicPe32);
  Put32(b, kOptional + 92, 16);  // data directories
  Put32(b, kExportDirectoryEntry, kSectionAddress);
  Put32(b, kExportDirectoryEntry + 4, 40);
  Put32(b, kRaw + 24, std::uint32_t(names.size()));
  Put32(b, kRaw + 32, tableAddress);
  for (std::size_t i = 0; i < names.size(); ++i) {
    Put32(b, kRaw + 40 + 4 * i, kSectionAddress + std::uint32_t(b.size() - kRaw));
    b.insert(b.end(), names[i].begin(), names[i].end());
    b.push_back(0);
  }
  const std::uint32_t rawSize = std::uint32_t(b.size() - kRaw);
  std::copy_n(".edata", 6, b.begin() + kSectionTable);
  Put32(b, kSectionTable + 8, rawSize);
  Put32(b, kSectionTable + 12, kSectionAddress);
  Put32(b, kSectionTable + 16, rawSize);
  Put32(b, kSectionTable + 20, kRaw);
  return b;
}

const std::vector<std::string> kNames = {"DLLInit", "DLLKill"};

TEST(PeImage, ReadsTheHeadersAndTheExportNamesOfAWellFormedImage) {
  const pe::ReadResult read = pe::ReadImage(SmallDll(kNames));
  ASSERT_TRUE(read.ok()) << read.error;
  EXPECT_EQ(read.image.machine, pe::kMachineI386);
  EXPECT_EQ(read.image.optionalMagic, pe::kOptionalMagicPe32);
  EXPECT_TRUE(read.image.characteristics & pe::kCharacteristicDll);
  EXPECT_EQ(read.image.exports, kNames);
  EXPECT_TRUE(read.image.imports.empty());
}

TEST(PeImage, EveryTruncationOfTheImageIsAnError) {
  const Bytes whole = SmallDll(kNames);
  for (std::size_t size = 0; size < whole.size(); ++size) {
    const pe::ReadResult read = pe::ReadImage(Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(size)));
    EXPECT_FALSE(read.ok()) << "cut at " << size;
  }
}

TEST(PeImage, DamagedHeadersAndTablesAreErrors) {
  const struct {
    const char* what;
    std::function<void(Bytes&)> damage;
  } cases[] = {
      {"bad DOS magic", [](Bytes& b) { b[0] = 'X'; }},
      {"PE header past the end", [](Bytes& b) { Put32(b, 0x3c, 0xfffffff0u); }},
      {"bad PE signature", [](Bytes& b) { b[kPe + 1] = 'X'; }},
      {"unknown optional header magic", [](Bytes& b) { Put16(b, kOptional, 0x107); }},
      {"optional header past the end", [](Bytes& b) { Put16(b, kPe + 20, 0xffff); }},
      {"section table past the end", [](Bytes& b) { Put16(b, kPe + 6, 0xffff); }},
      {"export directory past the end", [](Bytes& b) { Put32(b, kExportDirectoryEntry, 0x7ffffff0u); }},
      {"section's data past the end", [](Bytes& b) { Put32(b, kSectionTable + 20, 0xfffff000u); }},
      {"name table past the end", [](Bytes& b) { Put32(b, kNameTable, 0x7ffffff0u); }},
      {"more names than the table holds", [](Bytes& b) { Put32(b, kNameCount, 0x40000000u); }},
      {"name past the end", [](Bytes& b) { Put32(b, kRaw + 40, 0x7ffffff0u); }},
      {"name without its terminator", [](Bytes& b) { b.back() = 'x'; }},
  };
  for (const auto& c : cases) {
    Bytes bytes = SmallDll(kNames);
    c.damage(bytes);
    const pe::ReadResult read = pe::ReadImage(bytes);
    EXPECT_FALSE(read.ok()) << c.what;
    EXPECT_TRUE(read.image.exports.empty()) << c.what;
  }
}

}  // namespace
