// What every service does first and the checks they share: the host that
// runs, the call counted, the caller known, breaches in words, the files a
// plug-in names read with the fault plan asked. For the services' own files.
#pragma once

#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <type_traits>

#include "frame/records.h"
#include "frame/service_list.h"
#include "host/alloc_meter.h"
#include "host/call_budget.h"
#include "host/files/definition_problem.h"
#include "host/files/input_file.h"
#include "host/host.h"

namespace host {

// The services, one function each under its service's name and of exactly
// its signature: services_*.cpp define them, services.cpp puts them in the
// table.
namespace implementation {
#define FRAME_SERVICE_DECLARATION(number, name, result, params) std::remove_pointer_t<frame::signature::name> name;
FRAME_SERVICES(FRAME_SERVICE_DECLARATION)
#undef FRAME_SERVICE_DECLARATION
}  // namespace implementation

namespace service {

// Longest text the host takes from a plug-in's string argument.
inline constexpr std::size_t kMaxTextBytes = 4096;

std::string TextArgument(const char* text, std::size_t limit = kMaxTextBytes);
std::string CallerName(Host& h);
int CallerReference(Host& h);

[[gnu::noinline, gnu::cold]] void CalledOutsideCallback(Host& h, const char* name);

// Opens a service: host code from here on, counted and checked. Inline, its
// breach out of line: every call of every service passes here.
inline Host& Enter(int slotNumber, const char* name) {
  Host& h = Host::Current();
  ++h.ledger.serviceCalls[static_cast<std::size_t>(slotNumber)];
  if (h.Caller() == nullptr) [[unlikely]] CalledOutsideCallback(h, name);
  return h;
}

#define ENTER(name)                                           \
  meter::HostCode hostCode_;                                  \
  Host& h = ::host::service::Enter(frame::slot::name, #name); \
  const CallBudget::InService inService_(h.callBudget);       \
  (void)h

// One line of the call trace, formatted only while the host traces; its
// arguments are not even worked out otherwise (texts copied, say).
#define TRACE_CALL(h, ...)                        \
  do {                                            \
    if ((h).ledger.tracing) [[unlikely]]          \
      ::host::service::TraceCall(h, __VA_ARGS__); \
  } while (false)

[[gnu::format(printf, 2, 3), gnu::noinline]] void TraceCall(Host& h, const char* format, ...);

void Refuse(Host& h, const char* service, const std::string& why);
[[gnu::noinline, gnu::cold]] void RefuseHandle(Host& h, const char* service);

inline world::WorldObject* ObjectOf(Host& h, const frame::ObjectHandle* handle, const char* service) {
  world::WorldObject* object = h.world.objects.Find(handle);
  if (object == nullptr) [[unlikely]] RefuseHandle(h, service);
  return object;
}

inline bool Finite(const frame::Position& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.altitude);
}

// Asked before the host reads a file for plug-in code: how the read is to
// fail, counted at `site`.
files::ReadFaultQuery ReadFaultAt(Host& h, FaultSite site);
// The text of a file a plug-in named, or nullopt with a note saying why the
// host could not read it.
std::optional<std::string> ReadAddOnFile(Host& h, const std::string& hostPath, FaultSite site);
void NoteMalformed(Host& h, const std::string& hostPath, const files::DefinitionProblem& problem);
// Counts a call plug-in code made at a fault site; true when the host's plan
// has it fail.
bool Faulted(Host& h, FaultSite site, const char* service);
void CheckReference(Host& h, int referenceNumber, const char* service);

}  // namespace service
}  // namespace host
