// Checked reads of a Windows image's bytes, shared by the image's readers:
// every read is checked against the file's size and throws Malformed when it
// would fall outside.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pe {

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
inline std::uint64_t FileOffset(const std::vector<Section>& sections, std::uint64_t address, const char* what) {
  for (const Section& s : sections) {
    if (address >= s.address && address - s.address < s.size) return s.rawOffset + (address - s.address);
  }
  throw Malformed{std::string(what) + " lies in no section"};
}

}  // namespace pe
