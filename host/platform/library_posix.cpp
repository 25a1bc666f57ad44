#include <dlfcn.h>

#include "host/platform/library.h"

namespace host::platform {

void* OpenLibrary(const std::string& path, std::string* why) {
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr && why != nullptr) {
    // The loader's own words often start with the path again.
    *why = dlerror();
    if (why->starts_with(path + ": ")) why->erase(0, path.size() + 2);
  }
  return library;
}

void* LibrarySymbol(void* library, const char* name) { return dlsym(library, name); }

void CloseLibrary(void* library) { dlclose(library); }

void TakeOverImport(const char*, void*) {}

}  // namespace host::platform
