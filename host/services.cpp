// The table handed to every plug-in: each of the 56 services the plug-ins use
// (services_*.cpp) called through a guard, and a trap in every other entry.
#include "host/services.h"

#include <array>
#include <exception>
#include <new>
#include <string>
#include <utility>

#include "host/service_support.h"

namespace host {
namespace {

using namespace frame;
using service::CallerName;

// A failure of the host's own inside a service (out of memory, a file system
// error) must not unwind into the plug-in that called: it becomes a note and
// the service gives its failure answer.
void NoteFailure(const char* service, const char* what) noexcept {
  meter::HostCode hostCode;
  try {
    if (Host::HasCurrent()) Host::Current().ledger.Note(std::string(service) + ": " + what);
  } catch (...) {
    // Nothing is left to tell it with.
  }
}

template <int Slot, class Signature>
struct Guarded;

template <int Slot, class Result, class... Args>
struct Guarded<Slot, Result(FRAME_CALL*)(Args...)> {
  template <Result(FRAME_CALL* Service)(Args...)>
  static Result FRAME_CALL Call(Args... args) noexcept {
    try {
      return Service(args...);
    } catch (const std::bad_alloc& failure) {
      // Marked first: the note itself may find no memory.
      if (Host::HasCurrent()) Host::Current().ledger.outOfMemory = true;
      NoteFailure(ServiceName(Slot), failure.what());
    } catch (const std::exception& failure) {
      NoteFailure(ServiceName(Slot), failure.what());
    } catch (...) {
      NoteFailure(ServiceName(Slot), "an unknown exception");
    }
    return Result{};
  }
};

template <int N>
int FRAME_CALL Trap() noexcept {
  meter::HostCode hostCode;
  try {
    Host& h = Host::Current();
    ++h.ledger.serviceCalls[N];
    h.ledger.Breach(CallerName(h) + ": unexpected service " + std::to_string(N));
  } catch (...) {
    // The breach cannot be recorded; the plug-in still gets its answer.
  }
  return 0;
}

template <int... N>
std::array<ServiceEntry, kServiceCount> Traps(std::integer_sequence<int, N...>) {
  return {reinterpret_cast<ServiceEntry>(&Trap<N>)...};
}

template <class Signature>
ServiceEntry Entry(Signature implementation) {
  return reinterpret_cast<ServiceEntry>(implementation);
}

}  // namespace


namespace {
struct Table {
  std::array<ServiceEntry, kServiceCount> entries;
  std::array<const char*, kServiceCount> names{};
  Table() : entries(Traps(std::make_integer_sequence<int, kServiceCount>())) {
    // Each implementation must have exactly the service's signature; each is
    // called through its guard.
#define FRAME_SERVICE_ENTRY(number, name, result, params)                                                     \
  entries[number] =                                                                                           \
      Entry<signature::name>(&Guarded<number, signature::name>::template Call<::host::implementation::name>); \
  names[number] = #name;
    FRAME_SERVICES(FRAME_SERVICE_ENTRY)
#undef FRAME_SERVICE_ENTRY
  }
};

const Table& TheTable() {
  static const Table table;
  return table;
}
}  // namespace

const ServiceEntry* ServiceTable() { return TheTable().entries.data(); }

const char* ServiceName(int slotNumber) {
  if (slotNumber < 0 || slotNumber >= kServiceCount) return nullptr;
  return TheTable().names[static_cast<std::size_t>(slotNumber)];
}

}  // namespace host
