// What stands where simhost is to write a single file, in the words its
// refusals use.
#pragma once

#include <filesystem>

namespace simhost::output {

// "is a link", "is a folder", ... for anything but a regular file; null for one.
inline const char* NotAPlainFile(const std::filesystem::file_status& status) {
  switch (status.type()) {
    case std::filesystem::file_type::regular:
      return nullptr;
    case std::filesystem::file_type::symlink:
      return "is a link";
    case std::filesystem::file_type::directory:
      return "is a folder";
    case std::filesystem::file_type::fifo:
      return "is a FIFO";
    case std::filesystem::file_type::socket:
      return "is a socket";
    default:
      return "is a device";
  }
}

}  // namespace simhost::output
