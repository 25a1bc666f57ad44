// The C library's fopen as the plug-ins the program loads see it: a plug-in
// opening a file for writing counts as a call at the host's file-write fault
// site and fails when the plan says so, as on a full disk. Every other open
// goes straight to the real fopen. Linked only into programs that arm that
// site. On ELF platforms the executable defines and exports fopen, so the
// libraries bind to it; on Windows each loaded library's import of fopen is
// pointed here.
#ifndef _WIN32
#include <dlfcn.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/alloc_meter.h"
#include "host/faults.h"
#include "host/host.h"
#include "host/platform/library.h"

namespace {

bool Writes(const char* mode) {
  return mode != nullptr &&
         (std::strchr(mode, 'w') != nullptr || std::strchr(mode, 'a') != nullptr || std::strchr(mode, '+') != nullptr);
}

// Only plug-in code is refused: the host, the tests and the C++ library open
// files through here too.
bool Refused(const char* mode) {
  if (!Writes(mode) || !host::meter::InPluginCode() || !host::Host::HasCurrent()) return false;
  return host::Host::Current().faults.Fail(host::FaultSite::kWriteFile);
}

#ifdef _WIN32

using OpenFunction = std::FILE*(__cdecl*)(const char*, const char*);

std::FILE* __cdecl FaultyOpen(const char* path, const char* mode);

const OpenFunction kRealOpen =
    reinterpret_cast<OpenFunction>(host::platform::TakeOverImport("fopen", reinterpret_cast<void*>(&FaultyOpen)));

std::FILE* __cdecl FaultyOpen(const char* path, const char* mode) {
  if (Refused(mode)) {
    errno = ENOSPC;
    return nullptr;
  }
  if (kRealOpen == nullptr) {
    errno = ENOSYS;
    return nullptr;
  }
  return kRealOpen(path, mode);
}

}  // namespace

#else

using OpenFunction = std::FILE* (*)(const char*, const char*);

// The next definition after this executable's, looked up on first use; the
// lookup allocates nothing on success.
OpenFunction Next(const char* name, OpenFunction& cache) {
  if (cache == nullptr) cache = reinterpret_cast<OpenFunction>(dlsym(RTLD_NEXT, name));
  return cache;
}

std::FILE* Open(const char* name, OpenFunction& cache, const char* path, const char* mode) {
  if (Refused(mode)) {
    errno = ENOSPC;
    return nullptr;
  }
  const OpenFunction next = Next(name, cache);
  if (next == nullptr) {
    errno = ENOSYS;
    return nullptr;
  }
  return next(path, mode);
}

OpenFunction gNextOpen = nullptr;
OpenFunction gNextOpen64 = nullptr;

}  // namespace

extern "C" std::FILE* fopen(const char* __restrict path, const char* __restrict mode) {
  return Open("fopen", gNextOpen, path, mode);
}

// glibc's large-file name, which the C++ library's file streams call.
extern "C" std::FILE* fopen64(const char* __restrict path, const char* __restrict mode) {
  return Open("fopen64", gNextOpen64, path, mode);
}

#endif
