/*
 * Measures a callback's own running time and names the callback that exceeds its limit. Start
 * clears the service total and reads the clocks, EnterService and LeaveService add to that total
 * during the callback, and Over subtracts it at the end. BreachText words the result and
 * ReadOverBudget takes such a line apart again, while a table of entry pointers turns an address
 * into a name.
 */
#include "host/call_budget.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "host/loader.h"

namespace host {

std::int64_t CallBudget::WallNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

CallBudget::Mark CallBudget::Now() {
  Mark m;
  m.wall = WallNow();
#if defined(_WIN32)
  m.processor = m.wall;  // no per-thread clock to hand: wall time alone
#else
  // This clock counts the calling thread only, so Start and Over must run on the same thread.
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  m.processor = static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
#endif
  return m;
}

CallBudget::Mark CallBudget::Start() {
  serviceNanoseconds_ = 0;
  return Now();
}

std::int64_t CallBudget::Over(const Mark& start) const {
  const Mark end = Now();
  // With a limit of 1 ms, 5 ms of wall time, 2 ms of processor time and 1.5 ms in services leave
  // 3.5 and 0.5 ms; the second is within the limit, so Over returns 0.
  const std::int64_t wall = end.wall - start.wall - serviceNanoseconds_;
  const std::int64_t processor = end.processor - start.processor - serviceNanoseconds_;
  if (wall <= limitNanoseconds_ || processor <= limitNanoseconds_) return 0;
  return wall;
}

void CallBudget::EnterService() {
  // Only the outermost service starts the clock, and only its matching leave adds the time;
  // otherwise nested services would be subtracted twice.
  if (serviceDepth_++ == 0) serviceStart_ = WallNow();
}

void CallBudget::LeaveService() {
  if (--serviceDepth_ == 0) serviceNanoseconds_ += WallNow() - serviceStart_;
}

namespace {

// Writer and parser share these texts. BreachText prints them through data(), so they must stay
// whole, terminated literals.
constexpr std::string_view kTook = " took ";
constexpr std::string_view kOver = " ms outside host services, over the budget of ";

}  // namespace

std::string CallBudget::BreachText(const char* entry, std::int64_t took) const {
  char text[160];
  std::snprintf(text, sizeof text, "%s%s%.3f%s%g ms a callback", entry, kTook.data(), static_cast<double>(took) / 1e6,
                kOver.data(), static_cast<double>(limitNanoseconds_) / 1e6);
  return text;
}

OverBudgetLine ReadOverBudget(std::string_view line) {
  const std::size_t over = line.find(kOver);
  // Searches backwards from the budget text, so an earlier " took " within the place stays part of
  // it.
  const std::size_t took = over == std::string_view::npos ? over : line.rfind(kTook, over);
  if (took == std::string_view::npos) return {};
  const std::size_t time = took + kTook.size();
  return {line.substr(0, took), line.substr(time, over - time)};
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

// Positions in this list are the indexes EntryIndex returns, so reordering changes them.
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
    // Entries a plug-in lacks may be null, so a null address never matches. If two entries share a
    // function, the first wins.
    if (entries[i].pointer == entry && entry != nullptr) return static_cast<int>(i);
  }
  return -1;
}

const char* EntryName(const Plugin& plugin, void (*entry)()) {
  const int i = EntryIndex(plugin, entry);
  return i < 0 ? "a callback" : EntriesOf(plugin)[static_cast<std::size_t>(i)].name;
}

}  // namespace host
