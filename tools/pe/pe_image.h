// What a Windows PE image says about itself: the machine it is built for,
// whether it is a 32-bit DLL, the names it exports, the DLLs it imports, its
// sections and its version resource.
// Every read is checked against the file's size, so a malformed file gives an
// error, never a read outside it.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pe {

inline constexpr std::uint16_t kMachineI386 = 0x14c;
inline constexpr std::uint16_t kOptionalMagicPe32 = 0x10b;  // 32-bit image
inline constexpr std::uint16_t kCharacteristicDll = 0x2000;

// The version resource: what a file's properties show of it.
struct VersionInfo {
  std::array<std::uint16_t, 4> fileVersion{};  // most significant first: 1.0 is {1, 0, 0, 0}
  std::array<std::uint16_t, 4> productVersion{};
  // Every string table's entries, in UTF-8 ("ProductName" -> "..."); where
  // two tables hold a key, the first one's value.
  std::map<std::string, std::string> strings;
};

struct Image {
  std::uint16_t machine = 0;
  std::uint16_t characteristics = 0;
  std::uint16_t optionalMagic = 0;
  std::vector<std::string> exports;    // the export name table, in its order
  std::vector<std::string> imports;    // the imported DLLs' names, in order
  std::vector<std::string> sections;   // the section table's names, in order
  std::optional<VersionInfo> version;  // none when the image has no version resource
};

struct ReadResult {
  Image image;
  std::string error;  // empty when the image was read
  bool ok() const { return error.empty(); }
};

ReadResult ReadImage(std::span<const std::uint8_t> bytes);
ReadResult ReadImageFile(const std::string& path);

}  // namespace pe
