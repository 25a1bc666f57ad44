// What a Windows PE image says about itself: the machine it is built for,
// whether it is a 32-bit DLL, the names it exports, the DLLs it imports and
// its sections.
// Every read is checked against the file's size, so a malformed file gives an
// error, never a read outside it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pe {

inline constexpr std::uint16_t kMachineI386 = 0x14c;
inline constexpr std::uint16_t kOptionalMagicPe32 = 0x10b;  // 32-bit image
inline constexpr std::uint16_t kCharacteristicDll = 0x2000;

struct Image {
  std::uint16_t machine = 0;
  std::uint16_t characteristics = 0;
  std::uint16_t optionalMagic = 0;
  std::vector<std::string> exports;  // the export name table, in its order
  std::vector<std::string> imports;  // the imported DLLs' names, in order
  std::vector<std::string> sections;  // the section table's names, in order
};

struct ReadResult {
  Image image;
  std::string error;  // empty when the image was read
  bool ok() const { return error.empty(); }
};

ReadResult ReadImage(std::span<const std::uint8_t> bytes);
ReadResult ReadImageFile(const std::string& path);

}  // namespace pe
