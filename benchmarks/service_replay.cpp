/*
 * Records the service calls a plug-in makes to the host and later plays the host's part from that
 * record. Forward passes a call on and, while recording, appends its inputs, outputs and result to
 * gRecord; Replay answers from the same bytes, moving gCall towards gEnd. Frames are delimited by
 * EndRecordedFrame while recording and by BeginReplayedFrame and EndReplayedFrame while replaying.
 * The tables hold one instantiation of these functions per service. Image copies the plug-in's
 * writable memory, using the blocks that Forward noted in gBlocks. State is global and unlocked,
 * so one plug-in on one thread is assumed.
 */
#include "benchmarks/service_replay.h"

#include <link.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <map>
#include <type_traits>

#include "host/alloc_meter.h"
#include "host/services.h"

namespace benchmarks::replay {
namespace {

using Bytes = std::vector<unsigned char>;
namespace slot = frame::slot;

struct Call {
  int slot;
  std::uint32_t in;                     // offsets into the record's bytes: what went in,
  std::uint32_t out;                    // what came out through pointers,
  alignas(8) unsigned char result[24];  // and the result
};

// Frames lie end to end in both vectors. With callEnds {3, 5}, frame 0 owns calls 0 to 2 and frame
// 1 owns calls 3 and 4.
struct Record {
  std::vector<Call> calls;
  Bytes bytes;
  std::vector<std::size_t> callEnds;  // per frame
  std::vector<std::size_t> byteEnds;
};

Record gRecord;
bool gRecording = false;
bool gGaveBack = false;
std::map<const void*, std::size_t> gBlocks;  // host memory the plug-in holds

// Both point into gRecord.calls, so they are good only until the record is changed or replaced.
const Call* gCall = nullptr;  // the next call of the replayed frame
const Call* gEnd = nullptr;
bool gFaithful = true;
// The checking table's copy: the plug-in's text may live on its stack.
char gLastText[256] = {};

// Pointers through which the host answers.
template <class T>
constexpr bool kAnswer = std::is_same_v<T, char*> || std::is_same_v<T, float*> || std::is_same_v<T, std::int32_t*> ||
                         std::is_same_v<T, frame::ObjectHandle*> || std::is_same_v<T, frame::Position*> ||
                         std::is_same_v<T, frame::Orientation*> || std::is_same_v<T, frame::WeatherRecord*> ||
                         std::is_same_v<T, frame::AirportRecord*>;
// Pointers to what the plug-in hands in; any other pointer counts as a value.
template <class T>
constexpr bool kHandedIn = std::is_pointer_v<T>&& std::is_const_v<std::remove_pointer_t<T>>;

// Each item is a four-byte size followed by its data, with no padding: "abc" takes 4 + 4 bytes,
// its terminator included. A null pointer is stored as size 0 alone.
void Put(Bytes& b, const void* data, std::uint32_t size) {
  const auto* at = static_cast<const unsigned char*>(data);
  const auto* n = reinterpret_cast<const unsigned char*>(&size);
  b.insert(b.end(), n, n + sizeof size);
  if (size != 0) b.insert(b.end(), at, at + size);
}

// Items follow one another unpadded, so the size may be misaligned and has to be copied out.
std::uint32_t Size(const unsigned char* p) {
  std::uint32_t size = 0;
  std::memcpy(&size, p, sizeof size);
  return size;
}

template <class T>
std::uint32_t HandedSize(T v) {
  // Tested before the general const pointer, which would measure a single char. Counting the
  // terminator keeps null (0) apart from an empty text (1).
  if constexpr (std::is_same_v<T, const char*>) {
    return v == nullptr ? 0 : std::uint32_t(std::strlen(v) + 1);
  } else if constexpr (kHandedIn<T>) {
    return v == nullptr ? 0 : sizeof *v;
  } else {
    return sizeof v;
  }
}
// The argument comes by reference because for plain values the address of the caller's own object
// is returned; a by-value parameter would be gone by then.
template <class T>
const void* HandedData(const T& v) {
  if constexpr (kHandedIn<T>) {
    return v;
  } else {
    return &v;
  }
}

template <class T>
void PutIn(Bytes& b, const T& v) {
  if constexpr (!kAnswer<T>) Put(b, HandedData(v), HandedSize(v));
}

template <class T>
bool SameIn(const unsigned char*& p, const T& v) {
  if constexpr (kAnswer<T>) {
    return true;
  } else {
    const std::uint32_t size = Size(p);
    const bool same = size == HandedSize(v) && std::memcmp(p + 4, HandedData(v), size) == 0;
    p += 4 + size;
    return same;
  }
}

// A char* carries no length, so the text is measured, up to 4096 bytes in all. Other answers are
// stored as one whole object.
template <class T>
void PutOut(Bytes& b, T v) {
  if constexpr (std::is_same_v<T, char*>) {
    Put(b, v, v == nullptr ? 0 : std::uint32_t(strnlen(v, 4095) + 1));
  } else if constexpr (kAnswer<T>) {
    Put(b, v, v == nullptr ? 0 : sizeof *v);
  }
}

// The cursor moves past the item even when the caller passes null, so the next argument still
// finds its own.
template <class T>
void GiveOut(const unsigned char*& p, T v) {
  if constexpr (kAnswer<T>) {
    const std::uint32_t size = Size(p);
    if (v != nullptr) std::memcpy(v, p + 4, size);
    p += 4 + size;
  }
}

template <class First, class... Rest>
First FirstOf(First first, Rest...) {
  return first;
}

// Where the answers-only calls point every pointer: large enough for any
// answer the record holds (a text is at most 4096 bytes).
alignas(16) unsigned char gScratch[8192];

template <class T>
T ScratchArgument() {
  // All pointers share one buffer and overwrite each other's answers, which does no harm as nobody
  // reads them.
  if constexpr (std::is_pointer_v<T>) {
    return reinterpret_cast<T>(gScratch);
  } else {
    return T{};
  }
}

// Declared ahead because Answer needs the bare table, which is itself built from Service's
// functions.
const frame::ServiceEntry* BareEntries();

template <int Slot, class Signature>
struct Service;

// Splits a service's function pointer type into result and parameters, so that each function here
// has exactly the signature the plug-in calls.
template <int Slot, class R, class... A>
struct Service<Slot, R(FRAME_CALL*)(A...)> {
  using Fn = R(FRAME_CALL*)(A...);

