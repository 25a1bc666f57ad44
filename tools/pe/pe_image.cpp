#include "tools/pe/pe_image.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>

namespace pe {
namespace {

// Field offsets, from the start of the structure named.
constexpr std::size_t kDosHeaderSize = 64;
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
constexpr std::uint32_t kExportDirectory = 0, kImportDirectory = 1, kResourceDirectory = 2;
// The resource tree: directories of entries, type, then name, then language.
constexpr std::size_t kResourceTableSize = 16;
constexpr std::size_t kResourceNamedCount = 12, kResourceIdCount = 14;
constexpr std::size_t kResourceEntrySize = 8;
constexpr std::uint32_t kResourceHighBit = 0x80000000u;  // a named entry; an entry leading to a table
constexpr std::size_t kResourceDataSize = 8;             // the data's address and size
constexpr std::uint32_t kResourceTypeVersion = 16;
// The version resource: nested blocks of length, value length, type, key.
constexpr std::size_t kBlockHeaderSize = 6;
constexpr std::size_t kFixedInfoSize = 52;
constexpr std::uint32_t kFixedInfoSignature = 0xfeef04bd;
constexpr std::size_t kFixedFileVersion = 8, kFixedProductVersion = 16;

struct Malformed {
  std::string what;
};

struct Section {
  std::uint64_t address, size, rawOffset;
};

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  void Need(std::uint64_t offset, std::uint64_t size, const char* what) const {
    if (offset > bytes_.size() || size > bytes_.size() - offset)
      throw Malformed{std::string(what) + " lies outside the file"};
  }
  std::uint32_t U8(std::uint64_t at, const char* what) const {
    Need(at, 1, what);
    return bytes_[at];
  }
  std::uint32_t U16(std::uint64_t at, const char* what) const {
    Need(at, 2, what);
    return std::uint32_t(bytes_[at]) | std::uint32_t(bytes_[at + 1]) << 8;
  }
  std::uint32_t U32(std::uint64_t at, const char* what) const {
    Need(at, 4, what);
    return U16(at, what) | U16(at + 2, what) << 16;
  }
  std::string String(std::uint64_t at, const char* what) const {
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
    if (address >= s.address && address - s.address < s.size) return s.rawOffset + (address - s.address);
  }
  throw Malformed{std::string(what) + " lies in no section"};
}

// A name fills its eight bytes or ends at a zero.
std::string SectionName(const Reader& file, std::uint64_t header, std::uint64_t strings) {
  std::string name;
  for (std::uint64_t c = 0; c < 8 && file.U8(header + c, "a section name") != 0; ++c)
    name += char(file.U8(header + c, "a section name"));
  if (name.size() < 2 || name[0] != '/') return name;
  std::uint64_t offset = 0;
  for (std::size_t c = 1; c < name.size(); ++c) {
    if (name[c] < '0' || name[c] > '9') return name;
    offset = offset * 10 + std::uint64_t(name[c] - '0');
  }
  return file.String(strings + offset, "a long section name");
}

// The entry of one resource table with the given id, or its first entry when
// any will do; none when there is no such entry.
std::optional<std::uint32_t> ResourceEntry(const Reader& file, const std::vector<Section>& sections,
                                           std::uint64_t table, std::optional<std::uint32_t> id) {
  const std::uint64_t at = FileOffset(sections, table, "a resource table");
  file.Need(at, kResourceTableSize, "a resource table");
  const std::uint64_t count = std::uint64_t(file.U16(at + kResourceNamedCount, "a resource table")) +
                              file.U16(at + kResourceIdCount, "a resource table");
  file.Need(at + kResourceTableSize, count * kResourceEntrySize, "a resource table's entries");
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint64_t entry = at + kResourceTableSize + i * kResourceEntrySize;
    if (!id || file.U32(entry, "a resource entry") == *id) return file.U32(entry + 4, "a resource entry");
  }
  return std::nullopt;
}

std::uint64_t Align4(std::uint64_t offset, std::uint64_t base) {
  return base + ((offset - base + 3) & ~std::uint64_t(3));
}

void AppendUtf8(std::string& text, std::uint32_t code) {
  if (code < 0x80) {
    text += char(code);
  } else if (code < 0x800) {
    text += char(0xc0 | code >> 6);
    text += char(0x80 | (code & 0x3f));
  } else if (code < 0x10000) {
    text += char(0xe0 | code >> 12);
    text += char(0x80 | (code >> 6 & 0x3f));
    text += char(0x80 | (code & 0x3f));
  } else {
    text += char(0xf0 | code >> 18);
    text += char(0x80 | (code >> 12 & 0x3f));
    text += char(0x80 | (code >> 6 & 0x3f));
    text += char(0x80 | (code & 0x3f));
  }
}

