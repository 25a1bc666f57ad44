// The names a shared library exports, read from its dynamic symbol table.
#pragma once

#include <set>
#include <string>

namespace testing_support {

// Defined symbols of every binding but local; empty when the file is
// not a 32- or 64-bit ELF file of the machine's byte order.
std::set<std::string> ElfExports(const std::string& path);

}  // namespace testing_support
