// A file of simhost's output, written whole or not at all: the bytes go to a
// partial file beside it, every write is checked as it happens, and the file
// takes its name only once the last write, the flush and the close succeeded.
// A flight that stops halfway leaves no file that looks complete.
#pragma once

#include <filesystem>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

namespace simhost::output {

// "<file>: <the system's reason>", e.g. "out/trace.csv: No space left on device".
class OutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class OutputFile {
 public:
  // Creates "<folder>/.<name>.<run id>.part" for `path`, a name only this
  // run makes. Throws OutputError.
  explicit OutputFile(std::filesystem::path path);
  // Removes the partial file unless the file was committed.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  std::ostream& Stream() { return stream_; }
  // Throws OutputError when a write so far has failed.
  void Check() const;
  // Writes out what is buffered, closes, and gives the file its name.
  // Throws OutputError.
  void Commit();

  const std::filesystem::path& Path() const { return path_; }

 private:
  class Buffer;

  [[noreturn]] void Fail(int error) const;

  std::filesystem::path path_;
  std::filesystem::path partial_;
  std::unique_ptr<Buffer> buffer_;
  std::ostream stream_;
  bool committed_ = false;
};

// Removes every partial file this process has open, without allocating:
// for a signal handler, or an exit that skips the destructors.
void RemovePartialFiles();

// Writes the whole file through `write(std::ostream&)` and commits it.
template <class Write>
void WriteOutputFile(const std::filesystem::path& path, Write write) {
  OutputFile file(path);
  write(file.Stream());
  file.Commit();
}

}  // namespace simhost::output