struct Text {
  std::string utf8;
  std::uint64_t next;  // just past the terminating zero, or the end
  bool terminated;
};

// Little-endian UTF-16 from `at` to a zero or to `end`, as UTF-8.
Text Utf16(const Reader& file, std::uint64_t at, std::uint64_t end, const char* what) {
  Text text{"", at, false};
  while (text.next + 2 <= end) {
    const std::uint32_t unit = file.U16(text.next, what);
    text.next += 2;
    if (unit == 0) {
      text.terminated = true;
      break;
    }
    std::uint32_t code = unit;
    if (unit >= 0xdc00 && unit < 0xe000) throw Malformed{std::string(what) + " holds a lone low surrogate"};
    if (unit >= 0xd800 && unit < 0xdc00) {
      const std::uint32_t low = text.next + 2 <= end ? file.U16(text.next, what) : 0;
      if (low < 0xdc00 || low >= 0xe000) throw Malformed{std::string(what) + " holds a lone high surrogate"};
      text.next += 2;
      code = 0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00);
    }
    AppendUtf8(text.utf8, code);
  }
  return text;
}

// One block of the version resource, which must lie inside its parent. Its
// value and its children start on four-byte boundaries counted from `base`,
// the resource's start.
struct Block {
  std::string key;
  std::uint64_t value, valueLength, end;
  std::uint64_t Children(std::uint64_t base, std::uint64_t valueBytes) const {
    return Align4(value + valueBytes, base);
  }
};

Block ReadBlock(const Reader& file, std::uint64_t at, std::uint64_t parentEnd, std::uint64_t base) {
  if (at > parentEnd || parentEnd - at < kBlockHeaderSize) throw Malformed{"a version block overruns its parent"};
  const std::uint64_t length = file.U16(at, "a version block");
  if (length < kBlockHeaderSize || length > parentEnd - at)
    throw Malformed{"a version block's length overruns its parent"};
  Block block{"", 0, file.U16(at + 2, "a version block"), at + length};
  const Text key = Utf16(file, at + kBlockHeaderSize, block.end, "a version block's key");
  if (!key.terminated) throw Malformed{"a version block's key runs past the block"};
  block.key = key.utf8;
  block.value = std::min(Align4(key.next, base), block.end);
  return block;
}

// Calls `visit` on each child block of `parent`, whose children start at `first`.
template <typename Visit>
void EachChild(const Reader& file, const Block& parent, std::uint64_t first, std::uint64_t base, Visit visit) {
  for (std::uint64_t at = first; at < parent.end;) {
    const Block child = ReadBlock(file, at, parent.end, base);
    visit(child);
    at = Align4(child.end, base);
  }
}

std::array<std::uint16_t, 4> FixedVersion(const Reader& file, std::uint64_t at) {
  const std::uint32_t high = file.U32(at, "the fixed file information"),
                      low = file.U32(at + 4, "the fixed file information");
  return {std::uint16_t(high >> 16), std::uint16_t(high), std::uint16_t(low >> 16), std::uint16_t(low)};
}

// The version resource: its first name's first language, as the system shows it.
std::optional<VersionInfo> ReadVersion(const Reader& file, const std::vector<Section>& sections, std::uint64_t root) {
  const std::optional<std::uint32_t> type = ResourceEntry(file, sections, root, kResourceTypeVersion);
  if (!type) return std::nullopt;
  if (!(*type & kResourceHighBit)) throw Malformed{"the version resource's type entry leads to no table"};
  const std::optional<std::uint32_t> name =
      ResourceEntry(file, sections, root + (*type & ~kResourceHighBit), std::nullopt);
  if (!name || !(*name & kResourceHighBit))
    throw Malformed{"the version resource's name table leads to no language table"};
  const std::optional<std::uint32_t> language =
      ResourceEntry(file, sections, root + (*name & ~kResourceHighBit), std::nullopt);
  if (!language || (*language & kResourceHighBit))
    throw Malformed{"the version resource's language table leads to no data"};
  const std::uint64_t entry = FileOffset(sections, root + *language, "the version resource's data entry");
  file.Need(entry, kResourceDataSize, "the version resource's data entry");
  const std::uint64_t base =
      FileOffset(sections, file.U32(entry, "the version resource's data entry"), "the version resource");
  const std::uint64_t size = file.U32(entry + 4, "the version resource's data entry");
  file.Need(base, size, "the version resource");

  const Block top = ReadBlock(file, base, base + size, base);
  if (top.key != "VS_VERSION_INFO") throw Malformed{"the version resource does not start with its info block"};
  if (top.valueLength < kFixedInfoSize || top.valueLength > top.end - top.value)
    throw Malformed{"the version resource's fixed file information overruns its block"};
  if (file.U32(top.value, "the fixed file information") != kFixedInfoSignature)
    throw Malformed{"the fixed file information has no signature"};
  VersionInfo version;
  version.fileVersion = FixedVersion(file, top.value + kFixedFileVersion);
  version.productVersion = FixedVersion(file, top.value + kFixedProductVersion);
  EachChild(file, top, top.Children(base, top.valueLength), base, [&](const Block& info) {
    if (info.key != "StringFileInfo") return;  // the translations, not needed here
    EachChild(file, info, info.Children(base, 0), base, [&](const Block& table) {
      EachChild(file, table, table.Children(base, 0), base, [&](const Block& string) {
        // The block's length bounds the value; its value length is counted
        // in characters by some resource compilers, in bytes by others.
        version.strings.emplace(string.key, Utf16(file, string.value, string.end, "a version string").utf8);
      });
    });
  });
  return version;
}

