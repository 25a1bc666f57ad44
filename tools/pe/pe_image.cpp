/*
 * Parses a PE image front to back: DOS header, file header, optional header, section table, then
 * the export and import directories. The headers are found by file offset, but the directories
 * hold addresses in the loaded image, so the section list must be complete before FileOffset can
 * translate them. Reader checks each access and throws Malformed, which ReadImage turns into an
 * error text beside an empty image, so a caller gets no half-filled result.
 */
#include "tools/pe/pe_image.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace pe {
namespace {

// Field offsets, from the start of the structure named.
constexpr std::size_t kDosHeaderSize = 64;
// The four bytes at this offset end exactly at the 64-byte header's end.
constexpr std::size_t kDosPeOffset = 0x3c;
constexpr std::size_t kCoffHeaderSize = 20;  // follows the 4-byte signature
constexpr std::size_t kCoffMachine = 0, kCoffSectionCount = 2, kCoffSymbolTable = 8, kCoffSymbolCount = 12,
                      kCoffOptionalSize = 16, kCoffCharacteristics = 18;
constexpr std::size_t kSymbolSize = 18;
constexpr std::size_t kSectionHeaderSize = 40;
constexpr std::size_t kSectionVirtualSize = 8, kSectionAddress = 12, kSectionRawSize = 16, kSectionRawOffset = 20;
constexpr std::size_t kExportDirectorySize = 40;
constexpr std::size_t kExportNameCount = 24, kExportNameTable = 32;
constexpr std::size_t kImportDescriptorSize = 20;
constexpr std::size_t kImportName = 12, kImportFirstThunk = 16;
constexpr std::uint32_t kExportDirectory = 0, kImportDirectory = 1;

// Carries a failed check from any depth of the parse up to ReadImage.
struct Malformed {
  std::string what;
};

// Used only for translating addresses; the names go to the Image separately.
struct Section {
  std::uint64_t address, size, rawOffset;
};

// Borrows the bytes without copying them, so their storage must outlive the reader.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  void Need(std::uint64_t offset, std::uint64_t size, const char* what) const {
    // Subtracting after the first test avoids offset + size, which could wrap. In a 100-byte file,
    // 4 bytes at 98 fail because only 2 remain, while 0 bytes at 100 pass.
    if (offset > bytes_.size() || size > bytes_.size() - offset)
      throw Malformed{std::string(what) + " lies outside the file"};
  }
  std::uint32_t U8(std::uint64_t at, const char* what) const {
    Need(at, 1, what);
    return bytes_[at];
  }
  std::uint32_t U16(std::uint64_t at, const char* what) const {
    Need(at, 2, what);
    // Assembled byte by byte, so the result does not depend on the host's byte order: 4d 5a reads
    // as 0x5a4d.
    return std::uint32_t(bytes_[at]) | std::uint32_t(bytes_[at + 1]) << 8;
  }
  std::uint32_t U32(std::uint64_t at, const char* what) const {
    Need(at, 4, what);
    return U16(at, what) | U16(at + 2, what) << 16;
  }
  std::string String(std::uint64_t at, const char* what) const {
    // Tells a start outside the file apart from a text that starts inside but has no terminating
    // zero.
    Need(at, 1, what);
    std::string text;
    for (std::uint64_t i = at; i < bytes_.size(); ++i) {
      if (bytes_[i] == 0) return text;
      text += char(bytes_[i]);
    }
    throw Malformed{std::string(what) + " runs past the end of the file"};
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

// The file offset of an address in the loaded image: it must lie in the raw
// data of a section.
std::uint64_t FileOffset(const std::vector<Section>& sections, std::uint64_t address, const char* what) {
  for (const Section& s : sections) {
    // With a section at 0x1000, size 0x200 and raw offset 0x400, address 0x1010 gives 0x410. Only
    // the one address is checked, so callers still need Need for the length they read.
    if (address >= s.address && address - s.address < s.size) return s.rawOffset + (address - s.address);
  }
  throw Malformed{std::string(what) + " lies in no section"};
}

// A name fills its eight bytes or ends at a zero.
std::string SectionName(const Reader& file, std::uint64_t header, std::uint64_t strings) {
  std::string name;
  for (std::uint64_t c = 0; c < 8 && file.U8(header + c, "a section name") != 0; ++c)
    name += char(file.U8(header + c, "a section name"));
  // A lone "/" has no digits to follow and is kept as the name.
  if (name.size() < 2 || name[0] != '/') return name;
  std::uint64_t offset = 0;
  for (std::size_t c = 1; c < name.size(); ++c) {
    // Anything but digits after the slash makes it an ordinary name. At most seven digits fit, so
    // the offset cannot overflow.
    if (name[c] < '0' || name[c] > '9') return name;
    offset = offset * 10 + std::uint64_t(name[c] - '0');
  }
  return file.String(strings + offset, "a long section name");
}

Image Read(const Reader& file) {
  Image image;
  file.Need(0, kDosHeaderSize, "the DOS header");
  if (file.U16(0, "the DOS signature") != 0x5a4d) throw Malformed{"no MZ signature"};
  // Held in 64 bits, so that adding header sizes to a huge offset cannot wrap back into the file.
  const std::uint64_t pe = file.U32(kDosPeOffset, "the PE header's offset");
  if (file.U32(pe, "the PE signature") != 0x00004550) throw Malformed{"no PE signature"};
  const std::uint64_t coff = pe + 4;
  file.Need(coff, kCoffHeaderSize, "the file header");
  image.machine = std::uint16_t(file.U16(coff + kCoffMachine, "the machine"));
  image.characteristics = std::uint16_t(file.U16(coff + kCoffCharacteristics, "the characteristics"));
  const std::uint32_t sectionCount = file.U16(coff + kCoffSectionCount, "the section count");
  const std::uint32_t optionalSize = file.U16(coff + kCoffOptionalSize, "the optional header's size");

  const std::uint64_t optional = coff + kCoffHeaderSize;
  file.Need(optional, optionalSize, "the optional header");
  image.optionalMagic = std::uint16_t(file.U16(optional, "the optional header's magic"));
  std::uint64_t directoryCountAt = 0;
  if (image.optionalMagic == kOptionalMagicPe32) {
    directoryCountAt = 92;
  } else if (image.optionalMagic == 0x20b) {
    // The 64-bit form has wider fields ahead of the count, which puts it 16 bytes further on.
    directoryCountAt = 108;
  } else {
    throw Malformed{"unknown optional header magic"};
  }
  // The header must reach past the count field itself, 96 or 112 bytes, which also keeps the
  // subtraction below from wrapping.
  if (optionalSize < directoryCountAt + 4) throw Malformed{"the optional header is too short"};
  // The stated count is capped by the eight-byte entries that fit: a 224-byte 32-bit header has
  // room for (224 - 92 - 4) / 8 = 16.
  const std::uint64_t directoryCount = std::min<std::uint64_t>(
      file.U32(optional + directoryCountAt, "the directory count"), (optionalSize - directoryCountAt - 4) / 8);
  // Gives a directory's address, or 0 when the header has no such entry; the callers treat both an
  // absent and a zero entry as "none".
  auto directory = [&](std::uint32_t index) {
    const std::uint64_t at = optional + directoryCountAt + 4 + 8 * std::uint64_t(index);
    return index < directoryCount ? file.U32(at, "a data directory") : 0u;
  };

  // Names longer than eight bytes are "/<offset>" into the string table,
  // which follows the symbol table.
  const std::uint64_t strings = std::uint64_t(file.U32(coff + kCoffSymbolTable, "the symbol table's offset")) +
                                std::uint64_t(file.U32(coff + kCoffSymbolCount, "the symbol count")) * kSymbolSize;
  std::vector<Section> sections;
  // The declared size, not the magic, decides where the section table starts.
  const std::uint64_t table = optional + optionalSize;
  file.Need(table, std::uint64_t(sectionCount) * kSectionHeaderSize, "the section table");
  for (std::uint32_t i = 0; i < sectionCount; ++i) {
    const std::uint64_t at = table + std::uint64_t(i) * kSectionHeaderSize;
    const std::uint64_t rawSize = file.U32(at + kSectionRawSize, "a section header");
    const std::uint64_t virtualSize = file.U32(at + kSectionVirtualSize, "a section header");
    // Only the bytes present in the file can be read: the raw data, no more
    // than the section's size in memory.
    image.sections.push_back(SectionName(file, at, strings));
    // A virtual size of zero falls back to the raw size. A section without raw data gets size 0
    // and so matches no address.
    sections.push_back(Section{file.U32(at + kSectionAddress, "a section header"),
                               virtualSize == 0 ? rawSize : std::min(rawSize, virtualSize),
                               file.U32(at + kSectionRawOffset, "a section header")});
  }

  if (const std::uint32_t exports = directory(kExportDirectory); exports != 0) {
    const std::uint64_t at = FileOffset(sections, exports, "the export directory");
    file.Need(at, kExportDirectorySize, "the export directory");
    const std::uint64_t count = file.U32(at + kExportNameCount, "the export directory");
    // Without names the table's address may be zero, which must not be looked up.
    if (count != 0) {
      const std::uint64_t names =
          FileOffset(sections, file.U32(at + kExportNameTable, "the export directory"), "the export name table");
      // Refuses an oversized count before the loop collects anything.
      file.Need(names, count * 4, "the export name table");
      for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t name = FileOffset(sections, file.U32(names + 4 * i, "an export name"), "an export name");
        image.exports.push_back(file.String(name, "an export name"));
      }
    }
  }

  if (const std::uint32_t imports = directory(kImportDirectory); imports != 0) {
    // The directory has no count; it ends at a blank descriptor. If none comes, the rising address
    // leaves the sections or the file and the read throws.
    for (std::uint64_t address = imports;; address += kImportDescriptorSize) {
      const std::uint64_t at = FileOffset(sections, address, "the import directory");
      file.Need(at, kImportDescriptorSize, "the import directory");
      const std::uint32_t name = file.U32(at + kImportName, "an import descriptor");
      // Both fields must be zero to end the list; a zero name alone is looked up like any other
      // address.
      if (name == 0 && file.U32(at + kImportFirstThunk, "an import descriptor") == 0) break;
      image.imports.push_back(file.String(FileOffset(sections, name, "an import name"), "an import name"));
    }
  }
  return image;
}

}  // namespace

// The result holds copies, so the bytes may be released afterwards. Only Malformed becomes an
// error text; other exceptions pass through.
ReadResult ReadImage(std::span<const std::uint8_t> bytes) {
  try {
    return ReadResult{Read(Reader(bytes)), ""};
  } catch (const Malformed& malformed) {
    return ReadResult{Image{}, malformed.what};
  }
}

ReadResult ReadImageFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return ReadResult{Image{}, "cannot open " + path};
  // An empty file gives no bytes and fails in ReadImage at the DOS header.
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ReadImage(bytes);
}

}  // namespace pe
