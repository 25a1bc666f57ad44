/*
 * Loads, searches and frees libraries through the Windows loader, and rewrites the import table of
 * each library it loads. TakeOverImport only records a name and its replacement in a list;
 * OpenLibrary checks the new module's imports against that list before it hands out the handle. A
 * name therefore has to be recorded before the library that should see it is opened.
 */
#include <windows.h>

#include <cstring>
#include <utility>
#include <vector>

#include "host/platform/library.h"

namespace host::platform {
namespace {

std::vector<std::pair<const char*, void*>>& TakenOver() {
  static std::vector<std::pair<const char*, void*>> imports;
  return imports;
}

template <class T>
T* At(HMODULE module, DWORD offset) {
  return reinterpret_cast<T*>(reinterpret_cast<BYTE*>(module) + offset);
}

// Points the module's import address table entries for the taken-over
// functions, whichever DLL they come from, at the host's definitions.
void Redirect(HMODULE module) {
  const auto* dos = At<IMAGE_DOS_HEADER>(module, 0);
  const auto* nt = At<IMAGE_NT_HEADERS>(module, static_cast<DWORD>(dos->e_lfanew));
  const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (directory.VirtualAddress == 0) return;
  for (auto* dll = At<IMAGE_IMPORT_DESCRIPTOR>(module, directory.VirtualAddress); dll->Name != 0; ++dll) {
    if (dll->OriginalFirstThunk == 0) continue;  // no names to match
    // Two tables run in step: this one keeps the imported names, the other holds the addresses the
    // loader filled in, so entry 3 of both is the same function.
    auto* name = At<IMAGE_THUNK_DATA>(module, dll->OriginalFirstThunk);
    auto* slot = At<IMAGE_THUNK_DATA>(module, dll->FirstThunk);
    for (; name->u1.AddressOfData != 0; ++name, ++slot) {
      if (IMAGE_SNAP_BY_ORDINAL(name->u1.Ordinal)) continue;
      const char* imported = At<IMAGE_IMPORT_BY_NAME>(module, static_cast<DWORD>(name->u1.AddressOfData))->Name;
      for (const auto& [taken, replacement] : TakenOver()) {
        if (std::strcmp(imported, taken) != 0) continue;
        DWORD previous = 0;
        // Import slots may sit on read-only pages, so the page is made writable for the one store.
        // If that is refused, the slot keeps the loader's address.
        if (!VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, PAGE_READWRITE, &previous)) break;
        slot->u1.Function = reinterpret_cast<DWORD_PTR>(replacement);
        // The call needs somewhere to write the old protection even when restoring it, so
        // `previous` serves as both.
        VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, previous, &previous);
      }
    }
  }
}

std::string LastError() {
  // Read first, since later system calls may overwrite the code.
  const DWORD code = GetLastError();
  char text[512] = {};
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                      text, sizeof text, nullptr);
  std::string why(text, length);
  while (!why.empty() && (why.back() == '\n' || why.back() == '\r' || why.back() == '.')) why.pop_back();
  return why.empty() ? "error " + std::to_string(code) : why;
}

}  // namespace

void* OpenLibrary(const std::string& path, std::string* why) {
  HMODULE library = LoadLibraryA(path.c_str());
  if (library == nullptr) {
    if (why != nullptr) *why = LastError();
    return nullptr;
  }
  Redirect(library);
  return reinterpret_cast<void*>(library);
}

void* LibrarySymbol(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void CloseLibrary(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

// Keeps the name's pointer, not a copy, so the string must outlive every later OpenLibrary. For a
// name recorded twice, the later replacement wins.
void TakeOverImport(const char* name, void* replacement) { TakenOver().emplace_back(name, replacement); }

}  // namespace host::platform
