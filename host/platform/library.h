// Shared libraries through the platform's loader, and the few C-library
// functions the host defines itself for the libraries it loads: the calendar
// the plug-ins seed from, and the file opens a fault plan may refuse.
#pragma once

#include <string>

namespace host::platform {

// The file name suffix of a plug-in library.
#ifdef _WIN32
inline constexpr const char* kLibrarySuffix = ".dll";
#else
inline constexpr const char* kLibrarySuffix = ".so";
#endif

// Null on failure, with the loader's reason in `why`.
void* OpenLibrary(const std::string& path, std::string* why);
void* LibrarySymbol(void* library, const char* name);
void CloseLibrary(void* library);

// Makes every library opened from now on call `replacement` for the C
// library's function `name`. On ELF platforms the executable's own exported
// definition already wins and this does nothing; on Windows each opened
// library's import of `name` is pointed at `replacement`.
void TakeOverImport(const char* name, void* replacement);

}  // namespace host::platform
