// The image reader on small DLL images built here, one with exports and one
// with a version resource, and on damaged copies of them: a damaged file
// gives an error, never a read outside the file.
#include "tools/pe/pe_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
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

// Where the builders put things.
constexpr std::size_t kPe = 0x40;
constexpr std::size_t kOptional = kPe + 4 + 20;
constexpr std::size_t kSectionTable = kOptional + 224;
constexpr std::size_t kRaw = 0x200;
constexpr std::uint32_t kSectionAddress = 0x1000;
constexpr std::size_t kDirectories = kOptional + 96;
constexpr std::size_t kNameCount = kRaw + 24;
constexpr std::size_t kNameTable = kRaw + 32;

// A 32-bit i386 DLL of one section, `body`, which the data directory
// `directory` covers; the body's last byte is the file's.
Bytes OneSectionDll(const char* section, std::size_t directory, const Bytes& body) {
  Bytes b(kRaw + body.size());
  std::copy(body.begin(), body.end(), b.begin() + kRaw);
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
  Put32(b, kDirectories + 8 * directory, kSectionAddress);
  Put32(b, kDirectories + 8 * directory + 4, std::uint32_t(body.size()));
  std::copy_n(section, std::char_traits<char>::length(section), b.begin() + kSectionTable);
  Put32(b, kSectionTable + 8, std::uint32_t(body.size()));
  Put32(b, kSectionTable + 12, kSectionAddress);
  Put32(b, kSectionTable + 16, std::uint32_t(body.size()));
  Put32(b, kSectionTable + 20, kRaw);
  return b;
}

// A DLL whose one section holds its export directory, the name pointer table
// and the names, the last name's terminator being the file's last byte.
Bytes SmallDll(const std::vector<std::string>& names) {
  Bytes body(40 + 4 * names.size());
  Put32(body, 24, std::uint32_t(names.size()));
  Put32(body, 32, kSectionAddress + 40);
  for (std::size_t i = 0; i < names.size(); ++i) {
    Put32(body, 40 + 4 * i, kSectionAddress + std::uint32_t(body.size()));
    body.insert(body.end(), names[i].begin(), names[i].end());
    body.push_back(0);
  }
  return OneSectionDll(".edata", 0, body);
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
      {"export directory past the end", [](Bytes& b) { Put32(b, kDirectories, 0x7ffffff0u); }},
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

// The version resource, as a resource compiler lays it out: blocks of
// length, value length, type, key, value and children, each value and child
// on a four-byte boundary.
Bytes Utf16(const std::u16string& text) {
  Bytes b;
  for (const char16_t unit : text) {
    b.push_back(std::uint8_t(unit));
    b.push_back(std::uint8_t(unit >> 8));
  }
  b.insert(b.end(), {0, 0});
  return b;
}

Bytes Block(const std::u16string& key, std::uint16_t valueLength, std::uint16_t type, const Bytes& value,
            const std::vector<Bytes>& children = {}) {
  Bytes b(6);
  auto pad = [&b] { b.resize((b.size() + 3) & ~std::size_t(3)); };
  Put16(b, 2, valueLength);
  Put16(b, 4, type);
  const Bytes text = Utf16(key);
  b.insert(b.end(), text.begin(), text.end());
  pad();
  b.insert(b.end(), value.begin(), value.end());
  for (const Bytes& child : children) {
    pad();
    b.insert(b.end(), child.begin(), child.end());
  }
  Put16(b, 0, std::uint32_t(b.size()));
  return b;
}

// File version 1.2.3.4, product version 5.6.7.8; the translations first, so
// the reader must pass over a block it does not use.
Bytes VersionInfo(const std::vector<std::pair<std::u16string, std::u16string>>& strings) {
  Bytes fixed(52);
  Put32(fixed, 0, 0xfeef04bd);
  Put32(fixed, 4, 0x10000);
  Put32(fixed, 8, 0x00010002);
  Put32(fixed, 12, 0x00030004);
  Put32(fixed, 16, 0x00050006);
  Put32(fixed, 20, 0x00070008);
  std::vector<Bytes> entries;
  for (const auto& [key, value] : strings)
    entries.push_back(Block(key, std::uint16_t(value.size() + 1), 1, Utf16(value)));
  Bytes translation(4);
  Put16(translation, 0, 0x409);
  Put16(translation, 2, 1200);
  return Block(u"VS_VERSION_INFO", 52, 0, fixed,
               {Block(u"VarFileInfo", 0, 1, {}, {Block(u"Translation", 4, 0, translation)}),
                Block(u"StringFileInfo", 0, 1, {}, {Block(u"040904B0", 0, 1, {}, entries)})});
}

// Where the resource builder puts things, from the section's start.
constexpr std::size_t kRootEntries = kRaw + 16;  // an icon entry, then the version entry
constexpr std::size_t kResourceNameTable = kRaw + 32;
constexpr std::size_t kLanguageEntry = kRaw + 72;
constexpr std::size_t kDataEntry = kRaw + 80;
constexpr std::size_t kVersion = kRaw + 96;
constexpr std::size_t kFirstChild = kVersion + 92;  // past the key and the fixed information

// A DLL whose one section is a resource tree: an icon type whose entry leads
// outside the file, so a reader that takes it rather than the version type
// fails, and the version type, one name, one language, the data; the data
// ends the file.
Bytes ResourceDll(const Bytes& data) {
  Bytes body(96);
  Put16(body, 14, 2);
  Put32(body, 16, 3);
  Put32(body, 20, 0x80000000u | 0x7ffffff0u);
  Put32(body, 24, 16);
  Put32(body, 28, 0x80000000u | 32);
  Put16(body, 32 + 14, 1);
  Put32(body, 48, 1);
  Put32(body, 52, 0x80000000u | 56);
  Put16(body, 56 + 14, 1);
  Put32(body, 72, 0x409);
  Put32(body, 76, 80);
  Put32(body, 80, kSectionAddress + 96);
  Put32(body, 84, std::uint32_t(data.size()));
  body.insert(body.end(), data.begin(), data.end());
  return OneSectionDll(".rsrc", 2, body);
}

const std::vector<std::pair<std::u16string, std::u16string>> kStrings = {
    {u"ProductName", u"Gliding add-on"},           // an odd length: padding after the value
    {u"Comments", u"M\u00e9t\u00e9o \U0001FA82"},  // two and four bytes in UTF-8
    {u"PrivateBuild", u""},
};

TEST(PeImage, ReadsTheVersionResourcesNumbersAndStrings) {
  const pe::ReadResult read = pe::ReadImage(ResourceDll(VersionInfo(kStrings)));
  ASSERT_TRUE(read.ok()) << read.error;
  ASSERT_TRUE(read.image.version);
  EXPECT_EQ(read.image.version->fileVersion, (std::array<std::uint16_t, 4>{1, 2, 3, 4}));
  EXPECT_EQ(read.image.version->productVersion, (std::array<std::uint16_t, 4>{5, 6, 7, 8}));
  const std::map<std::string, std::string> expected = {
      {"ProductName", "Gliding add-on"},
      {"Comments", "M\xc3\xa9t\xc3\xa9o \xf0\x9f\xaa\x82"},
      {"PrivateBuild", ""},
  };
  EXPECT_EQ(read.image.version->strings, expected);
}

TEST(PeImage, AnImageWithoutAVersionResourceHasNoVersion) {
  Bytes otherTypes = ResourceDll(VersionInfo(kStrings));
  Put32(otherTypes, kRootEntries + 8, 17);
  for (const Bytes& bytes : {SmallDll(kNames), otherTypes}) {
    const pe::ReadResult read = pe::ReadImage(bytes);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_FALSE(read.image.version);
  }
}

TEST(PeImage, EveryTruncationOfTheVersionResourceIsAnError) {
  const Bytes whole = ResourceDll(VersionInfo(kStrings));
  for (std::size_t size = kRaw; size < whole.size(); ++size) {
    const pe::ReadResult read = pe::ReadImage(Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(size)));
    EXPECT_FALSE(read.ok()) << "cut at " << size;
  }
}

