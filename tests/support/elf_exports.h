// The names a shared library exports, read from its dynamic symbol table.
#pragma once

#include <set>
#include <string>

namespace testing_support {

// Defined symbols of every binding but local; empty when the file is
// not a 64-bit little-endian ELF file.
std::set<std::string> ElfExports(const std::string& path);

}  // namespace testing_support