  static R FRAME_CALL Forward(A... a) {
    const Fn host = reinterpret_cast<Fn>(host::ServiceTable()[Slot]);
    constexpr bool kGivesBack = Slot == slot::HostFreeMemory || Slot == slot::HostDestroyWorldObject;
    if constexpr (kGivesBack) {
      if (gRecording) {  // kept from the host, and the frame dropped
        gGaveBack = true;
        return R{};
      }
      if constexpr (Slot == slot::HostFreeMemory) {
        host::meter::HostCode bookkeeping;
        // Forgotten before the host frees it, so that Image::Take cannot copy from a freed block.
        gBlocks.erase(FirstOf(a...));
      }
    }
    if (!gRecording) {
      R result = host(a...);
      if constexpr (Slot == slot::HostAllocateMemory) {
        host::meter::HostCode bookkeeping;
        if (result != nullptr) gBlocks[result] = std::size_t(FirstOf(a...));
      }
      return result;
    }
    // Zeroed, so result bytes beyond the size of R are defined.
    Call call{};
    call.slot = Slot;
    {
      // The inner braces end this object before the host is called, so it covers the recording
      // work and not the host's own.
      host::meter::HostCode bookkeeping;
      call.in = std::uint32_t(gRecord.bytes.size());
      (PutIn(gRecord.bytes, a), ...);
    }
    R result = host(a...);
    host::meter::HostCode bookkeeping;
    if constexpr (Slot == slot::HostAllocateMemory) {
      if (result != nullptr) gBlocks[result] = std::size_t(FirstOf(a...));
    }
    // Outputs can be stored only now that the host has filled them in; the inputs were stored
    // before it ran.
    call.out = std::uint32_t(gRecord.bytes.size());
    (PutOut(gRecord.bytes, a), ...);
    static_assert(sizeof(R) <= sizeof call.result);
    std::memcpy(call.result, &result, sizeof result);
    gRecord.calls.push_back(call);
    return result;
  }

  template <bool kCheck>
  static R FRAME_CALL Replay(A... a) {
    // On a mismatch gCall stays put, so the expected call can still be matched later in the frame.
    // The plug-in gets a zero result and its output pointers are left untouched.
    if (gCall == gEnd || gCall->slot != Slot) {
      gFaithful = false;
      return R{};
    }
    const Call& call = *gCall++;
    const unsigned char* bytes = gRecord.bytes.data();
    if constexpr (kCheck) {
      const unsigned char* in = bytes + call.in;
      // The fold goes left to right with one shared cursor and stops at the first difference; the
      // call is still answered from the record.
      if (!(SameIn(in, a) && ...)) gFaithful = false;
    }
    if constexpr (sizeof...(A) != 0) {
      const unsigned char* out = bytes + call.out;
      (GiveOut(out, a), ...);
    }
    if constexpr (kCheck && Slot == slot::HostShowStatusText) {
      const char* text = FirstOf(a...);
      // At most 255 characters are copied, so the last byte stays zero and ends the text. A later
      // text in the frame replaces an earlier one.
      std::strncpy(gLastText, text == nullptr ? "" : text, sizeof gLastText - 1);
    }
    R result;
    // For HostAllocateMemory this is the recorded address again, not a new block. No recorded
    // frame gives memory back, so recording itself never releases that block.
    std::memcpy(&result, call.result, sizeof result);
    return result;
  }

