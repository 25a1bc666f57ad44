/*
 * Holds the shared steps behind the services: who is calling, what goes into the ledger, and
 * whether a planned fault strikes. Misuse by a plug-in is recorded as a breach, an unreadable or
 * malformed file as a note, and planned failures as trace lines. None of these stops the service
 * itself; the caller acts on the returned value.
 */
#include "host/service_support.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

#include "frame/platform.h"
#include "host/files/object_definition.h"

namespace host::service {

using namespace frame;

std::string TextArgument(const char* text, std::size_t limit) {
  if (text == nullptr) return {};
  // Looks at no more than `limit` bytes, so text without a terminator is cut there instead of
  // being read on.
  return std::string(text, strnlen(text, limit));
}

std::string CallerName(Host& h) {
  Plugin* caller = h.Caller();
  return caller ? caller->Name() : std::string("(no plug-in)");
}

int CallerReference(Host& h) {
  Plugin* caller = h.Caller();
  return caller ? caller->referenceNumber : 0;
}

void CalledOutsideCallback(Host& h, const char* name) {
  h.ledger.Breach(std::string(name) + " called outside a callback");
}

void TraceCall(Host& h, const char* format, ...) {
  // Longer lines are cut to 511 characters and the terminator.
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  h.ledger.Trace(line);
}

void Refuse(Host& h, const char* service, const std::string& why) {
  h.ledger.Breach(CallerName(h) + ": " + service + " " + why);
}

void RefuseHandle(Host& h, const char* service) {
  Refuse(h, service, "with a handle that names no object");
}

files::ReadFaultQuery ReadFaultAt(Host& h, FaultSite site) {
  // The plan is asked when the returned query runs, not here, so `h` must outlive it.
  return [&h, site] {
    // Without a calling plug-in the plan is not asked at all, so the host's own reads neither fail
    // nor use up a planned fault.
    if (h.Caller() == nullptr || !h.faults.Fail(site)) return files::ReadFault::kNone;
    h.ledger.Trace(std::string("reading for ") + FaultSiteName(site) + " fails as planned");
    switch (h.faults.Kind(site)) {
      case FaultKind::kIoError:
        return files::ReadFault::kIoError;
      case FaultKind::kIsFolder:
        return files::ReadFault::kIsFolder;
      case FaultKind::kShortRead:
        return files::ReadFault::kShort;
    }
    return files::ReadFault::kNone;
  };
}

std::optional<std::string> ReadAddOnFile(Host& h, const std::string& hostPath, FaultSite site) {
  files::InputFile file = files::ReadInputFile(ResolveHostPath(hostPath), files::kInputFileLimit, ReadFaultAt(h, site));
  if (!file.text) h.ledger.Note(hostPath + ": " + file.problem);
  return std::move(file.text);
}

void NoteMalformed(Host& h, const std::string& hostPath, const files::DefinitionProblem& problem) {
  h.ledger.Note(hostPath + ": " + files::InWords(problem));
}

bool Faulted(Host& h, FaultSite site, const char* service) {
  if (h.Caller() == nullptr || !h.faults.Fail(site)) return false;
  h.ledger.Trace(std::string(service) + " fails as planned");
  return true;
}

void CheckReference(Host& h, int referenceNumber, const char* service) {
  // Outside a callback the caller's number is 0, so any other number is refused.
  if (referenceNumber != CallerReference(h)) Refuse(h, service, "with a reference number that is not its own");
}

}  // namespace host::service
