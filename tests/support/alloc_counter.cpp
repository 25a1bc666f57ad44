// Replaces the global allocation functions of the test process so that every
// heap allocation made while plug-in code runs is counted. Plug-in libraries
// resolve operator new and malloc to these when they are loaded into the
// process.
#include <cstddef>
#include <cstdlib>
#include <new>

#include "host/alloc_meter.h"

#if defined(__SANITIZE_ADDRESS__)
#define GLIDING_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GLIDING_ASAN 1
#endif
#endif

#if defined(GLIDING_ASAN)
// AddressSanitizer owns malloc and operator new; replacing them would bypass
// its checks. Its allocator calls this hook after every allocation instead,
// whichever route (malloc, calloc, realloc, new) made it. g++ ships the
// runtime without its headers; the hook's declaration is this definition.
#if __has_include(<sanitizer/allocator_interface.h>)
#include <sanitizer/allocator_interface.h>
#endif

extern "C" void __sanitizer_malloc_hook(const volatile void*, std::size_t) {
  if (host::meter::InPluginCode()) host::meter::CountAllocation();
}
#else
extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);

namespace {
void Count() {
  if (host::meter::InPluginCode()) host::meter::CountAllocation();
}
}  // namespace

extern "C" void* malloc(std::size_t size) {
  Count();
  return __libc_malloc(size);
}
extern "C" void* calloc(std::size_t count, std::size_t size) {
  Count();
  return __libc_calloc(count, size);
}
extern "C" void* realloc(void* pointer, std::size_t size) {
  Count();
  return __libc_realloc(pointer, size);
}

void* operator new(std::size_t size) {
  Count();
  if (void* p = __libc_malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#endif
