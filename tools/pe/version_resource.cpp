#include "tools/pe/version_resource.h"

#include <array>
#include <string>

namespace pe {
namespace {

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

}  // namespace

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

}  // namespace pe
