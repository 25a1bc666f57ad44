// The system calls that make and fill an output file's partial file, in a
// translation unit of their own. A test binary that defines these three
// functions itself gets its own versions linked in place of these (the
// linker never takes this file's object from the library), and can fail
// the n-th write or close of any file; simhost itself calls the system
// directly and carries nothing for it. Any other function added here
// would bring this object back and clash with the test's: keep it to these.
#pragma once

#include <cstddef>
#include <filesystem>

namespace simhost::output::file_calls {

// Creates a new file for writing, never through a link: a descriptor, or -1
// and errno.
int CreateNew(const std::filesystem::path& path);
// Writes some of `data`: the bytes written, or -1 and errno.
long WriteSome(int fd, const char* data, std::size_t size);
// Closes the descriptor, whatever it answers: 0, or -1 and errno.
int CloseFile(int fd);

}  // namespace simhost::output::file_calls