  // The bare table's answer to the next recorded call, through its entry, as
  // a plug-in would reach it: no plug-in code around it.
  static void Answer() {
    const Fn bare = reinterpret_cast<Fn>(BareEntries()[Slot]);
    bare(ScratchArgument<A>()...);
  }
  // The same call left unanswered: what the way there costs.
  static void Skip() { ++gCall; }
};

using Table = std::array<frame::ServiceEntry, frame::kServiceCount>;

// Every entry not in use keeps the host's trap.
Table HostTraps() {
  Table t{};
  // Copies the whole table first; the FRAME_SERVICES expansions then replace just the slots they
  // list.
  std::memcpy(t.data(), host::ServiceTable(), sizeof t);
  return t;
}

#define SERVICE_TYPE(number, name) Service<number, frame::signature::name>

// Built during static initialisation, like the tables below, so it should not be used from another
// file's static initialisers.
const Table kForwarding = [] {
  Table t = HostTraps();
#define FORWARD(number, name, result, params) \
  t[number] = reinterpret_cast<frame::ServiceEntry>(&SERVICE_TYPE(number, name)::Forward);
  FRAME_SERVICES(FORWARD)
#undef FORWARD
  return t;
}();

// kCheck is a template parameter so that the bare table's functions contain no comparison code at
// all.
template <bool kCheck>
Table Replaying() {
  Table t = HostTraps();
#define REPLAY(number, name, result, params) \
  t[number] = reinterpret_cast<frame::ServiceEntry>(&SERVICE_TYPE(number, name)::template Replay<kCheck>);
  FRAME_SERVICES(REPLAY)
#undef REPLAY
  return t;
}
const Table kBare = Replaying<false>();
const Table kChecking = Replaying<true>();

const frame::ServiceEntry* BareEntries() { return kBare.data(); }

using AnswerFn = void (*)();
using AnswerTable = std::array<AnswerFn, frame::kServiceCount>;
// Slots outside FRAME_SERVICES stay null here and in kSkips. Recorded slots come from Forward,
// which is instantiated for listed services, so the lookup in AnswerRecordedFrame does not meet a
// null.
const AnswerTable kAnswers = [] {
  AnswerTable t{};
#define ANSWER(number, name, result, params) t[number] = &SERVICE_TYPE(number, name)::Answer;
  FRAME_SERVICES(ANSWER)
#undef ANSWER
  return t;
}();
const AnswerTable kSkips = [] {
  AnswerTable t{};
#define SKIP(number, name, result, params) t[number] = &SERVICE_TYPE(number, name)::Skip;
  FRAME_SERVICES(SKIP)
#undef SKIP
  return t;
}();

// The library whose loaded segments hold `address`.
struct Library {
  const void* address;
  const dl_phdr_info* found = nullptr;
  std::vector<std::pair<unsigned char*, unsigned char*>> writable;
};

// Callback for dl_iterate_phdr: 0 moves on to the next loaded object, 1 ends the walk. It first
// looks for the address among the loaded segments, then collects the writable ranges of that
// object.
int FindWritable(dl_phdr_info* info, std::size_t, void* data) {
  auto& library = *static_cast<Library*>(data);
  const auto address = reinterpret_cast<ElfW(Addr)>(library.address);
  bool holds = false;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    const ElfW(Addr) start = info->dlpi_addr + ph.p_vaddr;
    if (ph.p_type == PT_LOAD && address >= start && address < start + ph.p_memsz) holds = true;
  }
  if (!holds) return 0;
  // The loader makes the start of the data read-only after relocation.
  const auto page = ElfW(Addr)(sysconf(_SC_PAGESIZE));
  ElfW(Addr) readOnlyEnd = 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    // Rounded down because protection works on whole pages: with 4096-byte pages, an end of 0x5e10
    // becomes 0x5000.
    if (ph.p_type == PT_GNU_RELRO) readOnlyEnd = (info->dlpi_addr + ph.p_vaddr + ph.p_memsz) & ~(page - 1);
  }
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD || (ph.p_flags & PF_W) == 0) continue;
    ElfW(Addr) start = info->dlpi_addr + ph.p_vaddr;
    const ElfW(Addr) end = start + ph.p_memsz;
    // Restore would fault on writing to read-only pages. A segment from 0x3d80 to 0x6200 with
    // readOnlyEnd 0x5000 is kept from 0x5000; one wholly below is dropped.
    if (start < readOnlyEnd) start = readOnlyEnd;
    if (start < end)
      library.writable.emplace_back(reinterpret_cast<unsigned char*>(start), reinterpret_cast<unsigned char*>(end));
  }
  return 1;
}

}  // namespace

