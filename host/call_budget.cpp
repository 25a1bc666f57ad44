#include "host/call_budget.h"

#include <array>
#include <chrono>
#include <ctime>

#include "host/loader.h"

namespace host {

CallBudget::Mark CallBudget::Now() {
  Mark m;
  m.wall = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
               .count();
#if defined(_WIN32)
  m.processor = m.wall;  // no per-thread clock to hand: wall time alone
#else
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  m.processor = static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
#endif
  return m;
}

std::int64_t CallBudget::Over(const Mark& start) const {
  const Mark end = Now();
  const std::int64_t wall = end.wall - start.wall;
  if (wall <= limitNanoseconds_ || end.processor - start.processor <= limitNanoseconds_) return 0;
  return wall;
}

namespace {

struct Entry {
  void (*pointer)();
  const char* name;
};

template <class Fn>
void (*Raw(Fn fn))() {
  return reinterpret_cast<void (*)()>(fn);
}

std::array<Entry, 18> EntriesOf(const Plugin& p) {
  const frame::Callbacks& c = p.callbacks;
  return {{{Raw(c.onStartup), "DLLOnStartup"},
           {Raw(c.onReset), "DLLOnReset"},
           {Raw(c.onDestroyInstance), "DLLOnDestroyInstance"},
           {Raw(c.onCreateInstance), "DLLOnCreateInstance"},
           {Raw(c.onInitialize), "DLLOnInitialize"},
           {Raw(c.onFrame), "DLLOnFrame"},
           {Raw(c.onReadParameter), "DLLOnReadParameter"},
           {Raw(c.onInstanceStart), "DLLOnInstanceStart"},
           {Raw(c.onTimeSlice), "DLLOnTimeSlice"},
           {Raw(c.onInterfaceEvent), "DLLOnInterfaceEvent"},
           {Raw(c.onAreaEvent), "DLLOnAreaEvent"},
           {Raw(c.onKey), "DLLOnKey"},
           {Raw(c.onMenuSetup), "DLLOnMenuSetup"},
           {Raw(p.getSdkVersion), "DLLGetSDKVersion"},
           {Raw(p.initPrivate), "DLLInitPrivate"},
           {Raw(p.getReferenceNumber), "DLLGetReferenceNumber"},
           {Raw(p.init), "DLLInit"},
           {Raw(p.kill), "DLLKill"}}};
}

}  // namespace

int EntryIndex(const Plugin& plugin, void (*entry)()) {
  const std::array<Entry, 18> entries = EntriesOf(plugin);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].pointer == entry && entry != nullptr) return static_cast<int>(i);
  }
  return -1;
}

const char* EntryName(const Plugin& plugin, void (*entry)()) {
  const int i = EntryIndex(plugin, entry);
  return i < 0 ? "a callback" : EntriesOf(plugin)[static_cast<std::size_t>(i)].name;
}

}  // namespace host
