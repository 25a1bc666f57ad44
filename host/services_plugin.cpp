// The services of instances, registration and memory, gauge messages and
// text streams.
#include "host/service_support.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "host/files/streams.h"

namespace host::implementation {

using namespace frame;
using namespace service;

// --- Instances, registration, memory -------------------------------------

InstanceRecord* FRAME_CALL HostNewInstanceRecord(int referenceNumber) {
  ENTER(HostNewInstanceRecord);
  TRACE_CALL(h, "NewInstanceRecord");
  // The call carries on to the caller lookup after this check, so the check alone does not decide
  // whether a record is given.
  CheckReference(h, referenceNumber, "HostNewInstanceRecord");
  Plugin* caller = h.Caller();
  // With no calling plug-in there is nobody to own the record, so the answer is null.
  return caller ? h.NewInstanceRecord(*caller) : nullptr;
}

int FRAME_CALL HostRegisterType(int registrationHandle, Tag kind, Tag type) {
  ENTER(HostRegisterType);
  TRACE_CALL(h, "RegisterType %s %s", TextOf(kind).chars, TextOf(type).chars);
  h.Register(registrationHandle, kind, type);
  return 0;
}

void* FRAME_CALL HostAllocateMemory(int size) {
  ENTER(HostAllocateMemory);
  TRACE_CALL(h, "AllocateMemory %d", size);
  // The fault is asked for before the size is looked at, so a call with a negative size goes
  // through the fault check too. When both apply, the negative size is still refused before null
  // is returned.
  const bool faulted = Faulted(h, FaultSite::kAllocateMemory, "HostAllocateMemory");
  if (size < 0) {
    Refuse(h, "HostAllocateMemory", "with a negative size");
    return nullptr;
  }
  if (faulted) return nullptr;
  return h.memory.Allocate(size, CallerReference(h));
}

int FRAME_CALL HostFreeMemory(void* memory) {
  ENTER(HostFreeMemory);
  TRACE_CALL(h, "FreeMemory%s", memory == nullptr ? " null" : "");
  // The owner has to be looked up before Free, while the block is still on the books. An address
  // with no known owner skips this test and is judged by Free's result below. The refusal does not
  // end the call: a block of another plug-in still goes on to Free.
  if (const std::optional<int> owner = h.memory.OwnerOf(memory); owner && *owner != CallerReference(h)) {
    Refuse(h, "HostFreeMemory", "frees memory given to another plug-in");
  }
  switch (h.memory.Free(memory)) {
    case Memory::FreeResult::DoubleFree:
      Refuse(h, "HostFreeMemory", "frees a block twice");
      break;
    case Memory::FreeResult::Foreign:
      Refuse(h, "HostFreeMemory", "frees memory the host never gave out");
      break;
    // Freeing null is accepted without a refusal, as with the C library's free.
    case Memory::FreeResult::Freed:
    case Memory::FreeResult::Null:
      break;
  }
  return 0;
}

// --- Messages ---------------------------------------------------------------

int FRAME_CALL HostSendMessage(const MessageRecord* message) {
  ENTER(HostSendMessage);
  if (message == nullptr) {
    Refuse(h, "HostSendMessage", "with a null record");
    return 0;
  }
  MessageRecord copy;
  // The checks and uses below read this copy, so they agree with one another, and the copy makes
  // no demand on the alignment of the plug-in's pointer.
  std::memcpy(&copy, message, sizeof copy);
  static constexpr std::uint8_t kZeros[sizeof copy.zero32] = {};
  // One array of zeros, sized for zero32, serves both comparisons. The assertion keeps the memcmp
  // over zero12 from reading past its end if the record's layout changes.
  static_assert(sizeof copy.zero12 <= sizeof kZeros);
  const bool clear = std::memcmp(copy.zero12, kZeros, sizeof copy.zero12) == 0 &&
                     std::memcmp(copy.zero32, kZeros, sizeof copy.zero32) == 0;
  if (!clear) Refuse(h, "HostSendMessage", "with bytes set outside the id, sender, kind and value");
  GaugeMessage gauge{h.ledger.frame, h.ledger.simSeconds, copy.sender, copy.kind, 0.0, {}};
  if (copy.id != tag::setd) {
    Refuse(h, "HostSendMessage", "with a message id other than setd");
  } else if (copy.kind == tag::real) {
    gauge.real = copy.value.real;
  } else if (copy.kind == tag::cptr) {
    if (copy.value.text == nullptr) Refuse(h, "HostSendMessage", "with a null text pointer");
    gauge.text = h.ledger.SpareText();
    // The length is capped at kMaxTextBytes, so a text with no terminator is not read beyond that
    // many bytes.
    if (copy.value.text != nullptr) gauge.text.assign(copy.value.text, strnlen(copy.value.text, kMaxTextBytes));
  } else {
    Refuse(h, "HostSendMessage", "with a data kind other than real or cptr");
  }
  if (copy.kind == tag::real) {
    TRACE_CALL(h, "SendMessage %s real %g", TextOf(copy.sender).chars, gauge.real);
  } else {
    TRACE_CALL(h, "SendMessage %s cptr %s", TextOf(copy.sender).chars, gauge.text.c_str());
  }
  // The move comes after the trace, which still reads the gauge's text.
  h.ledger.messages.push_back(std::move(gauge));
  return 0;
}

// --- Streams ----------------------------------------------------------------

int FRAME_CALL HostOpenStream(StreamRecord* stream) {
  ENTER(HostOpenStream);
  // Asked for before the null test, so a call with a null stream goes through the fault check as
  // well.
  const bool faulted = Faulted(h, FaultSite::kOpenStream, "HostOpenStream");
  if (stream == nullptr || faulted) return 0;
  std::string problem;
  const bool open = h.streams.Open(stream, &problem, ReadFaultAt(h, FaultSite::kReadStream));
  // The note depends on the problem text and not on the result, so a problem is recorded whether
  // or not the stream opened. The size of the path field is handed over as the limit for reading
  // it.
  if (!problem.empty()) h.ledger.Note(TextArgument(stream->path, sizeof stream->path) + ": " + problem);
  h.ledger.Trace(std::string("OpenStream ") + TextArgument(stream->path, sizeof stream->path) +
                 (open ? "" : " (not open)"));
  return open ? 1 : 0;
}

int FRAME_CALL HostCloseStream(StreamRecord* stream) {
  ENTER(HostCloseStream);
  return h.streams.Close(stream) ? 1 : 0;
}

int FRAME_CALL HostReadStreamInt(std::int32_t* out, StreamRecord* stream) {
  ENTER(HostReadStreamInt);
  // A null out ends the expression before the stream is touched, so no value is consumed from it.
  // The same order holds in the other read services.
  return out != nullptr && h.streams.ReadInt(stream, out) ? 1 : 0;
}

int FRAME_CALL HostReadStreamFloat(float* out, StreamRecord* stream) {
  ENTER(HostReadStreamFloat);
  return out != nullptr && h.streams.ReadFloat(stream, out) ? 1 : 0;
}

int FRAME_CALL HostReadStreamDouble(double* out, StreamRecord* stream) {
  ENTER(HostReadStreamDouble);
  return out != nullptr && h.streams.ReadDouble(stream, out) ? 1 : 0;
}

int FRAME_CALL HostReadStreamString(char* out, int size, StreamRecord* stream) {
  ENTER(HostReadStreamString);
  // The size goes to the stream's reader along with the buffer, because only the plug-in knows how
  // much room it has.
  return out != nullptr && h.streams.ReadText(stream, out, size) ? 1 : 0;
}

}  // namespace host::implementation