Image Read(const Reader& file) {
  Image image;
  file.Need(0, kDosHeaderSize, "the DOS header");
  if (file.U16(0, "the DOS signature") != 0x5a4d) throw Malformed{"no MZ signature"};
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
    directoryCountAt = 108;
  } else {
    throw Malformed{"unknown optional header magic"};
  }
  if (optionalSize < directoryCountAt + 4) throw Malformed{"the optional header is too short"};
  const std::uint64_t directoryCount = std::min<std::uint64_t>(
      file.U32(optional + directoryCountAt, "the directory count"), (optionalSize - directoryCountAt - 4) / 8);
  auto directory = [&](std::uint32_t index) {
    const std::uint64_t at = optional + directoryCountAt + 4 + 8 * std::uint64_t(index);
    return index < directoryCount ? file.U32(at, "a data directory") : 0u;
  };

  // Names longer than eight bytes are "/<offset>" into the string table,
  // which follows the symbol table.
  const std::uint64_t strings = std::uint64_t(file.U32(coff + kCoffSymbolTable, "the symbol table's offset")) +
                                std::uint64_t(file.U32(coff + kCoffSymbolCount, "the symbol count")) * kSymbolSize;
  std::vector<Section> sections;
  const std::uint64_t table = optional + optionalSize;
  file.Need(table, std::uint64_t(sectionCount) * kSectionHeaderSize, "the section table");
  for (std::uint32_t i = 0; i < sectionCount; ++i) {
    const std::uint64_t at = table + std::uint64_t(i) * kSectionHeaderSize;
    const std::uint64_t rawSize = file.U32(at + kSectionRawSize, "a section header");
    const std::uint64_t virtualSize = file.U32(at + kSectionVirtualSize, "a section header");
    // Only the bytes present in the file can be read: the raw data, no more
    // than the section's size in memory.
    image.sections.push_back(SectionName(file, at, strings));
    sections.push_back(Section{file.U32(at + kSectionAddress, "a section header"),
                               virtualSize == 0 ? rawSize : std::min(rawSize, virtualSize),
                               file.U32(at + kSectionRawOffset, "a section header")});
  }

  if (const std::uint32_t exports = directory(kExportDirectory); exports != 0) {
    const std::uint64_t at = FileOffset(sections, exports, "the export directory");
    file.Need(at, kExportDirectorySize, "the export directory");
    const std::uint64_t count = file.U32(at + kExportNameCount, "the export directory");
    if (count != 0) {
      const std::uint64_t names =
          FileOffset(sections, file.U32(at + kExportNameTable, "the export directory"), "the export name table");
      file.Need(names, count * 4, "the export name table");
      for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t name = FileOffset(sections, file.U32(names + 4 * i, "an export name"), "an export name");
        image.exports.push_back(file.String(name, "an export name"));
      }
    }
  }

  if (const std::uint32_t imports = directory(kImportDirectory); imports != 0) {
    for (std::uint64_t address = imports;; address += kImportDescriptorSize) {
      const std::uint64_t at = FileOffset(sections, address, "the import directory");
      file.Need(at, kImportDescriptorSize, "the import directory");
      const std::uint32_t name = file.U32(at + kImportName, "an import descriptor");
      if (name == 0 && file.U32(at + kImportFirstThunk, "an import descriptor") == 0) break;
      image.imports.push_back(file.String(FileOffset(sections, name, "an import name"), "an import name"));
    }
  }

  if (const std::uint32_t resources = directory(kResourceDirectory); resources != 0)
    image.version = ReadVersion(file, sections, resources);
  return image;
}

}  // namespace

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
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ReadImage(bytes);
}

}  // namespace pe