TEST(PeImage, DamagedResourceTreesAndVersionBlocksAreErrors) {
  const struct {
    const char* what;
    std::function<void(Bytes&)> damage;
  } cases[] = {
      {"more type entries than the file holds", [](Bytes& b) { Put16(b, kRaw + 14, 0xffff); }},
      {"version type leading to data, not a table", [](Bytes& b) { Put32(b, kRootEntries + 12, 32); }},
      {"name table in no section", [](Bytes& b) { Put32(b, kRootEntries + 12, 0x80000000u | 0x7ffffff0u); }},
      {"empty name table", [](Bytes& b) { Put16(b, kResourceNameTable + 14, 0); }},
      {"language entry leading back to the root", [](Bytes& b) { Put32(b, kLanguageEntry + 4, 0x80000000u); }},
      {"data in no section", [](Bytes& b) { Put32(b, kDataEntry, 0x7ffffff0u); }},
      {"data past the end", [](Bytes& b) { Put32(b, kDataEntry + 4, 0x10000); }},
      {"info block longer than the data", [](Bytes& b) { Put16(b, kVersion, 0xfff0); }},
      {"info block shorter than its header", [](Bytes& b) { Put16(b, kVersion, 4); }},
      {"another key than the info block's", [](Bytes& b) { b[kVersion + 6] = 'W'; }},
      {"fixed information without its signature", [](Bytes& b) { b[kVersion + 40] ^= 1; }},
      {"fixed information longer than its block", [](Bytes& b) { Put16(b, kVersion + 2, 0xfff0); }},
      {"child block of no length", [](Bytes& b) { Put16(b, kFirstChild, 0); }},
      {"child block longer than its parent", [](Bytes& b) { Put16(b, kFirstChild, 0xfff0); }},
      {"key running past its block", [](Bytes& b) { Put16(b, kFirstChild, 10); }},
  };
  for (const auto& c : cases) {
    Bytes bytes = ResourceDll(VersionInfo(kStrings));
    c.damage(bytes);
    const pe::ReadResult read = pe::ReadImage(bytes);
    EXPECT_FALSE(read.ok()) << c.what;
    EXPECT_FALSE(read.image.version) << c.what;
  }
}

TEST(PeImage, AVersionStringThatIsNotUtf16IsAnError) {
  // Surrogates that pair with nothing have no UTF-8 form.
  for (const std::u16string value : {u"\xd800", u"\xd800x", u"x\xdc00", u"\xdc00\xd800"}) {
    const pe::ReadResult read = pe::ReadImage(ResourceDll(VersionInfo({{u"Comments", value}})));
    EXPECT_FALSE(read.ok());
  }
}

}  // namespace