const frame::ServiceEntry* ForwardingTable() { return kForwarding.data(); }
const frame::ServiceEntry* BareTable() { return kBare.data(); }
const frame::ServiceEntry* CheckingTable() { return kChecking.data(); }

void Use(host::Plugin& plugin, const frame::ServiceEntry* table) {
  // Cleared before initPrivate runs, so that blocks the plug-in takes inside that call are
  // tracked.
  if (table == ForwardingTable() && !gRecording) gBlocks.clear();
  plugin.initPrivate(table, plugin.referenceNumber);
}

void StartRecording() {
  gRecord = Record{};
  gGaveBack = false;
  gRecording = true;
}

void EndRecordedFrame() {
  if (!gRecording) return;
  if (gGaveBack) {
    // Cuts the record back to the last complete frame: with callEnds {3, 5} and 7 calls, the last
    // 2 go. gGaveBack stays set, which is how StretchGoesOn reports the end.
    gRecord.calls.resize(gRecord.callEnds.empty() ? 0 : gRecord.callEnds.back());
    gRecord.bytes.resize(gRecord.byteEnds.empty() ? 0 : gRecord.byteEnds.back());
    gRecording = false;
    return;
  }
  gRecord.callEnds.push_back(gRecord.calls.size());
  gRecord.byteEnds.push_back(gRecord.bytes.size());
}

bool StretchGoesOn() { return !gGaveBack; }
// Call it after EndRecordedFrame: calls made since would belong to no frame, yet count in
// RecordedCallsPerFrame.
void StopRecording() { gRecording = false; }
std::size_t RecordedFrames() { return gRecord.callEnds.size(); }

// The index must be below RecordedFrames(); it is not checked. Earlier mismatches are kept, since
// gFaithful is not reset here.
void BeginReplayedFrame(std::size_t index) {
  const Call* calls = gRecord.calls.data();
  gCall = calls + (index == 0 ? 0 : gRecord.callEnds[index - 1]);
  gEnd = calls + gRecord.callEnds[index];
  gLastText[0] = '\0';
}

// Calls left over mean the plug-in made too few. The answer covers every frame since
// ResetFaithful, not just this one.
bool EndReplayedFrame() {
  if (gCall != gEnd) gFaithful = false;
  return gFaithful;
}

void AnswerRecordedFrame(std::size_t index, bool answer) {
  // Entries of both tables advance gCall by one call, which is what ends the loop below.
  const AnswerTable& table = answer ? kAnswers : kSkips;
  BeginReplayedFrame(index);
  while (gCall != gEnd) table[std::size_t(gCall->slot)]();
  EndReplayedFrame();
}

double RecordedCallsPerFrame() {
  return gRecord.callEnds.empty() ? 0.0 : double(gRecord.calls.size()) / double(gRecord.callEnds.size());
}

bool ReplayFaithful() { return gFaithful; }
void ResetFaithful() { gFaithful = true; }
const char* LastShownText() { return gLastText; }

bool Image::Take(const host::Plugin& plugin) {
  pieces_.clear();
  // The address of initPrivate serves to identify the library. When no writable range is found,
  // the image is left empty.
  Library library{reinterpret_cast<const void*>(plugin.initPrivate), nullptr, {}};
  dl_iterate_phdr(FindWritable, &library);
  if (library.writable.empty()) return false;
  for (const auto& [from, to] : library.writable) pieces_.push_back(Piece{from, std::vector<unsigned char>(from, to)});
  for (const auto& [block, size] : gBlocks) {
    auto* at = static_cast<unsigned char*>(const_cast<void*>(block));
    pieces_.push_back(Piece{at, std::vector<unsigned char>(at, at + size)});
  }
  return true;
}

// Writes to the original addresses, so the library must still be loaded and the copied blocks
// still allocated. Blocks taken after Take are not touched.
void Image::Restore() const {
  for (const Piece& p : pieces_) std::memcpy(p.at, p.bytes.data(), p.bytes.size());
}

std::size_t Image::Bytes() const {
  std::size_t total = 0;
  for (const Piece& p : pieces_) total += p.bytes.size();
  return total;
}

}  // namespace benchmarks::replay
