/*
 * Reads a whole file into memory and collects the names of its defined, non-local dynamic symbols.
 * ElfExports checks the magic bytes and picks the 32- or 64-bit layout; Exports then walks that
 * layout's section headers, symbols and names. A section header past the end of the file ends the
 * walk with the names found so far.
 */
#include "tests/support/elf_exports.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace testing_support {
namespace {

template <class T>
bool ReadAt(const std::vector<char>& bytes, std::size_t offset, T* out) {
  // Subtracting avoids the wrap that offset + sizeof(T) could have for a huge offset: with 10
  // bytes and a 4-byte T, offset 6 passes and 7 fails.
  if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) return false;
  std::memcpy(out, bytes.data() + offset, sizeof(T));
  return true;
}

// The two classes differ only in their field widths.
struct Elf32 {
  using Ehdr = Elf32_Ehdr;
  using Shdr = Elf32_Shdr;
  using Sym = Elf32_Sym;
  static int Binding(unsigned char info) { return ELF32_ST_BIND(info); }
};
struct Elf64 {
  using Ehdr = Elf64_Ehdr;
  using Shdr = Elf64_Shdr;
  using Sym = Elf64_Sym;
  static int Binding(unsigned char info) { return ELF64_ST_BIND(info); }
};

template <class Elf>
std::set<std::string> Exports(const std::vector<char>& bytes) {
  std::set<std::string> names;
  typename Elf::Ehdr header;
  if (!ReadAt(bytes, 0, &header)) return names;
  for (int i = 0; i < header.e_shnum; ++i) {
    typename Elf::Shdr section;
    if (!ReadAt(bytes, header.e_shoff + std::size_t(i) * header.e_shentsize, &section)) return names;
    if (section.sh_type != SHT_DYNSYM) continue;
    typename Elf::Shdr strings;
    // In a symbol table's header, sh_link is the index of the section holding its strings.
    if (!ReadAt(bytes, header.e_shoff + std::size_t(section.sh_link) * header.e_shentsize, &strings)) return names;
    for (std::size_t s = 0; s + sizeof(typename Elf::Sym) <= section.sh_size; s += sizeof(typename Elf::Sym)) {
      typename Elf::Sym symbol;
      if (!ReadAt(bytes, section.sh_offset + s, &symbol)) break;
      if (symbol.st_shndx == SHN_UNDEF || Elf::Binding(symbol.st_info) == STB_LOCAL) continue;
      const std::size_t at = strings.sh_offset + symbol.st_name;
      if (at >= bytes.size()) continue;
      // The search stops at the end of the file, even when a name lacks its terminating zero.
      names.insert(std::string(bytes.data() + at, strnlen(bytes.data() + at, bytes.size() - at)));
    }
  }
  return names;
}

}  // namespace

std::set<std::string> ElfExports(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // An unreadable file gives no bytes and ends here; the size check also covers the read of
  // EI_CLASS.
  if (bytes.size() < EI_NIDENT || std::memcmp(bytes.data(), ELFMAG, SELFMAG) != 0) return {};
  switch (bytes[EI_CLASS]) {
    case ELFCLASS32:
      return Exports<Elf32>(bytes);
    case ELFCLASS64:
      return Exports<Elf64>(bytes);
    default:
      return {};
  }
}

}  // namespace testing_support
