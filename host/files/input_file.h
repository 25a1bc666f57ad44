// Reading an input file whole, safely: only a regular file is opened for
// reading (a FIFO would block, a device never end, a folder cannot be read),
// and no more than a set number of bytes is taken from it. What is wrong is
// said in words that follow the file's name in a message.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace host::files {

// 16 MiB: the add-on's files and scenarios are a few kilobytes; this leaves
// room for a generated one and still reads in a blink.
inline constexpr std::size_t kInputFileLimit = std::size_t{16} << 20;

struct InputFile {
  std::optional<std::string> text;  // the whole content, when it could be read
  // Otherwise what is wrong: "does not exist", "is a folder", "is a FIFO",
  // "is a device", "is larger than 16 MiB", or the system's own words.
  std::string problem;
};

// How a fault plan has the read of an opened file fail: with EIO, with EISDIR,
// or short, the read giving half of what it got and the file ending there.
enum class ReadFault { kNone, kIoError, kIsFolder, kShort };
// Asked once the file is open and known to be a regular file, before it is
// read.
using ReadFaultQuery = std::function<ReadFault()>;

InputFile ReadInputFile(const std::filesystem::path& path, std::size_t limit = kInputFileLimit,
                        const ReadFaultQuery& fault = {});

// "16 MiB", "512 KiB", "100 bytes": a limit in words.
std::string SizeInWords(std::size_t bytes);

}  // namespace host::files
