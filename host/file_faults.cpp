// The C library's file calls as the plug-ins the program loads see them: a
// plug-in's fopen for writing, fread, fwrite, fputs, fputc, fprintf, fclose
// and remove each count as a call at the host's fault site for them and fail
// when the plan says so, as on a full or failing disk. Calls from anywhere
// else, and calls the plan lets through, go straight to the C library.
// Linked only into programs that arm these sites. On ELF platforms the
// executable defines and exports the functions, so the libraries bind to
// them; on Windows each loaded library's imports are pointed here.
//
// Nothing here allocates: the plan counts in place, and the few streams
// followed are kept in fixed tables.
#ifdef _WIN32
#include <io.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "host/alloc_meter.h"
#include "host/faults.h"
#include "host/host.h"
#include "host/platform/library.h"

namespace {

using host::FaultKind;
using host::FaultSite;

bool Writes(const char* mode) {
  return mode != nullptr &&
         (std::strchr(mode, 'w') != nullptr || std::strchr(mode, 'a') != nullptr || std::strchr(mode, '+') != nullptr);
}

bool FromPlugin() { return host::meter::InPluginCode() && host::Host::HasCurrent(); }

// Only plug-in code is refused: the host, the tests and the C++ library call
// the same functions.
bool Refused(FaultSite site) { return FromPlugin() && host::Host::Current().faults.Fail(site); }

// A small set of streams, by address.
class StreamSet {
 public:
  void Add(std::FILE* stream) {
    for (std::FILE*& slot : slots_) {
      if (slot == nullptr) {
        slot = stream;
        return;
      }
    }
  }
  bool Take(std::FILE* stream) {
    for (std::FILE*& slot : slots_) {
      if (slot == stream) {
        slot = nullptr;
        return true;
      }
    }
    return false;
  }
  bool Has(std::FILE* stream) const {
    for (std::FILE* slot : slots_) {
      if (slot == stream) return true;
    }
    return false;
  }

 private:
  std::FILE* slots_[16] = {};
};

StreamSet gWritten;  // plug-in streams open for writing
StreamSet gEnded;    // plug-in streams a short read has ended

#ifdef _WIN32
int Duplicate(int fd) { return ::_dup(fd); }
void Empty(int fd) {
  (void)::_chsize(fd, 0);
  ::_close(fd);
}
int DescriptorOf(std::FILE* stream) { return ::_fileno(stream); }
#else
int Duplicate(int fd) { return ::dup(fd); }
void Empty(int fd) {
  (void)!::ftruncate(fd, 0);
  ::close(fd);
}
int DescriptorOf(std::FILE* stream) { return ::fileno(stream); }
#endif

// The C library's own functions.
using OpenFunction = std::FILE* (*)(const char*, const char*);
using ReadFunction = std::size_t (*)(void*, std::size_t, std::size_t, std::FILE*);
using WriteFunction = std::size_t (*)(const void*, std::size_t, std::size_t, std::FILE*);
using PutsFunction = int (*)(const char*, std::FILE*);
using PutcFunction = int (*)(int, std::FILE*);
using PrintFunction = int (*)(std::FILE*, const char*, va_list);
using CloseFunction = int (*)(std::FILE*);
using RemoveFunction = int (*)(const char*);

template <class Function>
struct Real {
  const char* name;
  Function function = nullptr;
};

#ifndef _WIN32
// The next definition after this executable's, looked up on first use; the
// lookup allocates nothing on success.
template <class Function>
Function Next(Real<Function>& real) {
  if (real.function == nullptr) real.function = reinterpret_cast<Function>(dlsym(RTLD_NEXT, real.name));
  return real.function;
}
#else
template <class Function>
Function Next(Real<Function>& real) {
  return real.function;
}
#endif

std::FILE* Open(Real<OpenFunction>& real, const char* path, const char* mode) {
  const bool writes = Writes(mode);
  if (writes && Refused(FaultSite::kWriteFile)) {
    errno = ENOSPC;
    return nullptr;
  }
  const OpenFunction next = Next(real);
  if (next == nullptr) {
    errno = ENOSYS;
    return nullptr;
  }
  std::FILE* stream = next(path, mode);
  if (stream != nullptr && writes && FromPlugin()) gWritten.Add(stream);
  return stream;
}

std::size_t Read(Real<ReadFunction>& real, void* into, std::size_t size, std::size_t count, std::FILE* stream) {
  const ReadFunction next = Next(real);
  if (next == nullptr || (FromPlugin() && gEnded.Has(stream))) return 0;
  if (!Refused(FaultSite::kReadFile)) return next(into, size, count, stream);
  switch (host::Host::Current().faults.Kind(FaultSite::kReadFile)) {
    case FaultKind::kIoError:
      errno = EIO;
      return 0;
    case FaultKind::kIsFolder:
      errno = EISDIR;
      return 0;
    case FaultKind::kShortRead:
      break;
  }
  gEnded.Add(stream);
  return next(into, size, count, stream) / 2;
}

int Close(Real<CloseFunction>& real, std::FILE* stream) {
  const CloseFunction next = Next(real);
  if (next == nullptr) return EOF;
  if (!FromPlugin()) return next(stream);
  gEnded.Take(stream);
  const bool written = gWritten.Take(stream);
  if (!Refused(FaultSite::kCloseFile)) return next(stream);
  // The stream is closed all the same; what was written never reached the disk.
  const int copy = written ? Duplicate(DescriptorOf(stream)) : -1;
  next(stream);
  if (copy >= 0) Empty(copy);
  errno = EIO;
  return EOF;
}

int Remove(Real<RemoveFunction>& real, const char* path) {
  if (Refused(FaultSite::kRemoveFile)) {
    errno = EACCES;
    return -1;
  }
  const RemoveFunction next = Next(real);
  return next != nullptr ? next(path) : -1;
}

// A write the plan refuses writes nothing.
bool WriteRefused() {
  if (!Refused(FaultSite::kWriteText)) return false;
  errno = ENOSPC;
  return true;
}

}  // namespace

#ifdef _WIN32

namespace {

template <class Function>
Real<Function> TakeOver(const char* name, Function replacement) {
  return Real<Function>{
      name, reinterpret_cast<Function>(host::platform::TakeOverImport(name, reinterpret_cast<void*>(replacement)))};
}

std::FILE* __cdecl FaultyOpen(const char* path, const char* mode);
std::size_t __cdecl FaultyRead(void* into, std::size_t size, std::size_t count, std::FILE* stream);
std::size_t __cdecl FaultyWrite(const void* from, std::size_t size, std::size_t count, std::FILE* stream);
int __cdecl FaultyPuts(const char* text, std::FILE* stream);
int __cdecl FaultyPutc(int c, std::FILE* stream);
int __cdecl FaultyPrint(std::FILE* stream, const char* format, va_list arguments);
int __cdecl FaultyClose(std::FILE* stream);
int __cdecl FaultyRemove(const char* path);

Real<OpenFunction> gOpen = TakeOver<OpenFunction>("fopen", &FaultyOpen);
Real<ReadFunction> gRead = TakeOver<ReadFunction>("fread", &FaultyRead);
Real<WriteFunction> gWrite = TakeOver<WriteFunction>("fwrite", &FaultyWrite);
Real<PutsFunction> gPuts = TakeOver<PutsFunction>("fputs", &FaultyPuts);
Real<PutcFunction> gPutc = TakeOver<PutcFunction>("fputc", &FaultyPutc);
Real<PrintFunction> gPrint = TakeOver<PrintFunction>("vfprintf", &FaultyPrint);
Real<CloseFunction> gClose = TakeOver<CloseFunction>("fclose", &FaultyClose);
Real<RemoveFunction> gRemove = TakeOver<RemoveFunction>("remove", &FaultyRemove);

std::FILE* __cdecl FaultyOpen(const char* path, const char* mode) { return Open(gOpen, path, mode); }
std::size_t __cdecl FaultyRead(void* into, std::size_t size, std::size_t count, std::FILE* stream) {
  return Read(gRead, into, size, count, stream);
}
std::size_t __cdecl FaultyWrite(const void* from, std::size_t size, std::size_t count, std::FILE* stream) {
  return WriteRefused() || gWrite.function == nullptr ? 0 : gWrite.function(from, size, count, stream);
}
int __cdecl FaultyPuts(const char* text, std::FILE* stream) {
  return WriteRefused() || gPuts.function == nullptr ? EOF : gPuts.function(text, stream);
}
int __cdecl FaultyPutc(int c, std::FILE* stream) {
  return WriteRefused() || gPutc.function == nullptr ? EOF : gPutc.function(c, stream);
}
int __cdecl FaultyPrint(std::FILE* stream, const char* format, va_list arguments) {
  return WriteRefused() || gPrint.function == nullptr ? -1 : gPrint.function(stream, format, arguments);
}
int __cdecl FaultyClose(std::FILE* stream) { return Close(gClose, stream); }
int __cdecl FaultyRemove(const char* path) { return Remove(gRemove, path); }

}  // namespace

#else

namespace {
Real<OpenFunction> gOpen{"fopen"};
Real<OpenFunction> gOpen64{"fopen64"};
Real<ReadFunction> gRead{"fread"};
Real<WriteFunction> gWrite{"fwrite"};
Real<PutsFunction> gPuts{"fputs"};
Real<PutcFunction> gPutc{"fputc"};
Real<PrintFunction> gPrint{"vfprintf"};
Real<CloseFunction> gClose{"fclose"};
Real<RemoveFunction> gRemove{"remove"};
}  // namespace

extern "C" std::FILE* fopen(const char* __restrict path, const char* __restrict mode) {
  return Open(gOpen, path, mode);
}

// glibc's large-file name, which the C++ library's file streams call.
extern "C" std::FILE* fopen64(const char* __restrict path, const char* __restrict mode) {
  return Open(gOpen64, path, mode);
}

extern "C" std::size_t fread(void* __restrict into, std::size_t size, std::size_t count, std::FILE* __restrict stream) {
  return Read(gRead, into, size, count, stream);
}

extern "C" std::size_t fwrite(const void* __restrict from, std::size_t size, std::size_t count,
                              std::FILE* __restrict stream) {
  const WriteFunction next = Next(gWrite);
  return WriteRefused() || next == nullptr ? 0 : next(from, size, count, stream);
}

extern "C" int fputs(const char* __restrict text, std::FILE* __restrict stream) {
  const PutsFunction next = Next(gPuts);
  return WriteRefused() || next == nullptr ? EOF : next(text, stream);
}

extern "C" int fputc(int c, std::FILE* stream) {
  const PutcFunction next = Next(gPutc);
  return WriteRefused() || next == nullptr ? EOF : next(c, stream);
}

extern "C" int fprintf(std::FILE* __restrict stream, const char* __restrict format, ...) {
  const PrintFunction next = Next(gPrint);
  if (WriteRefused() || next == nullptr) return -1;
  va_list arguments;
  va_start(arguments, format);
  const int written = next(stream, format, arguments);
  va_end(arguments);
  return written;
}

extern "C" int fclose(std::FILE* stream) { return Close(gClose, stream); }

extern "C" int remove(const char* path) { return Remove(gRemove, path); }

#endif
